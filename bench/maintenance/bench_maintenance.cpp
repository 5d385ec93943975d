/*
 * Times the maintenance tools on generated data: an old-style Paradox catalogue of the given
 * number of items is written, imported and upgraded, then a current database is generated and its
 * indexes are rebuilt. One QElapsedTimer is restarted before each step, and only the import and
 * the rebuild are checked against the 5 second target. The connection name "bench" is opened on
 * one folder, closed, then reused for the next. Messages raised on the way are collected and
 * printed at the end, and they make the exit code fail.
 */
#include "bench/generator/generator.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "maintenance/indexrebuild.h"
#include "maintenance/paradoximport.h"
#include "maintenance/updmain.h"
#include "maintenance/upgrade.h"
#include "tests/maintenance/oldparadoxcatalog.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using Engine::Database;

namespace {

void report(const char* what, qint64 ms, bool target)
{
    // Only target rows get a verdict: 4800 ms prints "(<= 5 s)", 6200 ms prints "(OVER 5 s)";
    // fixture rows have no suffix.
    std::printf("%-48s %8.3f s%s\n", what, double(ms) / 1000.0,
                target ? (ms <= 5000 ? "  (<= 5 s)" : "  (OVER 5 s)") : "");
    // Flushed so each line shows as soon as its step ends, before the next long step starts.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // argv[1] is the item count, 100000 when absent; text that is not a number gives 0.
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir tmp;
    MessageRecorder messages; // no box may stop the benchmark; each one is printed at the end
    QElapsedTimer t;

    // Paradox import of an old-style catalogue.
    const QString paradox = tmp.filePath(QStringLiteral("paradox"));
    QString error;
    t.start();
    if (!OldParadoxCatalog::write(paradox, items, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    report("writing the Paradox tables (fixture)", t.elapsed(), false);
    t.start();
    const Maintenance::ImportResult imported =
        Maintenance::ImportParadoxFolder(paradox, {}, BoxTalk(nullptr));
    if (!imported.done()) {
        std::fprintf(stderr, "import failed: %s\n%s\n", qPrintable(messages.texts().join(QLatin1Char('\n'))),
                     qPrintable(Maintenance::ImportEndingText(imported)));
        return 1;
    }
    report(qPrintable(QStringLiteral("Paradox import, %1 items").arg(items)), t.elapsed(), true);
    // The upgrade runs on the folder the import was given.
    Database::open(QStringLiteral("bench"), paradox);
    t.start();
    const Maintenance::UpgradeResult upgraded =
        Maintenance::UpgradeDatabase(QStringLiteral("bench"), {}, BoxTalk(nullptr));
    report("upgrade of the imported database", t.elapsed(), false);
    // A failed upgrade is only printed; it does not change the exit code.
    if (!upgraded.done())
        std::printf("message: %s\n", qPrintable(Maintenance::UpgradeEndingText(upgraded)));
    // Closed before the same connection name is opened on the current database.
    Database::close(QStringLiteral("bench"));

    // Index rebuild of a current database.
    const QString current = tmp.filePath(QStringLiteral("current"));
    t.start();
    try {
        GeneratorOptions options;
        options.items = items;
        GenerateCatalogue(current, options);
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    report("generating the current database (fixture)", t.elapsed(), false);
    Database::open(QStringLiteral("bench"), current);
    t.start();
    const Maintenance::RebuildResult rebuilt =
        Maintenance::RebuildIndexes(QStringLiteral("bench"), current, {});
    report(qPrintable(QStringLiteral("index rebuild, %1 items").arg(items)), t.elapsed(), true);
    if (!rebuilt.done())
        std::printf("message: %s\n", qPrintable(Maintenance::RebuildEndingText(rebuilt)));
    Database::close(QStringLiteral("bench"));

    for (const QString& m : messages.texts())
        std::printf("message: %s\n", qPrintable(m));
    // Exit 0 needs no recorded messages and a finished rebuild; the times and the upgrade outcome
    // do not count.
    return messages.records.isEmpty() && rebuilt.done() ? 0 : 1;
}
