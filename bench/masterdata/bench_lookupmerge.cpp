// Times keeping the items in step with a master list on a catalogue of 100,000 items: renaming a
// publisher that 5,000 items use, with their name copies (the list's own save, as the editor runs
// it), and merging a publisher of 5,000 items into another. Runs headless (offscreen).
//
// bench_lookupmerge [database folder]: without a folder a catalogue is generated in a temporary one.

#include "bench/generator/generator.h"
#include "catalog/masterdata/lookupmerge.h"
#include "catalog/masterdata/torzslist.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "common/messages.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testhome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUsers = 5000;
constexpr int kRuns = 3;
constexpr double kBudgetMs = 1000.0;

int scalarInt(const QString& sql, const QVariantMap& params = {})
{
    return Engine::Database::scalar(CatalogConnection(), sql, 0, params).toInt();
}

// Points kUsers items, spread over the whole table, to publisher key.
void giveUsers(int key, int run)
{
    Engine::Database::begin(CatalogConnection());
    Engine::Database::exec(
        CatalogConnection(),
        QStringLiteral("UPDATE konyv SET kiado = :k, kiado_nev = (SELECT kiado_nev FROM kiado "
                       "WHERE kiado = :k) WHERE az IN (SELECT az FROM konyv WHERE az % :step = "
                       ":run ORDER BY az LIMIT :n)"),
        {{QStringLiteral(":k"), key},
         {QStringLiteral(":step"), 100000 / kUsers},
         {QStringLiteral(":run"), run},
         {QStringLiteral(":n"), kUsers}});
    Engine::Database::commit(CatalogConnection());
}

QString line(const char* what, QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1: min %2, median %3, max %4 ms")
        .arg(QString::fromLatin1(what))
        .arg(ms.first(), 0, 'f', 1)
        .arg(ms[ms.size() / 2], 0, 'f', 1)
        .arg(ms.last(), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A portable program folder with an empty settings file: the benchmark leaves the user's alone.
    TemporaryHome dir;
    if (dir.useAsPortableProgramFolder(QString()).isEmpty())
        return 2;
    QString folder = app.arguments().value(1);
    try {
        if (folder.isEmpty()) {
            folder = dir.filePath(QStringLiteral("Data"));
            std::printf("generating 100000 items...\n");
            std::fflush(stdout);
            GenerateCatalogue(folder);
        }
        Engine::Database::open(CatalogConnection(), folder);
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    const TorzsMember& kiado = TorzsMemberOf(TorzsKind::Kiado);
    const int items = scalarInt(QStringLiteral("SELECT COUNT(*) FROM konyv"));
    std::optional<MessageRecorder> yes(std::in_place);

    QList<double> countMs, renameMs, mergeMs;
    QStringList movedCounts;
    bool correct = true;
    try {
        // Publishers of one group, the first kRuns * 2 + 1 of them by key.
        QSqlQuery q = Engine::Database::exec(
            CatalogConnection(), QStringLiteral("SELECT kiado FROM kiado WHERE tip = 1 ORDER BY kiado"));
        QList<int> keys;
        while (q.next() && keys.size() < kRuns * 2 + 1)
            keys.append(q.value(0).toInt());
        if (keys.size() < kRuns * 2 + 1) {
            std::fprintf(stderr, "too few publishers in group 1\n");
            return 2;
        }
        for (int run = 0; run < kRuns; ++run) {
            const int renamed = keys[run * 2];
            const int kept = keys[run * 2 + 1];
            giveUsers(renamed, run);

            // The rename as the list's editor saves it: the question's count, then the row's save,
            // which carries the name into the items in the same transaction.
            Tfrm_TorzsKiado list;
            list.setPartition(1);
            list.openAt(renamed);
            list.Tbl->edit();
            const QString newName = QStringLiteral("Átnevezett Kiadó %1").arg(run);
            list.Tbl->setValue(kiado.nameField, newName);
            QElapsedTimer t;
            t.start();
            list.askItemsFollowName();
            countMs.append(t.nsecsElapsed() / 1e6);
            t.restart();
            list.Tbl->post();
            renameMs.append(t.nsecsElapsed() / 1e6);
            correct = correct && scalarInt(QStringLiteral("SELECT COUNT(*) FROM konyv WHERE kiado_nev = :n"),
                                           {{QStringLiteral(":n"), newName}}) >= kUsers;
            list.Tbl->close();

            t.restart();
            const int moved = LookupMerge::MergeInto(CatalogConnection(), kiado, renamed, kept);
            mergeMs.append(t.nsecsElapsed() / 1e6);
            movedCounts.append(QString::number(moved));
            correct = correct && moved >= kUsers &&
                      scalarInt(QStringLiteral("SELECT COUNT(*) FROM konyv WHERE kiado = :k"),
                                {{QStringLiteral(":k"), renamed}}) == 0;
        }
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    yes.reset();
    Engine::Database::close(CatalogConnection());

    std::printf("%d items; each run: a publisher used by %d items (%d runs)\n", items, kUsers, kRuns);
    std::printf("%s\n", qPrintable(line("count of users for the rename question", countMs)));
    std::printf("%s\n", qPrintable(line("rename saved with the items' name copies", renameMs)));
    std::printf("%s\n", qPrintable(line("merge into another publisher", mergeMs)));
    std::printf("items moved by the merges (the generated users of the publisher included): %s\n",
                qPrintable(movedCounts.join(QStringLiteral(", "))));
    const bool ok = correct && *std::max_element(renameMs.cbegin(), renameMs.cend()) <= kBudgetMs &&
                    *std::max_element(mergeMs.cbegin(), mergeMs.cend()) <= kBudgetMs;
    std::printf("items changed as expected: %s\n", correct ? "yes" : "NO");
    std::printf("budget %.0f ms: %s\n", kBudgetMs, ok ? "kept" : "EXCEEDED");
    return ok ? 0 : 1;
}
