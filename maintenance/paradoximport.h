#pragma once

#include "maintenance/paradox/paradoxtable.h"
#include "maintenance/progress.h"
#include "maintenance/usertalk.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Maintenance {

// The Paradox tables (*.DB, any case) of a folder, sorted by name.
QStringList ParadoxTableFiles(const QString& folder);
// A folder of the older format: Paradox tables and no database of ours yet.
bool IsParadoxFolder(const QString& folder);

// What a table brought in whole still changed: values the database cannot hold (each
// named by file, row and field) and keys given anew because an earlier row had them.
struct TableImportReport
{
    QStringList warnings;
    QString renumbered; // empty when every row kept its key
};

// Creates the table in the database open on connection, with the same (lower-case) table
// name and field names, equivalent types, the key and every row, in one transaction: on
// error nothing of it stays and false is returned with the reason. A row whose one-field
// integer key an earlier row holds gets the next free number; with any other key such a
// row stays out. Both are told in report.
bool ImportParadoxTable(const QString& connection, const ParadoxTable& table, QString* error,
                        TableImportReport* report = nullptr);

// How a run of bringing Paradox tables over ended: what came in, what did not and why, and
// the one message that closes it.
struct ImportResult
{
    enum class Outcome {
        Done,            // the folder has its database (or the offered tables went in)
        NothingToDo,     // nothing was missing, or the user wanted nothing brought over
        Failed,          // failure says why; for a folder, no new database was left
        NothingImported, // not one table could be read
        NotKept,         // the user chose to keep no new database
        TablesOnly,      // a folder without konyv: its tables came over, no catalogue
    };
    Outcome outcome = Outcome::Done;
    QString failure;
    QList<TableOutcome> tables;    // each table tried, in order
    QStringList imported;          // file names
    QStringList notImported;       // file names; the reasons are in tables
    QStringList incomplete;        // in, but something had to be left out or changed
    QStringList renumbered;        // one text per table whose keys were given anew
    bool catalogueMissing = false; // the folder holds konyv and it did not come over
    bool done() const { return outcome == Outcome::Done; }
    bool complete() const { return notImported.isEmpty() && incomplete.isEmpty() && renumbered.isEmpty(); }
};

// The error or warning a table's troubled import is told with.
QString TableTroubleText(const TableOutcome& table);
// Every table that is missing, incomplete or renumbered, each named; empty for a complete import.
QString ImportSummaryText(const ImportResult& result);
// The question whether an incomplete new database is kept.
QString KeepImportQuestion(const ImportResult& result);
// The one message closing a folder's import; empty when it is done.
QString ImportEndingText(const ImportResult& result);
// The one message closing an offer of missing tables; empty when nothing was brought over.
QString OfferEndingText(const ImportResult& result);

// Copies every Paradox table of folder into a new database written beside them, which
// becomes the folder's database only at the end: at once when every table went in whole,
// otherwise when the user, told which tables are missing or came in incomplete or changed,
// keeps it (Nem is the default answer). A code page the header does not give is asked once
// per header value. The Paradox files are only read. Done when the folder now has its database.
ImportResult ImportParadoxFolder(const QString& folder, const Progress& progress, const UserTalk& talk);

// The folder's Paradox tables include konyv, the table of the items.
bool HoldsParadoxCatalogue(const QString& folder);

// The version change's import: a folder with the catalogue is imported as
// ImportParadoxFolder does. A folder without konyv holds no catalogue; the user is asked
// whether its tables are to be brought over anyway. Done when a catalogue came over and the
// upgrade is to follow.
ImportResult ImportParadoxCatalogue(const QString& folder, const Progress& progress, const UserTalk& talk);

// The Paradox tables of folder (paths) whose table is none of databaseTables.
QStringList MissingParadoxTables(const QString& folder, const QStringList& databaseTables);

// When the folder's database lacks tables that its Paradox files hold (a table that could
// not be read at the import and was restored since), offers to bring them in, each whole.
ImportResult OfferMissingParadoxTables(const QString& folder, const Progress& progress, const UserTalk& talk);

// Where the new database is written until it is complete.
QString ImportWorkFolder(const QString& folder);

} // namespace Maintenance
