/*
 * Opens, checks, creates and queries the program's SQLite database files through named Qt SQL
 * connections, and turns driver failures into Hungarian messages for the user. A mutex-guarded
 * registry records the folder of each connection: open() and create() fill it, and close() clears
 * it. Before a file is opened, checkFile() lets recoverJournal() roll back any leftover journal.
 * It then checks the header bytes and reads the schema and each table's first row through a
 * short-lived read-only probe connection. create() builds a new file under a temporary name while
 * holding an operating-system lock, then renames it into place; where isServer() is true, most
 * helpers defer to ServerDb.
 */
#include "engine/database.h"

#include "engine/collation.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/oslock.h"
#include "engine/serverdb_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <sqlite3.h>

namespace Engine {

namespace {

// The folder of each connection; connections are opened on the threads that use them, so guarded.
QMutex& foldersLock()
{
    // A function-local static is initialised once, even when several threads reach it first at the
    // same time.
    static QMutex lock;
    return lock;
}

// Maps a connection name to the folder it was opened from. Both setFolder() and Database::folder()
// touch it only while foldersLock() is held.
QHash<QString, QString>& folders()
{
    static QHash<QString, QString> map;
    return map;
}

void setFolder(const QString& name, const QString& folder)
{
    const QMutexLocker locker(&foldersLock());
    // A null folder is the signal to forget the name, which close() sends by passing QString(). An
    // empty but non-null string would still be stored.
    if (folder.isNull())
        folders().remove(name);
    else
        folders().insert(name, folder);
}

// The driver exposes its native handle as a QVariant. The type-name check makes any other driver,
// such as a server connection's, yield nullptr instead of a misread pointer.
sqlite3* rawHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() points at the stored pointer value, so one dereference gives the sqlite3*.
    return *static_cast<sqlite3* const*>(v.constData());
}

using Engine::Dialect::quoted;

// Appended to the table name to name the unique index that addIndex() builds for a primary key.
// indexes() reports an index with this name as nameless, like SQLite's own key indexes.
const char* kPrimarySuffix = "__primary";

QStringList declaredKey(const QString& name, const QString& table)
{
    if (Database::isServer(name))
        return ServerDb::primaryKey(name, table);
    QSqlQuery q = Database::exec(name, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    QMap<int, QString> keys;
    while (q.next())
        if (q.value(5).toInt() > 0)
            keys.insert(q.value(5).toInt(), q.value(1).toString());
    return keys.values();
}

} // namespace

QString Database::fileName()
{
    return QStringLiteral("lerovani.sqlite");
}

// QDir::filePath joins folder and name with '/', so the folder "C:/data" gives "C:/data/" followed
// by fileName().
QString Database::filePath(const QString& folder)
{
    return QDir(folder).filePath(fileName());
}

namespace {
// Declared early so that hasDatabase() can call it before its definition further down.
QString recoverJournal(const QString& path);
}

bool Database::hasDatabase(const QString& folder)
{
    const QString path = filePath(folder);
    // An unfinished first start of an older version may have left pages and a journal that
    // takes them back: what counts is the file as it is after that.
    if (QFileInfo::exists(path))
        recoverJournal(path);
    // A zero-length file counts as no database. create() then goes ahead and replaces it. The text
    // returned by recoverJournal() is not used here.
    const QFileInfo fi(path);
    return fi.exists() && fi.size() > 0;
}

namespace {

// Used for paths shown in messages, so that Windows users see backslashes.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Older drivers and the driver's own failures carry no code, only the words.
int codeFromText(const QString& t)
{
    // Entries are tried in list order and matched case-insensitively; the first hit wins. A detail
    // such as "UNIQUE constraint failed: t.a" matches "constraint failed" and gives
    // SQLITE_CONSTRAINT. When nothing matches, 0 is returned and errorText() falls to its generic
    // message.
    static const QList<QPair<const char*, int>> words = {
        {"database is locked", SQLITE_BUSY},
        {"database table is locked", SQLITE_LOCKED},
        {"disk is full", SQLITE_FULL},
        {"readonly database", SQLITE_READONLY},
        {"disk I/O error", SQLITE_IOERR},
        {"unable to open database", SQLITE_CANTOPEN},
        {"constraint failed", SQLITE_CONSTRAINT},
        {"malformed", SQLITE_CORRUPT},
        {"not a database", SQLITE_NOTADB},
        {"no such table", SQLITE_ERROR},
    };
    for (const auto& [w, code] : words)
        if (t.contains(QLatin1String(w), Qt::CaseInsensitive))
            return code;
    return 0;
}

// Finds the prefix anywhere in the text, ignoring case, and returns the trimmed rest. For "no such
// table: szakjel" with the prefix "no such table:" it returns "szakjel". An empty result tells the
// caller that the detail is not of this kind.
QString afterColon(const QString& detail, const char* prefix)
{
    const int at = detail.indexOf(QLatin1String(prefix), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : detail.mid(at + int(qstrlen(prefix))).trimmed();
}

QString constraintText(const QString& detail)
{
    // "UNIQUE constraint failed: szakjel.szakjel" names table.field pairs.
    auto split = [](const QString& list, QString* table) {
        QStringList fields;
        for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString p = part.trimmed();
            // Each comma-separated part is split at its first dot. Every dotted part overwrites
            // the table, so the last one wins: "t.a, t.b" gives table "t" and fields "a, b". A
            // part with no dot, or with a dot at position 0, is kept whole as a field name.
            const int dot = p.indexOf(QLatin1Char('.'));
            if (dot > 0) {
                *table = p.left(dot);
                fields.append(p.mid(dot + 1));
            } else {
                fields.append(p);
            }
        }
        return fields.join(QStringLiteral(", "));
    };
    QString table;
    const QString unique = afterColon(detail, "UNIQUE constraint failed:");
    if (!unique.isEmpty()) {
        const QString fields = split(unique, &table);
        return QStringLiteral(
                   "A(z) %1 táblában már van sor ugyanezzel az értékkel (%2 mező); egy érték csak egyszer "
                   "szerepelhet.")
            .arg(table, fields);
    }
    const QString notNull = afterColon(detail, "NOT NULL constraint failed:");
    if (!notNull.isEmpty()) {
        const QString fields = split(notNull, &table);
        return QStringLiteral("A(z) %1 tábla %2 mezője nem maradhat üres.").arg(table, fields);
    }
    // Used for any other constraint failure wording, and also when the detail names neither a
    // unique nor a not-null field.
    return QStringLiteral("A változás sérti az adatbázis egyik szabályát, ezért nem menthető.");
}

} // namespace

// Shared by errorText() and by callers that find a file read-only before any query fails.
QString Database::readOnlyText(const QString& path)
{
    return QStringLiteral("Az adatbázis csak olvasható: %1\nA változások nem menthetők.").arg(native(path));
}

// The low byte of a SQLite code is its primary result code. SQLITE_IOERR_WRITE (778 = 10 + 3·256)
// therefore masks to 10, SQLITE_IOERR, and gets the disk-error message.
QString Database::errorText(int sqliteCode, const QString& detail, const QString& path)
{
    const QString d = detail.trimmed();
    // A zero low byte means no usable code came with the error, so the code is guessed from the
    // detail text.
    if ((sqliteCode & 0xff) == 0)
        sqliteCode = codeFromText(d);
    // Without a path the messages speak of the database file in general words.
    const QString file = path.isEmpty() ? QStringLiteral("az adatbázis fájl") : native(path);
    QString head;
    switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        head = QStringLiteral(
            "Az adatbázist egy másik program használja (zárolva), a művelet nem hajtható végre.");
        break;
    case SQLITE_FULL:
        head = QStringLiteral("Betelt a lemez, a változás nem írható az adatbázisba: %1").arg(file);
        break;
    case SQLITE_READONLY:
        head = path.isEmpty() ? QStringLiteral("Az adatbázis csak olvasható, a változások nem menthetők.")
                              : readOnlyText(path);
        break;
    case SQLITE_IOERR:
        head = QStringLiteral("Lemezhiba az adatbázis olvasása vagy írása közben: %1").arg(file);
        break;
    case SQLITE_CANTOPEN:
        head = QStringLiteral("Az adatbázis fájl nem nyitható meg: %1").arg(file);
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        head = QStringLiteral("Az adatbázis fájl sérült: %1\nFuttassa az adatbázis karbantartó programot "
                              "(Lerovani_Upd).")
                   .arg(file);
        break;
    case SQLITE_CONSTRAINT:
        head = constraintText(d);
        break;
    // SQLITE_ERROR covers many unrelated failures, so the detail text chooses the message. A
    // missing table is checked before a missing column, then a syntax error.
    case SQLITE_ERROR: {
        const QString table = afterColon(d, "no such table:");
        const QString column = afterColon(d, "no such column:");
        if (!table.isEmpty())
            head = QStringLiteral("A(z) %1 tábla nem található az adatbázisban.").arg(table);
        else if (!column.isEmpty())
            head = QStringLiteral("A(z) %1 mező nem található.").arg(column);
        else if (d.contains(QLatin1String("syntax error")))
            head = QStringLiteral("Hibás SQL utasítás.");
        else
            head = QStringLiteral("Az adatbázis művelet nem hajtható végre.");
        break;
    }
    default:
        head = QStringLiteral("Adatbázis hiba.");
        break;
    }
    // Any non-empty detail is kept below the message, in parentheses, so the driver's own words
    // are not lost.
    return d.isEmpty() ? head : head + QStringLiteral("\n(") + d + QLatin1Char(')');
}

