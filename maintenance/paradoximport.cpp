/*
 * Brings Paradox tables into the engine's SQLite database, either as a new database built beside
 * the Paradox files or as additions to an existing one. ImportParadoxFolder opens a fresh database
 * in a work folder and hands the folder's table files to TableImporter, which checks each file's
 * header, resolves name clashes and code pages, reads the rows and passes them to
 * ImportParadoxTable. ImportParadoxTable creates one table and fills it inside one transaction.
 * The new database file is then renamed into place or discarded. OfferMissingParadoxTables runs
 * the same importer against an existing database, for tables it lacks. The free text functions
 * turn the shared ImportResult into the Hungarian messages shown to the user.
 */
#include "maintenance/paradoximport.h"

#include "common/textutil.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "maintenance/paradox/paradoxreader.h"
#include "maintenance/paradox/rawnames.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

using Engine::Database;
using Engine::DbError;

namespace Maintenance {

namespace {

// The single connection name used by every import entry point here; each one opens it and closes
// it again before returning.
const QString kImportConnection = QStringLiteral("Lerovani_Upd_import");

using Engine::Dialect::quoted;

// A name the local SQL can carry without quotes, also inside its PRIMARY KEY clause.
bool isPlainName(const QString& name)
{
    // The name must start with a letter or underscore and continue with letters, digits or
    // underscores, with Unicode letters allowed: "ev_szam" and "Cím" pass, "2nd" and "Év szám"
    // fail.
    static const QRegularExpression word(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    // Built once, on the first call, by the immediately invoked lambda.
    static const QSet<QString> keywords = [] {
        QSet<QString> s;
        const char* const list[] = {"ABORT",
                                    "ACTION",
                                    "ADD",
                                    "AFTER",
                                    "ALL",
                                    "ALTER",
                                    "ALWAYS",
                                    "ANALYZE",
                                    "AND",
                                    "AS",
                                    "ASC",
                                    "ATTACH",
                                    "AUTOINCREMENT",
                                    "BEFORE",
                                    "BEGIN",
                                    "BETWEEN",
                                    "BY",
                                    "CASCADE",
                                    "CASE",
                                    "CAST",
                                    "CHECK",
                                    "COLLATE",
                                    "COLUMN",
                                    "COMMIT",
                                    "CONFLICT",
                                    "CONSTRAINT",
                                    "CREATE",
                                    "CROSS",
                                    "CURRENT",
                                    "CURRENT_DATE",
                                    "CURRENT_TIME",
                                    "CURRENT_TIMESTAMP",
                                    "DATABASE",
                                    "DEFAULT",
                                    "DEFERRABLE",
                                    "DEFERRED",
                                    "DELETE",
                                    "DESC",
                                    "DETACH",
                                    "DISTINCT",
                                    "DO",
                                    "DROP",
                                    "EACH",
                                    "ELSE",
                                    "END",
                                    "ESCAPE",
                                    "EXCEPT",
                                    "EXCLUDE",
                                    "EXCLUSIVE",
                                    "EXISTS",
                                    "EXPLAIN",
                                    "FAIL",
                                    "FILTER",
                                    "FIRST",
                                    "FOLLOWING",
                                    "FOR",
                                    "FOREIGN",
                                    "FROM",
                                    "FULL",
                                    "GENERATED",
                                    "GLOB",
                                    "GROUP",
                                    "GROUPS",
                                    "HAVING",
                                    "IF",
                                    "IGNORE",
                                    "IMMEDIATE",
                                    "IN",
                                    "INDEX",
                                    "INDEXED",
                                    "INITIALLY",
                                    "INNER",
                                    "INSERT",
                                    "INSTEAD",
                                    "INTERSECT",
                                    "INTO",
                                    "IS",
                                    "ISNULL",
                                    "JOIN",
                                    "KEY",
                                    "LAST",
                                    "LEFT",
                                    "LIKE",
                                    "LIMIT",
                                    "MATCH",
                                    "MATERIALIZED",
                                    "NATURAL",
                                    "NO",
                                    "NOT",
                                    "NOTHING",
                                    "NOTNULL",
                                    "NULL",
                                    "NULLS",
                                    "OF",
                                    "OFFSET",
                                    "ON",
                                    "OR",
                                    "ORDER",
                                    "OTHERS",
                                    "OUTER",
                                    "OVER",
                                    "PARTITION",
                                    "PLAN",
                                    "PRAGMA",
                                    "PRECEDING",
                                    "PRIMARY",
                                    "QUERY",
                                    "RAISE",
                                    "RANGE",
                                    "RECURSIVE",
                                    "REFERENCES",
                                    "REGEXP",
                                    "REINDEX",
                                    "RELEASE",
                                    "RENAME",
                                    "REPLACE",
                                    "RESTRICT",
                                    "RETURNING",
                                    "RIGHT",
                                    "ROLLBACK",
                                    "ROW",
                                    "ROWS",
                                    "SAVEPOINT",
                                    "SELECT",
                                    "SET",
                                    "TABLE",
                                    "TEMP",
                                    "TEMPORARY",
                                    "THEN",
                                    "TIES",
                                    "TO",
                                    "TRANSACTION",
                                    "TRIGGER",
                                    "UNBOUNDED",
                                    "UNION",
                                    "UNIQUE",
                                    "UPDATE",
                                    "USING",
                                    "VACUUM",
                                    "VALUES",
                                    "VIEW",
                                    "VIRTUAL",
                                    "WHEN",
                                    "WHERE",
                                    "WINDOW",
                                    "WITH",
                                    "WITHOUT"};
        // The entries are plain ASCII upper case, so Latin-1 conversion keeps them as written.
        for (const char* k : list)
            s.insert(QString::fromLatin1(k));
        return s;
    }();
    // The keyword test ignores case through toUpper, so "Key", "key" and "KEY" all count as
    // reserved and are not plain.
    return word.match(name).hasMatch() && !keywords.contains(name.toUpper());
}

// The local SQL type of a Paradox field.
QString localType(const ParadoxField& f)
{
    using namespace ParadoxType;
    // An empty result marks a type code with no local counterpart; ImportParadoxTable then refuses
    // the whole table and names the field.
    switch (f.pxType) {
    case Alpha:
        // The Paradox field size becomes the character length: an Alpha field of size 40 gives
        // "CHAR(40)".
        return QStringLiteral("CHAR(%1)").arg(f.size);
    case Date:
        return QStringLiteral("DATE");
    // Both integer widths share INT, while AutoInc keeps its own type name.
    case Short:
    case Long:
        return QStringLiteral("INT");
    case AutoInc:
        return QStringLiteral("AUTOINC");
    case Currency:
    case Number:
    case BCD:
        return QStringLiteral("FLOAT");
    case Logical:
        return QStringLiteral("BOOLEAN");
    case MemoBLOb:
    case FmtMemoBLOb:
        return QStringLiteral("MEMO");
    case Time:
        return QStringLiteral("TIME");
    case Timestamp:
        return QStringLiteral("TIMESTAMP");
    case BLOb:
    case OLE:
    case Graphic:
    case Bytes:
        return QStringLiteral("BLOB");
    default:
        return QString();
    }
}

// Dates the engine can keep: ISO text has room for the years 1 to 9999 only.
bool storableDate(const QDate& d)
{
    // An invalid QDate fails here too, so null-like dates never pass as storable: 9999-12-31
    // passes, 10000-01-01 does not.
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// A date as the user reads it, also one before the year 1 (QDate has no year 0).
QString shownDate(const QDate& d)
{
    // Month and day are padded to two digits: 1999-03-07 becomes "1999. 03. 07.".
    const QString dayMonth = QStringLiteral("%1. %2.")
                                 .arg(d.month(), 2, 10, QLatin1Char('0'))
                                 .arg(d.day(), 2, 10, QLatin1Char('0'));
    // QDate year -1 is the first year before year 1, so the sign is dropped and the "i. e." prefix
    // added: year -44, March 15 gives "i. e. 44. 03. 15.".
    if (d.year() < 1)
        return QStringLiteral("i. e. %1. %2").arg(-d.year()).arg(dayMonth);
    return QStringLiteral("%1. %2").arg(d.year()).arg(dayMonth);
}

// A read value as the engine stores it: dates and times as ISO text, flags as 0/1.
// *unstorable is set (and null returned) for a date outside the years the engine keeps.
QVariant storageValue(char pxType, const QVariant& v, QString* unstorable)
{
    // An empty value leaves *unstorable untouched, so the caller's empty string still means
    // "stored as is".
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (pxType) {
    // A storable date becomes "YYYY-MM-DD"; an out-of-range one fills *unstorable with the
    // readable form and is stored as null.
    case ParadoxType::Date: {
        const QDate d = v.toDate();
        if (!storableDate(d)) {
            *unstorable = shownDate(d);
            return QVariant();
        }
        return d.toString(Qt::ISODate);
    }
    // Milliseconds are kept: 14:05:09.250 is stored as "14:05:09.250".
    case ParadoxType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case ParadoxType::Timestamp: {
        // Wall-clock time as stored; no time zone may move it.
        const QDateTime t = v.toDateTime();
        // Only the date part can fall outside the engine's range; the message adds the time to
        // seconds so the user can find the value.
        if (!storableDate(t.date())) {
            *unstorable =
                shownDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
            return QVariant();
        }
        // Date and time are joined by 'T' with no zone or offset suffix, e.g.
        // "2001-02-03T04:05:06.007".
        return t.date().toString(Qt::ISODate) + QLatin1Char('T') +
               t.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    // Any value that converts to true is stored as 1, everything else as 0.
    case ParadoxType::Logical:
        return v.toBool() ? 1 : 0;
    default:
        // Only string values go through ToCrLf; numbers, blobs and other values are bound
        // unchanged.
        return v.typeId() == QMetaType::QString ? QVariant(ToCrLf(v.toString())) : v;
    }
}

// The Paradox types whose single-field key can be renumbered when two rows share it.
bool isIntegerType(char pxType)
{
    return pxType == ParadoxType::Short || pxType == ParadoxType::Long || pxType == ParadoxType::AutoInc;
}

// Caps both the entries spelled out by listed and the per-value date warnings of one table.
constexpr int MaxListed = 20;

// The first entries in full, then how many more.
QString listed(const QStringList& entries)
{
    // mid on a shorter list returns all of it; with 23 entries the first 20 are joined and " és
    // további 3" follows.
    QString text = entries.mid(0, MaxListed).join(QStringLiteral(", "));
    if (entries.size() > MaxListed)
        text += QStringLiteral(" és további %1").arg(entries.size() - MaxListed);
    return text;
}

// Paths shown to the user use the platform's separators.
QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Also gets hidden and system files; the suffix test keeps only regular files whose last suffix is
// "db" in any case.
QStringList ParadoxTableFiles(const QString& folder)
{
    // Not only the readable ones: a table that cannot be read must be named, not passed over.
    QDir dir(folder);
    QStringList out;
    for (const QFileInfo& fi :
         dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files | QDir::System | QDir::Hidden,
                           QDir::Name | QDir::IgnoreCase))
        if (fi.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0 && !fi.isDir())
            out.append(fi.absoluteFilePath());
    // Named on an old system in its code page: listed to be reported, as it cannot be opened.
    for (const QString& name : UndecodableFileNames(folder))
        if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            out.append(dir.absoluteFilePath(name));
    // Sorting after both sources are merged gives one case-insensitive order for progress,
    // questions and reports.
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

// A folder counts only while the engine's database file is absent there and at least one .db table
// is listed.
bool IsParadoxFolder(const QString& folder)
{
    return !QFileInfo::exists(Database::filePath(folder)) && !ParadoxTableFiles(folder).isEmpty();
}

// The new database is built in this subfolder of the Paradox folder and moved into place from
// there only when it is kept.
QString ImportWorkFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("lerovani.import"));
}

// Creates one table from a read Paradox table and inserts every row. It returns false with *error
// set and an empty report when anything fails. report may be null.
bool ImportParadoxTable(const QString& connection, const ParadoxTable& table, QString* error,
                        TableImportReport* report)
{
    // A local report lets the rest of the function write warnings without null checks.
    TableImportReport unused;
    if (!report)
        report = &unused;
    *report = TableImportReport();
    // The table takes the lower-cased Paradox name; SQLite reserves names starting with "sqlite_"
    // for its own tables.
    const QString name = table.tableName.toLower();
    if (name.isEmpty() || name.startsWith(QLatin1String("sqlite_"))) {
        *error = QStringLiteral("A tábla neve nem használható: %1").arg(table.tableName);
        return false;
    }
    if (table.fields.isEmpty()) {
        *error = QStringLiteral("A táblának nincs mezője.");
        return false;
    }
    // The key is the first keyCount fields, clamped to the field count: a header claiming 3 key
    // fields on a 2-field table uses 2.
    const int keyCount = qBound(0, table.primaryKeyFields, int(table.fields.size()));
    // One key name that is not plain, say "Év szám", sends the whole key out of CREATE TABLE into
    // an index built after the rows.
    bool plainKey = true;
    for (int i = 0; i < keyCount; ++i)
        plainKey = plainKey && isPlainName(table.fields[i].name);

    QStringList defs;
    QStringList columns;
    // defs feed CREATE TABLE; columns, always quoted, feed the INSERT column list in the same
    // order.
    for (int i = 0; i < table.fields.size(); ++i) {
        const ParadoxField& f = table.fields[i];
        const QString type = localType(f);
        if (type.isEmpty()) {
            *error = QStringLiteral("A(z) %1 mező típusa ismeretlen.").arg(f.name);
            return false;
        }
        // The local SQL reads key names only bare; every other name is quoted.
        const bool bare = plainKey && i < keyCount;
        // A plain key field "Azon" of type Long gives "Azon INT"; any other field gives the quoted
        // name followed by its type.
        defs.append((bare ? f.name : quoted(f.name)) + QLatin1Char(' ') + type);
        columns.append(quoted(f.name));
    }
    // The key goes into CREATE TABLE only when every key name is plain; otherwise it is added as a
    // primary index at the end.
    if (keyCount > 0 && plainKey) {
        QStringList key;
        for (int i = 0; i < keyCount; ++i)
            key.append(table.fields[i].name);
        defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", "))));
    }

    // A one-field integer key taken by an earlier row (a damaged or hand-edited table can
    // hold such rows) is replaced by the next free number, so that no row stays out.
    const bool numberedKey = keyCount == 1 && isIntegerType(table.fields[0].pxType);
    QSet<qint64> takenKeys;
    qint64 nextKey = 1;
    // The first pass gathers every non-null key value, later rows included, so a replacement never
    // takes a number a later row still holds. nextKey starts just past the largest: keys 1, 5, 5,
    // 2 give {1, 2, 5} and 6.
    if (numberedKey) {
        for (const QVector<QVariant>& row : table.rows) {
            if (row.isEmpty() || row[0].isNull())
                continue;
            const qint64 k = row[0].toLongLong();
            takenKeys.insert(k);
            nextKey = qMax(nextKey, k + 1);
        }
    }
    // Keys already inserted in this run; a clash is judged against these, not against takenKeys.
    QSet<qint64> usedKeys;
    QStringList renumbered;
    QStringList duplicates; // rows of a key that cannot be renumbered
    // Counts every unstorable date in the table, even those past the listed warnings, for the
    // closing summary.
    int badDates = 0;

    // One "?" placeholder per column, bound by position in the row loop.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    // The message label is the file's name, or the table name when the table carries no file name.
    const QString fileLabel = QFileInfo(table.fileName).fileName().isEmpty()
                                  ? table.tableName
                                  : QFileInfo(table.fileName).fileName();
    try {
        // A DbError thrown anywhere in the lambda leaves it and reaches the catch below, which
        // resets the report and returns false.
        Database::inTransaction(connection, [&] {
            Database::exec(
                connection,
                QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name), defs.join(QStringLiteral(", "))));
            // One prepared statement is reused for every row; only the bound values change.
            QSqlQuery insert(Database::handle(connection));
            if (!insert.prepare(
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(name), columns.join(QStringLiteral(", ")), marks.join(QLatin1Char(',')))))
                throw DbError(Database::errorText(insert.lastError()));
            const int n = int(table.fields.size());
            // The field types are copied once so the row loop does not reach into the fields for
            // every value.
            QVector<char> types(n);
            for (int i = 0; i < n; ++i)
                types[i] = table.fields[i].pxType;
            // Counts from 1 and includes rows left out or renumbered, so messages give the row's
            // place in the Paradox file.
            qint64 rowNumber = 0;
            for (const QVector<QVariant>& row : table.rows) {
                ++rowNumber;
                for (int i = 0; i < n; ++i) {
                    QString unstorable;
                    // A row shorter than the field list gets null for the missing trailing
                    // columns.
                    QVariant value =
                        i < row.size() ? storageValue(types[i], row[i], &unstorable) : QVariant();
                    // badDates is incremented only for an unstorable value, because of the
                    // short-circuit; only the first 20 get their own warning.
                    if (!unstorable.isEmpty() && ++badDates <= MaxListed)
                        report->warnings.append(
                            QStringLiteral(
                                "A(z) %1 tábla %2. rekordjának „%3” mezőjében az 1–9999. éveken kívüli "
                                "dátum van (%4), amelyet az adatbázis nem tud tárolni; üresen került be.")
                                .arg(fileLabel)
                                .arg(rowNumber)
                                .arg(table.fields[i].name, unstorable));
                    // Only the key column of a numbered key is checked, and a null key is left to
                    // the insert.
                    if (i == 0 && numberedKey && !value.isNull()) {
                        const qint64 k = value.toLongLong();
                        // With keys 1, 5, 5, 2 the third row's 5 is already used, so it gets 6,
                        // takenKeys gains 6, the note reads "5 → 6 (3. sor)" and nextKey moves to
                        // 7; the fourth row keeps 2.
                        if (usedKeys.contains(k)) {
                            while (takenKeys.contains(nextKey))
                                ++nextKey;
                            value = nextKey;
                            takenKeys.insert(nextKey);
                            renumbered.append(
                                QStringLiteral("%1 → %2 (%3. sor)").arg(k).arg(nextKey).arg(rowNumber));
                            ++nextKey;
                        }
                        // Records the value actually bound, so a replacement number also blocks
                        // later rows.
                        usedKeys.insert(value.toLongLong());
                    }
                    insert.bindValue(i, value);
                }
                if (!insert.exec()) {
                    const QSqlError e = insert.lastError();
                    // Only a key this row shares with an earlier one leaves the row out (reported);
                    // anything else refuses the table.
                    const bool duplicate = !numberedKey && keyCount > 0 &&
                                           e.nativeErrorCode().toInt() % 256 == 19 /* SQLITE_CONSTRAINT */ &&
                                           e.databaseText().contains(QLatin1String("UNIQUE"));
                    // A table with a numbered key has no excused failure here: any failing insert
                    // refuses the whole table.
                    if (!duplicate)
                        throw DbError(
                            QStringLiteral("%1. sor: %2").arg(rowNumber).arg(Database::errorText(e)));
                    // The message shows the row's original key values, taken from the unconverted
                    // row.
                    QStringList key;
                    for (int i = 0; i < keyCount && i < row.size(); ++i)
                        key.append(row[i].toString());
                    duplicates.append(
                        QStringLiteral("%1. sor (%2)").arg(rowNumber).arg(key.join(QStringLiteral(", "))));
                }
            }
            // Releases the statement before the index is built on the same connection and in the
            // same transaction.
            insert.finish();
            // A key with a non-plain name is built as a primary, case-sensitive index only after
            // all rows are in.
            if (keyCount > 0 && !plainKey) {
                QStringList key;
                for (int i = 0; i < keyCount; ++i)
                    key.append(table.fields[i].name);
                Engine::IndexOptions options;
                options.primary = true;
                options.caseInsensitive = false;
                Database::addIndex(connection, name, QString(), key, options);
            }
        });
    } catch (const DbError& e) {
        *report = TableImportReport();
        *error = e.message();
        return false;
    }
    // The dates past the first 20 are summed up in one closing warning.
    if (badDates > MaxListed)
        report->warnings.append(
            QStringLiteral("A(z) %1 táblában további %2 ilyen dátum van, ezek is üresen kerültek be.")
                .arg(fileLabel)
                .arg(badDates - MaxListed));
    if (!duplicates.isEmpty())
        report->warnings.append(
            QStringLiteral("A(z) %1 táblában %2 sor kulcsa egy korábbi soréval azonos, ezek "
                           "nem kerültek át: %3")
                .arg(fileLabel)
                .arg(duplicates.size())
                .arg(listed(duplicates)));
    // The catalogue table gets a wording about items; any other table names its file and key
    // field.
    if (!renumbered.isEmpty()) {
        if (name == QLatin1String("konyv"))
            report->renumbered =
                QStringLiteral("%1 tétel új azonosítót kapott, mert a régi már foglalt volt: %2")
                    .arg(renumbered.size())
                    .arg(listed(renumbered));
        else
            report->renumbered =
                QStringLiteral(
                    "A(z) %1 táblában %2 sor új kulcsot (%3) kapott, mert a régi már foglalt volt: %4")
                    .arg(fileLabel)
                    .arg(renumbered.size())
                    .arg(table.fields[0].name, listed(renumbered));
    }
    return true;
}

