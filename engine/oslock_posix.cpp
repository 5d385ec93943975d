#include "engine/oslock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// Locks of the open file description, not of the process: a second open in the same process
// conflicts with the first, and closing some other descriptor of the file keeps the lock.
int lockWhole(int fd, bool exclusive)
{
#ifdef F_OFD_SETLK
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
#else
    return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
}

} // namespace

OsFileLock::Result OsFileLock::lock(const QString& path, Mode mode)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    const bool own = mode == Mode::Own;
    // Readable by every user of a shared folder, so any copy can probe it.
    const int fd = ::open(name.constData(), (own ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0)
        return Result::Failed;
    if (lockWhole(fd, own) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES || error == EWOULDBLOCK ? Result::HeldElsewhere
                                                                          : Result::Failed;
    }
    m_fd = fd;
    return Result::Locked;
}

void OsFileLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the description releases its lock
    m_fd = -1;
}

bool OsFileLock::isLocked() const
{
    return m_fd >= 0;
}

bool OsFileLock::stillAt(const QString& path) const
{
    if (m_fd < 0)
        return false;
    struct stat held = {};
    struct stat named = {};
    const QByteArray name = QFile::encodeName(path);
    return ::fstat(m_fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void OsFileLock::write(const QByteArray& content)
{
    if (m_fd < 0)
        return;
    if (::ftruncate(m_fd, 0) != 0)
        return;
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n =
            ::pwrite(m_fd, content.constData() + done, size_t(content.size() - done), off_t(done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace Engine
