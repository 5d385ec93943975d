/*
 * Tests the maintenance program's workers and its window: upgrading an old catalogue to the
 * current schema, changing one field's type, rebuilding indexes, importing folders of Paradox
 * table files, the folder and server locks, and copying a local catalogue to a server. Helpers at
 * the top build local databases from local SQL on the connection C, fill them with rows, and turn
 * a database into text (dump, indexText, rowsOf) so a test can show that a step changed nothing or
 * changed just what it should. Each test makes a fresh folder below the temporary home, and
 * cleanup closes C, clears the server password variable, removes the settings file and resets the
 * folder lookups before the next test. Tests read the boxes a step showed from a MessageRecorder
 * and give its answers list as the user's replies; ModalAnswers stands in for the code-page
 * dialog. Server tests skip when no test server is set, and main doubles as a child process that
 * rebuilds indexes and waits to be killed.
 */
#include "common/appinit.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/folderuse.h"
#include "engine/serveruse.h"
#include "maintenance/codepagechoice.h"
#include "maintenance/indexrebuild.h"
#include "tests/support/foreignfile.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testengines.h"
#include "tests/support/testhome.h"
#include "tests/support/testserver.h"
#ifdef LEROVANI_WITH_OLDCATALOG
#include "tests/paradox/oldcatalog.h"
#endif
#include "engine/oslock.h"
#include "engine/table.h"
#include "maintenance/paradox/paradoxcodepage.h"
#include "maintenance/paradoxchange.h"
#include "maintenance/paradoximport.h"
#include "maintenance/transfer.h"
#include "maintenance/updmain.h"
#include "maintenance/upgrade.h"
#include "schema/schema.h"
#include "tests/maintenance/oldparadoxcatalog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

using Engine::Database;
using Engine::DbError;

namespace {

// Answers the code-page question: choose gets the table file and the header's code page and
// returns the page to pick, 0 to cancel.
void answerCodePage(ModalAnswers& answers, std::function<int(const QString& file, int header)> choose)
{
    // Registers a handler under the dialog's object name; it reads the table file and the header's
    // code page from the dialog's properties and returns the dialog result instead of a user's
    // click.
    answers.on(QStringLiteral("CodePageDialog"), [choose](QDialog& d) {
        // choose is captured by value, so the handler stays valid after answerCodePage returns;
        // whatever choose itself captures by reference must still live when the dialog comes up.
        const int page = choose(d.property(Maintenance::CodePageTableProperty).toString(),
                                d.property(Maintenance::CodePageHeaderProperty).toInt());
        // Zero from choose rejects the dialog, the path importCodePageCancelled takes to cancel
        // one table.
        if (page == 0)
            return int(QDialog::Rejected);
        // The chosen page goes back as its display name in the input dialog's text, the same form
        // a user's pick would have, so the reading side needs no test-only path.
        static_cast<QInputDialog&>(d).setTextValue(Maintenance::ParadoxCodePage::displayName(page));
        return int(QDialog::Accepted);
    });
}

} // namespace
using Engine::FieldInfo;
using Engine::FieldType;
using Maintenance::Progress;