// Prefers the database's own text over Qt's combined text. Server failures are recorded with
// ServerDb and worded by serverErrorText() using the server's label. SQLite failures get the file
// path from the connection itself.
QString Database::errorText(const QSqlError& e, const QString& connection)
{
    const QString detail = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (isServer(connection)) {
        ServerDb::noteFailure(connection, e);
        return serverErrorText(e.nativeErrorCode(), detail, server(connection).label());
    }
    QString path;
    // QSqlDatabase::database(…, false) does not try to open the connection. The contains() check
    // keeps an unknown or empty name from yielding an invalid connection.
    if (!connection.isEmpty() && QSqlDatabase::contains(connection))
        path = QSqlDatabase::database(connection, false).databaseName();
    // The probe may open the file through a "file:" URI with "?immutable=1". toLocalFile() turns
    // that back into a plain path and leaves the query part out.
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    // nativeErrorCode() is text, and toInt() gives 0 when it is not numeric. The other overload
    // then falls back to matching words.
    return errorText(e.nativeErrorCode().toInt(), detail, path);
}

namespace {

// A connection with everything the programs expect of one; empty text when it is open.
QString connectTo(const QString& name, const QString& path, const QString& options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    QString why;
    // The message is built while the connection is still registered, so errorText() can read its
    // path from the connection.
    if (!db.open()) {
        why = Database::errorText(db.lastError(), name);
    } else if (!registerFunctions(rawHandle(db))) {
        why = QStringLiteral("A magyar rendezés nem állítható be az adatbázis kapcsolaton.");
    }
    // On any failure the connection is closed and unregistered, so that the name can be used again
    // and no half-set connection is left.
    if (!why.isEmpty()) {
        db.close();
        // The last QSqlDatabase copy must be released before removeDatabase(); otherwise Qt warns
        // that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return why;
}

void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// What SQLite does on any read-write open: a journal left by a crash is copied back, so the
// file is as it was before the interrupted write.
QString recoverJournal(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    // No journal, or one whose first eight bytes differ from the fixed header, means there is
    // nothing to roll back, and an empty result is returned.
    if (!journal.open(QIODevice::ReadOnly) ||
        journal.read(8) != QByteArray::fromHex(QByteArrayLiteral("d9d505f920a163d7")))
        return QString();
    journal.close();
    // The name comes from the address of a local object, so calls running at the same time on
    // other threads, each with its own stack, get distinct connection names.
    const QString conn = QStringLiteral("lerovani_recover_%1").arg(reinterpret_cast<quintptr>(&journal));
    // A read-write open is needed: only then will SQLite copy the journal back into the file.
    QString why = connectTo(conn, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (why.isEmpty()) {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        // The first read of the schema makes SQLite find the journal and roll it back. Failing
        // that read is what makes the recovery fail.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            why = Database::errorText(q.lastError(), conn);
    }
    // The connection is removed whether recovery worked or not. The returned text is empty on
    // success.
    closeConnection(conn);
    return why;
}

} // namespace

bool Database::checkFile(const QString& path, QString* error)
{
    // Uses default OpenOptions, so requiredTable and fullCheck keep their default values.
    return checkFile(path, error, OpenOptions());
}

// Checks run from cheapest to costliest: journal rollback, raw header bytes, then reads through
// SQLite. Running the rollback first means the header checks see the file as it is after rollback.
// error may be null; only the return value is then reported.
bool Database::checkFile(const QString& path, QString* error, const OpenOptions& options)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString recovered = recoverJournal(path);
    if (!recovered.isEmpty())
        return fail(
            QStringLiteral("Egy megszakadt írás nyoma maradt az adatbázisban (%1), és nem vonható vissza; "
                           "az adatbázis így nem nyitható meg.\n%2")
                .arg(native(path + QStringLiteral("-journal")), recovered));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("A fájl nem olvasható: %1").arg(native(path)));
    const qint64 size = f.size();
    if (size == 0)
        return fail(QStringLiteral("Az adatbázis fájl üres: %1").arg(native(path)));
    // A database file always has at least its 100-byte header, so anything shorter, or without the
    // format string, is rejected as not a database.
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return fail(QStringLiteral("A fájl nem Lerovani adatbázis: %1").arg(native(path)));
    // These are big-endian fields of the SQLite header. The page size field is only 16 bits wide,
    // so the value 1 stands for 65536.
    quint32 pageSize = qFromBigEndian<quint16>(head.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    // The page count in the header is valid only while the field at offset 92 equals the change
    // counter. Otherwise the count is ignored below.
    const quint32 pages = qFromBigEndian<quint32>(head.constData() + 28);
    const quint32 changeCounter = qFromBigEndian<quint32>(head.constData() + 24);
    const quint32 validFor = qFromBigEndian<quint32>(head.constData() + 92);
    // Another program's file in WAL mode: even a read-only look through SQLite would leave
    // its -wal and -shm files behind, so the file is read as it lies.
    const bool walWithoutLog =
        (head.at(18) == 2 || head.at(19) == 2) && !QFileInfo::exists(path + QStringLiteral("-wal"));
    // With a page size of 4096, a 10000-byte file fails because 10000 % 4096 = 1808. A valid count
    // of 5 pages needs 20480 bytes, so a 16384-byte file counts as truncated.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0 ||
        (pages != 0 && validFor == changeCounter && static_cast<qint64>(pages) * pageSize > size))
        return fail(QStringLiteral("Az adatbázis fájl sérült vagy csonka: %1").arg(native(path)));
    f.close();

