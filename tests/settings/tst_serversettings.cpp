/*
 * Checks how the catalogue stores, reads and tests its server settings. This covers the [Database]
 * keys written to the settings file, the values three readers take from it, the password prompt
 * and its memory for the run, and the Kiszolgáló group of the settings window. One temporary home
 * and one local catalogue folder serve the whole test case. Before each test, init empties the
 * settings file, resets Beall and forgets remembered passwords; after each test, cleanup closes
 * modals, drops the table and closes the catalogue connection, in that order. Tests needing a real
 * server get it from TestServer and skip when there is none, while PasswordAnswers and whenShown
 * answer the modal windows that open during the calls under test.
 */
#include "catalog/core/numbering.h"
#include "catalog/settings/beallit.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/settingskeys.h"
#include "common/folders.h"
#include "common/serverpassword.h"
#include "common/serversettings.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/settings/passwordanswers.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"
#include "tests/support/testserver.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using Engine::Database;
using Engine::ServerSettings;

namespace {

// Edits through key events rather than setText, so the field changes as if typed. Select-all plus
// Backspace clears it first, and an empty text leaves it empty.
void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// The raw bytes of a file, or an empty array when it cannot be opened; used to search the file
// itself for the password.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so an empty array leaves an empty settings file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the [Database] keys sorted, so comparisons do not depend on the order in which they were
// written.
QStringList databaseKeys(const QString& ini)
{
    QSettings s(ini, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Database"));
    QStringList keys = s.childKeys();
    keys.sort();
    return keys;
}

} // namespace

class TestServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keysRoundTripWithoutPassword();
    void fileWithoutServerGainsNoKeys_data();
    void fileWithoutServerGainsNoKeys();
    void storedValuesReadAlike_data();
    void storedValuesReadAlike();
    void passwordAskedUntilTakenAndKeptForTheRun();
    void settingsWindowServerGroup();
    void connectionTest_data();
    void connectionTest();

private:
    // The settings file in the temporary home; initTestCase checks that IniFileName resolves to
    // this same path.
    QString ini() const { return m_home.filePath(QStringLiteral("Lerovani.ini")); }

    // A single home for the whole test case, so the catalogue folder made in initTestCase stays
    // for every test.
    TemporaryHome m_home;
    QString m_folder;
    // Set by tests that open the settings window; cleanup resets it before closing
    // CatalogConnection, so the table goes before its connection.
    std::unique_ptr<Engine::Table> m_tbl;
};

void TestServerSettings::initTestCase()
{
    // Qt's test mode for standard paths keeps standard locations apart from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    // The portable program folder makes IniFileName point into the temporary home, which the next
    // check confirms.
    QVERIFY(!m_home.useAsPortableProgramFolder().isEmpty());
    QCOMPARE(IniFileName(), ini());
    m_folder = m_home.filePath(QStringLiteral("Data"));
    // Created once; init points Beall.DatabasePath at it again before every test.
    Schema::createDatabase(m_folder);
}

void TestServerSettings::init()
{
    QVERIFY(writeFile(ini(), QByteArray()));
    Beall = TBeall();
    Beall.DatabasePath = m_folder;
    // Without this, a password taken in one test would be reused in the next, and no password
    // window would appear.
    ForgetServerPasswords();
}

void TestServerSettings::cleanup()
{
    // Modal windows go first, then the table, then the connection the table uses.
    CloseAllModals();
    m_tbl.reset();
    Database::close(CatalogConnection());
}

void TestServerSettings::cleanupTestCase()
{
    DropServerDatabases();
}

