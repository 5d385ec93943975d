/*
 * Runs catalogues on a PostgreSQL server through Qt's QPSQL driver. openServer opens a named
 * connection, sets up its session, records its settings in a mutex-guarded registry and checks for
 * the catalogue table; createOnServer builds a new catalogue inside one transaction. The ServerDb
 * functions read table, column, key and index layouts from the system catalogues and serialize
 * write transactions with an advisory lock. They also track connections that a failure broke, so
 * reconnectIfBroken can reopen one, rerun its stored renewal query, and answer a failed reopen
 * with the kept reason for five seconds. The error-text helpers turn driver errors and SQLSTATE
 * codes into Hungarian messages that name the server.
 */
#include "engine/serverdb_p.h"

#include "engine/dialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

namespace Engine {

namespace {

// Write transactions of all copies take turns on this lock, as they do on a local file: what a
// transaction reads after taking it stays true until it commits.
constexpr qint64 kWriteTurn = 0x4C65726F76616E69; // "Lerovani"
// A key of its own, separate from the write turn, so two copies creating a catalogue at once take
// turns: the second waits until the first commits, then finds konyv and returns false.
constexpr qint64 kCreateTurn = kWriteTurn + 1;

// The caller passes the address of one of its locals, so connections opened by nested or
// simultaneous calls, each with its own frame, get different Qt connection names.
QString uniqueName(const char* stem, const void* p)
{
    return QStringLiteral("lerovani_%1_%2").arg(QLatin1String(stem)).arg(reinterpret_cast<quintptr>(p));
}

// Checks both the SQLSTATE and libpq's message texts, so a password failure reported without a
// code still counts; connect uses the answer to throw PasswordError instead of DbError.
bool isPasswordProblem(const QSqlError& e)
{
    const QString t = e.databaseText() + e.driverText();
    return e.nativeErrorCode() == QLatin1String("28P01") ||
           t.contains(QLatin1String("no password supplied")) ||
           t.contains(QLatin1String("password authentication failed"));
}

// Order matters: a missing role's message also contains "does not exist", so the role test must
// come before the database test. Anything unrecognised is reported as an unreachable server.
QString connectText(const QSqlError& e, const ServerSettings& server)
{
    const QString where = server.label();
    const QString t = e.databaseText() + QLatin1Char(' ') + e.driverText();
    const QString code = e.nativeErrorCode();
    QString head;
    if (isPasswordProblem(e))
        head = QStringLiteral("A kiszolgáló (%1) nem fogadta el a(z) %2 felhasználó jelszavát.")
                   .arg(where, server.user);
    else if (t.contains(QLatin1String("role \"")) && t.contains(QLatin1String("does not exist")))
        head = QStringLiteral("A kiszolgálón (%1) nincs %2 nevű felhasználó.").arg(where, server.user);
    else if (code == QLatin1String("3D000") || t.contains(QLatin1String("does not exist")))
        head = QStringLiteral("A kiszolgálón (%1) nincs %2 nevű adatbázis.").arg(where, server.database);
    else if (code == QLatin1String("28000") || code == QLatin1String("42501"))
        head = QStringLiteral("A kiszolgáló (%1) nem engedi be a(z) %2 felhasználót ebbe az adatbázisba.")
                   .arg(where, server.user);
    else
        head = QStringLiteral("A kiszolgáló (%1) nem érhető el. Ellenőrizze a kiszolgáló nevét és portját, "
                              "és hogy a kiszolgáló fut-e.")
                   .arg(where);
    // The server's text is preferred over the driver's and goes on a new line in parentheses after
    // the head; with both empty only the head is returned.
    const QString detail =
        e.databaseText().trimmed().isEmpty() ? e.driverText().trimmed() : e.databaseText().trimmed();
    return detail.isEmpty() ? head : head + QStringLiteral("\n(") + detail + QLatin1Char(')');
}

// What every session of the programs runs first, also one opened again after a drop.
bool setUpSession(QSqlQuery& q)
{
    // Session settings die with the session, so reconnectIfBroken runs these again on every
    // reopened connection.
    for (const char* setup : {"SET client_min_messages = warning", "SET datestyle = ISO"})
        if (!q.exec(QString::fromLatin1(setup)))
            return false;
    return true;
}

// Opens a QPSQL connection called name; throws with the reason.
void connect(const QString& name, const ServerSettings& server)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        // Removes the name again so Qt keeps no connection entry with an invalid driver.
        QSqlDatabase::removeDatabase(name);
        throw DbError(
            QStringLiteral("A PostgreSQL kiszolgáló eléréséhez szükséges illesztőprogram (Qt QPSQL) "
                           "nincs telepítve (Debian csomag: libqt6sql6-psql)."));
    }
    db.setHostName(server.host.trimmed());
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    // connect_timeout caps at ten seconds how long an unreachable server blocks the call;
    // application_name lets the server's activity list show which program holds the session.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=%1")
                             .arg(QCoreApplication::applicationName().isEmpty()
                                      ? QStringLiteral("Lerovani")
                                      : QCoreApplication::applicationName()));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        // The last handle is dropped before removeDatabase, which Qt wants while no copy of the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (isPasswordProblem(e))
            throw PasswordError(connectText(e, server));
        throw DbError(connectText(e, server));
    }
    QSqlQuery q(db);
    if (!setUpSession(q))
        throw DbError(Database::errorText(q.lastError(), name));
}

