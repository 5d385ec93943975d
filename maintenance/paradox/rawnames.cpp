#include "maintenance/paradox/rawnames.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace Maintenance {

// The one place of the importer that calls the operating system directly: Unix file names
// are bytes, and QDir skips those that do not decode.
QStringList UndecodableFileNames(const QString& folder)
{
    QStringList out;
#ifdef Q_OS_UNIX
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray raw(entry->d_name);
        const QString decoded = QFile::decodeName(raw);
        if (QFile::encodeName(decoded) != raw)
            out.append(decoded);
    }
    closedir(dir);
#else
    Q_UNUSED(folder);
#endif
    return out;
}

} // namespace Maintenance
