#pragma once

#include <QString>

// A plain row copy of every table of a local catalogue into a server catalogue made by
// Schema::ensureServerDatabase, for the benchmarks: the server's own starting rows are replaced, the
// numbering of AUTOINC columns moved past the copied keys. One transaction. Throws Engine::DbError.
// Returns the number of rows copied.
qint64 CopyCatalogueRows(const QString& fromConnection, const QString& toServerConnection);
