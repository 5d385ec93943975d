/*
 * Lets tests use an optional PostgreSQL server named by LEROVANI_TEST_PG. TestServer parses the
 * libpq keyword string into ServerSettings. FreshServerDatabase creates a uniquely named database
 * on each call and records it in process-wide state, and DropServerDatabases drops the recorded
 * ones. All server work goes through short-lived admin connections to the maintenance database.
 * The first creation also sweeps, on a local server, databases that dead processes left behind.
 */
#include "tests/support/testserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <functional>
#include <signal.h>

namespace {

// Every database made here starts with this prefix, and both the LIKE pattern in DropLeftovers and
// the name form OwnerPid reads depend on it.
const QString kPrefix = QStringLiteral("lerovani_t_");

// Shared by FreshServerDatabase and DropServerDatabases: the admin settings of the last successful
// creation, the names still to drop, and whether the leftover sweep has run.
struct Made
{
    Engine::ServerSettings admin;
    QStringList names;
    bool sweptLeftovers = false;
};

Made& made()
{
    static Made m;
    return m;
}

// libpq's keyword = value form: values may be single-quoted, a backslash escapes the next character.
std::optional<QList<std::pair<QString, QString>>> ParseConnInfo(const QString& text)
{
    QList<std::pair<QString, QString>> pairs;
    int i = 0;
    const int n = text.size();
    auto skipSpace = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i == n)
            return pairs;
        QString key;
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            key += text.at(i++);
        skipSpace();
        // A key with no = after it makes the whole text unreadable.
        if (key.isEmpty() || i == n || text.at(i) != QLatin1Char('='))
            return std::nullopt;
        ++i;
        skipSpace();
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n && text.at(i) != QLatin1Char('\'')) {
                // The backslash is dropped and the next character kept. A backslash at the very
                // end has nothing after it and is kept as itself.
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text.at(i++);
            }
            // An unclosed quote is rejected.
            if (i == n)
                return std::nullopt;
            ++i;
        } else {
            while (i < n && !text.at(i).isSpace()) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text.at(i++);
            }
        }
        pairs.append({key, value});
    }
}

// Doubles embedded quotes so any name works as a quoted identifier; for example, a"b becomes
// "a""b".
QString Quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Runs work on a connection of its own to the server's maintenance database "postgres", closed
// and removed again afterwards. Returns the driver's message when the connection fails.
QString WithAdminConnection(const Engine::ServerSettings& server,
                            const std::function<QString(QSqlDatabase&)>& work)
{
    // Gives each call its own connection name.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("lerovani_testserver_%1").arg(++serial);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (db.open())
            error = work(db);
        else
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

QString Drop(QSqlDatabase& db, const QString& name)
{
    QSqlQuery query(db);
    // IF EXISTS lets an already gone name count as dropped. WITH (FORCE) ends other sessions on
    // the database first.
    if (query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(name))))
        return QString();
    return query.lastError().text();
}

bool IsLoopback(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("127.0.0.1") || h == QLatin1String("localhost") || h == QLatin1String("::1");
}

// The pid in lerovani_t_<stem>_<pid>_<counter>; 0 when the name has another form.
qint64 OwnerPid(const QString& name)
{
    // The pid is read from the end because the stem may hold underscores. For example,
    // lerovani_t_my_test_4242_3 splits into 6 parts, and the second last, 4242, is the pid. An
    // empty stem still gives 5 parts.
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() < 5)
        return 0;
    bool ok = false;
    const qint64 pid = parts.at(parts.size() - 2).toLongLong(&ok);
    return ok ? pid : 0;
}

