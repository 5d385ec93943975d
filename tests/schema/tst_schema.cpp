/*
 * Tests how a database folder gets created and filled. One test leaves a lock file behind and
 * expects ensureDatabase to proceed anyway. Another builds a database with createDatabase and
 * checks every table definition, the seed rows and some column rules against it. The last two race
 * two helper processes, or kill one midway, and then check the folder. startCopy launches the
 * FIRSTSTART helper and waits until it reports it is ready. go then releases it, and
 * verifyOneDatabase opens the folder afterwards to count what it holds.
 */
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Engine;

class TestSchema : public QObject
{
    Q_OBJECT

    // A copy of the first start, stopped before its work until go() is called.
    std::unique_ptr<QProcess> startCopy(const QString& folder, int items)
    {
        // FIRSTSTART is a compile-time string naming the helper program; the arguments follow its
        // "start <folder> <items>" form.
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(FIRSTSTART), {QStringLiteral("start"), folder, QString::number(items)});
        // Yields nullptr if the process does not start, prints nothing within 30 seconds, or its
        // first line is not "ready"; every caller checks the result with QVERIFY before using it.
        if (!p->waitForStarted() || !p->waitForReadyRead(30000) || p->readLine().trimmed() != "ready")
            return nullptr;
        return p;
    }
    static void go(QProcess& p)
    {
        // The helper reads a single line with fgets, so any line releases it; waiting for the
        // write means timing or killing starts only after the release was sent.
        p.write("go\n");
        p.waitForBytesWritten();
    }

    // The folder holds one complete database and nothing half-made.
    void verifyOneDatabase(const QString& folder, int minItems, int maxItems)
    {
        // The pattern matches the database and any file whose name extends it, such as the
        // lerovani.sqlite.lock turn file, so only the bare database file may remain.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("lerovani.sqlite*")}, QDir::Files),
                 QStringList{QStringLiteral("lerovani.sqlite")});
        const QString c = QStringLiteral("check");
        Database::open(c, folder);
        // Nine tipus rows and one beallit row are the seed rows a new database gets, as
        // newDatabaseHasEverything also checks.
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT count(*) FROM tipus")).toInt(), 9);
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT count(*) FROM beallit")).toInt(), 1);
        const int items = Database::scalar(c, QStringLiteral("SELECT count(*) FROM konyv")).toInt();
        Database::close(c);
        // A range lets the kill test accept either outcome; the actual count is printed when it
        // falls outside.
        QVERIFY2(items >= minItems && items <= maxItems, qPrintable(QString::number(items)));
    }

