/*
 * Tests the SQL window Tfrm_SQL against a new catalog database for each test. init creates and
 * opens a new database folder and inserts three konyv rows. window() builds the window from an
 * SqlContext whose export callback records what it was given, and run() puts text into the editor
 * and triggers aFuttat. The cases cover the layout, the query, script and TABLE: modes, error
 * reporting, transactions, grid editing, lazy fetching, file open and save, and the modal entry
 * point. Message boxes and file dialogs are captured by recorder objects that live on the stack,
 * so each check reads the recorder instead of a real dialog.
 */
#include "catalog/search/sqlmodels.h"
#include "catalog/search/sqlwindow.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "common/settingsfile.h"
#include "common/textutil.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// Reads one value straight from the catalog connection, so checks see what the database holds
// rather than what the window's models show.
QVariant scalar(const QString& sql)
{
    return Engine::Database::scalar(CatalogConnection(), sql);
}

// Separators become "-", so the order of menu and toolbar entries can be compared as one plain
// string list.
QStringList actionNames(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

// The column of field in the table mode's grid.
int columnOf(QAbstractItemModel* model, const QString& field)
{
    // The header match ignores case, so "ar" also finds a header "AR". The result is -1 when no
    // header matches, and tableModeEdits checks for that before using the column.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

// QTest runs each private slot as a test, with init before it and cleanup after it. Each _data
// slot supplies the rows for the test of the same name.
class TestSqlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void modes_data();
    void modes();
    void shortcutsRun_data();
    void shortcutsRun();
    void errorsKeepWindowUsable_data();
    void errorsKeepWindowUsable();
    void scriptStopsAtFailingStatement();
    void openTransactionIsClosed();
    void tableModeEdits();
    void largeResultIsFetchedLazily();
    void openFile_data();
    void openFile();
    void saveFile();
    void entryShowsModally();
    void sqlFolderInHomeWhenProgramFolderIsClosed();

private:
    std::unique_ptr<Tfrm_SQL> window(bool withExport = true);
    void run(Tfrm_SQL* w, const QString& text);

    // Temporary home that holds every database folder, the SQL folder and the files used by the
    // open and save tests.
    TemporaryHome m_dir;
    // Incremented in init, so the tests use db1, db2 and so on and never share a database.
    int m_dbNo = 0;
    // Filled by the export callback from window(). init clears it, and -1 means no export has
    // happened.
    QList<SqlQueryResult*> m_exported;
    int m_exportedRows = -1;
};

void TestSqlWindow::initTestCase()
{
    // Qt's test mode sends standard locations to test folders instead of the real user profile.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Gives window placement a fixed 1280 by 1024 screen for every run.
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    QVERIFY(!m_dir.useAsPortableProgramFolder().isEmpty());
}

void TestSqlWindow::init()
{
    // The pre-increment means the first test uses db1, and data left by a failed test never
    // reaches the next one.
    const QString folder = m_dir.filePath(QStringLiteral("db%1").arg(++m_dbNo));
    Schema::createDatabase(folder);
    Engine::Database::open(CatalogConnection(), folder);
    // Rows az 1 to 3 get ar = az + 0.5, that is 1.5, 2.5 and 3.5. Their sum, 7.5, is the untouched
    // priceSum in modes_data.
    for (int az = 1; az <= 3; ++az)
        Engine::Database::exec(
            CatalogConnection(),
            QStringLiteral("INSERT INTO konyv (az, tipus, cim, ar, sorszam) VALUES (%1, 1, "
                           "'Cím %1', %1.5, %1)")
                .arg(az));
    Beall.FontSize = 9;
    m_exported.clear();
    m_exportedRows = -1;
}

void TestSqlWindow::cleanup()
{
    // Modal windows left open by a failed check are closed before the connection closes, so they
    // cannot block the next test.
    CloseAllModals();
    Engine::Database::close(CatalogConnection());
}

std::unique_ptr<Tfrm_SQL> TestSqlWindow::window(bool withExport)
{
    SqlContext ctx;
    ctx.connection = CatalogConnection();
    // Without this callback the context has no exportDelimited, and entryShowsModally expects
    // aExport to stay disabled in that case.
    if (withExport)
        ctx.exportDelimited = [this](SqlQueryResult* result, QWidget*) {
            m_exported.append(result);
            // fetchAll counts every row of the result, not only the rows the grid has fetched.
            // largeResultIsFetchedLazily relies on this to get 100003.
            m_exportedRows = result->fetchAll();
        };
    auto w = std::make_unique<Tfrm_SQL>(ctx);
    // The window is shown and activated so that focus and keyboard shortcuts reach it.
    w->show();
    activate(w.get());
    return w;
}

void TestSqlWindow::run(Tfrm_SQL* w, const QString& text)
{
    // setText replaces the whole text and removes any selection, so the whole text runs unless a
    // test selects part of it afterwards.
    w->Memo1->setText(text);
    w->aFuttat->trigger();
}

void TestSqlWindow::layout()
{
    auto w = window();
    QCOMPARE(w->windowTitle(), QStringLiteral("SQL lekérdezés"));
    // Checks the toolbar, popup and main menu entries in order, with "-" standing for a separator.
    QCOMPARE(actionNames(w->ToolBar1->actions()),
             (QStringList{"aUj", "aMegnyit", "aMent", "-", "aExport", "-", "aFuttat", "-", "aBezar"}));
    QCOMPARE(actionNames(w->PopupMenu1->actions()),
             (QStringList{"aFuttat", "-", "aUj", "aMegnyit", "aMent"}));
    const QList<QAction*> menus = w->MainMenu1->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("Fájl"));
    QCOMPARE(actionNames(menus[0]->menu()->actions()),
             (QStringList{"aUj", "aMegnyit", "aMent", "-", "aExport", "-", "aBezar"}));
    QCOMPARE(menus[1]->text(), QStringLiteral("SQL"));
    QCOMPARE(actionNames(menus[1]->menu()->actions()), QStringList{"aFuttat"});
    QCOMPARE(w->aFuttat->text(), QStringLiteral("Futtat"));
    QCOMPARE(w->aFuttat->toolTip(), QStringLiteral("SQL lekérdezés"));
    QVERIFY(w->aFuttat->shortcuts().contains(QKeySequence(Qt::Key_F5)));
    QCOMPARE(w->aUj->text(), QStringLiteral("Új SQL file"));
    QCOMPARE(w->aMent->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(w->Pg1->tabText(0), QStringLiteral("SQL"));
    QCOMPARE(w->Pg1->tabText(1), QStringLiteral("Eredmény"));
    // In its first state the window has a hidden progress bar, export disabled, a lexer on the
    // editor and no file name.
    QVERIFY(!w->ProgressBar1->isVisible());
    QVERIFY(!w->aExport->isEnabled());
    QVERIFY(w->Memo1->lexer());
    QVERIFY(w->fileName().isEmpty());
    // Esc does not take the typed text away with the window.
    w->Memo1->setText(QStringLiteral("SELECT 1"));
    // Escape is sent to the window itself while the editor holds text, and the window must stay
    // visible.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
}

void TestSqlWindow::modes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectFirstLine");
    QTest::addColumn<int>("resultRows"); // -1: the result page is not shown
    QTest::addColumn<bool>("exportEnabled");
    QTest::addColumn<int>("steps"); // -1: no script run
    QTest::addColumn<double>("priceSum");

    // Worked values: a query fills the result page with 3 rows, and the prices keep their sum of
    // 7.5.
    QTest::newRow("query") << "SELECT cim, ar FROM konyv.DB ORDER BY az" << false << 3 << true << -1 << 7.5;
    QTest::newRow("lower case after blank lines")
        << "\n\n   \nselect cim from konyv where az > 1" << false << 2 << true << -1 << 7.5;
    // Only the first line is selected, so only the SELECT runs: 1 row, and the UPDATE that zeroes
    // prices never runs.
    QTest::newRow("selection only") << "SELECT cim FROM konyv WHERE az = 1\nUPDATE konyv SET ar = 0;" << true
                                    << 1 << true << -1 << 7.5;
    // Both updates run as two script steps. The prices become 1 + 0 + 3.5 = 4.5.
    QTest::newRow("without selection all of it runs")
        << "UPDATE konyv SET ar = 1 WHERE az = 1;\nUPDATE konyv SET ar = 0 WHERE az = 2;" << false << -1
        << false << 2 << 4.5;
    QTest::newRow("script") << "UPDATE konyv SET ar=0;" << false << -1 << false << 1 << 0.0;
    // With no semicolon, zero steps are counted and the prices stay at 7.5, yet the completion box
    // still appears.
    QTest::newRow("no final semicolon") << "UPDATE konyv SET ar=0" << false << -1 << false << 0 << 7.5;
    // Only the statement before the last semicolon runs. Setting every price to 1 gives 3.0 in 1
    // step.
    QTest::newRow("text after the last semicolon")
        << "UPDATE konyv SET ar=1;\nUPDATE konyv SET ar=0" << false << -1 << false << 1 << 3.0;
    // The semicolon inside the comment line is not taken as a statement end. The SELECT runs as 1
    // script step and shows no result page.
    QTest::newRow("select after a comment line")
        << "-- árak;\nSELECT cim FROM konyv;" << false << -1 << false << 1 << 7.5;
    // The DELETE inside the block comment never runs. The first update sets ar to 0 and cim to
    // 'a;b' on az 1, and the second matches that same row, so the sum is 0 + 2.5 + 3.5 = 6.0.
    QTest::newRow("semicolons in comments and strings")
        << "/* régi; DELETE FROM konyv; */\nUPDATE konyv SET ar = 0, cim = 'a;b' WHERE az = 1; -- x;\n"
           "UPDATE konyv SET ar = 0 WHERE cim = 'a;b';"
        << false << -1 << false << 2 << 6.0;
    // The TABLE: prefix opens the table for editing. It shows 3 rows and keeps export disabled.
    QTest::newRow("table") << "TABLE:konyv.DB" << false << 3 << false << -1 << 7.5;
    // The prefix and the table name work in lower or mixed case. The text after the name and the
    // line that follows do not stop table mode.
    QTest::newRow("table, lower case") << "table:Konyv.db:marad\nSELECT" << false << 3 << false << -1 << 7.5;
}