// Written and read again, the server comes back; the password reaches neither the file nor the
// record, and both programs' readers agree.
void TestServerSettings::keysRoundTripWithoutPassword()
{
    // The password mixes $, a quote and a backslash; the check is that Titok appears nowhere in
    // the raw file bytes.
    TBeall written;
    written.DatabasePath = m_folder;
    written.HtmlPath = m_home.path();
    written.Server = {QStringLiteral("konyvtar.otthon"), 6543, QStringLiteral("katalogus"),
                      QStringLiteral("anna"), QStringLiteral("Titok$$'\\jelszo")};
    QCOMPARE(WriteSettingsRecord(written, QRect(0, 0, 968, 762)), QStringList());
    // The catalogue's writer stores five keys, Path among them, and no password key.
    QCOMPARE(databaseKeys(ini()), (QStringList{"DatabaseName", "Path", "Port", "Server", "User"}));
    QVERIFY(!contents(ini()).contains("Titok"));
    QSettings file(ini(), QSettings::IniFormat);
    QCOMPARE(file.value("Database/Server").toString(), QStringLiteral("konyvtar.otthon"));
    // The port reads back as the text 6543.
    QCOMPARE(file.value("Database/Port").toString(), QStringLiteral("6543"));

    TBeall read;
    // The stored folder exists, so the read keeps it instead of replacing it.
    QVERIFY(!ReadSettingsRecord(read, QRect()).databasePathReplaced);
    // The catalogue's record and both forms of the maintenance reader, with the default file or a
    // given QSettings, must agree, and none may carry a password.
    for (const ServerSettings& s : {read.Server, ReadServerSettings(), ReadServerSettings(file)}) {
        QCOMPARE(s.host, written.Server.host);
        QCOMPARE(s.port, 6543);
        QCOMPARE(s.database, QStringLiteral("katalogus"));
        QCOMPARE(s.user, QStringLiteral("anna"));
        QCOMPARE(s.password, QString());
    }
    QCOMPARE(read.DatabasePath, m_folder);

    // The maintenance program's writer gives the same file lines, and no password either.
    QVERIFY(writeFile(ini(), QByteArray()));
    {
        QSettings other(ini(), QSettings::IniFormat);
        WriteServerSettings(other, written.Server);
    }
    // The maintenance writer leaves out Path, giving four keys.
    QCOMPARE(databaseKeys(ini()), (QStringList{"DatabaseName", "Port", "Server", "User"}));
    QVERIFY(!contents(ini()).contains("Titok"));
    // label() joins host, port and database, here konyvtar.otthon:6543/katalogus.
    QCOMPARE(ReadServerSettings().label(), QStringLiteral("konyvtar.otthon:6543/katalogus"));
}

void TestServerSettings::fileWithoutServerGainsNoKeys_data()
{
    // before is the file as found; after is the sorted key list once the record is written back
    // with an empty host.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("after");
    // A file holding only Path gains no server keys.
    QTest::newRow("older version's file")
        << QByteArray("[Database]\nPath=PLACE\n[Defaults]\nFontSize=11\n") << QStringList{"Path"};
    // A server chosen once and cleared again: the choice of the local folder is kept in the file.
    QTest::newRow("server cleared")
        << QByteArray(
               "[Database]\nPath=PLACE\nServer=regi.szerver\nPort=5433\nDatabaseName=lerovani\nUser=anna\n")
        << QStringList{"DatabaseName", "Path", "Port", "Server", "User"};
}
void TestServerSettings::fileWithoutServerGainsNoKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, after);
    // QByteArray::replace edits before in place, putting the real catalogue folder into the Path
    // line.
    QVERIFY(writeFile(ini(), before.replace("PLACE", m_folder.toUtf8())));
    TBeall record;
    ReadSettingsRecord(record, QRect());
    record.Server.host.clear(); // what the settings window leaves for an empty Kiszolgáló
    QCOMPARE(WriteSettingsRecord(record, QRect(0, 0, 968, 762)), QStringList());
    QCOMPARE(databaseKeys(ini()), after);
    TBeall again;
    ReadSettingsRecord(again, QRect());
    // Whichever keys stay in the file, an empty host reads back as no server.
    QVERIFY(!again.Server.isSet());
    QVERIFY(!ReadServerSettings().isSet());
    // The local folder survives the write in both rows.
    QCOMPARE(again.DatabasePath, m_folder);
}

