/*
 * Exercises the catalogue backup into a ZIP archive and the settings window with its settings
 * record, as a Qt Test case. Each test starts from a fresh catalogue folder with the catalogue
 * connection open, made by init, and cleanup closes any leftover dialog, the settings table and
 * that connection. Backups are driven through BackupDatabase, with a recorded file dialog answer
 * and a Calls context that logs the close and reopen callbacks in order. The resulting archive is
 * checked with the external unzip tool, which initTestCase requires. Settings tests answer the
 * settings window from whenShown callbacks and then compare the global Beall, the beallit row and
 * the INI file.
 */
#include "catalog/core/numbering.h"
#include "catalog/settings/backup.h"
#include "catalog/settings/backupwindow.h"
#include "catalog/settings/beallit.h"
#include "catalog/settings/folderdialog.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/settingskeys.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/folderuse.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testengines.h"
#include "tests/support/testhome.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Clears the edit and types the text key by key, so the text arrives through the edit's own key
// handling as a user's typing would; with an empty text the edit is just left empty.
void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    // Backspace deletes the whole selection made above; without selectAll the new text would be
    // added to the old.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Runs a program and gives its standard output; exit code in *code.
QByteArray run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    // Waits at most 120000 ms (two minutes); on a timeout or a program that cannot start, the
    // result is empty and *code is left as the caller set it, so callers start it at -1.
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QByteArray();
    // A crashed program reports -1 instead of its exit code; only standard output is returned,
    // standard error is dropped.
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QStringList zipEntries(const QString& archive)
{
    // unzip -Z1 prints one entry name per line; empty lines are dropped and the list is sorted, so
    // comparisons do not depend on the order of entries in the archive.
    QStringList out = QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}))
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, just as an empty file would.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so tests can write nested paths such as
    // kepek/régi/jegyzet.txt directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray randomBytes(int size)
{
    // Each byte is drawn from 0 to 255; random content barely compresses, so the archive is about
    // as large as the input.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

QStringList rows(const QString& connection, const QString& sql)
{
    QStringList out;
    // Each row becomes its columns joined by '|', e.g. leltszam 100 and leltszammaszk K-00000 give
    // "100|K-00000", so whole result sets compare as string lists.
    QSqlQuery q = Engine::Database::exec(connection, sql);
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols.append(q.value(i).toString());
        out.append(cols.join(QLatin1Char('|')));
    }
    return out;
}

// Stands in for the catalogue owner: the two callbacks of the context append "close" and "reopen",
// so tests can check that a backup let go of the catalogue and took it up again, in that order.
struct Calls
{
    QStringList order;
    // The lambdas capture this, so the Calls object has to outlive every use of the returned
    // context.
    BackupContext context(const QString& folder)
    {
        return {folder, [this] { order.append(QStringLiteral("close")); },
                [this] { order.append(QStringLiteral("reopen")); }};
    }
};

} // namespace

// Slots run in declaration order; the backup tests come before cleanupTestCase and the settings
// window tests after it, all sharing the one temporary home.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposedArchiveName();
    void archiveHoldsTheFolder();
    void restoredDatabaseHasTheRows();
    void snapshotWhileAnotherCopyWrites();
    void failedBackupKeepsOldArchive_data();
    void failedBackupKeepsOldArchive();
    void cancelledDialogReopens();
    void stopLeavesNoArchive();
    void progressCancelStops();
    void backupOpensAsLocalCatalogue_data();
    void backupOpensAsLocalCatalogue();
    void serverBackupIsOneSnapshot();
    void cleanupTestCase();

    void settingsOk();
    void settingsOkUnchangedStillWarns();
    void settingsCancel();
    void settingsRefused_data();
    void settingsRefused();
    void settingsLockedRowKeepsTyping();
    void settingsRecordRoundTrip();
    void settingsRecordUnwritableFileNamesEveryKey();
    void settingsWindowChoicesReachTheFile();

private:
    QString newFolder();
    void openTbl();

    // Temporary home for the whole run; every catalogue folder, archive and the settings file live
    // under it.
    TemporaryHome m_dir;
    // Grows with each new folder and is also used to make other folder and archive names unique
    // within the run.
    int m_no = 0;
    QString m_folder;
    // Made only by openTbl for the settings tests; released in cleanup before the connection it
    // works on is closed.
    std::unique_ptr<Engine::Table> m_tbl;
};

void TestSettings::initTestCase()
{
    // Qt's test mode sends standard locations to test folders, so the user's real settings and
    // data are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    // Making the temporary folder the portable program folder is what makes HomeDir() return it,
    // as the next check confirms.
    QVERIFY(!m_dir.useAsPortableProgramFolder().isEmpty());
    QCOMPARE(HomeDir(), m_dir.path());
    int code = -1;
    // unzip -v is used only as a presence check; if unzip cannot start, code stays -1 and the
    // whole case stops here.
    run(QStringLiteral("unzip"), {QStringLiteral("-v")}, &code);
    QVERIFY2(code == 0, "unzip is needed (scripts/deps.sh installs it)");
}

QString TestSettings::newFolder()
{
    // Folders are named db1, db2 and so on under the home, each with a freshly created schema.
    const QString folder = m_dir.filePath(QStringLiteral("db%1").arg(++m_no));
    Schema::createDatabase(folder);
    return folder;
}

void TestSettings::cleanupTestCase()
{
    // Drops the databases made on the test server by the engine-parametrised tests.
    QVERIFY(DropServerDatabases());
}

void TestSettings::init()
{
    // A fresh folder per test keeps rows written by one test from reaching the next.
    m_folder = newFolder();
    Engine::Database::open(CatalogConnection(), m_folder);
    // The archive folder is emptied so checks on its contents (a single file, or empty after a
    // cancel) see only this test's output.
    QDir(ArchiveFolder(HomeDir())).removeRecursively();
}

void TestSettings::cleanup()
{
    // Modals are closed first so a dialog left open by a failed check does not block the next
    // test; the table goes before the connection it uses.
    CloseAllModals();
    m_tbl.reset();
    Engine::Database::close(CatalogConnection());
}

void TestSettings::openTbl()
{
    // Opens the beallit.db table on the catalogue connection; EditSettings receives this table and
    // reads and writes the counter and mask row through it.
    m_tbl = std::make_unique<Engine::Table>(CatalogConnection());
    m_tbl->setObjectName(QStringLiteral("TblBeallit"));
    m_tbl->setTableName(QStringLiteral("beallit.db"));
    m_tbl->setIndexFieldNames(QStringLiteral("beallit"));
}