    // A read-only look at the schema and at the first page of every table catches the damage
    // the start-up would meet; reading every page is left to the maintenance program.
    const QString probe = QStringLiteral("lerovani_probe_%1").arg(reinterpret_cast<quintptr>(&f));
    QString why;
    bool foreign = false;
    {
        // The "immutable=1" URI parameter makes SQLite take no locks and create no side files. It
        // needs QSQLITE_OPEN_URI to be read as a URI at all.
        if (walWithoutLog)
            why = connectTo(probe,
                            QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                                QStringLiteral("?immutable=1"),
                            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        else
            why = connectTo(probe, path, QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (why.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::database(probe, false);
            QSqlQuery q(db);
            QStringList tables;
            // Errors are checked both when the query runs and after stepping through it, because
            // damaged schema pages can fail partway through.
            if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
                why = errorText(q.lastError(), probe);
            } else {
                while (q.next())
                    tables.append(q.value(0).toString());
                if (q.lastError().isValid())
                    why = errorText(q.lastError(), probe);
            }
            // finish() releases the schema statement before the per-table queries run on the same
            // connection.
            q.finish();
            // The required table is looked up ignoring case. Its absence marks the file as another
            // program's, and the table reads below are skipped. An empty requiredTable turns this
            // check off.
            if (why.isEmpty() && !options.requiredTable.isEmpty() &&
                !tables.contains(options.requiredTable, Qt::CaseInsensitive))
                foreign = true;
            // Stops at the first failure. Reading one row forces SQLite to load the table's root
            // page.
            for (const QString& t : std::as_const(tables)) {
                if (!why.isEmpty() || foreign)
                    break;
                QSqlQuery first(db);
                // An empty table returns no row and no error, and passes; only a stepping error
                // counts.
                if (!first.exec(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quoted(t))) ||
                    (!first.next() && first.lastError().isValid()))
                    why = errorText(first.lastError(), probe);
            }
            // quick_check(1) reports at most one problem. Any result other than "ok" is used as
            // the reason, or the query error is used if the check could not run.
            if (why.isEmpty() && !foreign && options.fullCheck) {
                QSqlQuery check(db);
                if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")) || !check.next() ||
                    check.value(0).toString() != QLatin1String("ok"))
                    why = check.lastError().isValid() ? errorText(check.lastError(), probe)
                                                      : check.value(0).toString();
            }
        }
        // The probe is removed on every path before the outcome is reported.
        closeConnection(probe);
    }
    if (foreign)
        return fail(QStringLiteral("A fájl nem Lerovani adatbázis: %1\nA program nem nyitotta meg és nem "
                                   "módosította.")
                        .arg(native(path)));
    // Messages that already begin with the damaged-file heading from errorText() are passed on as
    // they are, so the heading does not appear twice; any other reason is wrapped in it.
    if (why.startsWith(QLatin1String("Az adatbázis fájl sérült")))
        return fail(why);
    if (!why.isEmpty())
        return fail(QStringLiteral("Az adatbázis fájl sérült: %1\n%2").arg(native(path), why));
    return true;
}

