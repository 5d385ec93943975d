#include "delimited.h"

#include "convert.h"
#include "textutil.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>

namespace {

// The short date form of a Hungarian system.
const QString kShortDate = QStringLiteral("yyyy. MM. dd.");

QString floatText(double d)
{
    QString s = QString::number(d, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 -> 1E20, 1.5e-05 -> 1,5E-5
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

struct Encoded
{
    QByteArray bytes;
    bool replaced = false;
};

Encoded encode(const QString& text)
{
    Encoded e{ToCodePage1250(text), false};
    e.replaced = e.bytes.count('?') != text.count(QLatin1Char('?'));
    return e;
}

} // namespace

QChar SeparatorOfItem(int item)
{
    switch (item) {
    case 1: return QLatin1Char('\t');
    case 2: return QLatin1Char(',');
    case 3: return QLatin1Char('|');
    default: return QLatin1Char(';');
    }
}

QString QualifierOfItem(int item)
{
    switch (item) {
    case 0: return QStringLiteral("\"");
    case 1: return QStringLiteral("'");
    default: return QString();
    }
}

QString PlainText(const QVariant& value, Engine::FieldType type)
{
    if (VarIsNull(value))
        return QString();
    using Engine::FieldType;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return floatText(value.toDouble());
    case QMetaType::QDate: return value.toDate().toString(kShortDate);
    case QMetaType::QDateTime: return value.toDateTime().toString(kShortDate + QStringLiteral(" hh:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: break;
    }
    if (type == FieldType::Float) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return floatText(d);
    }
    return value.toString();
}

QString DelimitedValue(const QVariant& value, Engine::FieldType type, const DelimitedOptions& options)
{
    QString text;
    if (type == Engine::FieldType::Memo && options.memos)
        text = EscapeText(VarIsNull(value) ? QVariant() : QVariant(value.toString()))
                   .replace(options.separator, QLatin1Char(','));
    else if (type == Engine::FieldType::Memo || type == Engine::FieldType::Blob)
        text = QStringLiteral("BLOB");
    else
        text = EscapeText(PlainText(value, type));
    if (options.qualifier.isEmpty())
        return text;
    // A reader takes a doubled qualifier inside a qualified value for one.
    text.replace(options.qualifier, options.qualifier + options.qualifier);
    return options.qualifier + text + options.qualifier;
}

DelimitedResult WriteDelimited(const ExportSource& source, const DelimitedOptions& options, QIODevice* out,
                               const std::function<bool(int)>& progress)
{
    DelimitedResult result;
    const QList<ExportField> fields = source.fields();
    QList<int> chosen;
    for (int i = 0; i < fields.size(); ++i)
        if (i < options.chosen.size() && options.chosen[i])
            chosen.append(i);
    const QByteArray separator = ToCodePage1250(QString(options.separator));
    const QByteArray crlf("\r\n");

    QByteArray line;
    if (!options.noHeader) {
        for (int i : chosen) {
            QString name = options.realNames ? fields[i].name : fields[i].label;
            if (!options.qualifier.isEmpty())
                name = options.qualifier + name.replace(options.qualifier, options.qualifier + options.qualifier) +
                       options.qualifier;
            const Encoded e = encode(name);
            result.replacedValues += e.replaced ? 1 : 0;
            line += e.bytes;
            line += separator;
        }
    }
    line += crlf;
    if (out->write(line) != line.size())
        return result.ok = false, result;

    const int count = source.recordCount();
    for (int row = 0; row < count; ++row) {
        if (progress && !progress(row))
            break;
        line.clear();
        for (int i : chosen) {
            const Encoded e = encode(DelimitedValue(source.value(row, i), fields[i].type, options));
            result.replacedValues += e.replaced ? 1 : 0;
            line += e.bytes;
            line += separator;
        }
        if (!line.isEmpty())
            line.chop(separator.size());
        line += crlf;
        if (out->write(line) != line.size())
            return result.ok = false, result;
        ++result.records;
    }
    return result;
}
