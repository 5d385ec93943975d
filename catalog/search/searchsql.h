#pragma once

#include <QString>
#include <QStringList>

// The detailed search's SQL, and an equivalent condition that finds the same rows faster.

// The fourteen fields searched, in the order of the condition.
const QStringList& SearchFields();

// The search text upper-cased with "%" around it, as an SQL string literal.
QString SearchPattern(const QString& text);

// The four lines of the search: SELECT, FROM, the condition, ORDER BY.
QString SearchSql(const QString& text);

// "(tipus=3)"
QString KindFilter(int kind);

// The rows of the kind that SearchSql finds, as a filter on konyv: the kind narrows the scan
// through the (tipus, ...) indexes, and on an SQLite connection a quicker twin of upper() does
// the upper-casing. On a server the condition is written for PostgreSQL (the same rows); otherwise
// it uses upper() itself.
QString FastSearchFilter(const QString& connection, const QString& text, int kind);

// Registers the quick upper-casing on the connection; false when it is not an SQLite one.
bool RegisterSearchFunctions(const QString& connection);
