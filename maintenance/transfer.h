#pragma once

#include "engine/server.h"
#include "maintenance/progress.h"
#include "maintenance/usertalk.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Maintenance {

struct TableCount
{
    QString table;
    qint64 source = 0; // rows in the local catalogue
    qint64 target = 0; // rows on the server after the copy
};

// How a transfer of a local catalogue onto a server ended.
struct TransferResult
{
    enum class Outcome {
        Done,     // every row is on the server, every table's count matched
        Refused,  // the server database is not empty (or in use): nothing was written
        Declined, // the user did not want texts cut to their field's length
        Mismatch, // a table's count differed after the copy: it was rolled back
        Failed,   // failure says why; nothing stayed on the server
    };
    Outcome outcome = Outcome::Failed;
    QString failure;
    QString server; // the server's label, for the messages
    QList<TableCount> counts;
    QStringList cut;     // "konyv.cim: 2 sor": texts cut to their field's length
    QStringList leftOut; // tables of the local database that are not the catalogue's
    bool done() const { return outcome == Outcome::Done; }
};

// What the catalogue has that the local database open on connection lacks ("konyv.sorszam",
// "kolcson"); empty when it can be copied as it is.
QStringList CatalogueGaps(const QString& connection);

// Copies every row of every catalogue table of the local catalogue in folder into an empty
// database of server: the catalogue is built there and filled in one server transaction, keys kept,
// numbering moved past the copied keys, then the row counts of every table compared before the
// commit. A database that holds any table is refused untouched; any failure leaves nothing on the
// server. The local database is only read, in one read transaction. Texts longer than their field
// are cut only when the user agrees (talk, No being the default).
TransferResult TransferToServer(const QString& folder, const Engine::ServerSettings& server,
                                const Progress& progress, const UserTalk& talk);

// The one message closing a transfer.
QString TransferEndingText(const TransferResult& result);

} // namespace Maintenance
