/*
 * Brings an old konyv catalogue up to the current schema on an open connection, one idempotent
 * step at a time, so a rerun resumes where a stop left off. UpgradeDatabase first lists the tables
 * and creates the basic lookup tables that are absent. It then inspects konyv's fields: it queues
 * type changes on a TParadoxChange, asking the user before a memo is shortened, numbers sorszam,
 * and adds each missing field from kFieldSteps. It finishes with the loan history and a sweep for
 * any other missing table. Most statements run through silently, so only listing, field
 * inspection, the tipus row, numbering and the final sweep can stop the run. The ending texts and
 * the report of other users of the folder are composed here too.
 */
#include "maintenance/upgrade.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/folderuse.h"
#include "maintenance/paradoxchange.h"
#include "schema/schema.h"

#include <initializer_list>

using Engine::Database;
using Engine::DbError;
using Engine::FieldInfo;
using Engine::FieldType;

namespace Maintenance {

namespace {

// Joins the pieces, each read as UTF-8, with a newline; {"a", "b"} becomes "a\nb".
QString lines(std::initializer_list<const char*> text)
{
    QStringList out;
    for (const char* line : text)
        out.append(QString::fromUtf8(line));
    return out.join(QLatin1Char('\n'));
}

// The upgrade's statements run one by one; a failing one is passed over without a word.
void silently(const QString& connection, const QString& sql)
{
    // Only DbError is swallowed; any other exception still leaves the upgrade.
    try {
        Database::exec(connection, sql);
    } catch (const DbError&) {
    }
}

struct FieldStep
{
    const char* field; // as the upper-case field list holds it
    // A step with a single ALTER TABLE leaves the second slot null, which the loop in
    // UpgradeDatabase skips.
    const char* statements[2];
};

// Steps 7 to 30 after sorszam; each runs only when its field is missing.
const FieldStep kFieldSteps[] = {
    {"KIADO_NEV",
     {"ALTER TABLE konyv ADD kiado_nev CHAR(50);",
      "UPDATE konyv SET kiado_nev = (SELECT kiado_nev FROM kiado WHERE kiado.kiado = konyv.kiado);"}},
    {"POLC_NEV",
     {"ALTER TABLE konyv ADD polc_nev CHAR(50);",
      "UPDATE konyv SET polc_nev = (SELECT polc_nev FROM polc WHERE polc.polc = konyv.polc);"}},
    {"TARGYKOR_NEV",
     {"ALTER TABLE konyv ADD targykor_nev CHAR(50);",
      "UPDATE konyv SET targykor_nev = (SELECT targykor_nev FROM targykor WHERE targykor.targykor = "
      "konyv.targykor);"}},
    {"PRGTIPUS_NEV",
     {"ALTER TABLE konyv ADD prgtipus_nev CHAR(50);",
      "UPDATE konyv SET prgtipus_nev = (SELECT prgtipus_nev FROM prgtipus WHERE prgtipus.prgtipus = "
      "konyv.prgtipus);"}},
    {"MUFAJ_NEV",
     {"ALTER TABLE konyv ADD mufaj_nev CHAR(50);",
      "UPDATE konyv SET mufaj_nev = (SELECT mufaj_nev FROM mufaj WHERE mufaj.mufaj = konyv.mufaj);"}},
    {"MINOSEG_NEV",
     {"ALTER TABLE konyv ADD minoseg_nev CHAR(50);", "UPDATE konyv SET minoseg_nev = (SELECT minoseg_nev "
                                                     "FROM minoseg WHERE minoseg.minoseg = konyv.minoseg);"}},
    {"SOROZAT_NEV",
     {"ALTER TABLE konyv ADD sorozat_nev CHAR(50);", "UPDATE konyv SET sorozat_nev = (SELECT sorozat_nev "
                                                     "FROM sorozat WHERE sorozat.sorozat = konyv.sorozat);"}},
    {"DAT_SELEJT", {"ALTER TABLE konyv ADD dat_selejt DATE;"}},
    {"TOROLVE", {"ALTER TABLE konyv ADD torolve CHAR(1);", "UPDATE konyv SET torolve = 'N';"}},
    {"DAT_BESZERZES", {"ALTER TABLE konyv ADD dat_beszerzes DATE;"}},
    {"SZAKJEL", {"ALTER TABLE konyv ADD szakjel CHAR(10);"}},
    {"KOLCSONZES", {"ALTER TABLE konyv ADD kolcsonzes INT;"}},
    {"POLC", {"ALTER TABLE konyv ADD polc INT;"}},
    {"DAT_KIADVA", {"ALTER TABLE konyv ADD dat_kiadva DATE;"}},
    {"DAT_VISSZAKELL", {"ALTER TABLE konyv ADD dat_visszakell DATE;"}},
    {"DAT_VISSZA", {"ALTER TABLE konyv ADD dat_vissza DATE;"}},
    {"UGYFEL", {"ALTER TABLE konyv ADD ugyfel INT;"}},
    {"ISBN", {"ALTER TABLE konyv ADD isbn CHAR(20);"}},
    {"ALCIM", {"ALTER TABLE konyv ADD alcim CHAR(128);"}},
    {"SZERKESZTO", {"ALTER TABLE konyv ADD szerkeszto CHAR(255);"}},
    {"AR", {"ALTER TABLE konyv ADD ar FLOAT;", "UPDATE konyv SET ar=0;"}},
    {"SOROZAT", {"ALTER TABLE konyv ADD sorozat INT;", "UPDATE konyv SET sorozat=0;"}},
    {"SZOVEG", {"ALTER TABLE konyv ADD szoveg CHAR(255);"}},
};

// Rerunning is enough because every step first checks whether its table or field already exists.
QString stoppedText()
{
    return QStringLiteral("A verzióváltás nem fejeződött be. Az addig elvégzett lépések megmaradtak; a "
                          "Verzióváltás gomb újbóli megnyomása folytatja a többit.");
}

// Only the outcome and the reason are set; every other field keeps its default.
UpgradeResult stopped(const QString& why)
{
    UpgradeResult result;
    result.outcome = UpgradeResult::Outcome::Stopped;
    result.stoppedBecause = why;
    return result;
}

// Tables the catalogue needs that no step made: an old or imported database may lack lookup
// tables the steps take for granted. Made with key and indexes, all in one transaction.
UpgradeResult createMissingTables(const QString& connection, const Progress& progress)
{
    // When nothing is missing, a default-built result goes back with no created tables listed.
    const QStringList missing = Schema::missingTables(connection);
    if (missing.isEmpty())
        return {};
    const QString names = missing.join(QStringLiteral(", "));
    progress.show(QStringLiteral("Hiányzó táblák létrehozása: ") + names);
    try {
        // A DbError from any table lands in the one catch, which names every missing table, not
        // just the failing one.
        Database::inTransaction(connection, [&] {
            for (const QString& name : missing) {
                // Dereferenced unchecked, so every name from missingTables must have a definition
                // in Schema.
                const Schema::TableDef& t = *Schema::table(name);
                Database::exec(connection, Schema::createTableSql(t, Database::backend(connection)));
                Schema::createIndexes(connection, t);
                // A new tipus gets one row per Schema kind, with its key and stored name given
                // explicitly.
                if (name == QLatin1String("tipus"))
                    for (const Schema::Kind& k : Schema::kinds())
                        Database::exec(
                            connection,
                            QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (:t, :n)"),
                            {{QStringLiteral(":t"), k.tipus}, {QStringLiteral(":n"), k.storedName}});
                // Called after any explicit-key rows, so that later rows without a key are
                // numbered beyond them.
                Database::moveNumberingPastKeys(connection, name);
                // beallit gets its single settings row, with counter 0 and mask "0000000", the
                // same as step 1 inserts.
                if (name == QLatin1String("beallit"))
                    Database::exec(
                        connection,
                        QStringLiteral("INSERT INTO beallit (leltszam, leltszammaszk) VALUES (0, :m)"),
                        {{QStringLiteral(":m"), QStringLiteral("0000000")}});
            }
        });
    } catch (const DbError& e) {
        // The message is the list of names, a line break, then the engine's own message.
        return stopped(QStringLiteral("A hiányzó táblák (%1) nem hozhatók létre.\r\n").arg(names) +
                       e.message());
    }
    // For example, a database lacking tipus and beallit yields createdTables = ["tipus",
    // "beallit"].
    UpgradeResult result;
    result.createdTables = missing;
    return result;
}

// The loan history, with its indexes and the loans open now, as one change. A failure is left to the sweep
// for missing tables that follows, which then stops the upgrade with its reason.
void addLoanHistory(const QString& connection)
{
    const Schema::TableDef& t = *Schema::table(QStringLiteral("kolcson"));
    try {
        // A loan with no borrower name gets '' and one with no dat_kiadva takes datum as its
        // start, so each copied row has values in these columns.
        Database::inTransaction(connection, [&] {
            Database::exec(connection, Schema::createTableSql(t, Database::backend(connection)));
            Schema::createIndexes(connection, t);
            // The items out on loan now start the history, so the log lists them and their take
            // back closes a record like any other.
            Database::exec(
                connection,
                QStringLiteral("INSERT INTO kolcson (tetel, nev, kiadva, visszakell) "
                               "SELECT az, COALESCE(kolcsonadva, ''), COALESCE(dat_kiadva, datum), "
                               "dat_visszakell FROM konyv WHERE polcon = 0 ORDER BY az"));
        });
    } catch (const DbError&) {
    }
}

QString konyv()
{
    return QStringLiteral("konyv");
}

// The field as the table has it now; the engine's field-not-found error when it is missing.
FieldInfo konyvField(const QString& connection, const QString& name, bool* found = nullptr)
{
    // Names match without regard to case, so "az" finds a field stored as "AZ".
    for (const FieldInfo& f : Database::fields(connection, konyv()))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return f;
        }
    // With found given, a missing field yields an empty FieldInfo. Without it, the throw lands in
    // UpgradeDatabase's catch and stops the upgrade.
    if (found) {
        *found = false;
        return FieldInfo();
    }
    throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(name, konyv()));
}