void TestSqlWindow::modes()
{
    QFETCH(QString, text);
    QFETCH(bool, selectFirstLine);
    QFETCH(int, resultRows);
    QFETCH(bool, exportEnabled);
    QFETCH(int, steps);
    QFETCH(double, priceSum);

    auto w = window();
    // A query result is open before each run: the run closes it first.
    run(w.get(), QStringLiteral("SELECT * FROM konyv"));
    QVERIFY(w->aExport->isEnabled());
    // The SQL page is made current, so the checks below show whether the run switched pages.
    w->Pg1->setCurrentIndex(0);

    QList<MsgRecord> boxes;
    int value = -1, maximum = -1;
    bool barVisible = false;
    auto recorder = std::make_unique<MessageRecorder>();
    // The progress bar is sampled at the moment the box appears, because it is hidden again once
    // the run ends.
    recorder->onBox = [&](const MsgRecord& r) {
        boxes.append(r);
        value = w->ProgressBar1->value();
        maximum = w->ProgressBar1->maximum();
        barVisible = w->ProgressBar1->isVisible();
    };
    w->Memo1->setText(text);
    if (selectFirstLine)
        w->Memo1->setSelection(0, 0, 0, w->Memo1->text(0).trimmed().size());
    w->aFuttat->trigger();
    // The recorder is destroyed before the checks, so later boxes are not recorded and its
    // callback no longer touches the locals it captured by reference.
    recorder.reset();

    // A script run shows exactly one completion box. The progress bar's maximum and value both
    // equal the number of steps, for example 2 for two updates.
    if (steps >= 0) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MsgKind::Info);
        QCOMPARE(boxes[0].text, QStringLiteral("SQL futtatás kész."));
        QCOMPARE(maximum, steps);
        QCOMPARE(value, steps);
        QVERIFY(barVisible);
        QVERIFY(!w->ProgressBar1->isVisible());
        QCOMPARE(w->Pg1->currentWidget(), w->tsSQL);
    } else {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    }
    // A result shows on the result page with the row count from the data row, and every column is
    // 64 pixels wide.
    if (resultRows >= 0) {
        QCOMPARE(w->Pg1->currentWidget(), w->tsEredmeny);
        QCOMPARE(w->DBGrid1->model()->rowCount(), resultRows);
        for (int c = 0; c < w->DBGrid1->model()->columnCount(); ++c)
            QCOMPARE(w->DBGrid1->columnWidth(c), 64);
    } else {
        // A run without a result leaves the grid with no rows, which also shows that the earlier
        // query was closed.
        QCOMPARE(w->DBGrid1->model()->rowCount(), 0);
    }
    QCOMPARE(w->aExport->isEnabled(), exportEnabled);
    QCOMPARE(scalar(QStringLiteral("SELECT SUM(ar) FROM konyv")).toDouble(), priceSum);
    // The row count stays 3 in every row, so no statement deleted a row.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv")).toInt(), 3);
    QCOMPARE(w->Memo1->text(), text);
    // Exporting hands the result over once, and all of its rows are counted.
    if (exportEnabled) {
        w->aExport->trigger();
        QCOMPARE(m_exported.size(), 1);
        QCOMPARE(m_exportedRows, resultRows);
    }
}

