/*
 * Tests lending and taking back items, and everything that shows loans, on a catalogue database
 * built fresh in a temporary home for each test. The core functions LendItem, TakeBackItem and
 * KnownBorrowers are checked first, on connection C. Then come the cell colours, two connections
 * racing for one item, and crash safety: main restarts this same executable with a flag, and
 * changeAndWait freezes inside the write. Later tests drive the schema upgrade that adds the
 * kolcson history table, the main window's lending actions and settings, and the loan log window.
 * init gives each test a new home and default settings, and cleanup closes C, so every test starts
 * from makeCatalogue or from an empty folder.
 */
#include "catalog/core/lending.h"
#include "catalog/editors/editors.h"
#include "catalog/editors/inpstr.h"
#include "catalog/loans/naplo.h"
#include "catalog/main/lentdelegate.h"
#include "catalog/main/mainwindow.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/appinit.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "maintenance/updmain.h"
#include "maintenance/upgrade.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

using Engine::Database;
using Engine::DbError;

namespace {

// Connection name used by most tests; cleanup closes it after each one so the next makeCatalogue
// can open it again.
const QString C = QStringLiteral("loans");
// A fixed day keeps due dates stable: a 30-day loan from it is due 2027-01-10, as lendAndTakeBack
// expects.
const QDate kToday(2026, 12, 11);
// Colours that LentCellColors and the loan log report: red on pink when due or overdue, blue on
// light blue while lent and not yet due.
const QColor kRed(255, 0, 0), kPink(255, 236, 236), kBlue(0, 0, 255), kLightBlue(230, 242, 255);

// Shorthand for one-value queries on C with named parameters; the empty third argument is passed
// through unchanged.
QVariant scalar(const QString& sql, const QVariantMap& params = {})
{
    return Database::scalar(C, sql, {}, params);
}

// Items 1..n, all on the shelf; item i is of kind (i - 1) % 9 + 1.
void addItems(const QString& connection, int n)
{
    // sorszam copies az and azonosito is az as text; polcon 1 and kolcsonzes 0 mean on the shelf
    // with no loan record. With n = 4 the kinds are 1 to 4; item 10 would be kind 1 again.
    for (int az = 1; az <= n; ++az)
        Database::exec(connection,
                       "INSERT INTO konyv (az, tipus, sorszam, cim, polcon, kolcsonzes, azonosito) "
                       "VALUES (:az, :t, :az, :c, 1, 0, :a)",
                       {{":az", az},
                        {":t", (az - 1) % 9 + 1},
                        {":c", QString("Tétel %1").arg(az)},
                        {":a", QString::number(az)}});
}

// The item as the grids bind it, so values arrive with the types the painting sees.
QVariantMap storedItem(int az)
{
    // Reads through Engine::Table with the bound field definitions rather than plain SQL, so dates
    // come back typed as the grids get them and compare equal to QDate values.
    Engine::Table t(C);
    t.setTableName("konyv");
    t.setFieldDefs(Schema::boundKonyvFields());
    t.open();
    QVariantMap out;
    // If no row has this az the map comes back empty.
    if (t.locate("az", az))
        for (const char* f :
             {"polcon", "kolcsonadva", "datum", "dat_kiadva", "dat_visszakell", "dat_vissza", "kolcsonzes"})
            out.insert(f, t.value(f));
    t.close();
    return out;
}

// Serialises the whole loan history, ordered by key: six columns joined by commas, rows by
// semicolons, with a missing due or return date shown as '-'. For example "5,2,Kovács
// Péter,2026-12-11,-,-". Comparing two of these strings shows that a refused or killed change left
// the history as it was.
QString loanRows()
{
    QSqlQuery q = Database::exec(C, "SELECT kolcsonzes, tetel, nev, kiadva, ifnull(visszakell, '-'), "
                                    "ifnull(vissza, '-') FROM kolcson ORDER BY kolcsonzes");
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i)
            cells << q.value(i).toString();
        rows << cells.join(',');
    }
    return rows.join(';');
}

// Every schema object (tables, indexes, triggers) with its SQL, sorted by type and name, so two
// databases can be compared as one string.
QString schemaText(const QString& connection)
{
    QSqlQuery q =
        Database::exec(connection, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master "
                                   "ORDER BY type, name");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join('\n');
}

// The child of the kill test: its change stops inside the transaction, says so and waits to be killed.
void holdHere(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The parent reads the child's stdout until this line appears; the flush is needed because
    // stdout to a pipe is buffered and the process never exits normally.
    std::fputs("kill\n", stdout);
    std::fflush(stdout);
    // Blocks forever inside the SQL statement, so the write transaction stays open until the
    // parent kills the process; the result line after it is never reached.
    for (;;)
        QThread::sleep(1);
    sqlite3_result_null(ctx);
}