// A memo turned into text keeps 255 characters; the user decides before anything is cut. False when
// the user keeps the memo.
bool memoToText(TParadoxChange& change, const QString& field, const UserTalk& talk)
{
    // Counts the rows whose text in the field is longer than the length a text field keeps.
    const qint64 longer = change.CountLongerThan(field, TParadoxChange::MemoToTextLength);
    // The question is asked only when some text would be cut; with no longer rows, the field is
    // changed without asking.
    if (longer > 0 &&
        !talk.ask(
            QStringLiteral("A konyv tábla %1 mezője szöveg mezővé alakul, amely legfeljebb %2 karaktert "
                           "tárol.\r\n%3 tétel szövege ennél hosszabb; a %2. karakter utáni rész elvész.\r\n"
                           "Folytatja a verzióváltást?")
                .arg(field)
                .arg(TParadoxChange::MemoToTextLength)
                .arg(longer))) {
        return false;
    }
    change.ChangeFieldType(field, FieldType::String);
    return true;
}

} // namespace

QStringList CatalogueUsers(const QString& folder)
{
    // The hosts and processes, other than this one, holding the folder's use.
    return Engine::FolderUse::otherUsers(folder);
}

QString CatalogueRunningText(const QStringList& users)
{
    QStringList lines;
    for (const QString& user : users) {
        // "host-pid", the host name itself may hold dashes
        const qsizetype dash = user.lastIndexOf(QLatin1Char('-'));
        lines.append(dash > 0
                         ? QStringLiteral("  %1 gépen, %2. folyamat").arg(user.left(dash), user.mid(dash + 1))
                         : QStringLiteral("  ") + user);
    }
    return QStringLiteral(
               "Az adatbázist jelenleg a Lerovani program használja:\r\n%1\r\nZárja be a programot "
               "ezeken a számítógépeken, majd próbálja újra.")
        .arg(lines.join(QStringLiteral("\r\n")));
}