// ---------------------------------------------------------------- backup

void TestSettings::proposedArchiveName()
{
    // The proposed name is the home's Archiv subfolder plus the date as yyyyMMdd with .zip, e.g.
    // /h/Lerovani and 15 March 2024 give /h/Lerovani/Archiv/20240315.zip.
    QCOMPARE(ProposedArchiveName(QStringLiteral("/h/Lerovani"), QDate(2024, 3, 15)),
             QStringLiteral("/h/Lerovani/Archiv/20240315.zip"));

    // With no answers queued the file dialog counts as cancelled; only the one save dialog and its
    // settings are checked.
    MessageRecorder messages;
    FileDialogRecorder dialogs;
    Calls calls;
    BackupDatabase(calls.context(m_folder));
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY(dialogs.calls[0].save);
    QCOMPARE(dialogs.calls[0].title, QStringLiteral("Adatbázis mentés"));
    QCOMPARE(dialogs.calls[0].filter, QStringLiteral("ZIP archívumok (*.zip)"));
    QCOMPARE(dialogs.calls[0].dir, ProposedArchiveName(HomeDir(), QDate::currentDate()));
    // The archive folder exists afterwards even though nothing was saved, so it is made before the
    // question is asked.
    QVERIFY(QFileInfo(ArchiveFolder(HomeDir())).isDir());
}

// Every file under its relative path, a subfolder's too; the presence files of running copies are
// left out; the archive passes unzip's test; the catalogue is let go and taken up again.
void TestSettings::archiveHoldsTheFolder()
{
    // Random bytes in a subfolder check both relative paths and that content survives unchanged;
    // the accented nested name checks non-ASCII entry names.
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("kepek/borito.jpg")), randomBytes(5000)));
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("kepek/régi/jegyzet.txt")), "szöveg"));
    // Taking up the folder writes a presence file into its users folder, which must be missing
    // from the archive's entry list below.
    Engine::FolderUse here;
    QVERIFY(here.acquire(m_folder));
    QVERIFY(!QDir(Engine::FolderUse::usersFolder(m_folder)).isEmpty());

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString archive = ProposedArchiveName(HomeDir(), QDate(2024, 3, 15));
    // chopped(4) removes ".zip", so the backup has to add the extension itself and still produce
    // 20240315.zip.
    dialogs.answers = {archive.chopped(4)}; // typed without the extension
    Calls calls;
    BackupDatabase(calls.context(m_folder));
    // No message at all on success, neither an error nor a confirmation.
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(calls.order, (QStringList{QStringLiteral("close"), QStringLiteral("reopen")}));
    QCOMPARE(zipEntries(archive),
             (QStringList{QStringLiteral("kepek/borito.jpg"), QStringLiteral("kepek/régi/jegyzet.txt"),
                          QStringLiteral("lerovani.sqlite")}));
    int code = -1;
    // unzip -tq tests every entry's checksum and exits with 0 only if all pass.
    run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("kepek/borito.jpg")}),
        contents(QDir(m_folder).filePath(QStringLiteral("kepek/borito.jpg"))));
    // Hidden is included so a leftover hidden work file beside the archive would also fail this
    // check.
    QCOMPARE(QDir(ArchiveFolder(HomeDir())).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("20240315.zip")});

    // A second backup under the same name replaces the first without asking.
    QVERIFY(QFile::remove(QDir(m_folder).filePath(QStringLiteral("kepek/borito.jpg"))));
    // The same name again: the message recorder stays empty, so no overwrite question was shown,
    // and the removed file is gone from the new archive.
    dialogs.answers = {archive};
    BackupDatabase(calls.context(m_folder));
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(!zipEntries(archive).contains(QStringLiteral("kepek/borito.jpg")));
}

void TestSettings::restoredDatabaseHasTheRows()
{
    // 300 books with accented titles; the identifier is the number padded to 7 digits, e.g. 42
    // gives "0000042".
    for (int i = 1; i <= 300; ++i)
        Engine::Database::exec(
            CatalogConnection(),
            QStringLiteral(
                "INSERT INTO konyv (az, tipus, sorszam, cim, azonosito) VALUES (:a, 1, :a, :c, :z)"),
            {{QStringLiteral(":a"), i},
             {QStringLiteral(":c"), QStringLiteral("Cím ő ű %1").arg(i)},
             {QStringLiteral(":z"), QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))}});
    const QString sql = QStringLiteral("SELECT az, cim, azonosito FROM konyv ORDER BY az");
    const QStringList before = rows(CatalogConnection(), sql);
    QCOMPARE(before.size(), 300);

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString archive = m_dir.filePath(QStringLiteral("masik/mentes.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
    dialogs.answers = {archive};
    Calls calls;
    BackupDatabase(calls.context(m_folder));
    QCOMPARE(messages.texts(), QStringList());

    const QString restored = m_dir.filePath(QStringLiteral("visszaallitott%1").arg(m_no));
    QVERIFY(QDir().mkpath(restored));
    // Only the database file is taken from the archive and written where the engine expects it in
    // the new folder, so the comparison covers the database alone.
    QVERIFY(writeFile(
        Engine::Database::filePath(restored),
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, Engine::Database::fileName()})));
    Engine::Database::open(QStringLiteral("restored"), restored);
    const QStringList after = rows(QStringLiteral("restored"), sql);
    Engine::Database::close(QStringLiteral("restored"));
    QCOMPARE(after, before);
}

