// Saves from child processes killed at random moments, then the checks a user relies on: the
// catalogue opens, the file is whole, every save a child saw go through is there, no two items
// share an identifier, and konyv keeps every index. Run by hand:
//   build/bin/crash_harness [seconds=120] [copies=2]
#include "bench/generator/generator.h"
#include "catalog/main/mainwindow.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The parent's own connection name, used for the baseline index count and for every round's check;
// it is closed after each use, so no connection is held open while children write.
const QString kCheck = QStringLiteral("ellenorzes");

// Writes a settings file into the home folder that points the database path at folder and turns
// full screen off; if the file cannot be opened, nothing is written and no error is raised.
void writeIni(const QString& folder)
{
    QDir().mkpath(HomeDir());
    QFile f(HomeDir() + QStringLiteral("/Lerovani.ini"));
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("[Database]\nPath=%1\n[Defaults]\nFullScreen=0\n").arg(folder).toUtf8());
}

// The child: the catalogue's own window and save path, new items and edits as fast as it can. A
// line goes to the parent only after the save has returned, so each line is a promise.
int child(quint32 seed)
{
    // Collects message box texts, so a child whose window fails to start can send them to the
    // parent on its X line.
    MessageRecorder boxes;
    Tfrm_Main w;
    // A child that cannot build its window reports X with the collected texts and exits with 2;
    // the parent prints those lines and does not count them as saves.
    if (!w.created()) {
        std::printf("X %s\n", qPrintable(boxes.texts().join(QLatin1Char(' '))));
        return 2;
    }
    // Seeded from the parent's argument, so each child makes a different mix of inserts and edits.
    QRandomGenerator rng(seed);
    Engine::Table& t = *w.Tbl;
    // The loop has no exit: a child only ever ends when the parent kills it.
    for (int n = 0;; ++n) {
        try {
            // Seven draws in ten insert, and an empty table always inserts, because an edit needs
            // a row to move to.
            if (rng.bounded(10) < 7 || t.isEmpty()) {
                w.InsertNewItem(1);
                // The seed and counter make each title distinct across children and rounds.
                t.setValue(QStringLiteral("cim"), QStringLiteral("Ütközés %1-%2").arg(seed).arg(n));
                t.post();
                // The parent splits this line on spaces and keeps the third field as the
                // identifier promised for az.
                std::printf("C %d %s\n", t.value(QStringLiteral("az")).toInt(),
                            qPrintable(t.value(QStringLiteral("azonosito")).toString()));
            } else {
                t.moveTo(int(rng.bounded(quint32(t.recordCount()))));
                t.edit();
                t.setValue(QStringLiteral("tartalom"), QStringLiteral("javítva %1-%2").arg(seed).arg(n));
                t.post();
                // The parent reads only C and X lines; E lines are not checked against the
                // database.
                std::printf("E %d\n", t.value(QStringLiteral("az")).toInt());
            }
        } catch (const Engine::DbError&) {
            // A failed save is cancelled back to Browse, so the next pass can start a fresh insert
            // or edit.
            if (t.state() != Engine::Table::State::Browse)
                t.cancel();
            std::printf("R\n");
        }
        // Flushed after every line, so each save already reported has reached the parent before a
        // kill can drop it from a buffer.
        std::fflush(stdout);
    }
}

// One round's result: how many promises were checked and a text for each fault found.
struct Round
{
    int saves = 0;
    QStringList faults;
};

// Opens the catalogue on kCheck and then checks the following: integrity_check must answer ok,
// every promised az must exist with its promised identifier, no identifier may occur twice, and
// konyv must keep the index count measured before any child ran. A DbError from any step becomes
// one "open:" fault.
Round check(const QString& folder, const QHash<int, QString>& promised, int indexCount)
{
    Round r;
    try {
        Schema::openCatalogue(kCheck, folder);
        const QString ok =
            Engine::Database::scalar(kCheck, QStringLiteral("PRAGMA integrity_check")).toString();
        if (ok != QLatin1String("ok"))
            r.faults << QStringLiteral("integrity_check: ") + ok;
        QHash<int, QString> stored;
        QSqlQuery q = Engine::Database::exec(kCheck, QStringLiteral("SELECT az, azonosito FROM konyv"));
        while (q.next())
            stored.insert(q.value(0).toInt(), q.value(1).toString());
        for (auto it = promised.cbegin(); it != promised.cend(); ++it) {
            if (!stored.contains(it.key()))
                r.faults << QStringLiteral("saved item %1 is gone").arg(it.key());
            else if (stored.value(it.key()) != it.value())
                r.faults << QStringLiteral("item %1 has %2, not %3")
                                .arg(it.key())
                                .arg(stored.value(it.key()), it.value());
        }
        // Promises build up over the whole run, so each round checks every save from every earlier
        // round as well.
        r.saves = int(promised.size());
        // Counts the identifiers that occur more than once, not the rows: three rows sharing one
        // identifier count as 1.
        const int dup = Engine::Database::scalar(
                            kCheck, QStringLiteral("SELECT count(*) FROM (SELECT azonosito FROM konyv "
                                                   "GROUP BY azonosito HAVING count(*) > 1)"))
                            .toInt();
        if (dup)
            r.faults << QStringLiteral("%1 identifiers held twice").arg(dup);
        const int indexes = int(Engine::Database::indexes(kCheck, QStringLiteral("konyv")).size());
        if (indexes != indexCount)
            r.faults << QStringLiteral("konyv has %1 indexes, not %2").arg(indexes).arg(indexCount);
    } catch (const Engine::DbError& e) {
        r.faults << QStringLiteral("open: ") + e.message();
    }
    // The connection is closed on both paths, so the next round's check reopens it from scratch.
    Engine::Database::close(kCheck);
    return r;
}

} // namespace