// Without values the text is run directly; with values it is prepared and the values are bound in
// order to its ? marks. Forward-only because callers read the rows once, front to back. Every
// failure throws DbError carrying the connection's name.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(Database::errorText(q.lastError(), db.connectionName()));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(Database::errorText(q.lastError(), db.connectionName()));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError(), db.connectionName()));
    return q;
}

// The tables of the catalogue's schema, except the engine's own ones.
QStringList tablesOf(const QSqlDatabase& db)
{
    // current_schema() limits the list to the first schema of the connection's search path, so
    // tables of other schemas in the same database are not seen.
    QSqlQuery q =
        run(db, QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                               "ORDER BY tablename"));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// What the catalogue's columns are declared with on a server: the Hungarian order (ICU, letter case
// ignored), the Hungarian letters for matching patterns, and booleans kept as 0/1. One look at what is
// there, as a catalogue's every opening makes it.
void prepareDatabase(const QSqlDatabase& db)
{
    // One row for the current schema with three flags. When no row comes back, known is false and
    // all three objects are created.
    QSqlQuery has = run(
        db, QStringLiteral(
                "SELECT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'hu' AND collnamespace = s.oid), "
                "EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'hu_minta' AND collnamespace = s.oid), "
                "EXISTS (SELECT 1 FROM pg_type WHERE typname = 'logikai' AND typnamespace = s.oid) "
                "FROM pg_namespace s WHERE s.nspname = current_schema()"));
    const bool known = has.next();
    // Each CREATE runs through run, so a missing privilege throws DbError: openServer ignores it,
    // createOnServer rolls the whole creation back. deterministic = false is what lets strings
    // that differ only in letter case compare equal.
    if (!known || !has.value(0).toBool())
        run(db, QStringLiteral("CREATE COLLATION hu (provider = icu, locale = 'hu-u-ks-level2', "
                               "deterministic = false)"));
    if (!known || !has.value(1).toBool())
        run(db, QStringLiteral("CREATE COLLATION hu_minta (provider = icu, locale = 'hu')"));
    if (!known || !has.value(2).toBool())
        run(db, QStringLiteral("CREATE DOMAIN logikai AS SMALLINT"));
}

} // namespace