namespace {

// Name of the connection every helper below works on; tests open it on their folder and cleanup
// closes it after each test.
const QString C = QStringLiteral("t");

// Local SQL type of a schema field: a field of Unknown type is declared BLOB, every other type
// goes through Engine::localDeclaration with its size.
QString localType(const FieldInfo& f)
{
    return f.type == FieldType::Unknown ? QStringLiteral("BLOB") : Engine::localDeclaration(f.type, f.size);
}

// konyv in local SQL: the current fields less some, with some types replaced.
QString konyvSql(const QStringList& without, const QMap<QString, QString>& types = {}, bool keyed = true)
{
    // Builds one column definition per current konyv field, in schema order, so the column order
    // of an old database matches the current one.
    QStringList defs;
    for (const FieldInfo& f : Schema::konyvFields())
        if (!without.contains(f.name))
            defs.append(f.name + QLatin1Char(' ') + types.value(f.name, localType(f)));
    // With keyed false konyv has no primary key, so az is a plain column that can hold duplicates
    // and rows need not lie in az order, which the duplicate-az rebuild row and
    // upgradeNumbersInAzOrderNotStorageOrder depend on.
    if (keyed)
        defs.append(QStringLiteral("PRIMARY KEY (az)"));
    // Example: konyvSql({"sorszam"}) gives every current field but sorszam, each with its schema
    // type, and PRIMARY KEY (az) at the end.
    return QStringLiteral("CREATE TABLE konyv (%1)").arg(defs.join(QStringLiteral(", ")));
}

// Every field after lista, and szoveg: what an early version did not have yet.
QStringList newerFields()
{
    // szoveg is listed first by hand; the loop then adds each field that comes after lista in the
    // schema.
    QStringList out{QStringLiteral("szoveg")};
    bool after = false;
    for (const FieldInfo& f : Schema::konyvFields()) {
        // The name is added before the flag can turn on, so lista itself stays out: for fields a,
        // lista, b, c the result is szoveg, b, c.
        if (after)
            out.append(f.name);
        if (f.name == QLatin1String("lista"))
            after = true;
    }
    // Used as the without list of konyvSql, it gives the konyv of an early version, to which the
    // upgrade must add these fields.
    return out;
}

QStringList lookupTables()
{
    QStringList sql;
    // Six lookup tables of one shape: for "kiado" the statement is CREATE TABLE kiado (kiado
    // AUTOINC, kiado_nev CHAR(50), tip INT, PRIMARY KEY (kiado)).
    for (const char* t : {"kiado", "targykor", "mufaj", "prgtipus", "minoseg", "szerzo"})
        sql.append(QStringLiteral("CREATE TABLE %1 (%1 AUTOINC, %1_nev CHAR(50), tip INT, PRIMARY KEY (%1))")
                       .arg(QString::fromLatin1(t)));
    // tipus has no tip column and a shorter name field, unlike the six above.
    sql.append(QStringLiteral("CREATE TABLE tipus (tipus AUTOINC, tipus_nev CHAR(30), PRIMARY KEY (tipus))"));
    // megj is keyed on two fields, konyv and doknev, the key rebuildGivesMegjItsTwoFieldKey
    // restores.
    sql.append(
        QStringLiteral("CREATE TABLE megj (konyv INT, doknev CHAR(255), doknev_rovid CHAR(100), datum DATE, "
                       "PRIMARY KEY (konyv, doknev))"));
    // Tests remove entries from this list by their text to leave tables out, so each statement
    // must keep its table name in the form "CREATE TABLE name ".
    return sql;
}

void exec(const QString& sql, const QVariantMap& params = {})
{
    // A failing statement throws DbError, which the tests use through QVERIFY_THROWS_EXCEPTION to
    // prove keys still refuse duplicates.
    Database::exec(C, sql, params);
}

// Kinds 1..8, two publishers and four items of several kinds whose az are not in insertion order.
void fillOldRows(bool withLista = true)
{
    // Inserted in order through the AUTOINC key, the eight kinds get keys 1 to 8, so the upgrade's
    // added kind must get 9.
    const char* kinds[] = {"Könyvek", "CD-Programok", "CD-Zene",     "CD-Video",
                           "Bakelit", "VHS",          "Hangkazetta", "DVD"};
    // Each name is bound as a parameter, so the accented letters reach the database as UTF-8 text.
    for (const char* k : kinds)
        exec(QStringLiteral("INSERT INTO tipus (tipus_nev) VALUES (:n)"), {{":n", QString::fromUtf8(k)}});
    // In this order the first publisher gets kiado 1 and the second kiado 2; an item with kiado 0
    // matches neither.
    exec(QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES ('Móra', 1)"));
    exec(QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES ('Európa', 1)"));
    struct Item
    {
        int az, tipus, kiado;
        const char* cim;
    };
    // The az values 9, 2, 5, 7 go in out of key order so storage order differs from az order; item
    // 5 has kiado 0 to test the empty publisher name, and tipus values span kinds 1, 2 and 3.
    for (const Item& it : {Item{9, 3, 1, "Zene"}, Item{2, 1, 1, "Egri csillagok"},
                           Item{5, 1, 0, "Nincs kiadója"}, Item{7, 2, 2, "Program"}}) {
        QVariantMap p{{":az", it.az},
                      {":tipus", it.tipus},
                      {":kiado", it.kiado},
                      {":cim", QString::fromUtf8(it.cim)},
                      {":tartalom", QStringLiteral("Tartalom %1 őű").arg(it.az)}};
        // Without lista the table has no such column, so the insert must not name it.
        if (withLista) {
            // The list text carries a CR LF line break, which upgradeEdgeCases checks survives the
            // upgrade unchanged.
            p.insert(":lista", QStringLiteral("első\r\nmásodik %1").arg(it.az));
            exec(QStringLiteral(
                     "INSERT INTO konyv (az, tipus, cim, kiado, tartalom, lista, kotetszam, polcon) "
                     "VALUES (:az, :tipus, :cim, :kiado, :tartalom, :lista, 1, 1)"),
                 p);
        } else {
            exec(QStringLiteral("INSERT INTO konyv (az, tipus, cim, kiado, tartalom, kotetszam, polcon) "
                                "VALUES (:az, :tipus, :cim, :kiado, :tartalom, 1, 1)"),
                 p);
        }
    }
}

// Returns the first column of the first row as text, or a placeholder when the query fails or
// gives no rows, so a wrong query shows up as a failed comparison and not as an exception.
QString scalarText(const QString& sql)
{
    QSqlQuery q(Database::handle(C));
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<no result>");
    return q.value(0).toString();
}

// The whole database as text: schema, then every row of every table with the storage classes.
QString dump(const QString& connection)
{
    QStringList out;
    QStringList tables;
    QSqlQuery q(Database::handle(connection));
    // Ordering by type and name makes two dumps of the same database compare equal; the sql column
    // makes any change to declared types, keys or indexes show.
    q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next()) {
        out.append(QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString()));
        // Only tables are read for rows; indexes and other objects appear through their definition
        // line alone.
        if (q.value(0).toString() == QLatin1String("table"))
            tables.append(q.value(1).toString());
    }
    for (const QString& t : tables) {
        QSqlQuery rows(Database::handle(connection));
        // Rows are read in rowid order, so a step that rewrote a table with its rows in another
        // order also changes the dump.
        rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        while (rows.next()) {
            QStringList v;
            // Each value carries its QVariant type name, so text "42" and integer 42 differ, and
            // NULL is told apart from empty text.
            for (int i = 0; i < rows.record().count(); ++i)
                v.append(rows.isNull(i)
                             ? QStringLiteral("NULL")
                             : QStringLiteral("%1:%2").arg(QString::fromLatin1(rows.value(i).typeName()),
                                                           rows.value(i).toString()));
            // One line per row, prefixed with the table name: for example
            // kiado=qlonglong:1,QString:name,qlonglong:1.
            out.append(t + QLatin1Char('=') + v.join(QLatin1Char(',')));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Opens the folder on its own connection and closes it again, so the connection C and its state
// are left as they were.
QString dumpFolder(const QString& folder)
{
    const QString conn = QStringLiteral("dump");
    Database::open(conn, folder);
    const QString d = dump(conn);
    Database::close(conn);
    return d;
}

// Only named entries are kept, and the list is sorted so the comparison does not depend on the
// order Database::indexes gives.
QStringList indexNames(const QString& connection, const QString& table)
{
    QStringList out;
    for (const Engine::IndexInfo& ix : Database::indexes(connection, table))
        if (!ix.name.isEmpty())
            out.append(ix.name);
    out.sort();
    return out;
}

// Every index of table with its fields and uniqueness, the key included.
QString indexText(const QString& connection, const QString& table)
{
    QStringList out;
    for (const Engine::IndexInfo& ix : Database::indexes(connection, table))
        out.append(QStringLiteral("%1(%2)%3").arg(ix.name, ix.fields.join(','), ix.unique ? "u" : ""));
    out.sort();
    return out.join(' ');
}

// The schema's index names for a table, sorted like indexNames so the two lists compare directly;
// the table must be in the schema, as the result of Schema::table is dereferenced.
QStringList schemaIndexNames(const QString& table)
{
    QStringList out;
    for (const Schema::IndexDef& ix : Schema::table(table)->indexes)
        out.append(ix.name);
    out.sort();
    return out;
}

// Checksums of every file below folder, by relative path.
QMap<QString, QByteArray> checksums(const QString& folder)
{
    // Keys are paths relative to folder, values SHA-256 of the content; tests use the map to prove
    // the source files were not touched and to count the files a step added.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(folder).relativeFilePath(path),
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

// Records every call of the Progress callbacks it hands out: each maximum set, the number of steps
// and each status text.
struct ProgressLog
{
    QList<int> maxima;
    int steps = 0;
    QStringList statuses;
    // The callbacks capture this, so the log must outlive every use of the Progress it returns;
    // tests keep it in the same scope as the worker call.
    Progress progress()
    {
        Progress p;
        p.setMaximum = [this](int m) { maxima.append(m); };
        p.step = [this] { ++steps; };
        p.status = [this](const QString& s) { statuses.append(s); };
        return p;
    }
};

// The texts of the recorded messages of one kind, in the order they were told.
QStringList textsOf(const MessageRecorder& rec, MsgKind kind)
{
    QStringList out;
    for (const MsgRecord& r : rec.records)
        if (r.kind == kind)
            out.append(r.text);
    return out;
}

// Path of a fixture below the shared fixtures' paradox folder.
QString fixture(const QString& relative)
{
    return SharedFixture(QStringLiteral("paradox/") + relative);
}

bool copyFile(const QString& from, const QString& toFolder)
{
    // Copies under the same file name into toFolder; QFile::copy does not overwrite, so a second
    // copy of the same name fails the QVERIFY around it.
    return QFile::copy(from, QDir(toFolder).filePath(QFileInfo(from).fileName()));
}

// The workers run as the window runs them: the questions and the ending in message boxes.
Maintenance::UpgradeResult upgrade(const Progress& progress = {})
{
    // BoxTalk(nullptr) asks its questions in message boxes without a parent window, and
    // TellUpgradeEnding then tells the ending; tests that count the worker's own boxes apart from
    // the ending call the two separately instead.
    const Maintenance::UpgradeResult result = Maintenance::UpgradeDatabase(C, progress, BoxTalk(nullptr));
    TellUpgradeEnding(result, nullptr);
    return result;
}

Maintenance::ImportResult importFolder(const QString& folder)
{
    // Same as upgrade above for the folder import: the worker's questions first, then the ending
    // told by TellImportEnding.
    const Maintenance::ImportResult result = Maintenance::ImportParadoxFolder(folder, {}, BoxTalk(nullptr));
    TellImportEnding(result, nullptr);
    return result;
}

} // namespace

// Holds the temporary home all folders are made below and a counter that names each new folder.
class TestMaintenance : public QObject
{
    Q_OBJECT

    TemporaryHome m_tmp;
    // Counts folders made so far, giving db1, db2 and so on; it is never reset, so every data row
    // of every test gets a folder of its own.
    int m_folders = 0;

    QString newFolder()
    {
        // The folder is made at once, and an existing folder of that name would simply be reused.
        const QString path = m_tmp.filePath(QStringLiteral("db%1").arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }
    // A new database folder built with local SQL; the connection C stays open on it.
    QString makeDatabase(const QStringList& statements)
    {
        const QString folder = newFolder();
        // CreateIfMissing gives the empty folder a new database file; C stays open afterwards, as
        // the helpers that fill rows write through it.
        Database::open(C, folder, Database::OpenMode::CreateIfMissing);
        for (const QString& s : statements)
            exec(s);
        return folder;
    }
    // An early version's database: the lookup tables and a konyv without the newer fields, with az
    // as AUTOINC and tartalom and lista as MEMO, filled with the rows of fillOldRows.
    QString makeOldDatabase(bool withLista = true)
    {
        QStringList without = newerFields();
        QMap<QString, QString> types{{"az", "AUTOINC"}, {"tartalom", "MEMO"}, {"lista", "MEMO"}};
        // withLista false also leaves out lista, an even earlier layout that
        // upgradeAddsMissingLista starts from.
        if (!withLista)
            without.append(QStringLiteral("lista"));
        const QString folder = makeDatabase(lookupTables() << konyvSql(without, types));
        fillOldRows(withLista);
        return folder;
    }
    QString makeCurrentDatabase()
    {
        const QString folder = newFolder();
        // The empty folder newFolder made is taken away again, file first and then the directory,
        // so that Schema::createDatabase gets a folder that does not exist yet.
        QFile::remove(Database::filePath(folder));
        QDir().rmdir(folder);
        // Builds the whole current schema, so the tests that start here see every table, key and
        // index as the schema defines them.
        Schema::createDatabase(folder);
        Database::open(C, folder);
        return folder;
    }

    // Writes the settings file that names a server and a folder, and puts the password in the
    // environment; defined with the server tests.
    void useServerSettings(const Engine::ServerSettings& server, const QString& folder);

private slots:
    void initTestCase();
    void cleanup();

    void upgradeEdgeCases_data();
    void upgradeEdgeCases();
    void upgradeNumbersInAzOrderNotStorageOrder();
    void upgradeGivesTheCatalogueSchema();
    void upgradeTwiceChangesNothing();
    void upgradeCurrentDatabaseChangesNothing();
    void upgradeProgress();
    void upgradeAddsMissingLista();
    void upgradeStopsWhenTipusInsertFails();
    void upgradeStopsWithoutAz();
    void upgradeLongMemoAsksFirst_data();
    void upgradeLongMemoAsksFirst();

    void changeAutoIncToIntegerKeepsValuesKeyAndIndexes();
    void changeMemoToTextKeepsRowsAndColumns();
    void changeConversions_data();
    void changeConversions();
    void impossibleChangeChangesNothing_data();
    void impossibleChangeChangesNothing();

    void rebuild_data();
    void rebuild();
    void rebuildGivesMegjItsTwoFieldKey();
    void rebuildSkipsTablesWhileCatalogueRuns();
    void rebuildStoppedInsideATableKeepsItsOldIndexes_data();
    void rebuildStoppedInsideATableKeepsItsOldIndexes();
    void rebuildKilledKeepsEveryTableWhole();

    void importSharedFixtures_data();
    void importSharedFixtures();
    void importBadInput_data();
    void importBadInput();
    void importNothingReadableKeepsNothing();
    void importCodePageCancelled();

    void windowLayout();
    void windowSettingsFile();
    void windowMissingFolder_data();
    void windowMissingFolder();
    void windowForeignFileLeftByteForByte_data();
    void windowForeignFileLeftByteForByte();
    void windowUpgradeAndRebuild();
    void windowCatalogueRunning();
    void presenceFilesOfEndedCopiesAreStale();
    void windowUpgradeEndingsAreTold_data();
    void windowUpgradeEndingsAreTold();
    void upgradeCreatesMissingTables_data();
    void upgradeCreatesMissingTables();
    void windowParadoxCatalogue();
    void windowOldCatalogFixture_data();
    void windowOldCatalogFixture();
    void windowCloses();

    void serverUseLocksOutMaintenance();
    void rebuildOnBothEngines_data();
    void rebuildOnBothEngines();
    void rebuildRefusedWhileCatalogueInUse_data();
    void rebuildRefusedWhileCatalogueInUse();
    void upgradeOnBothEngines_data();
    void upgradeOnBothEngines();
    void transferCopiesEveryRow();
    void transferRefusesNonEmptyTarget_data();
    void transferRefusesNonEmptyTarget();
    void transferFailureLeavesNothing_data();
    void transferFailureLeavesNothing();
    void transferCutsLongTextsWhenAllowed();
    void windowOnServerCatalogue();
    void windowTransfer_data();
    void windowTransfer();
    void windowTransferWithoutServer();
    void cleanupTestCase();
};

void TestMaintenance::initTestCase()
{
    // The temporary home must exist before any folder can be made below it.
    QVERIFY(m_tmp.isValid());
    // Test mode sends QStandardPaths to test locations, so the run does not read or write the
    // user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // The folder exe below the temporary home becomes the program folder, the place where
    // windowSettingsFile and useServerSettings write the settings file.
    QDir().mkpath(m_tmp.useAsProgramFolder(QStringLiteral("exe")));
}

void TestMaintenance::cleanupTestCase()
{
    // Drops the server databases the tests made, so the next run starts from empty targets.
    QVERIFY(DropServerDatabases());
}

void TestMaintenance::cleanup()
{
    // Each line undoes what a test may have left: C open, the password set by useServerSettings,
    // the settings file and the folder lookups cached from it.
    Database::close(C);
    qunsetenv("PGPASSWORD");
    QFile::remove(IniFileName());
    ResetFolders();
}

// ---------------------------------------------------------------- upgrade

void TestMaintenance::upgradeEdgeCases_data()
{
    // Each row runs one query after upgrading makeOldDatabase and compares its scalar text.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // sorszam follows az order, not insertion order: the items went in as 9, 2, 5, 7 and must be
    // numbered 2:1, 5:2, 7:3, 9:4.
    QTest::newRow("sorszam numbers all kinds in az order")
        << "SELECT group_concat(az || ':' || sorszam, ',') FROM (SELECT az, sorszam FROM konyv ORDER BY az)"
        << "2:1,5:2,7:3,9:4";
    QTest::newRow("torolve is N in every row") << "SELECT count(*) FROM konyv WHERE torolve = 'N'"
                                               << "4";
    QTest::newRow("ar is 0 in every row") << "SELECT count(*) FROM konyv WHERE ar = 0"
                                          << "4";
    QTest::newRow("sorozat is 0 in every row") << "SELECT count(*) FROM konyv WHERE sorozat = 0"
                                               << "4";
    // kiado_nev is filled from kiado by key: items 2 and 9 have kiado 1, item 7 has kiado 2, and
    // item 5 with kiado 0 gets an empty name.
    QTest::newRow("kiado_nev filled, key 0 gives empty")
        << "SELECT group_concat(az || '=' || ifnull(kiado_nev, ''), ';') FROM (SELECT * FROM konyv ORDER BY "
           "az)"
        << "2=Móra;5=;7=Európa;9=Móra";
    // polc was added by a later step, so every item has no shelf key and an empty shelf name.
    QTest::newRow("polc added later: key and name empty")
        << "SELECT count(*) FROM konyv WHERE polc IS NULL AND ifnull(polc_nev, '') = ''"
        << "4";
    QTest::newRow("sorozat_nev stays empty") << "SELECT count(*) FROM konyv WHERE sorozat_nev IS NULL"
                                             << "4";
    // tipus held keys 1 to 8 from fillOldRows, so the added kind must get 9.
    QTest::newRow("Kotta added with key 9")
        << "SELECT group_concat(tipus) FROM tipus WHERE tipus_nev = 'Kotta'"
        << "9";
    // Written as count:min(leltszam):min(leltszammaszk): one row, with 0 and a mask of seven
    // zeros.
    QTest::newRow("beallit has its one row")
        << "SELECT count(*) || ':' || min(leltszam) || ':' || min(leltszammaszk) FROM beallit"
        << "1:0:0000000";
    // The four tables an early version lacked, listed in name order so the comparison is fixed.
    QTest::newRow("missing tables created")
        << "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
           "('beallit', 'polc', 'sorozat', 'szakjel') ORDER BY name)"
        << "beallit,polc,sorozat,szakjel";
    QTest::newRow("az values kept") << "SELECT group_concat(az) FROM (SELECT az FROM konyv ORDER BY az)"
                                    << "2,5,7,9";
    // The memo's text stays stored as text, with its accented letters, after tartalom changes
    // type.
    QTest::newRow("memo text kept as text")
        << "SELECT typeof(tartalom) || ':' || tartalom FROM konyv WHERE az = 5"
        << "text:Tartalom 5 őű";
    QTest::newRow("list lines kept") << "SELECT lista FROM konyv WHERE az = 7"
                                     << "első\r\nmásodik 7";
    // RETURNING gives the key of the new row; 1 shows polc is empty and numbers its rows from 1.
    QTest::newRow("new polc table numbers its rows")
        << "INSERT INTO polc (polc_nev) VALUES ('A1') RETURNING polc"
        << "1";
}

void TestMaintenance::upgradeEdgeCases()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    // The database is built before the recorder starts, so only boxes of the upgrade itself are
    // recorded.
    makeOldDatabase();
    MessageRecorder rec;
    QVERIFY2(upgrade().done(), qPrintable(rec.texts().join('\n')));
    // A good old database must upgrade without any question or message.
    QVERIFY2(rec.records.isEmpty(), qPrintable(rec.texts().join('\n')));
    QCOMPARE(scalarText(query), expected);
}

void TestMaintenance::upgradeNumbersInAzOrderNotStorageOrder()
{
    // az as a plain field: the rows lie in the file in another order than their keys.
    makeDatabase(lookupTables() << konyvSql(newerFields(), {}, false));
    // Inserted as 40, 10, 30, 20, with tipus az / 10 giving kinds 4, 1, 3, 2.
    for (int az : {40, 10, 30, 20})
        exec("INSERT INTO konyv (az, tipus) VALUES (:az, :t)", {{":az", az}, {":t", az / 10}});
    MessageRecorder rec;
    QVERIFY(upgrade().done());
    // Read back in storage order, each item's sorszam is its rank by az: 40 is 4th, 10 1st, 30
    // 3rd, 20 2nd.
    QCOMPARE(
        scalarText("SELECT group_concat(az || ':' || sorszam, ',') FROM (SELECT az, sorszam FROM konyv ORDER "
                   "BY rowid)"),
        QStringLiteral("40:4,10:1,30:3,20:2"));
}

void TestMaintenance::upgradeGivesTheCatalogueSchema()
{
    makeOldDatabase();
    MessageRecorder rec;
    QVERIFY(upgrade().done());

    // The catalogue binds konyv with exactly these types; opening fails on any other.
    Engine::Table tbl(C);
    tbl.setTableName(QStringLiteral("konyv.DB"));
    tbl.setFieldDefs(Schema::konyvFields());
    tbl.open();
    // All four items of fillOldRows are there.
    QCOMPARE(tbl.recordCount(), 4);
    for (const QString& name : {QStringLiteral("tartalom"), QStringLiteral("lista")}) {
        const FieldInfo f = tbl.field(name);
        // Both memo fields of the early version are now text of 255 characters, the type the
        // catalogue binds.
        QCOMPARE(int(f.type), int(FieldType::String));
        QCOMPARE(f.size, 255);
    }
    // az is no longer AUTOINC but Integer, and it stays the key.
    QCOMPARE(int(tbl.field("az").type), int(FieldType::Integer));
    QCOMPARE(Database::primaryKey(C, "konyv"), QStringList{"az"});
    tbl.close();
    // az is still the first column, so the field order the catalogue binds is kept.
    QCOMPARE(Database::fields(C, "konyv").first().name, QStringLiteral("az"));

    // Every schema table must exist and open with its own schema field definitions, the same check
    // as for konyv above.
    for (const Schema::TableDef& t : Schema::tables()) {
        QVERIFY2(Database::hasTable(C, t.name), qPrintable(t.name));
        Engine::Table other(C);
        other.setTableName(t.name);
        QList<FieldInfo> defs;
        for (const Schema::FieldDef& f : t.fields)
            defs.append({f.name, f.type, f.size, false});
        other.setFieldDefs(defs);
        other.open();
    }
}

void TestMaintenance::upgradeTwiceChangesNothing()
{
    makeOldDatabase();
    MessageRecorder rec;
    QVERIFY(upgrade().done());
    // The dump after the first upgrade is the reference the second run must leave untouched.
    const QString first = dump(C);
    QVERIFY(upgrade().done());
    QCOMPARE(dump(C), first);
    QVERIFY(rec.records.isEmpty());
    // The added kind exists once, so the second run did not insert it again.
    QCOMPARE(scalarText("SELECT count(*) FROM tipus WHERE tipus_nev = 'Kotta'"), QStringLiteral("1"));
}

void TestMaintenance::upgradeCurrentDatabaseChangesNothing()
{
    makeCurrentDatabase();
    // Values unlike the defaults, so a step that renumbered sorszam or reset torolve or ar would
    // show in the dump.
    exec(QStringLiteral(
        "INSERT INTO konyv (az, tipus, cim, sorszam, torolve, ar) VALUES (4, 2, 'Valami', 17, 'I', "
        "12.5)"));
    const QString before = dump(C);
    MessageRecorder rec;
    QVERIFY(upgrade().done());
    QCOMPARE(dump(C), before);
    QVERIFY(rec.records.isEmpty());
}

void TestMaintenance::upgradeProgress()
{
    makeOldDatabase();
    ProgressLog log;
    MessageRecorder rec;
    QVERIFY2(upgrade(log.progress()).done(), qPrintable(rec.texts().join('\n')));
    // One maximum of 33 and 30 steps, the same maximum as the window's progress bar starts with.
    QCOMPARE(log.maxima, QList<int>{33});
    QCOMPARE(log.steps, 30);
    // The two status texts the upgrade gives, in the order its two phases run.
    QCOMPARE(log.statuses, (QStringList{"Táblák létrehozása", "Mezők ellenőrzése, létrehozása"}));
}

void TestMaintenance::upgradeAddsMissingLista()
{
    makeOldDatabase(false);
    MessageRecorder rec;
    QVERIFY(upgrade().done());
    QVERIFY(rec.records.isEmpty());
    bool found = false;
    // lista is looked for among konyv's fields and must be text of 255 characters, the current
    // type.
    for (const FieldInfo& f : Database::fields(C, "konyv"))
        if (f.name == QLatin1String("lista")) {
            found = true;
            QCOMPARE(int(f.type), int(FieldType::String));
            QCOMPARE(f.size, 255);
        }
    QVERIFY(found);
    // The steps after lista ran as well.
    QCOMPARE(scalarText("SELECT count(*) FROM konyv WHERE sorszam IS NOT NULL AND szoveg IS NULL"),
             QStringLiteral("4"));
}

void TestMaintenance::upgradeStopsWhenTipusInsertFails()
{
    QStringList sql = lookupTables();
    // Drops only the statement that creates tipus, so the lookup tables but tipus exist.
    sql.removeIf([](const QString& s) { return s.contains("CREATE TABLE tipus"); });
    // az stays AUTOINC here so the check at the end shows the field step did not run.
    makeDatabase(sql << konyvSql(newerFields(), {{"az", "AUTOINC"}}));
    MessageRecorder rec;
    // The upgrade stops at the insert into tipus, which has no table.
    QVERIFY(!upgrade().done());
    QCOMPARE(rec.count(MsgKind::Error), 1);
    // Exactly one box, an error that names tipus.
    QCOMPARE(rec.records.size(), 1);
    QVERIFY2(rec.records[0].text.contains("tipus"), qPrintable(rec.records[0].text));
    // Step 1 up to the insert is done; nothing after it.
    QVERIFY(Database::hasTable(C, "beallit"));
    QVERIFY(!Database::hasTable(C, "polc"));
    // az was not changed, as the field changes come after the failed step.
    QCOMPARE(int(Database::fields(C, "konyv").first().type), int(FieldType::AutoInc));
}

void TestMaintenance::upgradeStopsWithoutAz()
{
    // A konyv without az and without a key: the upgrade cannot number the items.
    makeDatabase(lookupTables() << konyvSql(QStringList{"az"} + newerFields(), {}, false));
    MessageRecorder rec;
    // The worker only returns why it stopped; the one box comes from the window's telling.
    const Maintenance::UpgradeResult result = Maintenance::UpgradeDatabase(C, {}, BoxTalk(nullptr));
    // The worker itself told nothing: the reason is only in the result.
    QVERIFY(rec.records.isEmpty());
    QCOMPARE(int(result.outcome), int(Maintenance::UpgradeResult::Outcome::Stopped));
    QCOMPARE(result.stoppedBecause, QStringLiteral("A(z) az mező nem található a(z) konyv táblában."));
    TellUpgradeEnding(result, nullptr);
    QCOMPARE(rec.records.size(), 1);
    QCOMPARE(rec.records[0].kind, MsgKind::Error);
    // The told text starts with the reason and a CR LF, followed by further text.
    QVERIFY(rec.records[0].text.startsWith("A(z) az mező nem található a(z) konyv táblában.\r\n"));
    // The table step ran before the stop, so polc exists, but sorszam was never added.
    QVERIFY(Database::hasTable(C, "polc"));
    for (const FieldInfo& f : Database::fields(C, "konyv"))
        QVERIFY(f.name != QLatin1String("sorszam"));
}

void TestMaintenance::upgradeLongMemoAsksFirst_data()
{
    // The user's reply to the question about cutting a memo that is longer than a text field.
    QTest::addColumn<bool>("answer");
    QTest::newRow("user keeps the long text") << false;
    QTest::newRow("user lets it be cut") << true;
}

void TestMaintenance::upgradeLongMemoAsksFirst()
{
    QFETCH(bool, answer);
    makeOldDatabase();
    // 300 characters, longer than the 255 of a text field, so the upgrade must ask first.
    const QString longText = QString(300, QChar(u'ő'));
    exec(QStringLiteral("UPDATE konyv SET tartalom = :t WHERE az = 2"), {{":t", longText}});
    MessageRecorder rec;
    // One answer for the one question the upgrade asks.
    rec.answers = {answer};
    const Maintenance::UpgradeResult result = Maintenance::UpgradeDatabase(C, {}, BoxTalk(nullptr));
    // Only the question is the worker's; keeping the memo is an ending the window tells.
    QCOMPARE(rec.records.size(), 1);
    QCOMPARE(result.done(), answer);
    // keptField names the memo left as it was when the user says no, and is empty when it was cut.
    QCOMPARE(result.keptField, answer ? QString() : QStringLiteral("tartalom"));
    TellUpgradeEnding(result, nullptr);
    // Saying no adds a second box when the ending is told, an info naming tartalom and ending with
    // the stop text.
    QCOMPARE(rec.records.size(), answer ? 1 : 2);
    if (!answer) {
        QCOMPARE(rec.records[1].kind, MsgKind::Info);
        QVERIFY2(rec.records[1].text.contains("tartalom mezője az Ön kérésére változatlan maradt"),
                 qPrintable(rec.records[1].text));
        QVERIFY(rec.records[1].text.endsWith(Maintenance::UpgradeStoppedText()));
    }
    QCOMPARE(rec.count(MsgKind::Confirm), 1);
    // The question counts the items with too long a text, here the one item 2.
    QVERIFY2(rec.records[0].text.contains("1 tétel"), qPrintable(rec.records[0].text));
    QVERIFY(rec.records[0].text.contains("tartalom"));
    // Field 16 is tartalom, so the field keeps its place whether it was changed or kept.
    const FieldInfo tartalom = Database::fields(C, "konyv").at(16);
    QCOMPARE(tartalom.name, QStringLiteral("tartalom"));
    QCOMPARE(int(tartalom.type), int(answer ? FieldType::String : FieldType::Memo));
    // With the cut, item 2 keeps the first 255 characters; without it, all 300.
    QCOMPARE(scalarText("SELECT tartalom FROM konyv WHERE az = 2"), answer ? longText.left(255) : longText);
}

// ---------------------------------------------------------------- field restructure

void TestMaintenance::changeAutoIncToIntegerKeepsValuesKeyAndIndexes()
{
    // An AUTOINC key, a text field with its own index and a memo: each must come through the type
    // change.
    makeDatabase({"CREATE TABLE konyv (az AUTOINC, cim CHAR(75), tartalom MEMO, PRIMARY KEY (az))"});
    Database::addIndex(C, "konyv", "idx_cim", {"cim"});
    // Keys 3, 10, 7 go in out of order with gaps, and must keep their values.
    for (int az : {3, 10, 7})
        exec("INSERT INTO konyv (az, cim) VALUES (:az, :c)",
             {{":az", az}, {":c", QStringLiteral("cím %1").arg(az)}});
    TParadoxChange change;
    change.setDatabaseName(C);
    change.setTableName("konyv.DB");
    // The change works on the table given as konyv.DB, the file-style name the catalogue uses.
    change.ChangeFieldType("az", FieldType::Integer);

    const QList<FieldInfo> f = Database::fields(C, "konyv");
    QCOMPARE(f.size(), 3);
    QCOMPARE(f[0].name, QStringLiteral("az"));
    QCOMPARE(int(f[0].type), int(FieldType::Integer));
    QCOMPARE(f[1].name, QStringLiteral("cim"));
    QCOMPARE(f[1].size, 75);
    QCOMPARE(int(f[2].type), int(FieldType::Memo));
    // Rows read in az order must be the same keys with the same titles.
    QCOMPARE(scalarText("SELECT group_concat(az || '=' || cim) FROM (SELECT * FROM konyv ORDER BY az)"),
             QStringLiteral("3=cím 3,7=cím 7,10=cím 10"));
    QCOMPARE(Database::primaryKey(C, "konyv"), QStringList{"az"});
    QCOMPARE(indexNames(C, "konyv"), QStringList{"idx_cim"});
    // A second row with az 7 must still be refused, so the key survived the change.
    QVERIFY_THROWS_EXCEPTION(DbError, exec("INSERT INTO konyv (az, cim) VALUES (7, 'kettőzött')"));
    // Nothing whose name contains atalakitas may be left in the schema after the change.
    QCOMPARE(scalarText("SELECT count(*) FROM sqlite_master WHERE name LIKE '%atalakitas%'"),
             QStringLiteral("0"));
}

void TestMaintenance::changeMemoToTextKeepsRowsAndColumns()
{
    makeDatabase(
        {"CREATE TABLE konyv (az INT, tartalom MEMO, cim CHAR(75), polcon BOOLEAN, PRIMARY KEY (az))"});
    exec("INSERT INTO konyv VALUES (1, 'csiga', 'A', 1)");
    exec("INSERT INTO konyv VALUES (2, 'cukor', 'B', 0)");
    exec("INSERT INTO konyv VALUES (3, NULL, 'C', 1)");
    // The declared type of every other column, taken before the change to prove they are left as
    // they were.
    const QString columnsBefore = scalarText("SELECT group_concat(name || ' ' || type, ', ') FROM "
                                             "pragma_table_info('konyv') WHERE name <> 'tartalom'");
    TParadoxChange change;
    change.setDatabaseName(C);
    change.setTableName("konyv.DB");
    change.ChangeFieldType("tartalom", FieldType::String);

    const QList<FieldInfo> f = Database::fields(C, "konyv");
    QCOMPARE(f[1].name, QStringLiteral("tartalom"));
    QCOMPARE(int(f[1].type), int(FieldType::String));
    // The memo becomes text of the length TParadoxChange gives for such a change.
    QCOMPARE(f[1].size, TParadoxChange::MemoToTextLength);
    QCOMPARE(scalarText(
                 "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('konyv') WHERE name "
                 "<> 'tartalom'"),
             columnsBefore);
    // Hungarian order and case-insensitivity survive: c before cs.
    QCOMPARE(
        scalarText("SELECT group_concat(az) FROM (SELECT az FROM konyv WHERE tartalom IS NOT NULL ORDER BY "
                   "tartalom)"),
        QStringLiteral("2,1"));
    // The text still compares without regard to case: CSIGA matches the stored lower-case word.
    QCOMPARE(scalarText("SELECT count(*) FROM konyv WHERE tartalom = 'CSIGA'"), QStringLiteral("1"));
    // The NULL memo of item 3 stays NULL, not empty text.
    QCOMPARE(scalarText("SELECT count(*) FROM konyv WHERE tartalom IS NULL AND cim = 'C'"),
             QStringLiteral("1"));
}

void TestMaintenance::changeConversions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("newType");
    QTest::addColumn<int>("newLength");
    QTest::addColumn<QString>("expected"); // typeof:value
    // Each row gives the old declaration, the stored value, the new type and length (0 meaning the
    // type's own), and the result as typeof:value.
    QTest::newRow("text shortened is cut")
        << "CHAR(10)" << QVariant("abcdéf") << int(FieldType::String) << 4 << "text:abcd";
    QTest::newRow("digits in text become a number")
        << "CHAR(10)" << QVariant("42") << int(FieldType::Integer) << 0 << "integer:42";
    // Empty text has no number in it and becomes NULL, not 0.
    QTest::newRow("empty text becomes no number")
        << "CHAR(10)" << QVariant("") << int(FieldType::Integer) << 0 << "null:";
    QTest::newRow("number becomes text") << "INT" << QVariant(42) << int(FieldType::String) << 0 << "text:42";
    // An integer becomes a real, which SQLite prints as 42.0.
    QTest::newRow("integer becomes float")
        << "INT" << QVariant(42) << int(FieldType::Float) << 0 << "real:42.0";
    // A memo of 300 characters changed to text with no length given is cut to 255.
    QTest::newRow("long memo cut to 255")
        << "MEMO" << QVariant(QString(300, QChar(u'ű'))) << int(FieldType::String) << 0
        << "text:" + QString(255, QChar(u'ű'));
}

void TestMaintenance::changeConversions()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(int, newType);
    QFETCH(int, newLength);
    QFETCH(QString, expected);
    // w follows v, so the check of the column order shows whether v kept its place.
    makeDatabase({QStringLiteral("CREATE TABLE t (k INT, v %1, w CHAR(5), PRIMARY KEY (k))").arg(type)});
    exec("INSERT INTO t VALUES (1, :v, 'x')", {{":v", value}});
    TParadoxChange change;
    change.setDatabaseName(C);
    change.setTableName("t.DB");
    TParadoxChange::ChangeRequest request;
    request.newType = FieldType(newType);
    // A length of 0 leaves the new field's length to the change.
    request.newLength = newLength;
    change.RestructureField("v", request);
    QCOMPARE(scalarText("SELECT typeof(v) || ':' || ifnull(v, '') FROM t"), expected);
    // The columns keep their names and order k, v, w after the change.
    QCOMPARE(scalarText("SELECT group_concat(name) FROM pragma_table_info('t')"), QStringLiteral("k,v,w"));
}

void TestMaintenance::impossibleChangeChangesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("newType");
    QTest::addColumn<QString>("message");
    // The first two rows check the exact message; the others only that some message comes.
    QTest::newRow("missing field") << "konyv.DB"
                                   << "nincs" << int(FieldType::Integer)
                                   << "A(z) nincs mező nem található a(z) konyv táblában.";
    QTest::newRow("missing table") << "nincs.DB"
                                   << "az" << int(FieldType::Integer) << "A(z) nincs tábla nem található.";
    // A title of words cannot become a number, so the whole change must fail and leave the table
    // alone.
    QTest::newRow("words into integer") << "konyv.DB"
                                        << "cim" << int(FieldType::Integer) << "";
    QTest::newRow("words into date") << "konyv.DB"
                                     << "cim" << int(FieldType::Date) << "";
    // A numbering type on a field that is not the key is refused.
    QTest::newRow("numbering on a column that is not the key") << "konyv.DB"
                                                               << "tipus" << int(FieldType::AutoInc) << "";
}

void TestMaintenance::impossibleChangeChangesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, newType);
    QFETCH(QString, message);
    makeDatabase({"CREATE TABLE konyv (az AUTOINC, tipus INT, cim CHAR(75), PRIMARY KEY (az))"});
    Database::addIndex(C, "konyv", "idx_cim", {"cim"});
    exec("INSERT INTO konyv (tipus, cim) VALUES (1, 'Egri csillagok')");
    // '12' could be converted but 'Egri csillagok' could not, so a change that converted some rows
    // before failing would show in the dump.
    exec("INSERT INTO konyv (tipus, cim) VALUES (2, '12')");
    // The whole database before the attempt, to compare with afterwards.
    const QString before = dump(C);
    TParadoxChange change;
    change.setDatabaseName(C);
    change.setTableName(table);
    try {
        change.ChangeFieldType(field, FieldType(newType));
        // Reaching this line means the change threw nothing, which fails the row.
        QFAIL("no error");
    } catch (const DbError& e) {
        // An empty expected message means any text is accepted, but it must not be empty.
        if (!message.isEmpty())
            QCOMPARE(e.message(), message);
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(dump(C), before);
    // The connection is usable afterwards: no transaction was left open.
    exec("INSERT INTO konyv (tipus, cim) VALUES (3, 'utána')");
}