void TestSqlWindow::shortcutsRun_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("action");
    QTest::newRow("F5") << QKeyCombination(Qt::Key_F5) << "aFuttat";
    QTest::newRow("Ctrl+Enter") << QKeyCombination(Qt::ControlModifier, Qt::Key_Return) << "aFuttat";
    QTest::newRow("Ctrl+N") << QKeyCombination(Qt::ControlModifier, Qt::Key_N) << "aUj";
    QTest::newRow("Ctrl+O") << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << "aMegnyit";
    QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << "aMent";
    QTest::newRow("Ctrl+E") << QKeyCombination(Qt::ControlModifier, Qt::Key_E) << "aExport";
}

// The editor takes every key it is given; the window's shortcuts must still reach the actions.
void TestSqlWindow::shortcutsRun()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, action);
    auto w = window();
    // The recorder takes the dialogs that Ctrl+O and Ctrl+S open, so no real dialog waits for
    // input.
    FileDialogRecorder dialogs;
    // The first run leaves a result open, which enables aExport so that Ctrl+E can trigger it.
    run(w.get(), QStringLiteral("SELECT cim FROM konyv"));
    w->Pg1->setCurrentWidget(w->tsSQL);
    // This new text is the one the run shortcuts must execute: az < 3 gives 2 rows.
    w->Memo1->setText(QStringLiteral("SELECT az FROM konyv WHERE az < 3"));
    w->Memo1->setFocus();
    auto* a = w->findChild<QAction*>(action);
    QVERIFY(a);
    QSignalSpy triggered(a, &QAction::triggered);
    // The key goes to the editor's viewport, where the editor receives keyboard input.
    QTest::keyClick(w->Memo1->viewport(), key.key(), key.keyboardModifiers());
    QCOMPARE(triggered.count(), 1);
    if (action == QLatin1String("aFuttat")) {
        QCOMPARE(w->Pg1->currentWidget(), w->tsEredmeny);
        QCOMPARE(w->DBGrid1->model()->rowCount(), 2);
        QCOMPARE(w->Memo1->text(), QStringLiteral("SELECT az FROM konyv WHERE az < 3"));
    }
}

