#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

namespace Reports {

// Runs a report's statement on the catalogue connection, read once from the first row to the last
// (forward only, so a large catalogue is not held in memory twice). Throws Engine::DbError.
QSqlQuery openReportQuery(const QString& sql, const QVariantMap& params = {});

} // namespace Reports
