/*
 * Builds and shows the detailed item listings: nine layouts, each printing a block of caption and
 * value pairs per item. build describes the layouts once. buildDetailedList turns one layout into
 * a report definition with a title header, a detail band and the standard footer. In the band,
 * each row shares its width among its pairs by field weight, beside a text box for the content
 * field. ShowDetailedList previews either every row of the table or, for a single data sheet, only
 * the current item by filtering the view on az; FilterKeeper puts the filter and the current item
 * back afterwards.
 */
#include "catalog/reports/detailedlist.h"

#include "catalog/reports/reportview.h"
#include "common/messages.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Reports {

namespace {

// The marks string switches options by letter: 'b' makes the value bold and 'r' aligns it right.
// So "br" does both, and the default "" does neither.
Pair P(const char* caption, const char* field, const char* marks = "")
{
    const QByteArray m(marks);
    return {QString::fromUtf8(caption), QString::fromLatin1(field), m.contains('b'), m.contains('r')};
}

// Kinds are appended as 1 to 9 in order, and detailKind finds a kind at position kind - 1, so
// number and position must stay in step.
QList<DetailKind> build()
{
    const FontSpec arial = font("Arial", 9);
    // Only the program layout, kind 2, uses Tahoma for its values; every other layout uses Arial.
    const FontSpec tahoma = font("Tahoma", 9);
    const auto K = [](int kind, const char* title, const char* footer, const char* code, double height,
                      QList<QList<Pair>> rows, int boxRow, bool plain, FontSpec f) {
        return DetailKind{kind,
                          QString::fromUtf8(title),
                          QString::fromUtf8(footer),
                          QString::fromLatin1(code),
                          height,
                          std::move(rows),
                          boxRow,
                          plain,
                          f};
    };
    const char* simple = "Egyszerű lista nyomtatás";
    QList<DetailKind> k;
    // Only this layout starts the text box at row 1, so its first row runs across the full width.
    // This layout and kind 9 use a plain Times New Roman box instead of rich text.
    k.append(K(1, "Könyvek listája (részletes)", simple, "qrKonyv2", 136,
               {{P("lelt.szám", "sorszam", "b"), P("ISBN", "isbn", "b"), P("szakjel", "szakjel", "b"),
                 P("ár", "ar", "br")},
                {P("szerző(k)", "szerzo")},
                {P("szerkesztő", "szerkeszto")},
                {P("cím", "cim", "b"), P("nyelv", "prgtipus_nev")},
                {P("alcím", "alcim"), P("sor.", "sorozat_nev")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev"), P("tárgykör", "targykor_nev")},
                {P("kötetszám", "kotetszam"), P("terjedelem", "hossz"), P("ár", "ar", "r")}},
               1, true, arial));
    k.append(K(2, "Programok listája (részletes)", "Programok listája (részletes)", "qrCDProgi2", 88,
               {{P("lelt.szám", "sorszam", "b"), P("típus", "prgtipus_nev")},
                {P("program", "cim")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("prg.key", "prgkod")},
                {P("CD db", "kotetszam"), P("méret", "hossz")}},
               0, false, tahoma));
    k.append(K(3, "Zenei CD-k (részletes)", "Zenei CD-k (részletes)", "qrCDZene2", 100,
               {{P("lelt.szám", "sorszam", "b")},
                {P("előadó", "szerzo", "b")},
                {P("album", "cim", "b")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev")},
                {P("CD db", "kotetszam"), P("hossz", "hossz")}},
               0, false, arial));
    // The film layouts reuse fields under other captions: szerzo holds the lead actor and
    // kiado_nev the director.
    k.append(K(4, "CD - Filmek (részletes)", simple, "qrCDVideo2", 136,
               {{P("lelt.szám", "sorszam", "b"), P("beszerzés", "dat_beszerzes", "b")},
                {P("főszereplő", "szerzo", "b")},
                {P("cím", "cim", "b")},
                {P("rendezte", "kiado_nev"), P("kiadás", "kiadas")},
                {P("formátum", "minoseg_nev"), P("műfaj", "mufaj_nev")},
                {P("CD db", "kotetszam"), P("méret", "hossz")},
                {P("nyelv.tip", "prgtipus_nev")},
                {P("feliratok", "szoveg")}},
               0, false, arial));
    k.append(K(5, "Bakelit (részletes)", simple, "qrBakelit2", 104,
               {{P("lelt.szám", "sorszam", "b"), P("beszerzés", "dat_beszerzes", "b")},
                {P("előadó", "szerzo", "b")},
                {P("album", "cim", "b")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev"), P("minőség", "minoseg_nev")},
                {P("CD db", "kotetszam"), P("hossz", "hossz")}},
               0, false, arial));
    k.append(K(6, "Videokazetták (részletes)", "Videokazetták (részletes)", "qrVHS2", 100,
               {{P("azonosító", "azonosito", "b")},
                {P("főszereplő", "szerzo", "b")},
                {P("cím", "cim", "b")},
                {P("rendezte", "kiado_nev"), P("kiadás", "kiadas")},
                {P("minőség", "minoseg_nev"), P("műfaj", "mufaj_nev")},
                {P("számláló", "kotetszam"), P("hossz", "hossz")}},
               0, false, arial));
    k.append(K(7, "Hangkazetta (részletes)", "Hangkazetta (részletes)", "qrHang2", 104,
               {{P("lelt.szám", "azonosito", "b")},
                {P("előadó", "szerzo", "b")},
                {P("album", "cim", "b")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev"), P("minőség", "minoseg_nev")},
                {P("számláló", "kotetszam"), P("hossz", "hossz")}},
               0, false, arial));
    k.append(K(8, "DVD - Filmek (részletes)", "DVD - Filmek (részletes)", "qrDVD2", 136,
               {{P("lelt.szám", "sorszam", "b")},
                {P("főszereplő", "szerzo", "b")},
                {P("cím", "cim", "b")},
                {P("rendezte", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev")},
                {P("DVD db", "kotetszam"), P("hossz", "hossz")},
                {P("nyelv.tip", "prgtipus_nev")},
                {P("feliratok", "szoveg")}},
               0, false, arial));
    k.append(K(9, "Kották listája (részletes)", simple, "qrKotta2", 136,
               {{P("lelt.szám", "azonosito", "b"), P("ISBN", "isbn", "b")},
                {P("szerző(k)", "szerzo")},
                {P("szerkesztő", "szerkeszto")},
                {P("cím", "cim", "b"), P("nyelv", "prgtipus_nev")},
                {P("alcím", "alcim"), P("sor.", "sorozat_nev")},
                {P("kiadó", "kiado_nev"), P("kiadás", "kiadas")},
                {P("műfaj", "mufaj_nev"), P("tárgykör", "targykor_nev")},
                {P("kötetszám", "kotetszam"), P("terjedelem", "hossz"), P("ár", "ar", "r")}},
               0, true, arial));
    return k;
}

// How much of a row's width a value gets, by what the field holds.
double valueWeight(const QString& field)
{
    // Short codes, numbers and dates get small weights; every other field, such as titles and
    // names, weighs 40.
    static const QHash<QString, double> w{{QStringLiteral("sorszam"), 8},
                                          {QStringLiteral("azonosito"), 12},
                                          {QStringLiteral("isbn"), 20},
                                          {QStringLiteral("szakjel"), 12},
                                          {QStringLiteral("ar"), 10},
                                          {QStringLiteral("kiadas"), 8},
                                          {QStringLiteral("kotetszam"), 8},
                                          {QStringLiteral("hossz"), 14},
                                          {QStringLiteral("dat_beszerzes"), 12},
                                          {QStringLiteral("prgtipus_nev"), 24},
                                          {QStringLiteral("minoseg_nev"), 24}};
    return w.value(field, 40);
}

QString formatOf(const QString& field)
{
    // sorszam is padded to five digits, and every field whose name starts with dat gets a date
    // format; all other fields are shown without a format.
    if (field == QLatin1String("sorszam"))
        return QStringLiteral("00000");
    if (field.startsWith(QLatin1String("dat")))
        return QStringLiteral("yyyy.mm.dd");
    return QString();
}

} // namespace

// Allows 5 units per character plus 6: "ISBN" gets 26 and "lelt.szám", nine characters, gets 51.
double captionWidth(const QString& caption)
{
    return 5.0 * double(caption.size()) + 6;
}

const DetailKind& detailKind(int kind)
{
    static const QList<DetailKind> kinds = build();
    // A bad kind throws std::out_of_range, which ShowDetailedList does not catch, since it handles
    // only Engine::DbError.
    if (kind < 1 || kind > kinds.size())
        throw std::out_of_range("detail kind");
    return kinds[kind - 1];
}

ReportDef buildDetailedList(int kind, const QString& sortCaption)
{
    const DetailKind& k = detailKind(kind);
    ReportDef def;
    def.title = k.title;
    def.pageHeader.enabled = true;
    def.pageHeader.height = DetailHeaderHeight;
    def.pageHeader.items = titleBlock(k.title, 400, 45);
    // The sort caption sits on its own bold line just under the title block.
    def.pageHeader.items.append(label(QRectF(0, 48, PrintWidth, 16), sortCaption, font("Arial", 10, true)));
    def.pageHeader.items.append(line(DetailHeaderHeight - 1, 0, PrintWidth, 2, Silver));

    FontSpec caption = font("Arial", 9, false, true);
    def.detail.enabled = true;
    def.detail.height = k.blockHeight;
    for (qsizetype r = 0; r < k.rows.size(); ++r) {
        const QList<Pair>& row = k.rows[r];
        // Each pair row sits RowStep lower than the one above it.
        const double y = RowTop + RowStep * double(r);
        // Rows above boxFirstRow span the whole print width; the others stop PairGap short of the
        // text box at BoxLeft.
        const double width = r < k.boxFirstRow ? PrintWidth : BoxLeft - PairGap;
        // Fixed space is the gaps between pairs plus every caption's width, and the rest is shared
        // among the values in proportion to valueWeight. Take the row lelt.szám, ISBN, szakjel,
        // ár: it has three gaps and captions of 51+26+41+16. Its weights are 8+20+12+10 = 50, so
        // the ISBN value gets 20/50 of the free width.
        double fixed = PairGap * double(row.size() - 1), weights = 0;
        for (const Pair& p : row) {
            fixed += captionWidth(p.caption);
            weights += valueWeight(p.field);
        }
        // Clamped at 0, so when the captions fill the width the values get no width rather than a
        // negative one.
        const double free = std::max(0.0, width - fixed);
        double x = 0;
        for (const Pair& p : row) {
            const double cw = captionWidth(p.caption);
            // Rounded down, so the values never add up to more than free; any remainder stays
            // unused at the row's right end.
            const double vw = std::floor(free * valueWeight(p.field) / weights);
            def.detail.items.append(label(QRectF(x, y, cw, RowHeight), p.caption, caption));
            FontSpec vf = k.valueFont;
            // Font family and size come from the layout, boldness from the pair.
            vf.bold = p.bold;
            def.detail.items.append(fieldItem(QRectF(x + cw, y, vw, RowHeight), p.field, vf,
                                              p.right ? Qt::AlignRight : Qt::AlignLeft, formatOf(p.field)));
            x += cw + vw + PairGap;
        }
    }
    Item box;
    box.kind = ItemKind::TextBox;
    box.field = QStringLiteral("tartalom");
    // The box starts level with row boxFirstRow and ends 4 units above the block's bottom, beside
    // the pair rows that were narrowed for it.
    const double top = RowTop + RowStep * k.boxFirstRow;
    box.rect = QRectF(BoxLeft, top, PrintWidth - BoxLeft, k.blockHeight - 4 - top);
    // A plain box uses Times New Roman and plain text; otherwise the box uses Arial and renders
    // the content as rich text.
    box.font = k.plainBox ? font("Times New Roman", 9) : font("Arial", 9);
    box.rich = !k.plainBox;
    def.detail.items.append(box);
    def.detail.items.append(line(k.blockHeight - 0.5, 0, PrintWidth, 1, Silver));

    def.pageFooter = standardFooter(k.footerTitle, k.code);
    return def;
}

} // namespace Reports

namespace {

// Gives the view its filter and current item back, whatever ends the data sheet.
class FilterKeeper
{
public:
    // Reads the filter, whether it is on, and the current item's az at construction, so the keeper
    // must exist before the caller changes the filter.
    explicit FilterKeeper(Engine::Table* tbl)
        : m_tbl(tbl), m_filter(tbl->filter()), m_filtered(tbl->filtered()),
          m_az(tbl->value(QStringLiteral("az")))
    {
    }
    ~FilterKeeper()
    {
        // A destructor must not let exceptions escape, so every failure here ends as an error
        // message instead.
        try {
            m_tbl->beginUpdate();
            try {
                m_tbl->setFilter(m_filter);
                m_tbl->setFiltered(m_filtered);
            } catch (...) {
                m_tbl->endUpdate();
                throw;
            }
            m_tbl->endUpdate();
            // The item is looked up after endUpdate, in the view with its old filter back.
            m_tbl->locate(QStringLiteral("az"), m_az);
        } catch (const Engine::DbError& e) {
            ShowError(QStringLiteral("A nézet szűrése nem állítható vissza.\n") + e.message());
        } catch (...) {
            ShowError(QStringLiteral("A nézet szűrése nem állítható vissza."));
        }
    }
    // Not copyable, so the restore happens exactly once.
    FilterKeeper(const FilterKeeper&) = delete;
    FilterKeeper& operator=(const FilterKeeper&) = delete;

private:
    Engine::Table* m_tbl;
    QString m_filter;
    bool m_filtered;
    QVariant m_az;
};

} // namespace

void Reports::ShowDetailedList(QWidget* owner, Engine::Table* tbl, int kind, const QString& sortCaption,
                               bool currentItemOnly)
{
    using namespace Reports;
    try {
        const ReportDef def = buildDetailedList(kind, sortCaption);
        // The whole view prints under its current filter, so nothing needs restoring.
        if (!currentItemOnly) {
            TableRowSource rows(tbl);
            ShowPreview(owner, def.title, layoutReport(def, rows, QDateTime::currentDateTime()));
            return;
        }
        // A recNo of 0 or less means there is no current item.
        if (!tbl->isActive() || tbl->recNo() <= 0) {
            ShowError(QStringLiteral("Nincs kiválasztott tétel, így adatlap sem nyomtatható: a nézet üres."),
                      owner);
            return;
        }
        // Read before the filter changes. The filter text is then e.g. "az=1234", which leaves
        // only this item in the view.
        const qlonglong az = tbl->value(QStringLiteral("az")).toLongLong();
        // Created before setFilter. Its destructor restores the view when the try block ends,
        // normally or through an exception, and it runs before the catch below.
        FilterKeeper keeper(tbl);
        tbl->setFilter(QStringLiteral("az=") + QString::number(az));
        tbl->setFiltered(true);
        TableRowSource rows(tbl);
        ShowPreview(owner, def.title, layoutReport(def, rows, QDateTime::currentDateTime()));
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A lista nem nyomtatható.\n") + e.message(), owner);
    }
}

void Reports::ShowDetailedList(const ViewContext& view, bool currentItemOnly)
{
    // Unpacks the view context into the full overload: its window, table, layout kind and sort
    // text.
    ShowDetailedList(view.window, view.tbl, view.kind, view.sortText, currentItemOnly);
}
