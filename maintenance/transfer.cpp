/*
 * Copies a local catalogue onto an empty server database and words how that ended.
 * TransferToServer opens the local file and the server under two fixed connection names. It checks
 * the local structure with CatalogueGaps, refuses a non-empty or busy server, and asks before
 * texts are cut (overlongTexts). It then builds and fills every table inside
 * Database::createOnServer, using copyRows for the rows. Row counts taken in the local read
 * transaction are compared with the server's inside that callback; a difference throws
 * CountsDiffer, which becomes Outcome::Mismatch. TransferEndingText turns the TransferResult into
 * the one closing message.
 */
#include "maintenance/transfer.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/serveruse.h"
#include "maintenance/upgrade.h"
#include "schema/schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

using Engine::Database;
using Engine::DbError;
using Engine::Dialect::quoted;

namespace Maintenance {

namespace {

// Connection names of the local catalogue (kSource) and the server database (kTarget); the scope
// guard in TransferToServer closes both however it returns.
const QString kSource = QStringLiteral("Lerovani_Upd_forras");
const QString kTarget = QStringLiteral("Lerovani_Upd_cel");

// Rows sent in one statement: a few hundred statements for a hundred thousand items.
constexpr int kRowsPerStatement = 2000;

// Thrown from the createOnServer callback when any table's counts differ. It carries nothing,
// since the counts are already in the result; the catch in TransferToServer turns it into
// Outcome::Mismatch.
struct CountsDiffer
{
};

// The table name goes through quoted, like every identifier written into SQL in this file.
qint64 countRows(const QString& connection, const QString& table)
{
    return Database::scalar(connection, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)), 0)
        .toLongLong();
}

// The rows of table from source into target. Each statement takes many rows as one bound value, a
// JSON array that the server unpacks into the table's row type: binding every value on its own costs
// more than the copy itself.
void copyRows(const QString& source, const QString& target, const Schema::TableDef& t,
              const Progress& progress)
{
    // columns holds the quoted names for the SQL text; keys holds the bare names, which become the
    // JSON object keys that json_populate_recordset matches to the columns of the table's row
    // type.
    QStringList columns;
    QList<QString> keys;
    for (const Schema::FieldDef& f : t.fields) {
        columns.append(quoted(f.name));
        keys.append(f.name);
    }
    const QString list = columns.join(QStringLiteral(", "));
    // NULL::table names the table's row type; json_populate_recordset turns each object of the
    // bound array into such a row, and the same column list (%2) is used both for the insert and
    // the select.
    QSqlQuery insert(Database::handle(target));
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, "
                                       "CAST(? AS json))")
                            .arg(quoted(t.name), list)))
        throw DbError(Database::errorText(insert.lastError(), target));

    QSqlQuery read(Database::handle(source));
    // Forward-only: each row is read once, in order, so the driver need not keep earlier rows.
    read.setForwardOnly(true);
    // ORDER BY rowid reads the local SQLite rows in their storage order, so the server receives
    // them in that same order.
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, quoted(t.name))))
        throw DbError(Database::errorText(read.lastError(), source));

    QJsonArray pending;
    qint64 rowNumber = 0;
    // Sends the pending rows as one compact JSON text bound to the single placeholder, then
    // empties the batch; a failing statement throws DbError with the batch unsent.
    auto flush = [&] {
        insert.bindValue(0, QString::fromUtf8(QJsonDocument(pending).toJson(QJsonDocument::Compact)));
        if (!insert.exec())
            throw DbError(Database::errorText(insert.lastError(), target));
        pending = QJsonArray();
    };
    const int width = int(t.fields.size());
    while (read.next()) {
        ++rowNumber;
        QJsonObject row;
        for (int i = 0; i < width; ++i) {
            const Schema::FieldDef& f = t.fields[i];
            // A value that toStorage cannot convert is reported with table, 1-based row number and
            // field. For example, a bad field in the third row read gives rowNumber 3.
            try {
                row.insert(keys[i],
                           QJsonValue::fromVariant(Engine::toStorage(f.type, f.size, read.value(i))));
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("A(z) %1 tábla %2. sorának %3 mezője nem vihető át: %4")
                                  .arg(t.name)
                                  .arg(rowNumber)
                                  .arg(f.name, e.message()));
            }
        }
        pending.append(row);
        // A batch goes out when it holds 2000 rows, so flushes happen at multiples of 2000; the
        // status line changes only when rowNumber is a multiple of 10000 (2000 × 5), for example
        // after rows 10000 and 20000.
        if (pending.size() == kRowsPerStatement) {
            flush();
            if (rowNumber % (kRowsPerStatement * 5) == 0)
                progress.show(QStringLiteral("Áttöltés: %1 (%2 sor)").arg(t.name).arg(rowNumber));
        }
    }
    // The last, partial batch, for example the final 500 rows of 4500; an empty table sends no
    // statement at all.
    if (!pending.isEmpty())
        flush();
}

