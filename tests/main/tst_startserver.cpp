/*
 * Tests how the catalogue main window starts when the settings file names a database server
 * instead of a local folder. Each test writes Lerovani.ini into a fresh temporary home and
 * prepares the server database: absent, empty, holding foreign tables, holding a built catalogue,
 * or held by maintenance. PasswordAnswers scripts the password prompts and MessageRecorder scripts
 * the message boxes; then Tfrm_Main is built in its own scope. Afterwards the test checks what was
 * asked and shown, whether the catalogue connection is open, that no local Data folder appeared,
 * and what the settings file and server hold. Tests needing a real server skip when TestServer()
 * gives nothing.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "common/serverpassword.h"
#include "engine/database.h"
#include "engine/serveruse.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/settings/passwordanswers.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testhome.h"
#include "tests/support/testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <memory>

using Engine::Database;
using Engine::ServerSettings;

// The catalogue program started on a server chosen in the settings file.
class TestStartServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    // Empty when no test server is configured; every test except the closed-port row then skips.
    std::optional<ServerSettings> m_test;

    // All paths hang off the temporary home made in init(), so each test sees its own settings
    // file and Data folder.
    QString home() const { return TemporaryHome::userDataFolder(); }
    QString data() const { return home() + "/Data"; }
    QString ini() const { return home() + "/Lerovani.ini"; }

    // Writes only the [Database] keys and no Password key; the two-argument arg fills %3 with the
    // database and %4 with the user in one pass.
    QByteArray iniFor(const ServerSettings& s) const
    {
        return QStringLiteral("[Database]\nServer=%1\nPort=%2\nDatabaseName=%3\nUser=%4\n")
            .arg(s.host)
            .arg(s.port)
            .arg(s.database, s.user)
            .toUtf8();
    }
    // The home folder is made first so the file can be opened even when the folder does not exist
    // yet; false on an open failure or a short write, which callers wrap in QVERIFY.
    bool writeIni(const QByteArray& text)
    {
        QDir().mkpath(home());
        QFile f(ini());
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    // A missing or unreadable file reads as empty bytes, so a before/after comparison also holds
    // when neither file exists.
    QByteArray iniBytes() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh database of the test server, named in the settings file without its password.
    ServerSettings chooseFreshDatabase(const QString& stem)
    {
        // Callers detect failure with isSet(): a default ServerSettings comes back when there is
        // no test server or the fresh database could not be made.
        if (!m_test)
            return {};
        ServerSettings s = FreshServerDatabase(stem);
        if (!s.isSet())
            return {};
        // The returned value keeps the password for the test's own connections; only the copy
        // written to the settings file loses it.
        ServerSettings chosen = s;
        chosen.password.clear();
        writeIni(iniFor(chosen));
        return s;
    }

private slots:
    void initTestCase()
    {
        StartCatalogueTests();
        // Looked up once for the whole run; the databases made from it are dropped together in
        // cleanupTestCase.
        m_test = TestServer();
    }
    void init()
    {
        // A new temporary home per test keeps settings files and Data folders from carrying over
        // between tests.
        m_home = std::make_unique<TemporaryHome>();
        m_home->useAsProgramFolder("bin");
        Beall = TBeall();
        // Without this, a password remembered earlier, as the maintenance test does with
        // RememberServerPassword, could answer a later test's prompt.
        ForgetServerPasswords();
    }
    void cleanupTestCase() { DropServerDatabases(); }

    void unusableServerEndsWithoutFolder_data()
    {
        // asked is the expected number of password prompts; reason is a fragment the single error
        // box must contain; a typed list shorter than asked leaves the last prompt unanswered, as
        // the Mégsem rows show.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QList<std::optional<QString>>>("typed");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("reason");
        using P = QList<std::optional<QString>>;
        // RIGHT is a marker that the test body replaces with the test server's password after
        // fetching.
        const std::optional<QString> right = QStringLiteral("RIGHT");
        QTest::newRow("wrong password, then Mégsem")
            << "catalogue" << P{QStringLiteral("rossz")} << 2 << "nem fogadta el";
        QTest::newRow("Mégsem at once") << "catalogue" << P{} << 1 << "nem fogadta el";
        QTest::newRow("missing database") << "missing" << P{right} << 1 << "nevű adatbázis";
        // Port 1 on loopback is expected to have no listener, so no prompt appears and this row
        // needs no test server.
        QTest::newRow("nothing listens") << "closed port" << P{} << 0 << "nem érhető el";
        QTest::newRow("empty database, Nem") << "empty" << P{right} << 1 << "nem hozott létre újat";
        QTest::newRow("other tables") << "foreign" << P{right} << 1 << "nem Lerovani katalógus";
    }
    // A server that cannot be used ends the program with the reason naming the server; the local
    // folder is neither opened nor made, and the settings file is left as it was.
    void unusableServerEndsWithoutFolder()
    {
        QFETCH(QString, place);
        QFETCH(QList<std::optional<QString>>, typed);
        QFETCH(int, asked);
        QFETCH(QString, reason);
        ServerSettings server;
        if (place == QLatin1String("closed port")) {
            server = {
                QStringLiteral("127.0.0.1"), 1, QStringLiteral("lerovani"), QStringLiteral("lerovani"), {}};
            QVERIFY(writeIni(iniFor(server)));
        } else {
            if (!m_test)
                QSKIP("no test server (LEROVANI_TEST_PG)");
            server = chooseFreshDatabase(QStringLiteral("start"));
            QVERIFY(server.isSet());
            // In this row the database already holds a catalogue, so the wrong or withheld
            // password is the only thing that stops the start.
            if (place == QLatin1String("catalogue"))
                QVERIFY(Schema::ensureServerDatabase(server));
            // One unrelated table makes the database neither empty nor a catalogue.
            if (place == QLatin1String("foreign")) {
                Database::openServer(QStringLiteral("foreign"), server);
                Database::exec(QStringLiteral("foreign"), QStringLiteral("CREATE TABLE jegyzet (sor INT)"));
                Database::close(QStringLiteral("foreign"));
            }
            // The suffix names a database that was never made, and the settings file is rewritten
            // to point at it; server.label() then carries the missing name.
            if (place == QLatin1String("missing")) {
                server.database += QStringLiteral("_nincs");
                ServerSettings chosen = server;
                chosen.password.clear();
                QVERIFY(writeIni(iniFor(chosen)));
            }
            for (std::optional<QString>& t : typed)
                if (t == QStringLiteral("RIGHT"))
                    t = m_test->password;
        }
        // Captured before the window runs, so any rewrite of the settings during start shows in
        // the final comparison.
        const QByteArray before = iniBytes();
        PasswordAnswers passwords;
        passwords.typed = typed;
        MessageRecorder boxes;
        boxes.answers = {false}; // Nem to a new catalogue
        {
            // The scope ends the window before the checks below, so the connection and folder
            // checks see the state it leaves behind.
            Tfrm_Main w;
            QVERIFY(!w.created());
        }
        QCOMPARE(passwords.reasons.size(), asked);
        // Confirmation boxes are filtered out; exactly one error box must remain.
        const QStringList errors = [&] {
            QStringList out;
            for (const MsgRecord& r : boxes.records)
                if (r.kind == MsgKind::Error)
                    out << r.text;
            return out;
        }();
        QCOMPARE(errors.size(), 1);
        const QString text = errors[0];
        QVERIFY2(text.startsWith(QStringLiteral("Adatbázis megnyitása sikertelen\n\n")), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(text.contains(server.label()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("nem nyitotta meg helyette a helyi adatbázis mappát")),
                 qPrintable(text));
        // In the empty row, the question about building a catalogue comes before the error box.
        if (place == QLatin1String("empty")) {
            QCOMPARE(boxes.records[0].kind, MsgKind::Confirm);
            QCOMPARE(boxes.records[0].text,
                     QStringLiteral("A kiszolgáló %1 adatbázisában nincs katalógus. Létrehozzak egy újat?")
                         .arg(server.label()));
        }
        QVERIFY(!Database::isOpen(CatalogConnection()));
        QVERIFY(!QFileInfo::exists(data()));
        QCOMPARE(iniBytes(), before);
        if (place == QLatin1String("empty") || place == QLatin1String("foreign")) {
            // Nothing was built in the server database.
            Database::openServer(QStringLiteral("look"), server);
            const QStringList tables = Database::tableNames(QStringLiteral("look"));
            Database::close(QStringLiteral("look"));
            // The empty database must still have no tables, and the foreign one only its jegyzet
            // table.
            QCOMPARE(tables, place == QLatin1String("empty") ? QStringList() : QStringList{"jegyzet"});
        }
    }

    // Igen builds the catalogue in the empty database; the program runs on it; the password asked at
    // start serves the whole run (the counter written back at exit, a second window).
    void emptyServerDatabaseIsBuiltOnYes()
    {
        if (!m_test)
            QSKIP("no test server (LEROVANI_TEST_PG)");
        const ServerSettings server = chooseFreshDatabase(QStringLiteral("build"));
        QVERIFY(server.isSet());
        PasswordAnswers passwords;
        // Only one password is supplied; any later prompt in the run would push reasons past one.
        passwords.typed = {m_test->password};
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            // On failure, the recorded box texts are printed to show why the start was refused.
            QVERIFY2(w.created(), qPrintable(boxes.texts().join('\n')));
            QVERIFY(Database::isServer(CatalogConnection()));
            QCOMPARE(Database::server(CatalogConnection()).label(), server.label());
            QCOMPARE(Database::scalar(CatalogConnection(), "SELECT count(*) FROM tipus").toInt(), 9);
            QVERIFY(w.Tbl->isActive());
            w.close();
        }
        // The build question is the only message of the whole first run.
        QCOMPARE(
            boxes.texts(),
            QStringList{QStringLiteral("A kiszolgáló %1 adatbázisában nincs katalógus. Létrehozzak egy újat?")
                            .arg(server.label())});
        QCOMPARE(passwords.reasons.size(), 1);
        QVERIFY(!QFileInfo::exists(data()));
        // The settings file keeps the server, never its password.
        QSettings file(ini(), QSettings::IniFormat);
        QCOMPARE(file.value("Database/Server").toString(), server.host);
        QCOMPARE(file.value("Database/DatabaseName").toString(), server.database);
        QVERIFY(!iniBytes().contains(m_test->password.toUtf8()));
        // A book row is added over a separate connection, so the second window's table has a known
        // count of 1.
        Database::openServer(QStringLiteral("seed"), server);
        Database::exec(QStringLiteral("seed"),
                       QStringLiteral("INSERT INTO konyv (az, tipus, sorszam, cim, polcon, azonosito) VALUES "
                                      "(1, 1, 1, 'Egri csillagok', 1, '1')"));
        Database::close(QStringLiteral("seed"));
        {
            Tfrm_Main again;
            QVERIFY(again.created());
            QCOMPARE(again.Tbl->recordCount(), 1);
            again.close();
        }
        // The counts did not change after the second window: it asked no password again and showed
        // no message.
        QCOMPARE(passwords.reasons.size(), 1);
        QCOMPARE(boxes.records.size(), 1);
    }

    // libpq's password file answers for the user: nothing is asked.
    void passwordFileAsksNothing()
    {
        if (!m_test)
            QSKIP("no test server (LEROVANI_TEST_PG)");
        const ServerSettings server = chooseFreshDatabase(QStringLiteral("pgpass"));
        QVERIFY(server.isSet());
        QVERIFY(Schema::ensureServerDatabase(server));
        QFile pgpass(QDir::home().filePath(QStringLiteral(".pgpass")));
        QVERIFY(pgpass.open(QIODevice::WriteOnly));
        // Uses libpq's password file line format host:port:database:user:password.
        pgpass.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                         .arg(server.host)
                         .arg(server.port)
                         .arg(server.database, server.user, m_test->password)
                         .toUtf8());
        pgpass.close();
        // libpq ignores a password file that group or others can read on Unix, hence owner-only
        // permissions.
        QVERIFY(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // No answers are scripted here; any prompt or box would show up in the counts checked
        // below.
        PasswordAnswers passwords;
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY2(w.created(), qPrintable(boxes.texts().join('\n')));
            w.close();
        }
        QCOMPARE(passwords.reasons.size(), 0);
        QCOMPARE(boxes.texts(), QStringList());
    }
    // While the maintenance program holds the server catalogue, a copy does not start on it; once it
    // has let go, the copy starts and the maintenance program can no longer take the catalogue alone.
    void maintenanceOnTheServerHoldsTheStartBack()
    {
        if (!m_test)
            QSKIP("no test server (LEROVANI_TEST_PG)");
        const ServerSettings server = chooseFreshDatabase(QStringLiteral("maint"));
        QVERIFY(server.isSet());
        QVERIFY(Schema::ensureServerDatabase(server));
        // The password is remembered beforehand so the start needs no prompt; only the maintenance
        // hold can refuse it.
        RememberServerPassword(server, m_test->password);
        Schema::openServerCatalogue(QStringLiteral("upd"), server);
        Engine::ServerUse maintenance;
        // The maintenance role is taken on its own connection before any window opens.
        QVERIFY(maintenance.acquire(QStringLiteral("upd"), Engine::ServerUse::Role::Maintenance));
        MessageRecorder boxes;
        {
            Tfrm_Main w;
            QVERIFY(!w.created());
            QVERIFY(!Database::isOpen(CatalogConnection()));
        }
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(
                     QStringLiteral("A karbantartó program dolgozik a kiszolgáló %1 katalógusán.")
                         .arg(server.label())),
                 qPrintable(boxes.texts().first()));
        // Releasing the hold lets the next window start on the same catalogue.
        maintenance.release();
        {
            Tfrm_Main w;
            QVERIFY2(w.created(), qPrintable(boxes.texts().join('\n')));
            // With the copy running, maintenance cannot take the catalogue again, and the copy
            // shows among the other users seen through upd.
            QVERIFY(!maintenance.acquire(QStringLiteral("upd"), Engine::ServerUse::Role::Maintenance));
            QVERIFY(!Engine::ServerUse::otherUsers(QStringLiteral("upd")).isEmpty());
            w.close();
        }
        // The upd connection stays open until the end so the hold and the otherUsers query share
        // it.
        Database::close(QStringLiteral("upd"));
    }
};

QTEST_MAIN(TestStartServer)
#include "tst_startserver.moc"
