/*
 * Rebuilds the catalogue tables' indexes. RebuildIndexes first checks who else uses the catalogue:
 * server users on a server connection, folder users otherwise. If anyone does, it returns at once.
 * Otherwise it rebuilds each table of Schema::rebuildOrder in its own transaction, records each
 * DbError and goes on to the next table. RebuildEndingText turns the result into one message, and
 * a process-wide hook set with setRebuildIndexHook is called after every index added.
 */
#include "maintenance/indexrebuild.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/folderuse.h"
#include "engine/serveruse.h"
#include "maintenance/upgrade.h"
#include "schema/schema.h"

using Engine::Database;
using Engine::DbError;

namespace Maintenance {

namespace {

// A function-local static that holds the hook for the whole process; while it is empty, the call
// after each index is skipped.
std::function<void(const QString&, const QString&)>& indexHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

void rebuildTable(const QString& connection, const QString& table)
{
    const Schema::TableDef* def = Schema::table(table);
    const auto added = [&](const QString& index) {
        if (indexHook())
            indexHook()(table, index);
    };
    // Anything thrown by the drop, an add or the hook leaves this lambda, so inTransaction sees
    // the failure. The primary key is added first as an unnamed, case-sensitive primary index,
    // then each schema index in schema order; the hook reports the key with an empty index name.
    Database::inTransaction(connection, [&] {
        Database::dropAllIndexes(connection, table);
        Engine::IndexOptions key;
        key.primary = true;
        key.caseInsensitive = false;
        Database::addIndex(connection, table, QString(), def->primaryKey, key);
        added(QString());
        for (const Schema::IndexDef& ix : def->indexes) {
            Database::addIndex(connection, table, ix.name, ix.columns());
            added(ix.name);
        }
    });
}

} // namespace

void setRebuildIndexHook(std::function<void(const QString&, const QString&)> hook)
{
    indexHook() = std::move(hook);
}

RebuildResult RebuildIndexes(const QString& connection, const QString& folder, const Progress& progress)
{
    RebuildResult result;
    result.users = Database::isServer(connection) ? Engine::ServerUse::otherUsers(connection)
                                                  : Engine::FolderUse::otherUsers(folder);
    // With other users present, failed stays empty and no progress is shown.
    if (!result.users.isEmpty())
        return result;
    progress.max(13);
    for (const QString& table : Schema::rebuildOrder()) {
        progress.advance();
        const QString tableFile = table + QStringLiteral(".DB");
        progress.show(QStringLiteral("Index készítés: ") + tableFile);
        try {
            rebuildTable(connection, table);
        } catch (const DbError& e) {
            // Only DbError is caught here; any other exception ends the whole rebuild and discards
            // the result gathered so far.
            result.failed.append({tableFile, e.message()});
        }
    }
    return result;
}

QString RebuildEndingText(const RebuildResult& result)
{
    if (!result.users.isEmpty())
        return CatalogueRunningText(result.users) +
               QStringLiteral("\r\n\r\nAz indexek újraépítése nem történt meg, az adatbázis nem változott.");
    // Each failure gets its own paragraph with the table file and the engine's text, then one
    // summary sentence in singular or plural form, naming all failed tables joined by commas.
    QStringList parts;
    QStringList tables;
    for (const RebuildFailure& f : result.failed) {
        parts.append(QStringLiteral("Ismeretlen hiba: ") + f.table + QStringLiteral("\r\n") + f.message);
        tables.append(f.table);
    }
    parts.append(
        (tables.size() == 1
             ? QStringLiteral("Az indexek újraépítése nem sikerült teljesen: a(z) %1 tábla a korábbi "
                              "indexeit tartotta meg, a többi tábla indexei elkészültek.")
             : QStringLiteral("Az indexek újraépítése nem sikerült teljesen: a(z) %1 táblák a korábbi "
                              "indexeiket tartották meg, a többi tábla indexei elkészültek."))
            .arg(tables.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("\r\n\r\n"));
}

} // namespace Maintenance
