/*
 * Turns report definitions into positioned page items without painting anything. Small factory
 * functions fill `Item` values, and the row sources adapt a table cursor or a forward-only query
 * to the one-pass `RowSource` reading. `displayText` and `looksLikeHtml` decide how each value
 * prints. `Layout` reads the rows once, placing the page header, group header, detail, summary and
 * footer bands onto pages while it tracks the current height, the record count and the summed
 * fields. `titleBlock` and `standardFooter` build the pieces that reports share.
 */
#include "catalog/reports/reportmodel.h"

#include "catalog/core/displaytext.h"
#include "catalog/ui/tablemodel.h"
#include "common/maker.h"
#include "engine/table.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace Reports {

QString makerAddress()
{
    return MakerWebAddress();
}

FontSpec font(const char* family, double size, bool bold, bool italic)
{
    return FontSpec{QString::fromLatin1(family), size, bold, italic};
}

Item label(const QRectF& r, const QString& text, const FontSpec& f, Qt::Alignment a)
{
    Item i;
    i.kind = ItemKind::Label;
    i.rect = r;
    i.text = text;
    i.font = f;
    i.align = a;
    return i;
}

Item fieldItem(const QRectF& r, const QString& field, const FontSpec& f, Qt::Alignment a,
               const QString& format)
{
    Item i;
    i.kind = ItemKind::Field;
    i.rect = r;
    i.field = field;
    i.font = f;
    i.align = a;
    i.format = format;
    return i;
}

Item counterItem(const QRectF& r, Counter c, const QString& prefix, const FontSpec& f, Qt::Alignment a,
                 const QString& field)
{
    Item i;
    i.kind = ItemKind::Counter;
    i.rect = r;
    i.counter = c;
    i.text = prefix;
    i.font = f;
    i.align = a;
    i.field = field;
    return i;
}

Item line(double y, double left, double width, double thickness, const QColor& color)
{
    Item i;
    i.kind = ItemKind::Line;
    // The rect is centred on y, so y 0.5 with thickness 1 gives a rect from 0 to 1.
    i.rect = QRectF(left, y - thickness / 2, width, thickness);
    i.thickness = thickness;
    i.color = color;
    return i;
}

// The record count is read once here, so `next` stops at the rows the table held at construction.
TableRowSource::TableRowSource(const Engine::Table* table) : m_table(table), m_count(table->recordCount()) {}

bool TableRowSource::next()
{
    // `m_row` starts at -1, so the first call moves to row 0; with no records the first call
    // returns false.
    return ++m_row < m_count;
}

QVariant TableRowSource::value(const QString& field) const
{
    // The column index is cached by name, including -1 for an unknown field, which then prints as
    // null on every row. `m_index` is mutable so that this const method can fill it.
    auto it = m_index.constFind(field);
    if (it == m_index.constEnd())
        it = m_index.insert(field, m_table->fieldIndex(field));
    // Before the first `next` and after the last, the row is out of range and gives null.
    if (*it < 0 || m_row < 0 || m_row >= m_count)
        return QVariant();
    return m_table->valueAt(m_row, *it);
}

bool QueryRowSource::next()
{
    return m_query->next();
}

QVariant QueryRowSource::value(const QString& field) const
{
    auto it = m_index.constFind(field);
    // The same name cache as the table source, here resolved through the query's record.
    if (it == m_index.constEnd())
        it = m_index.insert(field, m_query->record().indexOf(field));
    return *it < 0 ? QVariant() : m_query->value(*it);
}

