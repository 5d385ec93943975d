#pragma once

#include "engine/database.h"

#include <QHash>

// What the database connections do differently on a PostgreSQL server.
namespace Engine::ServerDb {

// The server connections by name. Connections are opened on the threads that use them (a backup
// works on a thread of its own), so these are guarded.
void remember(const QString& name, const ServerSettings& server);
void forget(const QString& name);
bool isServerConnection(const QString& name);
void setRenewal(const QString& name, const QString& sql, const QString& refusedText);
ServerSettings serverOf(const QString& name);

QStringList tableNames(const QString& name);
QList<FieldInfo> fields(const QString& name, const QString& table);
QStringList primaryKey(const QString& name, const QString& table);
QList<IndexInfo> indexes(const QString& name, const QString& table);
QStringList ownIndexNames(const QString& name, const QString& table); // not those of keys
void begin(const QString& name);
bool isReadOnly(const QString& name);
// A failure that broke the connection to the server is noted; the next use of the connection
// opens it again, so that the user can try once more without starting the program again.
void noteFailure(const QString& name, const QSqlError& e);
void reconnectIfBroken(const QString& name);

} // namespace Engine::ServerDb