// ---------------------------------------------------------------- index rebuild

void TestMaintenance::rebuild_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("konyvIndexes");
    // The schema's own konyv index names, what a rebuild must leave.
    const QStringList all = schemaIndexNames("konyv");
    // Drops two schema indexes and adds one the schema does not know; the rebuild must give back
    // exactly the schema's set.
    const QStringList spoil{"DROP INDEX konyv__idx_cim", "DROP INDEX kiado__idx_kiado_nev",
                            "CREATE INDEX konyv__idx_egyeb ON konyv (hossz)"};
    QTest::newRow("current database, indexes spoiled") << spoil << QString() << all;
    // konyv without a key and with az 1 twice, so the key cannot be built; the table is then
    // expected with no named index.
    QTest::newRow("duplicate az") << QStringList{"DROP TABLE konyv", konyvSql({}, {}, false),
                                                 "INSERT INTO konyv (az, cim) VALUES (1, 'a')",
                                                 "INSERT INTO konyv (az, cim) VALUES (1, 'b')"}
                                  << "Ismeretlen hiba: konyv.DB\r\n"
                                  << QStringList();
    // The last index fails: the table keeps the indexes it had, none of the new ones.
    QTest::newRow("konyv without sorszam")
        << QStringList{"DROP TABLE konyv", konyvSql({"sorszam"}),
                       "CREATE INDEX konyv__idx_cim ON konyv (cim)"}
        << "Ismeretlen hiba: konyv.DB\r\nA(z) sorszam mező nem található a(z) konyv táblában."
        << QStringList{"idx_cim"};
}

void TestMaintenance::rebuild()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, error);
    QFETCH(QStringList, konyvIndexes);
    const QString folder = makeCurrentDatabase();
    for (const QString& s : setup) {
        // Setup runs on a raw query after Dialect::translate, and a failing statement fails the
        // test naming that statement.
        QSqlQuery q(Database::handle(C));
        QVERIFY2(q.exec(Engine::Dialect::translate(s)), qPrintable(s));
    }
    ProgressLog log;
    // The rebuild works on C and is given the folder too.
    const Maintenance::RebuildResult result = Maintenance::RebuildIndexes(C, folder, log.progress());

    if (error.isEmpty()) {
        QVERIFY(result.done());
    } else {
        // Exactly one table failed, and the ending text begins with the row's error.
        QCOMPARE(result.failed.size(), 1);
        const QString text = Maintenance::RebuildEndingText(result);
        QVERIFY2(text.startsWith(error), qPrintable(text));
        // The ending carries more than the table header alone, so the reason is told.
        QVERIFY(text.size() > QString("Ismeretlen hiba: konyv.DB\r\n").size());
    }
    QCOMPARE(indexNames(C, "konyv"), konyvIndexes);
    // When konyv kept or got indexes its key is still az.
    if (!konyvIndexes.isEmpty())
        QCOMPARE(Database::primaryKey(C, "konyv"), QStringList{"az"});
    // Every table but konyv gets the schema's indexes and key, failure or not.
    for (const QString& t : Schema::rebuildOrder()) {
        if (t == QLatin1String("konyv"))
            continue;
        QCOMPARE(indexNames(C, t), schemaIndexNames(t));
        QCOMPARE(Database::primaryKey(C, t), Schema::table(t)->primaryKey);
    }
    // One maximum of 13, and one status per table in the rebuild order.
    QCOMPARE(log.maxima, QList<int>{13});
    QStringList expected;
    for (const QString& t : Schema::rebuildOrder())
        expected.append("Index készítés: " + t + ".DB");
    QCOMPARE(log.statuses, expected);
}

void TestMaintenance::rebuildGivesMegjItsTwoFieldKey()
{
    const QString folder = makeCurrentDatabase();
    exec("DROP TABLE megj");
    // megj without any key, with two rows that share doknev but differ in konyv.
    exec("CREATE TABLE megj (konyv INT, doknev CHAR(255), doknev_rovid CHAR(100), datum DATE)");
    exec("INSERT INTO megj (konyv, doknev) VALUES (1, '/a.txt')");
    exec("INSERT INTO megj (konyv, doknev) VALUES (2, '/a.txt')");
    // The key on both fields allows those two rows, so the rebuild succeeds.
    QVERIFY(Maintenance::RebuildIndexes(C, folder, {}).done());
    QCOMPARE(Database::primaryKey(C, "megj"), (QStringList{"konyv", "doknev"}));
    // The same pair again is refused, while the same konyv with another doknev is accepted below.
    QVERIFY_THROWS_EXCEPTION(DbError, exec("INSERT INTO megj (konyv, doknev) VALUES (1, '/a.txt')"));
    exec("INSERT INTO megj (konyv, doknev) VALUES (1, '/b.txt')");
}