namespace {

// One run of bringing Paradox tables into a database, whatever the database is.
class TableImporter
{
public:
    // Keeps references to the caller's progress, talk and result, so all three must outlive the
    // importer.
    TableImporter(const QString& connection, const Progress& progress, const UserTalk& talk,
                  ImportResult& result)
        : m_connection(connection), m_progress(progress), m_talk(talk), m_result(result)
    {
    }

    // namesTaken holds the lower-case names already in the database; the progress range is the
    // file count, and each file advances it once, failed or not.
    void importFiles(const QStringList& files, const QSet<QString>& namesTaken)
    {
        m_names = namesTaken;
        m_progress.max(int(files.size()));
        for (const QString& path : files)
            importFile(path);
    }

    // Lower-case names of the tables this run created, read after the run to see whether konyv
    // came through.
    QSet<QString> importedNames;

private:
    // A failure is recorded in the result, listed by file name among the tables not taken over,
    // and told to the user at once.
    void fail(const QString& path, const QString& why)
    {
        TableOutcome outcome;
        outcome.path = path;
        outcome.failure = why;
        m_result.tables.append(outcome);
        m_result.notImported.append(QFileInfo(path).fileName());
        m_talk.tellTableTrouble(outcome);
    }

    // Steps run in order: name check, header read, name clash, code page, full read, import; the
    // first failure ends the file.
    void importFile(const QString& path)
    {
        const QString file = QFileInfo(path).fileName();
        m_progress.advance();
        m_progress.show(QStringLiteral("Paradox tábla átvétele: ") + file);
        // A name the system could not decode names no file that can be opened again.
        if (file.contains(QChar::ReplacementCharacter)) {
            fail(path, QStringLiteral("A fájl neve olyan betűket tartalmaz, amelyeket a rendszer nem tud "
                                      "olvasni. Nevezze át a fájlt (és a hozzá tartozó .MB fájlt), majd "
                                      "indítsa újra a verzióváltást."));
            return;
        }

        QString error;
        // Only the header is read first, so a clash or a missing code page ends the file before
        // any rows are read.
        const std::optional<ParadoxTable> header = ParadoxReader::readHeader(path, &error);
        if (!header) {
            fail(path, error);
            return;
        }
        const QString name = header->tableName.toLower();
        // m_names also holds the tables created earlier in this run, so a second file whose header
        // gives the same name in another case fails.
        if (m_names.contains(name)) {
            fail(path, QStringLiteral("Egy azonos nevű tábla (%1) már van az adatbázisban.").arg(name));
            return;
        }
        ParadoxReader::ReadOptions options;
        // An implausible header code page is asked about once per value and the answer reused for
        // later tables; a 0 answer is not remembered, so the next such table asks again.
        if (!ParadoxReader::isCodePagePlausible(header->headerCodePage)) {
            int page = m_chosenPages.value(header->headerCodePage, 0);
            if (page == 0)
                page = m_talk.askCodePage(path, header->headerCodePage);
            if (page == 0) {
                fail(path, QStringLiteral("Nem lett kódlap választva a tábla szövegeihez."));
                return;
            }
            m_chosenPages.insert(header->headerCodePage, page);
            options.codePageOverride = page;
        }
        // The full read uses the chosen code page only when one was asked for.
        const std::optional<ParadoxTable> table = ParadoxReader::read(path, options, &error);
        if (!table) {
            fail(path, error);
            return;
        }
        TableImportReport report;
        if (!ImportParadoxTable(m_connection, *table, &error, &report)) {
            fail(path, error);
            return;
        }
        TableOutcome outcome;
        outcome.path = path;
        // The reader's and the importer's warnings are shown together; any warning marks the table
        // as incomplete.
        outcome.warnings = table->warnings + report.warnings;
        outcome.renumbered = report.renumbered;
        m_result.tables.append(outcome);
        if (!outcome.warnings.isEmpty()) {
            m_talk.tellTableTrouble(outcome);
            m_result.incomplete.append(file);
        }
        if (!report.renumbered.isEmpty())
            m_result.renumbered.append(report.renumbered);
        // The name is reserved only after the table is in.
        m_names.insert(name);
        importedNames.insert(name);
        m_result.imported.append(file);
    }