// Another copy saving in a loop: the archived database is one of the states it committed.
void TestSettings::snapshotWhileAnotherCopyWrites()
{
    // 4000 rows of 300 characters each, about 1.2 MB of text, inserted in one transaction so the
    // file is large enough for the backup to overlap the writer's commits.
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("CREATE TABLE proba (id INTEGER PRIMARY KEY, v INTEGER, t TEXT)"));
    Engine::Database::begin(CatalogConnection());
    for (int i = 0; i < 4000; ++i)
        Engine::Database::exec(
            CatalogConnection(), QStringLiteral("INSERT INTO proba (id, v, t) VALUES (:i, 0, :t)"),
            {{QStringLiteral(":i"), i}, {QStringLiteral(":t"), QString(300, QChar(u'a' + i % 26))}});
    Engine::Database::commit(CatalogConnection());

    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    // The writer uses its own connection named "writer", since a QSqlDatabase connection may only
    // be used from the thread that made it.
    QThread* writer = QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(Engine::Database::filePath(m_folder));
            // A 20000 ms busy timeout makes the writer wait for locks held during the backup
            // instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
            if (db.open()) {
                QSqlQuery q(db);
                while (!stop) {
                    // Each committed update raises every v by one and rotates every t, so in any
                    // committed state all rows share one v; a failed step is rolled back and the
                    // loop tries again.
                    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                        q.exec(QStringLiteral(
                            "UPDATE proba SET v = v + 1, t = substr(t, 2) || substr(t, 1, 1)")) &&
                        q.exec(QStringLiteral("COMMIT")))
                        ++commits;
                    else
                        q.exec(QStringLiteral("ROLLBACK"));
                }
            }
        }
        // The database and query objects go out of scope in the block above before the connection
        // is removed, as Qt requires.
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    });
    writer->start();
    // Waits until the writer has committed more than three times, so the backup runs while writes
    // are in progress.
    QTRY_VERIFY_WITH_TIMEOUT(commits > 3, 20000);

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString archive = m_dir.filePath(QStringLiteral("irás-közben.zip"));
    dialogs.answers = {archive};
    Calls calls;
    BackupDatabase(calls.context(m_folder));
    // The writer is stopped only after the backup returns, so it writes during the whole backup.
    stop = true;
    writer->wait();
    delete writer;
    QCOMPARE(messages.texts(), QStringList());

    const QString restored = m_dir.filePath(QStringLiteral("pillanatkep%1").arg(m_no));
    QVERIFY(QDir().mkpath(restored));
    QVERIFY(writeFile(
        Engine::Database::filePath(restored),
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, Engine::Database::fileName()})));
    Engine::Database::open(QStringLiteral("restored"), restored);
    // COUNT(DISTINCT v) of 1 shows the archive holds one committed state and not pages from two
    // different ones; integrity_check returns the single row "ok" for a sound file.
    QCOMPARE(rows(QStringLiteral("restored"), QStringLiteral("PRAGMA integrity_check")),
             QStringList{QStringLiteral("ok")});
    QCOMPARE(
        rows(QStringLiteral("restored"), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT v) FROM proba")),
        QStringList{QStringLiteral("4000|1")});
    Engine::Database::close(QStringLiteral("restored"));
}

void TestSettings::failedBackupKeepsOldArchive_data()
{
    // Each row names one way the backup is made to fail; the test below sets it up before the
    // backup runs.
    QTest::addColumn<QString>("fault");
    QTest::newRow("a file cannot be read") << "unreadable-file";
    QTest::newRow("the database file cannot be read") << "unreadable-database";
    QTest::newRow("the disk fills up") << "disk-full";
    QTest::newRow("the disk fills up with the database's copy") << "disk-full-copy";
    QTest::newRow("target folder missing") << "missing-folder";
    QTest::newRow("target is the database file") << "database-as-target";
}

// The error box with its reason, no archive (nor a piece of one) under any name, the previous
// archive as it was, the catalogue taken up again.
void TestSettings::failedBackupKeepsOldArchive()
{
    QFETCH(QString, fault);
    // The target folder is unique per row, and a previous archive with known bytes is put there to
    // check it survives.
    const QString targetDir = m_dir.filePath(QStringLiteral("cel%1").arg(m_no));
    QVERIFY(QDir().mkpath(targetDir));
    QString archive = QDir(targetDir).filePath(QStringLiteral("20240315.zip"));
    const QByteArray old = "a previous archive";
    QVERIFY(writeFile(archive, old));
    // The database's bytes are kept to prove the database-as-target row leaves the live file
    // unchanged.
    const QByteArray database = contents(Engine::Database::filePath(m_folder));

#ifdef Q_OS_UNIX
    // The file size limit and SIGXFSZ are restored by the guard even if a check returns early
    // while they are changed.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto restoreLimit = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    });
#endif
    // Tests run as root, whom no permission stops; a link to itself cannot be opened by anyone.
    if (fault == QLatin1String("unreadable-file")) {
        // The relative target resolves in the link's own folder, so hurok.jpg points at itself and
        // opening it fails with a link loop.
        QVERIFY(
            QFile::link(QStringLiteral("hurok.jpg"), QDir(m_folder).filePath(QStringLiteral("hurok.jpg"))));
    } else if (fault == QLatin1String("unreadable-database")) {
        // The catalogue connection is closed because m_folder is switched to a folder whose
        // database file is a link to itself.
        Engine::Database::close(CatalogConnection());
        const QString other = m_dir.filePath(QStringLiteral("hurok%1").arg(m_no));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QFile::link(QStringLiteral("lerovani.sqlite"), Engine::Database::filePath(other)));
        m_folder = other;
    } else if (fault == QLatin1String("disk-full")) {
#ifdef Q_OS_UNIX
        // A 3 MiB random file (3 << 20 = 3145728 bytes) makes the archive far larger than the
        // limit set below.
        QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("nagy.bin")), randomBytes(3 << 20)));
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // The limit is the database size plus 256 KiB, so the database's copy fits but the archive
        // does not.
        small.rlim_cur = rlim_t(database.size() + (256 << 10));
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
#else
        QSKIP("no file size limit on this system");
#endif
    } else if (fault == QLatin1String("disk-full-copy")) {
#ifdef Q_OS_UNIX
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Half the database size: the copy of the database itself hits the limit.
        small.rlim_cur = rlim_t(database.size() / 2);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
#else
        QSKIP("no file size limit on this system");
#endif
    } else if (fault == QLatin1String("missing-folder")) {
        // The parent folder "nincs" does not exist.
        archive = QDir(targetDir).filePath(QStringLiteral("nincs/20240315.zip"));
    } else if (fault == QLatin1String("database-as-target")) {
        // The live database file is chosen as the archive target.
        archive = Engine::Database::filePath(m_folder);
    }

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    dialogs.answers = {archive};
    Calls calls;
    BackupDatabase(calls.context(m_folder));
