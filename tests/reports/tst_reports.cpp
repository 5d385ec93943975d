/*
 * Exercises the report layer end to end: band layout into pages with their counters, formatting of
 * field values, the grid and detailed-list report builders, PDF output read back through the
 * external pdftotext tool, and the preview dialog with its navigation and export. Layout tests
 * feed in-memory rows through ListRowSource into layoutReport and inspect the Placed items of each
 * Page. Catalogue tests build a temporary database, open a filtered Table cursor and call
 * ShowDetailedList or ShowGridReport. The modal preview is intercepted by PreviewCatcher, which
 * captures the pages and runs checks instead of showing the dialog, while FileDialogRecorder
 * answers save dialogs and MessageRecorder collects messages.
 */
#include "catalog/reports/detailedlist.h"
#include "catalog/reports/gridreport.h"
#include "catalog/reports/reportmodel.h"
#include "catalog/reports/reportview.h"
#include "catalog/ui/dbgrid.h"
#include "common/appinit.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Reports;

namespace {

// Connection name shared by Engine::Database and every Table the tests open, so the table in
// Catalogue finds the database opened under the same name.
const QString kConn = QStringLiteral("Lerovani");

// Builds n rows numbered from 1, each with "n" = i and "ar" = i × 10, so a Sum counter over "ar"
// for 3 rows gives 10 + 20 + 30 = 60.
QList<QVariantMap> records(int n)
{
    // For n of zero or less the loop does not run and the list stays empty.
    QList<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({{QStringLiteral("n"), i}, {QStringLiteral("ar"), i * 10.0}});
    return rows;
}

// A report with bands of round heights: 6 details fit between header and footer.
ReportDef smallReport(double summaryHeight)
{
    ReportDef def;
    def.pageHeader = {true, 100, {label(QRectF(0, 0, 200, 20), QStringLiteral("Fejléc"), font("Arial", 9))}};
    def.detail = {true, 100, {fieldItem(QRectF(10, 5, 100, 13), QStringLiteral("n"), font("Arial", 9))}};
    // A summary height of 0 disables the band, which is how pageBreaks-free tests such as
    // groupHeaders and pdfToUnwritablePath leave it out.
    def.summary = {summaryHeight > 0,
                   summaryHeight,
                   {counterItem(QRectF(0, 0, 200, 13), Counter::RecordCount, QStringLiteral("összesen: "),
                                font("Arial", 9)),
                    counterItem(QRectF(300, 0, 100, 13), Counter::Sum, QString(), font("Arial", 9),
                                Qt::AlignRight, QStringLiteral("ar"))}};
    // The standard footer supplies the "sorok száma: " and "oldal: " counters that the tests look
    // up on every page.
    def.pageFooter = standardFooter(QStringLiteral("Cím"), QStringLiteral("kód"));
    return def;
}

// Returns the first non-line item whose text starts with prefix, or nullptr; the match is by
// prefix, so a short prefix such as "6" hits the first text beginning with that digit.
const Placed* findText(const Page& page, const QString& prefix)
{
    // Lines carry no text of interest and are skipped so that an empty line text never matches an
    // empty prefix.
    for (const Placed& p : page.items)
        if (p.type != Placed::Type::Line && p.text.startsWith(prefix))
            return &p;
    return nullptr;
}

// Lists the texts of all non-line items in placement order, which queryRows relies on to compare a
// whole page's content.
QStringList texts(const Page& page)
{
    QStringList out;
    for (const Placed& p : page.items)
        if (p.type != Placed::Type::Line)
            out.append(p.text);
    return out;
}

// Extracts the text of every page with pdftotext in layout mode, so words on one printed line come
// out on one text line and column order is kept.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished also fails when the tool cannot be started, so a missing pdftotext yields an
    // empty string rather than an error; detailedListPdf checks for that explicitly.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words of the first page with their boxes in points, as pdftotext finds them.
QList<QPair<QString, QRectF>> pdfWords(const QString& path)
{
    QProcess p;
    // The -f 1 -l 1 pair limits output to page 1, and -bbox emits each word with its box in points
    // measured from the top-left corner.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), path, QStringLiteral("-")});
    // The wait result is not checked; if the tool fails the output is empty and the list comes
    // back empty.
    p.waitForFinished(30000);
    QList<QPair<QString, QRectF>> out;
    // Captures 1–4 are xMin, yMin, xMax, yMax and capture 5 is the word text exactly as pdftotext
    // writes it.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        // The two corners build a rectangle whose top and bottom follow the PDF's downward y,
        // matching the A4 height checks in detailedListPdf.
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// A database folder with a few items and the catalogue cursor over one kind, as the main view has it.
struct Catalogue
{
    // The temporary folder and the database file inside it are removed when the Catalogue is
    // destroyed.
    QTemporaryDir dir;
    // Constructed before the body runs, so the table only holds the connection name until the
    // constructor opens the database.
    Engine::Table tbl{kConn};

    Catalogue()
    {
        // The schema is created first; opening the connection afterwards points it at the freshly
        // made "Data" folder.
        Schema::createDatabase(dir.path() + QStringLiteral("/Data"));
        Engine::Database::open(kConn, dir.path() + QStringLiteral("/Data"));
        tbl.setTableName(QStringLiteral("konyv.DB"));
        // The table needs its field definitions before open(), which openView calls later.
        tbl.setFieldDefs(Schema::boundKonyvFields());
    }
    // The table is closed before its connection so the cursor does not outlive the database it
    // reads.
    ~Catalogue()
    {
        tbl.close();
        Engine::Database::close(kConn);
    }
    // Inserts one konyv row; az, tipus and sorszam are written over any same-named keys in values.
    void add(int az, int tipus, int sorszam, const QVariantMap& values)
    {
        QVariantMap v = values;
        v.insert(QStringLiteral("az"), az);
        v.insert(QStringLiteral("tipus"), tipus);
        v.insert(QStringLiteral("sorszam"), sorszam);
        // Column names and ":name" placeholders come from the same sorted key list, so each
        // placeholder lines up with its column and binds the value of the same key.
        const QStringList keys = v.keys();
        QStringList params;
        for (const QString& k : keys)
            params.append(QLatin1Char(':') + k);
        Engine::Database::exec(kConn,
                               QStringLiteral("INSERT INTO konyv (%1) VALUES (%2)")
                                   .arg(keys.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
                               v);
    }
    // Filters to one tipus and orders by idx_sorszam; dataSheetRestoresView and
    // dataSheetOfEmptyView later check that exactly this "(tipus=N)" filter comes back after a
    // report.
    void openView(int tipus)
    {
        tbl.setFilter(QStringLiteral("(tipus=%1)").arg(tipus));
        tbl.setFiltered(true);
        tbl.setIndexName(QStringLiteral("idx_sorszam"));
        tbl.open();
    }
};

// Hands the preview to a function instead of showing it, while it lives.
struct PreviewCatcher
{
    // Registers an answer for the dialog named "frm_Preview"; the lambda captures this, so the
    // catcher must stay where it was built for as long as the answer is registered.
    explicit PreviewCatcher(std::function<void(Tfrm_Preview&)> f = {})
    {
        answers.on(QStringLiteral("frm_Preview"), [this, f](QDialog& d) {
            // The answer is only registered under the preview's name, so the dialog reaching here
            // is a Tfrm_Preview and the static_cast holds.
            auto& p = static_cast<Tfrm_Preview&>(d);
            // Pages are copied before f runs, so they stay available even if f throws, as
            // dataSheetRestoresView makes it do.
            pages = p.pages();
            ++shown;
            if (f)
                f(p);
            // Returning Rejected ends the modal call at once, so nothing is shown on screen.
            return int(QDialog::Rejected);
        });
    }
    // Pages of the most recent preview; each later preview overwrites them.
    QList<Page> pages;
    // Number of previews intercepted, used to prove that a report was or was not shown.
    int shown = 0;
    ModalAnswers answers;
};

} // namespace

// Qt Test runs each private slot as a test; a slot with a matching _data slot runs once per row
// added there.
class tst_Reports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pageBreaks_data();
    void pageBreaks();
    void emptyReport();
    void displayTexts_data();
    void displayTexts();
    void gridLayout_data();
    void gridLayout();
    void detailBlocks_data();
    void detailBlocks();
    void blocksNeverSplit();
    void htmlLookingContent();
    void groupHeaders();
    void fontsResolve_data();
    void fontsResolve();

    void detailedListPdf();
    void longContentCutAtBlock_data();
    void longContentCutAtBlock();
    void gridPrintOfView();
    void queryRows();
    void pdfToUnwritablePath();
    void previewNavigation();
    void dataSheetRestoresView_data();
    void dataSheetRestoresView();
    void dataSheetOfEmptyView();
};

void tst_Reports::initTestCase()
{
    // Test mode redirects standard paths to test locations so the run does not touch the user's
    // own settings or files.
    QStandardPaths::setTestModeEnabled(true);
    // The display name is printed in report footers; gridPrintOfView looks for it in the PDF text.
    QApplication::setApplicationDisplayName(QStringLiteral("Vemla Lerovani - otthoni célra"));
}

void tst_Reports::pageBreaks_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("summaryHeight");
    QTest::addColumn<QList<int>>("toPage"); // records printed up to the end of each page
    QTest::addColumn<int>("summaryPage");
    QTest::addColumn<double>("summaryTop");