    // Copied, while the other three members refer to the caller's objects.
    QString m_connection;
    const Progress& m_progress;
    const UserTalk& m_talk;
    ImportResult& m_result;
    QSet<QString> m_names;
    QHash<int, int> m_chosenPages; // header code page -> the user's answer, asked once per run
};

// Matches "konyv" before the last suffix in any case, so "KONYV.DB" counts.
bool isCatalogueTable(const QString& path)
{
    return QFileInfo(path).completeBaseName().compare(QLatin1String("konyv"), Qt::CaseInsensitive) == 0;
}

// A result carrying only an outcome and an optional failure text, with every list empty.
ImportResult ended(ImportResult::Outcome outcome, const QString& failure = QString())
{
    ImportResult result;
    result.outcome = outcome;
    result.failure = failure;
    return result;
}

} // namespace

// A failed table gets its native path and the reason; an imported one gets its warnings, one per
// line.
QString TableTroubleText(const TableOutcome& table)
{
    if (!table.imported())
        return QStringLiteral("A(z) %1 tábla nem vehető át:\r\n%2")
            .arg(nativeName(table.path), table.failure);
    return table.warnings.join(QStringLiteral("\r\n"));
}

// Each part appears only when its list is non-empty and ends with a blank line; with nothing to
// report the text is empty.
QString ImportSummaryText(const ImportResult& result)
{
    QString text;
    if (!result.notImported.isEmpty())
        text += QStringLiteral("A következő táblák nem kerültek át az adatbázisba:\r\n%1\r\n\r\n")
                    .arg(result.notImported.join(QStringLiteral("\r\n")));
    if (!result.incomplete.isEmpty())
        text += QStringLiteral(
                    "A következő táblák hiányosan kerültek át (lásd a figyelmeztetéseket):\r\n%1\r\n\r\n")
                    .arg(result.incomplete.join(QStringLiteral("\r\n")));
    for (const QString& r : result.renumbered)
        text += r + QStringLiteral("\r\n\r\n");
    return text;
}

