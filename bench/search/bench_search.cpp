// Times the detailed search over one kind against the plain query of the search, and the list
// compilation over the same kind, on an existing database folder (lerovani_gen makes one).
// Checks that the window finds exactly the rows of the plain query. Runs headless (offscreen).
//   bench_search <folder> [kind] [--no-plain]   (--no-plain: the window only, rows not compared)

#include "catalog/search/keres.h"
#include "catalog/search/lista.h"
#include "catalog/search/searchsql.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "engine/database.h"
#include "engine/table.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Each search and the list compilation run this many times, and the median of the runs is
// reported.
constexpr int kRuns = 5;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // For an odd count this is the middle value; with kRuns of 5 it is v[2]. For an even count it
    // is the upper of the two middle values.
    return v[v.size() / 2];
}

// Runs the search's SQL directly and keeps the az of each row of the given kind, in the query's
// order, because the result is compared with == to the window's rows. The time includes fetching
// every row.
QList<int> plainHits(const QString& text, int kind, double& ms)
{
    QElapsedTimer clock;
    clock.start();
    QList<int> out;
    QSqlQuery q = Engine::Database::exec(CatalogConnection(), SearchSql(text));
    while (q.next())
        if (q.value(QStringLiteral("tipus")).toInt() == kind)
            out.append(q.value(QStringLiteral("az")).toInt());
    ms = double(clock.nsecsElapsed()) / 1e6;
    return out;
}

// Reads the az column of each row of the window's query, in row order; if the query is not active,
// the list is empty.
QList<int> windowHits(Tfrm_Keres& w)
{
    QList<int> out;
    if (!w.Qry->isActive())
        return out;
    const int azIdx = w.Qry->fieldIndex(QStringLiteral("az"));
    for (int r = 0; r < w.Qry->recordCount(); ++r)
        out.append(w.Qry->valueAt(r, azIdx).toInt());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is forced here, even when the caller has set a platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "bench_search <folder> [kind]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // atoi yields 0 for text that is not a number, so a wrong kind argument turns into kind 0.
    const int kind = argc > 2 ? atoi(argv[2]) : 1;
    // --no-plain is recognised only as the third argument, so a kind must be given before it.
    const bool plain = !(argc > 3 && qstrcmp(argv[3], "--no-plain") == 0);
    Engine::Database::open(CatalogConnection(), folder);
    MessageRecorder answers;
    bool allEqual = true;

    const int items =
        Engine::Database::scalar(CatalogConnection(), QStringLiteral("SELECT COUNT(*) FROM konyv")).toInt();
    const int ofKind =
        Engine::Database::scalar(CatalogConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM konyv WHERE tipus=%1").arg(kind))
            .toInt();
    // This is the middle row of the kind by az; with 1000 items of the kind, OFFSET is 500. It
    // gives a search text that matches few rows.
    const QString rare = Engine::Database::scalar(CatalogConnection(),
                                                  QStringLiteral("SELECT azonosito FROM konyv WHERE tipus=%1 "
                                                                 "ORDER BY az LIMIT 1 OFFSET %2")
                                                      .arg(kind)
                                                      .arg(ofKind / 2))
                             .toString();
    std::printf("%d items, %d of kind %d\n", items, ofKind, kind);

    const QStringList texts{rare, QStringLiteral("a"), QStringLiteral("örök"),
                            QStringLiteral("nincs ilyen szöveg")};
    for (const QString& text : texts) {
        double plainMs = 0;
        const QList<int> expected = plain ? plainHits(text, kind, plainMs) : QList<int>();

        SearchContext ctx;
        ctx.connection = CatalogConnection();
        ctx.kind = kind;
        QList<double> times;
        QList<double> cpu;
        QList<int> got;
        for (int run = 0; run < kRuns; ++run) {
            // A new window is made for each run so that no state is carried over, and only the
            // first run's rows are kept for comparison.
            Tfrm_Keres w(ctx);
            w.show();
            QApplication::processEvents();
            w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text);
            QElapsedTimer clock;
            // The clock starts after the window is shown and the text is set, so only the search,
            // the repaint and the events are timed.
            clock.start();
            const std::clock_t c0 = std::clock();
            w.Button1Click();
            w.repaint();
            QApplication::processEvents();
            times.append(double(clock.nsecsElapsed()) / 1e6);
            cpu.append(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
            if (run == 0)
                got = windowHits(w);
        }
        // With --no-plain, the rows count as equal, so the exit code depends only on the compared
        // searches.
        const bool equal = !plain || got == expected;
        allEqual = allEqual && equal;
        std::printf("search %-22s hits %6lld  window median %8.1f ms (processor %6.1f ms)  plain query %8.1f "
                    "ms  %s\n",
                    qPrintable(QLatin1Char('"') + text + QLatin1Char('"')),
                    static_cast<long long>(got.size()), median(times), median(cpu), plainMs,
                    !plain  ? ""
                    : equal ? "same rows"
                            : "ROWS DIFFER");
    }

    QList<double> listTimes;
    QList<double> listCpu;
    int entries = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        // Unlike the search timing, this includes building and showing the list window.
        clock.start();
        const std::clock_t c0 = std::clock();
        Tfrm_Lista w;
        w.build(CatalogConnection(), KindFilter(kind), true);
        w.show();
        w.repaint();
        QApplication::processEvents();
        listTimes.append(double(clock.nsecsElapsed()) / 1e6);
        listCpu.append(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
        // The entry count of the last run is the one printed.
        entries = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItemCount();
    }
    std::printf("list compilation of kind %d: %d entries, median %.1f ms (processor %.1f ms)\n", kind,
                entries, median(listTimes), median(listCpu));
    Engine::Database::close(CatalogConnection());
    // The exit code is 1 when any compared search found rows that differ from its plain query.
    return allEqual ? 0 : 1;
}