void TestMaintenance::rebuildSkipsTablesWhileCatalogueRuns()
{
    const QString folder = makeCurrentDatabase();
    // One index is missing, so a rebuild that ran would change the dump.
    exec("DROP INDEX konyv__idx_cim");
    const QString before = dump(C);
    Engine::FolderUse catalogue;
    // A catalogue copy holds the folder while the rebuild is tried.
    QVERIFY(catalogue.acquire(folder));
    const Maintenance::RebuildResult result = Maintenance::RebuildIndexes(C, folder, {});
    // The rebuild names the same users the folder reports, exactly the one copy above.
    QCOMPARE(result.users, Engine::FolderUse::otherUsers(folder));
    QCOMPARE(result.users.size(), 1);
    QVERIFY(!result.done());
    // Nothing changed: the dropped index is still missing.
    QCOMPARE(dump(C), before);
}

// A table whose rebuild stops part-way keeps its old indexes; the other tables get their new ones.
void TestMaintenance::rebuildStoppedInsideATableKeepsItsOldIndexes_data()
{
    QTest::addColumn<QString>("table");
    // Empty failAfter makes the hook throw after the key has been built.
    QTest::addColumn<QString>("failAfter"); // the index after which the rebuild fails; empty: the key
    // konyv fails after idx_mufaj_nev, with some of its new indexes already made.
    QTest::newRow("konyv after its sixth index") << "konyv"
                                                 << "idx_mufaj_nev";
    QTest::newRow("konyv after its key") << "konyv"
                                         << "";
    // kiado fails after its only index, right before it would be finished.
    QTest::newRow("kiado after its only index") << "kiado"
                                                << "idx_kiado_nev";
}

void TestMaintenance::rebuildStoppedInsideATableKeepsItsOldIndexes()
{
    QFETCH(QString, table);
    QFETCH(QString, failAfter);
    const QString folder = makeCurrentDatabase();
    // Old indexes unlike the new ones, so a mixture shows.
    exec("DROP INDEX konyv__idx_cim");
    exec("DROP INDEX kiado__idx_kiado_nev");
    exec("CREATE INDEX konyv__idx_egyeb ON konyv (hossz)");
    exec("CREATE INDEX kiado__idx_regi ON kiado (tip)");
    // The table's indexes before the rebuild, what it must keep after failing.
    const QString old = indexText(C, table);
    // The hook is called with the table and the index just built; throwing DbError for the chosen
    // one makes the rebuild of that table fail.
    Maintenance::setRebuildIndexHook([&](const QString& t, const QString& index) {
        if (t == table && index == failAfter)
            throw DbError(QStringLiteral("megszakítva"));
    });
    const Maintenance::RebuildResult result = Maintenance::RebuildIndexes(C, folder, {});
    // The hook is cleared at once so later tests rebuild without it; it captures table and
    // failAfter by reference.
    Maintenance::setRebuildIndexHook({});
    QCOMPARE(result.failed.size(), 1);
    QCOMPARE(result.failed[0].table, table + ".DB");
    const QString text = Maintenance::RebuildEndingText(result);
    // The ending names the failed table and the hook's message after a CR LF.
    QVERIFY2(text.contains("Ismeretlen hiba: " + table + ".DB\r\nmegszakítva"), qPrintable(text));
    // The ending also says that table kept its earlier indexes.
    QVERIFY(text.contains("a(z) " + table + ".DB tábla a korábbi indexeit tartotta meg"));
    // The failed table has exactly its old indexes, none of the new ones.
    QCOMPARE(indexText(C, table), old);
    // Every other table got the schema's indexes in spite of the one failure.
    for (const QString& t : Schema::rebuildOrder()) {
        if (t == table)
            continue;
        QCOMPARE(indexNames(C, t), schemaIndexNames(t));
    }
}

// A rebuild killed in the middle of a table: the next open finds the old indexes of that table.
void TestMaintenance::rebuildKilledKeepsEveryTableWhole()
{
    const QString folder = makeCurrentDatabase();
    exec("DROP INDEX konyv__idx_cim");
    exec("CREATE INDEX konyv__idx_egyeb ON konyv (hossz)");
    // A row in konyv, so the table is not empty when the rebuild is killed.
    exec("INSERT INTO konyv (az, tipus, cim, hossz) VALUES (1, 1, 'a', '12')");
    QMap<QString, QString> before;
    for (const QString& t : Schema::rebuildOrder())
        before.insert(t, indexText(C, t));
    // C is closed so the child process can open the folder.
    Database::close(C);

    QProcess child;
    // The same test program is started in its child mode, which rebuilds until the middle of
    // konyv.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rebuild-and-wait"), folder});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // Reads the child's output until it says kill or ends, waiting at most a second for each piece
    // of output.
    while (!out.contains("kill\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("kill\n"), out.constData());
    // The child is killed while it sleeps inside the rebuild of konyv.
    child.kill();
    QVERIFY(child.waitForFinished());

    Database::open(C, folder);
    for (const QString& t : Schema::rebuildOrder()) {
        const QString now = indexText(C, t);
        // kiado was rebuilt before the kill, so it has the schema's index names.
        if (t == QLatin1String("kiado")) {
            QCOMPARE(indexNames(C, t), schemaIndexNames(t)); // done before the kill
        } else {
            // Every other table, konyv included, has exactly the indexes it had before the child
            // started.
            QCOMPARE(now, before.value(t));
        }
    }
    // A later rebuild in this process finishes and gives konyv the schema's indexes.
    QVERIFY(Maintenance::RebuildIndexes(C, folder, {}).done());
    QCOMPARE(indexNames(C, "konyv"), schemaIndexNames("konyv"));
}

// ---------------------------------------------------------------- Paradox import

void TestMaintenance::importSharedFixtures_data()
{
    QTest::addColumn<QString>("source");     // folder below the fixtures
    QTest::addColumn<int>("answer");         // code page the user picks when asked
    QTest::addColumn<int>("questions");      // how often the user is asked
    QTest::addColumn<QStringList>("counts"); // table=rows
    QTest::addColumn<QStringList>("checks"); // query => expected
    QTest::addColumn<bool>("complete");      // no table needed a warning

    // This fixture folder asks for the code page twice, answered 1252 each time, and every table
    // comes over without a warning.
    QTest::newRow("paradoxdriver db")
        << "paradoxdriver/db" << 1252 << 2
        << QStringList{"areacodes=370", "contacts=55", "customer=20", "decimal=9", "general=3",
                       "hercules=20",   "orders=224",  "roman8=1",    "server=4"}
        << QStringList{"SELECT FirstName || ' ' || LastName || ' ' || DateEntered FROM customer WHERE CustNo "
                       "= 1 "
                       "=> Luke Justice 1996-02-02",
                       "SELECT count(*) FROM customer WHERE Comments LIKE 'Small comment%' => 1",
                       "SELECT group_concat(name) FROM pragma_index_info('orders__primary') => Order No",
                       "SELECT count(DISTINCT \"Order No\") FROM orders => 224",
                       "SELECT type FROM pragma_table_info('customer') WHERE name = 'CustNo' => INTEGER",
                       "SELECT count(*) FROM sqlite_sequence WHERE name = 'customer' => 1",
                       // lone LFs of the memos come over as CR LF, as the catalogue stores line breaks
                       "SELECT count(*) FROM hercules WHERE instr(replace(HTML, char(13) || char(10), ''), "
                       "char(10)) > 0 => 0",
                       "SELECT count(*) FROM hercules WHERE instr(HTML, char(13) || char(10)) > 0 => 20"}
        << true;
    // Never asked; complete is false because one table needs a warning.
    QTest::newRow("all field types, umlauts")
        << "pxlib" << 0 << 0 << QStringList{"typsammlung=5"}
        << QStringList{"SELECT Datum || ' ' || Zeit || ' ' || Logisch FROM typsammlung WHERE Alpha = 'Zweite "
                       "Zeile' "
                       "=> 1999-09-09 11:11:11.000 1",
                       "SELECT \"Datum/Zeit\" FROM typsammlung WHERE Alpha = 'Zweite Zeile' => "
                       "2003-06-10T11:11:11.000",
                       "SELECT count(*) FROM typsammlung WHERE Memo LIKE 'Dies ist eine Memo im %Fünften%' "
                       "=> 1",
                       "SELECT \"Integer lang\" FROM typsammlung WHERE Alpha = 'Zweite Zeile' => -40",
                       "SELECT group_concat(name) FROM pragma_table_info('typsammlung') WHERE pk > 0 => "
                       "Alpha,Numerisch",
                       "SELECT type FROM pragma_table_info('typsammlung') WHERE name = 'Währung' => FLOAT",
                       "SELECT type FROM pragma_table_info('typsammlung') WHERE name = 'Binär' => BLOB",
                       "SELECT BCD FROM typsammlung WHERE Alpha = 'Zweite Zeile' => -40"}
        << false; // a date before the year 1, reported
    // The memo file is missing, and the field names come from a header code page that is read
    // without asking.
    QTest::newRow("memo file missing, code page 437 names")
        << "paradoxreader-java" << 0 << 0 << QStringList{"membre=6"}
        << QStringList{"SELECT count(*) FROM pragma_table_info('membre') WHERE name IN ('Marié', 'N° "
                       "Licence') => 2",
                       "SELECT type FROM pragma_table_info('membre') WHERE name = 'Code_membre' => INTEGER"}
        << false;
    // The header names the wrong code page: the user picks 1251, and the note memo must read
    // correctly in it.
    QTest::newRow("header code page wrong")
        << "paradoxdriver/db-history" << 1251 << 1 << QStringList{"note1251=2"}
        << QStringList{"SELECT count(*) FROM note1251 WHERE Note LIKE 'При разработке%' => 1",
                       "SELECT type FROM pragma_table_info('note1251') WHERE name = 'Note' => MEMO TEXT"}
        << true;
}

void TestMaintenance::importSharedFixtures()
{
    QFETCH(QString, source);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, checks);
    QFETCH(bool, complete);
    const QString folder = newFolder();
    for (const QFileInfo& fi : QDir(fixture(source)).entryInfoList(QDir::Files))
        QVERIFY(copyFile(fi.absoluteFilePath(), folder));
    // Checksums of the fixtures before the import, to prove afterwards that none was changed.
    const auto sums = checksums(folder);
    // The copied folder must be recognised as a Paradox folder before the import is tried.
    QVERIFY(Maintenance::IsParadoxFolder(folder));

    int asked = 0;
    ModalAnswers answers;
    // Counts the questions and gives the same page to each.
    answerCodePage(answers, [&](const QString&, int) {
        ++asked;
        return answer;
    });
    MessageRecorder rec;
    QVERIFY(importFolder(folder).done());
    QCOMPARE(asked, questions);
    QCOMPARE(rec.count(MsgKind::Error), 0);
    // A question comes only when some table needed a warning, and then there is exactly one.
    QVERIFY2(rec.count(MsgKind::Confirm) == (complete ? 0 : 1), qPrintable(rec.texts().join('\n')));
    // The import adds exactly one file, the database, and every fixture keeps its checksum.
    QCOMPARE(checksums(folder).size(), sums.size() + 1);
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(checksums(folder).value(it.key()), it.value());
    // The import's work folder is gone afterwards.
    QVERIFY(!QFileInfo::exists(Maintenance::ImportWorkFolder(folder)));

    Database::open(C, folder);
    QStringList actual;
    // sqlite_sequence is left out of the counts, as it holds the numbering of AUTOINCREMENT keys
    // rather than imported rows.
    for (const QString& t : Database::tableNames(C))
        if (t != QLatin1String("sqlite_sequence"))
            actual.append(t + "=" + scalarText(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)));
    QCOMPARE(actual, counts);
    for (const QString& check : checks) {
        // Each check is a query and its expected text, split at " => ".
        const QStringList parts = check.split(" => ");
        QCOMPARE(scalarText(parts[0]), parts[1]);
    }
}

void TestMaintenance::importBadInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keep");
    QTest::newRow("truncated, kept without it") << "truncated" << true;
    QTest::newRow("truncated, not kept") << "truncated" << false;
    QTest::newRow("corrupted header") << "corrupted" << true;
    QTest::newRow("not a Paradox file") << "text" << true;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("memo file missing, kept") << "nomemo" << true;
    QTest::newRow("memo file missing, not kept") << "nomemo" << false;
}