void TestSqlWindow::errorsKeepWindowUsable_data()
{
    QTest::addColumn<QString>("text");
    // The rows cover failures in query, script and table modes.
    QTest::newRow("query, no such table") << "SELECT * FROM nincsilyen";
    QTest::newRow("query, syntax") << "SELECT FROM WHERE";
    // A SELECT followed by a further statement is reported as an error, and the DELETE leaves the
    // table untouched.
    QTest::newRow("query followed by another statement") << "SELECT * FROM konyv;\nDELETE FROM konyv;";
    QTest::newRow("script, syntax") << "UPDATE konyv SET = 1;";
    QTest::newRow("script, no such table") << "DELETE FROM nincsilyen.DB;";
    // az 1 already exists in the data from init, so this insert is refused.
    QTest::newRow("script, key taken") << "INSERT INTO konyv (az, tipus) VALUES (1, 1);";
    QTest::newRow("table, no such table") << "TABLE:nincsilyen.DB";
    // A first line without the colon, or with the prefix only on the second line, is also reported
    // as an error.
    QTest::newRow("table, no colon") << "TABLE konyv";
    QTest::newRow("table, empty first line") << "\nTABLE:konyv.DB";
}

void TestSqlWindow::errorsKeepWindowUsable()
{
    QFETCH(QString, text);
    auto w = window();
    MessageRecorder boxes;
    run(w.get(), text);
    // Exactly one error box appears. Its text starts with the fixed heading and a CRLF, and the
    // length check makes sure a message follows the heading.
    QCOMPARE(boxes.records.size(), 1);
    QCOMPARE(boxes.records[0].kind, MsgKind::Error);
    QVERIFY2(boxes.records[0].text.startsWith(QStringLiteral("SQL hiba:\r\n")),
             qPrintable(boxes.records[0].text));
    QVERIFY(boxes.records[0].text.size() > QStringLiteral("SQL hiba:\r\n").size());
    QCOMPARE(w->Memo1->text(), text);
    QVERIFY(!w->aExport->isEnabled());
    QVERIFY(!w->ProgressBar1->isVisible());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv")).toInt(), 3);

    boxes.records.clear();
    // A second, valid run must work normally afterwards: no box, 3 rows and export enabled.
    run(w.get(), QStringLiteral("SELECT az FROM konyv"));
    QVERIFY(boxes.records.isEmpty());
    QCOMPARE(w->DBGrid1->model()->rowCount(), 3);
    QVERIFY(w->aExport->isEnabled());
    // Closing the window hides it and also closes its query Qry.
    w->aBezar->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(!w->Qry->isOpen());
}