namespace ServerDb {

namespace {

// Guards the three maps below: connections, renewals and broken. Function-local statics are
// initialised once, even when threads race to the first call.
QMutex& registryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, ServerSettings>& connections()
{
    static QHash<QString, ServerSettings> map;
    return map;
}

// A query reconnectIfBroken reruns on each reopened connection; unless its first column is true,
// the connection is closed again and refusedText is thrown.
struct Renewal
{
    QString sql;
    QString refusedText;
};

// A connection a failure broke. Once a try to open it again failed too, since and why are kept:
// a server that cannot be reached may keep each try waiting for the connect timeout, and every grid
// repaint would wait again; within a few seconds of a failed try the same answer comes at once.
struct Broken
{
    // Stays invalid when markBroken created the entry, so the next reconnect tries at once; it is
    // started only when a reopen itself failed.
    QElapsedTimer since;
    QString why;
};

QHash<QString, Broken>& broken()
{
    static QHash<QString, Broken> map;
    return map;
}

QHash<QString, Renewal>& renewals()
{
    static QHash<QString, Renewal> map;
    return map;
}

} // namespace

// backend() and isServerConnection go by presence in this map, so a connection name never recorded
// here counts as SQLite.
void remember(const QString& name, const ServerSettings& server)
{
    const QMutexLocker locker(&registryLock());
    connections().insert(name, server);
}

// Drops all three entries, so a later connection opened under the same name starts without an old
// renewal or broken mark.
void forget(const QString& name)
{
    const QMutexLocker locker(&registryLock());
    connections().remove(name);
    renewals().remove(name);
    broken().remove(name);
}

// An empty sql clears the renewal instead of storing one.
void setRenewal(const QString& name, const QString& sql, const QString& refusedText)
{
    const QMutexLocker locker(&registryLock());
    if (sql.isEmpty())
        renewals().remove(name);
    else
        renewals().insert(name, {sql, refusedText});
}

bool isServerConnection(const QString& name)
{
    const QMutexLocker locker(&registryLock());
    return connections().contains(name);
}

ServerSettings serverOf(const QString& name)
{
    const QMutexLocker locker(&registryLock());
    return connections().value(name);
}

QStringList tableNames(const QString& name)
{
    return tablesOf(Database::handle(name));
}

namespace {

// Rewrites format_type's spelling into the declarations fieldTypeFromDeclaration reads: "character
// varying(40)" becomes "VARCHAR(40)" and "character(8)" becomes "CHAR(8)". Any timestamp or time
// form loses its precision and time-zone words. VARYING is tested before CHARACTER and TIMESTAMP
// before TIME because each of these is a prefix of the other.
QString declaration(const QString& formatted)
{
    QString d = formatted.toUpper();
    if (d.startsWith(QLatin1String("CHARACTER VARYING")))
        return QStringLiteral("VARCHAR") + d.mid(17);
    if (d.startsWith(QLatin1String("CHARACTER")))
        return QStringLiteral("CHAR") + d.mid(9);
    if (d.startsWith(QLatin1String("TIMESTAMP")))
        return QStringLiteral("TIMESTAMP");
    if (d.startsWith(QLatin1String("TIME")))
        return QStringLiteral("TIME");
    if (d == QLatin1String("BOOLEAN"))
        return QStringLiteral("BOOLEAN");
    return d;
}

} // namespace

// attnum > 0 skips system columns and attisdropped skips removed ones, while the rowid column is
// hidden. An identity column (attidentity not empty) is passed as autoIncrement and becomes
// AutoInc. Rows come in declaration order.
QList<FieldInfo> fields(const QString& name, const QString& table)
{
    QSqlQuery q =
        run(Database::handle(name),
            QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '' "
                "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                "AND c.relkind = 'r' AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped "
                "AND a.attname <> 'rowid' ORDER BY a.attnum"),
            {Dialect::tableName(table)});
    QList<FieldInfo> out;
    while (q.next()) {
        FieldInfo f;
        f.name = q.value(0).toString();
        f.type = fieldTypeFromDeclaration(declaration(q.value(1).toString()), q.value(2).toBool(), &f.size);
        out.append(f);
    }
    return out;
}

