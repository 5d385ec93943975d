#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Engine {

class OsFileLock;

// Every running catalogue copy holds an operating-system lock on its presence file in the
// database folder's users folder, the way the old engine's network control file told who works
// on the tables; the maintenance program holds a lock file of its own while it works. The
// system drops a lock when its process ends, so a file whose lock can be taken is stale.
class FolderUse
{
public:
    enum class Role { Catalogue, Maintenance };

    FolderUse();
    ~FolderUse();
    FolderUse(const FolderUse&) = delete;
    FolderUse& operator=(const FolderUse&) = delete;

    static QString usersFolder(const QString& databaseFolder);
    // The presence file of a catalogue copy (name as otherUsers gives it) and the maintenance lock.
    static QString presenceFile(const QString& databaseFolder, const QString& user);
    static QString maintenanceFile(const QString& databaseFolder);

    // Registers this process until release() or destruction. False when the lock cannot be
    // taken (for the maintenance role: typically because another maintenance copy holds it).
    bool acquire(const QString& databaseFolder, Role role = Role::Catalogue);
    void release();
    bool isHeld() const;

    // Catalogue copies other than self that really run, as "host-pid"; stale presence files
    // of ended copies are removed on the way. A file whose lock cannot be tested counts as running.
    static QStringList otherUsers(const QString& databaseFolder, const FolderUse* self = nullptr);
    // The maintenance program works on the folder (a copy other than self holds its lock).
    static bool maintenanceRunning(const QString& databaseFolder, const FolderUse* self = nullptr);

private:
    std::unique_ptr<OsFileLock> m_lock;
    QString m_path;
};

} // namespace Engine
