/*
 * Qt Test suite that drives the catalogue's main window end to end inside a throwaway home folder.
 * Before each test, init() builds a fresh TemporaryHome and resets the global Beall settings. A
 * test may then write an ini file or seed rows straight into a database, build Tfrm_Main, and
 * check what the window created, showed, wrote back or refused. Message boxes, file dialogs and
 * modal windows are caught by recorder helpers, so no human is needed and their texts can be
 * compared exactly. Some tests call the numbering, formatting and colouring functions directly,
 * without a window.
 */
#include "catalog/core/numbering.h"
#include "catalog/editors/editors.h"
#include "catalog/main/lentdelegate.h"
#include "catalog/main/mainactiontable.h"
#include "catalog/main/mainwindow.h"
#include "catalog/reports/groupedlist.h"
#include "catalog/reports/periodreports.h"
#include "catalog/reports/reportview.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/appinit.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/folderuse.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/foreignfile.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"
#include "tests/support/windowtitles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <QScopeGuard>

#include <memory>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using Engine::Database;

// Test class run by QTEST_MAIN. Every private slot is one test; a slot ending in _data supplies
// the rows for the slot of the same name without that suffix.
class TestMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    // Paths used by the tests, all under the temporary home's user data folder: data() is the
    // database folder the window falls back to, and ini() is the settings file it reads at start
    // and writes at close. Tests compare the window's chosen paths against these.
    QString home() const { return TemporaryHome::userDataFolder(); }
    QString data() const { return home() + "/Data"; }
    QString ini() const { return home() + "/Lerovani.ini"; }

    void writeIni(const QString& text)
    {
        // The temporary home may not have its folder yet, so it is made before the file is opened
        // for writing.
        QDir().mkpath(home());
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as UTF-8 so accented values and deliberately broken bytes reach the file as
        // given.
        f.write(text.toUtf8());
    }

    // Items straight into a fresh database: tipus, sorszam, title, author.
    void seed(const QList<std::tuple<int, int, QString, QString>>& items)
    {
        // The schema is created only when no database file exists yet. This lets a test call seed
        // after Schema::createDatabase, or seed twice, without rebuilding the file.
        if (!QFileInfo::exists(Database::filePath(data())))
            Schema::createDatabase(data());
        // A separate connection named "seed" is used, so the window later opens the file on its
        // own connection with nothing of the seeding left open.
        Database::open("seed", data());
        // New rows continue after the largest existing az; 0 is passed for an empty table, so the
        // first seeded item gets az 1.
        int az = Database::scalar("seed", "SELECT MAX(az) FROM konyv", 0).toInt();
        // Each item gets the next az, is marked as on the shelf (polcon 1) and gets its az as text
        // for azonosito. Seeding three items into an empty table gives az 1, 2, 3 and azonosito
        // "1", "2", "3".
        for (const auto& [tipus, sorszam, cim, szerzo] : items)
            Database::exec("seed",
                           "INSERT INTO konyv (az, tipus, sorszam, cim, szerzo, polcon, azonosito) VALUES "
                           "(:az, :t, :s, :c, :sz, 1, :a)",
                           {{":az", ++az},
                            {":t", tipus},
                            {":s", sorszam},
                            {":c", cim},
                            {":sz", szerzo},
                            {":a", QString::number(az)}});
        // Closed before the test builds the window, so the window is the only user of the file.
        Database::close("seed");
    }

    // Value of one field of the main table's current record, as text; most checks on the current
    // item go through this.
    QString field(Tfrm_Main& w, const char* name)
    {
        return w.Tbl->value(QString::fromLatin1(name)).toString();
    }