// One binary plays two roles: with --child and a seed it is a child that writes; otherwise it is
// the parent that spawns, kills and checks.
int main(int argc, char* argv[])
{
    // Offscreen is the default, so the children's windows can be created without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    // The children share the parent's home, and with it its settings file.
    if (args.size() > 2 && args.at(1) == QLatin1String("--child")) {
        // The child inherits HOME from the parent, so its folders and exe directory resolve inside
        // the parent's temporary home.
        ResetFolders();
        SetExeDirForTests(qEnvironmentVariable("HOME") + QStringLiteral("/bin"));
        return child(args.at(2).toUInt());
    }
    QTemporaryDir home;
    // HOME moves into a temporary folder, so the settings file and the folders of the parent and
    // every child stay inside it.
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    // The runtime folder is given owner-only permissions before it is named in XDG_RUNTIME_DIR.
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/run")));
    ResetFolders();
    SetExeDirForTests(home.path() + QStringLiteral("/bin"));

    const int seconds = args.size() > 1 ? args.at(1).toInt() : 120;
    // The copies count is never less than 1: an argument of 0 gives one child.
    const int copies = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 2;
    const QString folder = home.path() + QStringLiteral("/db");
    GeneratorOptions o;
    o.items = 500;
    GenerateCatalogue(folder, o);
    writeIni(folder);
    Engine::Database::open(kCheck, folder);
    // The baseline index count is read before any child runs; each round's check compares against
    // it.
    const int indexCount = int(Engine::Database::indexes(kCheck, QStringLiteral("konyv")).size());
    Engine::Database::close(kCheck);

    // Maps az to its promised identifier; a later C line for the same az replaces the earlier one.
    QHash<int, QString> promised;
    // A fixed seed repeats the same child seeds and kill delays on each run, although the process
    // timing still varies.
    QRandomGenerator rng(20261212);
    int rounds = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    // The clock is checked only between rounds, so the last round can run past the limit.
    while (clock.elapsed() < seconds * 1000LL) {
        ++rounds;
        QList<QProcess*> children;
        for (int c = 0; c < copies; ++c) {
            auto* p = new QProcess;
            // Child stderr goes straight to the terminal, while stdout is captured for reading the
            // promises.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--child"), QString::number(rng.generate())});
            children << p;
        }
        // Each round lasts between 300 and 1799 ms before the kills.
        QThread::msleep(300 + rng.bounded(1500));
        for (QProcess* p : children) {
            p->kill();
            p->waitForFinished(5000);
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                // Only a C line with at least three fields counts as a promise.
                if (f.value(0) == "C" && f.size() >= 3)
                    promised.insert(f.at(1).toInt(), QString::fromUtf8(f.at(2)));
                if (f.value(0) == "X")
                    std::printf("a copy did not start: %s\n", line.constData());
            }
            delete p;
        }
        // The check runs only after every child of the round has been killed and read.
        const Round r = check(folder, promised, indexCount);
        if (!r.faults.isEmpty()) {
            ++failed;
            std::printf("round %d: %s\n", rounds, qPrintable(r.faults.join(QStringLiteral("; "))));
        }
        std::fflush(stdout);
    }
    std::printf("%d rounds of %d copies killed at random, %lld saves checked, %d rounds with faults\n",
                rounds, copies, static_cast<long long>(promised.size()), failed);
    // The exit code is 1 when any round had a fault.
    return failed ? 1 : 0;
}
