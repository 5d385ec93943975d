/*
 * Copies catalogue rows from one connection into the tables that already exist on a server
 * connection, and adds extra indexes there. CopyCatalogueRows works inside one server transaction.
 * For each table found on both sides, ignoring letter case, it empties the target, reads the
 * shared columns forward-only and inserts them in multi-row batches, then moves serial sequences
 * past the copied maximum. VACUUM ANALYZE follows outside that transaction. AddRowIdToIndexes is
 * called on its own, and it adds a rowid-extended copy of each named index. SQL failures surface
 * as Engine::DbError.
 */
#include "bench/server/servercopy.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

using Engine::Database;
using Engine::Dialect::quoted;

namespace {

// Rows per INSERT: far below the server's limit of parameters per statement.
constexpr int kBatchRows = 200;

// Turns a failed exec into a DbError that carries the connection's error text.
void run(QSqlQuery& q, const QString& connection)
{
    if (!q.exec())
        throw Engine::DbError(Database::errorText(q.lastError(), connection));
}

// The columns are those present on both sides, in source order, using the target's spelling. When
// there are none, the target is left as it is and 0 is returned.
qint64 copyTable(const QString& from, const QString& to, const QString& table)
{
    QStringList columns;
    const QList<Engine::FieldInfo> target = Database::fields(to, table);
    for (const Engine::FieldInfo& f : Database::fields(from, table))
        for (const Engine::FieldInfo& t : target)
            if (t.name.compare(f.name, Qt::CaseInsensitive) == 0)
                columns.append(t.name);
    if (columns.isEmpty())
        return 0;
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns.append(quoted(c));
    const QString list = quotedColumns.join(QStringLiteral(", "));
    // One placeholder group per row; for three columns this is "(?, ?, ?)".
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QLatin1Char(')');

    // The target is emptied first, so a repeated copy does not add the rows twice.
    Database::exec(to, QStringLiteral("DELETE FROM %1").arg(quoted(table)));
    QSqlQuery read(Database::handle(from));
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(list, quoted(table))))
        throw Engine::DbError(Database::errorText(read.lastError(), from));

    qint64 copied = 0;
    QList<QVariantList> batch;
    // Each flush builds one INSERT with one placeholder group per buffered row. The values are
    // bound row by row, then column by column, matching the group order; 200 rows of 3 columns
    // bind 600 values.
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        QSqlQuery write(Database::handle(to));
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(quoted(table), list, QStringList(batch.size(), row).join(QStringLiteral(", ")));
        if (!write.prepare(sql))
            throw Engine::DbError(Database::errorText(write.lastError(), to));
        for (const QVariantList& values : batch)
            for (const QVariant& v : values)
                write.addBindValue(v);
        run(write, to);
        copied += batch.size();
        batch.clear();
    };
    while (read.next()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values.append(read.value(i));
        batch.append(values);
        if (batch.size() == kBatchRows)
            flush();
    }
    // This writes the last, partly filled batch; the early return in flush skips an empty one.
    flush();
    // Each serial sequence is set to the copied maximum, so later inserts continue after it. WHERE
    // m IS NOT NULL skips empty tables, where MAX is null.
    for (const Engine::FieldInfo& f : target)
        if (f.type == Engine::FieldType::AutoInc)
            Database::exec(to,
                           QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :f), m) FROM (SELECT "
                                          "MAX(%1) AS m FROM %2) AS k WHERE m IS NOT NULL")
                               .arg(quoted(f.name), quoted(table)),
                           {{QStringLiteral("t"), table}, {QStringLiteral("f"), f.name}});
    return copied;
}

} // namespace

qint64 CopyCatalogueRows(const QString& fromConnection, const QString& toServerConnection)
{
    qint64 rows = 0;
    const QStringList serverTables = Database::tableNames(toServerConnection);
    Database::inTransaction(toServerConnection, [&] {
        for (const QString& table : Database::tableNames(fromConnection))
            if (serverTables.contains(table, Qt::CaseInsensitive))
                rows += copyTable(fromConnection, toServerConnection, table.toLower());
    });
    // As the server's own cleaning would do in a while: index-only scans need the visibility map.
    Database::exec(toServerConnection, QStringLiteral("VACUUM ANALYZE"));
    return rows;
}

void AddRowIdToIndexes(const QString& serverConnection)
{
    for (const QString& table : Database::tableNames(serverConnection))
        for (const Engine::IndexInfo& index : Database::indexes(serverConnection, table)) {
            // Unnamed indexes and those that already contain rowid are skipped.
            if (index.name.isEmpty() || index.fields.contains(QStringLiteral("rowid")))
                continue;
            QStringList fields;
            for (const QString& f : index.fields)
                fields.append(quoted(f));
            fields.append(QStringLiteral("rowid"));
            // The new index is named table__index__rowid and holds the original fields followed by
            // rowid.
            Database::exec(serverConnection, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                                 .arg(quoted(table + QStringLiteral("__") + index.name +
                                                             QStringLiteral("__rowid")),
                                                      quoted(table), fields.join(QStringLiteral(", "))));
        }
    Database::exec(serverConnection, QStringLiteral("VACUUM ANALYZE"));
}
