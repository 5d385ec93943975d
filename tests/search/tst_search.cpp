/*
 * Tests the search dialog frm_Keres reached through DetailedSearch, the list dialog frm_Lista
 * reached through ShowList, and ListaLines. init gives each test a fresh database folder opened on
 * CatalogConnection and an emptied ini file; cleanup closes dialogs and then the connection. Each
 * test fills konyv through addItem, and the dialog is driven by its widget names inside a
 * whenShown callback. The callback runs while DetailedSearch or ShowList holds the dialog open.
 * Afterwards the test checks the returned number, the row the main table sits on and anything the
 * callback captured. describedSearchSql and describedHits build a reference query from the
 * search's description, so the dialog's SQL text and hits can be compared with it.
 */
#include "catalog/search/keres.h"
#include "catalog/search/lista.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/formutil.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/settingsfile.h"
#include "engine/collation.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using AzList = QList<int>;
// Registration lets AzList serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(AzList)

namespace {

template <typename T> T* child(QWidget* w, const char* name)
{
    // Looks a child up by object name; findChild gives nullptr when no child has that name.
    return w->findChild<T*>(QString::fromLatin1(name));
}

// The search as the description writes it, put together here from its own pieces.
QString describedSearchSql(const QString& text)
{
    // The text is upper-cased with QString::toUpper and wrapped in %; apostrophes are doubled to
    // make a SQL literal, while % and _ in the text stay LIKE wildcards, e.g. "o'brien" becomes
    // '%O''BRIEN%'.
    QString p = QStringLiteral("%") + text.toUpper() + QStringLiteral("%");
    p.replace(QStringLiteral("'"), QStringLiteral("''"));
    const QString P = QStringLiteral("'") + p + QStringLiteral("'");
    // Fourteen columns are searched, each with the same pattern; the spacing, including "UPPER
    // (azonosito)", is kept as written because searchHits compares the dialog's SQL text exactly.
    const QString where = "WHERE (UPPER(szerzo) LIKE " + P + ") OR (UPPER(cim) LIKE " + P +
                          ") OR (UPPER(isbn) LIKE " + P + ") OR (UPPER(alcim) LIKE " + P +
                          ") OR (UPPER(szerkeszto) LIKE " + P + ") OR (UPPER(kiado_nev) LIKE " + P +
                          ") OR (UPPER(targykor_nev) LIKE " + P + ") OR (UPPER(prgtipus_nev) LIKE " + P +
                          ") OR (UPPER(mufaj_nev) LIKE " + P + ") OR (UPPER(minoseg_nev) LIKE " + P +
                          ") OR (UPPER(sorozat_nev) LIKE " + P + ") OR (UPPER(tartalom) LIKE " + P +
                          ") OR (UPPER(lista) LIKE " + P + ") OR (UPPER (azonosito) LIKE " + P + ")";
    // The exact text, with its line breaks and final semicolon, is what sqlText() must equal.
    return "SELECT konyv.*\nFROM konyv\n" + where + "\nORDER BY konyv.az;";
}

// The rows of the described query that pass the filter (tipus=kind), in the query's order.
AzList describedHits(const QString& text, int kind)
{
    AzList out;
    // The kind is filtered here in C++ after the query, matching the (tipus=kind) filter of the
    // main view; rows keep the query's az order.
    QSqlQuery q = Engine::Database::exec(CatalogConnection(), describedSearchSql(text));
    while (q.next())
        if (q.value(QStringLiteral("tipus")).toInt() == kind)
            out.append(q.value(QStringLiteral("az")).toInt());
    return out;
}

AzList gridHits(DBGrid* grid)
{
    AzList out;
    Engine::Table* t = grid->table();
    // No search has run while the grid's table is inactive, so there are no hits.
    if (!t->isActive())
        return out;
    const int azIdx = t->fieldIndex(QStringLiteral("az"));
    // Grid rows are taken to match the table's rows index by index.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out.append(t->valueAt(r, azIdx).toInt());
    return out;
}

QStringList columnTexts(QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.append(list->topLevelItem(i)->text(column));
    return out;
}

void clickHeader(QHeaderView* h, int section)
{
    // The click lands 5 px inside the section's left edge at half the header's height, so it hits
    // that section.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

bool isHungarianOrdered(const QStringList& texts)
{
    // Each neighbouring pair is checked with compareHungarian; empty and one-element lists count
    // as ordered.
    for (int i = 1; i < texts.size(); ++i)
        if (Engine::compareHungarian(texts[i - 1], texts[i]) > 0)
            return false;
    return true;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listaLines_data();
    void listaLines();
    void searchHits_data();
    void searchHits();
    void searchEveryLetter_data();
    void searchEveryLetter();
    void searchWindow();
    void searchPrint();
    void searchMovesMainView_data();
    void searchMovesMainView();
    void listEntries();
    void listEmpty();
    void listSorting();
    void listMovesMainView_data();
    void listMovesMainView();

private:
    void addItem(int az, int tipus, const QVariantMap& fields);
    void addSearchItems();
    std::unique_ptr<Engine::Table> mainTable(int kind);

    // The temporary home serves as the portable program folder, so the ini file lives inside it.
    TemporaryHome m_dir;
    // Counts up in init so each test gets its own folder db1, db2 and so on.
    int m_dbNo = 0;
};

void TestSearch::initTestCase()
{
    // Test mode keeps QStandardPaths away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // A fixed work area makes dialog positions predictable.
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    QVERIFY(!m_dir.useAsPortableProgramFolder().isEmpty());
    // The ini file must be the one inside the temporary folder, not one elsewhere.
    QCOMPARE(IniFileName(), m_dir.filePath(QStringLiteral("Lerovani.ini")));
}

void TestSearch::init()
{
    QFile ini(IniFileName());
    // Truncating the ini file each time keeps saved form positions from one test out of the next,
    // since listMovesMainView writes them.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.close();
    // A new folder is needed every time because createDatabase throws on a folder that already
    // holds a database.
    const QString folder = m_dir.filePath(QStringLiteral("db%1").arg(++m_dbNo));
    Schema::createDatabase(folder);
    Engine::Database::open(CatalogConnection(), folder);
    // Font size 9 is the default; searchWindow raises it to 13.
    Beall.FontSize = 9;
}

void TestSearch::cleanup()
{
    // Dialogs are closed before the connection they read from.
    CloseAllModals();
    Engine::Database::close(CatalogConnection());
}

void TestSearch::addItem(int az, int tipus, const QVariantMap& fields)
{
    // sorszam always equals az, so the main table's sorszam order is the az order.
    QStringList names{QStringLiteral("az"), QStringLiteral("tipus"), QStringLiteral("sorszam")};
    QVariantMap params{
        {QStringLiteral(":az"), az}, {QStringLiteral(":tipus"), tipus}, {QStringLiteral(":sorszam"), az}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names.append(it.key());
        // Keys go into the SQL text unquoted, so they must be konyv column names.
        params.insert(QLatin1Char(':') + it.key(), it.value());
    }
    QStringList marks;
    for (const QString& n : names)
        marks.append(QLatin1Char(':') + n);
    Engine::Database::exec(
        CatalogConnection(),
        QStringLiteral("INSERT INTO konyv (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), params);
}

void TestSearch::addSearchItems()
{
    // Fixture: accented Hungarian text (1), an apostrophe (2), a percent sign (3), a backslash and
    // quotes (4), an orphaned publisher (5), an empty item (6), kind 3 (7), a multi-line lista
    // (8), sharp s and Cyrillic (10), and item 9 filling the remaining searched columns.
    addItem(1, 1, {{"cim", "Őszi fűzfák"}, {"szerzo", "Kovács Ágnes"}, {"azonosito", "0000001"}});
    addItem(2, 1, {{"cim", "Tavaszi szél"}, {"szerzo", "Flann O'Brien"}, {"azonosito", "0000002"}});
    addItem(3, 1, {{"cim", "100% pamut"}, {"azonosito", "0000003"}});
    addItem(
        4, 1,
        {{"cim", "Jelek"}, {"szerzo", "C:\\konyvek"}, {"tartalom", "\"idézet\""}, {"azonosito", "0000004"}});
    // The publisher key points to a row that was deleted; the name copy stays.
    addItem(5, 1,
            {{"cim", "Valami"}, {"kiado", 77}, {"kiado_nev", "Eltűnt Kiadó"}, {"azonosito", "0000005"}});
    // Item 6 has none of the searched columns filled, so no pattern matches it: UPPER of NULL LIKE
    // anything is not true.
    addItem(6, 1, {});
    addItem(7, 3, {{"cim", "Őszi fűzfák"}, {"azonosito", "0000007"}});
    addItem(8, 1, {{"lista", "első sor\r\nMÁSODIK ŰRHAJÓ\r\n"}, {"azonosito", "0000008"}});
    addItem(10, 1, {{"cim", "Weiße Straße"}, {"alcim", "Война и мир"}});
    addItem(9, 1,
            {{"isbn", "963-11-1234-5"},
             {"alcim", "Hosszú alcím"},
             {"szerkeszto", "Szabó Éva"},
             {"targykor_nev", "Történelem"},
             {"prgtipus_nev", "angol"},
             {"mufaj_nev", "Regény"},
             {"minoseg_nev", "Újszerű"},
             {"sorozat_nev", "Európa Zsebkönyvek"},
             {"azonosito", "0000009"}});
}

std::unique_ptr<Engine::Table> TestSearch::mainTable(int kind)
{
    // Built like the main view: the bound konyv fields ordered by sorszam and filtered to one
    // kind.
    auto t = std::make_unique<Engine::Table>(CatalogConnection());
    t->setTableName(QStringLiteral("Konyv.DB"));
    t->setFieldDefs(Schema::boundKonyvFields());
    t->setIndexFieldNames(QStringLiteral("sorszam"));
    t->setFilter(QStringLiteral("(tipus=%1)").arg(kind));
    t->setFiltered(true);
    t->open();
    return t;
}

void TestSearch::listaLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // CR LF and a lone LF both end a line; a break at the very end adds no empty line, but blank
    // lines before it stay.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "egy" << QStringList{"egy"};
    QTest::newRow("final CR LF adds none") << "egy\r\nkettő\r\n" << QStringList{"egy", "kettő"};
    QTest::newRow("final LF adds none") << "egy\n" << QStringList{"egy"};
    QTest::newRow("blank lines kept") << "\r\n\r\nhárom" << QStringList{"", "", "három"};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    QTest::newRow("LF and CR LF mixed") << "a\nb\r\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("blank last line kept") << "a\r\n\r\n" << QStringList{"a", ""};
}

void TestSearch::listaLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ListaLines(text), lines);
}

// Each row: what the window lists must be what the described query with its filter finds, and
// that is the expected set of the fixture.
void TestSearch::searchHits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<AzList>("expected");
    // Empty text gives '%%', which matches any filled column, so only item 6 and the kind-3 item 7
    // drop out.
    QTest::newRow("empty text: every item with a field filled") << "" << 1 << AzList{1, 2, 3, 4, 5, 8, 9, 10};
    QTest::newRow("Hungarian lower case") << "őszi fűz" << 1 << AzList{1};
    QTest::newRow("Hungarian upper case") << "ŐSZI FŰZ" << 1 << AzList{1};
    QTest::newRow("other kind") << "őszi" << 3 << AzList{7};
    QTest::newRow("Á in a name") << "ágnes" << 1 << AzList{1};
    QTest::newRow("a later lista line") << "űrhajó" << 1 << AzList{8};
    QTest::newRow("mixed case ASCII") << "TaVaSzI" << 1 << AzList{2};
    QTest::newRow("apostrophe") << "o'brien" << 1 << AzList{2};
    // "10%mut" becomes '%10%MUT%', which matches "100% pamut" with the % standing for "0% PA".
    QTest::newRow("percent is a wildcard") << "10%mut" << 1 << AzList{3};
    QTest::newRow("percent itself") << "100%" << 1 << AzList{3};
    // "_" stands for any one character, so T_VASZI matches TAVASZI.
    QTest::newRow("underscore is a wildcard") << "t_vaszi" << 1 << AzList{2};
    QTest::newRow("backslash") << "c:\\konyv" << 1 << AzList{4};
    QTest::newRow("double quote") << "\"idézet\"" << 1 << AzList{4};
    QTest::newRow("deleted publisher by its name copy") << "eltűnt kiadó" << 1 << AzList{5};
    QTest::newRow("inventory identifier") << "0000008" << 1 << AzList{8};
    QTest::newRow("isbn") << "1234-5" << 1 << AzList{9};
    QTest::newRow("subtitle") << "HOSSZÚ ALCÍM" << 1 << AzList{9};
    QTest::newRow("editor") << "szabó" << 1 << AzList{9};
    QTest::newRow("subject") << "történelem" << 1 << AzList{9};
    QTest::newRow("language") << "ANGOL" << 1 << AzList{9};
    QTest::newRow("genre") << "regény" << 1 << AzList{9};
    QTest::newRow("quality") << "újszerű" << 1 << AzList{9};
    QTest::newRow("series") << "zsebkönyvek" << 1 << AzList{9};
    QTest::newRow("underscore over an accented letter") << "f_zf" << 1 << AzList{1};
    QTest::newRow("wildcards inside") << "%o%i%n%" << 1 << AzList{2};
    QTest::newRow("sharp s becomes SS") << "strasse" << 1 << AzList{10};
    // QString::toUpper turns ß into SS, so "Hosszú" in item 9 matches as well as item 10.
    QTest::newRow("sharp s typed") << "ß" << 1 << AzList{9, 10};
    QTest::newRow("Cyrillic") << "война" << 1 << AzList{10};
    // The pattern needs three blanks in a row, and no fixture value has them.
    QTest::newRow("only blanks") << "   " << 1 << AzList{};
    QTest::newRow("300 characters") << QString(300, QLatin1Char('x')) << 1 << AzList{};
    // After doubling, 300 apostrophes become 600 in the literal; the query must still run and find
    // nothing.
    QTest::newRow("300 apostrophes") << QString(300, QLatin1Char('\'')) << 1 << AzList{};
    // No item has tipus 0.
    QTest::newRow("kind 0") << "" << 0 << AzList{};
    QTest::newRow("nothing matches") << "nincs ilyen" << 1 << AzList{};
}

