/*
 * Turns a stored value into the text a user reads. An all-zero format is checked first, then
 * dates, floating numbers and booleans, and anything else falls back to the variant's own string;
 * an invalid or null value gives an empty string.
 */
#include "catalog/core/displaytext.h"

#include <QDate>

namespace Core {

QString DisplayText(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // With "00000", 42 gives "00042"; arg only pads, so a longer number is never cut.
    if (!format.isEmpty() && format.count(QLatin1Char('0')) == format.size()) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok)
            return QStringLiteral("%1").arg(n, static_cast<int>(format.size()), 10, QLatin1Char('0'));
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    return value.toString();
}

} // namespace Core