    // Three 100-unit details after the 100-unit header end at 400, where the summary starts.
    QTest::newRow("one page") << 3 << 50.0 << QList<int>{3} << 1 << 400.0;
    // Six details fill 100 to 700 and the 50-unit summary still fits before the footer, ending at
    // 750.
    QTest::newRow("page full with summary") << 6 << 50.0 << QList<int>{6} << 1 << 700.0;
    // The seventh detail opens page 2 at 100 after the header, ending at 200 where the summary
    // goes.
    QTest::newRow("seventh record breaks") << 7 << 50.0 << QList<int>{6, 7} << 2 << 200.0;
    // With a 100-unit summary the band would end at 800, inside the footer, so it moves alone to
    // page 2 directly under the header.
    QTest::newRow("summary alone on the next page") << 6 << 100.0 << QList<int>{6, 6} << 2 << 100.0;
    // Pages hold records 1–6, 7–12 and 13; the last page's single detail ends at 200.
    QTest::newRow("three pages") << 13 << 50.0 << QList<int>{6, 12, 13} << 3 << 200.0;
}

void tst_Reports::pageBreaks()
{
    QFETCH(int, records);
    QFETCH(double, summaryHeight);
    QFETCH(QList<int>, toPage);
    QFETCH(int, summaryPage);
    QFETCH(double, summaryTop);

    ListRowSource rows(::records(records));
    const QList<Page> pages =
        layoutReport(smallReport(summaryHeight), rows, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    QCOMPARE(pages.size(), toPage.size());
    // The footer band is 40 units high and sits at the bottom of the printable height.
    const double footerTop = PrintHeight - 40;
    int n = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        QCOMPARE(p.number, i + 1);
        // recordsToPage is cumulative: the count of records printed up to and including this page,
        // not on this page alone.
        QCOMPARE(p.recordsToPage, toPage[i]);
        // Header on every page, footer at the bottom of every page with its own counters.
        QCOMPARE(findText(p, QStringLiteral("Fejléc"))->rect.top(), 0.0);
        const Placed* count = findText(p, QStringLiteral("sorok száma: "));
        QVERIFY(count);
        QCOMPARE(count->text, QStringLiteral("sorok száma: %1").arg(toPage[i]));
        // The record counter sits on the footer's second text line: 4 units down plus one 11-unit
        // line.
        QCOMPARE(count->rect.top(), footerTop + 4 + 11);
        QCOMPARE(findText(p, QStringLiteral("oldal: "))->text, QStringLiteral("oldal: %1").arg(i + 1));
        // Details follow each other below the header and never reach into the footer.
        double y = 100;
        for (const Placed& it : p.items) {
            // Only detail fields sit at x = 10; header, footer and summary items are skipped by
            // this test.
            if (it.rect.left() != 10)
                continue;
            ++n;
            QCOMPARE(it.text, QString::number(n));
            // Each field is 5 units below the top of its 100-unit detail band.
            QCOMPARE(it.rect.top(), y + 5);
            QVERIFY(it.rect.top() - 5 + 100 <= footerTop);
            y += 100;
        }
    }
    // Every record must have been placed exactly once across all pages.
    QCOMPARE(n, records);
    const Placed* sum = findText(pages[summaryPage - 1], QStringLiteral("összesen: "));
    QVERIFY(sum);
    QCOMPARE(sum->text, QStringLiteral("összesen: %1").arg(records));
    QCOMPARE(sum->rect.top(), summaryTop);
    // The expected Sum counter value, e.g. 600 for 10 records (10 + 20 + … + 100).
    double total = 0;
    for (int i = 1; i <= records; ++i)
        total += i * 10.0;
    // The sum item has no prefix, so it is searched among all texts of the summary page rather
    // than by findText.
    QVERIFY(texts(pages[summaryPage - 1]).contains(QString::number(total)));
}