UpgradeResult UpgradeDatabase(const QString& connection, const Progress& progress, const UserTalk& talk)
{
    // The kept field's name goes into UpgradeEndingText's message, e.g. "tartalom".
    const auto declined = [](const QString& field) {
        UpgradeResult result;
        result.outcome = UpgradeResult::Outcome::Declined;
        result.keptField = field;
        return result;
    };
    progress.max(33);
    progress.show(QStringLiteral("Táblák létrehozása"));
    // Stored upper case, so the checks below match whatever case the backend reports.
    QStringList tables;
    try {
        for (const QString& t : Database::tableNames(connection))
            tables.append(t.toUpper());
    } catch (const DbError& e) {
        return stopped(e.message());
    }

    // 1
    progress.advance();
    // The tipus row is inserted even when creating beallit failed; a failure there, including a
    // missing tipus table, stops the upgrade.
    if (!tables.contains(QLatin1String("BEALLIT"))) {
        silently(connection, lines({"CREATE TABLE beallit(", " beallit AUTOINC,", " leltszam INT,",
                                    " leltszammaszk CHAR(15),", "PRIMARY KEY (beallit));"}));
        // If the CREATE TABLE above failed, this insert fails as quietly.
        silently(connection,
                 lines({"INSERT INTO beallit (leltszam,leltszammaszk)", "VALUES (0,'0000000');"}));
        try {
            // The 'Kotta' row gives no key, so tipus numbering is first moved past the keys
            // already there.
            Database::moveNumberingPastKeys(connection, QStringLiteral("tipus"));
            Database::exec(connection, QStringLiteral("INSERT INTO tipus (tipus_nev) VALUES ('Kotta');"));
        } catch (const DbError& e) {
            return stopped(e.message());
        }
    }
    // 2
    progress.advance();
    if (!tables.contains(QLatin1String("POLC")))
        silently(connection, lines({"CREATE TABLE polc(", " polc AUTOINC,", " polc_nev CHAR(25),",
                                    "PRIMARY KEY (polc));"}));
    // 3
    progress.advance();
    if (!tables.contains(QLatin1String("SOROZAT")))
        silently(connection, lines({"CREATE TABLE sorozat (", " sorozat AUTOINC,", " sorozat_nev CHAR(50),",
                                    "PRIMARY KEY(sorozat));"}));
    // 4
    progress.advance();
    if (!tables.contains(QLatin1String("SZAKJEL")))
        silently(connection, lines({"CREATE TABLE szakjel (", " szakjel CHAR(10),", " szakjel_nev CHAR(50),",
                                    "PRIMARY KEY(szakjel));"}));

    progress.show(QStringLiteral("Mezők ellenőrzése, létrehozása"));
    QStringList fieldList;
    // Field type changes for konyv are collected on this object as the steps below find them.
    TParadoxChange change;
    change.setDatabaseName(connection);
    change.setTableName(QStringLiteral("konyv.DB"));
    try {
        for (const FieldInfo& f : Database::fields(connection, konyv()))
            fieldList.append(f.name.toUpper());

        // 5
        progress.advance();
        // konyvField throws when az is missing, which stops the upgrade through the catch below.
        if (konyvField(connection, QStringLiteral("az")).type == FieldType::AutoInc)
            change.ChangeFieldType(QStringLiteral("az"), FieldType::Integer);
        if (konyvField(connection, QStringLiteral("tartalom")).type == FieldType::Memo &&
            !memoToText(change, QStringLiteral("tartalom"), talk))
            return declined(QStringLiteral("tartalom"));

        // 6: a konyv without lista gets it as the text the catalogue needs.
        progress.advance();
        bool hasLista = false;
        // Passing found lets a missing lista be added rather than treated as an error.
        const FieldInfo lista = konyvField(connection, QStringLiteral("lista"), &hasLista);
        if (!hasLista)
            silently(connection, QStringLiteral("ALTER TABLE konyv ADD lista CHAR(255);"));
        else if (lista.type == FieldType::Memo && !memoToText(change, QStringLiteral("lista"), talk))
            return declined(QStringLiteral("lista"));

        // 7: numbered over the whole table in az order, in one statement rather than a post per row.
        progress.advance();
        // fieldList was read once before any change, so every field check reflects the table as it
        // was at the start.
        if (!fieldList.contains(QLatin1String("SORSZAM"))) {
            silently(connection, QStringLiteral("ALTER TABLE konyv ADD sorszam INT;"));
            // Not silent: a numbering failure stops the upgrade. For az values 5, 2, 9 the rows
            // get sorszam 2, 1, 3; rowid breaks ties between equal az.
            Database::exec(
                connection,
                QStringLiteral("UPDATE konyv SET sorszam = n.sorszam FROM (SELECT rowid AS rid, "
                               "row_number() OVER (ORDER BY az, rowid) AS sorszam FROM konyv) AS n "
                               "WHERE konyv.rowid = n.rid"));
        }
    } catch (const DbError& e) {
        return stopped(e.message());
    }

    // 8 to 30
    for (const FieldStep& step : kFieldSteps) {
        progress.advance();
        // For example, a missing KIADO_NEV is added and then filled from kiado by each row's kiado
        // key.
        if (fieldList.contains(QLatin1String(step.field)))
            continue;
        for (const char* sql : step.statements)
            if (sql)
                silently(connection, QString::fromUtf8(sql));
    }
    // tables holds the names from the start; a kolcson that failed here is still missing for the
    // sweep, which stops the upgrade with its reason.
    if (!tables.contains(QLatin1String("KOLCSON")))
        addLoanHistory(connection);
    // A successful sweep's result, which lists any tables made there, is the upgrade's result.
    return createMissingTables(connection, progress);
}

QString UpgradeStoppedText()
{
    return stoppedText();
}

QString UpgradeEndingText(const UpgradeResult& result)
{
    // Done gives an empty text.
    switch (result.outcome) {
    case UpgradeResult::Outcome::Done:
        return QString();
    case UpgradeResult::Outcome::Stopped:
        // The reason, a blank line, then how to go on.
        return result.stoppedBecause + QStringLiteral("\r\n\r\n") + stoppedText();
    case UpgradeResult::Outcome::Declined:
        return QStringLiteral("A konyv tábla %1 mezője az Ön kérésére változatlan maradt, egyetlen szöveg "
                              "sem rövidült meg.\r\n")
                   .arg(result.keptField) +
               stoppedText();
    }
    // Any other outcome value gives an empty text.
    return QString();
}

} // namespace Maintenance
