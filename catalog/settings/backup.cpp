/*
 * Writes a zip archive backing up the catalogue, either from a local database folder or from a
 * server. For a folder, BackupEntries picks the files, takeSnapshot copies the SQLite database
 * through the online backup API into a temporary file beside the archive, and writeZip compresses
 * every entry with the snapshot standing for the database file. For a server, copyFromServer reads
 * every table inside one read-only transaction into a new local database in a temporary folder,
 * and writeZip stores that one file. Progress goes from 0 to 1: the copy takes the first share and
 * compressing the rest. The stop flag is polled during both copying and compressing.
 */
#include "catalog/settings/backup.h"

#include "engine/database.h"
#include "engine/dialect.h"
#include "engine/folderuse.h"
#include "schema/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>

namespace {

// Names with this prefix mark the temporary snapshot file and work folder. BackupEntries skips
// them, so a leftover one is never archived.
const QString kSnapshotPrefix = QStringLiteral(".lerovani-mentes-");
// Share of the progress bar taken by the snapshot; compressing takes most of the time.
constexpr double kSnapshotShare = 0.05;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Code 0 gives an empty reason, so withReason adds nothing; withReason("X", ENOSPC) yields "X
// (betelt a lemez)". Unknown codes are shown by their number.
QString systemReason(int code)
{
    switch (code) {
    case 0:
        return QString();
    case ENOSPC:
        return QStringLiteral("betelt a lemez");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("elfogyott a lemezkvóta");
#endif
    case EFBIG:
        return QStringLiteral("a fájl nagyobb, mint amit a lemez vagy a rendszer megenged");
    case EACCES:
    case EPERM:
        return QStringLiteral("nincs hozzá jogosultság");
    case EROFS:
        return QStringLiteral("a lemez csak olvasható");
    case ENOENT:
        return QStringLiteral("a fájl vagy a mappa nem létezik");
    case ENOTDIR:
        return QStringLiteral("az útvonal egyik tagja nem mappa");
    case EIO:
        return QStringLiteral("lemezhiba");
    case ELOOP:
        return QStringLiteral("hibás hivatkozás (körbe mutató link)");
    default:
        return QStringLiteral("rendszerhiba, kód: %1").arg(code);
    }
}

QString withReason(const QString& head, int sysCode)
{
    const QString why = systemReason(sysCode);
    return why.isEmpty() ? head : head + QStringLiteral(" (") + why + QLatin1Char(')');
}

// libzip's own words are English; the user reads what went wrong and where.
QString zipErrorText(const zip_error_t* e, const QString& archive)
{
    const int sys = zip_error_code_system(e);
    // Only the codes of writing name the archive, while the codes of reading concern a source
    // file. libzip's system error, when it has one, is added in brackets.
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
        return withReason(QStringLiteral("Az archívum nem írható: %1").arg(native(archive)), sys);
    case ZIP_ER_READ:
    case ZIP_ER_OPEN:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_EOF:
        return withReason(QStringLiteral("Egy mentendő fájl nem olvasható"), sys);
    case ZIP_ER_CHANGED:
        return QStringLiteral("Egy mentendő fájl mentés közben megváltozott.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Elfogyott a memória.");
    case ZIP_ER_ZLIB:
        return QStringLiteral("Tömörítési hiba.");
    default:
        return QStringLiteral("Az archívum nem írható: %1 (hibakód: %2)")
            .arg(native(archive))
            .arg(zip_error_code_zip(e));
    }
}

QString unreadableText(const QString& path)
{
    const QFileInfo fi(path);
    QString why;
    // A broken link is checked first, because exists() follows the link and reports false, which
    // would otherwise read as a missing file.
    if (fi.isSymLink() && !fi.exists())
        why = QStringLiteral("hibás hivatkozás");
    else if (!fi.exists())
        why = QStringLiteral("nem létezik");
    else if (!fi.isReadable())
        why = QStringLiteral("nincs olvasási jog");
    else
        why = QStringLiteral("nem nyitható meg");
    return QStringLiteral("A fájl nem olvasható: %1 (%2)").arg(native(path), why);
}

bool isBackupOf(const QString& name, const QString& archive)
{
    // An empty archive matches nothing. Otherwise the archive itself, and any name that extends it
    // after a dot such as "b.zip.x1" beside "b.zip", count as its files.
    return !archive.isEmpty() && (name == archive || name.startsWith(archive + QLatin1Char('.')));
}