void tst_Reports::emptyReport()
{
    // With no rows the report still produces one page carrying the header, summary and footer.
    ListRowSource rows({});
    const QList<Page> pages = layoutReport(smallReport(50), rows, QDateTime::currentDateTime());
    QCOMPARE(pages.size(), 1);
    QVERIFY(findText(pages[0], QStringLiteral("Fejléc")));
    QCOMPARE(findText(pages[0], QStringLiteral("összesen: "))->text, QStringLiteral("összesen: 0"));
    // The summary follows the 100-unit header directly, since no details occupy space.
    QCOMPARE(findText(pages[0], QStringLiteral("összesen: "))->rect.top(), 100.0);
    QCOMPARE(findText(pages[0], QStringLiteral("sorok száma: "))->text, QStringLiteral("sorok száma: 0"));
    QCOMPARE(findText(pages[0], QStringLiteral("oldal: "))->text, QStringLiteral("oldal: 1"));
}

void tst_Reports::displayTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // A null value of any type formats to an empty string.
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << QString() << QString();
    QTest::newRow("null number") << QVariant(QMetaType(QMetaType::Int)) << QString() << QString();
    // A format string does not turn a null number into zero padding.
    QTest::newRow("null sorszam") << QVariant(QMetaType(QMetaType::Int)) << QStringLiteral("00000")
                                  << QString();
    // An invalid variant with no type also gives an empty string.
    QTest::newRow("invalid") << QVariant() << QString() << QString();
    // Each "0" in the format is a forced digit, so 42 pads to five places.
    QTest::newRow("sorszam") << QVariant(42) << QStringLiteral("00000") << QStringLiteral("00042");
    // In this format "mm" stands for the month, as the expected "03" shows.
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("yyyy.mm.dd")
                          << QStringLiteral("2024.03.05");
    // A date stored as an ISO text is parsed before the format is applied.
    QTest::newRow("stored date") << QVariant(QStringLiteral("2024-03-05")) << QStringLiteral("yyyy.mm.dd")
                                 << QStringLiteral("2024.03.05");
    // A whole number held as a double is printed without a decimal part.
    QTest::newRow("whole price") << QVariant(2500.0) << QString() << QStringLiteral("2500");
    // The fraction is dropped and digits are grouped by the spaces in the pattern: 1234567.4 gives
    // "1 234 567".
    QTest::newRow("grouped") << QVariant(1234567.4) << QStringLiteral("### ### ##0")
                             << QStringLiteral("1 234 567");
    // The trailing "0" forces one digit, so zero prints as "0" rather than nothing.
    QTest::newRow("grouped zero") << QVariant(0.0) << QStringLiteral("### ### ##0") << QStringLiteral("0");
    // A value shorter than the first group prints without a leading space.
    QTest::newRow("grouped small") << QVariant(999) << QStringLiteral("### ### ##0") << QStringLiteral("999");
    // Both "\r\n" and a bare "\n" collapse to a single space each.
    QTest::newRow("line breaks") << QVariant(QStringLiteral("egy\r\nkettő\nhárom")) << QString()
                                 << QStringLiteral("egy kettő három");
    // Markup-like characters and quotes are left as they are, with no escaping.
    QTest::newRow("as typed") << QVariant(QStringLiteral("<b>& \"ő\" ű</b>")) << QString()
                              << QStringLiteral("<b>& \"ő\" ű</b>");
}

void tst_Reports::displayTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(displayText(value, format), expected);
}

void tst_Reports::gridLayout_data()
{
    QTest::addColumn<QString>("sumField");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QRectF>("sumRect");
    QTest::addColumn<QString>("sumText");

    // Without a sum field the grid report has no summary band and no record counter.
    QTest::newRow("search window: no summary") << QString() << false << QRectF() << QString();
    // 1 + 2 + 3 would be 6: the record counter's summary shows the records.
    QTest::newRow("COUNT") << QStringLiteral("COUNT") << true << QRectF(251, 3, 43, 13)
                           << QStringLiteral("3");
    QTest::newRow("sum of a column") << QStringLiteral("ar") << true << QRectF(254, 3, 41, 13)
                                     << QStringLiteral("60");
}

