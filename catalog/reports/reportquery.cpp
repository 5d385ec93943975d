/*
 * Prepares a report statement on the catalogue connection, binds its named parameters and executes
 * it. A failure to prepare or to execute becomes an Engine::DbError carrying the connection's
 * error text.
 */
#include "catalog/reports/reportquery.h"

#include "catalog/ui/beall.h"
#include "engine/database.h"
#include "engine/dberror.h"

#include <QSqlError>

namespace Reports {

QSqlQuery openReportQuery(const QString& sql, const QVariantMap& params)
{
    const QString conn = CatalogConnection();
    QSqlQuery q(Engine::Database::handle(conn));
    q.setForwardOnly(true);
    if (!q.prepare(Engine::Database::translate(conn, sql)))
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), conn));
    // Each map key becomes a named placeholder with a leading colon, so the key "year" binds
    // :year.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), conn));
    return q;
}

} // namespace Reports
