#include "engine/folderuse.h"

#include "engine/oslock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace Engine {

namespace {

const QLatin1String kPresenceSuffix(".lock");

QString hostName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("gep") : host;
}

enum class State { Stale, Running, Unknown };

// Takes the file's lock for a moment: a lock that can be taken belonged to a copy that has ended.
State probe(const QString& path, bool removeStale)
{
    OsFileLock lock;
    switch (lock.lock(path, OsFileLock::Mode::Probe)) {
    case OsFileLock::Result::Locked:
        // Removed while locked, so a copy that opened the same name meanwhile notices and retries.
        if (removeStale)
            QFile::remove(path);
        return State::Stale;
    case OsFileLock::Result::HeldElsewhere:
        return State::Running;
    case OsFileLock::Result::Failed:
        break;
    }
    return QFile::exists(path) ? State::Unknown : State::Stale;
}

} // namespace

FolderUse::FolderUse() = default;

FolderUse::~FolderUse()
{
    release();
}

QString FolderUse::usersFolder(const QString& databaseFolder)
{
    return QDir(databaseFolder).filePath(QStringLiteral("lerovani.users"));
}

QString FolderUse::presenceFile(const QString& databaseFolder, const QString& user)
{
    return QDir(usersFolder(databaseFolder)).filePath(user + kPresenceSuffix);
}

QString FolderUse::maintenanceFile(const QString& databaseFolder)
{
    return QDir(usersFolder(databaseFolder)).filePath(QStringLiteral("karbantartas.maint"));
}

bool FolderUse::acquire(const QString& databaseFolder, Role role)
{
    release();
    if (!QDir().mkpath(usersFolder(databaseFolder)))
        return false;
    const QString base = hostName() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString path =
            role == Role::Maintenance
                ? maintenanceFile(databaseFolder)
                : presenceFile(databaseFolder,
                               attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt));
        auto lock = std::make_unique<OsFileLock>();
        const OsFileLock::Result r = lock->lock(path, OsFileLock::Mode::Own);
        if (r == OsFileLock::Result::Failed) {
            // No lock on this file system: leave no file that would look like a running copy.
            if (role == Role::Catalogue)
                QFile::remove(path);
            return false;
        }
        if (r == OsFileLock::Result::HeldElsewhere) {
            if (role == Role::Maintenance)
                return false;
            continue;
        }
        // A prober may have removed the file between our open and our lock.
        if (!lock->stillAt(path))
            continue;
        lock->write(
            QStringLiteral("%1\n%2\n%3\n%4\n")
                .arg(hostName())
                .arg(QCoreApplication::applicationPid())
                .arg(QCoreApplication::applicationName(), QDateTime::currentDateTime().toString(Qt::ISODate))
                .toUtf8());
        m_lock = std::move(lock);
        m_path = path;
        return true;
    }
    return false;
}

void FolderUse::release()
{
    if (m_lock) {
        // Removed while still locked, so no prober can take it for a file of a running copy.
        QFile::remove(m_path);
        m_lock->unlock();
        m_lock.reset();
    }
    m_path.clear();
}

bool FolderUse::isHeld() const
{
    return m_lock != nullptr;
}

QStringList FolderUse::otherUsers(const QString& databaseFolder, const FolderUse* self)
{
    QStringList users;
    QDir dir(usersFolder(databaseFolder));
    if (!dir.exists())
        return users;
    for (const QString& name : dir.entryList({QLatin1Char('*') + kPresenceSuffix}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (self && self->m_lock && path == self->m_path)
            continue;
        if (probe(path, true) != State::Stale)
            users.append(name.chopped(kPresenceSuffix.size()));
    }
    return users;
}

bool FolderUse::maintenanceRunning(const QString& databaseFolder, const FolderUse* self)
{
    const QString path = maintenanceFile(databaseFolder);
    if (self && self->m_lock && path == self->m_path)
        return false;
    if (!QFile::exists(path))
        return false;
    return probe(path, false) != State::Stale;
}

} // namespace Engine