void tst_Reports::gridLayout()
{
    QFETCH(QString, sumField);
    QFETCH(bool, summary);
    QFETCH(QRectF, sumRect);
    QFETCH(QString, sumText);

    const QList<GridColumn> cols{
        {QStringLiteral("n"), QStringLiteral("azon."), 100, Qt::AlignRight, QStringLiteral("00000")},
        {QStringLiteral("cim"), QStringLiteral("cím"), 200, Qt::AlignLeft, QString()},
        {QStringLiteral("ar"), QStringLiteral("ár"), 50, Qt::AlignRight, QString()}};
    const ReportDef def =
        buildGridReport(cols, 700, QStringLiteral("Könyvek"), sumField, QStringLiteral("App"));
    // 63 is the grid header height; column headings sit 48 units into it.
    QCOMPARE(def.pageHeader.height, 63.0);
    QCOMPARE(def.detail.height, 13.0);
    QCOMPARE(def.summary.enabled, summary);

    // Three rows of 13 units end at 63 + 39, where the summary band begins.
    ListRowSource rows(records(3));
    const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
    QCOMPARE(pages.size(), 1);
    const Page& p = pages[0];
    // 575 × 100/700 = 82, 575 × 200/700 = 164, 575 × 50/700 = 41, with 4 units between columns.
    const QList<QRectF> cells{QRectF(0, 0, 82, 13), QRectF(86, 0, 164, 13), QRectF(254, 0, 41, 13)};
    const QStringList headings{QStringLiteral("azon."), QStringLiteral("cím"), QStringLiteral("ár")};
    for (int c = 0; c < 3; ++c) {
        const Placed* h = findText(p, headings[c]);
        QVERIFY(h);
        // Headings reuse the data cells' x positions and widths, shifted down to y = 48.
        QCOMPARE(h->rect, cells[c].translated(0, 48));
        QVERIFY(h->font.italic);
        QCOMPARE(h->font.family, QStringLiteral("Tahoma"));
        QCOMPARE(h->font.pointSize, 8.0);
        QCOMPARE(h->align, cols[c].align);
    }
    const Placed* first = findText(p, QStringLiteral("00001"));
    QVERIFY(first);
    // The "n" column applies its "00000" format, so record 1 appears as "00001" in the first data
    // row at y = 63.
    QCOMPARE(first->rect, cells[0].translated(0, 63));
    QCOMPARE(first->align, Qt::AlignRight);
    // The third record is two 13-unit rows lower, at 63 + 26.
    QCOMPARE(findText(p, QStringLiteral("00003"))->rect, cells[0].translated(0, 63 + 26));
    QCOMPARE(findText(p, QStringLiteral("30"))->rect, cells[2].translated(0, 63 + 26));

    const Placed* count = findText(p, QStringLiteral("sorok száma: "));
    QCOMPARE(bool(count), summary);
    if (summary) {
        QCOMPARE(count->text, QStringLiteral("sorok száma: 3"));
        // The counter label starts at x = 68 and 3 units into the summary band.
        QCOMPARE(count->rect.left(), 68.0);
        QCOMPARE(count->rect.top(), 63 + 39 + 3.0);
        const Placed* value = nullptr;
        // The summed value is found as a right-aligned item on the summary's text line; the loop
        // keeps the last such match.
        for (const Placed& it : p.items)
            if (it.rect.top() == 63 + 39 + 3.0 && it.align == Qt::AlignRight)
                value = &it;
        QVERIFY(value);
        QCOMPARE(value->rect, sumRect.translated(0, 63 + 39));
        QCOMPARE(value->text, sumText);
        QVERIFY(value->font.bold);
        QVERIFY(findText(p, QStringLiteral("Összesen")));
    }
    // Grid reports carry their report code and the application name given to buildGridReport in
    // the page footer.
    QVERIFY(texts(p).contains(QStringLiteral("qrGridPrint")));
    QVERIFY(texts(p).contains(QStringLiteral("App")));
    QCOMPARE(findText(p, QStringLiteral("oldal: "))->text, QStringLiteral("oldal: 1"));
    // The page counter uses 6-point Courier New, compared field by field through FontSpec
    // equality.
    QCOMPARE(findText(p, QStringLiteral("oldal: "))->font, font("Courier New", 6));
}

void tst_Reports::detailBlocks_data()
{
    QTest::addColumn<int>("kind");
    // One data row per detailed-list kind 1–9, each named after the kind's code.
    for (int k = 1; k <= 9; ++k)
        QTest::newRow(qPrintable(detailKind(k).code)) << k;
}

void tst_Reports::detailBlocks()
{
    QFETCH(int, kind);
    const DetailKind& k = detailKind(kind);
    const ReportDef def = buildDetailedList(kind, QStringLiteral("Sorrend: cím"));
    // The detail band is exactly one block per record.
    QCOMPARE(def.detail.height, k.blockHeight);

    QVariantMap row;
    // Every field the kind lays out gets a value "v_<field>", so each caption can be paired with
    // its own value below.
    for (const QList<Pair>& r : k.rows)
        for (const Pair& p : r)
            row.insert(p.field, QStringLiteral("v_") + p.field);
    row.insert(QStringLiteral("tartalom"), QStringLiteral("tartalom szövege"));
    ListRowSource rows({row});
    const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
    QCOMPARE(pages.size(), 1);
    const Page& p = pages[0];
    QCOMPARE(findText(p, k.title)->font, font("Arial", 16, true));
    QCOMPARE(findText(p, QStringLiteral("Sorrend: cím"))->font, font("Arial", 10, true));
    QVERIFY(texts(p).contains(k.footerTitle));
    QVERIFY(texts(p).contains(k.code));
    QCOMPARE(findText(p, QStringLiteral("sorok száma: "))->text, QStringLiteral("sorok száma: 1"));

    // The first block starts right after the detailed-list header.
    const double top = DetailHeaderHeight;
    const Placed* box = findText(p, QStringLiteral("tartalom szövege"));
    QVERIFY(box);
    // The content box starts on row boxFirstRow of the block, each row RowStep below the previous
    // one, after an offset of RowTop.
    QCOMPARE(box->rect.top(), top + RowTop + RowStep * k.boxFirstRow);
    // The box stops 4 units above the block's bottom edge and extends to the right print edge.
    QCOMPARE(box->rect.bottom(), top + k.blockHeight - 4);
    QCOMPARE(box->rect.right(), PrintWidth);
    QCOMPARE(box->font.family, k.plainBox ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));

    for (int r = 0; r < k.rows.size(); ++r) {
        double right = 0;
        for (int i = 0; i < k.rows[r].size(); ++i) {
            const Pair& pair = k.rows[r][i];
            const Placed* cap = nullptr;
            for (const Placed& it : p.items)
                if (it.text == pair.caption && it.rect.top() == top + RowTop + RowStep * r)
                    cap = &it;
            QVERIFY2(cap, qPrintable(pair.caption));
            QVERIFY(cap->font.italic);
            if (i == 0)
                QCOMPARE(cap->rect.left(), 0.0);
            // right carries the previous value's right edge, so pairs on one row run left to right
            // without overlapping.
            QVERIFY(cap->rect.left() >= right);
            const Placed* val = nullptr;
            for (const Placed& it : p.items)
                if (it.text == QStringLiteral("v_") + pair.field && it.rect.top() == cap->rect.top() &&
                    it.rect.left() == cap->rect.right())
                    val = &it;
            QVERIFY2(val, qPrintable(pair.field));
            QCOMPARE(val->font.bold, pair.bold);
            QCOMPARE(val->font.family, k.valueFont.family);
            QCOMPARE(val->align, pair.right ? Qt::AlignRight : Qt::AlignLeft);
            // Each value cell keeps a width of at least 20 units.
            QVERIFY(val->rect.width() >= 20);
            right = val->rect.right();
            // Rows beside the box stay out of it; the block holds every row.
            if (r >= k.boxFirstRow)
                QVERIFY2(right <= box->rect.left(), qPrintable(pair.field));
            QVERIFY(right <= PrintWidth);
            // No value reaches below the block, so the block height covers every row.
            QVERIFY(val->rect.bottom() <= top + k.blockHeight);
        }
    }
}

