/*
 * Writes an export source as delimited text in Windows-1250. WriteDelimited keeps the chosen
 * fields, writes a header of field names or labels, then one line per record built by appendValue.
 * PlainText turns values into text, and appendText escapes them, doubles qualifiers and maps
 * characters through a code-page table built once. Each "?" substitution is reported back, so the
 * result counts the affected names and values.
 */
#include "catalog/export/delimited.h"

#include "common/convert.h"
#include "common/textutil.h" // FromCodePage1250

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>

#include <array>

namespace {

// The short date form of a Hungarian system.
const QString kShortDate = QStringLiteral("yyyy. MM. dd.");

QString floatText(double d)
{
    // Fifteen significant digits in general form; only exponent forms need rewriting below.
    QString s = QString::number(d, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 -> 1E20, 1.5e-05 -> 1,5E-5
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        // Drops the sign character, which the general form always writes; a minus is put back from
        // the flag.
        exponent.remove(0, 1);
        // Leading zeros go, but one digit always stays, so an exponent of "00" becomes "0".
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Unicode to Windows-1250, 0 where the code page has no byte for the character.
const std::array<uchar, 0x10000>& cp1250Bytes()
{
    // Built on first call only: each byte 1 to 255 is decoded and recorded under its character.
    // Byte 0 is skipped, so a 0 entry keeps meaning "no byte".
    static const std::array<uchar, 0x10000> table = [] {
        std::array<uchar, 0x10000> t{};
        for (int b = 1; b < 256; ++b) {
            const QString c = FromCodePage1250(QByteArray(1, char(b)));
            t[c.at(0).unicode()] = uchar(b);
        }
        return t;
    }();
    return table;
}

enum class Escape { None, Text, Memo };

// Appends text in Windows-1250: escaped as the format wants (backslash doubled, CR as backslash and
// "n", LF dropped; a memo's separators as ","), a qualifier inside doubled. True when a character the
// code page lacks was written as "?".
bool appendText(QByteArray& out, QStringView text, Escape escape, const DelimitedOptions& o)
{
    const auto& table = cp1250Bytes();
    // Only the first character of the qualifier counts; 0 stands for no qualifier.
    const char16_t qualifier = o.qualifier.isEmpty() ? 0 : o.qualifier.at(0).unicode();
    const char16_t separator = o.separator.unicode();
    bool replaced = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (escape != Escape::None) {
            if (c == u'\\') {
                out += "\\\\";
                continue;
            }
            if (c == u'\r') {
                out += "\\n";
                continue;
            }
            if (c == u'\n')
                continue;
            if (escape == Escape::Memo && c == separator)
                c = u',';
        }
        // Writes the qualifier once here and once more below, so with qualifier " the text a"b
        // becomes a""b.
        if (qualifier && c == qualifier)
            out += char(c);
        // ASCII maps to itself; anything else goes through the table.
        if (c < 0x80) {
            out += char(c);
        } else if (const uchar b = table[c]) {
            out += char(b);
        } else {
            out += '?';
            replaced = true;
            // A surrogate pair is one character, so it yields one "?", not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
    }
    return replaced;
}

} // namespace

QChar SeparatorOfItem(int item)
{
    switch (item) {
    case 1:
        return QLatin1Char('\t');
    case 2:
        return QLatin1Char(',');
    case 3:
        return QLatin1Char('|');
    default:
        // Item 0 and any number outside 1 to 3 give a semicolon.
        return QLatin1Char(';');
    }
}

QString QualifierOfItem(int item)
{
    switch (item) {
    case 0:
        return QStringLiteral("\"");
    case 1:
        return QStringLiteral("'");
    default:
        // Item 2 and any other number give no qualifier.
        return QString();
    }
}

QString PlainText(const QVariant& value, Engine::FieldType type)
{
    // Null is checked before the type switch, so a null of any type writes nothing.
    if (VarIsNull(value))
        return QString();
    using Engine::FieldType;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(kShortDate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(kShortDate + QStringLiteral(" hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    // A Float field whose value is not a double, such as a numeric string, is parsed. If parsing
    // fails, the value is written as its plain string.
    if (type == FieldType::Float) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return floatText(d);
    }
    return value.toString();
}

namespace {

// One value between its qualifiers. A reader takes a doubled qualifier inside a qualified value for one.
bool appendValue(QByteArray& out, const QVariant& value, Engine::FieldType type, const DelimitedOptions& o,
                 const QByteArray& qualifier)
{
    out += qualifier;
    bool replaced = false;
    // Memo text is written only when memos is on; otherwise memo and blob fields get the
    // placeholder.
    if (type == Engine::FieldType::Memo && o.memos)
        replaced = appendText(out, VarIsNull(value) ? QString() : value.toString(), Escape::Memo, o);
    else if (type == Engine::FieldType::Memo || type == Engine::FieldType::Blob)
        out += "BLOB";
    else
        replaced = appendText(out, PlainText(value, type), Escape::Text, o);
    out += qualifier;
    return replaced;
}

} // namespace

DelimitedResult WriteDelimited(const ExportSource& source, const DelimitedOptions& options, QIODevice* out,
                               const std::function<bool(int)>& progress)
{
    DelimitedResult result;
    const QList<ExportField> fields = source.fields();
    QList<int> chosen;
    for (int i = 0; i < fields.size(); ++i)
        if (i < options.chosen.size() && options.chosen[i])
            chosen.append(i);
    // The separator is cast to a single byte and the qualifier to Latin-1, so both must fit in one
    // byte each.
    const char separator = char(options.separator.unicode());
    const QByteArray qualifier = options.qualifier.toLatin1();
    const QByteArray crlf("\r\n");

    QByteArray line;
    // Every header name is followed by a separator, including the last. With noHeader, the line is
    // just CR LF.
    if (!options.noHeader) {
        for (int i : chosen) {
            line += qualifier;
            if (appendText(line, options.realNames ? fields[i].name : fields[i].label, Escape::None, options))
                ++result.replacedValues;
            line += qualifier;
            line += separator;
        }
    }
    line += crlf;
    // A short write sets ok to false; records counts the lines written so far.
    if (out->write(line) != line.size())
        return result.ok = false, result;

    const int count = source.recordCount();
    for (int row = 0; row < count; ++row) {
        // Stopping through progress leaves ok true.
        if (progress && !progress(row))
            break;
        line.clear();
        for (int i : chosen) {
            if (appendValue(line, source.value(row, i), fields[i].type, options, qualifier))
                ++result.replacedValues;
            line += separator;
        }
        // Drops the trailing separator; the line is empty when no field was chosen.
        if (!line.isEmpty())
            line.chop(1);
        line += crlf;
        if (out->write(line) != line.size())
            return result.ok = false, result;
        ++result.records;
    }
    return result;
}