namespace {

QString grouped(double value)
{
    // The value is rounded to a whole number and its magnitude is grouped, so the sign is not
    // counted as a digit. For example, 1234567.4 gives "1234567", gaps go in at 4 and then 1, and
    // the result is "1 234 567"; -1234 gives "-1 234".
    const qlonglong n = std::llround(value);
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString oneLine(QString s)
{
    // "\r\n" is replaced first so a CRLF break becomes one blank, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

QString displayText(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format == QLatin1String("yyyy.mm.dd")) {
        // A text value is cut to its first 10 characters before ISO parsing, so an ISO date-time
        // string parses by its date part. Unparseable text prints as it is, on one line.
        const QDate d = value.typeId() == QMetaType::QDate
                            ? value.toDate()
                            : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : oneLine(value.toString());
    }
    // Any format holding '#' is taken as a grouped whole number; non-numeric values fall back to
    // their text.
    if (format.contains(QLatin1Char('#'))) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? grouped(d) : oneLine(value.toString());
    }
    return oneLine(Core::DisplayText(value, format));
}

bool looksLikeHtml(const QString& text)
{
    // The regex is compiled once. A tag name must end at a word boundary, so "<B>" and "</p>"
    // count but "<bold>" does not.
    static const QRegularExpression tag(
        QStringLiteral("</?(html|body|p|br|b|i|u|div|span|font|table|ul|ol|li|h[1-6])\\b[^<>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}

namespace {

class Layout
{
public:
    Layout(const ReportDef& def, RowSource& rows, const QDateTime& printedAt)
        : m_def(def), m_rows(rows), m_printedAt(QLocale().toString(printedAt, QLocale::ShortFormat))
    {
        // The body ends where the footer begins, for example 838.3 − 40 = 798.3.
        m_footerTop = PrintHeight - (def.pageFooter.enabled ? def.pageFooter.height : 0);
        // Only fields named by a Sum counter in the summary band are totalled; these keys also
        // drive the accumulation loop in `run`.
        for (const Item& i : def.summary.items)
            if (i.kind == ItemKind::Counter && i.counter == Counter::Sum)
                m_sums.insert(i.field, 0.0);
    }

    QList<Page> run()
    {
        startPage();
        QVariant group;
        bool first = true;
        const bool grouping = m_def.groupHeader.enabled && !m_def.groupField.isEmpty();
        while (m_rows.next()) {
            bool newGroup = false;
            if (grouping) {
                const QVariant g = m_rows.value(m_def.groupField);
                // A group starts on the first record and whenever the group value differs from the
                // previous record's value.
                newGroup = first || g != group;
                group = g;
            }
            first = false;
            // The header's height is added to the detail height so that a group header never ends
            // a page without its first record, for example 15 + 20 = 35 units of room.
            const double need =
                (m_def.detail.enabled ? m_def.detail.height : 0) + (newGroup ? m_def.groupHeader.height : 0);
            ensureRoom(need);
            if (newGroup)
                place(m_def.groupHeader, true);
            ++m_count;
            for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
                const QVariant v = m_rows.value(it.key());
                if (!v.isNull())
                    it.value() += v.toDouble();
            }
            if (m_def.detail.enabled)
                place(m_def.detail, true);
        }
        // The summary band is placed without a row, so its Field items print nothing, while its
        // counters show the final count and sums.
        if (m_def.summary.enabled) {
            ensureRoom(m_def.summary.height);
            place(m_def.summary, false);
        }
        finishPage();
        return m_pages;
    }

private:
    void startPage()
    {
        m_pages.append(Page{});
        m_pages.last().number = int(m_pages.size());
        m_y = 0;
        if (m_def.pageHeader.enabled)
            place(m_def.pageHeader, false);
        // `ensureRoom` uses this height after the header to tell an empty page from one with
        // content.
        m_bodyTop = m_y;
    }

    void finishPage()
    {
        Page& p = m_pages.last();
        // `m_count` is cumulative, so each page records the total number of records so far, not
        // only its own.
        p.recordsToPage = m_count;
        if (m_def.pageFooter.enabled) {
            // The footer is pinned to the bottom of the page, whatever height the body reached.
            m_y = m_footerTop;
            place(m_def.pageFooter, false);
        }
    }

    // A band that does not fit moves to the next page, unless the page holds nothing else yet.
    void ensureRoom(double height)
    {
        // The epsilons absorb rounding. A band taller than a whole empty body is placed anyway, so
        // the loop cannot break pages forever. At height 790 with 15 needed, 805 > 798.3 and a new
        // page starts.
        if (m_y + height > m_footerTop + 1e-9 && m_y > m_bodyTop + 1e-9) {
            finishPage();
            startPage();
        }
    }

    QString counterText(const Item& i) const
    {
        switch (i.counter) {
        case Counter::PageNumber:
            return i.text + QString::number(m_pages.size());
        case Counter::RecordsToPage:
        // Both counters show the count at the moment they are placed: records up to the page end
        // in a footer, and all records in the summary.
        case Counter::RecordCount:
            return i.text + QString::number(m_count);
        case Counter::Sum:
            // A field with no Sum entry reads as 0.0.
            return i.text + displayText(m_sums.value(i.field), i.format);
        case Counter::PrintedAt:
            return i.text + m_printedAt;
        }
        return i.text;
    }

    void place(const Band& band, bool withRow)
    {
        QList<Placed>& out = m_pages.last().items;
        for (const Item& i : band.items) {
            Placed p;
            p.rect = i.rect.translated(0, m_y);
            p.font = i.font;
            p.align = i.align;
            p.color = i.color;
            p.thickness = i.thickness;
            switch (i.kind) {
            case ItemKind::Label:
                p.text = i.text;
                break;
            case ItemKind::Field:
                // Outside a row, such as in headers, footers and the summary, fields print empty.
                p.text = withRow ? displayText(m_rows.value(i.field), i.format) : QString();
                break;
            case ItemKind::Counter:
                p.text = counterText(i);
                break;
            case ItemKind::Line:
                p.type = Placed::Type::Line;
                break;
            case ItemKind::TextBox: {
                const QVariant v = withRow ? m_rows.value(i.field) : QVariant();
                // The raw string is used here, not `displayText`, so line breaks survive for
                // wrapping.
                p.text = v.isNull() ? QString() : v.toString();
                p.type = i.rich && looksLikeHtml(p.text) ? Placed::Type::RichBox : Placed::Type::Box;
                break;
            }
            }
            // Items with empty text are dropped, while lines are always kept.
            if (p.type != Placed::Type::Line && p.text.isEmpty())
                continue;
            out.append(std::move(p));
        }
        // The height advances by the band's height even when all its items were dropped.
        m_y += band.height;
    }

    const ReportDef& m_def;
    RowSource& m_rows;
    QString m_printedAt;
    QList<Page> m_pages;
    QHash<QString, double> m_sums;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_footerTop = PrintHeight;
    int m_count = 0;
};

} // namespace

QList<Page> layoutReport(const ReportDef& def, RowSource& rows, const QDateTime& printedAt)
{
    // The layout consumes `rows`, so a second layout needs a fresh source.
    return Layout(def, rows, printedAt).run();
}

} // namespace Reports

namespace Reports {

QList<Item> titleBlock(const QString& title, double width, double height)
{
    // Each 1-unit line sits just inside the band's top and bottom edges, and the title is inset 4
    // units from each.
    return {line(0.5, 0, width, 1, Qt::black),
            label(QRectF(0, 4, width, height - 8), title, font("Arial", 16, true)),
            line(height - 0.5, 0, width, 1, Qt::black)};
}

Band standardFooter(const QString& right1, const QString& right2, const QString& right3)
{
    const FontSpec f = font("Courier New", 8);
    // Each third is 575 / 3 ≈ 191.7 units. The three 11-unit lines start at 4, 15 and 26, which
    // fits the 40-unit band.
    const double lh = 11, third = PrintWidth / 3;
    Band b;
    b.enabled = true;
    b.height = 40;
    b.items = {
        line(0.5, 0, PrintWidth, 1, Silver),
        counterItem(QRectF(0, 4, 2 * third, lh), Counter::PrintedAt, QStringLiteral("nyomtatva: "), f),
        label(QRectF(third, 4, 2 * third, lh), right1, f, Qt::AlignRight),
        counterItem(QRectF(0, 4 + lh, third, lh), Counter::RecordsToPage, QStringLiteral("sorok száma: "), f),
        label(QRectF(third, 4 + lh, 2 * third, lh), right2, f, Qt::AlignRight),
        counterItem(QRectF(0, 4 + 2 * lh, third, lh), Counter::PageNumber, QStringLiteral("oldal: "), f),
        label(QRectF(third, 4 + 2 * lh, third, lh), makerAddress(), f, Qt::AlignHCenter),
        label(QRectF(2 * third, 4 + 2 * lh, third, lh), right3, f, Qt::AlignRight),
        line(39.5, 0, PrintWidth, 1, Silver)};
    return b;
}

} // namespace Reports
