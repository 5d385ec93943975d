#pragma once

#include "maintenance/progress.h"
#include "maintenance/usertalk.h"

#include <QString>
#include <QStringList>

namespace Maintenance {

// Brings the database open on connection to the current schema: missing tables, the old
// types of az, tartalom and lista, missing konyv fields and the fills of the new ones.
// Each step first looks whether its table or field is there, so a second run changes
// nothing. Tables the catalogue needs that are still missing afterwards are created. False
// when the upgrade had to stop; then talk has told the user why and that it stopped.
bool UpgradeDatabase(const QString& connection, const Progress& progress, const UserTalk& talk);

// Copies of the catalogue running on folder (the names of their lock files); empty when none.
QStringList CatalogueUsers(const QString& folder);
// The message telling that the catalogue program still works on the folder, naming the copies.
QString CatalogueRunningText(const QStringList& users);
// How an upgrade that did not finish ended.
QString UpgradeStoppedText();

} // namespace Maintenance
