/*
 * Derives the next sorszam and az from the current maxima in konyv, fills a new item row with its
 * starting values, and raises the settings counter. maxPlusOne serves both numbering functions.
 * FillNewItem reads the next sorszam through the item's own connection, so it sees the rows
 * already stored there.
 */
#include "catalog/core/items.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QDate>

namespace {

// A table with no matching rows has a NULL maximum, which gives 1, and a maximum of 41 gives 42. A
// value that does not convert to int throws, so numbering never silently restarts at 1.
int maxPlusOne(const QString& connection, const QString& sql, const QVariantMap& params = {})
{
    const QVariant v = Engine::Database::scalar(connection, sql, {}, params);
    if (!v.isValid() || v.isNull())
        return 1;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw Engine::DbError(QStringLiteral("'%1' nem érvényes egész szám.").arg(v.toString()));
    return n + 1;
}

} // namespace

int NextSorszam(const QString& connection, int kind)
{
    return maxPlusOne(connection, QStringLiteral("SELECT MAX(sorszam) FROM konyv WHERE tipus = :kind"),
                      {{QStringLiteral("kind"), kind}});
}

int NextAz(const QString& connection)
{
    return maxPlusOne(connection, QStringLiteral("SELECT MAX(az) FROM konyv"));
}

void FillNewItem(Engine::Table& item, int kind, const QString& azonosito)
{
    item.setValue(QStringLiteral("azonosito"), azonosito);
    item.setValue(QStringLiteral("sorszam"), NextSorszam(item.connectionName(), kind));
    item.setValue(QStringLiteral("tipus"), kind);
    for (const char* f : {"kiado", "kiadas", "targykor"})
        item.setValue(QString::fromLatin1(f), 0);
    item.setValue(QStringLiteral("polcon"), true);
    for (const char* f : {"prgtipus", "mufaj", "minoseg"})
        item.setValue(QString::fromLatin1(f), 0);
    item.setValue(QStringLiteral("kotetszam"), 1);
    for (const char* f : {"ar", "sorozat", "polc", "kolcsonzes"})
        item.setValue(QString::fromLatin1(f), 0);
    item.setValue(QStringLiteral("dat_beszerzes"), QDate::currentDate());
}

// The result is false both when beallit has no row and when the stored counter already equals or
// exceeds counter.
bool WriteCounterBack(const QString& connection, int counter)
{
    // The settings row is the first one; a counter another copy has raised further stays.
    return Engine::Database::exec(
               connection,
               QStringLiteral("UPDATE beallit SET leltszam = :n WHERE beallit = "
                              "(SELECT MIN(beallit) FROM beallit) AND COALESCE(leltszam, 0) < :m"),
               {{QStringLiteral("n"), counter}, {QStringLiteral("m"), counter}})
               .numRowsAffected() > 0;
}