void TestMaintenance::importBadInput()
{
    QFETCH(QString, kind);
    QFETCH(bool, keep);
    const QString folder = newFolder();
    // ORDERS is a good table with its index file, imported whatever happens to CUSTOMER.
    QVERIFY(copyFile(fixture("paradoxdriver/db/ORDERS.DB"), folder));
    QVERIFY(copyFile(fixture("paradoxdriver/db/ORDERS.PX"), folder));
    const QString bad = QDir(folder).filePath("CUSTOMER.DB");
    QFile original(fixture("paradoxdriver/db/CUSTOMER.DB"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The bad copy is derived from the good file: cut to 3000 bytes, its first 8 bytes set to
    // 0xff, replaced by text, emptied; for nomemo it stays whole and only its memo file is not
    // copied.
    QByteArray bytes = original.readAll();
    if (kind == "truncated")
        bytes.truncate(3000);
    else if (kind == "corrupted")
        bytes.replace(0, 8, QByteArray(8, '\xff'));
    else if (kind == "text")
        bytes = "Ez nem Paradox tábla, csak egy szöveg.\n";
    else if (kind == "empty")
        bytes.clear();
    QFile out(bad);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const auto sums = checksums(folder);

    MessageRecorder rec;
    rec.answers = {keep};
    // The worker is called directly so its own boxes can be counted before the ending is told.
    const Maintenance::ImportResult result = Maintenance::ImportParadoxFolder(folder, {}, BoxTalk(nullptr));
    // The worker tells the table's trouble and asks; how it ended is returned and told after.
    QCOMPARE(rec.records.size(), 2);
    // Without its memo file CUSTOMER is still imported, but listed as incomplete; otherwise it is
    // left out.
    QCOMPARE(result.imported,
             kind == "nomemo" ? QStringList({"CUSTOMER.DB", "ORDERS.DB"}) : QStringList{"ORDERS.DB"});
    QCOMPARE(result.notImported, kind == "nomemo" ? QStringList() : QStringList{"CUSTOMER.DB"});
    QCOMPARE(result.incomplete, kind == "nomemo" ? QStringList{"CUSTOMER.DB"} : QStringList());
    // The reply decides the outcome: keeping gives Done, not keeping gives NotKept.
    QCOMPARE(int(result.outcome), int(keep ? Maintenance::ImportResult::Outcome::Done
                                           : Maintenance::ImportResult::Outcome::NotKept));
    TellImportEnding(result, nullptr);
    // When the import is not kept, telling the ending adds a third box.
    QCOMPARE(rec.records.size(), keep ? 2 : 3);
    QCOMPARE(result.done(), keep);
    const MsgKind reported = kind == "nomemo" ? MsgKind::Warning : MsgKind::Error;
    // Exactly one report of the kind the trouble has: a warning naming the memo file for nomemo,
    // an error naming the table otherwise.
    QCOMPARE(textsOf(rec, reported).size(), 1);
    const QString text = textsOf(rec, reported).first();
    QVERIFY2(text.contains(kind == "nomemo" ? "CUSTOMER.MB" : "CUSTOMER.DB"), qPrintable(text));
    QCOMPARE(rec.count(MsgKind::Confirm), 1);
    QVERIFY2(textsOf(rec, MsgKind::Confirm).first().contains("CUSTOMER.DB"),
             qPrintable(rec.texts().join('\n')));
    // The question names only the table in trouble, not the good ORDERS.
    QVERIFY(!textsOf(rec, MsgKind::Confirm).first().contains("ORDERS.DB"));

    // The database file is added only when the import is kept, and the source files keep their
    // checksums either way.
    QCOMPARE(checksums(folder).size(), sums.size() + (keep ? 1 : 0));
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(checksums(folder).value(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(Maintenance::ImportWorkFolder(folder)));
    if (keep) {
        Database::open(C, folder);
        QCOMPARE(scalarText("SELECT count(*) FROM orders"), QStringLiteral("224"));
        // customer exists only in the nomemo case, with all 20 rows.
        QCOMPARE(Database::hasTable(C, "customer"), kind == "nomemo");
        if (kind == "nomemo")
            QCOMPARE(scalarText("SELECT count(*) FROM customer"), QStringLiteral("20"));
    }
}

void TestMaintenance::importNothingReadableKeepsNothing()
{
    const QString folder = newFolder();
    QFile f(QDir(folder).filePath("konyv.db"));
    // The only table file holds text, so nothing can be read.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nem tábla");
    f.close();
    MessageRecorder rec;
    QVERIFY(!importFolder(folder).done());
    // Two errors: one for the file, naming it, and one when the ending is told.
    QCOMPARE(rec.count(MsgKind::Error), 2);
    QVERIFY(rec.records[0].text.contains("konyv.db"));
    // The folder holds only the bad file afterwards: no database and no work folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"konyv.db"});
}

void TestMaintenance::importCodePageCancelled()
{
    const QString folder = newFolder();
    // ROMAN8.db's header gives code page 0, so the user is asked for it.
    QVERIFY(copyFile(fixture("paradoxdriver/db/ROMAN8.db"), folder));
    QVERIFY(copyFile(fixture("paradoxdriver/db/ORDERS.DB"), folder));
    QVERIFY(copyFile(fixture("paradoxdriver/db/ORDERS.PX"), folder));
    QString askedFor;
    ModalAnswers answers;
    // Records the file and header code page of the question and cancels by returning 0.
    answerCodePage(answers, [&](const QString& file, int header) {
        askedFor = QFileInfo(file).fileName() + ":" + QString::number(header);
        return 0;
    });
    MessageRecorder rec;
    QVERIFY(importFolder(folder).done());
    // Only ROMAN8.db was asked about, and with its header's code page 0.
    QCOMPARE(askedFor, QStringLiteral("ROMAN8.db:0"));
    QCOMPARE(rec.count(MsgKind::Error), 1);
    QVERIFY(rec.records[0].text.contains("ROMAN8.db"));
    QVERIFY(textsOf(rec, MsgKind::Confirm).first().contains("ROMAN8.db"));
    Database::open(C, folder);
    // The cancelled table is reported and left out; orders is imported alone.
    QCOMPARE(Database::tableNames(C), QStringList{"orders"});
}

// ---------------------------------------------------------------- window

void TestMaintenance::windowLayout()
{
    Tfrm_Upd_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Vemla Lerovani program adatbázis karbantartás V8.0.0.233"));
    // The window has a fixed size: its minimum and maximum are the same.
    QCOMPARE(w.size(), QSize(675, 372));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w.font().pointSize(), 9);

    auto* label1 = w.findChild<QLabel*>("Label1");
    QVERIFY(label1);
    QCOMPARE(label1->text(), QStringLiteral("Adatbázis elérési útvonala"));
    // The picture fills its 64 x 64 place, not a small icon in its corner.
    auto* image = w.findChild<QLabel*>("Image1");
    QVERIFY(image);
    const QImage picture = image->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(64, 64));
    QRect drawn;
    // The bounding box of every pixel more than half opaque must be at least 48 by 48 of the 64 by
    // 64 picture.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128)
                drawn |= QRect(x, y, 1, 1);
    QVERIFY2(drawn.width() >= 48 && drawn.height() >= 48,
             qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
    // The fonts the window names are the ones on screen.
    RegisterLayoutFonts();
    QCOMPARE(QFontInfo(w.font()).family(), QStringLiteral("Tahoma"));
    // QFontInfo gives the family actually used on screen; the family the memo asks for, checked
    // below, resolves to this one.
    QCOMPARE(QFontInfo(w.findChild<QPlainTextEdit*>("Memo1")->font()).family(),
             QStringLiteral("Liberation Mono"));
    auto* edit = w.findChild<QLineEdit*>("Edit1");
    QVERIFY(edit);
    // Focus may only arrive after show has been processed, so it is waited for.
    QTRY_VERIFY(edit->hasFocus());

    auto* b1 = w.findChild<QPushButton*>("Button1");
    auto* b3 = w.findChild<QPushButton*>("Button3");
    auto* b2 = w.findChild<QPushButton*>("Button2");
    QVERIFY(b1 && b2 && b3);
    QCOMPARE(b1->text(), QStringLiteral("Karbantartás"));
    QCOMPARE(b3->text(), QStringLiteral("Verzióváltás"));
    QCOMPARE(b2->text(), QStringLiteral("Bezár"));
    // The three buttons share one row, in the order shown left to right, below the folder box.
    QCOMPARE(b1->y(), b3->y());
    QVERIFY(b1->x() < b3->x() && b3->x() < b2->x());
    QVERIFY(b1->y() > edit->y());

    auto* memo = w.findChild<QPlainTextEdit*>("Memo1");
    QVERIFY(memo);
    QVERIFY(memo->isReadOnly());
    // The memo can be selected but not reached with Tab.
    QVERIFY(!(memo->focusPolicy() & Qt::TabFocus));
    QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(memo->font().pointSize(), 10);
    // Twelve lines of help; only some of them are checked word for word.
    const QStringList lines = memo->toPlainText().split('\n');
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines[0], QStringLiteral("Lépések, ha új verziót kíván telepíteni:"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2],
             QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se fusson a lerovani program."));
    QCOMPARE(lines[4], QStringLiteral("3. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, "));
    QCOMPARE(lines[7], QStringLiteral("Lépések, ha adatbázisa sérült, vagy csak lassabban fut a program:"));
    QCOMPARE(lines[9],
             QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se működjön a lerovani program."));
    QCOMPARE(lines[11], QStringLiteral("optimalizálásához."));

    auto* label2 = w.findChild<QLabel*>("Label2");
    QVERIFY(label2 && label2->text().isEmpty());
    auto* bar = w.findChild<QProgressBar*>("ProgressBar1");
    QVERIFY(bar);
    // The bar runs from 1 to 33 and starts at 1, the same maximum the upgrade sets.
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 33);
    QCOMPARE(bar->value(), 1);
}

void TestMaintenance::windowSettingsFile()
{
    {
        Tfrm_Upd_Main w;
        // With no settings file the folder box shows the program folder's Data folder.
        QCOMPARE(w.findChild<QLineEdit*>("Edit1")->text(), QDir::toNativeSeparators(ExeDir() + "/Data"));
    }
    // Making the window did not write a settings file.
    QVERIFY(!QFileInfo::exists(IniFileName()));

    const QString folder = makeCurrentDatabase();
    Database::close(C);
    QFile ini(m_tmp.filePath("exe/Lerovani.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // CR LF lines with a Defaults section and the database path.
    const QByteArray content = "[Defaults]\r\nFontSize=12\r\n[Database]\r\nPath=" + folder.toUtf8() + "\r\n";
    ini.write(content);
    ini.close();
    // The folder lookups are reset so the new settings file is found.
    ResetFolders();
    QCOMPARE(IniFileName(), ini.fileName());

    Tfrm_Upd_Main w;
    w.show();
    auto* edit = w.findChild<QLineEdit*>("Edit1");
    QCOMPARE(edit->text(), QDir::toNativeSeparators(folder));
    MessageRecorder rec;
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    // Both buttons work on the folder the settings file names.
    QCOMPARE(rec.texts(), (QStringList{"Verzióváltás kész", "Indexek újraépítése kész."}));
    // A folder typed in is for this run; the file stays as it was.
    edit->setText(m_tmp.path());
    // The folder typed in holds no database; whatever the window tells, the settings file must
    // stay as written.
    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), content);
}

void TestMaintenance::windowMissingFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Karbantartás, no such folder") << "Button1"
                                                  << "/nincs/ilyen/mappa";
    QTest::newRow("Verzióváltás, no such folder") << "Button3"
                                                  << "/nincs/ilyen/mappa";
    QTest::newRow("Verzióváltás, empty box") << "Button3"
                                             << "";
    QTest::newRow("Karbantartás, a file, not a folder") << "Button1"
                                                        << "FILE";
}

void TestMaintenance::windowMissingFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, folder);
    // FILE stands for an existing file path, so the window gets a file where a folder is expected.
    if (folder == "FILE") {
        folder = m_tmp.filePath("file.txt");
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
    // The one box is this error, whatever the button and whatever is wrong with the box's text.
    QCOMPARE(rec.texts(), QStringList{"Nem létező adatbázis mappa."});
    QCOMPARE(rec.records[0].kind, MsgKind::Error);
}

void TestMaintenance::windowForeignFileLeftByteForByte_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Verzióváltás") << "Button3";
    QTest::newRow("Karbantartás") << "Button1";
}

// Another application's database in WAL mode, where the catalogue's file should be.
void TestMaintenance::windowForeignFileLeftByteForByte()
{
    QFETCH(QString, button);
    const QString folder = m_tmp.filePath("idegen_" + button);
    QVERIFY(QDir().mkpath(folder));
    const QString path = Database::filePath(folder);
    // Writes another application's database where the catalogue's file belongs and returns its
    // bytes.
    const QByteArray before = MakeForeignSqliteFile(path);
    QVERIFY(!before.isEmpty());
    QFile f(path);

    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(rec.records.size(), 1);
    QCOMPARE(rec.records[0].kind, MsgKind::Error);
    QVERIFY2(rec.records[0].text.startsWith("A fájl nem Lerovani adatbázis"),
             qPrintable(rec.records[0].text));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is left byte for byte as it was.
    QCOMPARE(f.readAll(), before);
    // No journal or WAL files were left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"lerovani.sqlite"});
}

void TestMaintenance::windowUpgradeAndRebuild()
{
    const QString folder = makeOldDatabase();
    Database::close(C);
    Tfrm_Upd_Main w;
    w.show();
    auto* edit = w.findChild<QLineEdit*>("Edit1");
    edit->clear();
    // The path is typed in with a trailing separator, which the window must accept.
    QTest::keyClicks(edit, QDir::toNativeSeparators(folder) + QDir::separator());
    MessageRecorder rec;
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{"Verzióváltás kész"});
    QCOMPARE(rec.records[0].kind, MsgKind::Info);
    // The status label is empty and the bar back at 1 once the step ended.
    QVERIFY(w.findChild<QLabel*>("Label2")->text().isEmpty());
    QCOMPARE(w.findChild<QProgressBar*>("ProgressBar1")->value(), 1);
    // The window closed its own connection after the step, so the folder is free.
    QVERIFY(!Database::isOpen(Tfrm_Upd_Main::connectionName()));

    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(rec.texts(), (QStringList{"Verzióváltás kész", "Indexek újraépítése kész."}));
    Database::open(C, folder);
    QCOMPARE(indexNames(C, "konyv"), schemaIndexNames("konyv"));
    const QString after = dump(C);
    Database::close(C);

    // Upgrading once more after the rebuild changes nothing in the database.
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts().last(), QStringLiteral("Verzióváltás kész"));
    QCOMPARE(rec.records.size(), 3);
    QCOMPARE(dumpFolder(folder), after);
}

void TestMaintenance::windowCatalogueRunning()
{
    const QString folder = makeOldDatabase();
    const QString before = dump(C);
    Database::close(C);
    Engine::FolderUse catalogue;
    // A catalogue copy in this process holds the folder while the buttons are tried.
    QVERIFY(catalogue.acquire(folder));
    const QStringList users = Engine::FolderUse::otherUsers(folder);
    QCOMPARE(users.size(), 1);
    // The user name is host-pid; splitting at the last dash keeps a host's own dashes,
    // "elo-gep-777" giving host elo-gep and pid 777.
    const QString host = users.first().section('-', 0, -2);
    const QString pid = users.first().section('-', -1);

    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    // Each button is refused with one error naming the copy, and the database stays as it was.
    for (const char* button : {"Button3", "Button1"}) {
        rec.records.clear();
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(rec.records.size(), 1);
        QCOMPARE(rec.records[0].kind, MsgKind::Error);
        const QString text = rec.records[0].text;
        QVERIFY2(text.contains("Lerovani program") && text.contains(host + " gépen, " + pid + ". folyamat"),
                 qPrintable(text));
        QVERIFY2(text.contains("nem történt meg"), qPrintable(text));
        QCOMPARE(dumpFolder(folder), before);
    }

    // Once the copy lets go, the version change runs.
    catalogue.release();
    rec.records.clear();
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{"Verzióváltás kész"});
}

// A presence file counts while its lock is held, by whatever process; one left behind is stale.
void TestMaintenance::presenceFilesOfEndedCopiesAreStale()
{
    const QString folder = newFolder();
    const QString users = Engine::FolderUse::usersFolder(folder);
    QVERIFY(QDir().mkpath(users));
    // Left by crashed copies here and on another computer, one in the old lock file format.
    for (const char* name : {"masikgep-4242.lock", "sajat-gep-1.lock"}) {
        QFile f(QDir(users).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("4242\nLerovani\nmasikgep\n");
    }
    // No lock is held on either file, so neither counts as a user.
    QVERIFY(Engine::FolderUse::otherUsers(folder).isEmpty());
    // The stale presence file is removed while the users are looked up.
    QVERIFY(!QFileInfo::exists(QDir(users).filePath("masikgep-4242.lock")));

    // A copy that runs: an open file description holding the lock, as another process would.
    Engine::OsFileLock running;
    const QString live = Engine::FolderUse::presenceFile(folder, "elo-gep-777");
    // Own mode takes the lock on the presence file, as a running copy's process would.
    QCOMPARE(running.lock(live, Engine::OsFileLock::Mode::Own), Engine::OsFileLock::Result::Locked);
    QCOMPARE(Engine::FolderUse::otherUsers(folder), QStringList{"elo-gep-777"});
    QVERIFY(Maintenance::CatalogueRunningText({"elo-gep-777"}).contains("elo-gep gépen, 777. folyamat"));
    Engine::FolderUse self;
    QVERIFY(self.acquire(folder));
    // Passing self leaves self's own file out, so only the other copy counts; without it both are
    // counted.
    QCOMPARE(Engine::FolderUse::otherUsers(folder, &self), QStringList{"elo-gep-777"});
    QCOMPARE(Engine::FolderUse::otherUsers(folder).size(), 2);
    // Once its lock is gone, the copy no longer counts, although its file may remain.
    running.unlock();
    QVERIFY(Engine::FolderUse::otherUsers(folder, &self).isEmpty());

    // The maintenance lock likewise: a file alone does not stop anybody, a held lock does.
    QFile stale(Engine::FolderUse::maintenanceFile(folder));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The empty maintenance file alone does not count as a maintenance running.
    QVERIFY(!Engine::FolderUse::maintenanceRunning(folder));
    Engine::FolderUse maintenance;
    QVERIFY(maintenance.acquire(folder, Engine::FolderUse::Role::Maintenance));
    QVERIFY(Engine::FolderUse::maintenanceRunning(folder));
    // Passing the holder leaves it out, so it does not stop itself.
    QVERIFY(!Engine::FolderUse::maintenanceRunning(folder, &maintenance));
    Engine::FolderUse second;
    // A second maintenance cannot take the lock while the first holds it.
    QVERIFY(!second.acquire(folder, Engine::FolderUse::Role::Maintenance));
    maintenance.release();
    QVERIFY(!Engine::FolderUse::maintenanceRunning(folder));
}

// Each way the version change can end is told, in one box after any question.
void TestMaintenance::windowUpgradeEndingsAreTold_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("ending");
    // Each row gives the setup, the answer to any question and a text the last box must contain.
    QTest::newRow("done") << "" << true << "Verzióváltás kész";
    QTest::newRow("long memo kept") << "long memo" << false << "nem fejeződött be";
    QTest::newRow("no tipus table") << "no tipus" << true << "nem fejeződött be";
    QTest::newRow("catalogue runs") << "catalogue" << true << "nem történt meg";
    QTest::newRow("another maintenance runs") << "maintenance" << true << "nem történt meg";
}

