#pragma once

#include "catalog/masterdata/torzsmembers.h"

#include <QString>
#include <QVariant>

// Keeps the items in step with a master list whose rows are renamed, merged or deleted. Values are
// always bound; every function throws Engine::DbError with a text for the user.
namespace LookupMerge {

// The items whose key field holds key; 0 for a list whose rows the items hold no key of.
int CountUsers(const QString& connection, const TorzsMember& m, const QVariant& key);

// Writes value, the row's new copiedField, into the copy of every item that uses oldKey (for a
// classification code the items move to the new code). Runs inside the caller's write
// transaction, the one that changes the master row itself. Returns the number of items changed.
int UpdateItemCopies(const QString& connection, const TorzsMember& m, const QVariant& oldKey,
                     const QString& value);

// Points every item of oldKey to keptKey, with keptKey's copy, and deletes oldKey's row, in one
// write transaction: a statement that fails leaves everything as it was. Both rows must still
// exist and, in a partitioned list, belong to one group. Returns the number of items moved.
int MergeInto(const QString& connection, const TorzsMember& m, const QVariant& oldKey,
              const QVariant& keptKey);

} // namespace LookupMerge