// The summary, the catalogue notice when konyv did not come through, and the keep question, in
// that order.
QString KeepImportQuestion(const ImportResult& result)
{
    QString text = ImportSummaryText(result);
    if (result.catalogueMissing)
        text +=
            QStringLiteral("A katalógus tételei (konyv tábla) nélkül az új adatbázis nem használható.\r\n");
    return text +
           QStringLiteral("Megtartja az új adatbázist?\r\n(A Paradox fájlok változatlanok maradnak; "
                          "ha nem tartja meg, a hibák javítása után a verzióváltás újra átveszi őket.)");
}

// Done and NothingToDo return an empty text.
QString ImportEndingText(const ImportResult& result)
{
    switch (result.outcome) {
    case ImportResult::Outcome::Done:
    case ImportResult::Outcome::NothingToDo:
        return QString();
    case ImportResult::Outcome::Failed:
        return result.failure;
    case ImportResult::Outcome::NothingImported:
        return QStringLiteral("Egyetlen Paradox tábla sem vehető át, az új adatbázis nem jött létre.\r\n"
                              "A Paradox fájlok változatlanok.");
    case ImportResult::Outcome::NotKept:
        // Told also when the user chose so, that this ending too is known.
        return QStringLiteral("Új adatbázis nem jött létre, a verzióváltás nem történt meg. A Paradox "
                              "fájlok változatlanok.");
    case ImportResult::Outcome::TablesOnly:
        return QStringLiteral("A táblák átkerültek az új adatbázisba. Katalógus nélkül verzióváltás nem "
                              "történt.");
    }
    return QString();
}

