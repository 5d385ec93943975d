#pragma once

// Damaged copies of Paradox tables, and a run of the import over one of them in a child
// process that is stopped when it takes too long: shared by the tests and bench/paradox.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ParadoxMutation {

struct Mutation
{
    QString name;  // what was done, for the report
    QByteArray db; // the damaged .DB
    QByteArray mb; // the .MB beside it; null: none
};

// Cuts, bytes of the header and of the data blocks set to 00, FF, 80, 7F, the mark of an
// encrypted table, huge counts and lengths in the header, the block headers and the blob
// pointers; then `randomCount` random changes drawn from `seed`. The same input gives the
// same list.
QList<Mutation> mutations(const QByteArray& db, const QByteArray& mb, int randomCount, quint32 seed);

enum class Outcome { Read, Refused, Crashed, TimedOut, NotRun };

struct ProbeResult
{
    Outcome outcome = Outcome::NotRun;
    QString output; // what the child printed
};

// Writes the mutation as <folder>/X.DB (and X.MB), then imports it by running `probe`
// (the paradox_probe program) on it; a child still running after timeoutMs is killed.
ProbeResult runProbe(const QString& probe, const QString& folder, const Mutation& m, int timeoutMs);

QString outcomeName(Outcome outcome);

} // namespace ParadoxMutation