void Database::open(const QString& name, const QString& folder, OpenMode mode)
{
    OpenOptions options;
    options.mode = mode;
    open(name, folder, options);
}

void Database::open(const QString& name, const QString& folder, const OpenOptions& options)
{
    close(name);
    const QString path = filePath(folder);
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("Az adatbázis mappa nem létezik: %1").arg(native(folder)));
    if (QFileInfo::exists(path)) {
        QString why;
        if (!checkFile(path, &why, options))
            throw DbError(why);
    } else if (options.mode == OpenMode::MustExist) {
        throw DbError(QStringLiteral("Az adatbázis fájl nem található: %1").arg(native(path)));
    }
    const QString why = connectTo(name, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!why.isEmpty())
        throw DbError(why);
    // The folder is recorded only once the connection exists; isReadOnly() later checks whether
    // that folder is writable.
    setFolder(name, folder);
    for (const char* pragma :
         {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (!q.exec(QString::fromLatin1(pragma))) {
            const QString why = errorText(q.lastError(), name);
            close(name);
            throw DbError(why);
        }
    }
}

// Returns false when a usable database already exists, possibly made by another copy while this
// one waited. Returns true when this call built the file and moved it into place. build() runs
// inside a single transaction on a temporary file, and any exception from it discards that file.
bool Database::create(const QString& folder, const std::function<void(const QString& connection)>& build)
{
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Az adatbázis mappa nem hozható létre: %1").arg(native(folder)));
    const QString path = filePath(folder);
    // Copies starting at once on the same folder take turns here, through an operating-system lock:
    // the system drops it with its process, so a copy killed at any moment never leaves a lock behind
    // that others would wait for. The holder removes the file before it lets go; a copy that then
    // finds its locked file gone locks the next one.
    const QString lockPath = path + QStringLiteral(".lock");
    OsFileLock lock;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const OsFileLock::Result r = lock.lock(lockPath, OsFileLock::Mode::Own);
        // stillAt() catches the case described above: the lock was taken on a file that the
        // previous holder has since deleted, so it protects nothing and the loop tries again.
        if (r == OsFileLock::Result::Locked && lock.stillAt(lockPath))
            break;
        lock.unlock();
        if (r == OsFileLock::Result::Failed)
            throw DbError(
                QStringLiteral("Az új adatbázis nem hozható létre, mert a(z) %1 mappába nem lehet írni.")
                    .arg(native(folder)));
        // Waiting is retried every 20 ms and gives up after 60 seconds.
        if (waited.elapsed() > 60 * 1000)
            throw DbError(
                QStringLiteral("Az új adatbázis nem hozható létre, mert a(z) %1 mappában egy másik példány "
                               "éppen adatbázist hoz létre.")
                    .arg(native(folder)));
        QThread::msleep(20);
    }
    // On every exit, including exceptions, the lock file is removed before the lock is released,
    // so a waiter never ends up holding a lock on a file that then stays.
    const auto release = qScopeGuard([&] {
        QFile::remove(lockPath);
        lock.unlock();
    });
    // Checked under the lock, so a copy that waited sees the database the previous holder made and
    // returns false.
    if (hasDatabase(folder))
        return false;

    const QString tempPrefix = fileName() + QStringLiteral(".new-");
    // Half-built databases of copies that were stopped; none of them was ever in use.
    for (const QFileInfo& fi : QDir(folder).entryInfoList({tempPrefix + QLatin1Char('*')}, QDir::Files))
        QFile::remove(fi.absoluteFilePath());

    // The name is the prefix, the process id and a random number in base 36. Process 4120 drawing
    // 35 gives the suffix "4120-z".
    const QString temp =
        QDir(folder).filePath(tempPrefix + QString::number(QCoreApplication::applicationPid()) +
                              QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate(), 36));
    const QString conn = QStringLiteral("lerovani_create_%1").arg(reinterpret_cast<quintptr>(&lock));
    // Undoes everything the temporary connection did: any open transaction, the connection itself,
    // the temporary file and its journal.
    auto discard = [&] {
        rollback(conn);
        close(conn);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    };
    const QString why = connectTo(conn, temp, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!why.isEmpty()) {
        QFile::remove(temp);
        throw DbError(why);
    }
    setFolder(conn, folder);
    try {
        // The same journal and sync settings as open() apply while the file is built. BEGIN
        // IMMEDIATE takes the write lock before build() runs.
        for (const char* pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"})
            exec(conn, QString::fromLatin1(pragma));
        begin(conn);
        build(conn);
        commit(conn);
    } catch (...) {
        discard();
        throw;
    }
    // The connection is closed so that the temporary file is complete on disk and no longer in use
    // before it is renamed.
    close(conn);

    // What is there is empty: the remains of a first start that did not finish, with a journal
    // that has nothing to give back.
    QFile::remove(path + QStringLiteral("-journal"));
    // hasDatabase() was false under the lock, so any file still here is empty and can be replaced.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("Az üres adatbázis fájl nem cserélhető le: %1").arg(native(path)));
    }
    // If the rename fails but a database is now in place, another process put it there, and the
    // call reports that it did not create one.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (hasDatabase(folder))
            return false;
        throw DbError(QStringLiteral("Az új adatbázis nem tehető a helyére: %1").arg(native(path)));
    }
    return true;
}