void TestServerSettings::storedValuesReadAlike_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    const QString login = LoginName();
    // With nothing stored, the defaults are port 5432, database lerovani and the login name as
    // user.
    QTest::newRow("nothing") << QByteArray() << "" << 5432 << "lerovani" << login;
    QTest::newRow("spaces around") << QByteArray("Server=  db.otthon  \nDatabaseName= kat \nUser= bela ")
                                   << "db.otthon" << 5432 << "kat"
                                   << "bela";
    // A port that is not a number, is 0, or is above 65535 falls back to 5432; 65535 itself is
    // kept.
    QTest::newRow("port not a number")
        << QByteArray("Server=h\nPort=ötezer") << "h" << 5432 << "lerovani" << login;
    QTest::newRow("port zero") << QByteArray("Server=h\nPort=0") << "h" << 5432 << "lerovani" << login;
    QTest::newRow("port too big") << QByteArray("Server=h\nPort=70000") << "h" << 5432 << "lerovani" << login;
    QTest::newRow("highest port") << QByteArray("Server=max\nPort=65535") << "max" << 65535 << "lerovani"
                                  << login;
    // Empty names fall back to the defaults, just like absent keys.
    QTest::newRow("empty names") << QByteArray("Server=h\nDatabaseName=\nUser=") << "h" << 5432 << "lerovani"
                                 << login;
}
// The catalogue's record and the maintenance program's readers take the same values from one file.
void TestServerSettings::storedValuesReadAlike()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, host);
    // (Rows differ in length: QSettings keeps a file it read while its size and time stay the same.)
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    // Each row's lines follow a Path line inside the [Database] group.
    QVERIFY(writeFile(ini(), "[Database]\nPath=" + m_folder.toUtf8() + "\n" + lines + "\n"));
    TBeall record;
    ReadSettingsRecord(record, QRect());
    const QSettings file(ini(), QSettings::IniFormat);
    // All three readers must agree for every row, so one reader falling back differently fails
    // here.
    for (const ServerSettings& s : {record.Server, ReadServerSettings(), ReadServerSettings(file)}) {
        QCOMPARE(s.host, host);
        QCOMPARE(s.port, port);
        QCOMPARE(s.database, database);
        QCOMPARE(s.user, user);
    }
}

// A wrong password is asked again with the server's reason; the one taken is kept for the run, so
// the next connection asks nothing; Mégsem gives up with the server's reason.
void TestServerSettings::passwordAskedUntilTakenAndKeptForTheRun()
{
    const std::optional<ServerSettings> test = TestServer();
    if (!test)
        QSKIP("no test server (LEROVANI_TEST_PG)");
    // The server's own database is used and the password removed, so the first attempt needs a
    // typed one.
    ServerSettings server = *test;
    server.database = QStringLiteral("postgres");
    server.password.clear();
    const QString conn = QStringLiteral("pwtest");
    // Each connection attempt made by OpenServerWithPassword goes through this lambda on the
    // pwtest connection.
    auto open = [&](const ServerSettings& s) { Database::openServer(conn, s); };
    {
        PasswordAnswers answers;
        // The first window gets rossz and is refused; the second gets the right password. That
        // makes two windows, each showing the server's reason.
        answers.typed = {QStringLiteral("rossz"), test->password};
        const ServerSettings opened = OpenServerWithPassword(server, open);
        QVERIFY(Database::isOpen(conn));
        Database::close(conn);
        // The returned settings carry the password that was taken.
        QCOMPARE(opened.password, test->password);
        QCOMPARE(answers.reasons.size(), 2);
        for (const QString& why : answers.reasons)
            QVERIFY2(why.contains(server.label()) && why.contains(QStringLiteral("jelszavát")),
                     qPrintable(why));
    }
    {
        PasswordAnswers answers;
        // Nothing is queued, so a window would be answered with Mégsem and the call would throw.
        // Reaching the checks therefore shows that the remembered password was used.
        OpenServerWithPassword(server, open);
        Database::close(conn);
        QCOMPARE(answers.reasons.size(), 0);
        QCOMPARE(RememberedServerPassword(server), test->password);
    }
    // Another database of the same server is another password's place.
    ServerSettings other = server;
    other.database = QStringLiteral("template1");
    QCOMPARE(RememberedServerPassword(other), QString());

    ForgetServerPasswords();
    PasswordAnswers answers; // Mégsem at once
    // After forgetting, the first window gets Mégsem, the call throws PasswordError and the
    // connection stays closed.
    QVERIFY_THROWS_EXCEPTION(Engine::PasswordError, OpenServerWithPassword(server, open));
    QCOMPARE(answers.reasons.size(), 1);
    QVERIFY(!Database::isOpen(conn));
}