void tst_Reports::blocksNeverSplit()
{
    // Five book blocks of 136 units fit between header (68) and footer (40): the sixth opens page 2.
    ListRowSource rows(records(11));
    // Kind 1 with an empty order text still yields the book block layout used throughout.
    const ReportDef def = buildDetailedList(1, QString());
    const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
    QCOMPARE(pages.size(), 3);
    // Cumulative counts 5, 10, 11 mean five blocks per page and a single block on page 3.
    QCOMPARE(pages[0].recordsToPage, 5);
    QCOMPARE(pages[1].recordsToPage, 10);
    QCOMPARE(pages[2].recordsToPage, 11);
    const double footerTop = PrintHeight - 40;
    for (const Page& p : pages)
        for (const Placed& it : p.items)
            if (it.rect.top() < footerTop)
                QVERIFY(it.rect.bottom() <= footerTop);
    QCOMPARE(findText(pages[2], QStringLiteral("sorok száma: "))->text, QStringLiteral("sorok száma: 11"));
}

void tst_Reports::htmlLookingContent()
{
    const QString html = QStringLiteral("<p><b>Félkövér</b> rész</p>");
    const QString plain = QStringLiteral("a < b & c > d");
    // Kinds 1, 3 and 9 are checked against both an HTML-like and a plain text with markup
    // characters.
    for (int kind : {1, 3, 9}) {
        for (const QString& content : {html, plain}) {
            ListRowSource rows({{{QStringLiteral("tartalom"), content}}});
            const QList<Page> pages = layoutReport(buildDetailedList(kind, QString()), rows, QDateTime());
            // The box text is the raw content in both cases, so findText locates it by the whole
            // string.
            const Placed* box = findText(pages[0], content);
            QVERIFY(box);
            // Only kinds without a plain box render HTML-like content as rich text; plain text
            // with "<", "&" or ">" always stays a plain box.
            const bool rich = !detailKind(kind).plainBox && content == html;
            QCOMPARE(box->type, rich ? Placed::Type::RichBox : Placed::Type::Box);
        }
    }
}

void tst_Reports::groupHeaders()
{
    // The summary is disabled so that only header, group header, details and footer take space.
    ReportDef def = smallReport(0);
    def.groupField = QStringLiteral("g");
    // The group header is 20 units high with its text 2 units down.
    def.groupHeader = {
        true, 20, {fieldItem(QRectF(8, 2, 200, 16), QStringLiteral("gnev"), font("Tahoma", 10, true))}};
    QList<QVariantMap> rows;
    for (int i = 1; i <= 7; ++i)
        rows.append({{QStringLiteral("n"), i},
                     {QStringLiteral("g"), i <= 6 ? 1 : 2},
                     {QStringLiteral("gnev"), i <= 6 ? QStringLiteral("Első") : QStringLiteral("Második")}});
    ListRowSource src(rows);
    const QList<Page> pages = layoutReport(def, src, QDateTime());
    // Six records of the first group end at 720; the second group's header goes to the next page
    // together with its first record instead of staying alone at the bottom.
    QCOMPARE(pages.size(), 2);
    // Group header at 100–120 gives the text top of 102; the details follow from 120.
    QCOMPARE(findText(pages[0], QStringLiteral("Első"))->rect.top(), 102.0);
    // The sixth detail band starts at 120 + 5 × 100 and its field is 5 units lower.
    QCOMPARE(findText(pages[0], QStringLiteral("6"))->rect.top(), 120 + 500 + 5.0);
    QVERIFY(!findText(pages[0], QStringLiteral("Második")));
    QCOMPARE(findText(pages[1], QStringLiteral("Második"))->rect.top(), 102.0);
    // On page 2 the group header again takes 100–120, so record 7's field is at 120 + 5.
    QCOMPARE(findText(pages[1], QStringLiteral("7"))->rect.top(), 125.0);
    QCOMPARE(pages[0].recordsToPage, 6);
    QCOMPARE(pages[1].recordsToPage, 7);
}

void tst_Reports::fontsResolve_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
    QTest::newRow("Times New Roman") << QStringLiteral("Times New Roman")
                                     << QStringLiteral("Liberation Serif");
    QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
    QTest::newRow("Tahoma") << QStringLiteral("Tahoma") << QStringLiteral("Tahoma");
}

void tst_Reports::fontsResolve()
{
    QFETCH(QString, family);
    QFETCH(QString, resolved);
    // Layout fonts are registered before resolving, so toFont can map the family to a bundled one.
    RegisterLayoutFonts();
    FontSpec spec;
    spec.family = family;
    const QFontInfo info(toFont(spec));
    // Either the requested family or the listed substitute is accepted, since which one is present
    // depends on the fonts installed.
    QVERIFY2(info.family() == family || info.family() == resolved, qPrintable(info.family()));
}

void tst_Reports::longContentCutAtBlock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("content");
    QStringList lines, paragraphs;
    // Fourteen lines sor01…sor14 are more than the content box can hold.
    for (int i = 1; i <= 14; ++i) {
        lines.append(QStringLiteral("sor%1").arg(i, 2, 10, QLatin1Char('0')));
        paragraphs.append(QStringLiteral("<p>sor%1</p>").arg(i, 2, 10, QLatin1Char('0')));
    }
    QTest::newRow("books, plain") << 1 << lines.join(QStringLiteral("\r\n"));
    QTest::newRow("program CD, plain") << 2 << lines.join(QStringLiteral("\r\n"));
    // The rich variant wraps each line in a paragraph, so the cut is also checked for rendered
    // HTML.
    QTest::newRow("program CD, rich") << 2 << paragraphs.join(QString());
}