void TestSqlWindow::scriptStopsAtFailingStatement()
{
    auto w = window();
    int value = -1;
    QList<MsgRecord> boxes;
    auto recorder = std::make_unique<MessageRecorder>();
    // The progress bar value is kept from the moment the error box appears.
    recorder->onBox = [&](const MsgRecord& r) {
        boxes.append(r);
        value = w->ProgressBar1->value();
    };
    run(w.get(),
        QStringLiteral("CREATE TABLE proba (az AUTOINC, nev CHAR(10), datum DATE, PRIMARY KEY (az));\n"
                       "INSERT INTO proba.DB (nev) VALUES ('első');\n"
                       "INSERT INTO nincsilyen (nev) VALUES ('x');\n"
                       "INSERT INTO proba (nev) VALUES ('harmadik');\n"));
    recorder.reset();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, MsgKind::Error);
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("SQL hiba:\r\n")));
    // The value is 2 because the CREATE and the first INSERT ran and the third statement failed.
    // The count check below shows the fourth statement never ran.
    QCOMPARE(value, 2);
    // The statements before the failing one stay, in the local types: AUTOINC numbers the rows.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proba")).toInt(), 1);
    // The first inserted row got az 1 from the AUTOINC column.
    QCOMPARE(scalar(QStringLiteral("SELECT az FROM proba WHERE nev = 'első'")).toInt(), 1);
    // The engine's own saves still work: no transaction was left open.
    Engine::Table t(CatalogConnection());
    t.setTableName(QStringLiteral("proba.DB"));
    t.open();
    t.insert();
    t.setValue(QStringLiteral("nev"), QStringLiteral("második"));
    t.post();
    // The row posted through Engine::Table is saved next to the row the script inserted.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proba")).toInt(), 2);
}

void TestSqlWindow::openTransactionIsClosed()
{
    auto w = window();
    MessageRecorder boxes;
    // The script starts a transaction and never ends it, yet it finishes with only the completion
    // box.
    run(w.get(), QStringLiteral("BEGIN;\nUPDATE konyv SET ar = 0 WHERE az = 1;"));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("SQL futtatás kész.")});
    Engine::Table t(CatalogConnection());
    t.setTableName(QStringLiteral("konyv"));
    t.open();
    t.edit();
    t.setValue(QStringLiteral("cim"), QStringLiteral("Új cím"));
    t.post();
    // After the engine posts its own change, the script's update to az 1 is still there.
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 1")).toDouble(), 0.0);
}