void TestServerSettings::settingsWindowServerGroup()
{
    // The settings window works on beallit.db through the local catalogue connection, which
    // cleanup closes again.
    Database::open(CatalogConnection(), m_folder);
    m_tbl = std::make_unique<Engine::Table>(CatalogConnection());
    m_tbl->setTableName(QStringLiteral("beallit.db"));
    // The group shows these values on opening; the password is left empty.
    Beall.Server = {QStringLiteral("regi.szerver"), 5433, QStringLiteral("kat"), QStringLiteral("anna"), {}};
    MessageRecorder messages;
    bool seen = false;
    whenShown(QStringLiteral("frm_Beallit"), [&](QDialog* d) {
        seen = true;
        auto* group = d->findChild<QGroupBox*>(QStringLiteral("GroupKiszolgalo"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Kiszolgáló"));
        QStringList captions;
        for (const char* name : {"Label6", "Label7", "Label8", "Label9"})
            captions << group->findChild<QLabel*>(QString::fromLatin1(name))->text();
        QCOMPARE(captions, (QStringList{"Kiszolgáló", "Port", "Adatbázis", "Felhasználó"}));
        auto* host = group->findChild<QLineEdit*>(QStringLiteral("EditKiszolgalo"));
        auto* port = group->findChild<QSpinBox*>(QStringLiteral("SpinPort"));
        auto* db = group->findChild<QLineEdit*>(QStringLiteral("EditAdatbazis"));
        auto* user = group->findChild<QLineEdit*>(QStringLiteral("EditFelhasznalo"));
        QCOMPARE(host->text(), QStringLiteral("regi.szerver"));
        QCOMPARE(port->value(), 5433);
        QCOMPARE(db->text(), QStringLiteral("kat"));
        QCOMPARE(user->text(), QStringLiteral("anna"));
        // The port box allows 1 to 65535, the same range the readers accept.
        QCOMPARE(port->minimum(), 1);
        QCOMPARE(port->maximum(), 65535);
        QCOMPARE(group->findChild<QPushButton*>(QStringLiteral("ButtonProba"))->text(),
                 QStringLiteral("Kapcsolat próba"));
        // The folder stays: it is the local catalogue when the server is cleared again.
        QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->isEnabled());
        // The host is typed with surrounding spaces, and the saved host must come back trimmed.
        retype(host, QStringLiteral(" uj.szerver "));
        port->setValue(6000);
        // An empty database field is saved as DefaultServerDatabaseName().
        retype(db, QString());
        retype(user, QStringLiteral("bela"));
        // Button1 accepts, so EditSettings returns true and Beall takes the new values.
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    QVERIFY(EditSettings({m_tbl.get(), FormatMask}));
    QVERIFY(seen);
    QCOMPARE(Beall.Server.host, QStringLiteral("uj.szerver"));
    QCOMPARE(Beall.Server.port, 6000);
    QCOMPARE(Beall.Server.database, DefaultServerDatabaseName());
    QCOMPARE(Beall.Server.user, QStringLiteral("bela"));
    QCOMPARE(Beall.DatabasePath, m_folder);
    QCOMPARE(messages.count(MsgKind::Warning), 1); // the restart notice
}

void TestServerSettings::connectionTest_data()
{
    QTest::addColumn<QString>("place");
    // typed is the queue handed to PasswordAnswers; entries equal to RIGHT are replaced with the
    // test server's password in connectionTest.
    QTest::addColumn<QList<std::optional<QString>>>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("asked"); // password windows
    using P = QList<std::optional<QString>>;
    const QString right = QStringLiteral("RIGHT");
    // With no host, the test reports the local folder as an Info and asks for nothing.
    QTest::newRow("no server") << "local" << P{} << int(MsgKind::Info)
                               << "Nincs megadva kiszolgáló: a program a helyi adatbázis mappát használja."
                               << 0;
    // An unreachable server fails before any password is asked.
    QTest::newRow("nothing listens") << "closed port" << P{} << int(MsgKind::Error) << "nem érhető el" << 0;
    QTest::newRow("catalogue there") << "catalogue" << P{right} << int(MsgKind::Info)
                                     << "A kapcsolat rendben: a kiszolgálón van katalógus." << 1;
    // A reachable database without the catalogue tables gives a Warning.
    QTest::newRow("empty database") << "empty" << P{right} << int(MsgKind::Warning)
                                    << "még nincs benne katalógus" << 1;
    QTest::newRow("missing database")
        << "missing" << P{right} << int(MsgKind::Error) << "nevű adatbázis" << 1;
    // rossz is refused, and the second window finds the queue empty and answers Mégsem, so two
    // windows are counted.
    QTest::newRow("wrong password, Mégsem")
        << "catalogue" << P{QStringLiteral("rossz")} << int(MsgKind::Error) << "nem fogadta el" << 2;
}
// Kapcsolat próba tells about the server typed in the group, not the one in use.
void TestServerSettings::connectionTest()
{
    QFETCH(QString, place);
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(int, asked);
    const std::optional<ServerSettings> test = TestServer();
    // Left default for the local row, so target.isSet() is false there.
    ServerSettings target;
    if (place == QLatin1String("closed port")) {
        // Port 1 takes no connections unless a privileged service sits there.
        target = {QStringLiteral("127.0.0.1"), 1, QStringLiteral("lerovani"), QStringLiteral("lerovani"), {}};
    } else if (place != QLatin1String("local")) {
        if (!test)
            QSKIP("no test server (LEROVANI_TEST_PG)");
        // A new server database for each server row; only the catalogue row gets the schema.
        target = FreshServerDatabase(QStringLiteral("proba"));
        QVERIFY(target.isSet());
        if (place == QLatin1String("catalogue"))
            QVERIFY(Schema::ensureServerDatabase(target));
        // The suffix makes a database name that does not exist on the server.
        if (place == QLatin1String("missing"))
            target.database += QStringLiteral("_nincs");
        // Cleared so the check has to ask for the password.
        target.password.clear();
        for (std::optional<QString>& t : typed)
            if (t == QStringLiteral("RIGHT"))
                t = test->password;
    }

    Database::open(CatalogConnection(), m_folder);
    m_tbl = std::make_unique<Engine::Table>(CatalogConnection());
    m_tbl->setTableName(QStringLiteral("beallit.db"));
    PasswordAnswers passwords;
    passwords.typed = typed;
    MessageRecorder messages;
    whenShown(QStringLiteral("frm_Beallit"), [&](QDialog* d) {
        retype(d->findChild<QLineEdit*>(QStringLiteral("EditKiszolgalo")), target.host);
        d->findChild<QSpinBox*>(QStringLiteral("SpinPort"))->setValue(target.port);
        retype(d->findChild<QLineEdit*>(QStringLiteral("EditAdatbazis")), target.database);
        retype(d->findChild<QLineEdit*>(QStringLiteral("EditFelhasznalo")), target.user);
        // ButtonProba tests the values just typed; Button2 then closes without saving, so
        // EditSettings returns false.
        d->findChild<QPushButton*>(QStringLiteral("ButtonProba"))->click();
        d->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    QVERIFY(!EditSettings({m_tbl.get(), FormatMask}));
    // Exactly one message per row, coming from the connection test.
    QCOMPARE(messages.records.size(), 1);
    QCOMPARE(int(messages.records[0].kind), kind);
    QVERIFY2(messages.records[0].text.contains(message), qPrintable(messages.records[0].text));
    // Warnings and errors about a set server must name it by its label; Info messages are not
    // checked for this.
    if (target.isSet() && messages.records[0].kind != MsgKind::Info)
        QVERIFY2(messages.records[0].text.contains(target.label()), qPrintable(messages.records[0].text));
    // The password is asked only where the server wants one, and again only after a wrong one.
    QCOMPARE(passwords.reasons.size(), asked);
    // Mégsem keeps the server in use as it was.
    QVERIFY(!Beall.Server.isSet());
}

QTEST_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