struct Snapshot
{
    // An empty error with cancelled false means the snapshot is complete.
    QString error;
    bool cancelled = false;
};

// The database file as one read transaction sees it. Other copies wait with their saves meanwhile
// (a page copy, far shorter than compressing).
Snapshot takeSnapshot(const QString& source, const QString& target,
                      const std::function<void(double)>& progress, const std::atomic<bool>* stop)
{
    Snapshot out;
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto fail = [&](sqlite3* db, const QString& path) {
        // A failed open may still leave a handle that carries the message; when there is none, the
        // code is SQLITE_CANTOPEN.
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
        out.error =
            Engine::Database::errorText(code, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(), path);
    };
    const QByteArray srcName = QFile::encodeName(source);
    const QByteArray dstName = QFile::encodeName(target);
    // Read-write only so that SQLite may roll back a journal a crashed copy left; nothing is written else.
    if (sqlite3_open_v2(srcName.constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail(src, source);
    } else {
        // Waits up to 10 seconds for a writer's lock before a read fails.
        sqlite3_busy_timeout(src, 10000);
        sqlite3_extended_result_codes(src, 1);
        // BEGIN alone takes no lock; the SELECT starts the read transaction that the whole copy
        // then sees.
        if (sqlite3_exec(src, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            fail(src, source);
        } else if (sqlite3_open_v2(dstName.constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr) != SQLITE_OK) {
            fail(dst, target);
        } else {
            sqlite3_extended_result_codes(dst, 1);
            // The target is a temporary file dropped after the run, so journaling and syncing are
            // turned off to speed up the copy.
            sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
            sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
            if (!b) {
                fail(dst, target);
            } else {
                int rc = SQLITE_OK;
                // BUSY and LOCKED are retried after 50 ms; any other code, SQLITE_DONE included,
                // ends the loop. Each step copies 4096 pages, and stop is checked between steps.
                while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    if (stop && stop->load()) {
                        out.cancelled = true;
                        break;
                    }
                    if (rc != SQLITE_OK)
                        sqlite3_sleep(50);
                    rc = sqlite3_backup_step(b, 4096);
                    const int total = sqlite3_backup_pagecount(b);
                    // Example: 1000 pages with 600 remaining report 0.05 × 400 / 1000 = 0.02.
                    if (progress && total > 0)
                        progress(kSnapshotShare * (total - sqlite3_backup_remaining(b)) / total);
                }
                sqlite3_backup_finish(b);
                if (!out.cancelled && rc != SQLITE_DONE) {
                    const QString detail = QString::fromUtf8(sqlite3_errstr(rc));
                    const QString place = native(QFileInfo(target).absolutePath());
                    // Extended codes are folded to their primary code. Write, fsync and truncate
                    // I/O errors are the exception: they count as a target that cannot be written.
                    switch (rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC ||
                                    rc == SQLITE_IOERR_TRUNCATE
                                ? SQLITE_CANTOPEN
                                : rc & 0xff) {
                    case SQLITE_FULL:
                        out.error = QStringLiteral("Betelt a lemez, az adatbázis másolata nem fér el itt: %1")
                                        .arg(place);
                        break;
                    case SQLITE_CANTOPEN:
                    case SQLITE_READONLY:
                        out.error =
                            QStringLiteral("Az adatbázis másolata nem írható ide: %1 (lemezhiba, betelt "
                                           "lemez vagy túl nagy fájl)")
                                .arg(place);
                        break;
                    default:
                        // Mostly a page of the database that cannot be read.
                        out.error = Engine::Database::errorText(rc, detail, source);
                    }
                }
            }
        }
        // Ends the read transaction whatever happened after the source opened.
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close accepts a null handle, so both are closed even when an open never took place.
    sqlite3_close(dst);
    sqlite3_close(src);
    return out;
}

struct ZipState
{
    // Points into writeZip's frame; libzip calls the callbacks only within zip_close, while that
    // frame still exists.
    const std::function<void(double)>* progress;
    const std::atomic<bool>* stop;
    double before; // the share of the work done before compressing
};

void onZipProgress(zip_t*, double done, void* state)
{
    // Maps libzip's 0..1 onto before..1: with before at 0.05 and done at 0.5, the bar gets 0.525.
    auto* s = static_cast<ZipState*>(state);
    if (*s->progress)
        (*s->progress)(s->before + (1.0 - s->before) * done);
}

struct ZipEntry
{
    QString name;  // in the archive
    QString path;  // the file read
    QString shown; // the file as the user knows it, for messages
};

int onZipCancel(zip_t*, void* state)
{
    auto* s = static_cast<ZipState*>(state);
    // A non-zero return makes libzip abort zip_close, which then fails with ZIP_ER_CANCELLED.
    return s->stop && s->stop->load() ? 1 : 0;
}

// result as it stands, marked failed for why.
BackupResult failedWith(BackupResult& result, const QString& why)
{
    result.outcome = BackupResult::Failed;
    result.error = why;
    return result;
}

// Writes the archive of entries, Deflate at its highest level; progress goes on from before to 1.
BackupResult writeZip(const QList<ZipEntry>& entries, const QString& archive, double before,
                      const std::function<void(double)>& progress, const std::atomic<bool>* stop)
{
    BackupResult result;
    auto failed = [&](const QString& why) { return failedWith(result, why); };
    int code = 0;
    // ZIP_TRUNCATE: the file of that name is replaced only when the new one is complete (libzip
    // writes a temporary file beside it and renames it at the end).
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t e;
        // zip_open gives only an error code, which is wrapped in a zip_error_t so that
        // zipErrorText can read it.
        zip_error_init_with_code(&e, code);
        const QString why = zipErrorText(&e, archive);
        zip_error_fini(&e);
        return failed(why);
    }
    for (const ZipEntry& entry : entries) {
        const QString& path = entry.path;
        // Opened once here so the file that cannot be read is named; libzip reads it at the close.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            zip_discard(za);
            return failed(unreadableText(entry.shown));
        }
        probe.close();
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t* src = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &e);
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (src) {
            // ZIP_FL_OVERWRITE replaces an entry of the same name; names are stored as UTF-8.
            index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_error_set(&e, zip_error_code_zip(zip_get_error(za)),
                              zip_error_code_system(zip_get_error(za)));
                // A source that zip_file_add refused still belongs to the caller, so it is freed
                // here.
                zip_source_free(src);
            }
        }
        if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0) {
            const QString why =
                index < 0 ? unreadableText(entry.shown) + QLatin1Char('\n') + zipErrorText(&e, archive)
                          : zipErrorText(zip_get_error(za), archive);
            zip_error_fini(&e);
            // zip_discard drops all work so far and leaves any old archive of that name in place.
            zip_discard(za);
            return failed(why);
        }
        zip_error_fini(&e);
    }
    ZipState state{&progress, stop, before};
    // Progress is reported at every 0.2% of the work.
    zip_register_progress_callback_with_state(za, 0.002, onZipProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, onZipCancel, nullptr, &state);
    if (zip_close(za) < 0) {
        // A cancel is told apart from a failure, so the result is Cancelled with no error text.
        const bool cancelled = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        const QString why = zipErrorText(zip_get_error(za), archive);
        zip_discard(za);
        if (cancelled) {
            result.outcome = BackupResult::Cancelled;
            return result;
        }
        return failed(why);
    }
    result.outcome = BackupResult::Done;
    return result;
}