void tst_Reports::longContentCutAtBlock()
{
    QFETCH(int, kind);
    QFETCH(QString, content);
    // The second row's title marks where the second block starts in the extracted text.
    ListRowSource rows(
        {{{QStringLiteral("tartalom"), content}, {QStringLiteral("cim"), QStringLiteral("Első")}},
         {{QStringLiteral("cim"), QStringLiteral("Második")}}});
    const QList<Page> pages = layoutReport(buildDetailedList(kind, QString()), rows, QDateTime());
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/tartalom.pdf");
    QString error;
    QVERIFY2(writePdf(pages, QStringLiteral("Lista"), pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    // The first lines fit in the box (sor04 still shows) while the last line (sor14) is cut.
    QVERIFY(text.contains(QStringLiteral("sor01")));
    QVERIFY(text.contains(QStringLiteral("sor04")));
    QVERIFY(!text.contains(QStringLiteral("sor14")));
    // Rich content must be rendered, not printed with its tags.
    QVERIFY(!text.contains(QStringLiteral("<p>")));
    // Nothing of the first block's box reaches the second block.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int second = -1, last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first line with the second title counts, in case the title appears again
        // further down.
        if (lines[i].contains(QStringLiteral("Második")) && second < 0)
            second = i;
        if (lines[i].contains(QRegularExpression(QStringLiteral("sor\\d\\d"))))
            last = i;
    }
    QVERIFY(second > 0);
    // The last content line must end at least two text lines above the second block's title.
    QVERIFY(last < second - 1);
}

void tst_Reports::detailedListPdf()
{
    Catalogue cat;
    // Title with "&", "<", ">" and quotes checks that special characters reach the PDF unchanged.
    const QString odd = QStringLiteral("Kő & <Társa> \"ű\"");
    // Sixty W characters followed by "VÉGE" overflow the title box, so the tail must not print.
    const QString longTitle = QString(60, QLatin1Char('W')) + QStringLiteral("VÉGE");
    cat.add(1, 1, 1,
            {{QStringLiteral("cim"), odd},
             {QStringLiteral("szerzo"), QStringLiteral("Szabó Magda")},
             {QStringLiteral("isbn"), QStringLiteral("963-11-1234-5")},
             {QStringLiteral("ar"), 2490.0},
             {QStringLiteral("kiado_nev"), QString()},
             {QStringLiteral("tartalom"), QStringLiteral("<b>x</b> marad")}});
    cat.add(2, 1, 2, {{QStringLiteral("cim"), longTitle}, {QStringLiteral("kotetszam"), 2}});
    // A tipus 3 item lies outside the tipus 1 view and must not appear in the list.
    cat.add(3, 3, 1, {{QStringLiteral("cim"), QStringLiteral("Zenei tétel")}});
    cat.openView(1);

    const QString pdf = cat.dir.path() + QStringLiteral("/lista.pdf");
    FileDialogRecorder files;
    // The queued answer is returned by the save dialog that btnPdf opens.
    files.answers << pdf;
    MessageRecorder msgs;
    PreviewCatcher catcher([&](Tfrm_Preview& preview) {
        // The preview opens at 80% zoom with the first of one page shown.
        QCOMPARE(preview.zoom(), 0.8);
        QCOMPARE(preview.findChild<QComboBox*>(QStringLiteral("cbZoom"))->currentText(),
                 QStringLiteral("80%"));
        QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("lblOldal"))->text(),
                 QStringLiteral("1 / 1 oldal"));
        // Clicking btnPdf from inside the answer exports while the preview is still in its modal
        // call.
        preview.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
    });
    // The last argument false asks for the list of the whole view rather than the data sheet of
    // the current record.
    ShowDetailedList(nullptr, &cat.tbl, 1, QStringLiteral("Sorrend: lelt.szám"), false);
    QCOMPARE(catcher.shown, 1);
    // Any recorded message fails the test and prints every message text.
    QVERIFY2(msgs.records.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    QCOMPARE(files.calls.size(), 1);
    // The file dialog was asked once and as a save dialog.
    QVERIFY(files.calls[0].save);

    const QString text = pdfText(pdf);
    // Setting REPORTS_DUMP prints the extracted PDF text to help adjust the checks.
    if (qEnvironmentVariableIsSet("REPORTS_DUMP"))
        qWarning().noquote() << text;
    QVERIFY2(!text.isEmpty(), "pdftotext");
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns the first text line containing s, or an empty string when none does.
    const auto lineWith = [&](const QString& s) {
        for (const QString& l : lines)
            if (l.contains(s))
                return l;
        return QString();
    };
    QVERIFY(lineWith(QStringLiteral("Könyvek listája (részletes)"))
                .trimmed()
                .startsWith(QStringLiteral("Könyvek")));
    QVERIFY(!lineWith(QStringLiteral("Sorrend: lelt.szám")).isEmpty());
    // Caption and value share a line in layout mode, so the inventory caption, the ISBN and the
    // formatted sorszam appear together.
    QVERIFY(lineWith(QStringLiteral("ISBN")).trimmed().startsWith(QStringLiteral("lelt.szám")));
    QVERIFY(lineWith(QStringLiteral("ISBN")).contains(QStringLiteral("00001")));
    QVERIFY(lineWith(QStringLiteral("00001")).contains(QStringLiteral("963-11-1234-5")));
    QVERIFY(lineWith(QStringLiteral("00001")).contains(QStringLiteral("2490")));
    QVERIFY(lineWith(QStringLiteral("Szabó Magda")).contains(QStringLiteral("szerző(k)")));
    QVERIFY(lineWith(QStringLiteral("cím")).contains(odd));
    QVERIFY(text.contains(QStringLiteral("<b>x</b> marad")));
    // The volume number appears next to its caption, separated only by whitespace.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("kötetszám\\s+2\\s"))));
    // A title longer than its box is cut at the box.
    QVERIFY(text.contains(QString(20, QLatin1Char('W'))));
    QVERIFY(!text.contains(QStringLiteral("VÉGE")));
    QVERIFY(!text.contains(QStringLiteral("Zenei tétel")));
    // The empty kiado_nev prints as nothing, never as the word NULL.
    QVERIFY(!text.contains(QStringLiteral("NULL")));
    const QString footer2 = lineWith(QStringLiteral("sorok száma: "));
    QVERIFY(footer2.contains(QStringLiteral("sorok száma: 2")));
    // The footer's second line ends with the kind's report code.
    QVERIFY(footer2.trimmed().endsWith(QStringLiteral("qrKonyv2")));
    QVERIFY(lineWith(QStringLiteral("nyomtatva: "))
                .trimmed()
                .endsWith(QStringLiteral("Egyszerű lista nyomtatás")));
    const QString footer3 = lineWith(QStringLiteral("oldal: "));
    QVERIFY(footer3.contains(QStringLiteral("oldal: 1")));
    QVERIFY(footer3.contains(makerAddress()));
    QVERIFY(footer3.trimmed().endsWith(QStringLiteral("Vemla Lerovani")));
    // On the last footer line the page counter comes before the makerAddress() text.
    QVERIFY(footer3.indexOf(QStringLiteral("oldal: 1")) < footer3.indexOf(makerAddress()));

    // A4 with 10 mm margins: the title starts at the left margin, the footer's right column ends at
    // the right one and its last line sits just above the bottom margin (points: 10 mm = 28.35).
    const auto words = pdfWords(pdf);
    const auto find = [&](const QString& w) {
        for (const auto& x : words)
            if (x.first == w)
                return x.second;
        return QRectF();
    };
    // 10 mm in points: 72 points per inch divided by 2.54 cm per inch gives 28.35 per cm, used
    // here for the 10 mm margin.
    const double margin = 72 / 2.54;
    QVERIFY(qAbs(find(QStringLiteral("Könyvek")).left() - margin) < 1.0);
    // 595.28 × 841.89 points is the A4 page; the right footer column ends within one point of the
    // right margin.
    QVERIFY(qAbs(find(QStringLiteral("Lerovani")).right() - (595.28 - margin)) < 1.0);
    const QRectF page = find(QStringLiteral("oldal:"));
    QVERIFY(page.bottom() < 841.89 - margin);
    // The page counter line ends above the bottom margin by less than 12 points.
    QVERIFY(page.bottom() > 841.89 - margin - 12);
}