void TestSearch::searchHits()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(AzList, expected);
    addSearchItems();
    // The reference query must first give the expected list, so that the fixture and the
    // description agree before the dialog is judged.
    QCOMPARE(describedHits(text, kind), expected);

    MessageRecorder answers;
    AzList got;
    QString sql;
    QString pageAfter;
    bool megvan = false;
    whenShown(QStringLiteral("frm_Keres"), [&](QDialog* d) {
        auto* edit = child<QLineEdit>(d, "Edit1");
        edit->setText(text);
        // Return in the edit starts the search, the same as clicking Button1.
        QTest::keyClick(edit, Qt::Key_Return);
        got = gridHits(child<DBGrid>(d, "DBGrid1"));
        sql = qobject_cast<Tfrm_Keres*>(d)->sqlText();
        pageAfter = child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName();
        megvan = child<QPushButton>(d, "Button3")->isEnabled();
        // A failed search stays on ts1, whose close button is Button2; the result page ts2 closes
        // with Button4.
        child<QPushButton>(d, pageAfter == "ts1" ? "Button2" : "Button4")->click();
    });
    // No main table, no parent window and no print routine are given.
    SearchContext ctx{CatalogConnection(), nullptr, kind, nullptr, {}, {}};
    // Closing without choosing a hit returns -1.
    QCOMPARE(DetailedSearch(ctx, nullptr), -1);

    QCOMPARE(got, expected);
    QCOMPARE(sql, describedSearchSql(text));
    if (expected.isEmpty()) {
        // A failed search shows exactly one error message, stays on the search page and leaves
        // Button3 disabled.
        QCOMPARE(answers.texts(), QStringList{"Nincs ilyen sor, keresés sikertelen"});
        QCOMPARE(answers.records.first().kind, MsgKind::Error);
        QCOMPARE(pageAfter, QStringLiteral("ts1"));
        QVERIFY(!megvan);
    } else {
        // Any unexpected message is listed on failure.
        QVERIFY2(answers.records.isEmpty(), qPrintable(answers.texts().join('|')));
        QCOMPARE(pageAfter, QStringLiteral("ts2"));
        QVERIFY(megvan);
    }
}