#ifdef Q_OS_UNIX
    // The limit is lifted right after the backup so the checks below run without it; the guard is
    // dismissed because its work is done here.
    restoreLimit.dismiss();
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &saved);
#endif

    // The catalogue is let go and taken up again even when the backup fails.
    QCOMPARE(calls.order, (QStringList{QStringLiteral("close"), QStringLiteral("reopen")}));
    QCOMPARE(messages.records.size(), 1);
    QCOMPARE(messages.records[0].kind, MsgKind::Error);
    const QString text = messages.records[0].text;
    // The text is a header line followed by CRLF and the reason.
    QVERIFY2(text.startsWith(QStringLiteral("Hiba az archiválás közben\r\n")), qPrintable(text));
    // More than 40 characters means there is a reason after the header.
    QVERIFY2(text.size() > 40, qPrintable(text));
    // The reason line must not contain "error", "denied" or "such" followed by a space, in any
    // case, which rules out system error phrases passed through as they are.
    for (const QString& word : {QStringLiteral("error"), QStringLiteral("denied"), QStringLiteral("such")})
        QVERIFY2(
            !text.section(QLatin1Char('\n'), 1, 1).contains(word + QLatin1Char(' '), Qt::CaseInsensitive),
            qPrintable(text));
    QCOMPARE(contents(QDir(targetDir).filePath(QStringLiteral("20240315.zip"))), old);
    // Files, hidden and system entries included, so a partial archive or a broken link left under
    // any name would be listed.
    QCOMPARE(QDir(targetDir).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("20240315.zip")});
    if (fault == QLatin1String("database-as-target"))
        QCOMPARE(contents(Engine::Database::filePath(m_folder)), database);
    // Work files named .lerovani-mentes-* must not remain in the catalogue folder.
    QVERIFY(QDir(m_folder)
                .entryList({QStringLiteral(".lerovani-mentes-*")}, QDir::Files | QDir::Hidden)
                .isEmpty());
}

void TestSettings::cancelledDialogReopens()
{
    MessageRecorder messages;
    FileDialogRecorder dialogs; // no answer: cancelled
    Calls calls;
    // The catalogue is still closed and reopened although the dialog was cancelled, and nothing is
    // written to the archive folder.
    BackupDatabase(calls.context(m_folder));
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(calls.order, (QStringList{QStringLiteral("close"), QStringLiteral("reopen")}));
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(QDir(ArchiveFolder(HomeDir())).isEmpty());
}

void TestSettings::stopLeavesNoArchive()
{
    const QString archive = m_dir.filePath(QStringLiteral("leallitott.zip"));
    QVERIFY(writeFile(archive, "old"));
    std::atomic<bool> stop{true};
    // A stop flag already set before the call: the result is Cancelled and the previous archive
    // keeps its bytes.
    const BackupResult r = WriteBackupArchive(m_folder, archive, {}, &stop);
    QCOMPARE(r.outcome, BackupResult::Cancelled);
    QCOMPARE(contents(archive), QByteArray("old"));

    stop = false;
    // Starting at -1 lets the first report pass; rising stays true only if each fraction is at
    // least the one before, and the last must be exactly 1.0.
    double last = -1;
    bool rising = true;
    const BackupResult done = WriteBackupArchive(
        m_folder, archive,
        [&](double p) {
            rising = rising && p >= last;
            last = p;
        },
        &stop);
    QCOMPARE(done.outcome, BackupResult::Done);
    QVERIFY(rising);
    QCOMPARE(last, 1.0);
}

namespace {

// Every row of every catalogue table in key order, each value as the program reads it.
QStringList catalogueRows(const QString& connection)
{
    // Rows from every schema table in schema order, fields in definition order and sorted by
    // primary key; values go through fromStorage so each engine's storage reads the same, nulls
    // show as NULL and dates as ISO, e.g. "t=3|NULL|2024-03-01".
    QStringList out;
    for (const Schema::TableDef& t : Schema::tables()) {
        QStringList columns;
        for (const Schema::FieldDef& f : t.fields)
            columns.append(f.name);
        QSqlQuery q =
            Engine::Database::exec(connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                   .arg(columns.join(", "), t.name, t.primaryKey.join(", ")));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < t.fields.size(); ++i) {
                const QVariant v = Engine::fromStorage(t.fields[i].type, q.value(i));
                values.append(v.isNull()                       ? QStringLiteral("NULL")
                              : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                               : v.toString());
            }
            out.append(t.name + QLatin1Char('=') + values.join(QLatin1Char('|')));
        }
    }
    return out;
}

} // namespace

void TestSettings::backupOpensAsLocalCatalogue_data()
{
    // Adds one data row per engine the test runs on.
    AddEngineRows();
}

// The archive unpacked into a folder is a local catalogue with the same rows, whichever engine the
// catalogue was on.
void TestSettings::backupOpensAsLocalCatalogue()
{
    TestCatalogue cat;
    // The test catalogue "mentendo" is opened on the current row's engine.
    OPEN_TEST_CATALOGUE(cat, QStringLiteral("mentendo"));
    const QString c = QStringLiteral("mentendo");
    // Quotes, a backslash, a $$ pair and a Hungarian letter together test how the text survives
    // quoting on each engine.
    const QString tricky = QStringLiteral("O'Brien \"idéző\" \\ $$ ő");
    Engine::Database::exec(c, QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES (:n, 1)"),
                           {{QStringLiteral(":n"), tricky}});
    // Dates start at 29 February 2024 (28 February plus one day), prices step by 1.5 so fractions
    // appear, and polcon alternates 0 and 1.
    for (int i = 1; i <= 120; ++i)
        Engine::Database::exec(
            c,
            QStringLiteral("INSERT INTO konyv (az, tipus, sorszam, cim, polcon, datum, ar, kiado) "
                           "VALUES (:a, 2, :a, :c, :p, :d, :ar, 1)"),
            {{QStringLiteral(":a"), i},
             {QStringLiteral(":c"), tricky + QString::number(i)},
             {QStringLiteral(":p"), i % 2},
             {QStringLiteral(":d"), QDate(2024, 2, 28).addDays(i).toString(Qt::ISODate)},
             {QStringLiteral(":ar"), i * 1.5}});
    // Two paths that differ only in letter case must both come back as written.
    Engine::Database::exec(c, QStringLiteral("INSERT INTO megj (konyv, doknev) VALUES (1, 'C:\\A\\b.txt')"));
    Engine::Database::exec(c, QStringLiteral("INSERT INTO megj (konyv, doknev) VALUES (1, 'c:\\a\\B.txt')"));
    const QStringList before = catalogueRows(c);

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString archive = m_dir.filePath(QStringLiteral("mentes_%1.zip").arg(++m_no));
    dialogs.answers = {archive};
    Calls calls;
    BackupContext context = calls.context(cat.folder());
    // With the server settings set, the backup reads from the server instead of copying a local
    // folder.
    context.server = cat.server();
    BackupDatabase(context);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(calls.order, (QStringList{"close", "reopen"}));
    if (cat.isServer()) {
        // A server backup's archive holds only the database file; no work file may stay in the
        // home, and the server's rows are unchanged by the reading.
        QCOMPARE(zipEntries(archive), QStringList{Engine::Database::fileName()});
        // Only read: nothing of the work is left beside the archive.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral(".lerovani-mentes-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(catalogueRows(c), before);
    }

    const QString restored = m_dir.filePath(QStringLiteral("visszaallitott%1").arg(++m_no));
    QVERIFY(QDir().mkpath(restored));
    int code = -1;
    // The whole archive is unpacked with -d into the new folder, as a user would restore it.
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), restored}, &code);
    QCOMPARE(code, 0);
    const QString r = QStringLiteral("visszaallitott");
    // The unpacked folder is opened as an ordinary catalogue; the guard closes it whatever check
    // fails.
    Schema::openCatalogue(r, restored);
    const auto closeRestored = qScopeGuard([&] { Engine::Database::close(r); });
    QCOMPARE(catalogueRows(r), before);
    QCOMPARE(Schema::missingTables(r), QStringList());
    for (const Schema::TableDef& t : Schema::tables()) {
        QStringList names;
        // Only named indexes are counted and compared with the schema's index list; the primary
        // key must match the schema's too.
        for (const Engine::IndexInfo& ix : Engine::Database::indexes(r, t.name))
            if (!ix.name.isEmpty())
                names.append(ix.name);
        QCOMPARE(names.size(), t.indexes.size());
        QCOMPARE(Engine::Database::primaryKey(r, t.name), t.primaryKey);
    }
    // A local catalogue like any other: the next item is numbered on.
    Engine::Database::exec(r, QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES ('Új', 1)"));
    // Only one publisher existed before, so the new one gets 2, showing the restored catalogue
    // numbers on from its rows.
    QCOMPARE(Engine::Database::scalar(r, QStringLiteral("SELECT max(kiado) FROM kiado")).toInt(), 2);
}