// Databases of test processes that ended without dropping them (a crash, a killed run). Only on a
// server of this machine, where the pid in a name is one of ours; a name with this process's pid is
// a leftover of an earlier process that had the same pid, as this one has made none yet.
void DropLeftovers(const Engine::ServerSettings& server)
{
    if (!IsLoopback(server.host))
        return;
    const qint64 self = QCoreApplication::applicationPid();
    const QString error = WithAdminConnection(server, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        // The underscores are escaped because in LIKE a bare _ matches any one character.
        if (!query.exec(
                QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'lerovani\\_t\\_%'")))
            return query.lastError().text();
        // Names are gathered first and dropped after the loop, so the SELECT's rows are read in
        // full before any DROP runs on the same connection.
        QStringList gone;
        while (query.next()) {
            const QString name = query.value(0).toString();
            const qint64 pid = OwnerPid(name);
            // Names of another form give 0 and are never touched.
            if (pid <= 0)
                continue;
            // Signal 0 only asks whether the process exists. Only ESRCH (no such process) counts
            // as gone; any other error, such as lacking permission, keeps the database.
            if (pid == self || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
                gone.append(name);
        }
        for (const QString& name : gone) {
            const QString failed = Drop(db, name);
            if (!failed.isEmpty())
                qWarning("Test server: leftover database %s not dropped: %s", qPrintable(name),
                         qPrintable(failed));
        }
        return QString();
    });
    if (!error.isEmpty())
        qWarning("Test server: leftover databases not looked up: %s", qPrintable(error));
}

} // namespace

std::optional<Engine::ServerSettings> TestServer()
{
    const QString text = qEnvironmentVariable("LEROVANI_TEST_PG").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto pairs = ParseConnInfo(text);
    // qFatal ends the program, so a malformed variable is never mistaken for having no server.
    if (!pairs)
        qFatal("LEROVANI_TEST_PG is not a libpq connection string (key=value ...): %s", qPrintable(text));
    Engine::ServerSettings server;
    QString hostaddr;
    // Unknown keys are ignored, and when a key repeats, its last value wins.
    for (const auto& [key, value] : *pairs) {
        if (key == QLatin1String("host")) {
            server.host = value;
        } else if (key == QLatin1String("hostaddr")) {
            hostaddr = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            server.port = value.toInt(&ok);
            if (!ok || server.port <= 0 || server.port > 65535)
                qFatal("LEROVANI_TEST_PG: port %s is not a port number", qPrintable(value));
        } else if (key == QLatin1String("dbname")) {
            server.database = value;
        } else if (key == QLatin1String("user")) {
            server.user = value;
        } else if (key == QLatin1String("password")) {
            server.password = value;
        }
    }
    // host wins; hostaddr only fills in when no host was given.
    if (server.host.isEmpty())
        server.host = hostaddr;
    // Without a host libpq would take the local socket, which the engine's settings cannot name.
    if (server.host.isEmpty())
        qFatal("LEROVANI_TEST_PG names no host: %s", qPrintable(text));
    return server;
}

Engine::ServerSettings FreshServerDatabase(const QString& stem)
{
    const auto server = TestServer();
    if (!server) {
        qWarning("Test server: LEROVANI_TEST_PG is not set");
        return {};
    }
    Made& m = made();
    // The sweep runs once per process and before this process has made any database, which is why
    // DropLeftovers may treat its own pid as a leftover.
    if (!m.sweptLeftovers) {
        m.sweptLeftovers = true;
        DropLeftovers(*server);
    }

    QString safeStem;
    // Every character other than a lower-case ASCII letter, a digit or _ becomes _. For example,
    // the stem MyTest-1 gives mytest_1, so the name is plain ASCII.
    for (const QChar c : stem.toLower()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        safeStem += plain ? c : QLatin1Char('_');
    }
    // PostgreSQL cuts names at 63 bytes; the pid and counter must stay whole.
    safeStem.truncate(30);
    // Per process. Together with the pid in the name, it keeps names apart across test processes
    // running at once.
    static int counter = 0;
    const QString name = QStringLiteral("%1%2_%3_%4")
                             .arg(kPrefix, safeStem)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);

    const QString error = WithAdminConnection(*server, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        // Copying template0 lets the database take UTF8 whatever template1's encoding is, and
        // starts it empty.
        if (!query.exec(
                QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(Quoted(name))))
            return query.lastError().text();
        return QString();
    });
    if (!error.isEmpty()) {
        qWarning("Test server: database %s not created: %s", qPrintable(name), qPrintable(error));
        return {};
    }
    // Recorded only after creation succeeds, so DropServerDatabases can reach the server without
    // reading the variable again.
    m.admin = *server;
    m.names.append(name);
    Engine::ServerSettings fresh = *server;
    fresh.database = name;
    return fresh;
}

bool DropServerDatabases()
{
    Made& m = made();
    // With nothing recorded, no connection is opened, so a run without a server returns true.
    if (m.names.isEmpty())
        return true;
    QStringList left;
    // Failed drops are collected in left, and only they stay recorded, so a later call retries
    // just those. If the connection itself fails, the record is left whole and false is returned.
    const QString error = WithAdminConnection(m.admin, [&](QSqlDatabase& db) {
        for (const QString& name : std::as_const(m.names)) {
            const QString failed = Drop(db, name);
            if (!failed.isEmpty()) {
                qWarning("Test server: database %s not dropped: %s", qPrintable(name), qPrintable(failed));
                left.append(name);
            }
        }
        return QString();
    });
    if (!error.isEmpty()) {
        qWarning("Test server: databases not dropped: %s", qPrintable(error));
        return false;
    }
    m.names = left;
    return left.isEmpty();
}