void TestMaintenance::windowUpgradeEndingsAreTold()
{
    QFETCH(QString, setup);
    QFETCH(bool, answer);
    QFETCH(QString, ending);
    QString folder;
    // no tipus builds a database whose upgrade stops at the insert into tipus.
    if (setup == "no tipus") {
        QStringList sql = lookupTables();
        sql.removeIf([](const QString& s) { return s.contains("CREATE TABLE tipus"); });
        folder = makeDatabase(sql << konyvSql(newerFields(), {{"az", "AUTOINC"}}));
    } else {
        folder = makeOldDatabase();
    }
    if (setup == "long memo")
        exec(QStringLiteral("UPDATE konyv SET tartalom = :t WHERE az = 2"), {{":t", QString(300, 'x')}});
    Database::close(C);
    Engine::FolderUse other;
    // Another holder takes the folder as a catalogue copy or as a second maintenance, whichever
    // the row names.
    if (setup == "catalogue")
        QVERIFY(other.acquire(folder));
    if (setup == "maintenance")
        QVERIFY(other.acquire(folder, Engine::FolderUse::Role::Maintenance));

    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    rec.answers = {answer};
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    // Besides any questions exactly one box, and it comes last.
    QCOMPARE(rec.records.size() - rec.count(MsgKind::Confirm), 1);
    QVERIFY(rec.records.last().kind != MsgKind::Confirm);
    QVERIFY2(rec.records.last().text.contains(ending), qPrintable(rec.texts().join("\n---\n")));
    // The lock is given back at every ending.
    QVERIFY(!Engine::FolderUse::maintenanceRunning(folder, &other));
}

// Tables an old or imported database lacks are made, with key and indexes, and the progress says so.
void TestMaintenance::upgradeCreatesMissingTables_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("old database without lookup tables") << "sql";
    QTest::newRow("Paradox catalogue of three tables") << "paradox";
}

void TestMaintenance::upgradeCreatesMissingTables()
{
    QFETCH(QString, source);
    QString folder;
    if (source == "sql") {
        QStringList sql = lookupTables();
        // Keeps only the statements for kiado and tipus; the trailing space keeps longer table
        // names from matching.
        sql.removeIf(
            [](const QString& s) { return !s.contains("TABLE kiado ") && !s.contains("TABLE tipus "); });
        folder = makeDatabase(sql << konyvSql(newerFields()));
        // Rows are filled with lista, which the konyv built here has.
        fillOldRows();
    } else {
#ifndef LEROVANI_WITH_OLDCATALOG
        QSKIP("tests/paradox is not part of this build");
#else
        folder = newFolder();
        for (const QFileInfo& fi :
             QDir(TestData(QStringLiteral("paradox/data/oldcatalog"))).entryInfoList(QDir::Files))
            QVERIFY(copyFile(fi.absoluteFilePath(), folder));
        // The recorder here only keeps the import's boxes out of the recorder below.
        MessageRecorder quiet;
        const Maintenance::ImportResult imported = importFolder(folder);
        QVERIFY(imported.done());
        // complete means no table needed a warning.
        QVERIFY(imported.complete());
        QVERIFY2(imported.imported.contains("konyv.DB", Qt::CaseInsensitive),
                 qPrintable(imported.imported.join(' ')));
        // Every table file of the folder was imported.
        QCOMPARE(imported.imported.size(), int(Maintenance::ParadoxTableFiles(folder).size()));
        Database::open(C, folder);
#endif
    }
    // Lookup tables these databases lack; each is checked absent before the upgrade.
    const QStringList missing{"megj", "szerzo", "targykor", "mufaj", "prgtipus", "minoseg"};
    for (const QString& t : missing)
        QVERIFY2(!Database::hasTable(C, t), qPrintable(t));
    MessageRecorder rec;
    ProgressLog log;
    const Maintenance::UpgradeResult result = upgrade(log.progress());
    QVERIFY2(result.done(), qPrintable(rec.texts().join('\n')));
    QCOMPARE(Schema::missingTables(C), QStringList());
    for (const QString& t : missing)
        QVERIFY2(result.createdTables.contains(t), qPrintable(result.createdTables.join(' ')));
    // The last status names the missing tables that were made.
    const QString status = log.statuses.last();
    QVERIFY2(status.startsWith("Hiányzó táblák létrehozása: "), qPrintable(status));
    for (const QString& t : missing) {
        QVERIFY2(status.contains(t), qPrintable(status));
        // Each made table has the schema's key and indexes.
        QCOMPARE(Database::primaryKey(C, t), Schema::table(t)->primaryKey);
        QCOMPARE(indexNames(C, t), schemaIndexNames(t));
    }
    // What the catalogue's lists run now answers instead of failing.
    QCOMPARE(scalarText("SELECT count(*) FROM targykor WHERE tip = 1"), QStringLiteral("0"));
    // The statuses of the first run, so only the second run's are searched below.
    const int steps = log.statuses.size();
    const Maintenance::UpgradeResult again = upgrade(log.progress());
    QVERIFY(again.done());
    QCOMPARE(again.createdTables, QStringList());
    // The second run has no missing tables, so its statuses give no such step.
    QVERIFY(!log.statuses.mid(steps).join('|').contains("Hiányzó"));
}

void TestMaintenance::windowParadoxCatalogue()
{
    // The number of items written to the old catalogue.
    const int n = 40;
    const QString folder = newFolder();
    QString error;
    QVERIFY2(OldParadoxCatalog::write(folder, n, &error), qPrintable(error));
    const auto sums = checksums(folder);

    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    // Before the version change there is nothing to rebuild: the user is sent to the right button.
    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(rec.count(MsgKind::Error), 1);
    // No database file was made by the refused rebuild.
    QVERIFY(!QFileInfo::exists(Database::filePath(folder)));
    rec.records.clear();

    // The version change imports the folder and then upgrades it, in one click and one box.
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{"Verzióváltás kész"});
    QVERIFY(!QFileInfo::exists(Maintenance::ImportWorkFolder(folder)));
    // The old table files keep their checksums.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(checksums(folder).value(it.key()), it.value());

    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(rec.texts().last(), QStringLiteral("Indexek újraépítése kész."));
    // One box for the version change and one for the rebuild.
    QCOMPARE(rec.records.size(), 2);

    Database::open(C, folder);
    Engine::Table tbl(C);
    tbl.setTableName("Konyv.DB");
    tbl.setFieldDefs(Schema::boundKonyvFields());
    tbl.setIndexName("idx_sorszam"); // rebuilt
    tbl.setIndexFieldNames("sorszam");
    tbl.open();
    QCOMPARE(tbl.recordCount(), n);
    // Ordered by sorszam, the row at position i - 1 has sorszam i and the values the writer gave
    // item i.
    for (int i = 1; i <= n; ++i) {
        tbl.moveTo(i - 1);
        QCOMPARE(tbl.value("sorszam").toInt(), i);
        QCOMPARE(tbl.value("az").toInt(), OldParadoxCatalog::az(i));
        QCOMPARE(tbl.value("tipus").toInt(), OldParadoxCatalog::tipus(i));
        QCOMPARE(tbl.value("cim").toString(), OldParadoxCatalog::cim(i));
        QCOMPARE(tbl.value("tartalom").toString(), OldParadoxCatalog::tartalom(i));
        QCOMPARE(tbl.value("lista").toString(), OldParadoxCatalog::lista(i));
        QCOMPARE(tbl.value("kiado_nev").toString(), OldParadoxCatalog::kiadoNev(OldParadoxCatalog::kiado(i)));
        // Every fourth item is off the shelf and only those have a date: item 4 is dated
        // 2001-02-07, three days after the first day plus 4.
        QCOMPARE(tbl.value("polcon").toBool(), i % 4 != 0);
        QCOMPARE(tbl.value("datum").toDate(), i % 4 == 0 ? QDate(2001, 2, 3).addDays(i % 300) : QDate());
        QCOMPARE(tbl.value("ar").toDouble(), 0.0);
    }
    tbl.close();
    QCOMPARE(scalarText("SELECT tipus FROM tipus WHERE tipus_nev = 'Kotta'"), QStringLiteral("9"));
    // The backslashes and accented letters of the path come over unchanged.
    QCOMPARE(scalarText("SELECT doknev FROM megj"), QStringLiteral("C:\\Képek\\borító.jpg"));
    QCOMPARE(Database::primaryKey(C, "megj"), (QStringList{"konyv", "doknev"}));
    const QString after = dump(C);
    Database::close(C);

    // The folder now has its database: a second run neither imports again nor changes anything.
    rec.records.clear();
    // The folder now has its database, so the version change only upgrades, and changes nothing.
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{"Verzióváltás kész"});
    QCOMPARE(dumpFolder(folder), after);
}

void TestMaintenance::windowOldCatalogFixture_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("long memo cut") << true;
    QTest::newRow("long memo kept, upgrade stops") << false;
}

// The old catalogue that the Paradox reader's own tests use, written independently of ours.
void TestMaintenance::windowOldCatalogFixture()
{
#ifndef LEROVANI_WITH_OLDCATALOG
    QSKIP("tests/paradox is not part of this build");
#else
    QFETCH(bool, cut);
    const QString folder = newFolder();
    for (const QFileInfo& fi :
         QDir(TestData(QStringLiteral("paradox/data/oldcatalog"))).entryInfoList(QDir::Files))
        QVERIFY(copyFile(fi.absoluteFilePath(), folder));
    const auto sums = checksums(folder);
    // Finds the konyv and kiado tables among the fixture's described tables.
    OldCatalog::Table konyv;
    OldCatalog::Table kiado;
    for (const OldCatalog::Table& t : OldCatalog::tables()) {
        if (t.fileName == QLatin1String("konyv.DB"))
            konyv = t;
        if (t.fileName == QLatin1String("kiado.DB"))
            kiado = t;
    }
    // Column index of a field by name, -1 when the table has no such field.
    auto col = [&](const OldCatalog::Table& t, const char* name) {
        for (int i = 0; i < t.fields.size(); ++i)
            if (t.fields[i].name == QLatin1String(name))
                return i;
        return -1;
    };
    int longMemos = 0;
    // Counts items with a memo longer than 255 characters; the fixture must have one so the
    // question comes.
    for (const auto& row : konyv.rows)
        if (row[col(konyv, "tartalom")].toString().size() > 255 ||
            row[col(konyv, "lista")].toString().size() > 255)
            ++longMemos;
    QVERIFY2(longMemos > 0, "the fixture is expected to hold a memo longer than a text field");

    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    MessageRecorder rec;
    // Two answers, one for each memo field the upgrade may ask about.
    rec.answers = {cut, cut};
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QVERIFY(rec.count(MsgKind::Confirm) >= 1);
    QVERIFY(rec.records[0].text.contains("tartalom") || rec.records[0].text.contains("lista"));
    QCOMPARE(rec.count(MsgKind::Error), 0);
    // The last box is the done text exactly when the memos are cut.
    QVERIFY2((rec.texts().last() == QStringLiteral("Verzióváltás kész")) == cut,
             qPrintable(rec.texts().join("\n---\n")));
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(checksums(folder).value(it.key()), it.value());

    // The import is kept either way; only the upgrade waits for the user.
    Database::open(C, folder);
    QCOMPARE(scalarText("SELECT count(*) FROM konyv"), QString::number(konyv.rows.size()));
    for (const auto& row : konyv.rows) {
        const QVariantMap key{{":az", row[col(konyv, "az")]}};
        QSqlQuery q = Database::exec(
            C, "SELECT cim, szerzo, tartalom, lista, datum, polcon, ar FROM konyv WHERE az = :az", key);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), row[col(konyv, "cim")].toString());
        QCOMPARE(q.value(1).toString(), row[col(konyv, "szerzo")].toString());
        const QString tartalom = row[col(konyv, "tartalom")].toString();
        // Each memo keeps its first 255 characters when cut and all of it otherwise.
        QCOMPARE(q.value(2).toString(), cut ? tartalom.left(255) : tartalom);
        const QString lista = row[col(konyv, "lista")].toString();
        QCOMPARE(q.value(3).toString(), cut ? lista.left(255) : lista);
        const QDate datum = row[col(konyv, "datum")].toDate();
        // A valid date reads back in ISO form, no date as empty text.
        QCOMPARE(q.value(4).toString(), datum.isValid() ? datum.toString(Qt::ISODate) : QString());
        QCOMPARE(q.value(5).toBool(), row[col(konyv, "polcon")].toBool());
        QCOMPARE(q.value(6).toDouble(), row[col(konyv, "ar")].toDouble());
    }
    // After the cut the upgrade finished, so kiado_nev is filled from kiado by key, empty when no
    // key matches.
    if (cut) {
        for (const auto& row : konyv.rows) {
            QString name;
            for (const auto& k : kiado.rows)
                if (k[col(kiado, "kiado")].toLongLong() == row[col(konyv, "kiado")].toLongLong())
                    name = k[col(kiado, "kiado_nev")].toString();
            QCOMPARE(scalarText(QStringLiteral("SELECT ifnull(kiado_nev, '') FROM konyv WHERE az = %1")
                                    .arg(row[col(konyv, "az")].toLongLong())),
                     name);
        }
        Engine::Table tbl(C);
        tbl.setTableName("konyv.DB");
        tbl.setFieldDefs(Schema::boundKonyvFields());
        // Opening with the bound fields succeeds only once konyv has the current types.
        tbl.open();
    } else {
        // When kept, at least one memo field remains, since the upgrade stopped before changing
        // it.
        bool memo = false;
        for (const FieldInfo& f : Database::fields(C, "konyv"))
            memo = memo || f.type == FieldType::Memo;
        QVERIFY(memo);
    }
#endif
}

// ---------------------------------------------------------------- server catalogues

namespace {

// Every row of a catalogue table in key order, each value as the program reads it: the same text
// for a local and a server catalogue holding the same rows.
QStringList rowsOf(const QString& connection, const Schema::TableDef& t)
{
    QStringList columns;
    for (const Schema::FieldDef& f : t.fields)
        columns.append(Engine::Dialect::quoted(f.name));
    QSqlQuery q = Database::exec(connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                 .arg(columns.join(", "), t.name, t.primaryKey.join(", ")));
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < t.fields.size(); ++i) {
            // fromStorage turns each engine's stored value into the type the program reads; dates
            // become ISO text and reals 15 significant digits, so 1234.5 reads the same from both.
            const QVariant v = Engine::fromStorage(t.fields[i].type, q.value(i));
            values.append(v.isNull()                        ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::QDate  ? v.toDate().toString(Qt::ISODate)
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                            : v.toString());
        }
        out.append(values.join(QLatin1Char('|')));
    }
    return out;
}

QMap<QString, QStringList> catalogueRows(const QString& connection)
{
    QMap<QString, QStringList> out;
    // One row list per schema table, keyed by table name.
    for (const Schema::TableDef& t : Schema::tables())
        out.insert(t.name, rowsOf(connection, t));
    return out;
}

// Quotes, a backslash, dollar signs and accented letters, each of which breaks SQL pasted together
// as text on one engine or the other.
const QString kTricky = QStringLiteral("O'Brien \"idéző\" \\ vissza $$ dollár $x$ őű ŐŰ");