// Stopped while reading the server: no archive replaces the old one, no work file stays. Saves of other
// copies meanwhile are not in the archive.
void TestSettings::serverBackupIsOneSnapshot()
{
    TestCatalogue cat;
    // The catalogue object is made first; without a test server the test is skipped.
    if (!TestServer())
        QSKIP("LEROVANI_TEST_PG is not set: no test server");
    QVERIFY(cat.open(QStringLiteral("postgres"), QStringLiteral("mentendo")));
    const QString archive = m_dir.filePath(QStringLiteral("leallitott_szerver.zip"));
    QVERIFY(writeFile(archive, "old"));
    std::atomic<bool> stop{true};
    // A stop flag set in advance: Cancelled, the old bytes kept and no work entry left in the
    // home.
    QCOMPARE(WriteServerBackupArchive(cat.server(), archive, {}, &stop).outcome, BackupResult::Cancelled);
    QCOMPARE(contents(archive), QByteArray("old"));
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral(".lerovani-mentes-*")}, QDir::AllEntries | QDir::Hidden),
        QStringList());

    // Another copy saving while the rows are read: the archive holds the catalogue as it was at the start.
    for (int i = 1; i <= 5; ++i)
        Engine::Database::exec(QStringLiteral("mentendo"),
                               QStringLiteral("INSERT INTO konyv (az, tipus, cim) VALUES (:a, 1, 'x')"),
                               {{QStringLiteral(":a"), i}});
    // A second connection, "masik", stands for another copy of the program saving to the same
    // server.
    cat.openAnother(QStringLiteral("masik"));
    const auto closeOther = qScopeGuard([] { Engine::Database::close(QStringLiteral("masik")); });
    bool saved = false;
    stop = false;
    const BackupResult done = WriteServerBackupArchive(
        cat.server(), archive,
        [&](double) {
            // Only the first progress report saves, so the other copy's changes land once, after
            // reading has begun.
            if (saved)
                return;
            saved = true;
            // Deletes book 1 and adds a publisher in one transaction; the archive must still show
            // all 5 books and no publisher, as at the start.
            Engine::Database::inTransaction(QStringLiteral("masik"), [] {
                Engine::Database::exec(QStringLiteral("masik"),
                                       QStringLiteral("DELETE FROM konyv WHERE az = 1"));
                Engine::Database::exec(
                    QStringLiteral("masik"),
                    QStringLiteral("INSERT INTO kiado (kiado_nev, tip) VALUES ('később', 1)"));
            });
        },
        &stop);
    QCOMPARE(done.outcome, BackupResult::Done);
    QVERIFY(saved);
    const QString restored = m_dir.filePath(QStringLiteral("pillanatkep"));
    QVERIFY(QDir().mkpath(restored));
    run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), restored});
    Schema::openCatalogue(QStringLiteral("pillanatkep"), restored);
    QCOMPARE(
        Engine::Database::scalar(QStringLiteral("pillanatkep"), QStringLiteral("SELECT count(*) FROM konyv"))
            .toInt(),
        5);
    QCOMPARE(
        Engine::Database::scalar(QStringLiteral("pillanatkep"), QStringLiteral("SELECT count(*) FROM kiado"))
            .toInt(),
        0);
    Engine::Database::close(QStringLiteral("pillanatkep"));

    // A server that cannot be reached: its name in the message, the old archive kept.
    QVERIFY(writeFile(archive, "old"));
    Engine::ServerSettings gone = cat.server();
    // Port 1 makes the server unreachable; the error must name the server by its label and the old
    // archive stays.
    gone.port = 1;
    const BackupResult failed = WriteServerBackupArchive(gone, archive);
    QCOMPARE(failed.outcome, BackupResult::Failed);
    QVERIFY2(failed.error.contains(gone.label()), qPrintable(failed.error));
    QCOMPARE(contents(archive), QByteArray("old"));
}