// For Done, the imported files come first, then the summary; trimmed drops the trailing line
// breaks.
QString OfferEndingText(const ImportResult& result)
{
    switch (result.outcome) {
    case ImportResult::Outcome::Done: {
        QString text;
        if (!result.imported.isEmpty())
            text += QStringLiteral("Átkerült az adatbázisba:\r\n%1\r\n\r\n")
                        .arg(result.imported.join(QStringLiteral("\r\n")));
        return (text + ImportSummaryText(result)).trimmed();
    }
    case ImportResult::Outcome::Failed:
        return result.failure;
    default:
        return QString();
    }
}

// Uses the same listing and the same konyv test as the import.
bool HoldsParadoxCatalogue(const QString& folder)
{
    const QStringList files = ParadoxTableFiles(folder);
    return std::any_of(files.cbegin(), files.cend(), isCatalogueTable);
}

// Builds a new database from every table file in the folder and keeps it only if something came
// through, the user agrees where needed, and no database file is in its place yet.
ImportResult ImportParadoxFolder(const QString& folder, const Progress& progress, const UserTalk& talk)
{
    const QStringList files = ParadoxTableFiles(folder);
    const QString work = ImportWorkFolder(folder);
    const QString target = Database::filePath(folder);
    // Closes the connection and removes the work folder; called on every exit after the folder is
    // made, success included.
    auto discard = [&] {
        Database::close(kImportConnection);
        QDir(work).removeRecursively();
    };

    // What is in the work folder is the remains of an earlier import that was not kept.
    QDir(work).removeRecursively();
    // Fails before any table is read when the work folder cannot be made.
    if (!QDir().mkpath(work))
        return ended(ImportResult::Outcome::Failed,
                     QStringLiteral("Az új adatbázis nem hozható létre: %1").arg(nativeName(work)));
    try {
        // CreateIfMissing makes an empty database in the work folder.
        Database::open(kImportConnection, work, Database::OpenMode::CreateIfMissing);
    } catch (const DbError& e) {
        discard();
        return ended(ImportResult::Outcome::Failed, e.message());
    }

    ImportResult result;
    TableImporter importer(kImportConnection, progress, talk, result);
    // An empty taken set: the new database starts with no tables.
    importer.importFiles(files, {});
    // Closed before the rename so the file can be moved; catalogueMissing is set only when a konyv
    // file existed but its table was not created.
    Database::close(kImportConnection);
    result.catalogueMissing = std::any_of(files.cbegin(), files.cend(), isCatalogueTable) &&
                              !importer.importedNames.contains(QStringLiteral("konyv"));

    // Nothing imported leaves nothing to keep.
    if (result.imported.isEmpty()) {
        discard();
        result.outcome = ImportResult::Outcome::NothingImported;
        return result;
    }
    // When complete() is false the user is asked with No as the default, and No discards the whole
    // new database.
    if (!result.complete() && !talk.askDefaultNo(KeepImportQuestion(result))) {
        discard();
        result.outcome = ImportResult::Outcome::NotKept;
        return result;
    }
    // An existing database file is never overwritten: its presence, or a failed rename, discards
    // the new one.
    if (QFileInfo::exists(target) || !QFile::rename(Database::filePath(work), target)) {
        discard();
        result.outcome = ImportResult::Outcome::Failed;
        result.failure =
            QStringLiteral("Az új adatbázis nem helyezhető a helyére: %1").arg(nativeName(target));
        return result;
    }
    // The database file has already been moved out, so this removes only what is left in the work
    // folder.
    discard();
    result.outcome = ImportResult::Outcome::Done;
    return result;
}