// Share of the progress bar taken by reading a server's rows; compressing the file takes the rest.
constexpr double kServerShare = 0.6;
// Rows read per FETCH from the server's cursor.
constexpr int kFetchRows = 2000;

// Thrown when stop is set, to leave copyFromServer and the Database::create call around it.
// WriteServerBackupArchive turns it into Cancelled.
struct Stopped
{
};

// Every row of every catalogue table, as the snapshot open on server sees it, into the new local
// database on local; then the indexes, which are faster built over the rows than kept up row by row.
void copyFromServer(const QString& server, const QString& local, const std::function<void(double)>& progress,
                    const std::atomic<bool>* stop)
{
    using Engine::Dialect::quoted;
    const QList<Schema::TableDef>& tables = Schema::tables();
    qint64 total = 0;
    // The first pass creates every table locally and counts its server rows, giving the total that
    // progress is measured against.
    for (const Schema::TableDef& t : tables) {
        Engine::Database::exec(local, Schema::createTableSql(t));
        total +=
            Engine::Database::scalar(server, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(t.name)), 0)
                .toLongLong();
    }
    qint64 done = 0;
    for (const Schema::TableDef& t : tables) {
        QStringList columns;
        for (const Schema::FieldDef& f : t.fields)
            columns.append(quoted(f.name));
        const QString list = columns.join(QStringLiteral(", "));
        QSqlQuery insert(Engine::Database::handle(local));
        // One prepared INSERT per table with one ? per field, in field order, matching the
        // cursor's column order.
        if (!insert.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(t.name), list,
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
            throw Engine::DbError(Engine::Database::errorText(insert.lastError(), local));
        // DECLARE without HOLD needs the transaction the caller opened. The name mentes is reused,
        // since each cursor is closed at the end of its table.
        Engine::Database::exec(
            server, QStringLiteral("DECLARE mentes NO SCROLL CURSOR FOR SELECT %1 FROM %2 ORDER BY %3")
                        .arg(list, quoted(t.name), t.primaryKey.join(QStringLiteral(", "))));
        for (;;) {
            if (stop && stop->load())
                throw Stopped();
            QSqlQuery rows = Engine::Database::exec(
                server, QStringLiteral("FETCH FORWARD %1 FROM mentes").arg(kFetchRows));
            int fetched = 0;
            while (rows.next()) {
                ++fetched;
                for (int i = 0; i < t.fields.size(); ++i)
                    insert.bindValue(i, Engine::toStorage(t.fields[i].type, t.fields[i].size, rows.value(i)));
                if (!insert.exec())
                    throw Engine::DbError(Engine::Database::errorText(insert.lastError(), local));
            }
            done += fetched;
            // Example: 1200 of 4000 rows in all report 0.6 × 0.3 = 0.18.
            if (progress && total > 0)
                progress(kServerShare * double(done) / double(total));
            // A short batch means the table is done. 4500 rows come as 2000, 2000 and 500; 4000
            // rows need a third, empty fetch before the loop stops.
            if (fetched < kFetchRows)
                break;
        }
        Engine::Database::exec(server, QStringLiteral("CLOSE mentes"));
    }
    // Indexes are built last, after every row of every table is in.
    for (const Schema::TableDef& t : tables)
        Schema::createIndexes(local, t);
}

} // namespace