// indkey is cast to int2[] for ANY and array_position, which keeps the columns in key order: a key
// on (b, a) gives b then a whatever their attnum. A table without a primary key gives an empty
// list.
QStringList primaryKey(const QString& name, const QString& table)
{
    QSqlQuery q =
        run(Database::handle(name),
            QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                           "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (i.indkey::int2[]) "
                           "WHERE i.indisprimary AND c.relname = ? AND c.relnamespace = "
                           "(SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                           "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
            {Dialect::tableName(table)});
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

namespace {

// ofConstraint is true when a pg_constraint row names this index as its own.
struct RawIndex
{
    QString name;
    bool unique = false;
    bool primary = false;
    bool ofConstraint = false;
    QStringList fields;
};

// Column names are joined in key order (WITH ORDINALITY) and split again. Expression columns have
// attnum 0, match no attribute and are left out.
QList<RawIndex> rawIndexes(const QString& name, const QString& table)
{
    QSqlQuery q = run(
        Database::handle(name),
        QStringLiteral(
            "SELECT ic.relname, i.indisunique, i.indisprimary, "
            "EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid), "
            "array_to_string(ARRAY(SELECT a.attname FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(n, o) "
            "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.n ORDER BY k.o), ',') "
            "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class c ON c.oid = i.indrelid "
            "WHERE c.relname = ? AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
            "current_schema()) ORDER BY ic.relname"),
        {Dialect::tableName(table)});
    QList<RawIndex> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toBool(), q.value(2).toBool(), q.value(3).toBool(),
                    q.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)});
    return out;
}

} // namespace

// Maps server index names back to catalogue names. An index only on rowid is skipped, and a
// trailing rowid is dropped, so (title, rowid) shows as (title). A primary key or
// "<table>__primary" gets an empty name, "<table>__x" gives "x", and any other index keeps its
// full server name.
QList<IndexInfo> indexes(const QString& name, const QString& table)
{
    const QString t = Dialect::tableName(table);
    const QString prefix = t + QStringLiteral("__");
    QList<IndexInfo> out;
    for (const RawIndex& r : rawIndexes(name, t)) {
        if (r.fields == QStringList{QStringLiteral("rowid")})
            continue;
        IndexInfo info;
        info.unique = r.unique;
        info.fields = r.fields;
        if (info.fields.size() > 1 && info.fields.last() == QLatin1String("rowid"))
            info.fields.removeLast();
        if (r.primary || r.name.compare(t + QLatin1String("__primary"), Qt::CaseInsensitive) == 0)
            info.name.clear();
        else if (r.name.startsWith(prefix, Qt::CaseInsensitive))
            info.name = r.name.mid(prefix.size());
        else
            info.name = r.name;
        out.append(info);
    }
    return out;
}

// Raw server names of indexes that back no constraint: the ones DROP INDEX can remove, since a
// constraint's index goes only with its constraint.
QStringList ownIndexNames(const QString& name, const QString& table)
{
    QStringList out;
    for (const RawIndex& r : rawIndexes(name, table))
        if (!r.ofConstraint)
            out.append(r.name);
    return out;
}

// pg_advisory_xact_lock waits until no other session holds the key and frees it at commit or
// rollback, so write transactions of all copies run one at a time. If taking it fails, the
// transaction is rolled back first, so the connection is not left inside a failed transaction.
void begin(const QString& name)
{
    const QSqlDatabase db = Database::handle(name);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        throw DbError(Database::errorText(q.lastError(), name));
    if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteTurn))) {
        const QString why = Database::errorText(q.lastError(), name);
        Database::rollback(name);
        throw DbError(why);
    }
}

