// Imports damaged copies of every Paradox fixture (cuts, flipped header and block bytes,
// huge counts and lengths, random changes), each in a child process with a time limit,
// and prints every crash and hang. Exit 1 when there was any, 2 when a child could not start.
//   bench_paradox_mutation [random mutations per table, default 200] [seconds per file, default 10]
//   LEROVANI_PARADOX_FIXTURES=<folder> to use other tables than the shared fixtures.

#include "tests/paradox/paradoxmutation.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace ParadoxMutation;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString companion(const QString& db, const QString& suffix)
{
    const QFileInfo fi(db);
    for (const QFileInfo& other : fi.absoluteDir().entryInfoList(QDir::Files))
        if (other.completeBaseName() == fi.completeBaseName() &&
            other.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            return other.absoluteFilePath();
    return QString();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int randomCount = args.size() > 1 ? args[1].toInt() : 200;
    const int seconds = args.size() > 2 ? args[2].toInt() : 10;
    const QString root = qEnvironmentVariable("LEROVANI_PARADOX_FIXTURES",
                                              QStringLiteral(LEROVANI_SHARED_FIXTURES "/paradox"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    QStringList tables;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            tables.append(path);
    }
    tables.sort();

    int runs = 0;
    int read = 0;
    int refused = 0;
    int faults = 0;
    int notRun = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& table : tables) {
        const QString mbPath = companion(table, QStringLiteral("mb"));
        const QByteArray db = contents(table);
        const QByteArray mb = mbPath.isEmpty() ? QByteArray() : contents(mbPath);
        const auto list = mutations(db, mb, randomCount, quint32(qHash(QFileInfo(table).fileName())));
        for (const Mutation& m : list) {
            const ProbeResult r = runProbe(QStringLiteral(PARADOX_PROBE), dir.path(), m, seconds * 1000);
            ++runs;
            if (r.outcome == Outcome::Read) {
                ++read;
            } else if (r.outcome == Outcome::Refused) {
                ++refused;
            } else if (r.outcome == Outcome::NotRun) {
                ++notRun;
                std::printf("%s: %s: not run: %s\n", qPrintable(table), qPrintable(m.name),
                            qPrintable(r.output));
            } else {
                ++faults;
                std::printf("%s: %s: %s\n%s\n", qPrintable(table), qPrintable(m.name),
                            qPrintable(outcomeName(r.outcome)), qPrintable(r.output.left(2000)));
                // Keep the file for whoever looks into it.
                QFile::copy(dir.filePath(QStringLiteral("X.DB")),
                            QStringLiteral("paradox-fault-%1.DB").arg(faults));
            }
        }
        std::printf("%-60s %5d mutations\n", qPrintable(table.mid(root.size() + 1)), int(list.size()));
        std::fflush(stdout);
    }
    std::printf("%d imports: %d read, %d refused, %d crashed or hung, %d not started; %.1f s\n", runs, read,
                refused, faults, notRun, double(timer.elapsed()) / 1000.0);
    return faults ? 1 : notRun ? 2 : 0;
}