// A local catalogue with texts that break pasted SQL, dates, booleans, numbers and keys with gaps.
void fillTransferSource(const QString& c, int extraItems = 0)
{
    Database::begin(c);
    // The commit runs on leaving the scope, also when a statement throws.
    const auto commit = qScopeGuard([&] { Database::commit(c); });
    auto run = [&](const QString& sql, const QVariantMap& p = {}) { Database::exec(c, sql, p); };
    // Keys 1 and 5 with a gap, so the server's numbering must go on from 5.
    run("INSERT INTO kiado (kiado, kiado_nev, tip) VALUES (1, :n, 1)", {{":n", kTricky}});
    run("INSERT INTO kiado (kiado, kiado_nev, tip) VALUES (5, 'Árvíztűrő tükörfúrógép', 2)");
    run("INSERT INTO szakjel (szakjel, szakjel_nev) VALUES ('Ab1', 'Szakjel $$')");
    run("INSERT INTO polc (polc, polc_nev) VALUES (3, 'Felső polc')");
    run("UPDATE beallit SET leltszam = 42, leltszammaszk = 'LT-000'");
    // The tricky text is cut to each field's width, 75 for cim and 50 for kiado_nev.
    run("INSERT INTO konyv (az, tipus, cim, szerzo, kiado, kiado_nev, datum, polcon, ar, lista, torolve, "
        "sorszam) "
        "VALUES (3, 1, :cim, 'Gárdonyi Géza', 1, :kn, '2024-03-15', 1, 1234.5, :lista, 'N', 1)",
        {{":cim", kTricky.left(75)},
         {":kn", kTricky.left(50)},
         {":lista", QStringLiteral("első\r\nmásodik")}});
    run("INSERT INTO konyv (az, tipus, cim, kiado, datum, dat_kiadva, polcon, kolcsonadva, torolve, sorszam) "
        "VALUES (10, 3, 'Zene', 5, NULL, '1999-12-31', 0, 'Kovács Éva', 'N', 2)");
    run("INSERT INTO konyv (az, tipus, cim, polcon, torolve, sorszam) VALUES (7, 9, 'Kotta', 1, 'I', 3)");
    // Extra items get az 100 up to 100 + extraItems - 1, with sorszam equal to az; with 2000 the
    // highest az is 2099.
    for (int i = 0; i < extraItems; ++i)
        run("INSERT INTO konyv (az, tipus, cim, szerzo, datum, polcon, ar, sorszam) "
            "VALUES (:az, :t, :cim, :szerzo, :d, :p, :ar, :az)",
            {{":az", 100 + i},
             {":t", 1 + i % 9},
             {":cim", QStringLiteral("Cím %1 ő'\\$$").arg(i)},
             {":szerzo", QStringLiteral("Szerző %1").arg(i % 97)},
             {":d", QDate(2000, 1, 1).addDays(i % 5000).toString(Qt::ISODate)},
             {":p", i % 3 == 0 ? 0 : 1},
             {":ar", i * 0.25}});
    // Two paths differing only in letter case, both of which must come over as separate rows.
    run("INSERT INTO megj (konyv, doknev, doknev_rovid, datum) VALUES (3, 'C:\\Képek\\Borító.jpg', 'Borító', "
        "'2020-02-29')");
    // Another file that differs only in letter case: a path is compared byte for byte.
    run("INSERT INTO megj (konyv, doknev, doknev_rovid) VALUES (3, 'c:\\képek\\borító.jpg', 'borító')");
    // Loans with keys 4 and 2, so the next loan must get 5.
    run("INSERT INTO kolcson (kolcsonzes, tetel, nev, kiadva) VALUES (4, 10, 'Kovács Éva', '1999-12-31')");
    run("INSERT INTO kolcson (kolcsonzes, tetel, nev, kiadva, vissza) VALUES (2, 3, :n, '1998-01-02', "
        "'1998-02-03')",
        {{":n", kTricky.left(50)}});
}

Maintenance::UserTalk answering(bool yes, QStringList* asked = nullptr)
{
    Maintenance::UserTalk talk;
    // Both kinds of question get the same reply, and each question is recorded when a list is
    // given.
    talk.confirm = talk.confirmDefaultNo = [yes, asked](const QString& q) {
        if (asked)
            asked->append(q);
        return yes;
    };
    return talk;
}

} // namespace

void TestMaintenance::serverUseLocksOutMaintenance()
{
    TestCatalogue cat;
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    // The catalogue and three more sessions on it, one for maintenance and two for catalogue
    // copies.
    QVERIFY(cat.open(QStringLiteral("postgres"), C));
    cat.openAnother("kat1");
    cat.openAnother("kat2");
    cat.openAnother("karb");
    // The extra sessions are closed however the test ends.
    const auto closeAll = qScopeGuard([] {
        for (const char* c : {"kat1", "kat2", "karb"})
            Database::close(QString::fromLatin1(c));
    });
    using Engine::ServerUse;
    {
        ServerUse first, second, maintenance;
        QVERIFY(first.acquire("kat1"));
        QVERIFY(second.acquire("kat2"));
        // Maintenance is refused while catalogue sessions hold the catalogue.
        QVERIFY(!maintenance.acquire("karb", ServerUse::Role::Maintenance));
        const QStringList users = ServerUse::otherUsers("karb");
        QCOMPARE(users.size(), 2);
        // "host-pid" of each catalogue session, as the maintenance window names them.
        const QString pid1 = Database::scalar("kat1", "SELECT pg_backend_pid()").toString();
        // Exactly one user name ends with a dash and the backend pid of the first session.
        QVERIFY2(users.filter(QRegularExpression("^.+-" + pid1 + "$")).size() == 1,
                 qPrintable(users.join(' ')));
        QVERIFY(Maintenance::CatalogueRunningText(users).contains(". folyamat"));
        // A session does not count itself.
        QCOMPARE(ServerUse::otherUsers("kat1").size(), 1);
        QVERIFY(!ServerUse::maintenanceRunning("kat1"));

        first.release();
        // With one copy still there, maintenance is still refused.
        QVERIFY(!maintenance.acquire("karb", ServerUse::Role::Maintenance));
        // A copy that ends without letting go (its connection closed) no longer counts.
        // The server ends the session a moment after the client has gone.
        Database::close("kat2");
        // Retried until the closed session is gone; then maintenance takes the lock, and a
        // catalogue session sees it and is refused.
        QTRY_VERIFY(maintenance.acquire("karb", ServerUse::Role::Maintenance));
        QVERIFY(ServerUse::maintenanceRunning("kat1"));
        QVERIFY(!first.acquire("kat1"));
        ServerUse another;
        cat.openAnother("kat2");
        // A second maintenance cannot take the lock while the first holds it.
        QVERIFY(!another.acquire("kat2", ServerUse::Role::Maintenance));
        maintenance.release();
        QVERIFY(!ServerUse::maintenanceRunning("kat1"));
        // Once maintenance lets go, a catalogue copy can take the catalogue again.
        QVERIFY(first.acquire("kat1"));
    }
    // Another catalogue database on the same server is not locked by this one's users.
    TestCatalogue other;
    QVERIFY(other.open(QStringLiteral("postgres"), "masik"));
    Engine::ServerUse user, maintenance;
    QVERIFY(user.acquire("kat1"));
    // A user of one catalogue database does not stop maintenance on another on the same server.
    QVERIFY(maintenance.acquire("masik", Engine::ServerUse::Role::Maintenance));
}

void TestMaintenance::rebuildOnBothEngines_data()
{
    // One data row per engine.
    AddEngineRows();
}

void TestMaintenance::rebuildOnBothEngines()
{
    TestCatalogue cat;
    OPEN_TEST_CATALOGUE(cat, C);
    // Two schema indexes dropped and one index the schema does not know added.
    Database::dropIndex(C, "konyv", "idx_cim");
    Database::dropIndex(C, "kiado", "idx_kiado_nev");
    Database::addIndex(C, "konyv", "idx_egyeb", {"hossz"});
    exec("INSERT INTO konyv (az, tipus, cim) VALUES (1, 1, 'a')");
    ProgressLog log;
    const Maintenance::RebuildResult result = Maintenance::RebuildIndexes(C, cat.folder(), log.progress());
    QVERIFY2(result.done(), qPrintable(Maintenance::RebuildEndingText(result)));
    for (const QString& t : Schema::rebuildOrder()) {
        QCOMPARE(indexNames(C, t), schemaIndexNames(t));
        QCOMPARE(Database::primaryKey(C, t), Schema::table(t)->primaryKey);
    }
    // Twelve steps on either engine.
    QCOMPARE(log.steps, 12);
    // The keys still hold: megj's two fields together, konyv's az.
    exec("INSERT INTO megj (konyv, doknev) VALUES (1, '/a.txt')");
    // megj's two fields together refuse the same pair again.
    QVERIFY_THROWS_EXCEPTION(DbError, exec("INSERT INTO megj (konyv, doknev) VALUES (1, '/a.txt')"));
    QVERIFY_THROWS_EXCEPTION(DbError, exec("INSERT INTO konyv (az, tipus) VALUES (1, 2)"));
    // The index of a name compares in the Hungarian order.
    exec("INSERT INTO kiado (kiado_nev, tip) VALUES ('Zsolnay', 1)");
    exec("INSERT INTO kiado (kiado_nev, tip) VALUES ('Csokonai', 1)");
    exec("INSERT INTO kiado (kiado_nev, tip) VALUES ('Dávid', 1)");
    QSqlQuery q = Database::exec(C, "SELECT kiado_nev FROM kiado ORDER BY kiado_nev COLLATE HU");
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    QCOMPARE(names, (QStringList{"Csokonai", "Dávid", "Zsolnay"}));
}

void TestMaintenance::rebuildRefusedWhileCatalogueInUse_data()
{
    AddEngineRows();
}

// A catalogue copy at work, by its presence file on a folder or its session lock on a server: the
// rebuild names it and changes nothing.
void TestMaintenance::rebuildRefusedWhileCatalogueInUse()
{
    TestCatalogue cat;
    OPEN_TEST_CATALOGUE(cat, C);
    Database::dropIndex(C, "konyv", "idx_cim");
    cat.openAnother("masolat");
    const auto closeCopy = qScopeGuard([] { Database::close("masolat"); });
    Engine::FolderUse folderCopy;
    Engine::ServerUse serverCopy;
    // The copy holds the catalogue the way its engine allows: a session lock on a server, a
    // presence file on a folder.
    QVERIFY(cat.isServer() ? serverCopy.acquire("masolat") : folderCopy.acquire(cat.folder()));
    const Maintenance::RebuildResult result = Maintenance::RebuildIndexes(C, cat.folder(), {});
    QCOMPARE(result.users.size(), 1);
    QVERIFY(!result.done());
    QVERIFY(Maintenance::RebuildEndingText(result).contains("nem történt meg"));
    // The dropped index is still missing, so nothing was rebuilt.
    QVERIFY(!indexNames(C, "konyv").contains("idx_cim"));
    folderCopy.release();
    serverCopy.release();
    // Once the copy lets go, the rebuild runs and restores the index.
    QVERIFY(Maintenance::RebuildIndexes(C, cat.folder(), {}).done());
    QVERIFY(indexNames(C, "konyv").contains("idx_cim"));
}

void TestMaintenance::upgradeOnBothEngines_data()
{
    AddEngineRows();
}

// A catalogue of an older version on either engine: fields and tables missing, a memo to be made text.
void TestMaintenance::upgradeOnBothEngines()
{
    TestCatalogue cat;
    OPEN_TEST_CATALOGUE(cat, C);
    // The two indexes of the fields dropped below go first.
    for (const char* ix : {"idx_sorszam", "idx_kiado_nev"})
        Database::dropIndex(C, "konyv", QString::fromLatin1(ix));
    for (const char* field : {"sorszam", "torolve", "ar", "polc_nev", "kiado_nev"})
        exec(QStringLiteral("ALTER TABLE konyv DROP COLUMN %1").arg(QString::fromLatin1(field)));
    exec("DROP TABLE polc");
    exec("DROP TABLE kolcson");
    exec("INSERT INTO kiado (kiado, kiado_nev, tip) VALUES (4, 'Móra', 1)");
    // Items 40, 10, 30 and 20: only 30 has a publisher, only 20 is off the shelf and on loan.
    for (int az : {40, 10, 30, 20})
        exec(
            "INSERT INTO konyv (az, tipus, kiado, tartalom, polcon, kolcsonadva, datum) VALUES (:az, :t, :k, "
            ":tart, :p, :ki, '2020-05-06')",
            {{":az", az},
             {":t", az / 10},
             {":k", az == 30 ? 4 : 0},
             {":tart", QStringLiteral("Tartalom %1 őű").arg(az)},
             {":p", az == 20 ? 0 : 1},
             {":ki", az == 20 ? QVariant(QStringLiteral("Kölcsönvevő")) : QVariant()}});
    TParadoxChange change;
    change.setDatabaseName(C);
    change.setTableName("konyv.DB");
    // tartalom is made a memo again, the type an older version had.
    change.ChangeFieldType("tartalom", FieldType::Memo);
    bool memo = false;
    for (const FieldInfo& f : Database::fields(C, "konyv"))
        memo = memo || (f.name == "tartalom" && f.type == FieldType::Memo);
    QVERIFY(memo);

    MessageRecorder rec;
    // The memos are short, so the upgrade asks nothing and tells nothing.
    QVERIFY2(upgrade().done(), qPrintable(rec.texts().join('\n')));
    QVERIFY2(rec.records.isEmpty(), qPrintable(rec.texts().join('\n')));
    for (const FieldInfo& f : Database::fields(C, "konyv")) {
        if (f.name == "tartalom") {
            QCOMPARE(int(f.type), int(FieldType::String));
            QCOMPARE(f.size, 255);
        }
    }
    QCOMPARE(Schema::missingTables(C), QStringList());
    QSqlQuery q = Database::exec(C, "SELECT az, sorszam, torolve, ar, COALESCE(kiado_nev, ''), tartalom FROM "
                                    "konyv ORDER BY az");
    QStringList rows;
    while (q.next())
        rows.append(QStringLiteral("%1:%2:%3:%4:%5:%6")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toString())
                        .arg(q.value(3).toDouble())
                        .arg(q.value(4).toString(), q.value(5).toString()));
    // sorszam follows az order, torolve is N and ar 0 everywhere, and only item 30 has its
    // publisher's name.
    QCOMPARE(rows, (QStringList{"10:1:N:0::Tartalom 10 őű", "20:2:N:0::Tartalom 20 őű",
                                "30:3:N:0:Móra:Tartalom 30 őű", "40:4:N:0::Tartalom 40 őű"}));
    // The loan history starts with the item out on loan; the new tables number their rows.
    QCOMPARE(Database::scalar(C, "SELECT tetel || ':' || nev FROM kolcson").toString(),
             QStringLiteral("20:Kölcsönvevő"));
    exec("INSERT INTO polc (polc_nev) VALUES ('A1')");
    exec("INSERT INTO kolcson (tetel, nev) VALUES (10, 'Más')");
    // A new loan gets a new key, so there are two.
    QCOMPARE(Database::scalar(C, "SELECT count(DISTINCT kolcsonzes) FROM kolcson").toInt(), 2);
    QCOMPARE(indexNames(C, "kolcson"), schemaIndexNames("kolcson"));

    // A second run finds everything there and changes nothing.
    const QMap<QString, QStringList> before = catalogueRows(C);
    QVERIFY(upgrade().done());
    QCOMPARE(catalogueRows(C), before);
    QVERIFY(rec.records.isEmpty());
}

void TestMaintenance::transferCopiesEveryRow()
{
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    const QString folder = makeCurrentDatabase();
    // 2000 extra items plus the three of fillTransferSource make the 2003 konyv rows the ending
    // text names.
    fillTransferSource(C, 2000);
    const QMap<QString, QStringList> local = catalogueRows(C);
    Database::close(C);
    // Taken after closing C, the checksums show afterwards that the transfer only read the folder.
    const auto sums = checksums(folder);

    const Engine::ServerSettings server = FreshServerDatabase("transfer");
    QVERIFY(server.isSet());
    ProgressLog log;
    QStringList asked;
    const Maintenance::TransferResult result =
        Maintenance::TransferToServer(folder, server, log.progress(), answering(false, &asked));
    QVERIFY2(result.done(), qPrintable(Maintenance::TransferEndingText(result)));
    QVERIFY(asked.isEmpty());
    QCOMPARE(result.counts.size(), Schema::tables().size());
    for (const Maintenance::TableCount& c : result.counts) {
        QCOMPARE(c.target, c.source);
        QCOMPARE(c.source, qint64(local.value(c.table).size()));
    }
    const QString text = Maintenance::TransferEndingText(result);
    QVERIFY2(text.startsWith("Az áttöltés kész") && text.contains("konyv: 2003 sor"), qPrintable(text));
    // The maximum is the number of tables plus two.
    QCOMPARE(log.maxima, QList<int>{int(Schema::tables().size()) + 2});
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(checksums(folder).value(it.key()), it.value());

    Schema::openServerCatalogue(C, server);
    const QMap<QString, QStringList> remote = catalogueRows(C);
    // Each table reads the same on the server as it did locally.
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        QCOMPARE(remote.value(it.key()), it.value());
    QCOMPARE(Database::scalar(C, "SELECT kiado_nev FROM kiado WHERE kiado = 1").toString(), kTricky);
    QCOMPARE(Database::scalar(C, "SELECT datum FROM konyv WHERE az = 3").toDate(), QDate(2024, 3, 15));
    QCOMPARE(Database::scalar(C, "SELECT polcon FROM konyv WHERE az = 10").toInt(), 0);
    QCOMPARE(Database::scalar(C, "SELECT count(*) FROM megj WHERE konyv = 3").toInt(), 2);
    for (const Schema::TableDef& t : Schema::tables())
        QCOMPARE(indexNames(C, t.name), schemaIndexNames(t.name));

    // New rows get fresh keys: the server's numbering goes on past the copied ones.
    Engine::Table kiado(C);
    kiado.setTableName("kiado");
    kiado.open();
    kiado.append();
    kiado.setValue("kiado_nev", "Új kiadó");
    kiado.setValue("tip", 1);
    kiado.post();
    // The highest kiado copied was 5, so the next is 6.
    QCOMPARE(kiado.value("kiado").toInt(), 6);
    Engine::Table konyv(C);
    konyv.setTableName("konyv");
    konyv.setFieldDefs(Schema::boundKonyvFields());
    konyv.open();
    konyv.append();
    konyv.setValue("tipus", 1);
    konyv.setValue("cim", "Új tétel");
    konyv.post();
    // The highest az copied was 2099, so the next is 2100.
    QCOMPARE(konyv.value("az").toInt(), 2100);
    exec("INSERT INTO kolcson (tetel, nev) VALUES (3, 'Új')");
    // The highest loan key copied was 4, so the new loan gets 5.
    QCOMPARE(Database::scalar(C, "SELECT max(kolcsonzes) FROM kolcson").toInt(), 5);
    exec("INSERT INTO tipus (tipus_nev) VALUES ('Tizedik')");
    // Kinds up to 9 were copied, so the next is 10.
    QCOMPARE(Database::scalar(C, "SELECT tipus FROM tipus WHERE tipus_nev = 'Tizedik'").toInt(), 10);
}