// Texts of the local database longer than their field on the server, as "table.field: n sor".
QStringList overlongTexts(const QString& source)
{
    // For every String field of every catalogue table, counts the local rows whose length exceeds
    // the field size (bound as :n); only fields with at least one such row are listed.
    QStringList out;
    for (const Schema::TableDef& t : Schema::tables())
        for (const Schema::FieldDef& f : t.fields) {
            if (f.type != Engine::FieldType::String)
                continue;
            const qint64 n = Database::scalar(source,
                                              QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > :n")
                                                  .arg(quoted(t.name), quoted(f.name)),
                                              0, {{QStringLiteral(":n"), f.size}})
                                 .toLongLong();
            if (n > 0)
                out.append(QStringLiteral("%1.%2: %3 sor (legfeljebb %4 karakter)")
                               .arg(t.name, f.name)
                               .arg(n)
                               .arg(f.size));
        }
    return out;
}

// Takes the result by value and returns it with outcome and failure set, so every early return
// keeps the counts, cut texts and left-out tables gathered so far.
TransferResult ended(TransferResult result, TransferResult::Outcome outcome, const QString& why = QString())
{
    result.outcome = outcome;
    result.failure = why;
    return result;
}

} // namespace

// Field names on both sides are lower-cased before comparing, so a local column that differs only
// in case is not a gap. A missing table is listed once by name, and its fields are not checked.
QStringList CatalogueGaps(const QString& connection)
{
    QStringList gaps;
    for (const Schema::TableDef& t : Schema::tables()) {
        if (!Database::hasTable(connection, t.name)) {
            gaps.append(t.name);
            continue;
        }
        QStringList have;
        for (const Engine::FieldInfo& f : Database::fields(connection, t.name))
            have.append(f.name.toLower());
        for (const Schema::FieldDef& f : t.fields)
            if (!have.contains(f.name.toLower()))
                gaps.append(t.name + QLatin1Char('.') + f.name);
    }
    return gaps;
}

TransferResult TransferToServer(const QString& folder, const Engine::ServerSettings& server,
                                const Progress& progress, const UserTalk& talk)
{
    TransferResult result;
    result.server = server.label();
    // Runs on every return, including early ones and those from the catches. It ends the local
    // read transaction with a rollback, since the source is only read, and closes both
    // connections.
    const auto closeAll = qScopeGuard([] {
        Database::rollback(kSource);
        Database::close(kSource);
        Database::close(kTarget);
    });
    QList<Schema::TableDef> tables = Schema::tables();
    // One step per table plus two: one after the local counts and one before the count check.
    progress.max(int(tables.size()) + 2);
    try {
        progress.show(QStringLiteral("A helyi adatbázis megnyitása"));
        Schema::openCatalogue(kSource, folder);
        const QStringList gaps = CatalogueGaps(kSource);
        if (!gaps.isEmpty())
            return ended(result, TransferResult::Outcome::Failed,
                         QStringLiteral("A helyi adatbázis nem a program mostani szerkezetű adatbázisa; "
                                        "hiányzik belőle: %1.")
                             .arg(gaps.join(QStringLiteral(", "))));
        // One read transaction: the copy and its counts see the same rows.
        Database::exec(kSource, QStringLiteral("BEGIN"));
        // Local tables that the schema does not know are reported as left out; SQLite's own
        // sqlite_ tables are ignored.
        for (const QString& name : Database::tableNames(kSource))
            if (!Schema::table(name) && !name.startsWith(QLatin1String("sqlite_")))
                result.leftOut.append(name);
        // Local counts are taken inside the same read transaction as the copy; target stays 0
        // until the check.
        for (const Schema::TableDef& t : tables)
            result.counts.append({t.name, countRows(kSource, t.name), 0});

        progress.advance();
        progress.show(QStringLiteral("A kiszolgáló adatbázisának ellenőrzése: ") + server.label());
        Database::openServer(kTarget, server);
        const QStringList present = Database::tableNames(kTarget);
        // Any table at all, catalogue or not, makes the server refuse before anything is written.
        if (!present.isEmpty())
            return ended(result, TransferResult::Outcome::Refused,
                         QStringLiteral("A kiszolgáló %1 adatbázisa nem üres (táblái: %2).")
                             .arg(server.label(), present.join(QStringLiteral(", "))));
        // use stays in scope through the copy and the count check, holding the maintenance role on
        // the server.
        Engine::ServerUse use;
        if (!use.acquire(kTarget, Engine::ServerUse::Role::Maintenance))
            return ended(result, TransferResult::Outcome::Refused,
                         QStringLiteral("A kiszolgáló %1 adatbázisát éppen egy másik program használja.")
                             .arg(server.label()));

        // The question has No as its default; declining returns before anything is created on the
        // server.
        result.cut = overlongTexts(kSource);
        if (!result.cut.isEmpty() &&
            !talk.askDefaultNo(
                QStringLiteral("A helyi adatbázis néhány szövege hosszabb, mint amit a mezője tárolhat:\r\n%1"
                               "\r\n\r\nA kiszolgálóra ezek a szövegek a mező hosszára rövidítve kerülnének, "
                               "a többlet elveszne (a helyi adatbázis nem változik).\r\nFolytatja az "
                               "áttöltést?")
                    .arg(result.cut.join(QStringLiteral("\r\n")))))
            return ended(result, TransferResult::Outcome::Declined);

        // The callback gets the connection of the database being built. All tables are created
        // first; then each is filled, indexed only after its rows are in, and has its numbering
        // moved past the copied keys.
        const bool made = Database::createOnServer(server, [&](const QString& target) {
            for (const Schema::TableDef& t : tables)
                Database::exec(target, Schema::createTableSql(t, Engine::Backend::Postgres));
            for (qsizetype i = 0; i < tables.size(); ++i) {
                const Schema::TableDef& t = tables[i];
                progress.advance();
                progress.show(
                    QStringLiteral("Áttöltés: %1 (%2 sor)").arg(t.name).arg(result.counts[i].source));
                copyRows(kSource, target, t, progress);
                Schema::createIndexes(target, t);
                Database::moveNumberingPastKeys(target, t.name);
            }
            progress.advance();
            progress.show(QStringLiteral("Sorok számának ellenőrzése"));
            bool same = true;
            // Every table is recounted even after a difference, so the Mismatch message can show
            // every pair.
            for (TableCount& c : result.counts) {
                c.target = countRows(target, c.table);
                same = same && c.target == c.source;
            }
            if (!same)
                throw CountsDiffer();
        });
        // A false return from createOnServer is reported as a catalogue made meanwhile in the
        // server database.
        if (!made)
            return ended(result, TransferResult::Outcome::Refused,
                         QStringLiteral("A kiszolgáló %1 adatbázisában időközben katalógus készült.")
                             .arg(server.label()));
    } catch (const CountsDiffer&) {
        return ended(result, TransferResult::Outcome::Mismatch);
    } catch (const DbError& e) {
        return ended(result, TransferResult::Outcome::Failed, e.message());
    }
    // The server's statistics and visibility map, which its own cleaning would make in a while: without
    // them the first views would sort instead of reading their indexes. The rows are in either way.
    try {
        // Any error here is swallowed: the copy has already succeeded, so the result stays Done.
        Database::openServer(kTarget, server);
        Database::exec(kTarget, QStringLiteral("VACUUM ANALYZE"));
    } catch (const DbError&) {
    }
    Database::close(kTarget);
    result.outcome = TransferResult::Outcome::Done;
    return result;
}