// True when the session is read-only or the user may not insert into konyv. A failed query, or a
// database without konyv (no row), gives false.
bool isReadOnly(const QString& name)
{
    QSqlQuery q(Database::handle(name));
    return q.exec(QStringLiteral("SELECT current_setting('transaction_read_only') = 'on' OR "
                                 "NOT has_table_privilege('konyv', 'INSERT') FROM pg_class WHERE relname = "
                                 "'konyv' LIMIT 1")) &&
           q.next() && q.value(0).toBool();
}

namespace {
// operator[] adds a Broken with an invalid timer, or leaves an existing entry unchanged.
void markBroken(const QString& name)
{
    const QMutexLocker locker(&registryLock());
    broken()[name];
}
} // namespace

// SQLSTATE class 08 (connection exception), 57P (operator intervention such as a server shutdown)
// and errors without a code mark the connection broken; errors such as constraint violations leave
// it alone.
void noteFailure(const QString& name, const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
        (code.isEmpty() && e.type() != QSqlError::NoError))
        markBroken(name);
}

// Fast path: an open connection that is not marked returns without a round trip. The registry lock
// covers only the bookkeeping; the network work below runs without it, so registry calls for other
// connections do not wait out a connect timeout.
void reconnectIfBroken(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    Renewal renewal;
    {
        const QMutexLocker locker(&registryLock());
        const auto it = broken().constFind(name);
        if (it == broken().cend() && db.isOpen())
            return;
        // Within 5000 ms of a failed reopen, the kept reason is thrown without trying again.
        if (it != broken().cend() && it->since.isValid() && it->since.elapsed() < 5000)
            throw DbError(it->why);
        broken().remove(name);
        renewal = renewals().value(name);
    }
    // A marked connection that still answers SELECT 1 is kept as it is, so an error that did not
    // drop the session costs no reopen.
    if (db.isOpen()) {
        QSqlQuery alive(db);
        if (alive.exec(QStringLiteral("SELECT 1")))
            return;
    }
    db.close();
    // A failed reopen starts the timer and keeps the reason, so calls in the next five seconds
    // fail at once.
    if (!db.open()) {
        const QString why = connectText(db.lastError(), serverOf(name));
        const QMutexLocker locker(&registryLock());
        Broken& b = broken()[name];
        b.since.start();
        b.why = why;
        throw DbError(why);
    }
    QSqlQuery q(db);
    setUpSession(q);
    // A refused renewal closes the connection and marks it with an invalid timer, so the next call
    // tries a full reopen instead of getting the cached answer. The query is reset before the
    // close so that nothing refers to the closed connection.
    if (!renewal.sql.isEmpty() && (!q.exec(renewal.sql) || !q.next() || !q.value(0).toBool())) {
        q = QSqlQuery();
        db.close();
        markBroken(name);
        throw DbError(renewal.refusedText);
    }
}

} // namespace ServerDb

// Closes any earlier connection of the same name, connects and registers it. With no requiredTable
// this is a plain connection; with one, the table must exist. Any failure after connecting closes
// the name again, so no half-open connection stays registered.
void Database::openServer(const QString& name, const ServerSettings& server, const OpenOptions& options)
{
    close(name);
    connect(name, server);
    ServerDb::remember(name, server);
    try {
        const bool catalogue = !options.requiredTable.isEmpty() && hasTable(name, options.requiredTable);
        if (catalogue) {
            // A catalogue made by an earlier version may lack a collation added since; where the user
            // may not add it, only the statements that need it fail, each with its message.
            try {
                prepareDatabase(handle(name));
            } catch (const DbError&) {
            }
        }
        // Tells an empty database (no catalogue yet) apart from one that holds other tables (not a
        // catalogue, left untouched).
        if (!options.requiredTable.isEmpty() && !catalogue)
            throw DbError(
                tablesOf(handle(name)).isEmpty()
                    ? QStringLiteral("A kiszolgáló %1 adatbázisában még nincs katalógus.").arg(server.label())
                    : QStringLiteral("A kiszolgáló %1 adatbázisa nem Lerovani katalógus; a program "
                                     "nem módosította.")
                          .arg(server.label()));
    } catch (...) {
        close(name);
        throw;
    }
}

