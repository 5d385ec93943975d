#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace Engine {
class Table;
}
class QSqlQuery;

// The page model every report shares: A4 portrait with 10 mm margins; positions are in report
// units, 575 of them across the 190 mm printable width. A report is a set of bands laid out over
// the records by a pure function, so the result can be checked without painting.
namespace Reports {

inline constexpr double PageWidthMm = 210.0;
inline constexpr double PageHeightMm = 297.0;
inline constexpr double MarginMm = 10.0;
inline constexpr double PrintWidth = 575.0;                                       // units
inline constexpr double UnitsPerMm = PrintWidth / (PageWidthMm - 2 * MarginMm);   // about 3.03
inline constexpr double PrintHeight = (PageHeightMm - 2 * MarginMm) * UnitsPerMm; // about 838.3

// Printed in every standard footer.
QString makerAddress();

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

FontSpec font(const char* family, double size, bool bold = false, bool italic = false);

enum class ItemKind {
    Label,   // fixed text
    Field,   // the record's value of `field`, in `format`
    Counter, // `text` followed by a running figure (see Counter)
    Line,    // horizontal line through the middle of `rect`, `thickness` units thick
    TextBox, // the record's value of `field`, wrapped; HTML-looking text as rich text when `rich`
};

enum class Counter {
    PageNumber,    // this page's number
    RecordsToPage, // records printed up to the end of this page
    RecordCount,   // records of the whole report (summary band)
    Sum,           // total of `field` over the records (summary band)
    PrintedAt,     // date and time of printing
};

struct Item
{
    ItemKind kind = ItemKind::Label;
    QRectF rect; // units, relative to the band's top left
    QString text;
    QString field;
    QString format; // "00000", "yyyy.mm.dd", "### ### ##0"; empty: the display text of the value
    Counter counter = Counter::PageNumber;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
    double thickness = 1;
    bool rich = false;
};

Item label(const QRectF& r, const QString& text, const FontSpec& f, Qt::Alignment a = Qt::AlignLeft);
Item fieldItem(const QRectF& r, const QString& field, const FontSpec& f, Qt::Alignment a = Qt::AlignLeft,
               const QString& format = QString());
Item counterItem(const QRectF& r, Counter c, const QString& prefix, const FontSpec& f,
                 Qt::Alignment a = Qt::AlignLeft, const QString& field = QString());
Item line(double y, double left, double width, double thickness, const QColor& color);

struct Band
{
    bool enabled = false;
    double height = 0;
    QList<Item> items;
};

struct ReportDef
{
    QString title; // shown in the preview's caption
    Band pageHeader;
    Band groupHeader; // printed before each group; a group starts where `groupField` changes
    QString groupField;
    Band detail;
    Band summary;
    Band pageFooter;
};

// One thing to paint, in units relative to the printable area's top left.
struct Placed
{
    enum class Type { Text, Line, Box, RichBox };
    Type type = Type::Text;
    QRectF rect;
    QString text;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
    double thickness = 1;
};

struct Page
{
    int number = 0;
    int recordsToPage = 0; // records printed up to the end of this page
    QList<Placed> items;
};

// Records as the layout reads them, one pass from the first to the last.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual bool next() = 0; // moves to the next record (the first at the start); false at the end
    virtual QVariant value(const QString& field) const = 0;
};

// Every row of a table cursor in its current filter and order; the cursor itself does not move.
class TableRowSource : public RowSource
{
public:
    explicit TableRowSource(const Engine::Table* table);
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    const Engine::Table* m_table;
    int m_row = -1;
    int m_count = 0;
    mutable QHash<QString, int> m_index;
};

// The rows of an executed, forward-only query.
class QueryRowSource : public RowSource
{
public:
    explicit QueryRowSource(QSqlQuery* query) : m_query(query) {}
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    QSqlQuery* m_query;
    mutable QHash<QString, int> m_index;
};

class ListRowSource : public RowSource
{
public:
    explicit ListRowSource(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}
    bool next() override { return ++m_pos < m_rows.size(); }
    QVariant value(const QString& field) const override { return m_rows.value(m_pos).value(field); }

private:
    QList<QVariantMap> m_rows;
    int m_pos = -1;
};

// The display text of a value: null and empty print as nothing; "00000" zero-pads a number,
// "yyyy.mm.dd" a date (also one stored as ISO text), "### ### ##0" a whole number grouped in threes
// by spaces; anything else shows as the catalogue's grid shows it. Line breaks become blanks.
QString displayText(const QVariant& value, const QString& format);

// Breaks the bands over pages. A detail block is never split: a block that does not fit in what is
// left of a page moves whole to the next one, and a group header moves along with its first record.
QList<Page> layoutReport(const ReportDef& def, RowSource& rows, const QDateTime& printedAt);

// Plain text, or rich text when it looks like HTML.
bool looksLikeHtml(const QString& text);

} // namespace Reports

namespace Reports {

inline const QColor Silver{192, 192, 192};

// The title at the top left of a page header, between a line above and one below it.
QList<Item> titleBlock(const QString& title, double width, double height);

// The three-line footer of every report in Courier New 8 pt: printing time, records up to the end
// of the page and page number at the left, the maker's address in the centre of the last line, and
// the given texts at the right.
Band standardFooter(const QString& right1, const QString& right2,
                    const QString& right3 = QStringLiteral("Vemla Lerovani"));

} // namespace Reports