QString ArchiveFolder(const QString& homeDir)
{
    return QDir(homeDir).filePath(QStringLiteral("Archiv"));
}

QString ProposedArchiveName(const QString& homeDir, const QDate& day)
{
    // The name is the day's year, month and day digits followed by ".zip", in the Archiv folder of
    // homeDir.
    return QDir(ArchiveFolder(homeDir))
        .filePath(day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip"));
}

QStringList BackupEntries(const QString& folder, const QString& archive)
{
    const QDir base(folder);
    const QString db = Engine::Database::fileName();
    // The users folder is matched as a prefix ending in "/", so only files under it are left out.
    const QString users = base.relativeFilePath(Engine::FolderUse::usersFolder(folder)) + QLatin1Char('/');
    const QString target = archive.isEmpty() ? QString() : QFileInfo(archive).absoluteFilePath();
    // These SQLite side files are matched only at the folder's top, where the database lies.
    const QStringList transient{db + QStringLiteral("-journal"), db + QStringLiteral("-wal"),
                                db + QStringLiteral("-shm"), db + QStringLiteral(".lock")};
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir())
            continue;
        const QString rel = base.relativeFilePath(path);
        const QString name = it.fileName();
        // Skipped: files under the users folder, SQLite's side files, files starting "<db>.new-",
        // leftover snapshots, and the archive and its dotted siblings when they lie inside the
        // folder.
        if (rel.startsWith(users) || transient.contains(rel) ||
            rel.startsWith(db + QStringLiteral(".new-")) || name.startsWith(kSnapshotPrefix) ||
            isBackupOf(it.fileInfo().absoluteFilePath(), target))
            continue;
        out.append(rel);
    }
    // Sorting gives the archive a fixed entry order.
    out.sort();
    return out;
}