// A connection that is not open reports false. Besides SQLite's own read-only flag, a folder that
// cannot be written also counts, because a DELETE-mode journal is created next to the file.
bool Database::isReadOnly(const QString& name)
{
    if (!isOpen(name))
        return false;
    if (isServer(name))
        return ServerDb::isReadOnly(name);
    sqlite3* db = rawHandle(QSqlDatabase::database(name, false));
    const QString dir = folder(name);
    return (db && sqlite3_db_readonly(db, "main") == 1) || (!dir.isEmpty() && !QFileInfo(dir).isWritable());
}

// Clears the folder entry and the server state before removing the connection. For a name that was
// never opened, it only clears those entries.
void Database::close(const QString& name)
{
    setFolder(name, QString());
    ServerDb::forget(name);
    closeConnection(name);
}

bool Database::isOpen(const QString& name)
{
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

// Server connections get a chance to reconnect before the open check. A closed connection throws
// instead of returning an invalid handle.
QSqlDatabase Database::handle(const QString& name)
{
    if (isServer(name))
        ServerDb::reconnectIfBroken(name);
    if (!isOpen(name))
        throw DbError(QStringLiteral("Az adatbázis kapcsolat (%1) nincs megnyitva.").arg(name));
    return QSqlDatabase::database(name, false);
}

QString Database::folder(const QString& name)
{
    const QMutexLocker locker(&foldersLock());
    return folders().value(name);
}

// The SQL passes through translate() first. Without params it runs directly; with params it is
// prepared and bound. Keys may leave out the colon, so "t" binds ":t". The returned query is
// positioned before its first row.
QSqlQuery Database::exec(const QString& name, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q(handle(name));
    const QString translated = translate(name, sql);
    if (params.isEmpty()) {
        if (!q.exec(translated))
            throw DbError(errorText(q.lastError(), name));
        return q;
    }
    if (!q.prepare(translated))
        throw DbError(errorText(q.lastError(), name));
    const bool server = isServer(name);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // The server keeps booleans as 0/1 as SQLite does; a bound true would be of another type there.
        const QVariant v = server && it.value().typeId() == QMetaType::Bool
                               ? QVariant(it.value().toBool() ? 1 : 0)
                               : it.value();
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), v);
    }
    if (!q.exec())
        throw DbError(errorText(q.lastError(), name));
    return q;
}