// Without konyv the user sees the folder's table files and decides whether to import them anyway;
// a finished import then ends as TablesOnly.
ImportResult ImportParadoxCatalogue(const QString& folder, const Progress& progress, const UserTalk& talk)
{
    if (HoldsParadoxCatalogue(folder))
        return ImportParadoxFolder(folder, progress, talk);
    QStringList names;
    for (const QString& path : ParadoxTableFiles(folder))
        names.append(QFileInfo(path).fileName());
    const QString text =
        QStringLiteral("A mappában nincs Lerovani katalógus: hiányzik a tételeket tartalmazó konyv tábla "
                       "(konyv.DB). A mappában ezek a Paradox táblák vannak:\r\n%1\r\n\r\n"
                       "Ellenőrizze, hogy jó mappát adott-e meg.\r\n\r\n"
                       "Átveszi mégis ezeket a táblákat egy új adatbázisba? (Verzióváltás nem történik, "
                       "a Paradox fájlok változatlanok maradnak.)")
            .arg(listed(names));
    // Declining counts as NotKept, and nothing is created.
    if (!talk.askDefaultNo(text))
        return ended(ImportResult::Outcome::NotKept);
    ImportResult result = ImportParadoxFolder(folder, progress, talk);
    if (result.done())
        result.outcome = ImportResult::Outcome::TablesOnly;
    return result;
}