int changeAndWait(const QString& what, const QString& folder)
{
    Database::open(C, folder);
    // The Qt driver wraps the native handle in a QVariant; the raw sqlite3 pointer is needed to
    // register a custom SQL function.
    QVariant h = Database::handle(C).driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(h.data());
    // Registers hold_here with no arguments on this connection only, for the triggers below to
    // call.
    sqlite3_create_function(db, "hold_here", 0, SQLITE_UTF8, nullptr, holdHere, nullptr, nullptr);
    // Stops at the last statement of each change, when everything else of it is written.
    if (what == "--lend-and-wait") {
        // A TEMP trigger exists only on this connection, so the database file's schema is
        // untouched. The loan row has already been written when it fires, so a journal is on disk
        // when the parent kills the child.
        Database::exec(C, "CREATE TEMP TRIGGER stop BEFORE UPDATE ON konyv BEGIN SELECT hold_here(); END");
        LendItem(C, 1, "Béla", kToday, 30);
    } else {
        Database::exec(C, "CREATE TEMP TRIGGER stop BEFORE UPDATE ON kolcson BEGIN SELECT hold_here(); END");
        TakeBackItem(C, 1, kToday.addDays(3));
    }
    return 3; // never reached while the trigger holds
}

} // namespace

// Each test works in its own TemporaryHome; the helpers give the folders and the settings file
// inside it.
class TestLoans : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    // Data holds the database and Lerovani.ini the settings file that the windows read and write.
    QString home() const { return TemporaryHome::userDataFolder(); }
    QString data() const { return home() + "/Data"; }
    QString ini() const { return home() + "/Lerovani.ini"; }

    // The catalogue's database with n items; C stays open on it.
    void makeCatalogue(int n)
    {
        // Creates the schema first, then opens C and adds n items. C must be closed beforehand,
        // which cleanup sees to.
        Schema::createDatabase(data());
        Database::open(C, data());
        addItems(C, n);
    }

    void writeIni(const QString& text)
    {
        // Makes sure the home folder exists before the settings file is written into it.
        QDir().mkpath(home());
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

private slots:
    // Runs once, before the first test.
    void initTestCase() { StartCatalogueTests(); }

    void init()
    {
        // A new home per test, so no database or settings file from an earlier test is seen.
        m_home = std::make_unique<TemporaryHome>();
        m_home->useAsProgramFolder("bin");
        // Resets the global settings object, since windows in earlier tests change it;
        // settingsWindowSetsThePeriod, for instance, sets the period to 7.
        Beall = TBeall();
    }

    // Closes C so the next test can open it again.
    void cleanup() { Database::close(C); }

    // ------------------------------------------------------------ lending functions

    void lendAndTakeBack_data()
    {
        QTest::addColumn<int>("period");
        // A period of 0 means the loan has no due date.
        QTest::newRow("no due date") << 0;
        QTest::newRow("thirty days") << 30;
    }

    void lendAndTakeBack()
    {
        QFETCH(int, period);
        makeCatalogue(2);
        // The returned value is the key of the new kolcson record.
        const int key = LendItem(C, 2, "Kovács Péter", kToday, period);
        QVariantMap item = storedItem(2);
        QCOMPARE(item["polcon"].toBool(), false);
        QCOMPARE(item["kolcsonadva"].toString(), QString("Kovács Péter"));
        QCOMPARE(item["datum"].toDate(), kToday);
        const QDate due = kToday.addDays(30);
        // Without a period the item's loan fields stay null and kolcsonzes stays 0, yet a history
        // row is still written, with no due date.
        if (period == 0) {
            for (const char* f : {"dat_kiadva", "dat_visszakell", "dat_vissza"})
                QVERIFY2(item[f].isNull(), f);
            QCOMPARE(item["kolcsonzes"].toInt(), 0);
            QCOMPARE(loanRows(), QString("%1,2,Kovács Péter,2026-12-11,-,-").arg(key));
        } else {
            QCOMPARE(item["dat_kiadva"].toDate(), kToday);
            QCOMPARE(item["dat_visszakell"].toDate(), due);
            QCOMPARE(item["kolcsonzes"].toInt(), key);
            // 2026-12-11 plus 30 days is 2027-01-10, written as the due date of the history row.
            QCOMPARE(loanRows(), QString("%1,2,Kovács Péter,2026-12-11,2027-01-10,-").arg(key));
        }
        // Lending item 2 leaves item 1 on the shelf.
        QCOMPARE(storedItem(1)["polcon"].toBool(), true);

        // The views' painting over the stored values: without a due date always overdue, with one
        // blue until the day it is due.
        struct Day
        {
            QDate day;
            QColor text;
            QColor back;
        };
        // With no due date the item is red on the day it is lent. With 30 days it is blue on the
        // lending day and on the day before the due date, and red from the due date on.
        const QList<Day> days = period == 0 ? QList<Day>{{kToday, kRed, kPink}}
                                            : QList<Day>{{kToday, kBlue, kLightBlue},
                                                         {due.addDays(-1), kBlue, kLightBlue},
                                                         {due, kRed, kPink}};
        for (const Day& d : days) {
            const CellColors c = LentCellColors(item["polcon"], item["dat_visszakell"], false, false, d.day);
            QCOMPARE(c.text, d.text);
            QCOMPARE(c.background, d.back);
        }

        // 40 days after kToday is 2027-01-20, the return date checked in the history below.
        const QDate back = kToday.addDays(40);
        TakeBackItem(C, 2, back);
        item = storedItem(2);
        QCOMPARE(item["polcon"].toBool(), true);
        QVERIFY(item["kolcsonadva"].isNull());
        QVERIFY(item["datum"].isNull());
        QVERIFY(item["dat_visszakell"].isNull());
        // With period 0 the item keeps no lending or return date, but the history row below still
        // gets its return date.
        if (period == 0) {
            QVERIFY(item["dat_vissza"].isNull());
            QVERIFY(item["dat_kiadva"].isNull());
        } else {
            QCOMPARE(item["dat_vissza"].toDate(), back);
            QCOMPARE(item["dat_kiadva"].toDate(), kToday);
        }
        QCOMPARE(scalar("SELECT vissza FROM kolcson WHERE kolcsonzes = :k", {{":k", key}}).toString(),
                 QString("2027-01-20"));
        // Invalid colours mean the item on the shelf keeps the view's default painting.
        const CellColors shelf = LentCellColors(item["polcon"], item["dat_visszakell"], false, false, back);
        QVERIFY(!shelf.text.isValid() && !shelf.background.isValid());

        // A second loan is a record of its own; the first one stays closed.
        const int second = LendItem(C, 2, "Nagy Éva", back, period);
        // Keys only grow, so the new loan is a new record.
        QVERIFY(second > key);
        QCOMPARE(scalar("SELECT count(*) FROM kolcson WHERE tetel = 2").toInt(), 2);
        // Only the second loan is open.
        QCOMPARE(scalar("SELECT count(*) FROM kolcson WHERE vissza IS NULL").toInt(), 1);
    }

    // Each change judges the item as it is stored, and a refused one changes nothing.
    void refusedChangesChangeNothing()
    {
        makeCatalogue(2);
        LendItem(C, 1, "Béla", kToday, 30);
        const QString before = loanRows();
        const QVariantMap lent = storedItem(1);
        // Lending an item that is already out throws a DbError carrying the Hungarian message
        // checked below.
        try {
            LendItem(C, 1, "Éva", kToday, 30);
            QFAIL("a lent item was lent again");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("Ez a tétel már ki lett adva."));
        }
        // Taking back an item that is on the shelf is refused with a message of its own.
        try {
            TakeBackItem(C, 2, kToday);
            QFAIL("an item on the shelf was taken back");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("Ez a tétel nincs kölcsönadva"));
        }
        // No item 99 exists; only the exception type is checked, not its message.
        QVERIFY_THROWS_EXCEPTION(DbError, LendItem(C, 99, "Éva", kToday, 30));
        QCOMPARE(loanRows(), before);
        QCOMPARE(storedItem(1), lent);
        QCOMPARE(storedItem(2)["polcon"].toBool(), true);
        // No transaction was left open: a new one can begin.
        Database::exec(C, "BEGIN IMMEDIATE");
        Database::exec(C, "ROLLBACK");
    }

    // Edge cases of what the item holds: a null polcon is neither lent nor on the shelf, a long name
    // is kept to the field's size, an open record left by a change outside the lending is closed.
    void itemEdgeCases()
    {
        makeCatalogue(3);
        // Makes items 1 and 2 neither lent nor on the shelf.
        Database::exec(C, "UPDATE konyv SET polcon = NULL WHERE az IN (1, 2)");
        // 60 copies of one accented letter; only 50 are stored on the item and in the history row.
        LendItem(C, 1, QString(60, QChar(0x0151)), kToday, 0); // ő
        QCOMPARE(storedItem(1)["kolcsonadva"].toString(), QString(50, QChar(0x0151)));
        QCOMPARE(scalar("SELECT length(nev) FROM kolcson WHERE tetel = 1").toInt(), 50);
        // Taking back an item with a null polcon is not refused; the item ends up on the shelf.
        TakeBackItem(C, 2, kToday);
        QCOMPARE(storedItem(2)["polcon"].toBool(), true);

        // An empty name is stored as an empty string in both tables, not as NULL, as quote() shows
        // by returning ''.
        LendItem(C, 3, QString(), kToday, 0);
        QCOMPARE(storedItem(3)["polcon"].toBool(), false);
        QCOMPARE(scalar("SELECT quote(kolcsonadva) FROM konyv WHERE az = 3").toString(), QString("''"));
        QCOMPARE(scalar("SELECT quote(nev) FROM kolcson WHERE tetel = 3").toString(), QString("''"));
        // Marks the item as on the shelf while its history row is still open; the next lending
        // must close that row, leaving one open record, Éva's.
        Database::exec(C, "UPDATE konyv SET polcon = 1 WHERE az = 3"); // put back by hand
        LendItem(C, 3, "Éva", kToday.addDays(1), 0);
        QCOMPARE(scalar("SELECT count(*) FROM kolcson WHERE tetel = 3 AND vissza IS NULL").toInt(), 1);
        QCOMPARE(scalar("SELECT nev FROM kolcson WHERE tetel = 3 AND vissza IS NULL").toString(),
                 QString("Éva"));
    }

    void knownBorrowers()
    {
        makeCatalogue(4);
        // Zsófia's loan is closed but her name stays known. zsófia differs only in case, and the
        // blank name must not be listed.
        LendItem(C, 1, "Zsófia", kToday, 0);
        TakeBackItem(C, 1, kToday);
        LendItem(C, 2, "zsófia", kToday, 0);
        LendItem(C, 3, "Csaba", kToday, 0);
        LendItem(C, 4, "  ", kToday, 0);
        // Cecília is written only on the item, never in the history, and is still expected in the
        // list.
        Database::exec(C, "UPDATE konyv SET kolcsonadva = 'Cecília', polcon = 0 WHERE az = 1");
        // Hungarian order (cs after c, zs last), one entry whatever the letter case, no blank names.
        const QStringList got = KnownBorrowers(C);
        const QStringList expected{"Cecília", "Csaba", "Zsófia"};
        QCOMPARE(got.size(), expected.size());
        // Compared without regard to case, since only one of Zsófia and zsófia is kept and the
        // test does not fix which.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i].compare(expected[i], Qt::CaseInsensitive) == 0, qPrintable(got.join('|')));
    }

    // Two copies lend one item at the same moment: one wins, the other is told, one loan is open.
    void twoCopiesLendOneItem()
    {
        // Closes C so that each thread works through its own connection to the same file.
        makeCatalogue(6);
        Database::close(C);
        std::mutex connections; // opening and closing touch the engine's list of connections
        for (int az = 1; az <= 6; ++az) {
            // Released only when both threads have opened their connections, so the two lendings
            // start together.
            std::latch start(2);
            // Each thread writes only its own slot; the slots are read after join.
            QString outcome[2];
            std::thread copies[2];
            for (int i = 0; i < 2; ++i)
                copies[i] = std::thread([&, i] {
                    const QString name = QString("copy%1").arg(i);
                    {
                        std::lock_guard lock(connections);
                        Database::open(name, data());
                    }
                    start.arrive_and_wait();
                    try {
                        // Each thread lends through its own connection, copy0 or copy1.
                        LendItem(name, az, QString("Példány %1").arg(i), kToday, 30);
                        outcome[i] = "ok";
                    } catch (const DbError& e) {
                        outcome[i] = e.message();
                    }
                    std::lock_guard lock(connections);
                    Database::close(name);
                });
            for (std::thread& t : copies)
                t.join();
            QStringList got{outcome[0], outcome[1]};
            // Sorted because either copy may win; the refusal message sorts before "ok".
            got.sort();
            QCOMPARE(got, (QStringList{"Ez a tétel már ki lett adva.", "ok"}));
            // Reopens C to check the file: one open loan, and the item's name and loan key match
            // the winner's record.
            Database::open(C, data());
            QCOMPARE(
                scalar("SELECT count(*) FROM kolcson WHERE tetel = :az AND vissza IS NULL", {{":az", az}})
                    .toInt(),
                1);
            // Each item is lent only once per round, so these subqueries see a single row.
            QCOMPARE(scalar("SELECT nev FROM kolcson WHERE tetel = :az", {{":az", az}}),
                     scalar("SELECT kolcsonadva FROM konyv WHERE az = :az", {{":az", az}}));
            QCOMPARE(scalar("SELECT kolcsonzes FROM konyv WHERE az = :az", {{":az", az}}),
                     scalar("SELECT kolcsonzes FROM kolcson WHERE tetel = :az", {{":az", az}}));
            Database::close(C);
        }
    }

    // A copy killed inside a lending or a take back leaves all of it or nothing.
    void killedChangeLeavesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("lending") << "--lend-and-wait";
        QTest::newRow("taking back") << "--takeback-and-wait";
    }

    void killedChangeLeavesNothing()
    {
        QFETCH(QString, what);
        // For the take back case the item is lent first, so there is an open loan to take back.
        makeCatalogue(1);
        if (what == "--takeback-and-wait")
            LendItem(C, 1, "Béla", kToday, 30);
        // A snapshot of the item and the history before the child runs; both must be the same
        // after it is killed.
        const QVariantMap item = storedItem(1);
        const QString loans = loanRows();
        // Closes C so the only connection in use is the child's.
        Database::close(C);

        QProcess child;
        // Restarts this executable with the flag and the data folder; main sends such a call to
        // changeAndWait.
        child.start(QCoreApplication::applicationFilePath(), {what, data()});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Reads in steps of up to a second until the marker arrives or the child exits early.
        while (!out.contains("kill\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        // On failure, shows what the child wrote to both streams.
        QVERIFY2(out.contains("kill\n"), (out + child.readAllStandardError()).constData());
        // A rollback journal beside the database file shows that the write transaction was in
        // progress when the child was killed.
        QVERIFY(QFileInfo::exists(Database::filePath(data()) + "-journal"));
        child.kill();
        QVERIFY(child.waitForFinished());

        // Opening the database again rolls back the leftover journal, so neither table keeps any
        // part of the killed change.
        Database::open(C, data());
        QCOMPARE(storedItem(1), item);
        QCOMPARE(loanRows(), loans);
    }

    // ------------------------------------------------------------ schema and upgrade

    void upgradeAddsTheHistoryOnce()
    {
        makeCatalogue(2);
        LendItem(C, 1, "Béla", kToday, 0);
        const QString current = schemaText(C);
        // Dropping kolcson mimics an older database that has the item fields but no history table.
        Database::exec(C, "DROP TABLE kolcson");
        const QString older = schemaText(C);
        QVERIFY(!older.contains("table kolcson ") && !older.contains("kolcson__idx"));
        QCOMPARE(Schema::missingTables(C), QStringList{"kolcson"});
        Database::close(C);

        // The catalogue does not start on it and sends the user to the maintenance program.
        {
            MessageRecorder boxes;
            // The main window opens the database from the test home on construction. With a
            // missing table it is not created, and one message names the table and the maintenance
            // program.
            Tfrm_Main w;
            QVERIFY(!w.created());
            QCOMPARE(boxes.records.size(), 1);
            QVERIFY2(boxes.texts().first().contains("Hiányzó táblák az adatbázisban: kolcson."),
                     qPrintable(boxes.texts().first()));
            QVERIFY(boxes.texts().first().contains("Lerovani_Upd"));
        }

        Database::open(C, data());
        MessageRecorder boxes;
        // The upgrade must run without messages and produce the same schema text as a freshly
        // created database.
        QVERIFY(Maintenance::UpgradeDatabase(C, {}, BoxTalk(nullptr)).done());
        QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(schemaText(C), current);
        QCOMPARE(Schema::missingTables(C), QStringList());
        QCOMPARE(scalar("SELECT count(*) FROM konyv").toInt(), 2);
        // Item 1 was lent before the table was dropped, so it is still marked as out.
        QCOMPARE(scalar("SELECT polcon FROM konyv WHERE az = 1").toInt(), 0);
        // The item out on loan when the history came is its first open record.
        QCOMPARE(loanRows(), QStringLiteral("1,1,Béla,%1,-,-").arg(kToday.toString(Qt::ISODate)));
        TakeBackItem(C, 1, kToday);
        QCOMPARE(scalar("SELECT count(*) FROM kolcson WHERE vissza IS NULL").toInt(), 0);

        LendItem(C, 2, "Éva", kToday, 30);
        const QString after = schemaText(C) + loanRows();
        // A second upgrade on the current schema changes neither the schema nor the history.
        QVERIFY(Maintenance::UpgradeDatabase(C, {}, BoxTalk(nullptr)).done());
        QVERIFY(boxes.records.isEmpty());
        QCOMPARE(schemaText(C) + loanRows(), after);
    }

    // ------------------------------------------------------------ main window

    // The lending dialog offers earlier borrowers; the period of the settings gives the due date.
    void lendingFromTheMainWindow()
    {
        makeCatalogue(2);
        // Leaves one earlier borrower in the history, then closes C so the window opens its own
        // connection.
        LendItem(C, 2, "Kovács Péter", kToday, 0);
        TakeBackItem(C, 2, kToday);
        Database::close(C);
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        // With no settings file the period is 30 days.
        QCOMPARE(Beall.LoanDays, 30);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList offered;
        int matching = -1;
        // Runs when the input dialog named frm_InpStr appears: it records what the completer
        // offers, types a new name and confirms.
        whenShown("frm_InpStr", [&](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("Edit1");
            QCompleter* completer = edit->completer();
            QVERIFY(completer);
            for (int r = 0; r < completer->model()->rowCount(); ++r)
                offered << completer->model()->index(r, 0).data().toString();
            // The uppercase fragment lies inside "Kovács Péter" and still gives one match, so
            // completion ignores case and does not only match at the start.
            completer->setCompletionPrefix("PÉT");
            matching = completer->completionCount();
            QTest::keyClicks(edit, "Nagy Ilona");
            d->findChild<QPushButton*>("Button1")->click();
        });
        // Lends the current item, item 1, of the first view.
        w.action("aKolcsonad")->trigger();
        QCOMPARE(offered, QStringList{"Kovács Péter"});
        QCOMPARE(matching, 1);
        QCOMPARE(w.Tbl->value("kolcsonadva").toString(), QString("Nagy Ilona"));
        // The window lends as of today's date, not kToday, so the expected due date comes from the
        // current date too.
        QCOMPARE(w.Tbl->value("dat_visszakell").toDate(), QDate::currentDate().addDays(30));
        QCOMPARE(w.Tbl->value("az").toInt(), 1);
        DBGrid* g = w.grid(1);
        auto* delegate = qobject_cast<LentRowDelegate*>(g->itemDelegate());
        QVERIFY(delegate);
        // Row 0 of grid 1 is painted blue: lent and not yet due.
        QCOMPARE(delegate->colorsFor(g->model()->index(0, 1), false).text, kBlue);

        boxes.records.clear();
        w.action("aVisszavesz")->trigger();
        // Taking back asks for confirmation once; the recorded answer lets it go ahead.
        QCOMPARE(boxes.texts(), QStringList{"Valóban visszaveszed a tételt?"});
        QCOMPARE(w.Tbl->value("polcon").toBool(), true);
        QCOMPARE(w.Tbl->value("dat_vissza").toDate(), QDate::currentDate());
        QVERIFY(w.Tbl->isNull("dat_visszakell"));
        w.close();
        QSettings s(ini(), QSettings::IniFormat);
        QVERIFY(!s.contains("Defaults/KolcsonNapok")); // a default nobody chose is not written
    }

    // A period of 0 in the settings file: lending changes only what it always did.
    void zeroPeriodKeepsTheItemFields()
    {
        // A settings file choosing a period of 0.
        writeIni("[Defaults]\nKolcsonNapok=0\n");
        makeCatalogue(1);
        Database::close(C);
        MessageRecorder boxes;
        ModalAnswers inputs;
        // Answers every input box with Béla, without showing a dialog.
        AnswerInputBox(inputs, [](const QString&, const QString&, const QString&, bool) {
            return std::optional<QString>(QString("Béla"));
        });
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(Beall.LoanDays, 0);
            w.action("aKolcsonad")->trigger();
            QCOMPARE(w.Tbl->value("polcon").toBool(), false);
            QCOMPARE(w.Tbl->value("datum").toDate(), QDate::currentDate());
            for (const char* f : {"dat_kiadva", "dat_visszakell", "dat_vissza"})
                QVERIFY2(w.Tbl->isNull(f), f);
            QCOMPARE(w.Tbl->value("kolcsonzes").toInt(), 0);
            w.close();
        }
        QSettings s(ini(), QSettings::IniFormat);
        // The 0 the user chose stays written when the window closes.
        QCOMPARE(s.value("Defaults/KolcsonNapok").toString(), QString("0"));
    }

    // Another copy lends the item while this one asks for the name: the message, the other's loan shown.
    void otherCopyLendsFirst()
    {
        makeCatalogue(1);
        Database::close(C);
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        ModalAnswers inputs;
        // While the window waits for the name, another connection lends the same item, as another
        // running copy would.
        AnswerInputBox(inputs, [&](const QString&, const QString&, const QString&, bool) {
            Database::open(C, data());
            LendItem(C, 1, "Másik", QDate::currentDate(), 30);
            Database::close(C);
            return std::optional<QString>(QString("Béla"));
        });
        w.action("aKolcsonad")->trigger();
        // The confirmation, then the refusal from the database.
        QCOMPARE(boxes.texts(),
                 (QStringList{"Valóban kölcsönadod a tételt?", "Ez a tétel már ki lett adva."}));
        // The table is left in Browse state, not stuck in editing.
        QCOMPARE(w.Tbl->state(), Engine::Table::State::Browse);
        // The window shows the other copy's loan after the refusal.
        QCOMPARE(w.Tbl->value("kolcsonadva").toString(), QString("Másik"));
        QCOMPARE(
            Database::scalar(w.Database1.DatabaseName, "SELECT group_concat(nev) FROM kolcson").toString(),
            QString("Másik"));
    }

    void settingsWindowSetsThePeriod()
    {
        makeCatalogue(1);
        Database::close(C);
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            // Sets the period to 7 and accepts with Button1.
            whenShown("frm_Beallit", [](QDialog* d) {
                auto* spin = d->findChild<QSpinBox*>("SpinKolcsonNapok");
                QVERIFY(spin);
                QCOMPARE(spin->value(), 30);
                spin->setValue(7);
                d->findChild<QPushButton*>("Button1")->click();
            });
            w.action("aBeallit")->trigger();
            QCOMPARE(Beall.LoanDays, 7);
            // Sets 0 but closes with Button2, and the period stays 7.
            whenShown("frm_Beallit", [](QDialog* d) {
                d->findChild<QSpinBox*>("SpinKolcsonNapok")->setValue(0);
                d->findChild<QPushButton*>("Button2")->click();
            });
            w.action("aBeallit")->trigger();
            QCOMPARE(Beall.LoanDays, 7);
            w.close();
        }
        QSettings s(ini(), QSettings::IniFormat);
        // The accepted period is the one written to the settings file.
        QCOMPARE(s.value("Defaults/KolcsonNapok").toString(), QString("7"));
    }

    // ------------------------------------------------------------ loan log

    void logFiltersAndSorts()
    {
        makeCatalogue(6);
        const QDate today = QDate::currentDate();
        // Returned, overdue, due later, no due date, due today; one item deleted since.
        LendItem(C, 1, "Péter", today.addDays(-60), 30);
        TakeBackItem(C, 1, today.addDays(-40));
        LendItem(C, 2, "Ödön", today.addDays(-40), 30);
        LendItem(C, 3, "Oszkár", today.addDays(-2), 30);
        LendItem(C, 4, "ödön_b", today.addDays(-1), 0);
        LendItem(C, 5, "Csaba", today.addDays(-30), 30);
        LendItem(C, 6, "Cecília", today.addDays(-3), 30);
        // Item 6 keeps its history row after the item is deleted.
        Database::exec(C, "DELETE FROM konyv WHERE az = 6");

        Tfrm_KolcsonNaplo w({C, 0, QString(), {}});
        QVERIFY(w.requery());
        LoanLogModel* m = w.model();
        // Checks, as QtTest failures, that the model keeps the rules of Qt item models while it is
        // read and filtered.
        QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto column = [m](int c) {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, c).data().toString();
            return out;
        };
        // Newest first; the kind's view caption; a deleted item says so.
        QCOMPARE(column(LoanLogModel::Nev),
                 (QStringList{"ödön_b", "Oszkár", "Cecília", "Csaba", "Ödön", "Péter"}));
        // Item 4 is kind 4, whose view caption is CD-Video.
        QCOMPARE(m->index(0, LoanLogModel::Fajta).data().toString(), QString("CD-Video"));
        QCOMPARE(m->index(2, LoanLogModel::Cim).data().toString(), QString("(törölt tétel)"));
        QCOMPARE(m->index(5, LoanLogModel::Vissza).data().toString(),
                 today.addDays(-40).toString("yyyy.MM.dd"));
        // Row 4 (Ödön, due ten days ago) is red, row 1 (Oszkár, due in 28 days) is blue, and the
        // returned loan of row 5 has no colour.
        QCOMPARE(m->index(4, 0).data(Qt::ForegroundRole).value<QColor>(), kRed);
        QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), kBlue);
        QVERIFY(!m->index(5, 0).data(Qt::ForegroundRole).isValid());

        auto* combo = w.findChild<QComboBox*>("ComboBox1");
        // The second filter hides the one returned loan, leaving 5 rows.
        combo->setCurrentIndex(1);
        QCOMPARE(m->rowCount(), 5);
        // ödön_b has no due date, Csaba is due today (-30 + 30) and Ödön was due ten days ago;
        // Cecília, due in 27 days, is left out.
        combo->setCurrentIndex(2); // overdue: past or today's due date, or none
        QCOMPARE(column(LoanLogModel::Nev), (QStringList{"ödön_b", "Csaba", "Ödön"}));
        combo->setCurrentIndex(0);

        auto* edit = w.findChild<QLineEdit*>("Edit1");
        // The uppercase text finds both Ödön and ödön_b, so the name filter ignores case for
        // accented letters as well.
        QTest::keyClicks(edit, QString::fromUtf8("ÖDÖN"));
        QCOMPARE(column(LoanLogModel::Nev), (QStringList{"ödön_b", "Ödön"}));
        // The underscore matches only the name that contains one; it is not taken as a wildcard.
        edit->setText("_");
        QCOMPARE(column(LoanLogModel::Nev), QStringList{"ödön_b"});
        edit->clear();

        // Hungarian order: cs after c, ö after o; a second click turns it round.
        auto* header = w.findChild<QTableView*>("Grid1")->horizontalHeader();
        // Sorting by name puts Cecília before Csaba and Oszkár before Ödön.
        w.Grid1TitleClick(LoanLogModel::Nev);
        QCOMPARE(column(LoanLogModel::Nev),
                 (QStringList{"Cecília", "Csaba", "Oszkár", "Ödön", "ödön_b", "Péter"}));
        QCOMPARE(header->sortIndicatorSection(), int(LoanLogModel::Nev));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A second click on the same column sorts descending, so Péter comes first.
        w.Grid1TitleClick(LoanLogModel::Nev);
        QCOMPARE(column(LoanLogModel::Nev).first(), QString("Péter"));
        // A missing due date sorts before every date.
        w.Grid1TitleClick(LoanLogModel::Visszakell);
        QCOMPARE(column(LoanLogModel::Nev).first(), QString("ödön_b")); // no due date first

        // A deleted item cannot be jumped to.
        MessageRecorder boxes;
        // Sorting by title puts the deleted item's row first, and the jump then works on it.
        w.Grid1TitleClick(LoanLogModel::Cim);
        QCOMPARE(column(LoanLogModel::Nev).first(), QString("Cecília"));
        w.aUgrasExecute();
        QCOMPARE(boxes.texts(), QStringList{"Ez a tétel már nincs a katalógusban."});
        QCOMPARE(w.chosenAz(), 0);
    }

    // Enter on a loan shows its item in the main window, in its own kind's view; the window's place is kept.
    void logJumpsToTheItem()
    {
        makeCatalogue(4);
        // Item 3 is kind 3. Item 1 has two loans, Éva's closed and Gizi's open.
        LendItem(C, 3, "Béla", kToday, 30);
        LendItem(C, 1, "Éva", kToday.addDays(1), 30);
        TakeBackItem(C, 1, kToday.addDays(2));
        LendItem(C, 1, "Gizi", kToday.addDays(3), 30);
        Database::close(C);
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window starts in the view of kind 1.
        QCOMPARE(w.currentKind(), 1);

        QStringList listed;
        whenShown("frm_KolcsonNaplo", [&](QDialog* d) {
            auto* grid = d->findChild<QTableView*>("Grid1");
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                listed << grid->model()->index(r, LoanLogModel::Nev).data().toString();
            grid->setFocus();
            // Selects Béla's loan and presses Return; the dialog is moved first so a position gets
            // saved.
            grid->setCurrentIndex(grid->model()->index(listed.indexOf("Béla"), 0));
            d->move(40, 50);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        w.action("aKolcsonNaplo")->trigger();
        // Newest first: Gizi on day 3, Éva on day 1, Béla on day 0.
        QCOMPARE(listed, (QStringList{"Gizi", "Éva", "Béla"}));
        // The jump switched to kind 3's view, on item 3.
        QCOMPARE(w.currentKind(), 3);
        QCOMPARE(w.Tbl->value("az").toInt(), 3);
        QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('|')));
        QSettings s(ini(), QSettings::IniFormat);
        // The log window's place is written under its own name when it closes.
        QVERIFY(s.contains("frm_KolcsonNaplo/Left"));
        QVERIFY(s.contains("frm_KolcsonNaplo/Width"));

        // The item's own history: only its loans, a double click jumps back to it.
        w.action("aKonyvek")->trigger();
        // After the action the table must be able to find item 1 again.
        QVERIFY(w.Tbl->locate("az", 1));
        listed.clear();
        QString caption;
        whenShown("frm_KolcsonNaplo", [&](QDialog* d) {
            caption = d->windowTitle();
            auto* grid = d->findChild<QTableView*>("Grid1");
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                listed << grid->model()->index(r, LoanLogModel::Nev).data().toString();
            d->findChild<QPushButton*>("btnBezar")->click();
        });
        w.action("aTetelKolcsonei")->trigger();
        // The caption names the item by its title.
        QCOMPARE(caption, QString("A tétel kölcsönzései: Tétel 1"));
        // Only item 1's two loans; Béla's loan of item 3 is left out.
        QCOMPARE(listed, (QStringList{"Gizi", "Éva"}));
        QCOMPARE(w.Tbl->value("az").toInt(), 1);
    }

    // A long history is read as it is shown; every row still comes in its place, also past a block's end.
    void logReadsLongHistories()
    {
        makeCatalogue(3);
        QStringList names;
        for (int i = 0; i < 150; ++i) {
            // Name i is 149 - i, padded to three digits: i = 0 gives "Név 149". The lending dates
            // fall with i, so newest-first order is insertion order and row r holds names[r].
            names << QString("Név %1").arg(149 - i, 3, 10, QChar('0'));
            Database::exec(
                C, "INSERT INTO kolcson (tetel, nev, kiadva) VALUES (:t, :n, :k)",
                {{":t", 1 + i % 3}, {":n", names.last()}, {":k", kToday.addDays(-i).toString(Qt::ISODate)}});
        }
        Tfrm_KolcsonNaplo w({C, 0, QString(), {}});
        QVERIFY(w.requery());
        QCOMPARE(w.model()->rowCount(), 150);
        // Rows read out of order: the last, the first, and 63 and 64 on either side of one
        // boundary.
        for (int r : {149, 0, 64, 63, 100}) {
            QCOMPARE(w.model()->index(r, LoanLogModel::Nev).data().toString(), names.at(r));
            QCOMPARE(w.model()->index(r, LoanLogModel::Cim).data().toString(),
                     QString("Tétel %1").arg(1 + r % 3));
        }
        // Sorting by name ascending gives "Név 000" to "Név 149", the reverse of the insertion
        // order.
        w.Grid1TitleClick(LoanLogModel::Nev);
        std::reverse(names.begin(), names.end());
        QStringList got;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            got << w.model()->index(r, LoanLogModel::Nev).data().toString();
        QCOMPARE(got, names);
    }

    void logWidgetsHaveNames()
    {
        // No items and no loans: an empty log.
        makeCatalogue(0);
        Tfrm_KolcsonNaplo w({C, 0, QString(), {}});
        QVERIFY(w.requery());
        for (QWidget* child : w.findChildren<QWidget*>()) {
            // Only the window's direct children must carry object names.
            if (child->parent() != &w)
                continue;
            QVERIFY2(!child->objectName().isEmpty(), child->metaObject()->className());
        }
        QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QString("0 kölcsönzés"));
        // With no rows there is nothing to jump to.
        QVERIFY(!w.findChild<QPushButton*>("btnUgras")->isEnabled());
    }
};

int main(int argc, char** argv)
{
    // Child mode for killedChangeLeavesNothing: exactly one of the two flags plus a data folder,
    // run without a GUI application.
    if (argc == 3 &&
        (qstrcmp(argv[1], "--lend-and-wait") == 0 || qstrcmp(argv[1], "--takeback-and-wait") == 0)) {
        QCoreApplication app(argc, argv);
        return changeAndWait(QString::fromLatin1(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    // Fixes the DPI at 96 so widget sizes and positions do not depend on the machine's screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLoans tc;
    // Sets the source path that QTest uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_loans.moc"
