#pragma once

#include <QString>
#include <QStringList>

namespace Engine {

// The server twin of FolderUse. Every catalogue copy holds a shared session lock of the catalogue's
// database on its connection; the maintenance program takes the same lock exclusively, which it gets
// only while no copy holds it. The server drops a session's locks when the session ends, so a copy
// that crashed or lost its network never keeps the catalogue locked.
class ServerUse
{
public:
    enum class Role { Catalogue, Maintenance };

    ServerUse() = default;
    ~ServerUse();
    ServerUse(const ServerUse&) = delete;
    ServerUse& operator=(const ServerUse&) = delete;

    // Takes the lock on the session of connection (a server connection) until release() or
    // destruction; the lock goes with the connection when that is closed. False when it cannot be
    // taken: for a catalogue copy, the maintenance program works on the catalogue; for the
    // maintenance program, catalogue copies or another maintenance copy are connected.
    bool acquire(const QString& connection, Role role = Role::Catalogue);
    void release();
    bool isHeld() const;

    // The other sessions holding the catalogue lock shared, each as "host-pid" like FolderUse names
    // them: the client's name or address as the server sees it, and the server process serving it.
    // The session of connection itself is left out.
    static QStringList otherUsers(const QString& connection);
    // Another session holds the lock exclusively: the maintenance program works on the catalogue.
    static bool maintenanceRunning(const QString& connection);

private:
    bool sameSession() const;

    QString m_connection;
    qint64 m_session = 0; // the server process of the session holding the lock
    Role m_role = Role::Catalogue;
    bool m_held = false;
};

} // namespace Engine
