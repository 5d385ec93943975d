#pragma once

#include "maintenance/progress.h"
#include "maintenance/usertalk.h"

#include <QString>
#include <QStringList>

namespace Maintenance {

struct UpgradeResult
{
    enum class Outcome {
        Done,
        Stopped,  // a step failed: stoppedBecause tells why
        Declined, // the user kept keptField a memo rather than cut its texts
    };
    Outcome outcome = Outcome::Done;
    QString stoppedBecause;
    QString keptField;
    QStringList createdTables; // tables the catalogue needs that were made at the end
    bool done() const { return outcome == Outcome::Done; }
};

// Brings the database open on connection to the current schema: missing tables, the old
// types of az, tartalom and lista, missing konyv fields and the fills of the new ones.
// Each step first looks whether its table or field is there, so a second run changes
// nothing. Tables the catalogue needs that are still missing afterwards are created. Only the
// question before a memo's texts are cut goes to talk; how the upgrade ended is returned.
UpgradeResult UpgradeDatabase(const QString& connection, const Progress& progress, const UserTalk& talk);

// The one message telling how an upgrade that did not finish ended; empty for a finished one.
QString UpgradeEndingText(const UpgradeResult& result);

// Copies of the catalogue running on folder (the names of their lock files); empty when none.
QStringList CatalogueUsers(const QString& folder);
// The message telling that the catalogue program still works on the folder, naming the copies.
QString CatalogueRunningText(const QStringList& users);
// How an upgrade that did not finish ended.
QString UpgradeStoppedText();

} // namespace Maintenance
