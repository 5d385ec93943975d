/*
 * Lends and takes back items by rewriting the item's lending fields in konyv and opening or
 * closing its record in kolcson, each inside a single Database::inTransaction call. Both first
 * read the stored polcon through readItem and throw LoanStateError when the item is not in the
 * needed state, so the check and the writes see the same row. KnownBorrowers merges borrower names
 * from both tables.
 */
#include "catalog/core/lending.h"

#include "engine/database.h"
#include "engine/dberror.h"

#include <QSqlQuery>
#include <QVariant>

using Engine::Database;
using Engine::DbError;

namespace {

QString iso(const QDate& d)
{
    // Dates are bound as ISO yyyy-MM-dd text in both tables.
    return d.toString(Qt::ISODate);
}

struct StoredItem
{
    QVariant polcon;
    QVariant due;
};

// Read inside the caller's write transaction, so no other copy can change it before the update.
StoredItem readItem(const QString& connection, int az)
{
    QSqlQuery q =
        Database::exec(connection, QStringLiteral("SELECT polcon, dat_visszakell FROM konyv WHERE az = :az"),
                       {{QStringLiteral(":az"), az}});
    // A missing row means the item was deleted after it was chosen. This throws a plain DbError,
    // not a LoanStateError.
    if (!q.next())
        throw DbError(QStringLiteral("A kiválasztott tételt időközben törölték."));
    return {q.value(0), q.value(1)};
}

// A null polcon counts as neither lent nor on the shelf.
bool isLent(const QVariant& polcon)
{
    return !polcon.isNull() && polcon.toInt() == 0;
}

bool isOnShelf(const QVariant& polcon)
{
    return !polcon.isNull() && polcon.toInt() != 0;
}

} // namespace

QString AlreadyLentText()
{
    return QStringLiteral("Ez a tétel már ki lett adva.");
}

QString NotLentText()
{
    return QStringLiteral("Ez a tétel nincs kölcsönadva");
}

int LendItem(const QString& connection, int az, const QString& borrower, const QDate& today, int periodDays)
{
    // No name is an empty name, as the item field has always stored it.
    const QString name = borrower.isNull() ? QStringLiteral("") : borrower.left(kBorrowerLength);
    // A positive period adds that many days to today. Zero or a negative period binds NULL, so the
    // loan record gets no visszakell.
    const QVariant due = periodDays > 0 ? QVariant(iso(today.addDays(periodDays))) : QVariant();
    int key = 0;
    Database::inTransaction(connection, [&] {
        // The check reads the stored row inside the transaction, so two copies lending the same
        // item cannot both pass it.
        if (isLent(readItem(connection, az).polcon))
            throw LoanStateError(AlreadyLentText());
        const QVariantMap item{{QStringLiteral(":az"), az}, {QStringLiteral(":today"), iso(today)}};
        // A record left open by a change made outside the lending (the free SQL window, say) ends
        // here, so an item never has two open loans.
        Database::exec(
            connection,
            QStringLiteral("UPDATE kolcson SET vissza = :today WHERE tetel = :az AND vissza IS NULL"), item);
        QVariantMap loan = item;
        loan.insert(QStringLiteral(":nev"), name);
        loan.insert(QStringLiteral(":due"), due);
        // The value this returns is the loan record's key that LendItem hands back.
        key = Database::insert(connection,
                               QStringLiteral("INSERT INTO kolcson (tetel, nev, kiadva, visszakell) "
                                              "VALUES (:az, :nev, :today, :due)"),
                               loan, QStringLiteral("kolcsonzes"))
                  .toInt();
        // Only a loan with a due date records dat_kiadva, dat_visszakell and the loan key on the
        // item. The other branch removes :due, so its map holds only the placeholders its query
        // names.
        if (periodDays > 0) {
            loan.insert(QStringLiteral(":key"), key);
            Database::exec(connection,
                           QStringLiteral("UPDATE konyv SET polcon = 0, kolcsonadva = :nev, datum = :today, "
                                          "dat_kiadva = :today, dat_visszakell = :due, kolcsonzes = :key "
                                          "WHERE az = :az"),
                           loan);
        } else {
            loan.remove(QStringLiteral(":due"));
            Database::exec(connection,
                           QStringLiteral("UPDATE konyv SET polcon = 0, kolcsonadva = :nev, datum = :today "
                                          "WHERE az = :az"),
                           loan);
        }
    });
    return key;
}

void TakeBackItem(const QString& connection, int az, const QDate& today)
{
    Database::inTransaction(connection, [&] {
        const StoredItem stored = readItem(connection, az);
        // A null polcon is not "on the shelf", so such an item can still be taken back and ends
        // with polcon 1.
        if (isOnShelf(stored.polcon))
            throw LoanStateError(NotLentText());
        const QVariantMap item{{QStringLiteral(":az"), az}, {QStringLiteral(":today"), iso(today)}};
        // The stored due date decides what is reset: a loan without one never set dat_visszakell,
        // so dat_vissza is left untouched.
        if (!stored.due.isNull())
            Database::exec(connection,
                           QStringLiteral("UPDATE konyv SET polcon = 1, kolcsonadva = NULL, datum = NULL, "
                                          "dat_vissza = :today, dat_visszakell = NULL WHERE az = :az"),
                           item);
        else
            Database::exec(
                connection,
                QStringLiteral(
                    "UPDATE konyv SET polcon = 1, kolcsonadva = NULL, datum = NULL WHERE az = :az"),
                {{QStringLiteral(":az"), az}});
        // Every open record of the item is closed, not only the one LendItem opened.
        Database::exec(
            connection,
            QStringLiteral("UPDATE kolcson SET vissza = :today WHERE tetel = :az AND vissza IS NULL"), item);
    });
}

QStringList KnownBorrowers(const QString& connection)
{
    // UNION drops duplicates and ORDER BY 1 sorts them. Blank, whitespace-only and NULL names are
    // left out, because for those trim(...) <> '' is not true.
    QSqlQuery q = Database::exec(
        connection, QStringLiteral("SELECT nev FROM kolcson WHERE trim(nev) <> '' "
                                   "UNION SELECT kolcsonadva FROM konyv WHERE trim(kolcsonadva) <> '' "
                                   "ORDER BY 1"));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}
