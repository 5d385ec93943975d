/*
 * Keeps the items in konyv in step with one master list described by a TorzsMember: it counts the
 * items holding a row's key, rewrites their copied value, and merges one master row into another.
 * Values go in as bound parameters, while table and column names come from the member. MergeInto
 * does its reading, checks, item update and row delete inside one Database::inTransaction call,
 * and throws DbError to stop at the first check that fails. CountUsers and UpdateItemCopies return
 * 0 without querying when the member says the items keep no key or no copy.
 */
#include "catalog/masterdata/lookupmerge.h"

#include "engine/database.h"
#include "engine/dberror.h"

#include <QSqlQuery>

using Engine::Database;
using Engine::DbError;

namespace {

// One master row as readRow found it; rowId stays -1 when no row has the key, and that is how
// MergeInto detects a row that has gone.
struct StoredRow
{
    qint64 rowId = -1;
    QVariant copied; // the value the items copy
    // The row's group in a partitioned list; for other lists the query selects a literal NULL
    // here.
    QVariant tip;
};

// Returns the first row whose key field equals key, or a default StoredRow when none does.
// Selecting NULL in place of a missing tip column keeps the result at three columns for every
// list, so value indexes 0 to 2 stay fixed.
StoredRow readRow(const QString& connection, const TorzsMember& m, const QVariant& key)
{
    const QString tip = m.partitioned ? QStringLiteral("tip") : QStringLiteral("NULL");
    QSqlQuery q = Database::exec(connection,
                                 QStringLiteral("SELECT rowid, %1, %2 FROM %3 WHERE %4 = :key")
                                     .arg(m.copiedField, tip, m.table, m.keyField),
                                 {{QStringLiteral(":key"), key}});
    StoredRow r;
    if (q.next()) {
        r.rowId = q.value(0).toLongLong();
        r.copied = q.value(1);
        r.tip = q.value(2);
    }
    return r;
}

} // namespace

namespace LookupMerge {

int CountUsers(const QString& connection, const TorzsMember& m, const QVariant& key)
{
    if (!m.usedByItems())
        return 0;
    return Database::scalar(connection,
                            QStringLiteral("SELECT COUNT(*) FROM konyv WHERE %1 = :key").arg(m.itemKeyField),
                            0, {{QStringLiteral(":key"), key}})
        .toInt();
}

// Returns the row count the UPDATE reports, so items already holding value still count; no
// statement runs for a member without an item copy.
int UpdateItemCopies(const QString& connection, const TorzsMember& m, const QVariant& oldKey,
                     const QString& value)
{
    if (!m.hasItemCopy())
        return 0;
    QSqlQuery q = Database::exec(
        connection,
        QStringLiteral("UPDATE konyv SET %1 = :value WHERE %2 = :key").arg(m.itemCopyField, m.itemKeyField),
        {{QStringLiteral(":value"), value}, {QStringLiteral(":key"), oldKey}});
    return q.numRowsAffected();
}

int MergeInto(const QString& connection, const TorzsMember& m, const QVariant& oldKey,
              const QVariant& keptKey)
{
    int moved = 0;
    // moved is captured by reference, so the count set inside the transaction is the one returned.
    Database::inTransaction(connection, [&] {
        // Read inside the transaction: another copy may have changed either row since it was chosen.
        const StoredRow kept = readRow(connection, m, keptKey);
        const StoredRow old = readRow(connection, m, oldKey);
        // The order of the checks picks the message: kept missing, then old missing, then two keys
        // resolving to one stored row.
        if (kept.rowId < 0)
            throw DbError(QStringLiteral("A választott sort időközben törölték, az összevonás elmaradt."));
        if (old.rowId < 0)
            throw DbError(QStringLiteral("Az összevonandó sort időközben törölték, az összevonás elmaradt."));
        if (kept.rowId == old.rowId)
            throw DbError(QStringLiteral("Egy sort önmagával nem lehet összevonni."));
        if (m.partitioned && kept.tip != old.tip)
            throw DbError(QStringLiteral("A két sor nem ugyanabban a listában van, nem vonhatók össze."));

        if (m.usedByItems()) {
            // A classification code is its own copy: the key as stored is what the items get.
            const bool keyIsCopy = m.itemCopyField == m.itemKeyField;
            const QVariant newKey = keyIsCopy ? kept.copied : keptKey;
            QString sets = QStringLiteral("%1 = :kept").arg(m.itemKeyField);
            QVariantMap params{{QStringLiteral(":kept"), newKey}, {QStringLiteral(":old"), oldKey}};
            if (m.hasItemCopy() && !keyIsCopy) {
                sets += QStringLiteral(", %1 = :copy").arg(m.itemCopyField);
                params.insert(QStringLiteral(":copy"), kept.copied);
            }
            QSqlQuery q = Database::exec(
                connection, QStringLiteral("UPDATE konyv SET %1 WHERE %2 = :old").arg(sets, m.itemKeyField),
                params);
            // moved is left at 0 for lists the items do not use; only the master row is deleted
            // then.
            moved = q.numRowsAffected();
        }
        QSqlQuery del =
            Database::exec(connection, QStringLiteral("DELETE FROM %1 WHERE rowid = :id").arg(m.table),
                           {{QStringLiteral(":id"), old.rowId}});
        // Deleting by rowid has to remove exactly one row; any other count throws after the items
        // were already repointed inside this same transaction.
        if (del.numRowsAffected() != 1)
            throw DbError(QStringLiteral("Az összevonandó sort időközben törölték, az összevonás elmaradt."));
    });
    return moved;
}

} // namespace LookupMerge
