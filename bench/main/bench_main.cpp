// Times the catalogue window on a generated database: start-up to the first painted view,
// tab switch, sort change and one search keystroke (each with its repaint), and memory.
//   bench_main [items=100000] [database folder]
#include "bench/generator/generator.h"
#include "bench/support/benchtiming.h"
#include "catalog/main/mainwindow.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/folders.h"
#include "tests/support/messagerecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using Bench::Timing;

// Work and then the repaint of the grid on screen.
void timed(Timing& into, Tfrm_Main& w, const std::function<void()>& work)
{
    // The follow-up step repaints the current grid at once, so each sample includes drawing the
    // result on screen.
    Bench::timed(into, work, [&w] {
        // With no current grid only the work itself is timed.
        if (DBGrid* g = w.currentGrid())
            g->viewport()->repaint();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen only when the caller has not chosen a platform, so the run can also be watched in
    // a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // HOME, test-mode standard paths and the exe folder all point into this temporary folder, so
    // settings are written there rather than into the user's; it is removed at exit.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ResetFolders();
    SetExeDirForTests(home.path() + QStringLiteral("/bin"));
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.path() + QStringLiteral("/db");
    // An existing database is used as it is; generated also decides below whether the identifier
    // counter may be changed.
    const bool generated = !QFileInfo::exists(folder + QStringLiteral("/lerovani.sqlite"));
    if (generated) {
        GeneratorOptions o;
        o.items = items;
        GenerateCatalogue(folder, o);
    }
    // The settings file points the program at folder and turns full screen off; it is closed when
    // f leaves the block, before the window is built.
    const QString ini = HomeDir() + QStringLiteral("/Lerovani.ini");
    QDir().mkpath(HomeDir());
    {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Database]\nPath=%1\n[Defaults]\nFullScreen=0\n").arg(folder).toUtf8());
    }
    MessageRecorder boxes;
    // Taken before the window exists, so the two figures printed at the end show what the window
    // added.
    const long rssBefore = Bench::residentKb();

    QElapsedTimer start;
    start.start();
    Tfrm_Main w;
    // On a failed start-up the recorded boxes tell why.
    if (!w.created()) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        return 1;
    }
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    w.currentGrid()->viewport()->repaint();
    const double startup = start.nsecsElapsed() / 1e6;

    Timing tabs, sorts, keys;
    // Five rounds over six kinds give 30 tab switch samples.
    const QStringList kinds = {"aKonyvek", "aCDZene", "aDVD", "aBakelit", "aKotta", "aVHS"};
    for (int round = 0; round < 5; ++round)
        for (const QString& k : kinds)
            timed(tabs, w, [&] { w.action(k)->trigger(); });
    w.action(QStringLiteral("aKonyvek"))->trigger();
    DBGrid* g = w.grid(1);
    const QStringList fields = {"cim", "szerzo", "kiado_nev", "mufaj_nev", "sorszam", "targykor_nev"};
    // Five rounds over six fields give 30 sort changes, each sent as a title click on the field's
    // column.
    for (int round = 0; round < 5; ++round)
        for (const QString& f : fields)
            timed(sorts, w, [&] { emit g->titleClicked(g->columnOfField(f)); });
    // The searches below run in title order.
    emit g->titleClicked(g->columnOfField(QStringLiteral("cim")));
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // Each keystroke appends one character with setText, so "egri cs" gives 7 samples, each one a
    // longer prefix.
    for (const QString& word :
         {QStringLiteral("az utolsó"), QStringLiteral("egri cs"), QStringLiteral("a kék ház"),
          QStringLiteral("zzz"), QStringLiteral("egy őszi")}) {
        edit->clear();
        for (const QChar c : word)
            timed(keys, w, [&] { edit->setText(edit->text() + c); });
    }
    // The next inventory identifier, with the plain mask and with a mask cut by the field; it stores
    // the counter, so only on a database made here.
    Timing numbers, longMask;
    // NextAzonosito stores the counter, so a database given on the command line is left unchanged.
    if (generated) {
        for (int i = 0; i < 5; ++i)
            timed(numbers, w, [&] { w.NextAzonosito(); });
        // A longer mask for the second series; the comment above says the field cuts it.
        Beall.LeltszamMaszk = QStringLiteral("LELTSZ-0000000");
        for (int i = 0; i < 5; ++i)
            timed(longMask, w, [&] { w.NextAzonosito(); });
    }
    const long rss = Bench::residentKb();
    std::printf("items %d (per kind about %d)\n", items, items / 9);
    std::printf("start-up to first painted view: %.1f ms\n", startup);
    Bench::report("tab switch", tabs);
    Bench::report("sort change", sorts);
    Bench::report("search keystroke", keys);
    // numbers is empty when the database was not generated here, so both identifier lines are left
    // out.
    if (!numbers.wall.isEmpty()) {
        Bench::report("next identifier", numbers);
        Bench::report("next identifier, mask cut to the field,", longMask);
    }
    // residentKb gives kilobytes; dividing by 1024 prints megabytes.
    std::printf("resident memory: %.1f MB (before the window %.1f MB)\n", rss / 1024.0, rssBefore / 1024.0);
    w.close();
    return 0;
}