BackupResult WriteBackupArchive(const QString& folder, const QString& archive,
                                const std::function<void(double)>& progress, const std::atomic<bool>* stop)
{
    BackupResult result;
    auto failed = [&](const QString& why) { return failedWith(result, why); };
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("Az adatbázis mappa nem létezik: %1").arg(native(folder)));
    // The archive replaces whatever has its name; a file of the database folder is not given up for it.
    const QString inFolder = QDir(folder).relativeFilePath(QFileInfo(archive).absoluteFilePath());
    // A relative path starting with ".." lies outside the folder, and an absolute result cannot be
    // reached from it at all, as on another drive. Only an existing archive inside the folder is
    // refused.
    if (QFileInfo::exists(archive) && !inFolder.startsWith(QLatin1String("..")) &&
        !QDir::isAbsolutePath(inFolder))
        return failed(
            QStringLiteral("Az archívum nem kerülhet az adatbázis mappa egyik fájljának helyére: %1")
                .arg(native(archive)));
    const QStringList entries = BackupEntries(folder, archive);
    // libzip removes the file of an archive closed without entries; the old archive must stay.
    if (entries.isEmpty())
        return failed(QStringLiteral("Az adatbázis mappában nincs menthető fájl: %1").arg(native(folder)));

    const QString targetDir = QFileInfo(archive).absolutePath();
    const QString db = Engine::Database::fileName();
    // The snapshot lies beside the archive and needs room on that disk. QTemporaryFile deletes it
    // when this function returns, after writeZip has read it.
    QTemporaryFile snapshot(QDir(targetDir).filePath(kSnapshotPrefix + QStringLiteral("XXXXXX")));
    if (entries.contains(db)) {
        // open() only creates the file under a unique name; it is closed at once, and SQLite then
        // writes it through its own handle.
        if (!snapshot.open()) {
            const QFileInfo dir(targetDir);
            const QString why = !dir.isDir()        ? QStringLiteral("a mappa nem létezik")
                                : !dir.isWritable() ? QStringLiteral("nincs írási jog")
                                                    : QStringLiteral("nem hozható létre fájl");
            return failed(QStringLiteral("Az archívum nem írható: %1 (%2)").arg(native(archive), why));
        }
        snapshot.close();
        const Snapshot s = takeSnapshot(QDir(folder).filePath(db), snapshot.fileName(), progress, stop);
        if (s.cancelled) {
            result.outcome = BackupResult::Cancelled;
            return result;
        }
        if (!s.error.isEmpty())
            return failed(s.error);
    }

    QList<ZipEntry> files;
    for (const QString& rel : entries)
        files.append(
            {rel, rel == db ? snapshot.fileName() : QDir(folder).filePath(rel), QDir(folder).filePath(rel)});
    // Progress goes on from kSnapshotShare even when the database file was not among the entries.
    return writeZip(files, archive, kSnapshotShare, progress, stop);
}

BackupResult WriteServerBackupArchive(const Engine::ServerSettings& server, const QString& archive,
                                      const std::function<void(double)>& progress,
                                      const std::atomic<bool>* stop)
{
    BackupResult result;
    const QString targetDir = QFileInfo(archive).absolutePath();
    // The local catalogue is built beside the archive, where there is room for it as well.
    QTemporaryDir work(QDir(targetDir).filePath(kSnapshotPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid()) {
        const QFileInfo dir(targetDir);
        result.error =
            QStringLiteral("Az archívum nem írható: %1 (%2)")
                .arg(native(archive), !dir.isDir()        ? QStringLiteral("a mappa nem létezik")
                                      : !dir.isWritable() ? QStringLiteral("nincs írási jog")
                                                          : QStringLiteral("nem hozható létre mappa"));
        return result;
    }
    // The address of work makes the connection name unique to this call.
    const QString conn = QStringLiteral("lerovani_mentes_%1").arg(reinterpret_cast<quintptr>(&work));
    try {
        Schema::openServerCatalogue(conn, server);
        // The guard rolls back and closes the server connection on every way out of the try block,
        // a thrown error included.
        const auto closeServer = qScopeGuard([&] {
            Engine::Database::rollback(conn);
            Engine::Database::close(conn);
        });
        // One snapshot for every table: what other copies save meanwhile is either all in it or not at all.
        Engine::Database::exec(conn, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        // Database::create makes the new local database in the work folder and hands its
        // connection name to copyFromServer.
        Engine::Database::create(work.path(),
                                 [&](const QString& local) { copyFromServer(conn, local, progress, stop); });
    } catch (const Stopped&) {
        result.outcome = BackupResult::Cancelled;
        return result;
    } catch (const Engine::DbError& e) {
        result.error = e.message();
        return result;
    }
    const QString file = Engine::Database::filePath(work.path());
    // One entry, named as the local database file. The work folder and its copy are removed when
    // work is destroyed after writeZip returns.
    return writeZip({{Engine::Database::fileName(), file, file}}, archive, kServerShare, progress, stop);
}