// Mégsem on the progress bar while compressing: no archive, no message, the catalogue back.
void TestSettings::progressCancelStops()
{
    // 48 MiB of random data (48 << 20 = 50331648 bytes, filled as 12582912 32-bit words) barely
    // compresses, so compressing lasts long enough for the progress window to be shown and
    // clicked.
    QByteArray big(48 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("nagy.bin")), big));
    // Freed once written, since only the file is needed.
    big.clear();

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString archive = m_dir.filePath(QStringLiteral("megszakitott%1.zip").arg(m_no));
    dialogs.answers = {archive};
    bool pressed = false;
    // When the progress window frm_Mentes is shown, the first push button found in it is clicked.
    whenShown(QStringLiteral("frm_Mentes"), [&pressed](QDialog* bar) {
        pressed = true;
        QTest::mouseClick(bar->findChild<QPushButton*>(), Qt::LeftButton);
    });
    Calls calls;
    BackupDatabase(calls.context(m_folder));
    QVERIFY(pressed);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(calls.order, (QStringList{QStringLiteral("close"), QStringLiteral("reopen")}));
    QVERIFY(!QFileInfo::exists(archive));
    // Neither the archive, nor a piece of it, nor a work file may remain in the home.
    QCOMPARE(QDir(m_dir.path())
                 .entryList({QStringLiteral("megszakitott*"), QStringLiteral(".lerovani-mentes-*")},
                            QDir::Files | QDir::Hidden),
             QStringList());
}

// ---------------------------------------------------------------- settings window

void TestSettings::settingsOk()
{
    // The row and Beall are given matching values, so the window's starting contents are known.
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("UPDATE beallit SET leltszam = 5, leltszammaszk = '0000000'"));
    openTbl();
    Beall.FullScreen = false;
    Beall.VisibleTabs = {true, true, true, true, true, true, true, true, false};
    Beall.DatabasePath = QStringLiteral("/regi/adat");
    Beall.HtmlPath = QStringLiteral("/regi/html");
    Beall.NextLeltszam = 5;
    Beall.LeltszamMaszk = QStringLiteral("0000000");
    QList<QPair<QString, QString>> chooser;
    ModalAnswers folders;
    // Every folder chooser records its title and starting folder; the database folder chooser
    // picks /uj/adat and the others answer with an empty string.
    folders.on(QStringLiteral("FolderDialog"), [&](QDialog& d) {
        const QString title = d.windowTitle();
        chooser.append({title, d.property(FileDialogDirProperty).toString()});
        return AnswerFileDialog(d, title == QStringLiteral("Adatbázis mappa") ? QStringLiteral("/uj/adat")
                                                                              : QString());
    });

    MessageRecorder messages;
    bool seen = false;
    // The window must show Beall's values: nine kinds with the last unchecked, paths, the counter
    // and the mask.
    whenShown(QStringLiteral("frm_Beallit"), [&](QDialog* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Beállítások"));
        auto* cb = d->findChild<QListWidget*>(QStringLiteral("cb"));
        QStringList lines;
        for (int i = 0; i < cb->count(); ++i)
            lines.append(cb->item(i)->text() + (cb->item(i)->checkState() == Qt::Checked ? "+" : "-"));
        QCOMPARE(lines, (QStringList{"Könyv+", "Program CD+", "Zenei CD+", "Video CD+", "Bakelit+",
                                     "Videokazetta+", "Hangkazetta+", "DVD+", "Kotta-"}));
        QCOMPARE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked(), false);
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("/regi/adat"));
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("/regi/html"));
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text(), QStringLiteral("5"));
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("DBEdit2"))->text(), QStringLiteral("0000000"));

        // BitBtn1 opens the database folder chooser, which fills Edit1 with /uj/adat; BitBtn2
        // opens the HTML one.
        d->findChild<QToolButton*>(QStringLiteral("BitBtn1"))->click();
        d->findChild<QToolButton*>(QStringLiteral("BitBtn2"))->click(); // cancelled: Edit2 stays
        retype(d->findChild<QLineEdit*>(QStringLiteral("Edit2")), QStringLiteral("/uj/html"));
        cb->item(1)->setCheckState(Qt::Unchecked);
        cb->item(8)->setCheckState(Qt::Checked);
        d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        retype(d->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), QStringLiteral("100"));
        retype(d->findChild<QLineEdit*>(QStringLiteral("DBEdit2")), QStringLiteral("K-00000"));
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("/uj/adat"));
        // The window is moved so the saved position can be checked after OK.
        d->move(123, 77);
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QVERIFY(!d->isVisible());
    });
    // EditSettings returns true when OK saved the settings.
    QVERIFY(EditSettings({m_tbl.get(), FormatMask}));
    QVERIFY(seen);

    // Each chooser opened at the folder its edit held: /regi/adat and /regi/html.
    QCOMPARE(chooser, (QList<QPair<QString, QString>>{{"Adatbázis mappa", "/regi/adat"},
                                                      {"HTML exportok mappája", "/regi/html"}}));
    // A single warning asks for a restart.
    QCOMPARE(messages.records.size(), 1);
    QCOMPARE(messages.records[0].kind, MsgKind::Warning);
    QCOMPARE(messages.records[0].text,
             QStringLiteral("Indítsa újra a programot a beállítások érvénybeléptetéséhez."));
    // Every change reached Beall: full screen on, kind 1 off, kind 8 on, the two paths, the
    // counter 100 and the mask K-00000.
    QCOMPARE(Beall.FullScreen, true);
    QCOMPARE(Beall.VisibleTabs, (std::array<bool, 9>{true, false, true, true, true, true, true, true, true}));
    QCOMPARE(Beall.DatabasePath, QStringLiteral("/uj/adat"));
    QCOMPARE(Beall.HtmlPath, QStringLiteral("/uj/html"));
    QCOMPARE(Beall.NextLeltszam, 100);
    QCOMPARE(Beall.LeltszamMaszk, QStringLiteral("K-00000"));
    // The counter and mask also reached the beallit row.
    QCOMPARE(rows(CatalogConnection(), QStringLiteral("SELECT leltszam, leltszammaszk FROM beallit")),
             QStringList{QStringLiteral("100|K-00000")});
    // The table is left closed after the window ends.
    QVERIFY(!m_tbl->isActive());
    QCOMPARE(LoadFormPos(QStringLiteral("frm_Beallit")), QPoint(123, 77));
}