void Database::openServer(const QString& name, const ServerSettings& server)
{
    openServer(name, server, OpenOptions());
}

// Returns false when konyv already exists, and throws when the database holds other tables.
// Otherwise the collations, the domain and build's statements run in a single transaction, and any
// exception rolls all of it back. The scope guard closes the connection on every path.
bool Database::createOnServer(const ServerSettings& server,
                              const std::function<void(const QString& connection)>& build)
{
    // Only its address is used, to make the connection name unique.
    int marker = 0;
    const QString conn = uniqueName("servercreate", &marker);
    openServer(conn, server);
    const auto done = qScopeGuard([&] { close(conn); });
    const QSqlDatabase db = handle(conn);
    run(db, QStringLiteral("BEGIN"));
    try {
        run(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kCreateTurn));
        const QStringList tables = tablesOf(db);
        if (tables.contains(QLatin1String("konyv"))) {
            rollback(conn);
            return false;
        }
        if (!tables.isEmpty())
            throw DbError(QStringLiteral("A kiszolgáló %1 adatbázisában más táblák vannak, ezért oda nem "
                                         "hozható létre katalógus; a program nem módosította.")
                              .arg(server.label()));
        prepareDatabase(db);
        build(conn);
        commit(conn);
    } catch (...) {
        rollback(conn);
        throw;
    }
    return true;
}

// Returns an empty string when the catalogue is there and a message otherwise; a DbError from
// connecting or reading comes back as its message instead of being thrown.
QString Database::probeServer(const ServerSettings& server, bool* hasCatalogue)
{
    if (hasCatalogue)
        *hasCatalogue = false;
    int marker = 0;
    const QString conn = uniqueName("probe", &marker);
    try {
        openServer(conn, server);
        const bool has = hasTable(conn, QStringLiteral("konyv"));
        const bool empty = tablesOf(handle(conn)).isEmpty();
        close(conn);
        if (hasCatalogue)
            *hasCatalogue = has;
        if (has)
            return QString();
        return empty
                   ? QStringLiteral("A kiszolgáló %1 adatbázisa elérhető, de még nincs benne katalógus.")
                         .arg(server.label())
                   : QStringLiteral("A kiszolgáló %1 adatbázisa nem Lerovani katalógus.").arg(server.label());
    } catch (const DbError& e) {
        close(conn);
        return e.message();
    }
}

// Sets each identity column's sequence so the next generated key follows the largest stored one.
// With a maximum of 41, setval(..., 42, false) makes the next value 42; an empty table gives 1.
// false means the given value itself comes next. SQLite connections are skipped.
void Database::moveNumberingPastKeys(const QString& name, const QString& table)
{
    if (!isServer(name))
        return;
    for (const FieldInfo& f : fields(name, table))
        if (f.type == FieldType::AutoInc)
            exec(name,
                 QStringLiteral(
                     "SELECT setval(pg_get_serial_sequence(:t, :f), COALESCE((SELECT MAX(%1) FROM %2), 0) "
                     "+ 1, false)")
                     .arg(Dialect::quoted(f.name), Dialect::quoted(Dialect::tableName(table))),
                 {{QStringLiteral(":t"), Dialect::tableName(table)}, {QStringLiteral(":f"), f.name}});
}

void Database::renewOnReconnect(const QString& name, const QString& sql, const QString& refusedText)
{
    ServerDb::setRenewal(name, sql, refusedText);
}

// SQLite connections always count as alive. False only when both tries threw.
bool Database::keepAlive(const QString& name)
{
    if (!isServer(name))
        return true;
    // The first try finds out that the connection is gone, the second opens it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            exec(name, QStringLiteral("SELECT 1"));
            return true;
        } catch (const DbError&) {
        }
    }
    return false;
}

void Database::prepareServerDatabase(const QString& name)
{
    prepareDatabase(handle(name));
}