void TestSearch::searchEveryLetter_data()
{
    QTest::addColumn<QString>("text");
    // The letters include ones whose upper and lower forms differ in length or turn into other
    // letters.
    for (const char* t :
         {"ő", "Ű", "i", "I", "ı", "ß", "SS", "ÿ", "Ÿ", "µ", "ŉ", "s", "x_y", "ǆ", "ω", "Ω", "Y"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// Every letter up to U+052F in lower and upper case, found exactly as the described query finds it.
void TestSearch::searchEveryLetter()
{
    QFETCH(QString, text);
    int az = 0;
    // All items are inserted in one transaction, committed before any query runs.
    Engine::Database::begin(CatalogConnection());
    for (char32_t cp = 0x20; cp <= 0x52F; ++cp) {
        const QString c = QString::fromUcs4(&cp, 1);
        // Every printable ASCII character from the space on is kept, including % and _, but above
        // 0x7F only letters are kept.
        if (!c.at(0).isLetter() && cp > 0x7F)
            continue;
        ++az;
        // Each item's cim is x, the character, y; its lista holds the lower form followed by the
        // upper form.
        addItem(
            az, 1,
            {{"cim", QStringLiteral("x") + c + QStringLiteral("y")}, {"lista", c.toLower() + c.toUpper()}});
    }
    Engine::Database::commit(CatalogConnection());
    const AzList expected = describedHits(text, 1);
    // Each data row must find something, or comparing two empty lists would prove nothing.
    QVERIFY(!expected.isEmpty());

    AzList got;
    whenShown(QStringLiteral("frm_Keres"), [&](QDialog* d) {
        child<QLineEdit>(d, "Edit1")->setText(text);
        child<QPushButton>(d, "Button1")->click();
        got = gridHits(child<DBGrid>(d, "DBGrid1"));
    });
    MessageRecorder answers;
    DetailedSearch(SearchContext{CatalogConnection(), nullptr, 1, nullptr, {}, {}}, nullptr);
    QCOMPARE(got, expected);
}

void TestSearch::searchWindow()
{
    addItem(42, 1, {{"cim", "Egri csillagok"}});
    // The configured font size of 13 must reach the dialog.
    Beall.FontSize = 13;
    QMainWindow main;
    main.setGeometry(100, 80, 900, 700);
    main.show();
    bool checked = false;
    whenShown(QStringLiteral("frm_Keres"), [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Tétel keresése"));
        const QRect mf = main.frameGeometry();
        const QRect f = d->frameGeometry();
        // The dialog sits 25 px in from the main window's bottom-right frame corner: for a 400 px
        // wide dialog, left = 100 + 900 - 400 - 25 = 575 when the frame starts at 100 and is 900
        // wide.
        QCOMPARE(f.left(), mf.left() + mf.width() - f.width() - 25);
        QCOMPARE(f.top(), mf.top() + mf.height() - f.height() - 25);
        QCOMPARE(d->font().pointSize(), 13);
        auto* pages = child<QTabWidget>(d, "PageControl1");
        QCOMPARE(pages->tabText(0), QStringLiteral("Keresés"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Eredmény"));
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("Keresendő szöveg"));
        auto* edit = child<QLineEdit>(d, "Edit1");
        // Focus may arrive after showing, so the check retries for a while.
        QTRY_VERIFY(edit->hasFocus());
        // The focused edit is painted with FocusColor as its base.
        QCOMPARE(edit->palette().color(QPalette::Base), FocusColor());
        QCOMPARE(child<QPushButton>(d, "Button1")->text(), QStringLiteral("Keres"));
        QVERIFY(child<QPushButton>(d, "Button1")->isDefault());
        QCOMPARE(child<QPushButton>(d, "Button2")->text(), QStringLiteral("Bezár"));
        QCOMPARE(child<QPushButton>(d, "Button3")->text(), QStringLiteral("Megvan"));
        QCOMPARE(child<QPushButton>(d, "Button4")->text(), QStringLiteral("Bezár"));
        QCOMPARE(child<QPushButton>(d, "Button5")->text(), QStringLiteral("Nyomtat"));
        // Before any search, Button3 and Button5 are disabled.
        QVERIFY(!child<QPushButton>(d, "Button3")->isEnabled());
        QVERIFY(!child<QPushButton>(d, "Button5")->isEnabled());
        edit->setText(QStringLiteral("egri"));
        child<QPushButton>(d, "Button1")->click();
        auto* grid = child<DBGrid>(d, "DBGrid1");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("azonosító"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("cím"));
        // Item 42 has no azonosito stored, yet the first column shows 00042, the number 42 padded
        // to five digits.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("00042"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Egri csillagok"));
        // After a hit, Button3 becomes the default button, so Enter takes the found row.
        QVERIFY(child<QPushButton>(d, "Button3")->isDefault());
        // No print routine was given.
        QVERIFY(!child<QPushButton>(d, "Button5")->isEnabled());
        checked = true;
    });
    // The main window is both a member of the context and the parent argument; the position checks
    // are measured against it.
    SearchContext ctx{CatalogConnection(), nullptr, 1, &main, {}, {}};
    DetailedSearch(ctx, &main);
    QVERIFY(checked);
}

void TestSearch::searchPrint()
{
    addItem(1, 1, {{"cim", "Egri csillagok"}});
    addItem(2, 1, {{"cim", "Egri remete"}});
    // The print routine records each request along with the grid's rows at the moment it is
    // called.
    QList<GridPrintRequest> prints;
    AzList printed;
    whenShown(QStringLiteral("frm_Keres"), [&](QDialog* d) {
        child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("EGRI"));
        child<QPushButton>(d, "Button1")->click();
        auto* print = child<QPushButton>(d, "Button5");
        QVERIFY(print->isEnabled());
        // With a print routine given and hits in the grid, Button5 is enabled.
        print->click();
    });
    SearchContext ctx{CatalogConnection(),
                      nullptr,
                      1,
                      nullptr,
                      [&](const GridPrintRequest& r) {
                          prints.append(r);
                          printed = gridHits(r.grid);
                      },
                      {}};
    DetailedSearch(ctx, nullptr);
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints[0].title, QStringLiteral("Keresés"));
    QVERIFY(!prints[0].sumLine);
    QVERIFY(prints[0].preview);
    QVERIFY(prints[0].portrait);
    QCOMPARE(prints[0].fontSize, 8);
    // The grid handed to the print routine holds both hits in az order.
    QCOMPARE(printed, (AzList{1, 2}));
}

void TestSearch::searchMovesMainView_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("az");
    // az is where the main table must end up: 3 when the second hit is taken, and still 1 when the
    // dialog is closed.
    QTest::newRow("Megvan on the second hit") << "megvan" << 3;
    QTest::newRow("Enter on the result page") << "enter" << 3;
    QTest::newRow("double-click") << "dblclick" << 3;
    QTest::newRow("Bezár") << "bezar" << 1;
    QTest::newRow("Esc") << "esc" << 1;
}

void TestSearch::searchMovesMainView()
{
    QFETCH(QString, how);
    QFETCH(int, az);
    addItem(1, 1, {{"cim", "Első"}});
    addItem(2, 1, {{"cim", "Kerti virág"}});
    addItem(3, 1, {{"cim", "Virágének"}});
    // Item 4 also contains "virág" but is kind 2, so the grid shows only 2 and 3.
    addItem(4, 2, {{"cim", "Virág program"}});
    auto tbl = mainTable(1);
    tbl->first();
    QCOMPARE(tbl->value(QStringLiteral("az")).toInt(), 1);

    whenShown(QStringLiteral("frm_Keres"), [&](QDialog* d) {
        child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("virág"));
        child<QPushButton>(d, "Button1")->click();
        auto* grid = child<DBGrid>(d, "DBGrid1");
        QCOMPARE(gridHits(grid), (AzList{2, 3}));
        const QModelIndex second = grid->model()->index(1, 1);
        // The second grid row is item 3.
        grid->setCurrentIndex(second);
        if (how == "megvan") {
            child<QPushButton>(d, "Button3")->click();
        } else if (how == "enter") {
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (how == "dblclick") {
            // A double-click reaches a view as the second click of a pair.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
            // The single click is needed as the first click of the pair.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        } else if (how == "bezar") {
            child<QPushButton>(d, "Button4")->click();
        } else {
            QTest::keyClick(grid, Qt::Key_Escape);
        }
        // Every one of the five ways must close the dialog.
        QVERIFY(!d->isVisible());
    });
    SearchContext ctx{CatalogConnection(), tbl.get(), 1, nullptr, {}, {}};
    const int chosen = DetailedSearch(ctx, nullptr);
    // The chosen item's az is returned, or -1 when closed without a choice.
    QCOMPARE(chosen, az == 1 ? -1 : az);
    // The main table moves to the chosen item, or stays on item 1.
    QCOMPARE(tbl->value(QStringLiteral("az")).toInt(), az);
}

void TestSearch::listEntries()
{
    addItem(1, 1, {{"cim", "Első könyv"}, {"lista", "egy\r\nkettő\r\nhárom"}});
    addItem(2, 1, {{"cim", "Üres"}});
    addItem(3, 1, {{"cim", "Vakok"}, {"lista", "\r\n\r\nutolsó\r\n"}});
    addItem(4, 2, {{"cim", "Más fajta"}, {"lista", "program"}});
    // Item 5 has no cim and a lone LF ending; item 2 has no lista and item 4 is kind 2, so neither
    // is listed.
    addItem(5, 1, {{"lista", "cím nélkül\n"}});
    auto tbl = mainTable(1);

    QList<QStringList> rows;
    whenShown(QStringLiteral("frm_Lista"), [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Lista"));
        auto* list = child<QTreeWidget>(d, "ListView1");
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Lista"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Cím"));
        // The third column holds the item's az and stays hidden.
        QVERIFY(list->isColumnHidden(2));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            rows.append({it->text(0), it->text(1), it->text(2)});
        }
        // The first line starts out selected.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first(), list->topLevelItem(0));
    });
    SearchContext ctx{CatalogConnection(), tbl.get(), 1, nullptr, {}, {}};
    // No line is chosen, so ShowList returns -1.
    QCOMPARE(ShowList(ctx, nullptr), -1);

    // Item 3's two blank lines sort first, and its final break adds no line; rows are ordered by
    // line text and give line, title and az.
    const QList<QStringList> expected{{"", "Vakok", "3"},           {"", "Vakok", "3"},
                                      {"cím nélkül", "", "5"},      {"egy", "Első könyv", "1"},
                                      {"három", "Első könyv", "1"}, {"kettő", "Első könyv", "1"},
                                      {"utolsó", "Vakok", "3"}};
    QCOMPARE(rows, expected);
}