void TestSqlWindow::tableModeEdits()
{
    auto w = window();
    MessageRecorder boxes;
    // Prepares proba with a 10-character nev and a CHECK that ar >= 0. Those two limits are what
    // the refused edits below hit.
    run(w.get(), QStringLiteral("CREATE TABLE proba (az INT, nev CHAR(10), ar FLOAT CHECK (ar >= 0), "
                                "PRIMARY KEY (az));\nINSERT INTO proba (az, nev, ar) VALUES (1, 'egy', 5);\n"
                                "INSERT INTO proba (az, nev, ar) VALUES (2, 'kettő', 6);"));
    // The completion box from the setup script is cleared before table mode is checked.
    boxes.records.clear();
    run(w.get(), QStringLiteral("TABLE:proba.DB"));
    QVERIFY(boxes.records.isEmpty());
    QAbstractItemModel* m = w->DBGrid1->model();
    // Table mode shows TblModel in the grid, not the query.
    QCOMPARE(m, static_cast<QAbstractItemModel*>(w->TblModel));
    QCOMPARE(m->rowCount(), 2);
    const int ar = columnOf(m, QStringLiteral("ar"));
    const int nev = columnOf(m, QStringLiteral("nev"));
    QVERIFY(ar >= 0 && nev >= 0);
    QVERIFY(m->flags(m->index(0, ar)) & Qt::ItemIsEditable);

    // Typed into the grid's cell editor, the change is posted into the table at once.
    const QModelIndex first = m->index(0, nev);
    w->DBGrid1->setCurrentIndex(first);
    w->DBGrid1->edit(first);
    // The grid's delegate opens a QLineEdit, which is found as a child of the grid.
    auto* cellEditor = w->DBGrid1->findChild<QLineEdit*>();
    QVERIFY(cellEditor);
    QCOMPARE(cellEditor->text(), QStringLiteral("egy"));
    cellEditor->setText(QStringLiteral("egyes"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    QCOMPARE(scalar(QStringLiteral("SELECT nev FROM proba WHERE az = 1")).toString(),
             QStringLiteral("egyes"));
    // After the post the row is no longer being edited, and the current cell has not moved.
    QVERIFY(!w->Tbl->isEditing());
    QCOMPARE(w->DBGrid1->currentIndex(), first);
    QVERIFY(boxes.records.isEmpty());

    // A text longer than its field is not cut silently: it stays in the row, unsaved.
    m->setData(m->index(1, nev), QStringLiteral("tizenegy betű"));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    // The model still shows the long text while the database keeps the earlier value.
    QCOMPARE(m->index(1, nev).data().toString(), QStringLiteral("tizenegy betű"));
    QCOMPARE(scalar(QStringLiteral("SELECT nev FROM proba WHERE az = 2")).toString(),
             QStringLiteral("kettő"));
    // A 7-character value fits, so the row posts and the error count stays at 1.
    QVERIFY(m->setData(m->index(1, nev), QStringLiteral("második")));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT nev FROM proba WHERE az = 2")).toString(),
             QStringLiteral("második"));

    // A change the database refuses is reported and stays in the row as typed.
    boxes.records.clear();
    // setData still returns true for -1, but the post breaks the CHECK. The row keeps the typed
    // value and stays in editing.
    QVERIFY(m->setData(m->index(0, ar), QStringLiteral("-1")));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    QCOMPARE(m->index(0, ar).data().toString(), QStringLiteral("-1"));
    QVERIFY(w->Tbl->isEditing());
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM proba WHERE az = 1")).toDouble(), 5.0);

    // Putting it right posts the row with the other change kept meanwhile.
    boxes.records.clear();
    // Changing another field in the same row tries the post again. The pending -1 makes it fail
    // once more, which gives a new error box.
    m->setData(m->index(0, nev), QStringLiteral("első"));
    QCOMPARE(boxes.count(MsgKind::Error), 1); // the price is still refused
    // "7,5" with a decimal comma is stored as 7.5. The post now succeeds with both changes and
    // leaves editing.
    QVERIFY(m->setData(m->index(0, ar), QStringLiteral("7,5")));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    QVERIFY(!w->Tbl->isEditing());
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM proba WHERE az = 1")).toDouble(), 7.5);
    QCOMPARE(scalar(QStringLiteral("SELECT nev FROM proba WHERE az = 1")).toString(), QStringLiteral("első"));
    // The cell still shows the text as it was typed.
    QCOMPARE(m->index(0, ar).data().toString(), QStringLiteral("7,5"));

    // A refused change is not thrown away by the next run without the user's word.
    QVERIFY(m->setData(m->index(1, ar), QStringLiteral("-3")));
    boxes.records.clear();
    // The confirmation is answered no, so the run does not happen. The grid keeps TblModel and the
    // pending -3.
    boxes.answers = {false};
    run(w.get(), QStringLiteral("SELECT * FROM proba"));
    QCOMPARE(boxes.count(MsgKind::Confirm), 1);
    QCOMPARE(w->DBGrid1->model(), static_cast<QAbstractItemModel*>(w->TblModel));
    QCOMPARE(w->TblModel->index(1, ar).data().toString(), QStringLiteral("-3"));
    // Answering yes drops the pending change and runs the query. The grid switches to Qry, the
    // database keeps 6.0 and export is enabled.
    boxes.answers = {true};
    run(w.get(), QStringLiteral("SELECT * FROM proba"));
    QCOMPARE(w->DBGrid1->model(), static_cast<QAbstractItemModel*>(w->Qry));
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM proba WHERE az = 2")).toDouble(), 6.0);
    QVERIFY(w->aExport->isEnabled());

    // Esc in the grid gives a refused change up.
    run(w.get(), QStringLiteral("TABLE:proba.DB"));
    QVERIFY(w->TblModel->setData(w->TblModel->index(1, ar), QStringLiteral("-4")));
    QVERIFY(w->Tbl->isEditing());
    // Escape in the grid cancels the pending edit, and the cell shows the stored 6 again.
    QTest::keyClick(w->DBGrid1, Qt::Key_Escape);
    QVERIFY(!w->Tbl->isEditing());
    QCOMPARE(w->TblModel->index(1, ar).data().toString(), QStringLiteral("6"));
    QVERIFY(w->isVisible());
    boxes.records.clear();
    // With nothing pending, closing the window asks no question.
    w->aBezar->trigger();
    QVERIFY(boxes.records.isEmpty());
    QVERIFY(!w->isVisible());
}

void TestSqlWindow::largeResultIsFetchedLazily()
{
    // The recursive CTE adds az 4 to 100003, which is 100000 rows with a date. Together with the
    // three rows from init the result has 100003 rows.
    Engine::Database::exec(
        CatalogConnection(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "100003) INSERT INTO konyv (az, tipus, cim, datum) SELECT i, 1, 'Tétel ' "
                       "|| i, '2024-03-05' FROM n"));
    auto w = window();
    MessageRecorder boxes;
    run(w.get(), QStringLiteral("SELECT az, cim, datum, ar FROM konyv ORDER BY az DESC"));
    QVERIFY(boxes.records.isEmpty());
    QAbstractItemModel* m = w->DBGrid1->model();
    QVERIFY(m->rowCount() > 0);
    // Only a first batch is fetched, and canFetchMore reports that more rows remain.
    QVERIFY(m->rowCount() < 100003);
    QVERIFY(m->canFetchMore(QModelIndex()));
    // The descending order puts az 100003 first, and its date is shown as 2024.03.05 although it
    // was stored as 2024-03-05.
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("100003"));
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("2024.03.05"));
    w->aExport->trigger();
    QCOMPARE(m_exportedRows, 100003);
    // Row 100002 is the last row in descending order, which is az 1 with price 1.5, read straight
    // from Qry.
    QCOMPARE(w->Qry->value(100002, 3).toDouble(), 1.5);
    QCOMPARE(w->Qry->fields().value(2).type, Engine::FieldType::Date);
}

