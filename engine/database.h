#pragma once

#include "engine/dberror.h"
#include "engine/fieldtypes.h"
#include "engine/server.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace Engine {

struct IndexOptions
{
    bool primary = false;        // unique; stands for the table's key
    bool caseInsensitive = true; // ordered by the HU collation
};

struct IndexInfo
{
    QString name; // the catalogue's name ("idx_cim"); empty for the table's own key
    QStringList fields;
    bool unique = false;
};

// The server asks for a password (none given, or a wrong one): the caller may ask the user.
class PasswordError : public DbError
{
public:
    using DbError::DbError;
};

// Named connections to a database folder or to a catalogue on a PostgreSQL server. One SQLite
// file per folder; the folder is what the user points at, backs up and shares.
class Database
{
public:
    enum class OpenMode { MustExist, CreateIfMissing };

    struct OpenOptions
    {
        OpenMode mode = OpenMode::MustExist;
        // A file without this table is not the caller's: it is refused before anything is written.
        QString requiredTable;
        // Reads every page (slow on a big file); otherwise the header, the schema and the first
        // page of every table are checked.
        bool fullCheck = false;
    };

    static QString fileName();                      // "lerovani.sqlite"
    static QString filePath(const QString& folder); // folder + "/" + fileName()

    // False when the folder has no database file, or only the empty one an interrupted first
    // start leaves behind.
    static bool hasDatabase(const QString& folder);

    // Checks that an existing file is an intact SQLite database. A rollback journal left by a
    // crash is rolled back first (that is SQLite's own recovery); nothing else is written.
    static bool checkFile(const QString& path, QString* error);
    static bool checkFile(const QString& path, QString* error, const OpenOptions& options);

    // Opens (or replaces) the connection called name on the database of folder. Throws DbError.
    static void open(const QString& name, const QString& folder, OpenMode mode = OpenMode::MustExist);
    static void open(const QString& name, const QString& folder, const OpenOptions& options);

    // Builds a new database of folder under a temporary name and moves it into place when build
    // has run without an exception. Copies doing this at once take turns; the result is false
    // when a database was already there, which is then left as it is. Throws DbError.
    static bool create(const QString& folder, const std::function<void(const QString& connection)>& build);

    // Opens (or replaces) the connection called name on a catalogue database of a server. The
    // required table of options decides, as for a folder, whether it is the caller's. Throws
    // DbError, PasswordError when the server wants a (different) password.
    static void openServer(const QString& name, const ServerSettings& server, const OpenOptions& options);
    static void openServer(const QString& name, const ServerSettings& server);
    // Builds a catalogue in an empty server database, in one transaction. Copies doing this at once
    // take turns; false when a catalogue was already there. A database holding other tables is
    // refused untouched. Throws DbError.
    static bool createOnServer(const ServerSettings& server,
                               const std::function<void(const QString& connection)>& build);
    // Connects and tells what is there: empty text when a catalogue is there, otherwise why not
    // (unreachable, password, missing database, no catalogue yet) in Hungarian.
    static QString probeServer(const ServerSettings& server, bool* hasCatalogue = nullptr);
    // Gives a server database what the catalogue's columns are declared with (the Hungarian
    // collation, the boolean domain), where it lacks them. Only for a database the caller makes.
    static void prepareServerDatabase(const QString& name);
    // After rows were given their numbers by hand, the server's own numbering of table goes on above
    // the largest; SQLite's does so by itself. Nothing on SQLite.
    static void moveNumberingPastKeys(const QString& name, const QString& table);
    // A statement answering true that a server connection opened again after a drop must run first,
    // such as taking this copy's presence lock again; empty forgets it. When it answers false, the
    // connection is not used and the user reads why.
    static void renewOnReconnect(const QString& name, const QString& sql, const QString& refusedText);
    // Uses a server connection once, so that one the server dropped while nobody worked is opened
    // again (with what renewOnReconnect asks) before anyone needs it. False when the server cannot
    // be reached now. Nothing on SQLite.
    static bool keepAlive(const QString& name);
    static Backend backend(const QString& name);
    static bool isServer(const QString& name) { return backend(name) == Backend::Postgres; }
    static ServerSettings server(const QString& name);
    // The local SQL of a statement as the connection's engine takes it.
    static QString translate(const QString& name, const QString& sql);

    // Changes cannot be saved: the file or its folder is read-only.
    static bool isReadOnly(const QString& name);
    static QString readOnlyText(const QString& path);
    static void close(const QString& name);
    static bool isOpen(const QString& name);
    static QSqlDatabase handle(const QString& name);
    static QString folder(const QString& name);

    // Runs one statement of the local SQL with named parameters (":name" keys). Throws DbError.
    static QSqlQuery exec(const QString& name, const QString& sql, const QVariantMap& params = {});
    // Runs one INSERT of the local SQL and gives the value its AUTOINC column keyColumn took.
    static QVariant insert(const QString& name, const QString& sql, const QVariantMap& params,
                           const QString& keyColumn);
    // First column of the first row, or def when there is none or it is null.
    static QVariant scalar(const QString& name, const QString& sql, const QVariant& def = {},
                           const QVariantMap& params = {});

    static void begin(const QString& name); // write transaction, taken at once
    static void commit(const QString& name);
    static void rollback(const QString& name) noexcept;
    // Runs work in one write transaction: committed when work returns, rolled back when it throws
    // (and the exception goes on).
    static void inTransaction(const QString& name, const std::function<void()>& work);

    static QStringList tableNames(const QString& name);
    static bool hasTable(const QString& name, const QString& table);
    static QList<FieldInfo> fields(const QString& name, const QString& table);
    static QStringList primaryKey(const QString& name, const QString& table);

    // Indexes are named per table by the catalogue; SQLite's names are global, so they are mapped.
    static QList<IndexInfo> indexes(const QString& name, const QString& table);
    static void addIndex(const QString& name, const QString& table, const QString& indexName,
                         const QStringList& fields, IndexOptions options = {});
    static void dropIndex(const QString& name, const QString& table, const QString& indexName);
    static void dropAllIndexes(const QString& name, const QString& table);
    static QString sqliteIndexName(const QString& table, const QString& indexName);

    // The user's text of an engine error: a Hungarian sentence naming the file where it
    // concerns the file, with the engine's own words underneath.
    static QString errorText(const QSqlError& e, const QString& connection = QString());
    static QString errorText(int sqliteCode, const QString& detail, const QString& path);
    // The same for a server's error, by its SQLSTATE code; where names the server.
    static QString serverErrorText(const QString& sqlState, const QString& detail, const QString& where);
};

} // namespace Engine