void TestMaintenance::transferRefusesNonEmptyTarget_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("a catalogue already there") << "catalogue";
    QTest::newRow("a table of another program") << "foreign";
}

void TestMaintenance::transferRefusesNonEmptyTarget()
{
    QFETCH(QString, content);
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    const QString folder = makeCurrentDatabase();
    fillTransferSource(C);
    Database::close(C);
    const Engine::ServerSettings server = FreshServerDatabase("refuse");
    const QString target = QStringLiteral("cel");
    // Either a catalogue with one row of its own, or a table of another program; either makes the
    // target not empty.
    if (content == "catalogue") {
        QVERIFY(Schema::ensureServerDatabase(server));
        Schema::openServerCatalogue(target, server);
        Database::exec(target, "INSERT INTO kiado (kiado_nev, tip) VALUES ('Saját', 1)");
    } else {
        Database::openServer(target, server);
        // Another program's own SQL, not the catalogue's.
        QSqlQuery q(Database::handle(target));
        QVERIFY(q.exec("CREATE TABLE jegyzet (szoveg TEXT)"));
        QVERIFY(q.exec("INSERT INTO jegyzet VALUES ('marad')"));
    }
    // Table names and each table's row count, taken before and after the transfer.
    auto snapshot = [&] {
        QStringList out = Database::tableNames(target);
        for (const QString& t : Database::tableNames(target))
            out.append(t + "=" + Database::scalar(target, "SELECT count(*) FROM " + t).toString());
        return out;
    };
    const QStringList before = snapshot();
    const Maintenance::TransferResult result =
        Maintenance::TransferToServer(folder, server, {}, answering(true));
    QCOMPARE(int(result.outcome), int(Maintenance::TransferResult::Outcome::Refused));
    const QString text = Maintenance::TransferEndingText(result);
    // The ending says the target is not empty, names the server and says it was not changed.
    QVERIFY2(text.contains("nem üres") && text.contains(server.label()) && text.contains("nem módosította"),
             qPrintable(text));
    // The target has the same tables and counts as before.
    QCOMPARE(snapshot(), before);
    Database::close(target);
}

void TestMaintenance::transferFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("spoil"); // local SQL making the local catalogue partly uncopyable
    QTest::addColumn<bool>("agree");    // the answer to the question about long texts
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    using O = Maintenance::TransferResult::Outcome;
    QTest::newRow("a date that is none")
        << "UPDATE konyv SET datum = 'tegnap' WHERE az = 10" << true << int(O::Failed) << "A(z) konyv tábla";
    // A word in kolcson's number field fails the last table, after every other table was copied.
    QTest::newRow("a word in a number field, in the last table")
        << "UPDATE kolcson SET tetel = 'harmadik' WHERE kolcsonzes = 4" << true << int(O::Failed)
        << "tetel mezője nem vihető át";
    // A title longer than its field, with the user refusing the cut.
    QTest::newRow("a long text, not to be cut")
        << "UPDATE konyv SET cim = :long WHERE az = 7" << false << int(O::Declined) << "az Ön kérésére";
}

void TestMaintenance::transferFailureLeavesNothing()
{
    QFETCH(QString, spoil);
    QFETCH(bool, agree);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    const QString folder = makeCurrentDatabase();
    fillTransferSource(C, 50);
    QVariantMap p;
    // 80 characters, longer than cim's 75.
    if (spoil.contains(":long"))
        p.insert(":long", QString(80, QLatin1Char('x')));
    exec(spoil, p);
    Database::close(C);
    const Engine::ServerSettings server = FreshServerDatabase("fail");
    QStringList asked;
    const Maintenance::TransferResult result =
        Maintenance::TransferToServer(folder, server, {}, answering(agree, &asked));
    QCOMPARE(int(result.outcome), outcome);
    const QString text = Maintenance::TransferEndingText(result);
    QVERIFY2(text.contains(message), qPrintable(text));
    // Every ending says the server's database was not changed.
    QVERIFY(text.contains("A kiszolgáló adatbázisa nem változott"));
    // Only the long title brings a question.
    QCOMPARE(asked.size(), spoil.contains(":long") ? 1 : 0);
    // Nothing stayed: the database is as empty as before, and the transfer can be made again.
    Database::openServer("cel", server);
    // No table is left on the server, so the transfer can be made again.
    QCOMPARE(Database::tableNames("cel"), QStringList());
    Database::close("cel");
}

void TestMaintenance::transferCutsLongTextsWhenAllowed()
{
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    const QString folder = makeCurrentDatabase();
    fillTransferSource(C);
    // 80 characters of one accented letter, five more than cim's 75.
    const QString long80 = QStringLiteral("ő").repeated(80);
    exec("UPDATE konyv SET cim = :c WHERE az = 7", {{":c", long80}});
    Database::close(C);
    const Engine::ServerSettings server = FreshServerDatabase("cut");
    QStringList asked;
    const Maintenance::TransferResult result =
        Maintenance::TransferToServer(folder, server, {}, answering(true, &asked));
    QVERIFY2(result.done(), qPrintable(Maintenance::TransferEndingText(result)));
    QCOMPARE(asked.size(), 1);
    // The question names the field and the number of rows to cut.
    QVERIFY2(asked[0].contains("konyv.cim: 1 sor"), qPrintable(asked[0]));
    // The result lists each cut field with its row count and the length it was cut to.
    QCOMPARE(result.cut, QStringList{"konyv.cim: 1 sor (legfeljebb 75 karakter)"});
    QVERIFY(Maintenance::TransferEndingText(result).contains("rövidített"));
    Schema::openServerCatalogue(C, server);
    // The title is cut to its first 75 characters.
    QCOMPARE(Database::scalar(C, "SELECT cim FROM konyv WHERE az = 7").toString(), long80.left(75));
}

// The settings file of the maintenance program naming a server catalogue; the password comes from
// libpq's environment, as it would from its password file.
void TestMaintenance::useServerSettings(const Engine::ServerSettings& server, const QString& folder)
{
    QFile ini(m_tmp.filePath("exe/Lerovani.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Folder and host fill %1 and %2, the port %3, the database name and user %4 and %5; the
    // password is not in the file.
    ini.write(
        QStringLiteral("[Database]\r\nPath=%1\r\nServer=%2\r\nPort=%3\r\nDatabaseName=%4\r\nUser=%5\r\n")
            .arg(folder, server.host)
            .arg(server.port)
            .arg(server.database, server.user)
            .toUtf8());
    ini.close();
    ResetFolders();
    // The password is read from the environment, as the settings file holds none.
    qputenv("PGPASSWORD", server.password.toUtf8());
}

void TestMaintenance::windowOnServerCatalogue()
{
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    const Engine::ServerSettings server = FreshServerDatabase("window");
    useServerSettings(server, newFolder());
    Tfrm_Upd_Main w;
    w.show();
    // The window names the server it works on.
    QCOMPARE(w.findChild<QLabel*>("lblKiszolgalo")->text(), "Kiszolgáló: " + server.label());
    MessageRecorder rec;
    // The empty database: the rebuild has nothing to work on, the version change offers a new catalogue.
    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    // The empty database has no catalogue, so the rebuild refuses with one error.
    QCOMPARE(rec.count(MsgKind::Error), 1);
    QVERIFY2(rec.records[0].text.contains("még nincs benne katalógus"), qPrintable(rec.records[0].text));
    rec.records.clear();
    // Declining the offer of a new catalogue leaves the database without one, so probeServer still
    // gives a text.
    rec.answers = {false};
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.records.size(), 1);
    QCOMPARE(rec.records[0].kind, MsgKind::Confirm);
    QVERIFY(!Database::probeServer(server).isEmpty());
    rec.records.clear();
    // Accepting makes the catalogue, and probeServer then gives no text.
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(rec.texts().last(), QStringLiteral("Verzióváltás kész"));
    QVERIFY(Database::probeServer(server).isEmpty());

    // A catalogue copy connected: both steps refuse, naming it, and change nothing.
    Schema::openServerCatalogue(C, server);
    Database::dropIndex(C, "konyv", "idx_cim");
    Engine::ServerUse copy;
    QVERIFY(copy.acquire(C));
    // The copy's backend pid, which the refusal must name.
    const QString pid = Database::scalar(C, "SELECT pg_backend_pid()").toString();
    for (const char* button : {"Button3", "Button1"}) {
        rec.records.clear();
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(rec.records.size(), 1);
        QCOMPARE(rec.records[0].kind, MsgKind::Error);
        const QString text = rec.records[0].text;
        QVERIFY2(text.contains("Lerovani program") && text.contains(pid + ". folyamat") &&
                     text.contains("nem történt meg"),
                 qPrintable(text));
        // The dropped index is still missing after each refusal.
        QVERIFY(!indexNames(C, "konyv").contains("idx_cim"));
    }
    copy.release();
    rec.records.clear();
    QTest::mouseClick(w.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    // Once the copy lets go, both steps run, the rebuild first.
    QCOMPARE(rec.texts(), (QStringList{"Indexek újraépítése kész.", "Verzióváltás kész"}));
    QCOMPARE(indexNames(C, "konyv"), schemaIndexNames("konyv"));
    // The maintenance program let go of the catalogue: a copy can take it up again.
    QVERIFY(copy.acquire(C));
}

void TestMaintenance::windowTransfer_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("current local catalogue") << "current";
    QTest::newRow("local catalogue of an older version") << "old";
    QTest::newRow("old Paradox catalogue") << "paradox";
}

void TestMaintenance::windowTransfer()
{
    QFETCH(QString, source);
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    QString folder;
    int items = 0;
    // Items per source: 3 from fillTransferSource, 4 from fillOldRows, 25 in the old catalogue.
    if (source == "current") {
        folder = makeCurrentDatabase();
        fillTransferSource(C);
        items = 3;
    } else if (source == "old") {
        folder = makeOldDatabase();
        items = 4;
    } else {
        folder = newFolder();
        items = 25;
        QString error;
        QVERIFY2(OldParadoxCatalog::write(folder, items, &error), qPrintable(error));
    }
    Database::close(C);
    const auto sums = checksums(folder);
    const Engine::ServerSettings server = FreshServerDatabase("wtransfer");
    // The settings name the folder and the server, and the window shows that folder.
    useServerSettings(server, folder);
    Tfrm_Upd_Main w;
    w.show();
    QCOMPARE(w.findChild<QLineEdit*>("Edit1")->text(), QDir::toNativeSeparators(folder));
    MessageRecorder rec;
    // The transfer button copies the folder's catalogue to the server named in the settings.
    QTest::mouseClick(w.findChild<QPushButton*>("btnAttoltes"), Qt::LeftButton);
    QVERIFY(!rec.records.isEmpty());
    const QString text = rec.records.last().text;
    QCOMPARE(rec.records.last().kind, MsgKind::Info);
    QVERIFY2(text.startsWith("Az áttöltés kész") && text.contains(QStringLiteral("konyv: %1 sor").arg(items)),
             qPrintable(rec.texts().join("\n---\n")));
    // The source is only read, whichever form it has.
    QCOMPARE(checksums(folder), sums);
    // The window closed its own connection, and the status label is empty again.
    QVERIFY(!Database::isOpen(Tfrm_Upd_Main::connectionName()));
    QVERIFY(w.findChild<QLabel*>("Label2")->text().isEmpty());

    Schema::openServerCatalogue(C, server);
    QCOMPARE(Database::scalar(C, "SELECT count(*) FROM konyv").toInt(), items);
    QVERIFY(Schema::missingTables(C).isEmpty());
    // For the old catalogue the title of item 7 came over unchanged.
    if (source == "paradox")
        QCOMPARE(Database::scalar(C, "SELECT cim FROM konyv WHERE az = :az", {},
                                  {{":az", OldParadoxCatalog::az(7)}})
                     .toString(),
                 OldParadoxCatalog::cim(7));
    Database::close(C);

    // A second transfer finds the catalogue there and leaves it.
    rec.records.clear();
    QTest::mouseClick(w.findChild<QPushButton*>("btnAttoltes"), Qt::LeftButton);
    // The catalogue now on the server makes the target not empty, so the second transfer is
    // refused.
    QCOMPARE(rec.count(MsgKind::Error), 1);
    QVERIFY(rec.records.last().text.contains("nem üres"));
}

void TestMaintenance::windowTransferWithoutServer()
{
    const QString folder = makeCurrentDatabase();
    Database::close(C);
    Tfrm_Upd_Main w;
    w.show();
    w.findChild<QLineEdit*>("Edit1")->setText(folder);
    // No server is set, so the server label is empty.
    QVERIFY(w.findChild<QLabel*>("lblKiszolgalo")->text().isEmpty());
    MessageRecorder rec;
    QTest::mouseClick(w.findChild<QPushButton*>("btnAttoltes"), Qt::LeftButton);
    QCOMPARE(rec.records.size(), 1);
    QCOMPARE(rec.records[0].kind, MsgKind::Error);
    // The transfer refuses with one error saying no server is given.
    QVERIFY(rec.records[0].text.contains("nincs kiszolgáló megadva"));
}

void TestMaintenance::windowCloses()
{
    Tfrm_Upd_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Button2 closes the window.
    QTest::mouseClick(w.findChild<QPushButton*>("Button2"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

// The child of rebuildKilledKeepsEveryTableWhole: rebuilds until the middle of konyv, says so and
// waits there to be killed.
static int rebuildAndWait(const QString& folder)
{
    // The child opens the folder the parent prepared and closed.
    Database::open(C, folder);
    // The hook runs after each index; in konyv after idx_mufaj_nev it tells the parent to kill it.
    Maintenance::setRebuildIndexHook([](const QString& table, const QString& index) {
        if (table == QLatin1String("konyv") && index == QLatin1String("idx_mufaj_nev")) {
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write("kill\n");
            // Flushed at once, as the parent waits for this line before killing.
            out.flush();
            // Not for ever: a parent that died must not leave this waiting.
            QThread::sleep(300);
            // std::_Exit ends the process without running destructors or exit handlers, as a kill
            // would.
            std::_Exit(2);
        }
    });
    Maintenance::RebuildIndexes(C, folder, {});
    // Reached only when the rebuild finishes without passing the index above.
    return 1;
}

int main(int argc, char** argv)
{
    // Exactly two arguments with --rebuild-and-wait select the child mode, which needs no window.
    if (argc == 3 && qstrcmp(argv[1], "--rebuild-and-wait") == 0) {
        QCoreApplication app(argc, argv);
        return rebuildAndWait(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    // 96 DPI makes the window's pixel sizes and fonts in windowLayout independent of the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMaintenance tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_maintenance.moc"
