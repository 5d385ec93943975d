// Times a publisher chooser over 5,000 rows of its group: opening it to the first paint of the grid,
// and each keystroke of the search box to the repainted grid. Runs headless (offscreen).

#include "catalog/masterdata/choosers.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/folders.h"
#include "engine/database.h"
#include "schema/schema.h"
#include "tests/support/testhome.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The chooser's group (tip 1) gets 5000 names; 1000 more go into group 2 in the same table.
constexpr int kRows = 5000;
constexpr int kOtherGroupRows = 1000;
// The first of the 7 openings is reported apart, leaving 6 for the statistics.
constexpr int kOpenRuns = 7;
// The budget holds for the first opening, the slowest later opening and the slowest keystroke.
constexpr double kBudgetMs = 30.0;

QString makeName(QRandomGenerator& rnd)
{
    static const QStringList syllables{"ka", "ro",  "sze", "gyö", "ár", "zso", "nyí", "lé", "ma",  "tő",
                                       "be", "csi", "dú",  "fe",  "ha", "ku",  "ló",  "pe", "szi", "tü"};
    static const QStringList endings{" Kiadó", " Könyvkiadó", " Kft.", " és Társa", ""};
    QString s;
    // Two to four syllables, the first letter capitalised, an ending that may be empty and a
    // number 0 to 999: "ka" + "sze" with " Kft." and 17 gives "Kasze Kft. 17".
    const int n = 2 + int(rnd.bounded(3));
    for (int i = 0; i < n; ++i)
        s += syllables[int(rnd.bounded(syllables.size()))];
    s[0] = s[0].toUpper();
    return s + endings[int(rnd.bounded(endings.size()))] + QStringLiteral(" %1").arg(rnd.bounded(1000));
}

struct Stats
{
    double min, median, max;
};

// Sorts a copy; the median is index size/2, so with 6 openings it is index 3, the upper of the two
// middle values.
Stats stats(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.first(), v[v.size() / 2], v.last()};
}

// The time from the call of the chooser to the end of the grid's first paint.
class FirstPaint : public QObject
{
public:
    QElapsedTimer clock;
    // -1 means not measured yet; the poll in main waits until it is set.
    double ms = -1;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the first paint of a widget whose parent is named DBGrid1, the grid's viewport,
        // counts.
        if (ms < 0 && e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("DBGrid1")) {
                // Removed so later paints do not queue a second measurement.
                qApp->removeEventFilter(this);
                // Queued, so the paint that this event starts is counted too.
                QMetaObject::invokeMethod(
                    this, [this] { ms = clock.nsecsElapsed() / 1e6; }, Qt::QueuedConnection);
            }
        }
        // Returns false so the paint still reaches the widget.
        return false;
    }
};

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
    const QString folder = dir.filePath(QStringLiteral("Data"));
    // A fresh schema in the temporary folder, so only the rows inserted below exist.
    Schema::createDatabase(folder);
    Engine::Database::open(CatalogConnection(), folder);

    // A fixed seed gives the same names, and so the same search words, on each run.
    QRandomGenerator rnd(4711);
    QStringList names;
    Engine::Database::begin(CatalogConnection());
    // One transaction for all 6000 inserts; only the group 1 names are kept as sources for search
    // words.
    for (int i = 0; i < kRows + kOtherGroupRows; ++i) {
        const QString name = makeName(rnd);
        if (i < kRows)
            names.append(name);
        Engine::Database::exec(CatalogConnection(),
                               QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES (:n, :t)"),
                               {{QStringLiteral(":n"), name}, {QStringLiteral(":t"), i < kRows ? 1 : 2}});
    }
    Engine::Database::commit(CatalogConnection());

    // A lowercase 7 letter prefix, an uppercase 5 letter prefix that types with Shift, and a
    // string no generated name can contain, since no syllable or ending has a q.
    const QList<QString> searches{names[3700].left(7).toLower(), names[123].left(5).toUpper(),
                                  QStringLiteral("zzzq")};
    QList<double> openMs;
    QList<double> keyMs;
    for (int run = 0; run < kOpenRuns; ++run) {
        FirstPaint probe;
        // Seen from inside the modal loop: the window is there, measure and type.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
            if (probe.ms < 0)
                return;
            // Stopped first so the body runs once per opening.
            poll.stop();
            openMs.append(probe.ms);
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            for (const QString& text : searches) {
                edit->clear();
                for (const QChar c : text) {
                    QElapsedTimer t;
                    t.start();
                    // The key code is the uppercase letter, with Shift added for uppercase
                    // characters, as a keyboard would send it.
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                                        c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
                    // A forced repaint puts drawing the filtered grid inside each keystroke's
                    // time.
                    grid->viewport()->repaint();
                    keyMs.append(t.nsecsElapsed() / 1e6);
                }
            }
            // Rejecting ends the modal loop, so ChooseKiado returns and the next run starts.
            dlg->reject();
        });
        QString name;
        // The filter and the clock start just before the call, so building the dialog counts.
        qApp->installEventFilter(&probe);
        probe.clock.start();
        poll.start();
        ChooseKiado(kRows / 2, 1, QStringLiteral("Kiadó"), name);
    }

    // The first opening also loads fonts and styles once for the whole program; it is shown apart.
    const double coldOpen = openMs.takeFirst();
    const Stats o = stats(openMs);
    const Stats k = stats(keyMs);
    std::printf("chooser over %d rows of its group (%d rows in another group)\n", kRows, kOtherGroupRows);
    std::printf("open to first paint: first %.1f ms; then min %.1f, median %.1f, max %.1f ms (%lld runs)\n",
                coldOpen, o.min, o.median, o.max, static_cast<long long>(openMs.size()));
    std::printf("search keystroke to repainted grid: min %.2f, median %.2f, max %.2f ms (%lld keys)\n", k.min,
                k.median, k.max, static_cast<long long>(keyMs.size()));
    // Exit 1 when any of the three is over 30 ms.
    const bool ok = coldOpen <= kBudgetMs && o.max <= kBudgetMs && k.max <= kBudgetMs;
    std::printf("budget %.0f ms: %s\n", kBudgetMs, ok ? "kept" : "EXCEEDED");
    Engine::Database::close(CatalogConnection());
    return ok ? 0 : 1;
}