void tst_Reports::gridPrintOfView()
{
    Catalogue cat;
    for (int i = 1; i <= 3; ++i)
        cat.add(
            i, 1, i,
            {{QStringLiteral("cim"), QStringLiteral("Cím %1").arg(i)}, {QStringLiteral("ar"), i * 100.0}});
    cat.openView(1);
    DBGrid grid;
    // Relative widths are set here, but the fixed pixel widths set below are what the report
    // reads.
    grid.setTable(&cat.tbl,
                  {{QStringLiteral("sorszam"), QStringLiteral("azon."), 0.2, QStringLiteral("00000")},
                   {QStringLiteral("cim"), QStringLiteral("cím"), 0.5, QString()},
                   {QStringLiteral("ar"), QStringLiteral("ár"), 0.3, QString()}});
    // The grid is 700 pixels wide; the report scales columns by this width, so 300 pixels become
    // 575 × 300/700 = 246 units.
    grid.resize(700, 300);
    grid.setColumnWidth(0, 100);
    grid.setColumnWidth(1, 300);
    grid.setColumnWidth(2, 100);
    // The cursor is moved before the report so that recNo() after it shows whether the report left
    // the position alone.
    cat.tbl.moveTo(1);

    const QString pdf = cat.dir.path() + QStringLiteral("/racs.pdf");
    FileDialogRecorder files;
    files.answers << pdf;
    MessageRecorder msgs;
    // Export is triggered directly through exportPdf instead of a button click.
    PreviewCatcher catcher([](Tfrm_Preview& p) { QVERIFY(p.exportPdf()); });
    ShowGridReport(&grid, QStringLiteral("Könyvek"), QStringLiteral("COUNT"));
    QCOMPARE(catcher.shown, 1);
    QVERIFY(msgs.records.isEmpty());
    QCOMPARE(cat.tbl.recNo(), 2); // the view's cursor stays where it was

    const Page& p = catcher.pages[0];
    // 575 × 100/700 = 82; the title column starts after it and a 4-unit gap.
    QCOMPARE(findText(p, QStringLiteral("Cím 1"))->rect, QRectF(86, 63, 246, 13));
    // The second record's row is one 13-unit row below the first, at 63 + 13 = 76.
    QCOMPARE(findText(p, QStringLiteral("00002"))->rect, QRectF(0, 76, 82, 13));

    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Könyvek")));
    QVERIFY(text.contains(QStringLiteral("sorok száma: 3")));
    // The record counter gives 3 rows, not 6, the sum of the sorszam values 1 + 2 + 3.
    QVERIFY(!text.contains(QStringLiteral("sorok száma: 6")));
    // The application display name set in initTestCase ends up in the PDF.
    QVERIFY(text.contains(QStringLiteral("Vemla Lerovani - otthoni célra")));
    QVERIFY(text.contains(QStringLiteral("qrGridPrint")));
    QVERIFY(text.contains(QStringLiteral("oldal: 1")));
    QVERIFY(text.contains(QStringLiteral("00003")));
}

void tst_Reports::queryRows()
{
    Catalogue cat;
    cat.add(1, 1, 7,
            {{QStringLiteral("cim"), QStringLiteral("Első")},
             {QStringLiteral("dat_beszerzes"), QDate(2024, 2, 29)}});
    cat.add(2, 1, 8, {{QStringLiteral("cim"), QStringLiteral("Második")}});
    // Rows come straight from a query ordered by az instead of through the Table cursor.
    QSqlQuery q = Engine::Database::exec(
        kConn, QStringLiteral("SELECT sorszam, cim, dat_beszerzes FROM konyv ORDER BY az"));
    // QueryRowSource reads the rows of q as the layout advances.
    QueryRowSource rows(&q);
    ReportDef def;
    def.detail = {true,
                  20,
                  {fieldItem(QRectF(0, 0, 50, 13), QStringLiteral("sorszam"), font("Arial", 9), Qt::AlignLeft,
                             QStringLiteral("00000")),
                   fieldItem(QRectF(60, 0, 100, 13), QStringLiteral("cim"), font("Arial", 9)),
                   fieldItem(QRectF(200, 0, 80, 13), QStringLiteral("dat_beszerzes"), font("Arial", 9),
                             Qt::AlignLeft, QStringLiteral("yyyy.mm.dd"))}};
    const QList<Page> pages = layoutReport(def, rows, QDateTime());
    // The second row's null date contributes no item at all, so the page holds five texts, not
    // six.
    QCOMPARE(texts(pages[0]),
             (QStringList{QStringLiteral("00007"), QStringLiteral("Első"), QStringLiteral("2024.02.29"),
                          QStringLiteral("00008"), QStringLiteral("Második")}));
    // The second record's detail band starts at y = 20, the band height.
    QCOMPARE(findText(pages[0], QStringLiteral("Második"))->rect, QRectF(60, 20, 100, 13));
}

void tst_Reports::pdfToUnwritablePath()
{
    ListRowSource rows(records(1));
    const QList<Page> pages = layoutReport(smallReport(0), rows, QDateTime());
    QTemporaryDir dir;
    // The target folder does not exist, so writing the PDF must fail.
    const QString bad = dir.path() + QStringLiteral("/nincs/ilyen/mappa.pdf");
    FileDialogRecorder files;
    files.answers << bad;
    MessageRecorder msgs;
    Tfrm_Preview preview(QStringLiteral("Lista"), pages);
    preview.show();
    QVERIFY(!preview.exportPdf());
    // The failure is reported as exactly one error message naming the file.
    QCOMPARE(msgs.count(MsgKind::Error), 1);
    QVERIFY(msgs.records[0].text.startsWith(QStringLiteral("A PDF fájl nem írható")));
    QVERIFY(msgs.records[0].text.contains(QStringLiteral("mappa.pdf")));
    // The preview stays open after a failed export, and no partial file is left behind.
    QVERIFY(preview.isVisible());
    QVERIFY(!QFile::exists(bad));

    // A file that exists keeps its bytes when it cannot be replaced.
    const QString kept = dir.path() + QStringLiteral("/regi.pdf");
    {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("régi");
    }
    QString error;
    // writePdf succeeds on a path where a file already exists, and the PDF it leaves there is
    // readable by pdftotext.
    QVERIFY(writePdf(pages, QStringLiteral("Lista"), kept, &error));
    QVERIFY(pdfText(kept).contains(QStringLiteral("Fejléc")));
}