// On SQLite the new key is read from lastInsertId(). On a server, RETURNING is appended and the
// single value is read through scalar() with an empty default.
QVariant Database::insert(const QString& name, const QString& sql, const QVariantMap& params,
                          const QString& keyColumn)
{
    // A server tells the new key only through RETURNING; SQLite's row id is the AUTOINC key.
    if (isServer(name))
        return scalar(name, sql + QStringLiteral(" RETURNING ") + quoted(keyColumn), {}, params);
    return exec(name, sql, params).lastInsertId();
}

// Returns the first column of the first row. When there is no row, or the value is NULL, def is
// returned.
QVariant Database::scalar(const QString& name, const QString& sql, const QVariant& def,
                          const QVariantMap& params)
{
    QSqlQuery q = exec(name, sql, params);
    if (!q.next() || q.value(0).isNull())
        return def;
    return q.value(0);
}

// BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here after the
// connection's busy timeout rather than at the first write.
void Database::begin(const QString& name)
{
    if (isServer(name))
        return ServerDb::begin(name);
    QSqlQuery q(handle(name));
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw DbError(errorText(q.lastError(), name));
}

// A failed commit is rolled back, so the connection is not left inside a transaction. The commit's
// error text is read first, so the rollback cannot replace it.
void Database::commit(const QString& name)
{
    QSqlQuery q(handle(name));
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString why = errorText(q.lastError(), name);
        rollback(name);
        throw DbError(why);
    }
}

