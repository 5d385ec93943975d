/*
 * Converts field values held in QVariant into strings, 32-bit integers and doubles. Null values
 * give the caller's default. Text is parsed, dates become day numbers, and other number types are
 * converted directly. Anything that cannot become the asked-for number throws ConversionError,
 * with the offending value quoted in Hungarian. Day numbers count from 1899-12-30 as day 0, with
 * the time of day as a fraction.
 */
#include "common/convert.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// 24 × 60 × 60 × 1000 milliseconds, so a time of day divided by it lies in [0, 1).
constexpr double msecsPerDay = 86400000.0;

// The text quoted in error messages: the value itself where it has a string form, otherwise the
// name of its type.
QString shownValue(const QVariant& v)
{
    return v.canConvert<QString>() ? v.toString() : QString::fromLatin1(v.typeName());
}

[[noreturn]] void notInteger(const QVariant& v)
{
    throw ConversionError(QStringLiteral("'%1' nem érvényes egész szám").arg(shownValue(v)));
}

[[noreturn]] void notNumber(const QVariant& v)
{
    throw ConversionError(QStringLiteral("'%1' nem érvényes szám").arg(shownValue(v)));
}

// Day numbers before the epoch keep the time of day as a positive fraction, as the
// catalogue's older date values do: 1899-12-29 12:00 is -1.5.
double dayNumber(const QDate& date, const QTime& time)
{
    // Negative before the epoch and 0 on the epoch day itself, which therefore takes the positive
    // branch below. For example, 1900-01-01 06:00 gives 2 + 0.25 = 2.25.
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    // An invalid time, such as the QTime() passed for a plain date, adds no fraction.
    const double frac = time.isValid() ? time.msecsSinceStartOfDay() / msecsPerDay : 0.0;
    return days < 0 ? days - frac : days + frac;
}

bool isDateType(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

double dateValue(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return dayNumber(v.toDate(), QTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dayNumber(dt.date(), dt.time());
    }
    default:
        // A bare time has no date part, so only the fraction is returned: 18:00 gives 0.75.
        return v.toTime().msecsSinceStartOfDay() / msecsPerDay;
    }
}

bool isTextType(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// Bool counts as a number, so true converts to 1. QChar is not listed here, because it is treated
// as text.
bool isNumberType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

int toInt32(double value, const QVariant& original)
{
    if (!std::isfinite(value))
        notInteger(original);
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    // The comparison is made on the rounded value, so 2147483647.4 is accepted while 2147483647.6
    // rounds past the maximum and throws.
    if (rounded < double(std::numeric_limits<int>::min()) ||
        rounded > double(std::numeric_limits<int>::max()))
        throw ConversionError(
            QStringLiteral("'%1' kívül esik az egész számok tartományán").arg(shownValue(original)));
    return int(rounded);
}

} // namespace

bool VarIsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

QString VarToStrDef(const QVariant& v, const QString& def)
{
    return VarIsNull(v) ? def : v.toString();
}

int VarToIntDef(const QVariant& v, int def)
{
    if (VarIsNull(v))
        return def;
    if (isTextType(v)) {
        bool ok = false;
        // Only whole numbers parse, so "1.5" or "1,5" throws while " 42 " gives 42. A value past
        // 2^53 may lose precision as a double, but it is far outside int's range and throws either
        // way.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            notInteger(v);
        return toInt32(double(n), v);
    }
    if (isDateType(v))
        return toInt32(dateValue(v), v);
    if (!isNumberType(v))
        notInteger(v);
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float)
        return toInt32(v.toDouble(), v);
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
        // Read unsigned so that the comparison with int's maximum is made on the unsigned value.
        // Anything larger is sent to toInt32, which throws the range error.
        const qulonglong n = v.toULongLong();
        if (n > qulonglong(std::numeric_limits<int>::max()))
            return toInt32(double(n), v);
        return int(n);
    }
    return toInt32(double(v.toLongLong()), v);
}

double VarToFloatDef(const QVariant& v, double def)
{
    if (VarIsNull(v))
        return def;
    if (isTextType(v)) {
        // Text is trimmed before parsing, so surrounding spaces are allowed.
        const QString text = v.toString().trimmed();
        // Hungarian text uses a decimal comma; "1,500" is one and a half, never a grouped 1500.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        // Every comma becomes a point before parsing in the C locale. A text holding both, such as
        // "1,000.5", becomes "1.000.5" and is rejected.
        const double d = c.toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        // Texts such as "inf" or "nan" are also rejected here.
        if (!ok || !std::isfinite(d))
            notNumber(v);
        return d;
    }
    if (isDateType(v))
        return dateValue(v);
    if (!isNumberType(v))
        notNumber(v);
    return v.toDouble();
}

QString VarToIntStr(const QVariant& v)
{
    // Goes through VarToIntDef, so 2.5 gives "2" and non-numeric text throws.
    return QString::number(VarToIntDef(v, 0));
}

QVariant IfThenVar(bool condition, const QVariant& whenTrue, const QVariant& whenFalse)
{
    // Both values are built by the caller before the choice is made, unlike with the ?: operator.
    return condition ? whenTrue : whenFalse;
}