// A file is missing when its header's table name, compared in lower case, is not among the
// database's tables.
QStringList MissingParadoxTables(const QString& folder, const QStringList& databaseTables)
{
    QSet<QString> present;
    for (const QString& t : databaseTables)
        present.insert(t.toLower());
    QStringList out;
    for (const QString& path : ParadoxTableFiles(folder)) {
        QString error;
        const auto header = ParadoxReader::readHeader(path, &error);
        // A file whose header cannot be read is left out, and its error dropped.
        if (header && !present.contains(header->tableName.toLower()))
            out.append(path);
    }
    return out;
}

// Imports into an existing database the Paradox tables it does not yet hold, after asking the
// user.
ImportResult OfferMissingParadoxTables(const QString& folder, const Progress& progress, const UserTalk& talk)
{
    if (ParadoxTableFiles(folder).isEmpty())
        return ended(ImportResult::Outcome::NothingToDo);
    try {
        // MustExist: this path never creates a database.
        Database::open(kImportConnection, folder, Database::OpenMode::MustExist);
    } catch (const DbError&) {
        // the upgrade's own opening tells the user why
        return ended(ImportResult::Outcome::NothingToDo);
    }
    try {
        const QStringList tables = Database::tableNames(kImportConnection);
        const QStringList files = MissingParadoxTables(folder, tables);
        if (files.isEmpty()) {
            Database::close(kImportConnection);
            return ended(ImportResult::Outcome::NothingToDo);
        }
        QStringList names;
        for (const QString& path : files)
            names.append(QFileInfo(path).fileName());
        const QString question =
            QStringLiteral(
                "A mappában olyan Paradox táblák vannak, amelyek az adatbázisban nincsenek:\r\n%1\r\n\r\n"
                "Átveszi őket most az adatbázisba?\r\n(A Paradox fájlok változatlanok maradnak.)")
                .arg(names.join(QStringLiteral("\r\n")));
        // Declining closes the connection and ends as NothingToDo, not NotKept.
        if (!talk.ask(question)) {
            Database::close(kImportConnection);
            return ended(ImportResult::Outcome::NothingToDo);
        }
        // Existing names in lower case, so importFile refuses any file whose table is already
        // there.
        QSet<QString> taken;
        for (const QString& t : tables)
            taken.insert(t.toLower());
        // Each table goes in whole, in its own transaction, or not at all.
        ImportResult result;
        TableImporter importer(kImportConnection, progress, talk, result);
        importer.importFiles(files, taken);
        Database::close(kImportConnection);
        // Done even when some files failed; the failures are recorded in the result's table and
        // not-imported lists.
        result.outcome = ImportResult::Outcome::Done;
        return result;
    } catch (const DbError& e) {
        // A DbError from listing the tables or from the run closes the connection before
        // reporting.
        Database::close(kImportConnection);
        return ended(ImportResult::Outcome::Failed, e.message());
    }
}

} // namespace Maintenance