void TestSettings::settingsOkUnchangedStillWarns()
{
    openTbl();
    // OK with nothing changed still gives the restart warning.
    Beall.NextLeltszam = 0;
    MessageRecorder messages;
    whenShown(QStringLiteral("frm_Beallit"),
              [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
    QVERIFY(EditSettings({m_tbl.get(), FormatMask}));
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Indítsa újra a programot a beállítások érvénybeléptetéséhez.")});
}

// Mégsem leaves the settings and the row as they were, the folder choosers used or not.
void TestSettings::settingsCancel()
{
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("UPDATE beallit SET leltszam = 7, leltszammaszk = '00000'"));
    openTbl();
    Beall.FullScreen = true;
    Beall.VisibleTabs.fill(true);
    Beall.DatabasePath = QStringLiteral("/regi/adat");
    Beall.HtmlPath = QStringLiteral("/regi/html");
    Beall.NextLeltszam = 9;
    Beall.LeltszamMaszk = QStringLiteral("00000");
    ModalAnswers folders;
    folders.on(QStringLiteral("FolderDialog"),
               [](QDialog& d) { return AnswerFileDialog(d, QStringLiteral("/valasztott")); });
    MessageRecorder messages;
    // Both choosers pick /valasztott and every field is changed before Mégsem (Button2).
    whenShown(QStringLiteral("frm_Beallit"), [](QDialog* d) {
        d->findChild<QToolButton*>(QStringLiteral("BitBtn1"))->click();
        d->findChild<QToolButton*>(QStringLiteral("BitBtn2"))->click();
        QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("/valasztott"));
        d->findChild<QListWidget*>(QStringLiteral("cb"))->item(0)->setCheckState(Qt::Unchecked);
        d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        retype(d->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), QStringLiteral("300"));
        retype(d->findChild<QLineEdit*>(QStringLiteral("DBEdit2")), QStringLiteral("X0"));
        d->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    // EditSettings returns false on cancel and no message is shown.
    QVERIFY(!EditSettings({m_tbl.get(), FormatMask}));
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(Beall.FullScreen, true);
    QCOMPARE(Beall.VisibleTabs, (std::array<bool, 9>{true, true, true, true, true, true, true, true, true}));
    QCOMPARE(Beall.DatabasePath, QStringLiteral("/regi/adat"));
    QCOMPARE(Beall.HtmlPath, QStringLiteral("/regi/html"));
    QCOMPARE(Beall.NextLeltszam, 9);
    QCOMPARE(rows(CatalogConnection(), QStringLiteral("SELECT leltszam, leltszammaszk FROM beallit")),
             QStringList{QStringLiteral("7|00000")});
}

void TestSettings::settingsRefused_data()
{
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("message");
    // Each row gives the counter and mask typed, and a fragment the first error message must
    // contain; "LELTSZ-0000000" is 14 characters.
    QTest::newRow("mask output of 14 characters") << "5"
                                                  << "LELTSZ-0000000"
                                                  << "legfeljebb 10 karakter";
    // Eleven digits, one more than the ten allowed.
    QTest::newRow("counter grows past 10 characters") << "12345678901"
                                                      << "0000000"
                                                      << "egész szám";
    QTest::newRow("counter with a letter") << "12a"
                                           << "0000000"
                                           << "egész szám";
    // A comma fraction is not a whole number.
    QTest::newRow("counter with a fraction") << "12,5"
                                             << "0000000"
                                             << "egész szám";
    QTest::newRow("counter empty") << ""
                                   << "0000000"
                                   << "egész szám";
    QTest::newRow("mask empty") << "5"
                                << ""
                                << "maszk nem lehet üres";
    // The mask holds only quoted letters and no digit.
    QTest::newRow("mask without digits") << "5"
                                         << "'ABC'"
                                         << "ugyanazt az azonosítót";
}

// The window stays open with what was typed; nothing reaches the settings or the row.
void TestSettings::settingsRefused()
{
    QFETCH(QString, counter);
    QFETCH(QString, mask);
    QFETCH(QString, message);
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("UPDATE beallit SET leltszam = 3, leltszammaszk = '000'"));
    openTbl();
    Beall.NextLeltszam = 3;
    Beall.FullScreen = true;
    MessageRecorder messages;
    bool stayed = false;
    whenShown(QStringLiteral("frm_Beallit"), [&](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        auto* e1 = d->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        auto* e2 = d->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
        // The mask is typed before the counter, then OK is pressed once and the window cancelled.
        retype(e2, mask);
        retype(e1, counter);
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        // Read right after OK: the window must still be open, with both edits holding what was
        // typed.
        stayed = d->isVisible() && e1->text() == counter && e2->text() == mask;
        d->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    QVERIFY(!EditSettings({m_tbl.get(), FormatMask}));
    QVERIFY(stayed);
    // At least one error, the first matching the row's fragment, and no restart warning since
    // nothing was saved.
    QVERIFY2(messages.count(MsgKind::Error) >= 1, qPrintable(messages.texts().join(" / ")));
    QVERIFY2(messages.records[0].text.contains(message), qPrintable(messages.records[0].text));
    QCOMPARE(messages.count(MsgKind::Warning), 0);
    QCOMPARE(Beall.NextLeltszam, 3);
    // FullScreen stays true although the checkbox was cleared, so nothing reached Beall.
    QCOMPARE(Beall.FullScreen, true);
    QCOMPARE(rows(CatalogConnection(), QStringLiteral("SELECT leltszam, leltszammaszk FROM beallit")),
             QStringList{QStringLiteral("3|000")});
}

// Another copy holds the write lock: the error, the window open with what was typed, and the next
// OK saves it.
void TestSettings::settingsLockedRowKeepsTyping()
{
    openTbl();
    Beall.NextLeltszam = 0;
    // A second connection, "lock", on the same folder stands for another copy of the program.
    Engine::Database::open(QStringLiteral("lock"), m_folder);
    MessageRecorder messages;
    bool kept = false;
    whenShown(QStringLiteral("frm_Beallit"), [&](QDialog* d) {
        auto* e1 = d->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        retype(e1, QStringLiteral("50"));
        // The transaction on "lock" is open during the first OK, and rolled back after it to let
        // the second OK through.
        Engine::Database::begin(QStringLiteral("lock"));
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        Engine::Database::rollback(QStringLiteral("lock"));
        // Checked between the two presses: the window still open, 50 still typed, Beall untouched.
        kept = d->isVisible() && e1->text() == QLatin1String("50") && Beall.NextLeltszam == 0;
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    const bool saved = EditSettings({m_tbl.get(), FormatMask});
    Engine::Database::close(QStringLiteral("lock"));
    QVERIFY(kept);
    QVERIFY(saved);
    // One error from the refused first OK and one restart warning from the second.
    QCOMPARE(messages.count(MsgKind::Error), 1);
    QCOMPARE(messages.count(MsgKind::Warning), 1);
    QCOMPARE(Beall.NextLeltszam, 50);
    QCOMPARE(rows(CatalogConnection(), QStringLiteral("SELECT leltszam FROM beallit")),
             QStringList{QStringLiteral("50")});
}

// Written then read, the record comes back the same, and the file holds exactly the keys of the table.
void TestSettings::settingsRecordRoundTrip()
{
    // Lerovani.ini in the home is the file the record is written to; it is emptied before and, by
    // the guard, after the test.
    const QString ini = m_dir.filePath(QStringLiteral("Lerovani.ini"));
    QVERIFY(writeFile(ini, QByteArray()));
    auto emptied = qScopeGuard([&] { writeFile(ini, QByteArray()); });
    TBeall written;
    written.FullScreen = false;
    written.VisibleTabs = {true, false, true, true, false, true, true, true, false};
    written.DatabasePath = m_folder;
    written.HtmlPath = m_dir.path();
    written.FontSize = 12;
    written.LoanDays = 14;
    // An empty list means every key was stored.
    QCOMPARE(WriteSettingsRecord(written, QRect(5, 6, 700, 500)), QStringList());

    QSettings file(ini, QSettings::IniFormat);
    QMap<QString, QString> stored;
    for (const QString& key : file.allKeys())
        stored.insert(key, file.value(key).toString());
    // Exactly these keys and no others: the window rectangle, the settings, and one VisibleTabs
    // key for each of the nine tabs.
    QMap<QString, QString> expected{
        {"Defaults/FullScreen", "0"},        {"Defaults/Left", "5"},      {"Defaults/Top", "6"},
        {"Defaults/Width", "700"},           {"Defaults/Height", "500"},  {"Defaults/FontSize", "12"},
        {"Defaults/HtmlPath", m_dir.path()}, {"Database/Path", m_folder}, {"Defaults/KolcsonNapok", "14"}};
    for (int i = 0; i < 9; ++i)
        expected.insert(QStringLiteral("VisibleTabs/Tab%1").arg(i), written.VisibleTabs[i] ? "1" : "0");
    QCOMPARE(stored, expected);

    TBeall read;
    // TabOf is preset to 3 so the check below shows the read set all nine slots to 99.
    read.TabOf.fill(3);
    // The database path read from the file is not reported as replaced.
    QVERIFY(!ReadSettingsRecord(read, QRect(0, 0, 10, 10)).databasePathReplaced);
    QCOMPARE(read.FullScreen, written.FullScreen);
    QCOMPARE(read.VisibleTabs, written.VisibleTabs);
    QCOMPARE(read.DatabasePath, written.DatabasePath);
    QCOMPARE(read.HtmlPath, written.HtmlPath);
    QCOMPARE(read.FontSize, written.FontSize);
    QCOMPARE(read.LoanDays, written.LoanDays);
    QCOMPARE(read.TabOf, (std::array<int, 9>{99, 99, 99, 99, 99, 99, 99, 99, 99}));
}

// A file that is not settings text is left alone, and every key is named as not stored.
void TestSettings::settingsRecordUnwritableFileNamesEveryKey()
{
    const QString ini = m_dir.filePath(QStringLiteral("Lerovani.ini"));
    const char raw[] = "\x01\x00 nem ini \x00";
    // sizeof raw - 1 drops only the terminating NUL the literal adds, keeping the embedded NULs in
    // the file.
    const QByteArray foreign(raw, sizeof raw - 1);
    QVERIFY(writeFile(ini, foreign));
    auto emptied = qScopeGuard([&] { writeFile(ini, QByteArray()); });
    // The loan period at its default is not written to a file that never had it.
    QStringList all;
    // The loop collects only the keys that are not flagged writtenWhenSet.
    for (const SettingsKey& k : SettingsKeys())
        if (!k.writtenWhenSet)
            all << k.path();
    // Seventeen keys must be reported as not stored, and the file keeps its bytes.
    QCOMPARE(all.size(), 17);
    QCOMPARE(WriteSettingsRecord(TBeall(), QRect(1, 2, 3, 4)), all);
    QCOMPARE(contents(ini), foreign);
}

// What the settings window shows for a kind is the kind whose key the record writes.
void TestSettings::settingsWindowChoicesReachTheFile()
{
    const QString ini = m_dir.filePath(QStringLiteral("Lerovani.ini"));
    QVERIFY(writeFile(ini, QByteArray()));
    // The guard empties the file and restores Beall to its defaults, so later tests start from
    // them.
    auto emptied = qScopeGuard([&] {
        writeFile(ini, QByteArray());
        Beall = TBeall();
    });
    openTbl();
    // Beall starts from its defaults, so only the changes made in the window differ.
    Beall = TBeall();
    Beall.NextLeltszam = 0;
    MessageRecorder messages;
    whenShown(QStringLiteral("frm_Beallit"), [](QDialog* d) {
        auto* cb = d->findChild<QListWidget*>(QStringLiteral("cb"));
        // Item 1 is "Program CD" and item 8 "Kotta"; unchecking them must turn Tab1 and Tab8 to 0
        // in the file.
        QCOMPARE(cb->item(1)->text(), QStringLiteral("Program CD"));
        QCOMPARE(cb->item(8)->text(), QStringLiteral("Kotta"));
        cb->item(1)->setCheckState(Qt::Unchecked);
        cb->item(8)->setCheckState(Qt::Unchecked);
        d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        retype(d->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("/uj/adat"));
        retype(d->findChild<QLineEdit*>(QStringLiteral("Edit2")), QStringLiteral("/uj/html"));
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    QVERIFY(EditSettings({m_tbl.get(), FormatMask}));
    // The record is written from Beall as the window left it.
    QCOMPARE(WriteSettingsRecord(Beall, QRect(0, 0, 968, 762)), QStringList());
    QSettings file(ini, QSettings::IniFormat);
    QStringList tabs;
    for (int i = 0; i < 9; ++i)
        tabs << file.value(QStringLiteral("VisibleTabs/Tab%1").arg(i)).toString();
    // Every other tab keeps the default 1.
    QCOMPARE(tabs, (QStringList{"1", "0", "1", "1", "1", "1", "1", "1", "0"}));
    QCOMPARE(file.value(QStringLiteral("Defaults/FullScreen")).toString(), QStringLiteral("0"));
    QCOMPARE(file.value(QStringLiteral("Database/Path")).toString(), QStringLiteral("/uj/adat"));
    QCOMPARE(file.value(QStringLiteral("Defaults/HtmlPath")).toString(), QStringLiteral("/uj/html"));
}

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
