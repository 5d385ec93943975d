#pragma once

#include "maintenance/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Maintenance {

struct RebuildFailure
{
    QString table;   // with ".DB", as the user knows it
    QString message; // the engine's message
};

struct RebuildResult
{
    QStringList users; // catalogue copies that run on the catalogue: nothing was done
    QList<RebuildFailure> failed;
    bool done() const { return users.isEmpty() && failed.isEmpty(); }
};

// Drops and recreates every index of the twelve catalogue tables, each table in one
// transaction, so a table has either its old or its new indexes whatever happens meanwhile.
// While a catalogue copy runs on the folder (or is connected to the server catalogue of connection;
// folder is then empty) nothing is done; a table whose indexes cannot be
// built keeps its old ones and the next table follows.
RebuildResult RebuildIndexes(const QString& connection, const QString& folder, const Progress& progress);

// The one message telling how a rebuild that was not done ended.
QString RebuildEndingText(const RebuildResult& result);

// Runs after each index a table gets, inside its transaction; a test stops a rebuild there.
void setRebuildIndexHook(std::function<void(const QString& table, const QString& index)> hook);

} // namespace Maintenance
