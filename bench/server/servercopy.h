#pragma once

#include <QString>

// A plain row copy of every table of a local catalogue into a server catalogue made by
// Schema::ensureServerDatabase, for the benchmarks: the server's own starting rows are replaced, the
// numbering of AUTOINC columns moved past the copied keys. One transaction. Throws Engine::DbError.
// Returns the number of rows copied.
qint64 CopyCatalogueRows(const QString& fromConnection, const QString& toServerConnection);

// The cursor orders by an index's fields and then the hidden row key; with the key as the index's
// last column the server reads the rows in order from the index instead of sorting them (by the ICU
// collation, which is slow). Adds such a twin to every named index. Throws Engine::DbError.
void AddRowIdToIndexes(const QString& serverConnection);
