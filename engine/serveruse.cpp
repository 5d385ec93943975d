#include "engine/serveruse.h"

#include "engine/database.h"

#include <QSqlQuery>

namespace Engine {

namespace {

// The engine's write and create turns use the two keys below this one.
constexpr qint64 kUseKey = 0x4C65726F76616E69 + 2;

bool ask(const QString& connection, const QString& sql, const QVariantMap& params = {})
{
    try {
        QSqlQuery q = Database::exec(connection, sql, params);
        return q.next() && q.value(0).toBool();
    } catch (const DbError&) {
        return false;
    }
}

// Advisory locks of a bigint key stand in pg_locks as its two halves.
QString heldWhere(const char* mode)
{
    return QStringLiteral(
               "l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() AND "
               "l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
               "l.classid::bigint = %1 AND l.objid::bigint = %2 AND l.objsubid = 1 AND l.mode = '%3'")
        .arg(quint64(kUseKey) >> 32)
        .arg(quint64(kUseKey) & 0xffffffffu)
        .arg(QLatin1String(mode));
}

} // namespace

ServerUse::~ServerUse()
{
    release();
}

bool ServerUse::acquire(const QString& connection, Role role)
{
    release();
    if (!Database::isServer(connection))
        return false;
    const QString sql = role == Role::Maintenance ? QStringLiteral("SELECT pg_try_advisory_lock(%1)")
                                                  : QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)");
    if (!ask(connection, sql.arg(kUseKey)))
        return false;
    m_session = Database::scalar(connection, QStringLiteral("SELECT pg_backend_pid()"), 0).toLongLong();
    // A connection the server dropped and the engine opened again takes the copy's presence again.
    if (role == Role::Catalogue)
        Database::renewOnReconnect(
            connection, sql.arg(kUseKey),
            QStringLiteral(
                "A kapcsolat megszakadt a kiszolgálóval, és azóta a karbantartó program dolgozik a "
                "kiszolgáló %1 katalógusán. Várja meg, amíg végez, majd indítsa újra a programot.")
                .arg(Database::server(connection).label()));
    m_connection = connection;
    m_role = role;
    m_held = true;
    return true;
}

void ServerUse::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_role == Role::Catalogue)
        Database::renewOnReconnect(m_connection, QString(), QString());
    // A closed connection took its lock with it; one opened again under its name has a session of its own.
    if (sameSession()) {
        const QString sql = m_role == Role::Maintenance
                                ? QStringLiteral("SELECT pg_advisory_unlock(%1)")
                                : QStringLiteral("SELECT pg_advisory_unlock_shared(%1)");
        ask(m_connection, sql.arg(kUseKey));
    }
    m_connection.clear();
}

bool ServerUse::isHeld() const
{
    return m_held && sameSession();
}

bool ServerUse::sameSession() const
{
    if (!Database::isOpen(m_connection) || !Database::isServer(m_connection))
        return false;
    try {
        return Database::scalar(m_connection, QStringLiteral("SELECT pg_backend_pid()"), 0).toLongLong() ==
               m_session;
    } catch (const DbError&) {
        return false;
    }
}

QStringList ServerUse::otherUsers(const QString& connection)
{
    QStringList users;
    try {
        QSqlQuery q = Database::exec(
            connection,
            QStringLiteral("SELECT l.pid, a.client_hostname, host(a.client_addr), a.client_port "
                           "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid WHERE %1 "
                           "ORDER BY l.pid")
                .arg(heldWhere("ShareLock")));
        while (q.next()) {
            // The server shows the client's address only to its own role and to monitoring roles; a
            // session on the server's own socket has none.
            QString host = q.value(1).toString().trimmed();
            if (host.isEmpty())
                host = q.value(2).toString();
            if (host.isEmpty())
                host = !q.value(3).isNull() && q.value(3).toInt() == -1 ? QStringLiteral("kiszolgáló")
                                                                        : QStringLiteral("ismeretlen");
            users.append(host + QLatin1Char('-') + q.value(0).toString());
        }
    } catch (const DbError&) {
        // What cannot be looked up is reported by the lock that cannot be taken.
    }
    return users;
}

bool ServerUse::maintenanceRunning(const QString& connection)
{
    return ask(
        connection,
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks l WHERE %1)").arg(heldWhere("ExclusiveLock")));
}

} // namespace Engine
