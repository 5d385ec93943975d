/*
 * Opens, commits and prepares QSaveFile targets for the exports, turning each failure into a
 * Hungarian reason. OpenExportFile must come first and CommitExportFile last; writes between them
 * go to QSaveFile's temporary copy.
 */
#include "catalog/export/exportfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The checks run in a fixed order and only the first failing one gives the reason. reason may be
// null when the caller needs only the result.
bool OpenExportFile(QSaveFile& out, QString* reason)
{
    const QFileInfo target(out.fileName());
    const QFileInfo folder(target.absolutePath());
    QString why;
    if (out.fileName().isEmpty())
        why = QStringLiteral("Nincs megadva a fájl neve.");
    else if (!folder.isDir())
        why = QStringLiteral("A(z) „%1” mappa nem létezik.").arg(shown(folder.absoluteFilePath()));
    else if (target.isDir())
        why = QStringLiteral("A(z) „%1” egy mappa neve, nem fájlé.").arg(shown(target.absoluteFilePath()));
    // The owner's write permission counts even where the user could override it (root).
    else if (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        why = QStringLiteral("A(z) „%1” fájl írásvédett.").arg(shown(target.absoluteFilePath()));
    else if (!folder.isWritable())
        why = QStringLiteral("A(z) „%1” mappába nem lehet írni.").arg(shown(folder.absoluteFilePath()));
    else {
        // Without the direct write fallback, a folder where no temporary file can be made fails
        // the open instead of writing straight into the target, so an older file is never half
        // overwritten.
        out.setDirectWriteFallback(false);
        if (out.open(QIODevice::WriteOnly))
            return true;
        why = QStringLiteral("A(z) „%1” fájl nem hozható létre.").arg(shown(target.absoluteFilePath()));
    }
    if (reason)
        *reason = why;
    return false;
}

bool CommitExportFile(QSaveFile& out, QString* reason)
{
    // A write error already recorded on out blocks the commit, even if the bytes written so far
    // could be committed.
    if (out.error() == QFileDevice::NoError && out.commit())
        return true;
    out.cancelWriting();
    if (out.isOpen())
        out.commit(); // drops the unfinished copy
    if (reason)
        *reason =
            QStringLiteral("A(z) „%1” fájl írása nem sikerült (betelt a lemez, vagy az eszköz nem írható). "
                           "A korábbi fájl változatlan maradt.")
                .arg(shown(QFileInfo(out.fileName()).absoluteFilePath()));
    return false;
}

bool MakeFolderOf(const QString& path, QString* reason)
{
    // An existing folder returns true without calling mkpath; a relative path is resolved against
    // the current folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    if (reason)
        *reason = QStringLiteral("A(z) „%1” mappa nem hozható létre.").arg(shown(folder));
    return false;
}