void TestSearch::listEmpty()
{
    addItem(1, 1, {{"cim", "Lista nélkül"}});
    addItem(2, 2, {{"cim", "Más fajta"}, {"lista", "program"}});
    auto tbl = mainTable(1);
    tbl->first();
    bool stayedOpen = false;
    whenShown(QStringLiteral("frm_Lista"), [&](QDialog* d) {
        // No kind-1 item has a lista, so the list is empty.
        QCOMPARE(child<QTreeWidget>(d, "ListView1")->topLevelItemCount(), 0);
        // Jumping with nothing listed leaves the dialog open; only aBezar closes it.
        d->findChild<QAction*>(QStringLiteral("aUgrik"))->trigger();
        stayedOpen = d->isVisible();
        d->findChild<QAction*>(QStringLiteral("aBezar"))->trigger();
    });
    SearchContext ctx{CatalogConnection(), tbl.get(), 1, nullptr, {}, {}};
    QCOMPARE(ShowList(ctx, nullptr), -1);
    QVERIFY(stayedOpen);
    // The main table stays on item 1.
    QCOMPARE(tbl->value(QStringLiteral("az")).toInt(), 1);
}

void TestSearch::listSorting()
{
    // Hungarian order: cs after c; case and accents count only between otherwise equal texts.
    addItem(1, 1, {{"cim", "Zöld"}, {"lista", "cukor\r\nCsiga"}});
    addItem(2, 1, {{"cim", "ábécé"}, {"lista", "bab\r\n\r\nAlma"}});
    addItem(3, 1, {{"cim", "Csend"}, {"lista", "ág"}});
    addItem(4, 1, {{"cim", "cápa"}, {"lista", "zab"}});
    auto tbl = mainTable(1);

    QStringList byLine, byTitle, byLineAgain, titlesByLineAgain;
    whenShown(QStringLiteral("frm_Lista"), [&](QDialog* d) {
        auto* list = child<QTreeWidget>(d, "ListView1");
        byLine = columnTexts(list, 0);
        clickHeader(list->header(), 1);
        byTitle = columnTexts(list, 1);
        clickHeader(list->header(), 0);
        byLineAgain = columnTexts(list, 0);
    });
    SearchContext ctx{CatalogConnection(), tbl.get(), 1, nullptr, {}, {}};
    ShowList(ctx, nullptr);

    // Seven lines from the four items; ág comes before Alma by base letters, and cukor before
    // Csiga because cs sorts after c.
    QCOMPARE(byLine, (QStringList{"", "ág", "Alma", "bab", "cukor", "Csiga", "zab"}));
    QVERIFY(isHungarianOrdered(byLine));
    QCOMPARE(byTitle.size(), 7);
    QVERIFY2(isHungarianOrdered(byTitle), qPrintable(byTitle.join('|')));
    QCOMPARE(byTitle.first(), QStringLiteral("ábécé"));
    QCOMPARE(byTitle.last(), QStringLiteral("Zöld"));
    // cápa before Csend holds only if cs is a letter after c.
    QCOMPARE(byTitle.indexOf(QStringLiteral("cápa")) < byTitle.indexOf(QStringLiteral("Csend")), true);
    // Clicking the line header again restores the first order.
    QCOMPARE(byLineAgain, byLine);
}

