// Backup of a database folder against Info-ZIP's "zip -9 -r" of the same folder, in the same run.
// Usage: bench_backup [folder ...]   (default /tmp/cat100k, and /tmp/cat900k when it exists)
// Targets: at most 1.2 x zip's time, an archive at most 1.05 x zip's size.
#include "catalog/settings/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Figure
{
    qint64 ms = -1;
    qint64 bytes = 0;
};

Figure zipFolder(const QString& folder, const QString& archive)
{
    QFile::remove(archive);
    QProcess p;
    p.setWorkingDirectory(folder);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("zip"),
            {QStringLiteral("-9"), QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return {t.elapsed(), QFileInfo(archive).size()};
}

Figure backupFolder(const QString& folder, const QString& archive)
{
    QFile::remove(archive);
    QElapsedTimer t;
    t.start();
    const BackupResult r = WriteBackupArchive(folder, archive);
    if (r.outcome != BackupResult::Done) {
        std::printf("  hiba: %s\n", qPrintable(r.error));
        return {};
    }
    return {t.elapsed(), QFileInfo(archive).size()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty()) {
        folders.append(QStringLiteral("/tmp/cat100k"));
        if (QFileInfo::exists(QStringLiteral("/tmp/cat900k/lerovani.sqlite")))
            folders.append(QStringLiteral("/tmp/cat900k"));
    }
    QTemporaryDir out;
    bool ok = true;
    for (const QString& folder : folders) {
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lerovani.sqlite")))) {
            std::printf("%s: no database (make one with lerovani_gen)\n", qPrintable(folder));
            ok = false;
            continue;
        }
        // Each twice, alternating, the better of two counts: the page cache and other programs on
        // the machine weigh on both alike.
        Figure zip, ours;
        for (int round = 0; round < 2; ++round) {
            const Figure z = zipFolder(folder, out.filePath(QStringLiteral("zip.zip")));
            const Figure b = backupFolder(folder, out.filePath(QStringLiteral("backup.zip")));
            if (z.ms < 0 || b.ms < 0) {
                ok = false;
                break;
            }
            if (zip.ms < 0 || z.ms < zip.ms)
                zip = z;
            if (ours.ms < 0 || b.ms < ours.ms)
                ours = b;
        }
        if (zip.ms <= 0 || ours.ms < 0) {
            std::printf("%s: failed\n", qPrintable(folder));
            ok = false;
            continue;
        }
        const double timeRatio = double(ours.ms) / double(zip.ms);
        const double sizeRatio = double(ours.bytes) / double(zip.bytes);
        const bool pass = timeRatio <= 1.2 && sizeRatio <= 1.05;
        ok = ok && pass;
        std::printf(
            "%s: zip -9 -r %lld ms %lld bytes; backup %lld ms %lld bytes; time x%.2f (<= 1.2), size x%.3f "
            "(<= 1.05) %s\n",
            qPrintable(folder), zip.ms, zip.bytes, ours.ms, ours.bytes, timeRatio, sizeRatio,
            pass ? "PASS" : "FAIL");
    }
    return ok ? 0 : 1;
}