private slots:
    // A copy killed while it was taking its turn leaves the turn's file, empty or with its process
    // named; a copy that comes later takes the turn at once.
    void leftTurnFileDoesNotHoldUpCreation()
    {
        // Two rounds: an empty turn file, and one holding a process number and host name.
        for (const QByteArray& content : {QByteArray(), QByteArray("99999\nmashost\nLerovani\n")}) {
            QTemporaryDir home;
            const QString folder = home.filePath(QStringLiteral("Data"));
            QVERIFY(QDir().mkpath(folder));
            QFile left(QDir(folder).filePath(QStringLiteral("lerovani.sqlite.lock")));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(content);
            left.close();
            QElapsedTimer t;
            t.start();
            QVERIFY(Schema::ensureDatabase(folder));
            // Ten seconds is the bound for "at once"; the elapsed milliseconds are shown on
            // failure.
            QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
            // Creation alone adds no items, hence zero to zero.
            verifyOneDatabase(folder, 0, 0);
        }
    }

    void newDatabaseHasEverything()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Data"));
        Schema::createDatabase(folder);
        const QString c = QStringLiteral("s");
        Database::open(c, folder);
        QStringList expected;
        for (const Schema::TableDef& t : Schema::tables())
            expected << t.name;
        expected.sort();
        // The definitions are sorted first, so tableNames must come back in sorted order to
        // compare equal.
        QCOMPARE(Database::tableNames(c), expected);

        int secondary = 0;
        for (const Schema::TableDef& t : Schema::tables()) {
            const QList<FieldInfo> f = Database::fields(c, t.name);
            QCOMPARE(f.size(), t.fields.size());
            for (int i = 0; i < f.size(); ++i) {
                QCOMPARE(f[i].name, t.fields[i].name);
                QCOMPARE(f[i].type, t.fields[i].type);
                // Sizes are compared only for string fields.
                if (t.fields[i].type == FieldType::String)
                    QCOMPARE(f[i].size, t.fields[i].size);
            }
            QCOMPARE(Database::primaryKey(c, t.name), t.primaryKey);
            QStringList names;
            for (const IndexInfo& ix : Database::indexes(c, t.name))
                if (!ix.name.isEmpty())
                    names << ix.name;
            for (const Schema::IndexDef& ix : t.indexes)
                QVERIFY2(names.contains(ix.name), qPrintable(t.name + ": " + ix.name));
            // The loan history's own indexes come on top of the catalogue's 23.
            if (t.name != QLatin1String("kolcson"))
                secondary += static_cast<int>(t.indexes.size());
        }
        QCOMPARE(secondary, 23);
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT tipus_nev FROM tipus WHERE tipus=9")).toString(),
                 QStringLiteral("Kotta"));
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT count(*) FROM tipus")).toInt(), 9);
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT leltszammaszk FROM beallit")).toString(),
                 QStringLiteral("0000000"));
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 0);

        // The catalogue's own binding of konyv opens on the new table.
        Table t(c);
        t.setTableName(QStringLiteral("Konyv.DB"));
        t.setFieldDefs(Schema::boundKonyvFields());
        t.setIndexName(QStringLiteral("idx_sorszam"));
        t.open();
        // The catalogue's bound field list must yield 41 fields on the new table.
        QCOMPARE(t.fields().size(), 41);
        // A new lookup row numbers itself.
        Database::exec(c, QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES ('Móra', 1)"));
        QCOMPARE(Database::scalar(c, QStringLiteral("SELECT kiado FROM kiado")).toInt(), 1);
        // Paths differing in letter case are two attachments.
        Database::exec(c, QStringLiteral("INSERT INTO megj (konyv, doknev) VALUES (1, '/a/Kep.jpg')"));
        Database::exec(c, QStringLiteral("INSERT INTO megj (konyv, doknev) VALUES (1, '/a/kep.jpg')"));
        // The third insert repeats the second exactly and must fail with DbError, while the
        // case-only difference before it was accepted.
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            Database::exec(c, QStringLiteral("INSERT INTO megj (konyv, doknev) VALUES (1, '/a/kep.jpg')")));
        t.close();
        Database::close(c);

        // A second createDatabase on a folder that already holds a database throws instead of
        // overwriting it.
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::createDatabase(folder));
    }

    void twoCopiesStartingAtOnceShareOneDatabase()
    {
        // Ten rounds give the race between the two copies several chances to show.
        for (int round = 0; round < 10; ++round) {
            QTemporaryDir home;
            const QString folder = home.filePath(QStringLiteral("Data"));
            auto a = startCopy(folder, 3);
            auto b = startCopy(folder, 3);
            // Both copies are already waiting at "ready" before either is released, so their work
            // overlaps.
            QVERIFY(a && b);
            go(*a);
            go(*b);
            for (QProcess* p : {a.get(), b.get()}) {
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
            // Six is three items from each copy: neither copy's work may be lost.
            verifyOneDatabase(folder, 6, 6);
        }
    }

    void killedFirstStartLeavesAWorkingFolder()
    {
        // The kills are spread over the time an undisturbed first start takes.
        qint64 span = 0;
        {
            QTemporaryDir home;
            auto p = startCopy(home.filePath(QStringLiteral("Data")), 1);
            QVERIFY(p);
            QElapsedTimer t;
            t.start();
            go(*p);
            QVERIFY(p->waitForFinished(60000));
            // The span is at least 20 ms, so the random delay below always has a range to draw
            // from.
            span = qMax<qint64>(t.elapsed(), 20);
        }
        for (int round = 0; round < 15; ++round) {
            QTemporaryDir home;
            const QString folder = home.filePath(QStringLiteral("Data"));
            auto killed = startCopy(folder, 1);
            QVERIFY(killed);
            go(*killed);
            // The delay is drawn from [0, span), so kills land anywhere from right after the
            // release to near the end of a normal run.
            QThread::msleep(QRandomGenerator::global()->bounded(span));
            killed->kill();
            QVERIFY(killed->waitForFinished(30000));
            auto next = startCopy(folder, 1);
            QVERIFY(next);
            go(*next);
            QVERIFY(next->waitForFinished(60000));
            QVERIFY2(next->exitCode() == 0, next->readAllStandardError().constData());
            // The killed copy's item may or may not have been committed before the kill; the next
            // copy adds one, hence 1 to 2.
            verifyOneDatabase(folder, 1, 2);
        }
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