void TestSqlWindow::openFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The same text, with a CRLF and Hungarian accented letters, is written in three encodings,
    // and each must open to the same text.
    const QString text =
        QStringLiteral("-- Árvíztűrő tükörfúrógép\r\nSELECT cim FROM konyv WHERE cim = 'őŐűŰ'");
    QTest::newRow("Windows-1250") << ToCodePage1250(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    // EF BB BF is the UTF-8 byte-order mark, and it must not appear in the editor.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void TestSqlWindow::openFile()
{
    QFETCH(QByteArray, bytes);
    // The SQL folder is removed first, so opening the dialog has to create it again.
    QDir(m_dir.filePath(QStringLiteral("SQL"))).removeRecursively();
    const QString path = m_dir.filePath(QStringLiteral("regi.sql"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    auto w = window();
    FileDialogRecorder dialogs;
    dialogs.answers = {path};
    w->aMegnyit->trigger();
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY(!dialogs.calls[0].save);
    QCOMPARE(dialogs.calls[0].title, QStringLiteral("SQL megnyitás"));
    // The open dialog starts in the SQL folder under the temporary home.
    QCOMPARE(dialogs.calls[0].dir, m_dir.filePath(QStringLiteral("SQL")));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("SQL"))).isDir());
    QCOMPARE(w->Memo1->text(),
             QStringLiteral("-- Árvíztűrő tükörfúrógép\r\nSELECT cim FROM konyv WHERE cim = 'őŐűŰ'"));
    QCOMPARE(w->fileName(), path);
    // The file itself is left as it was.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

void TestSqlWindow::saveFile()
{
    auto w = window();
    FileDialogRecorder dialogs;
    MessageRecorder boxes;
    const QString text = QStringLiteral("UPDATE konyv SET cim = 'Őszi fűzfa';");
    w->Memo1->setText(text);
    // The chosen name has no extension, and the save adds ".sql".
    const QString target = m_dir.filePath(QStringLiteral("SQL/uj"));
    dialogs.answers = {target};
    w->aMent->trigger();
    QCOMPARE(dialogs.calls.value(0).title, QStringLiteral("SQL mentése"));
    QCOMPARE(dialogs.calls.value(0).dir, m_dir.filePath(QStringLiteral("SQL")));
    QFile f(target + QStringLiteral(".sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes match plain UTF-8, so the file is written without a byte-order mark.
    QCOMPARE(f.readAll(), text.toUtf8());
    QCOMPARE(w->fileName(), target + QStringLiteral(".sql"));

    // New keeps the remembered name for the next save.
    w->aUj->trigger();
    QVERIFY(w->Memo1->text().isEmpty());
    // An empty answer cancels the dialog. That save only shows where the dialog started: at the
    // remembered full file name.
    dialogs.answers = {QString()};
    w->aMent->trigger();
    QCOMPARE(dialogs.calls.value(1).dir, target + QStringLiteral(".sql"));

    // A save that cannot be written keeps the text and says so.
    w->Memo1->setText(text);
    // The nested folders do not exist, so the write fails with one error box. The text and the
    // remembered name stay as they were.
    dialogs.answers = {m_dir.filePath(QStringLiteral("nincs/mappa/x.sql"))};
    w->aMent->trigger();
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    QCOMPARE(w->Memo1->text(), text);
    QCOMPARE(w->fileName(), target + QStringLiteral(".sql"));
}

void TestSqlWindow::entryShowsModally()
{
    bool seen = false;
    // The callback runs once the dialog named frm_SQL is shown. ShowSqlWindow does not return
    // until the window is closed, so seen can be checked after it.
    whenShown(QStringLiteral("frm_SQL"), [&](QDialog* d) {
        auto* w = qobject_cast<Tfrm_SQL*>(d);
        QVERIFY(w);
        seen = true;
        QCOMPARE(w->objectName(), QStringLiteral("frm_SQL"));
        QVERIFY(w->Memo1->hasFocus() || QApplication::focusWidget() == nullptr);
        w->Memo1->setText(QStringLiteral("SELECT * FROM konyv"));
        w->aFuttat->trigger();
        QCOMPARE(w->DBGrid1->model()->rowCount(), 3);
        QVERIFY(!w->aExport->isEnabled()); // no export was handed over
        // The window is moved before it closes, and its Left position of 123 is then read back
        // from settings, with 10 as the default.
        w->move(123, 77);
        w->aBezar->trigger();
    });
    // The context has an empty export callback.
    ShowSqlWindow(SqlContext{CatalogConnection(), {}});
    QVERIFY(seen);
    QCOMPARE(IniReadInt(QStringLiteral("frm_SQL"), QStringLiteral("Left"), 10), 123);
}

// Installed for every user, no folder can be made beside the program: the dialogs start in the
// user's own SQL folder instead.
void TestSqlWindow::sqlFolderInHomeWhenProgramFolderIsClosed()
{
    // A plain file named "program" takes the folder's path, so no folder can be created there.
    const QString notAFolder = m_dir.filePath(QStringLiteral("program"));
    QFile blocker(notAFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_dir.useAsProgramFolder(QStringLiteral("program"));
    // The SQL folder and the home folder are read while the blocked program folder is in use, and
    // then the default is restored and the file removed.
    const QString dir = SqlFolder();
    const QString home = HomeDir();
    m_dir.useAsProgramFolder();
    QFile::remove(notAFolder);
    // The SQL folder falls back to HomeDir()/SQL and is created there. It is removed afterwards so
    // that later tests start without it.
    QCOMPARE(dir, home + QStringLiteral("/SQL"));
    QVERIFY(QFileInfo(dir).isDir());
    QDir(dir).removeRecursively();
}

// QTEST_MAIN creates the application object and runs the private slots. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