void TestSearch::listMovesMainView_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("az");
    QTest::newRow("Erre ugrunk") << "ugrik" << 3;
    QTest::newRow("Enter") << "enter" << 3;
    QTest::newRow("double-click") << "dblclick" << 3;
    QTest::newRow("Bezár") << "bezar" << 1;
    QTest::newRow("Esc") << "esc" << 1;
}

void TestSearch::listMovesMainView()
{
    QFETCH(QString, how);
    QFETCH(int, az);
    addItem(1, 1, {{"cim", "Első"}, {"lista", "alfa"}});
    addItem(2, 1, {{"cim", "Második"}, {"lista", "béta"}});
    addItem(3, 1, {{"cim", "Harmadik"}, {"lista", "gamma\r\ndelta"}});
    auto tbl = mainTable(1);
    tbl->first();
    // The saved position 123,45 must be used when the dialog shows.
    IniWriteInt(QStringLiteral("frm_Lista"), QStringLiteral("Left"), 123);
    IniWriteInt(QStringLiteral("frm_Lista"), QStringLiteral("Top"), 45);

    QPoint shownAt;
    whenShown(QStringLiteral("frm_Lista"), [&](QDialog* d) {
        shownAt = d->pos();
        auto* list = child<QTreeWidget>(d, "ListView1");
        // delta is the second line of item 3, so choosing it must move the main table to az 3.
        QTreeWidgetItem* delta = list->findItems(QStringLiteral("delta"), Qt::MatchExactly, 0).value(0);
        QVERIFY(delta);
        list->setCurrentItem(delta);
        // Moving before closing makes the saved position differ from the loaded one, so the save
        // on close can be checked.
        d->move(200, 150);
        if (how == "ugrik") {
            d->findChild<QAction*>(QStringLiteral("aUgrik"))->trigger();
        } else if (how == "enter") {
            QTest::keyClick(list, Qt::Key_Return);
        } else if (how == "dblclick") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(delta).center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(delta).center());
        } else if (how == "bezar") {
            d->findChild<QAction*>(QStringLiteral("aBezar"))->trigger();
        } else {
            QTest::keyClick(list, Qt::Key_Escape);
        }
        QVERIFY(!d->isVisible());
    });
    SearchContext ctx{CatalogConnection(), tbl.get(), 1, nullptr, {}, {}};
    QCOMPARE(ShowList(ctx, nullptr), az == 1 ? -1 : az);
    QCOMPARE(tbl->value(QStringLiteral("az")).toInt(), az);
    // The position was saved on close whichever way the dialog was closed.
    QCOMPARE(shownAt, QPoint(123, 45));
    QCOMPARE(LoadFormPos(QStringLiteral("frm_Lista")), QPoint(200, 150));
}

// Widgets are shown, so a full QApplication is created.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
