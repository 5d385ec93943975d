#pragma once

#include "engine/dberror.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Lending and taking back. Each is one write transaction over the item's row and its loan
// record, and each judges the item as it is stored at that moment, not as a window last saw it.

// Longest borrower name the item and the loan record keep.
constexpr int kBorrowerLength = 50;

QString AlreadyLentText(); // "Ez a tétel már ki lett adva."
QString NotLentText();     // "Ez a tétel nincs kölcsönadva"

// The item is not in the state the lending or the take back needs (another copy changed it): no
// retry can help, unlike a refused write.
class LoanStateError : public Engine::DbError
{
public:
    using Engine::DbError::DbError;
};

// Lends item az to borrower (cut to kBorrowerLength) on today and opens a loan record for it.
// periodDays 0: the item gets polcon, kolcsonadva and datum only. periodDays > 0: it also gets
// dat_kiadva, dat_visszakell (today + periodDays) and the loan record's key in kolcsonzes.
// Gives the loan record's key. Throws LoanStateError with AlreadyLentText() when the item is lent,
// Engine::DbError otherwise.
int LendItem(const QString& connection, int az, const QString& borrower, const QDate& today, int periodDays);

// Puts item az back on the shelf and closes its open loan record on today. A loan that had a due
// date also sets dat_vissza and clears dat_visszakell. Throws LoanStateError with NotLentText()
// when the item is on the shelf, Engine::DbError otherwise.
void TakeBackItem(const QString& connection, int az, const QDate& today);

// Every borrower name of the loan history and of the items lent now, each once, in Hungarian order.
QStringList KnownBorrowers(const QString& connection);
