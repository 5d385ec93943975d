// Times the opening of the loan log (query, model and the first paint of the window) on an
// existing database folder (lerovani_gen makes one). Loan records are added first until the
// history holds the number asked for. Runs headless (offscreen).
//   bench_loans <folder> [loans, default 20000]

#include "catalog/loans/naplo.h"
#include "catalog/ui/beall.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// Each of the three measurements is taken this many times; an odd count gives median a single
// middle element.
constexpr int kRuns = 5;

// Takes the list by value, so sorting leaves the caller's list in its order; with 5 runs it
// returns index 2, the third smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Random items and borrowers; about a third still out, some of those overdue, some without a due date.
void addLoans(const QString& c, int wanted)
{
    using Engine::Database;
    // Only the missing rows are added, so a second run on the same folder with the same count
    // inserts nothing.
    const int have = Database::scalar(c, QStringLiteral("SELECT count(*) FROM kolcson")).toInt();
    // maxAz bounds the random item key below; with no items there is nothing to lend, so nothing
    // is added.
    const int maxAz = Database::scalar(c, QStringLiteral("SELECT max(az) FROM konyv"), 0).toInt();
    if (have >= wanted || maxAz == 0)
        return;
    const QStringList first{"Anna",   "Béla",  "Csaba", "Dóra",   "Éva",
                            "Ferenc", "Gyula", "Ilona", "Zsófia", "Ödön"};
    const QStringList last{"Kovács", "Nagy", "Szabó", "Tóth", "Varga", "Kiss", "Molnár", "Németh", "Farkas"};
    // A fixed seed gives the same sequence of loans on each fill, counted back from today's date.
    QRandomGenerator rnd(42);
    const QDate today = QDate::currentDate();
    // All inserts share one transaction; on any exception it is rolled back and the error
    // rethrown, so a half-made fill never stays.
    Database::begin(c);
    try {
        // Starting at have tops the log up: with 12000 present and 20000 wanted, 8000 rows are
        // inserted.
        for (int i = have; i < wanted; ++i) {
            // Issue dates fall anywhere in the last three years (0 to 1094 days back).
            const QDate out = today.addDays(-int(rnd.bounded(3 * 365)));
            // kind 0 (about one loan in ten) gets no due date; every other loan is due 30 days
            // after issue.
            const int kind = rnd.bounded(10);
            const QVariant due = kind == 0 ? QVariant() : QVariant(out.addDays(30).toString(Qt::ISODate));
            // Returned 0 to 59 days after issue when kind is 0 to 3 or the loan is over 90 days
            // old; others stay out. Example: issued 50 days ago with kind 5, it stays out and is
            // 20 days overdue.
            const QVariant back = kind < 4 || out < today.addDays(-90)
                                      ? QVariant(out.addDays(rnd.bounded(60)).toString(Qt::ISODate))
                                      : QVariant();
            Database::exec(c,
                           QStringLiteral("INSERT INTO kolcson (tetel, nev, kiadva, visszakell, vissza) "
                                          "VALUES (:t, :n, :k, :v, :b)"),
                           {{QStringLiteral(":t"), 1 + int(rnd.bounded(maxAz))},
                            {QStringLiteral(":n"), last.at(rnd.bounded(last.size())) + QLatin1Char(' ') +
                                                       first.at(rnd.bounded(first.size()))},
                            {QStringLiteral(":k"), out.toString(Qt::ISODate)},
                            {QStringLiteral(":v"), due},
                            {QStringLiteral(":b"), back}});
        }
        Database::commit(c);
    } catch (...) {
        Database::rollback(c);
        throw;
    }
}

// Construction, query, model, show and the first paint of the visible rows.
double openOnce(const QString& c, int* rows)
{
    // The clock starts before construction, so building the window counts in the time.
    QElapsedTimer clock;
    clock.start();
    Tfrm_KolcsonNaplo w({c, 0, QString(), {}});
    w.requery();
    w.show();
    // Lets the events queued by show run before the grab.
    QCoreApplication::processEvents();
    auto* grid = w.findChild<QTableView*>(QStringLiteral("Grid1"));
    // Grabbing the viewport paints the visible rows into a pixmap, so the first paint is inside
    // the measured time.
    grid->viewport()->grab();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *rows = w.model()->rowCount();
    w.close();
    return ms;
}

// The window is never shown and the timer starts after requery, so only the sort from the title
// click is measured.
double sortOnce(const QString& c, int column)
{
    Tfrm_KolcsonNaplo w({c, 0, QString(), {}});
    w.requery();
    QElapsedTimer clock;
    clock.start();
    w.Grid1TitleClick(column);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built so the offscreen platform is used; it overrides any
    // platform the caller set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "bench_loans <folder> [loans]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // atoi gives 0 for text that is not a number, and then addLoans adds nothing.
    const int loans = argc > 2 ? atoi(argv[2]) : 20000;
    // Any message recorded while it lives is printed after the results.
    MessageRecorder answers;
    try {
        Engine::Database::open(CatalogConnection(), folder);
        QElapsedTimer fill;
        fill.start();
        addLoans(CatalogConnection(), loans);
        std::printf(
            "loan records: %d (filled in %.0f ms)\n",
            Engine::Database::scalar(CatalogConnection(), QStringLiteral("SELECT count(*) FROM kolcson"))
                .toInt(),
            double(fill.elapsed()));
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    QList<double> open, byTitle, byBorrower;
    int rows = 0;
    // Each round opens the log once, then sorts by title and by borrower, each sort in a fresh
    // window.
    for (int i = 0; i < kRuns; ++i) {
        open << openOnce(CatalogConnection(), &rows);
        byTitle << sortOnce(CatalogConnection(), LoanLogModel::Cim);
        byBorrower << sortOnce(CatalogConnection(), LoanLogModel::Nev);
    }
    std::printf(
        "loan log open (query + model + first paint), %d rows: median %.1f ms, max %.1f ms (limit 200)\n",
        rows, median(open), *std::max_element(open.begin(), open.end()));
    std::printf("sort by title: median %.1f ms; sort by borrower: median %.1f ms\n", median(byTitle),
                median(byBorrower));
    if (!answers.records.isEmpty())
        std::printf("messages: %s\n", qPrintable(answers.texts().join(QStringLiteral(" | "))));
    // Exit 1 when the median opening time is over the 200 ms limit printed above.
    return median(open) <= 200.0 ? 0 : 1;
}