// Any exception from work() or from commit() rolls back and is rethrown. After a failed commit
// this is a second ROLLBACK, which rollback() tolerates.
void Database::inTransaction(const QString& name, const std::function<void()>& work)
{
    begin(name);
    try {
        work();
        commit(name);
    } catch (...) {
        rollback(name);
        throw;
    }
}

// Cannot throw, and ignores the outcome, so calling it with no open transaction has no effect
// beyond a failed statement.
void Database::rollback(const QString& name) noexcept
{
    if (!isOpen(name))
        return;
    QSqlQuery q(QSqlDatabase::database(name, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

// Lists user tables in name order, leaving out SQLite's internal "sqlite_" tables.
QStringList Database::tableNames(const QString& name)
{
    if (isServer(name))
        return ServerDb::tableNames(name);
    QSqlQuery q =
        exec(name, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                  "'sqlite_%' ORDER BY name"));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// The stored table name is lower-cased and compared with Dialect::tableName(table), bound as a
// parameter.
bool Database::hasTable(const QString& name, const QString& table)
{
    if (isServer(name))
        return ServerDb::tableNames(name).contains(Dialect::tableName(table));
    return exec(name, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=:t"),
                {{QStringLiteral(":t"), Dialect::tableName(table)}})
        .next();
}

// table_info gives the name in field 1 and the declared type in field 2. The AUTOINCREMENT flag
// comes from sqlite3_table_column_metadata and stays 0 when there is no raw handle. A missing
// table yields no rows and so throws.
QList<FieldInfo> Database::fields(const QString& name, const QString& table)
{
    const QString t = Dialect::tableName(table);
    if (isServer(name)) {
        const QList<FieldInfo> out = ServerDb::fields(name, t);
        if (out.isEmpty())
            throw DbError(QStringLiteral("A(z) %1 tábla nem található.").arg(t));
        return out;
    }
    QSqlQuery q = exec(name, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(t)));
    sqlite3* db = rawHandle(handle(name));
    QList<FieldInfo> out;
    while (q.next()) {
        FieldInfo f;
        f.name = q.value(1).toString();
        int autoinc = 0;
        if (db) {
            const QByteArray tn = t.toUtf8();
            const QByteArray cn = f.name.toUtf8();
            // The call's return code is not checked; if it fails, autoinc keeps its value of 0.
            sqlite3_table_column_metadata(db, nullptr, tn.constData(), cn.constData(), nullptr, nullptr,
                                          nullptr, nullptr, &autoinc);
        }
        f.type = fieldTypeFromDeclaration(q.value(2).toString(), autoinc != 0, &f.size);
        out.append(f);
    }
    if (out.isEmpty())
        throw DbError(QStringLiteral("A(z) %1 tábla nem található.").arg(t));
    return out;
}

// The declared key comes first. Otherwise the first index that indexes() reports without a name is
// used, which covers SQLite's automatic indexes and the one named with kPrimarySuffix.
QStringList Database::primaryKey(const QString& name, const QString& table)
{
    const QStringList keys = declaredKey(name, Dialect::tableName(table));
    if (keys.isEmpty()) {
        // A key rebuilt after an import lives in a unique index of its own.
        for (const IndexInfo& ix : indexes(name, table))
            if (ix.name.isEmpty())
                return ix.fields;
    }
    return keys;
}

// For a table name T and the index "Nev" this gives T + "__nev". Lower-casing makes names that
// differ only in case map to the same SQLite index.
QString Database::sqliteIndexName(const QString& table, const QString& indexName)
{
    return Dialect::tableName(table) + QStringLiteral("__") + indexName.toLower();
}

// index_list gives the name in field 1 and the unique flag in field 2, and index_info gives each
// column name in field 2. Indexes that addIndex() named have the "table__" prefix taken off again.
QList<IndexInfo> Database::indexes(const QString& name, const QString& table)
{
    const QString t = Dialect::tableName(table);
    if (isServer(name))
        return ServerDb::indexes(name, t);
    QSqlQuery q = exec(name, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(t)));
    QList<IndexInfo> out;
    const QString prefix = t + QStringLiteral("__");
    while (q.next()) {
        const QString sqliteName = q.value(1).toString();
        IndexInfo info;
        info.unique = q.value(2).toInt() != 0;
        // For table t, "sqlite_autoindex_t_1" and "t__primary" become nameless, "t__nev" becomes
        // "nev", and any other name is kept whole.
        if (sqliteName.startsWith(QLatin1String("sqlite_autoindex_")) ||
            sqliteName.compare(t + QLatin1String(kPrimarySuffix), Qt::CaseInsensitive) == 0)
            info.name.clear();
        else if (sqliteName.startsWith(prefix, Qt::CaseInsensitive))
            info.name = sqliteName.mid(prefix.size());
        else
            info.name = sqliteName;
        QSqlQuery cols = exec(name, QStringLiteral("PRAGMA index_info(%1)").arg(quoted(sqliteName)));
        while (cols.next())
            info.fields.append(cols.value(2).toString());
        out.append(info);
    }
    return out;
}

// Each requested field must exist in the table, matched ignoring case, and its stored spelling is
// used. Text fields get the HU collation when the index is case-insensitive. Server indexes put
// NULLs first. A primary index gets the fixed suffix name and UNIQUE.
void Database::addIndex(const QString& name, const QString& table, const QString& indexName,
                        const QStringList& fields, IndexOptions options)
{
    const QString t = Dialect::tableName(table);
    const QString ixName =
        options.primary ? t + QLatin1String(kPrimarySuffix) : sqliteIndexName(t, indexName);
    const QList<FieldInfo> tableFields = Database::fields(name, t);
    const bool server = isServer(name);
    QStringList cols;
    for (const QString& f : fields) {
        const auto it = std::find_if(tableFields.begin(), tableFields.end(), [&](const FieldInfo& fi) {
            return fi.name.compare(f, Qt::CaseInsensitive) == 0;
        });
        if (it == tableFields.end())
            throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(f, t));
        const bool text = isTextType(it->type);
        cols.append(quoted(it->name) +
                    (text && options.caseInsensitive ? QStringLiteral(" COLLATE HU") : QString()) +
                    (server ? QStringLiteral(" NULLS FIRST") : QString()));
    }
    // The cursor orders by an index's fields, empty values first as SQLite puts them, then by the row
    // key: with the key as the index's last column the server reads the rows in that order from the
    // index instead of sorting them by the Hungarian collation.
    if (server && !options.primary)
        cols.append(QStringLiteral("rowid"));
    if (options.primary) {
        // If the requested fields, joined and compared ignoring case, equal the declared key, no
        // new index is made and the table's indexes are rebuilt instead.
        if (declaredKey(name, t)
                .join(QLatin1Char(','))
                .compare(fields.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0) {
            // The key is part of the table itself; rebuilding its index is all that can be done.
            exec(name, (isServer(name) ? QStringLiteral("REINDEX TABLE %1") : QStringLiteral("REINDEX %1"))
                           .arg(quoted(t)));
            return;
        }
    }
    exec(name, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(options.primary ? QStringLiteral("UNIQUE ") : QString(), quoted(ixName), quoted(t),
                        cols.join(QStringLiteral(", "))));
}

// Only names built by sqliteIndexName() can match. IF EXISTS makes dropping a missing index
// succeed silently.
void Database::dropIndex(const QString& name, const QString& table, const QString& indexName)
{
    exec(name, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(sqliteIndexName(table, indexName))));
}

void Database::dropAllIndexes(const QString& name, const QString& table)
{
    const QString t = Dialect::tableName(table);
    QStringList names;
    if (isServer(name)) {
        names = ServerDb::ownIndexNames(name, t);
    } else {
        // Indexes with NULL sql are the ones SQLite creates itself for PRIMARY KEY and UNIQUE
        // constraints. They cannot be dropped and are left out.
        QSqlQuery q =
            exec(name,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND lower(tbl_name)=:t "
                                "AND sql IS NOT NULL"),
                 {{QStringLiteral(":t"), t}});
        while (q.next())
            names.append(q.value(0).toString());
    }
    for (const QString& n : names)
        exec(name, QStringLiteral("DROP INDEX %1").arg(quoted(n)));
}

} // namespace Engine