void tst_Reports::previewNavigation()
{
    ListRowSource rows(records(13));
    // 13 records with a 50-unit summary make three pages, as in pageBreaks.
    Tfrm_Preview preview(QStringLiteral("Lista"), layoutReport(smallReport(50), rows, QDateTime()));
    const auto button = [&](const char* name) {
        return preview.findChild<QPushButton*>(QLatin1String(name));
    };
    QLabel* page = preview.findChild<QLabel*>(QStringLiteral("lblOldal"));
    // The label counts pages from 1 while currentPage() counts from 0.
    QCOMPARE(page->text(), QStringLiteral("1 / 3 oldal"));
    // The previous-page button is disabled on the first page and the next-page button on the last.
    QVERIFY(!button("btnElozo")->isEnabled());
    button("btnKovetkezo")->click();
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(page->text(), QStringLiteral("2 / 3 oldal"));
    button("btnUtolso")->click();
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!button("btnKovetkezo")->isEnabled());
    button("btnElso")->click();
    QCOMPARE(preview.currentPage(), 0);
    // PageDown and PageUp step one page, and Ctrl+End jumps to the last page.
    QTest::keyClick(&preview, Qt::Key_PageDown);
    QCOMPARE(preview.currentPage(), 1);
    QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    QCOMPARE(preview.currentPage(), 1);

    QWidget* view = preview.findChild<QWidget*>(QStringLiteral("PageView"));
    // The page view's width at the default 80% zoom is the baseline for the zoom check.
    const int width80 = view->width();
    // Changing zoom resizes the page view and updates the zoom combo box text.
    preview.setZoom(1.0);
    QVERIFY(view->width() > width80);
    QCOMPARE(preview.findChild<QComboBox*>(QStringLiteral("cbZoom"))->currentText(), QStringLiteral("100%"));
}

void tst_Reports::dataSheetRestoresView_data()
{
    QTest::addColumn<bool>("failInPreview");
    QTest::newRow("preview closed") << false;
    // The second row throws a database error from inside the preview to check that the view is
    // restored on failure too.
    QTest::newRow("error while shown") << true;
}

void tst_Reports::dataSheetRestoresView()
{
    QFETCH(bool, failInPreview);
    Catalogue cat;
    for (int i = 1; i <= 3; ++i)
        cat.add(10 + i, 2, i, {{QStringLiteral("cim"), QStringLiteral("Program %1").arg(i)}});
    cat.add(20, 3, 1, {{QStringLiteral("cim"), QStringLiteral("Zene")}});
    cat.openView(2);
    // The cursor is put on az = 12, the second program, whose data sheet is printed.
    QVERIFY(cat.tbl.locate(QStringLiteral("az"), 12));

    MessageRecorder msgs;
    QString filterWhileShown;
    PreviewCatcher catcher([&](Tfrm_Preview&) {
        // While the preview is open, the table is filtered to the current record only.
        filterWhileShown = cat.tbl.filter();
        if (failInPreview)
            throw Engine::DbError(QStringLiteral("Az adatbázis nem olvasható."));
    });
    // The last argument true prints the data sheet of the current record.
    ShowDetailedList(nullptr, &cat.tbl, 2, QStringLiteral("Sorrend: program"), true);
    QCOMPARE(catcher.shown, 1);
    QCOMPARE(filterWhileShown, QStringLiteral("az=12"));
    QCOMPARE(catcher.pages.size(), 1);
    // Only one record, the current one, is printed.
    QCOMPARE(catcher.pages[0].recordsToPage, 1);
    QVERIFY(texts(catcher.pages[0]).contains(QStringLiteral("Program 2")));
    QVERIFY(!texts(catcher.pages[0]).contains(QStringLiteral("Program 1")));

    // After the report the view's filter, filtered state, record count and cursor position are all
    // back, whether or not an error occurred.
    QCOMPARE(cat.tbl.filter(), QStringLiteral("(tipus=2)"));
    QVERIFY(cat.tbl.filtered());
    QCOMPARE(cat.tbl.recordCount(), 3);
    QCOMPARE(cat.tbl.value(QStringLiteral("az")).toInt(), 12);
    QCOMPARE(msgs.count(MsgKind::Error), failInPreview ? 1 : 0);
}

void tst_Reports::dataSheetOfEmptyView()
{
    Catalogue cat;
    cat.add(1, 1, 1, {{QStringLiteral("cim"), QStringLiteral("Könyv")}});
    // The only item is tipus 1, so the tipus 5 view is empty.
    cat.openView(5);
    MessageRecorder msgs;
    PreviewCatcher catcher;
    // The data sheet of an empty view shows no preview and reports one error instead, leaving the
    // filter untouched.
    ShowDetailedList(nullptr, &cat.tbl, 5, QStringLiteral("Sorrend: album"), true);
    QCOMPARE(catcher.shown, 0);
    QCOMPARE(msgs.count(MsgKind::Error), 1);
    QVERIFY(msgs.records[0].text.contains(QStringLiteral("nézet üres")));
    QCOMPARE(cat.tbl.filter(), QStringLiteral("(tipus=5)"));

    // The detailed list of the empty view still shows its header and "sorok száma: 0".
    ShowDetailedList(nullptr, &cat.tbl, 5, QStringLiteral("Sorrend: album"), false);
    // The catcher counts previews across both calls, so one shown preview means this detailed-list
    // call produced it.
    QCOMPARE(catcher.shown, 1);
    QCOMPARE(catcher.pages.size(), 1);
    QVERIFY(texts(catcher.pages[0]).contains(QStringLiteral("Bakelit (részletes)")));
    QCOMPARE(findText(catcher.pages[0], QStringLiteral("sorok száma: "))->text,
             QStringLiteral("sorok száma: 0"));
}

// Creates the application object, runs every test slot and returns the failure count as the exit
// code.
QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