Backend Database::backend(const QString& name)
{
    return ServerDb::isServerConnection(name) ? Backend::Postgres : Backend::Sqlite;
}

ServerSettings Database::server(const QString& name)
{
    return ServerDb::serverOf(name);
}

QString Database::translate(const QString& name, const QString& sql)
{
    return Dialect::translate(sql, backend(name));
}

// quotedName returns the first double-quoted word after a marker. For a detail reading null value
// in column "cim" of relation "konyv", column gives cim and of relation gives konyv. Exact codes
// are tested before their classes (23505 before 23, 22001 before 22), and an empty state counts as
// a lost connection.
QString Database::serverErrorText(const QString& sqlState, const QString& detail, const QString& where)
{
    const QString d = detail.trimmed();
    const QString s = sqlState;
    auto quotedName = [&](const char* after) {
        const int at = d.indexOf(QLatin1String(after));
        if (at < 0)
            return QString();
        const int open = d.indexOf(QLatin1Char('"'), at + int(qstrlen(after)));
        const int close = open < 0 ? -1 : d.indexOf(QLatin1Char('"'), open + 1);
        return close < 0 ? QString() : d.mid(open + 1, close - open - 1);
    };
    QString head;
    if (s == QLatin1String("23505"))
        head = QStringLiteral("Már van sor ugyanezzel az értékkel; egy érték csak egyszer szerepelhet.");
    else if (s == QLatin1String("23502"))
        head = QStringLiteral("A(z) %1 tábla %2 mezője nem maradhat üres.")
                   .arg(quotedName("of relation"), quotedName("column"));
    else if (s.startsWith(QLatin1String("23")))
        head = QStringLiteral("A változás sérti az adatbázis egyik szabályát, ezért nem menthető.");
    else if (s == QLatin1String("42P01"))
        head = QStringLiteral("A(z) %1 tábla nem található az adatbázisban.").arg(quotedName("relation"));
    else if (s == QLatin1String("42703"))
        head = QStringLiteral("A(z) %1 mező nem található.").arg(quotedName("column"));
    else if (s == QLatin1String("42601"))
        head = QStringLiteral("Hibás SQL utasítás.");
    else if (s == QLatin1String("42883"))
        head = QStringLiteral("Az SQL utasítás ismeretlen függvényt vagy műveletet használ.");
    else if (s == QLatin1String("22001"))
        head = QStringLiteral("A szöveg hosszabb, mint amit a mező tárolhat.");
    else if (s.startsWith(QLatin1String("22")))
        head = QStringLiteral("Az érték nem illik a mezőhöz (hibás szám, dátum vagy szöveg).");
    else if (s == QLatin1String("40001") || s == QLatin1String("40P01") || s == QLatin1String("55P03"))
        head = QStringLiteral(
            "Az adatbázist egy másik program használja (zárolva), a művelet nem hajtható végre.");
    else if (s == QLatin1String("25006"))
        head = QStringLiteral("Az adatbázis csak olvasható, a változások nem menthetők.");
    else if (s == QLatin1String("42501"))
        head =
            QStringLiteral("A felhasználónak nincs joga ehhez a művelethez a kiszolgálón (%1).").arg(where);
    else if (s == QLatin1String("53100"))
        head = QStringLiteral("Betelt a kiszolgáló lemeze (%1), a változás nem írható az adatbázisba.")
                   .arg(where);
    else if (s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("57")) || s.isEmpty())
        head = QStringLiteral("Megszakadt a kapcsolat a kiszolgálóval (%1); a művelet nem fejeződött be, a "
                              "változás nem került az adatbázisba.")
                   .arg(where);
    else
        head = QStringLiteral("Az adatbázis művelet nem hajtható végre a kiszolgálón (%1).").arg(where);
    // The detail, when there is one, follows the head on a new line in parentheses.
    return d.isEmpty() ? head : head + QStringLiteral("\n(") + d + QLatin1Char(')');
}

} // namespace Engine