// The count lines show both sides only for Mismatch and mark each table that differs. For example,
// 120 local and 118 server rows give "  konyv: helyi 120, kiszolgáló 118  <- eltér"; other
// outcomes show only the local count.
QString TransferEndingText(const TransferResult& result)
{
    QStringList counts;
    for (const TableCount& c : result.counts)
        counts.append(result.outcome == TransferResult::Outcome::Mismatch
                          ? QStringLiteral("  %1: helyi %2, kiszolgáló %3%4")
                                .arg(c.table)
                                .arg(c.source)
                                .arg(c.target)
                                .arg(c.source == c.target ? QString() : QStringLiteral("  <- eltér"))
                          : QStringLiteral("  %1: %2 sor").arg(c.table).arg(c.source));
    const QString untouched = QStringLiteral("A kiszolgáló adatbázisa nem változott, a helyi adatbázis sem.");
    switch (result.outcome) {
    case TransferResult::Outcome::Done: {
        QString text = QStringLiteral("Az áttöltés kész: a helyi katalógus minden sora átkerült a kiszolgáló "
                                      "%1 adatbázisába, a sorok száma minden táblában egyezik.\r\n\r\n%2")
                           .arg(result.server, counts.join(QStringLiteral("\r\n")));
        // Cut texts and left-out tables are appended only to the Done message, after the counts.
        if (!result.cut.isEmpty())
            text += QStringLiteral("\r\n\r\nA mező hosszára rövidített szövegek:\r\n") +
                    result.cut.join(QStringLiteral("\r\n"));
        if (!result.leftOut.isEmpty())
            text += QStringLiteral("\r\n\r\nEzek a táblák nem a katalógus részei, nem kerültek át: ") +
                    result.leftOut.join(QStringLiteral(", "));
        return text;
    }
    case TransferResult::Outcome::Refused:
        return result.failure +
               QStringLiteral("\r\nAz áttöltéshez üres adatbázis kell a kiszolgálón; az áttöltés nem történt "
                              "meg, a program a kiszolgáló adatbázisát nem módosította.");
    case TransferResult::Outcome::Declined:
        return QStringLiteral("Az áttöltés az Ön kérésére nem történt meg. ") + untouched;
    case TransferResult::Outcome::Mismatch:
        return QStringLiteral("Az áttöltés nem sikerült: a másolat sorainak száma nem egyezett a helyi "
                              "adatbázisével, ezért a program visszavonta.\r\n\r\n%1\r\n\r\n%2")
            .arg(counts.join(QStringLiteral("\r\n")), untouched);
    case TransferResult::Outcome::Failed:
        return result.failure + QStringLiteral("\r\n\r\nAz áttöltés nem történt meg. ") + untouched;
    }
    // Reached only for an outcome value outside the enum.
    return QString();
}

} // namespace Maintenance
