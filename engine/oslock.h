#pragma once

#include <QString>

namespace Engine {

// An exclusive operating-system lock on a whole file, held through this object's own open file.
// The system drops it when the process ends in any way, also on a network share that supports
// locks, so a lock that can be taken always belongs to a copy that has ended.
class OsFileLock
{
public:
    enum class Result { Locked, HeldElsewhere, Failed };
    enum class Mode {
        Own,  // opened for writing (created when missing), exclusive lock
        Probe // opened read-only, shared lock: enough to see whether an owner holds it
    };

    OsFileLock() = default;
    ~OsFileLock() { unlock(); }
    OsFileLock(const OsFileLock&) = delete;
    OsFileLock& operator=(const OsFileLock&) = delete;

    // Opens path and takes the lock without waiting.
    Result lock(const QString& path, Mode mode);
    void unlock();
    bool isLocked() const;
    // The locked file is still the one found at path (not removed or replaced meanwhile).
    bool stillAt(const QString& path) const;
    // Replaces the file's content; for people looking into the folder.
    void write(const QByteArray& content);

private:
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace Engine