private slots:
    void initTestCase() { StartCatalogueTests(); }

    // Runs before every test and before every data row, so settings files and databases never
    // carry over from one test to the next.
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_home->useAsProgramFolder("bin");
        // The window fills and reads this global. Without the reset, values left by an earlier
        // test would hide the defaults that tests such as badSettingsGiveDefaults check.
        Beall = TBeall();
    }

    // Rows for FormatMask: mask, number, expected text. "K-0000" with 7 gives "K-0007" because
    // each 0 forces a digit. "000" with 12345 keeps all five digits, since the whole part is never
    // cut. "00-00" with 1234 fills the digit places around the literal dash to give "12-34". Group
    // separators and the decimal point come from Qt's Hungarian locale. A mask with ';' splits
    // into positive, negative and zero sections.
    void inventoryMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven digits") << "0000000" << 0.0 << "0000000";
        QTest::newRow("prefix") << "K-0000" << 7.0 << "K-0007";
        QTest::newRow("whole part never cut") << "000" << 12345.0 << "12345";
        QTest::newRow("surplus with prefix") << "K-00" << 1234.0 << "K-1234";
        QTest::newRow("optional digits") << "###" << 5.0 << "5";
        QTest::newRow("optional digits zero") << "#" << 0.0 << "";
        QTest::newRow("digits among text") << "00-00" << 1234.0 << "12-34";
        QTest::newRow("padded among text") << "00-00" << 5.0 << "00-05";
        QTest::newRow("quoted text") << "\"No.\"000" << 42.0 << "No.042";
        QTest::newRow("single quotes") << "'A#'00" << 3.0 << "A#03";
        QTest::newRow("thousands") << "#,##0" << 1234567.0
                                   << QString("1" + QLocale(QLocale::Hungarian).groupSeparator() + "234" +
                                              QLocale(QLocale::Hungarian).groupSeparator() + "567");
        QTest::newRow("decimals") << "0.00" << 5.0
                                  << QString("5" + QLocale(QLocale::Hungarian).decimalPoint() + "00");
        QTest::newRow("decimals optional") << "0.##" << 5.0 << "5";
        QTest::newRow("scientific") << "0.00E+00" << 12345.0
                                    << QString("1" + QLocale(QLocale::Hungarian).decimalPoint() + "23E+04");
        QTest::newRow("scientific minus form") << "0E-0" << 500.0 << "5E2";
        QTest::newRow("zero section") << "000;-000;\"nulla\"" << 0.0 << "nulla";
        QTest::newRow("negative section") << "000;(000)" << -5.0 << "(005)";
        QTest::newRow("negative without section") << "000" << -5.0 << "-005";
        QTest::newRow("empty mask") << "" << 17.0 << "17";
        QTest::newRow("only text") << "ABC" << 17.0 << "ABC";
    }
    void inventoryMask()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // Each row is a single call; FormatMask needs no database or window.
        QCOMPARE(FormatMask(value, mask), expected);
    }

    // A fresh home holds no ini and no database. The window must create the database file and the
    // Html folder, start without any message box, and write every settings key when it closes.
    void freshHomeCreatesDatabaseAndWritesEveryKey()
    {
        MessageRecorder boxes;
        {
            // The inner block ends the window's life before the ini file is read back, so
            // everything written at close is on disk.
            Tfrm_Main w;
            QVERIFY(w.created());
            QVERIFY(QFileInfo::exists(Database::filePath(data())));
            QVERIFY(QFileInfo(home() + "/Html").isDir());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The settings-table cursor is expected to be closed once start-up is done.
            QCOMPARE(w.TblBeallit->isActive(), false);
            w.close();
        }
        QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join("|")));
        QSettings s(ini(), QSettings::IniFormat);
        QStringList keys = s.allKeys();
        for (const char* k : {"Defaults/FullScreen", "Defaults/Left", "Defaults/Top", "Defaults/Width",
                              "Defaults/Height", "Defaults/FontSize", "Defaults/HtmlPath", "Database/Path",
                              "frm_Main/Left", "frm_Main/Top", "frm_Main/Width", "frm_Main/Height"})
            QVERIFY2(keys.contains(k), k);
        // All nine kind tabs are stored as visible ("1") on a first start.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(s.value(QString("VisibleTabs/Tab%1").arg(i)).toString(), QString("1"));
        QCOMPARE(s.value("Database/Path").toString(), data());
        QCOMPARE(s.value("Defaults/FontSize").toString(), QString("9"));
    }

    // Three kinds of bad ini: an empty file, bytes that are not ini syntax at all, and known keys
    // holding values of the wrong type.
    void badSettingsGiveDefaults_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "\x01\x02 nem ini ]][[ \n=== \n";
        QTest::newRow("bad values") << "[Defaults]\nFontSize=nagy\nFullScreen=talán\n[VisibleTabs]\nTab0=x\n";
    }
    // Whatever the bad content, the window must start silently with font size 9, full screen and
    // the first tab visible, and must write those defaults back over the bad values.
    void badSettingsGiveDefaults()
    {
        QFETCH(QString, content);
        writeIni(content);
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(Beall.FontSize, 9);
            QCOMPARE(Beall.FullScreen, true);
            QCOMPARE(Beall.VisibleTabs[0], true);
            w.close();
        }
        QVERIFY(boxes.records.isEmpty());
        QSettings s(ini(), QSettings::IniFormat);
        QCOMPARE(s.value("Defaults/FontSize").toString(), QString("9"));
        QCOMPARE(s.value("VisibleTabs/Tab0").toString(), QString("1"));
    }

    // A stored database path to a folder that does not exist makes the window fall back to data().
    // It shows exactly one message, keeps the other valid key (FontSize 12), and writes the
    // corrected path back to the ini.
    void missingPathFallsBackOnce()
    {
        writeIni("[Database]\nPath=/nincs/ilyen/mappa\n[Defaults]\nFontSize=12\n");
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(Beall.DatabasePath, data());
            QCOMPARE(Beall.FontSize, 12);
            w.close();
        }
        QCOMPARE(boxes.texts(), QStringList{"Nem létező adatbázis útvonal, alapértelmezés beállítva."});
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("Database/Path").toString(), data());
    }

    // The catalogue does not start on a database the maintenance program works on or that lacks a table.
    void startRefusedOnDatabaseNotReady_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("maintenance at work") << "maintenance"
                                             << "A karbantartó program dolgozik ezen az adatbázison";
        QTest::newRow("a lookup table missing") << "no targykor"
                                                << "Hiányzó táblák az adatbázisban: targykor.";
    }
    // Two ways a database can be unusable at start. In the maintenance row, an Engine::FolderUse
    // claim with the Maintenance role stands for the other program holding the folder. In the
    // other row, the lookup table targykor is dropped. Either way the window must refuse to start
    // and show one box containing the row's message.
    void startRefusedOnDatabaseNotReady()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        Schema::createDatabase(data());
        // Declared outside the if, so the maintenance claim lasts for the whole test while the
        // window tries to start.
        Engine::FolderUse maintenance;
        if (state == "maintenance")
            QVERIFY(maintenance.acquire(data(), Engine::FolderUse::Role::Maintenance));
        else {
            // The table is dropped on a separate connection that is closed again before the window
            // starts.
            Database::open("seed", data());
            Database::exec("seed", "DROP TABLE targykor");
            Database::close("seed");
        }
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(!w.created());
        }
        QCOMPARE(boxes.records.size(), 1);
        QVERIFY2(boxes.records[0].text.contains(message), qPrintable(boxes.records[0].text));
        // Nothing of this copy stays behind for the maintenance program to see.
        QVERIFY(Engine::FolderUse::otherUsers(data()).isEmpty());
    }

    // A file that begins with the SQLite header but is otherwise 5000 'x' bytes. The window must
    // refuse to start with one box, leave the file byte for byte as it was, and not write an ini
    // file.
    void damagedDatabaseEndsWithoutWriting()
    {
        QDir().mkpath(data());
        QFile f(Database::filePath(data()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The header string plus its terminating zero byte, followed by padding that is not a
        // valid database.
        const QByteArray junk = QByteArray("SQLite format 3").append('\0').append(QByteArray(5000, 'x'));
        f.write(junk);
        f.close();
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(!w.created());
        }
        QCOMPARE(boxes.records.size(), 1);
        QVERIFY(boxes.records[0].text.startsWith("Adatbázis megnyitása sikertelen"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
        QVERIFY(!QFileInfo::exists(ini()));
    }

    void unfinishedFirstStartIsMadeAgain_data()
    {
        QTest::addColumn<bool>("journalled");
        QTest::newRow("empty file") << false;
        QTest::newRow("pages and their journal") << true;
    }
    // What a first start killed in the middle left behind before it was built aside.
    void unfinishedFirstStartIsMadeAgain()
    {
        QFETCH(bool, journalled);
        QVERIFY(QDir().mkpath(data()));
        const QString path = Database::filePath(data());
        if (!journalled) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // The half-written database is built in a separate temporary folder, and only copies
            // are placed at the real path.
            QTemporaryDir side;
            const QString sidePath = Database::filePath(side.path());
            {
                // A plain QSqlDatabase connection named "first" is used, so no Database helper
                // state is involved.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first");
                db.setDatabaseName(sidePath);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // A small page cache makes SQLite write changed pages into the database file
                // before commit, so the copy taken below is a non-empty file with a matching
                // journal.
                QVERIFY(q.exec("PRAGMA cache_size=10"));
                // BEGIN IMMEDIATE opens the write transaction at once; everything below stays
                // uncommitted until the ROLLBACK.
                QVERIFY(q.exec("BEGIN IMMEDIATE"));
                QVERIFY(q.exec("CREATE TABLE konyv (az INTEGER PRIMARY KEY, cim CHAR(75))"));
                // 3000 rows of 70 characters come to far more data than ten cached pages, which
                // forces page writes to the file.
                for (int i = 1; i <= 3000; ++i)
                    QVERIFY(
                        q.exec(QString("INSERT INTO konyv VALUES (%1, '%2')").arg(i).arg(QString(70, 'x'))));
                // Both copies are taken while the transaction is still open, the state a process
                // killed at this point would leave on disk.
                QVERIFY(QFile::copy(sidePath, path));
                QVERIFY(QFile::copy(sidePath + "-journal", path + "-journal"));
                // The rollback only tidies the side database; the copies at the real path keep
                // their mid-transaction state.
                QVERIFY(q.exec("ROLLBACK"));
                db.close();
            }
            // removeDatabase is called after the inner block, once db and q are destroyed and no
            // handle to the connection is left.
            QSqlDatabase::removeDatabase("first");
            // Guards the journalled row: the test is only meaningful if the copied file really has
            // pages in it.
            QVERIFY(QFileInfo(path).size() > 0);
        }
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY2(w.created(), qPrintable(boxes.texts().join('\n')));
            w.close();
        }
        QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('\n')));
        Database::open("s", data());
        // Nine rows in tipus and an empty konyv show that the window built a fresh catalogue, and
        // the absent journal shows the leftover was dealt with.
        QCOMPARE(Database::scalar("s", "SELECT count(*) FROM tipus").toInt(), 9);
        QCOMPARE(Database::scalar("s", "SELECT count(*) FROM konyv").toInt(), 0);
        Database::close("s");
        QVERIFY(!QFileInfo::exists(path + "-journal"));
    }

    void emptyChosenFolderAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Igen makes it there") << true;
        QTest::newRow("Nem falls back to the default") << false;
    }
    // The ini points to a folder that exists but holds no database. The window must ask one
    // Confirm question, and the recorder answers it with the row's value. Yes creates the database
    // in the chosen folder; No falls back to data() and leaves the chosen folder empty.
    void emptyChosenFolderAsksFirst()
    {
        QFETCH(bool, answer);
        const QString chosen = m_home->path() + "/nincs_csatolva";
        QVERIFY(QDir().mkpath(chosen));
        writeIni(QString("[Database]\nPath=%1\n").arg(chosen));
        MessageRecorder boxes;
        boxes.answers = {answer};
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(Beall.DatabasePath, answer ? chosen : data());
            w.close();
        }
        QCOMPARE(boxes.texts(), QStringList{QString("A(z) %1 mappában nincs adatbázis. Létrehozzak egy újat?")
                                                .arg(QDir::toNativeSeparators(chosen))});
        QCOMPARE(boxes.records[0].kind, MsgKind::Confirm);
        QVERIFY(QFileInfo::exists(Database::filePath(answer ? chosen : data())));
        if (!answer)
            QVERIFY(QDir(chosen).isEmpty());
    }

    // A database file with only read permissions must still open, showing its one item, with
    // exactly one Warning whose text is Database::readOnlyText for the path.
    void readOnlyDatabaseIsSaidAtStart()
    {
        seed({{1, 1, "Egri csillagok", "Gárdonyi Géza"}});
        const QString path = Database::filePath(data());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
#ifdef Q_OS_LINUX
        // Permissions do not hold back the superuser; the immutable flag does.
        auto setImmutable = [&](bool on) {
            // A failed open leaves the flags untouched; the probe further down then skips the test
            // if the file is still writable.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd < 0)
                return;
            int flags = 0;
            // The current flags are read first, so only the immutable bit changes and any other
            // attribute of the file is kept.
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        };
        // When running as root, permission bits alone would let the window write, so the immutable
        // flag is set as well.
        if (::geteuid() == 0)
            setImmutable(true);
        // The guard clears the flag and restores owner write on every exit, including QSKIP and
        // failed checks, so the temporary home can be removed afterwards.
        const auto restore = qScopeGuard([&] {
            setImmutable(false);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        });
#endif
        {
            // If the file can still be opened for writing here, the read-only start cannot be
            // tested, so the test is skipped instead of failed.
            QFile probe(path);
            if (probe.open(QIODevice::ReadWrite))
                QSKIP("the file cannot be made read-only here");
        }
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(w.Tbl->recordCount(), 1);
            w.close();
        }
        QCOMPARE(boxes.texts(), QStringList{Database::readOnlyText(path)});
        QCOMPARE(boxes.records[0].kind, MsgKind::Warning);
        QVERIFY(boxes.records[0].text.startsWith("Az adatbázis csak olvasható: "));
    }

    // A valid SQLite file of another application's shape, made by MakeForeignSqliteFile, which
    // returns the bytes it wrote. The window must refuse it with one box and leave every byte
    // unchanged.
    void foreignDatabaseIsLeftByteForByte()
    {
        QDir().mkpath(data());
        const QString path = Database::filePath(data());
        const QByteArray before = MakeForeignSqliteFile(path);
        QVERIFY(!before.isEmpty());
        // Declared before the window but opened only after it is gone, so this handle does not
        // hold the file while the window tries to open it.
        QFile f(path);
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(!w.created());
        }
        QCOMPARE(boxes.records.size(), 1);
        QVERIFY2(boxes.records[0].text.startsWith(
                     "Adatbázis megnyitása sikertelen\n\nA fájl nem Lerovani adatbázis"),
                 qPrintable(boxes.records[0].text));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // A plain file named Html where the folder should go makes the folder impossible to create.
    // The window must still start and show exactly one message about it.
    void uncreatableHtmlFolderGoesOn()
    {
        QDir().mkpath(home());
        QFile blocker(home() + "/Html");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        QCOMPARE(boxes.texts(), QStringList{"Nem beállítható HTML mappa"});
    }

    // Two damaged konyv structures. One drops the lista column. The other renames tartalom away
    // and adds a new tartalom of MEMO type. Several statements are joined with ';' and split apart
    // again in the test.
    void konyvWithWrongFieldIsReported_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::newRow("missing lista") << "ALTER TABLE konyv DROP COLUMN lista"
                                       << "lista";
        QTest::newRow("memo tartalom")
            << "ALTER TABLE konyv RENAME COLUMN tartalom TO t_old;ALTER TABLE konyv ADD tartalom MEMO"
            << "tartalom";
    }
    // The window must refuse a konyv table whose fields do not match, naming the field inside „”
    // quotes. The structure listing taken before the start must equal the one taken after, so the
    // refused start changed no column.
    void konyvWithWrongFieldIsReported()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        Schema::createDatabase(data());
        Database::open("x", data());
        // Statements are run one by one, since each exec takes a single statement.
        for (const QString& s : sql.split(';'))
            Database::exec("x", s);
        // Each field is recorded as its name followed by its type text, so a change of type is
        // caught as well as a missing or added column.
        const QStringList before = [] {
            QStringList out;
            for (const auto& f : Database::fields("x", "konyv"))
                out << f.name + Engine::fieldTypeText(f.type, f.size);
            return out;
        }();
        Database::close("x");
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(!w.created());
        }
        QCOMPARE(boxes.records.size(), 1);
        QVERIFY(boxes.records[0].text.contains(QString("„%1”").arg(field)));
        QVERIFY(boxes.records[0].text.contains("Lerovani_Upd"));
        Database::open("x", data());
        QStringList after;
        for (const auto& f : Database::fields("x", "konyv"))
            after << f.name + Engine::fieldTypeText(f.type, f.size);
        Database::close("x");
        QCOMPARE(after, before);
    }

    // Only kinds 0, 2 and 7 are stored as visible, so three tabs appear and kind index 7 sits on
    // the third tab (TabOf[7] == 2). Commands for hidden kinds are disabled; the program-CD
    // command is also hidden, while the sheet-music one stays visible but greyed.
    void tabsFollowVisibleKinds()
    {
        writeIni("[VisibleTabs]\nTab0=1\nTab1=0\nTab2=1\nTab3=0\nTab4=0\nTab5=0\nTab6=0\nTab7=1\nTab8=0\n");
        Tfrm_Main w;
        QVERIFY(w.created());
        auto* tabs = w.findChild<QTabBar*>("TabSet1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QString("Könyvek"));
        QCOMPARE(tabs->tabText(1), QString("CD-zene"));
        QCOMPARE(tabs->tabText(2), QString("DVD"));
        QCOMPARE(Beall.TabSetWidth, 165);
        QCOMPARE(Beall.TabOf[7], 2);
        QVERIFY(!w.action("aCDProgi")->isEnabled());
        QVERIFY(!w.action("aCDProgi")->isVisible());
        QVERIFY(!w.action("aKotta")->isEnabled());
        QVERIFY(w.action("aKotta")->isVisible()); // sheet music stays greyed
        w.action("aDVD")->trigger();
        // Kind numbers start at 1, so the DVD kind stored as Tab7 is kind 8.
        QCOMPARE(w.currentKind(), 8);
        // trigger() does nothing on a disabled QAction, so the current kind stays 8.
        w.action("aCDProgi")->trigger();
        QCOMPARE(w.currentKind(), 8);
    }

    // When every kind is hidden, all nine tabs are shown for this run, starting on kind 1. The
    // stored "0" values are not rewritten, as the check after close shows.
    void allKindsHiddenShowsAllForTheRun()
    {
        QString text = "[VisibleTabs]\n";
        for (int i = 0; i < 9; ++i)
            text += QString("Tab%1=0\n").arg(i);
        writeIni(text);
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            QCOMPARE(w.findChild<QTabBar*>("TabSet1")->count(), 9);
            QCOMPARE(w.currentKind(), 1);
            w.close();
        }
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("VisibleTabs/Tab4").toString(), QString("0"));
    }

    // Each kind remembers its own sort order and current item. The books are sorted by title and
    // the cursor is moved to the second item, then the view goes to DVDs and comes back. Order and
    // item must be restored, and the grid's own model and current row must agree with the table.
    void tabSwitchReturnsToRememberedItemAndOrder()
    {
        seed({{1, 1, "Egri csillagok", "Gárdonyi"},
              {1, 2, "Abigél", "Szabó Magda"},
              {1, 3, "Légy jó mindhalálig", "Móricz"},
              {8, 1, "Mátrix", ""},
              {8, 2, "Alien", ""}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QCOMPARE(w.Tbl->recordCount(), 3);
        // Panel 0 reads record count, then the current record number; "3 / 1" is the first of
        // three books.
        QCOMPARE(w.statusText(0), QString("3 / 1"));
        QCOMPARE(w.statusText(2), QString("Sorrend: sorszám"));
        // Sort the books by title, move to the second, go to DVDs and back.
        DBGrid* g = w.grid(1);
        // A title click on the cim column sorts by title. The current item stays on Egri
        // csillagok, which is then second in title order.
        emit g->titleClicked(g->columnOfField("cim"));
        QCOMPARE(w.statusText(2), QString("Sorrend: cím"));
        QCOMPARE(field(w, "cim"), QString("Egri csillagok"));
        w.Tbl->first();
        QCOMPARE(field(w, "cim"), QString("Abigél"));
        w.Tbl->next();
        QCOMPARE(field(w, "cim"), QString("Egri csillagok"));
        w.action("aDVD")->trigger();
        // The DVD view opens on the default sorszám order at its first item, independent of the
        // order chosen for books.
        QCOMPARE(w.Tbl->recordCount(), 2);
        QCOMPARE(w.statusText(2), QString("Sorrend: sorszám"));
        QCOMPARE(field(w, "cim"), QString("Mátrix"));
        // The grid on screen shows its own view with the current row marked.
        const auto shownTitle = [&w](DBGrid* grid) {
            return grid->model()
                ->index(grid->currentIndex().row(), grid->columnOfField("cim"))
                .data()
                .toString();
        };
        QCOMPARE(w.grid(8)->model()->rowCount(), 2);
        QCOMPARE(shownTitle(w.grid(8)), QString("Mátrix"));
        w.action("aKonyvek")->trigger();
        QCOMPARE(field(w, "cim"), QString("Egri csillagok"));
        QCOMPARE(w.statusText(2), QString("Sorrend: cím"));
        // "3 / 2": the restored item is the second of three in title order (Abigél, Egri
        // csillagok, Légy jó mindhalálig).
        QCOMPARE(w.statusText(0), QString("3 / 2"));
        QCOMPARE(g->model()->rowCount(), 3);
        QCOMPARE(g->currentIndex().row(), 1);
        QCOMPARE(shownTitle(g), QString("Egri csillagok"));
        // The sort column is highlighted, the others are not.
        QCOMPARE(g->tableModel()->columnColor(g->columnOfField("cim")), SortColumnColor());
        QVERIFY(!g->tableModel()->columnColor(0).isValid());
    }

    // What a user typed is shown as typed in the detail area, never as markup.
    void detailAreaShowsMarkupAsText()
    {
        // The title mixes tags, an ampersand and a script element; the other two fields hold an
        // image tag and an entity.
        const QString title = "<b>bold</b> & <script>x</script>";
        seed({{1, 1, title, "Író"}});
        Database::open("seed", data());
        Database::exec("seed", "UPDATE konyv SET kolcsonadva = :k, kiado_nev = :p",
                       {{":k", "<img src=\"x.png\">"}, {":p", "<b>&amp;"}});
        Database::close("seed");
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        const auto label = [&w](const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); };
        QVERIFY(label("PAlja0_cim") && label("PAlja0_kolcsonadva") && label("PAlja0_kiado_nev"));
        QCOMPARE(label("PAlja0_cim")->text(), title);
        QCOMPARE(label("PAlja0_kolcsonadva")->text(), QString("<img src=\"x.png\">"));
        QCOMPARE(label("PAlja0_kiado_nev")->text(), QString("<b>&amp;"));
        QWidget* detail = w.findChild<QWidget*>("PAlja0");
        QVERIFY(detail);
        // Every named label in the detail panel, and the four status panels, must use PlainText.
        // Under Qt's AutoText a value that looks like HTML would be rendered instead of shown as
        // typed.
        for (QLabel* l : detail->findChildren<QLabel*>())
            if (!l->objectName().isEmpty())
                QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->objectName()));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w.findChild<QLabel*>(QString("StatusPanel%1").arg(i))->textFormat(), Qt::PlainText);
    }

    // A backup taken from another view gives the catalogue back at its first view, whether the
    // archive was written or the user cancelled the save dialog.
    void backupReopensAtTheFirstView_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("archived") << false;
        QTest::newRow("cancelled") << true;
    }
    // A backup started from the DVD view must bring the window back on the first tab with the full
    // book view open, whether the archive was written or the save dialog was cancelled. Either way
    // no message box may appear.
    void backupReopensAtTheFirstView()
    {
        QFETCH(bool, cancelled);
        seed({{1, 1, "Egri csillagok", "Gárdonyi"}, {1, 2, "Abigél", "Szabó Magda"}, {8, 1, "Mátrix", ""}});
        const QString archive = m_home->path() + "/mentes.zip";
        FileDialogRecorder dialogs;
        // Save dialogs get the archive path unless the row cancels; any other file dialog gets an
        // empty answer.
        dialogs.answer = [&](const FileDialogCall& c) { return c.save && !cancelled ? archive : QString(); };
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        w.action("aDVD")->trigger();
        QCOMPARE(w.Tbl->recordCount(), 1);
        // The file exists afterwards exactly when the dialog was not cancelled.
        w.action("aAdatMent")->trigger();
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(QFileInfo::exists(archive), !cancelled);
        QCOMPARE(w.findChild<QTabBar*>("TabSet1")->currentIndex(), 0);
        QVERIFY(w.Tbl->isActive());
        QCOMPARE(w.Tbl->recordCount(), 2);
        // Two books in both the table and the grid model show the view was reopened on kind 1 with
        // all its rows.
        QCOMPARE(w.currentGrid()->model()->rowCount(), 2);
    }

    // The print commands report the view on screen and leave its current item where it was.
    void printCommandsReportTheView_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("records");
        QTest::newRow("grid print") << "aNyomtat" << 2;
        QTest::newRow("detailed list") << "aReszletes" << 2;
        QTest::newRow("data sheet") << "aAktualis" << 1;
    }
    // In the DVD view with the last item current, each print command opens a preview. The preview
    // is caught, the record count of its last page is read, and it is rejected. Grid print and
    // detailed list cover both DVDs, the data sheet only the current one. Afterwards the view and
    // its current item must be unchanged.
    void printCommandsReportTheView()
    {
        QFETCH(QString, action);
        QFETCH(int, records);
        seed({{1, 1, "Egri csillagok", "Gárdonyi"}, {8, 1, "Mátrix", ""}, {8, 2, "Alien", ""}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        w.action("aDVD")->trigger();
        w.Tbl->last();
        int printed = -1;
        {
            // The answers live only inside this block, so the preview hook is gone before the
            // checks below run.
            ModalAnswers answers;
            answers.on("frm_Preview", [&](QDialog& d) {
                printed = static_cast<Reports::Tfrm_Preview&>(d).pages().last().recordsToPage;
                return int(QDialog::Rejected);
            });
            w.action(action)->trigger();
        }
        QCOMPARE(printed, records);
        QCOMPARE(w.Tbl->recordCount(), 2);
        QCOMPARE(field(w, "cim"), QString("Alien"));
    }

    // The grouped list prints every item of the kind on screen; the other reports the whole catalogue.
    void reportCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("records");
        QTest::newRow("grouped list") << "aNyomCsop" << QString("DVD-k listája") << 2;
        QTest::newRow("acquisitions") << "aBeszerzesek" << QString("Beszerzések időszakra") << 0;
        QTest::newRow("statistics") << "aTetelStat" << QString("Tételek statisztika") << 2;
        QTest::newRow("lent items") << "aNyomLejart" << QString("Kölcsönadott tételek") << 0;
    }
    // Each report command runs with its dialogs answered automatically. The grouped-list options
    // dialog is accepted. The period dialog is accepted after its default dates are recorded, and
    // the preview is read and rejected. The preview title and the record count of its last page
    // must match the row, and the current DVD must stay where it was.
    void reportCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(int, records);
        seed({{1, 1, "Egri csillagok", "Gárdonyi"}, {8, 1, "Mátrix", ""}, {8, 2, "Alien", ""}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        w.action("aDVD")->trigger();
        w.Tbl->last();
        QVERIFY(w.action(action)->isEnabled());
        QString printed;
        int count = -1;
        QDate from, to;
        {
            ModalAnswers answers;
            answers.on("frm_Preview", [&](QDialog& d) {
                auto& p = static_cast<Reports::Tfrm_Preview&>(d);
                printed = p.windowTitle();
                count = p.pages().last().recordsToPage;
                return int(QDialog::Rejected);
            });
            answers.onClass<Reports::Tfrm_NyomCsop>([](QDialog&) { return int(QDialog::Accepted); });
            answers.on("frm_Idoszak", [&](QDialog& d) {
                auto& p = static_cast<Reports::Tfrm_Idoszak&>(d);
                from = p.from();
                to = p.to();
                return int(QDialog::Accepted);
            });
            w.action(action)->trigger();
        }
        QVERIFY2(printed.contains(title), qPrintable(printed));
        QCOMPARE(count, records);
        if (action == "aBeszerzesek") {
            // The acquisition report's default period runs from thirty days before today up to
            // today.
            QCOMPARE(to, QDate::currentDate());
            QCOMPARE(from, QDate::currentDate().addDays(-30));
        }
        QCOMPARE(field(w, "cim"), QString("Alien"));
    }

    // The order caption in status panel 2 depends on the kind. A title sort on vinyl reads
    // "album>", and a sort on kiado_nev in the DVD view reads "rendezte".
    void vinylAndDvdSortCaptions()
    {
        seed({{5, 1, "Abbey Road", "Beatles"}, {8, 1, "Mátrix", ""}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.action("aBakelit")->trigger();
        emit w.grid(5)->titleClicked(w.grid(5)->columnOfField("cim"));
        QCOMPARE(w.statusText(2), QString("Sorrend: album>"));
        w.action("aDVD")->trigger();
        emit w.grid(8)->titleClicked(w.grid(8)->columnOfField("kiado_nev"));
        QCOMPARE(w.statusText(2), QString("Sorrend: rendezte"));
    }

    // Incremental search over the title order. A letter typed into the grid replaces the search
    // box text with that letter and jumps to the first match. Typing in the box goes on narrowing,
    // without regard to case ("kak" finds Kakas). Text that matches nothing leaves the current
    // item where it was.
    void searchAndGridKeys()
    {
        seed({{1, 1, "zöld", "x"},
              {1, 2, "kacsa", "x"},
              {1, 3, "Kakas", "x"},
              {1, 4, "csiga", "x"},
              {1, 5, "cukor", "x"}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DBGrid* g = w.grid(1);
        emit g->titleClicked(g->columnOfField("cim"));
        auto* edit = w.findChild<QLineEdit*>("Edit1");
        edit->setText("old");
        g->setFocus();
        QTest::keyClick(g, Qt::Key_K);
        // The old box text "old" is dropped, not extended: the grid keystroke starts a new search.
        QCOMPARE(edit->text(), QString("k"));
        QCOMPARE(field(w, "cim"), QString("kacsa"));
        QTest::keyClicks(edit, "ak");
        QCOMPARE(field(w, "cim"), QString("Kakas"));
        edit->setText("cs");
        QCOMPARE(field(w, "cim"), QString("csiga"));
        edit->setText("c");
        QCOMPARE(field(w, "cim"), QString("cukor")); // c comes before cs in Hungarian
        edit->setText("qqq");
        QCOMPARE(field(w, "cim"), QString("cukor"));
        QTest::keyClick(g, Qt::Key_Odiaeresis, Qt::NoModifier); // ö
        QCOMPARE(edit->text(), QString("ö"));
        // Number column: the text is the whole value.
        emit g->titleClicked(0);
        edit->setText("4");
        QCOMPARE(field(w, "cim"), QString("csiga"));
        edit->setText("x");
        QCOMPARE(field(w, "cim"), QString("csiga"));
        // Down in the search box hands focus back to the grid.
        QTest::keyClick(edit, Qt::Key_Down);
        QVERIFY(g->hasFocus());
    }

    // Numbering rules. The mask is K-0000 with the counter at 5; K-0005 and K-0006 are already
    // used. NextAzonosito skips both to K-0007 and stores the counter as 8 at once. New items then
    // take sorszam per kind and az one above the largest. After deleting the newest item, the next
    // one gets the same numbers again.
    void numberingAndDelete()
    {
        seed({{2, 7, "Prg", ""}});
        Database::open("s", data());
        Database::exec("s", "UPDATE beallit SET leltszam=5, leltszammaszk='K-0000'");
        Database::exec("s", "UPDATE konyv SET azonosito='K-0005'");
        Database::exec(
            "s", "INSERT INTO konyv (az, tipus, sorszam, azonosito, polcon) VALUES (9, 2, 8, 'K-0006', 1)");
        Database::close("s");
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        // Counter 5 hits K-0005, then K-0006, both taken, so 7 is given and the counter moves to
        // 8.
        QCOMPARE(w.NextAzonosito(), QString("K-0007"));
        QCOMPARE(Beall.NextLeltszam, 8);
        Database::open("s", data());
        QCOMPARE(Database::scalar("s", "SELECT leltszam FROM beallit").toInt(), 8);
        Database::close("s");

        // A new book in a table holding only program CDs: sorszam 1, az above the largest.
        w.action("aKonyvek")->trigger();
        // Only the seeded program CD (az 1) and the inserted one (az 9) exist, so the first book
        // gets sorszam 1, the next identifier K-0008 and, once posted, az 10.
        w.InsertNewItem(1);
        QCOMPARE(w.Tbl->value("sorszam").toInt(), 1);
        QCOMPARE(w.Tbl->value("azonosito").toString(), QString("K-0008"));
        // A new item starts on the shelf, as volume 1, with today's acquisition date; the
        // calculated polconstr shows "Igen".
        QCOMPARE(w.Tbl->value("polcon").toBool(), true);
        QCOMPARE(w.Tbl->value("kotetszam").toInt(), 1);
        QCOMPARE(w.Tbl->value("dat_beszerzes").toDate(), QDate::currentDate());
        QCOMPARE(w.Tbl->value("polconstr").toString(), QString("Igen"));
        w.Tbl->post();
        QCOMPARE(w.Tbl->value("az").toInt(), 10);
        w.InsertNewItem(1);
        w.Tbl->post();
        QCOMPARE(w.Tbl->value("sorszam").toInt(), 2);
        QCOMPARE(w.Tbl->value("az").toInt(), 11);
        // Deleting the top item gives its numbers again; No keeps it.
        boxes.answers = {false};
        w.action("aTorol")->trigger();
        QCOMPARE(w.Tbl->recordCount(), 2);
        QCOMPARE(boxes.records.last().text, QString("Valóban töröljem a tételt?"));
        QCOMPARE(boxes.records.last().caption, QString("Megerősítés"));
        w.action("aTorol")->trigger();
        QCOMPARE(w.Tbl->recordCount(), 1);
        w.InsertNewItem(1);
        w.Tbl->post();
        // With az 11 deleted, the largest az is 10 again and the largest book sorszam is 1, so the
        // new item gets sorszam 2 and az 11 once more.
        QCOMPARE(w.Tbl->value("sorszam").toInt(), 2);
        QCOMPARE(w.Tbl->value("az").toInt(), 11);
    }

    // Starting from an empty database, a new item is made through the book editor. Cancelling with
    // Escape saves no row and gives the counter back, but marks that a new item was started.
    // Filling the title and pressing OK saves one row numbered az 1 and sorszam 1, with the first
    // identifier of the default seven-zero mask.
    void newItemThroughTheEditor()
    {
        Schema::createDatabase(data());
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int before = Beall.NextLeltszam;
        // Mégsem in the book editor: no row, the number given back, the start of a new item noted.
        whenShown("frm_Szerk_Konyv", [](QDialog* editor) { QTest::keyClick(editor, Qt::Key_Escape); });
        w.action("aUj")->trigger();
        QCOMPARE(w.Tbl->recordCount(), 0);
        QCOMPARE(Beall.NextLeltszam, before);
        QVERIFY(Beall.NewItemStarted);
        // OK saves the row with its numbers.
        whenShown("frm_Szerk_Konyv", [](QDialog* editor) {
            auto* title = editor->findChild<QLineEdit*>("DBEdit13");
            QVERIFY(title);
            title->setFocus();
            QTest::keyClicks(title, "Egri csillagok");
            editor->findChild<QAbstractButton*>("Button1")->click();
        });
        w.action("aUj")->trigger();
        QCOMPARE(w.Tbl->recordCount(), 1);
        QCOMPARE(field(w, "cim"), QString("Egri csillagok"));
        QCOMPARE(w.Tbl->value("az").toInt(), 1);
        QCOMPARE(w.Tbl->value("sorszam").toInt(), 1);
        QCOMPARE(field(w, "azonosito"), QString("0000000"));
    }

    // Rows for FirstFreeAzonosito with a maximum length of 10 characters. Formatted text longer
    // than that is cut. With LELTSZ-0000000 and counter 2 the text LELTSZ-0000002 is cut to
    // LELTSZ-000, which is taken, so the search goes on to 10000, the first number whose cut text
    // differs (LELTSZ-001). An empty expected text means the call must refuse.
    void freeIdentifier_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::addColumn<int>("number");
        QStringList allThree;
        // All thousand three-digit texts LELTSZ-000 to LELTSZ-999, so every cut text the mask can
        // produce is taken.
        for (int i = 0; i < 1000; ++i)
            allThree << QString("LELTSZ-%1").arg(i, 3, 10, QChar('0'));
        QTest::newRow("first number") << "0000000" << 0 << QStringList() << "0000000" << 0;
        QTest::newRow("used ones skipped")
            << "K-0000" << 5 << QStringList{"K-0005", "K-0006"} << "K-0007" << 7;
        QTest::newRow("whole part grows") << "000" << 998 << QStringList{"998", "999"} << "1000" << 1000;
        // The quoted literal fills all 10 characters, so every counter value cuts to the same
        // text. It is given once and refused after that.
        QTest::newRow("long text, first item") << "'LELTARSZAM'-0" << 1 << QStringList() << "LELTARSZAM" << 1;
        QTest::newRow("long text never changes")
            << "'LELTARSZAM'-0" << 2 << QStringList{"LELTARSZAM"} << "" << 0;
        QTest::newRow("cut digits: next change")
            << "LELTSZ-0000000" << 2 << QStringList{"LELTSZ-000"} << "LELTSZ-001" << 10000;
        QTest::newRow("cut digits: every text used") << "LELTSZ-0000000" << 2 << allThree << "" << 0;
        // Counter 9 gives ABCDEFGHI9, which is taken. Counter 10 gives ABCDEFGHI10, cut to
        // ABCDEFGHI1, a free text at number 10.
        QTest::newRow("digit count passes the cut")
            << "'ABCDEFGHI'0" << 9 << QStringList{"ABCDEFGHI9"} << "ABCDEFGHI1" << 10;
        // A negative counter is treated as 0.
        QTest::newRow("negative counter") << "0000000" << -4 << QStringList() << "0000000" << 0;
        // At the largest int there is no next number, so the call refuses.
        QTest::newRow("counter at the top")
            << "0" << std::numeric_limits<int>::max() << QStringList() << "" << 0;
        // INT_MAX - 2 formats to the taken 2147483645, so the next value, INT_MAX - 1, is
        // returned.
        QTest::newRow("last number") << "0" << std::numeric_limits<int>::max() - 2
                                     << QStringList{"2147483645"} << "2147483646"
                                     << std::numeric_limits<int>::max() - 1;
    }
    void freeIdentifier()
    {
        QFETCH(QString, mask);
        QFETCH(int, counter);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QFETCH(int, number);
        const QSet<QString> used(taken.cbegin(), taken.cend());
        const auto isTaken = [&used](const QString& t) { return used.contains(t); };
        // Refusal rows must throw Engine::DbError with the refusal text. If the call returns,
        // QFAIL ends the row as failed.
        if (expected.isEmpty()) {
            try {
                FirstFreeAzonosito(counter, mask, 10, isTaken);
                QFAIL("an identifier was given");
            } catch (const Engine::DbError& e) {
                QVERIFY(e.message().startsWith("Nem adható új leltári azonosító"));
            }
            return;
        }
        const Azonosito a = FirstFreeAzonosito(counter, mask, 10, isTaken);
        QCOMPARE(a.text, expected);
        QCOMPARE(a.number, number);
    }

    // Masks that come with converted databases: the probe ends, refuses in Hungarian and creates nothing.
    void longMaskNewItems()
    {
        // Counter 1 with a mask whose quoted literal alone fills the identifier length. The first
        // new item takes LELTARSZAM; the next must be refused with a message naming it.
        Schema::createDatabase(data());
        Database::open("s", data());
        Database::exec("s", "UPDATE beallit SET leltszam=1, leltszammaszk=:m", {{":m", "'LELTARSZAM'-0"}});
        Database::close("s");
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.action("aKonyvek")->trigger();
        w.InsertNewItem(1);
        QCOMPARE(field(w, "azonosito"), QString("LELTARSZAM"));
        w.Tbl->post();
        // Set by hand because this new item was made with InsertNewItem and not through the
        // editor.
        Beall.NewItemStarted = true;
        w.action("aUj")->trigger(); // an editor here would wait for a human
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts()[0].contains("LELTARSZAM"));
        // After the refusal no row is being inserted, the table still holds one item, and the
        // counter has moved to 2 both in memory and in beallit.
        QCOMPARE(w.Tbl->state(), Engine::Table::State::Browse);
        QCOMPARE(w.Tbl->recordCount(), 1);
        QCOMPARE(Beall.NextLeltszam, 2);
        QCOMPARE(Database::scalar("Lerovani", "SELECT leltszam FROM beallit").toInt(), 2);

        // The same window is then switched to a mask whose cut leaves three digits. With
        // LELTSZ-000 taken, the search reaches number 10000, and the stored counter becomes 10001.
        Database::exec("Lerovani", "UPDATE beallit SET leltszam=2, leltszammaszk='LELTSZ-0000000'");
        Database::exec("Lerovani", "UPDATE konyv SET azonosito='LELTSZ-000'");
        Beall.NextLeltszam = 2;
        Beall.LeltszamMaszk = "LELTSZ-0000000";
        QCOMPARE(w.NextAzonosito(), QString("LELTSZ-001"));
        QCOMPARE(Beall.NextLeltszam, 10001);
        QCOMPARE(Database::scalar("Lerovani", "SELECT leltszam FROM beallit").toInt(), 10001);
    }

    // A counter save refused by another copy holding the database leaves no cursor in edit state,
    // so the next new item and the exit go through once the other copy lets go.
    void refusedCounterSave()
    {
        // Another connection holds a write lock while the window saves its counter. InsertNewItem
        // must throw, leave the counter as it was, and leave neither the settings cursor nor the
        // main table in an editing state. Once the lock is gone, numbering and closing work
        // normally.
        Schema::createDatabase(data());
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            // The window's own connection waits only 50 ms for a lock, so the refusal comes
            // quickly.
            Database::exec("Lerovani", "PRAGMA busy_timeout=50");
            Database::open("other", data());
            Database::begin("other");
            // The UPDATE inside an open transaction takes the write lock without changing any
            // value.
            Database::exec("other", "UPDATE beallit SET leltszam = leltszam");
            const int before = Beall.NextLeltszam;
            QVERIFY_THROWS_EXCEPTION(Engine::DbError, w.InsertNewItem(1));
            QCOMPARE(Beall.NextLeltszam, before);
            QVERIFY(!w.TblBeallit->isEditing());
            QCOMPARE(w.Tbl->state(), Engine::Table::State::Browse);
            Database::rollback("other");
            Database::close("other");

            w.InsertNewItem(1);
            QCOMPARE(field(w, "azonosito"), QString("0000000"));
            w.Tbl->post();
            Beall.NewItemStarted = true;
            w.close();
        }
        QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join("|")));
        Database::open("s", data());
        // After the retry and the close, the stored counter is 1 and the only item holds 0000000,
        // so the refused attempt left no trace.
        QCOMPARE(Database::scalar("s", "SELECT leltszam FROM beallit").toInt(), 1);
        QCOMPARE(Database::scalar("s", "SELECT azonosito FROM konyv").toString(), QString("0000000"));
        Database::close("s");
    }

    // Two copies numbering at the same time: each takes its number from its own counter, and the save
    // that comes second numbers its item again and says so.
    void concurrentNumbering()
    {
        // Two connections, each with its own Table on konyv and its own counter variable, insert
        // items in twelve rounds. The order of their saves alternates each round. Each table's
        // before-post hook renumbers an item whose identifier is already in the database and
        // records the new text. All 24 items must end with distinct identifiers, and each copy
        // must have renumbered at least once.
        Schema::createDatabase(data());
        struct Copy
        {
            QString conn;
            int counter = 0;
            std::unique_ptr<Engine::Table> tbl;
            QStringList renumbered;
        };
        Copy copies[2];
        for (int i = 0; i < 2; ++i) {
            Copy& c = copies[i];
            c.conn = QString("copy%1").arg(i);
            Database::open(c.conn, data());
            c.tbl = std::make_unique<Engine::Table>(c.conn);
            c.tbl->setTableName("konyv.DB");
            // The hook captures the Copy by reference; the copies array outlives both tables,
            // which are reset before it goes out of scope.
            c.tbl->setBeforePost([&c] {
                const QString t = RenumberIfTaken(*c.tbl, c.counter, "K-0000");
                if (!t.isEmpty())
                    c.renumbered << t;
                // A new row gets az one above the largest existing one, read on the copy's own
                // connection just before the save.
                if (c.tbl->value("az").toInt() == 0)
                    c.tbl->setValue("az",
                                    Database::scalar(c.conn, "SELECT MAX(az) FROM konyv", 0).toInt() + 1);
            });
            c.tbl->open();
        }
        QStringList saved[2];
        for (int round = 0; round < 12; ++round) {
            for (Copy& c : copies) {
                // Both copies take an identifier before either saves, so they can hold the same
                // identifier when they post.
                const QString t = TakeAzonosito(c.conn, c.counter, "K-0000");
                c.tbl->insert();
                c.tbl->setValue("azonosito", t);
                c.tbl->setValue("tipus", 1);
            }
            for (int k = 0; k < 2; ++k) {
                // Round 0 saves copy 0 then copy 1, round 1 the reverse, so each copy is sometimes
                // the second to save.
                const int i = (round + k) % 2; // each copy saves first in turn
                copies[i].tbl->post();
                saved[i] << copies[i].tbl->value("azonosito").toString();
            }
        }
        QCOMPARE(Database::scalar("copy0", "SELECT COUNT(*) FROM konyv").toInt(), 24);
        QCOMPARE(Database::scalar("copy0", "SELECT COUNT(DISTINCT azonosito) FROM konyv").toInt(), 24);
        QVERIFY(!copies[0].renumbered.isEmpty());
        QVERIFY(!copies[1].renumbered.isEmpty());
        // Every renumbered text must be among those its copy saved, so the text reported is the
        // one that reached the database.
        for (int i = 0; i < 2; ++i)
            for (const QString& t : copies[i].renumbered)
                QVERIFY(saved[i].contains(t));
        // Each table is destroyed before its connection is closed.
        for (Copy& c : copies) {
            c.tbl.reset();
            Database::close(c.conn);
        }
    }

    // In the editor: another copy saved an item with this one's identifier while the window was open.
    void renumberedItemIsReported()
    {
        // While the book editor is open, another connection saves an item with 0000000, the
        // identifier the editor holds. On OK the window must renumber its item to 0000001 and say
        // so. The item is stored with az 8 (one above the inserted 7), and the counter is 2 both
        // in the database and in memory.
        Schema::createDatabase(data());
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        whenShown("frm_Szerk_Konyv", [this](QDialog* editor) {
            Database::open("other", data());
            Database::exec(
                "other",
                "INSERT INTO konyv (az, tipus, sorszam, azonosito, polcon) VALUES (7, 1, 1, '0000000', 1)");
            Database::close("other");
            editor->findChild<QAbstractButton*>("Button1")->click();
        });
        w.action("aUj")->trigger();
        QCOMPARE(boxes.texts(), QStringList{"A tétel új leltári azonosítót kapott: 0000001"});
        QCOMPARE(Database::scalar("Lerovani", "SELECT azonosito FROM konyv WHERE az = 8").toString(),
                 QString("0000001"));
        QCOMPARE(Database::scalar("Lerovani", "SELECT leltszam FROM beallit").toInt(), 2);
        QCOMPARE(Beall.NextLeltszam, 2);
    }

    // In an empty view, edit, delete, lend, take back and attached-file commands must do nothing:
    // no box and no row.
    void emptyViewCommandsDoNothing()
    {
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        for (const char* a : {"aSzerkeszt", "aTorol", "aKolcsonad", "aVisszavesz", "aCsatolt"})
            w.action(a)->trigger();
        QVERIFY(boxes.records.isEmpty());
        Database::open("s", data());
        QCOMPARE(Database::scalar("s", "SELECT count(*) FROM konyv").toInt(), 0);
        Database::close("s");
    }

    // At close, the counter in memory is written back only when it is larger than the stored
    // value. Lowering it to 0 leaves the stored 1. Raising it to 4 over a stored 0 writes 4.
    void counterWrittenBackOnlyWhenRaised()
    {
        Schema::createDatabase(data());
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            // NextAzonosito stores the advanced counter at once, so 1 is on disk before the window
            // closes.
            w.NextAzonosito();      // stored 1 at once
            Beall.NextLeltszam = 0; // a cancelled new item lowers it in memory
            Beall.NewItemStarted = true;
            w.close();
        }
        Database::open("s", data());
        QCOMPARE(Database::scalar("s", "SELECT leltszam FROM beallit").toInt(), 1);
        Database::exec("s", "UPDATE beallit SET leltszam=0");
        Database::close("s");
        {
            Tfrm_Main w;
            Beall.NextLeltszam = 4;
            Beall.NewItemStarted = true;
            w.close();
        }
        Database::open("s", data());
        QCOMPARE(Database::scalar("s", "SELECT leltszam FROM beallit").toInt(), 4);
        Database::close("s");
    }

    // Lending flow with the name box answered automatically. The answer is a name longer than the
    // field, and the box's caption, prompt and case mode are recorded. Taking back an item that is
    // on the shelf only shows a message, and a declined lending changes nothing.
    void lendingAndTakingBack()
    {
        seed({{1, 1, "Abigél", "Szabó Magda"}});
        MessageRecorder boxes;
        QStringList asked;
        ModalAnswers inputs;
        // The callback stands in for the input box: it returns the given text as the answer and
        // records how the box was asked.
        AnswerInputBox(inputs,
                       [&](const QString& caption, const QString& prompt, const QString&, bool normalCase) {
                           asked << caption << prompt << (normalCase ? "normal" : "upper");
                           return std::optional<QString>(QString("Kovács Péter ") + QString(60, 'x'));
                       });
        Tfrm_Main w;
        QVERIFY(w.created());
        w.action("aVisszavesz")->trigger();
        QCOMPARE(boxes.texts(), QStringList{"Ez a tétel nincs kölcsönadva"});
        QVERIFY(asked.isEmpty());

        boxes.records.clear();
        boxes.answers = {false};
        w.action("aKolcsonad")->trigger();
        QCOMPARE(boxes.texts(), QStringList{"Valóban kölcsönadod a tételt?"});
        QCOMPARE(w.Tbl->value("polcon").toBool(), true);

        // No answer is queued, so the confirmation goes through. The name box asks in normal case,
        // and the stored name is cut to the field's 50 characters.
        w.action("aKolcsonad")->trigger();
        QCOMPARE(asked, (QStringList{"Kölcsönadás", "Kinek adod kölcsön?", "normal"}));
        QCOMPARE(w.Tbl->value("polcon").toBool(), false);
        QCOMPARE(w.Tbl->value("kolcsonadva").toString(),
                 (QString("Kovács Péter ") + QString(60, 'x')).left(50));
        QCOMPARE(w.Tbl->value("datum").toDate(), QDate::currentDate());
        QCOMPARE(w.Tbl->value("polconstr").toString(), QString("Nem"));
        // The detail label shows the new shelf state at once, without moving off the item.
        QCOMPARE(w.findChild<QLabel*>("PAlja0_polconstr")->text(), QString("Nem"));

        boxes.records.clear();
        w.action("aKolcsonad")->trigger();
        QCOMPARE(boxes.texts(), QStringList{"Ez a tétel már ki lett adva."});

        // Taking back, once confirmed, puts the item on the shelf and clears both the borrower and
        // the date to null.
        boxes.records.clear();
        w.action("aVisszavesz")->trigger();
        QCOMPARE(boxes.texts(), QStringList{"Valóban visszaveszed a tételt?"});
        QCOMPARE(w.Tbl->value("polcon").toBool(), true);
        QVERIFY(w.Tbl->isNull("kolcsonadva"));
        QVERIFY(w.Tbl->isNull("datum"));
    }

    // The borrower's name box takes no more than the field keeps.
    void lendingNameHoldsFieldSize()
    {
        // The name box's line edit is limited to 50 characters, the size of kolcsonadva. Rejecting
        // the box leaves the item on the shelf.
        seed({{1, 1, "Abigél", "Szabó Magda"}});
        MessageRecorder boxes;
        boxes.answers = {true};
        Tfrm_Main w;
        QVERIFY(w.created());
        int maxLength = 0;
        whenShown("frm_InpStr", [&](QDialog* d) {
            maxLength = d->findChild<QLineEdit*>("Edit1")->maxLength();
            d->reject();
        });
        w.action("aKolcsonad")->trigger();
        QCOMPARE(maxLength, 50);
        QCOMPARE(w.Tbl->value("polcon").toBool(), true);
    }

    // A lending save refused by a lock must keep the typed name in the edit buffer so the save can
    // be retried. The second box is the lock message. At that moment the table must still be in
    // Edit holding the name; the other copy then lets go, and the retry saves the name.
    void refusedLendingSaveKeepsTheChange()
    {
        seed({{1, 1, "Abigél", "Szabó Magda"}});
        Tfrm_Main w;
        QVERIFY(w.created());
        ModalAnswers inputs;
        AnswerInputBox(inputs, [](const QString&, const QString&, const QString&, bool) {
            return std::optional<QString>(QString("Béla"));
        });
        Database::exec("Lerovani", "PRAGMA busy_timeout=50");
        // Another copy holds the database while this one saves.
        Database::open("other", data());
        Database::begin("other");
        Database::exec("other", "UPDATE beallit SET leltszam = leltszam");
        QStringList texts;
        bool keptWhileRefused = false;
        // Held in a unique_ptr so it can be destroyed right after the command, before the other
        // connection is closed.
        auto boxes = std::make_unique<MessageRecorder>();
        // The callback runs for each box as it appears, so the table state is read while the
        // refusal is on screen.
        boxes->onBox = [&](const MsgRecord& r) {
            texts << r.text;
            if (texts.size() == 2) {
                keptWhileRefused = w.Tbl->state() == Engine::Table::State::Edit &&
                                   w.Tbl->value("kolcsonadva").toString() == QString("Béla");
                Database::rollback("other"); // the other copy lets go; the retry goes through
            }
        };
        w.action("aKolcsonad")->trigger();
        boxes.reset();
        Database::close("other");
        QCOMPARE(texts.size(), 2);
        QVERIFY(keptWhileRefused);
        QVERIFY(texts[1].contains("zárolva"));
        QCOMPARE(w.Tbl->state(), Engine::Table::State::Browse);
        QCOMPARE(Database::scalar("Lerovani", "SELECT kolcsonadva FROM konyv").toString(), QString("Béla"));
    }

    void lentRowColours()
    {
        // A fixed date, so the due-date cases do not depend on the day the test runs.
        const QDate today(2026, 12, 11);
        struct Case
        {
            QVariant polcon;
            QVariant due;
            bool selected;
            bool sort;
            QColor text;
            QColor back;
        };
        const QColor red(255, 0, 0), pink(255, 236, 236), blue(0, 0, 255), lightBlue(230, 242, 255),
            yellow(255, 255, 0);
        // Case rows: polcon, due date, selected, sort column, expected text and background. An
        // item on the shelf gets no colours. A lent item, or a null polcon, gets red on pink. A
        // due date after today gives blue on light blue, while a due date of today is already red
        // on pink. A selected row gets yellow text with no background, and the sort column keeps
        // the text colour but no background.
        const QList<Case> cases = {
            {true, QVariant(), false, false, QColor(), QColor()},
            {false, QVariant(), false, false, red, pink},
            {QVariant(), QVariant(), false, false, red, pink},
            {false, QDate(2026, 12, 12), false, false, blue, lightBlue},
            {false, QDate(2026, 12, 11), false, false, red, pink},
            {false, QDate(2026, 12, 12), true, false, yellow, QColor()},
            {false, QVariant(), false, true, red, QColor()},
            {false, QDate(2026, 12, 12), false, true, blue, QColor()},
        };
        for (const Case& c : cases) {
            const CellColors got = LentCellColors(c.polcon, c.due, c.selected, c.sort, today);
            QCOMPARE(got.text, c.text);
            QCOMPARE(got.background, c.back);
        }
        // And what the grid really paints.
        seed({{1, 1, "Kölcsönben", "x"}});
        Database::open("s", data());
        Database::exec("s", "UPDATE konyv SET polcon=0, kolcsonadva='Béla'");
        Database::close("s");
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DBGrid* g = w.grid(1);
        // With no selection and no current cell, selection colours cannot cover the row.
        g->clearSelection();
        g->setCurrentIndex(QModelIndex());
        QCoreApplication::processEvents();
        const QRect cell = g->visualRect(g->model()->index(0, 1));
        const QImage img = g->viewport()->grab().toImage();
        // The pixel is sampled just inside the cell's right edge, away from the text.
        QCOMPARE(QColor(img.pixel(cell.right() - 2, cell.center().y())), pink);
        const QRect sortCell = g->visualRect(g->model()->index(0, 0));
        QCOMPARE(QColor(img.pixel(sortCell.right() - 2, sortCell.center().y())), SortColumnColor());
    }

    void resizeRuleAndFontCommands()
    {
        Tfrm_Main w;
        QVERIFY(w.created());
        // Full screen is turned off before show, so the resize below takes effect.
        Beall.FullScreen = false;
        w.show();
        // The frame adds width around the client area, so the client is sized to give a frame
        // exactly 1050 pixels wide. At that width the grid columns must come out as 250, 80 and
        // 140.
        w.resize(1050 - (w.frameGeometry().width() - w.width()), 700);
        QCoreApplication::processEvents();
        QCOMPARE(w.frameGeometry().width(), 1050);
        QCOMPARE(w.grid(1)->columnWidth(2), 250);
        QCOMPARE(w.grid(1)->columnWidth(0), 80);
        QCOMPARE(w.grid(1)->columnWidth(3), 140);
        Beall.FontSize = 9;
        // Two raises from 9 stop at 10, and five lowers stop at 8; the window font follows the
        // setting.
        w.action("aBetuNovel")->trigger();
        w.action("aBetuNovel")->trigger();
        QCOMPARE(Beall.FontSize, 10);
        for (int i = 0; i < 5; ++i)
            w.action("aBetuCsokkent")->trigger();
        QCOMPARE(Beall.FontSize, 8);
        QCOMPARE(w.font().pointSize(), 8);
    }

    // Stored frame position and client size, and what the window must show. A negative Top puts
    // the title bar off screen, so it is moved down to 0. Huge Left and Width values are brought
    // back onto the screen.
    void windowStaysWhereItWasLeft_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("expected"); // frame position and client size, every run
        QTest::newRow("design place") << "Left=10\nTop=10\nWidth=968\nHeight=762\n"
                                      << QRect(10, 10, 968, 762);
        QTest::newRow("moved and sized") << "Left=200\nTop=120\nWidth=1000\nHeight=600\n"
                                         << QRect(200, 120, 1000, 600);
        QTest::newRow("title bar above the screen") << "Left=10\nTop=-50\nWidth=968\nHeight=762\n"
                                                    << QRect(10, 0, 968, 762);
        QTest::newRow("overflowing size") << "Left=-2147483600\nTop=10\nWidth=2147483600\nHeight=500\n"
                                          << QRect(0, 10, 1276, 500);
    }
    // Three runs in a row must show and store the same rectangle, so nothing drifts from one start
    // to the next. Each run also checks the window lies inside a 1280 x 1024 area and has the
    // expected title.
    void windowStaysWhereItWasLeft()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, expected);
        writeIni("[Defaults]\nFullScreen=0\n[frm_Main]\n" + stored);
        WindowTitleWatcher titles;
        for (int run = 0; run < 3; ++run) {
            Tfrm_Main w;
            QVERIFY(w.created());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(QRect(w.frameGeometry().topLeft(), w.size()), expected);
            QVERIFY(QRect(0, 0, 1280, 1024).contains(w.frameGeometry()));
            QCOMPARE(w.windowTitle(), QString("Vemla Lerovani"));
            w.close();
            QSettings s(ini(), QSettings::IniFormat);
            QCOMPARE(QRect(s.value("frm_Main/Left").toInt(), s.value("frm_Main/Top").toInt(),
                           s.value("frm_Main/Width").toInt(), s.value("frm_Main/Height").toInt()),
                     expected);
        }
        // The watcher collects title mismatches across the runs, and there must be none.
        QCOMPARE(titles.mismatches(), QStringList());
    }

    // With FullScreen set the window opens maximised. The stored normal position and size stay
    // unchanged, for use when the user leaves full screen.
    void fullScreenIsMaximised()
    {
        writeIni("[Defaults]\nFullScreen=1\n[frm_Main]\nLeft=50\nTop=60\nWidth=900\nHeight=700\n");
        {
            Tfrm_Main w;
            QVERIFY(w.created());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.windowState() & Qt::WindowMaximized);
            w.close();
        }
        // The place to go back to when the user leaves full screen is kept.
        QSettings s(ini(), QSettings::IniFormat);
        QCOMPARE(QRect(s.value("frm_Main/Left").toInt(), s.value("frm_Main/Top").toInt(),
                       s.value("frm_Main/Width").toInt(), s.value("frm_Main/Height").toInt()),
                 QRect(50, 60, 900, 700));
    }

    void everyFontSizeLaysOutTabsRowsAndStatus_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("commands"); // + for Ctrl+F10, - for Shift+F10
        QTest::newRow("8 at start") << 8 << "";
        QTest::newRow("9 at start") << 9 << "";
        QTest::newRow("12 at start") << 12 << "";
        QTest::newRow("9 raised to 10") << 9 << "+";
        QTest::newRow("12 lowered to 10") << 12 << "--";
        QTest::newRow("8 up and down") << 8 << "++-";
    }
    // For each starting font size and series of font commands, the layout must hold. All tabs fit
    // with little slack and are no taller than the status bar. Grid rows are at least the font
    // height plus 4, and the order caption fits its panel and ends left of the tabs.
    void everyFontSizeLaysOutTabsRowsAndStatus()
    {
        QFETCH(int, stored);
        QFETCH(QString, commands);
        seed({{1, 1, "Egy", "x"}, {1, 2, "Kettő", "x"}});
        writeIni(QString("[Defaults]\nFullScreen=0\nFontSize=%1\n").arg(stored));
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QChar c : commands)
            w.action(c == '+' ? "aBetuNovel" : "aBetuCsokkent")->trigger();
        // Events are processed twice so layout work posted while the first batch runs is also done
        // before anything is measured.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        auto* tabs = w.findChild<QTabBar*>("TabSet1");
        QCOMPARE(tabs->font().pointSize(), Beall.FontSize);
        // Every tab whole, no scroll arrows, and the bar no wider than its tabs.
        QVERIFY2(
            tabs->tabRect(tabs->count() - 1).right() < tabs->width(),
            qPrintable(QString("%1 >= %2").arg(tabs->tabRect(tabs->count() - 1).right()).arg(tabs->width())));
        // The bar may be at most 19 pixels wider than the right edge of its last tab.
        QVERIFY(tabs->width() - tabs->tabRect(tabs->count() - 1).right() < 20);
        QVERIFY(tabs->height() <= w.statusBar()->height());

        DBGrid* g = w.grid(1);
        // Row height must equal DBGrid::rowHeightFor the grid's current font, so it follows font
        // changes.
        QCOMPARE(g->verticalHeader()->sectionSize(0), DBGrid::rowHeightFor(g->font()));
        QVERIFY(g->verticalHeader()->sectionSize(0) >= QFontMetrics(g->font()).height() + 4);

        auto* order = w.findChild<QLabel*>("StatusPanel2");
        QCOMPARE(order->text(), QString("Sorrend: sorszám"));
        QVERIFY2(order->fontMetrics().horizontalAdvance(order->text()) <= order->contentsRect().width(),
                 qPrintable(QString::number(order->contentsRect().width())));
        QVERIFY2(order->geometry().right() < tabs->x(),
                 qPrintable(QString("%1 >= %2").arg(order->geometry().right()).arg(tabs->x())));
    }

    // Each kind command and each main command must have a drawable 16 x 16 icon. The nine kind
    // icons must differ clearly from one another, and each command icon must hold enough dark,
    // opaque pixels to be seen.
    void everyKindAndCommandHasItsIcon()
    {
        Tfrm_Main w;
        QVERIFY(w.created());
        QList<QImage> kinds;
        for (const char* name :
             {"aKonyvek", "aCDProgi", "aCDZene", "aCDVideo", "aBakelit", "aVHS", "aHang", "aDVD", "aKotta"}) {
            QAction* a = w.action(name);
            QVERIFY2(a, name);
            // Converted to ARGB32 so the pixel comparison below reads every icon in the same
            // format.
            const QImage img = a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!img.isNull(), name);
            kinds.append(img);
        }
        // No two kinds look alike: a fair part of their pixels differ clearly.
        for (int i = 0; i < kinds.size(); ++i)
            for (int j = i + 1; j < kinds.size(); ++j) {
                int differ = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const QColor a = QColor::fromRgba(kinds[i].pixel(x, y));
                        const QColor b = QColor::fromRgba(kinds[j].pixel(x, y));
                        // A pixel counts as different when the summed differences of its four
                        // channels exceed 120. More than 25 of the 256 pixels must differ.
                        if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha()) >
                            120)
                            ++differ;
                    }
                QVERIFY2(differ > 25, qPrintable(QString("%1 %2: %3").arg(i + 1).arg(j + 1).arg(differ)));
            }
        for (const char* name : {"aUj", "aSzerkeszt", "aTorol", "aBetuNovel", "aBetuCsokkent", "aKolcsonad",
                                 "aVisszavesz", "aKilep"}) {
            const QImage img = w.action(name)->icon().pixmap(16, 16).toImage();
            QVERIFY2(!img.isNull(), name);
            // Ink is a pixel more than half opaque with grey below 160. At least 12 are needed.
            int ink = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 128 && qGray(img.pixel(x, y)) < 160)
                        ++ink;
            QVERIFY2(ink >= 12, qPrintable(QString("%1: %2").arg(name).arg(ink)));
        }
    }

    // Two commands on one key would both stay silent, and two entries at one position of a menu or tool
    // bar would leave their order to chance.
    void commandKeysAndPositionsAreUnique()
    {
        Tfrm_Main w;
        QVERIFY(w.created());
        QHash<QString, QString> owner;
        // Each shortcut text may belong to only one action; a clash names both owners.
        for (QAction* a : w.actions())
            for (const QKeySequence& k : a->shortcuts()) {
                const QString key = k.toString();
                QVERIFY2(!owner.contains(key),
                         qPrintable(key + ": " + owner.value(key) + ", " + a->objectName()));
                owner.insert(key, a->objectName());
            }
        // For each menu or tool bar place, no two command spots may share an order number.
        for (const MainCommands::PlaceRow& place : MainCommands::placeRows()) {
            QSet<int> taken;
            for (const MainCommands::CommandRow& row : MainCommands::commandRows())
                for (const MainCommands::Spot& spot : row.spots)
                    if (spot.place == place.place) {
                        // A place with an empty name is reported by its caption.
                        const char* name = *place.name ? place.name : place.caption;
                        QVERIFY2(!taken.contains(spot.order),
                                 qPrintable(QString::fromUtf8(name) + QLatin1Char(' ') +
                                            QString::number(spot.order)));
                        taken.insert(spot.order);
                    }
        }
    }

    // The current row's header section must hold a dark mark, and the other rows none. The
    // interior of each section is scanned, leaving a one-pixel border.
    void currentRowHasAMark()
    {
        seed({{1, 1, "Egy", "x"}, {1, 2, "Kettő", "x"}, {1, 3, "Három", "x"}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DBGrid* g = w.grid(1);
        w.Tbl->moveTo(1);
        QCoreApplication::processEvents();
        const QImage img = g->verticalHeader()->viewport()->grab().toImage();
        auto darkIn = [&](int row) {
            const int top = g->verticalHeader()->sectionViewportPosition(row);
            const int h = g->verticalHeader()->sectionSize(row);
            int dark = 0;
            // Dark means grey below 80. The current row needs more than 4 such pixels, and the
            // others must have 0.
            for (int y = top + 1; y < top + h - 1; ++y)
                for (int x = 1; x < img.width() - 1; ++x)
                    if (qGray(img.pixel(x, y)) < 80)
                        ++dark;
            return dark;
        };
        QVERIFY(darkIn(1) > 4);
        QCOMPARE(darkIn(0), 0);
        QCOMPARE(darkIn(2), 0);
    }

    // One wheel notch (120 units) moves the cursor by exactly one row. Scrolling down from the
    // first item reaches the second, and a notch down followed by a notch up returns to it.
    void wheelMovesOneRow()
    {
        seed({{1, 1, "Egy", "x"}, {1, 2, "Kettő", "x"}, {1, 3, "Három", "x"}});
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DBGrid* g = w.grid(1);
        g->setFocus();
        QCOMPARE(w.Tbl->recNo(), 1);
        auto wheel = [&](int delta) {
            // A negative delta is scrolling down. The event is sent straight to the viewport, as a
            // real wheel event would be.
            QWheelEvent e(QPointF(10, 10), g->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(g->viewport(), &e);
        };
        wheel(-120);
        QCOMPARE(w.Tbl->recNo(), 2);
        wheel(-120);
        wheel(120);
        QCOMPARE(w.Tbl->recNo(), 2);
    }

    void missingIndexLeavesViewWhole()
    {
        // The second item is of kind 3, so the book view holds only one item.
        seed({{1, 1, "Egy", "x"}, {3, 1, "Zene", "y"}});
        MessageRecorder boxes;
        Tfrm_Main w;
        QVERIFY(w.created());
        // The title index is dropped on the window's own connection while the window is running.
        Database::exec("Lerovani", "DROP INDEX konyv__idx_cim");
        // Sorting by title without its index must give one message naming the index. The order
        // stays sorszám, and the view keeps its single item as current.
        emit w.grid(1)->titleClicked(w.grid(1)->columnOfField("cim"));
        QCOMPARE(boxes.records.size(), 1);
        QVERIFY(boxes.records[0].text.contains("idx_cim"));
        QCOMPARE(w.statusText(2), QString("Sorrend: sorszám"));
        QCOMPARE(w.Tbl->recordCount(), 1);
        QCOMPARE(field(w, "cim"), QString("Egy"));
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every test slot. The moc include is
// needed because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
