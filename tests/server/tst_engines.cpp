/*
 * Runs the same catalogue tests on each storage engine, the local SQLite folder and a PostgreSQL
 * server, and compares what they give. Most slots have a _data twin filled by AddEngineRows, so
 * QtTest runs them once per engine row. Each such run opens a fresh TestCatalogue into m_cat on
 * the connection C() names, and cleanup() drops it afterwards. Two slots instead open both engines
 * themselves, compare the results directly and are skipped without a test server. Helpers in the
 * anonymous namespace run SQL on C(), seed konyv rows, and drive one numbering copy per thread for
 * the concurrency test.
 */
#include "catalog/core/items.h"
#include "catalog/core/lending.h"
#include "catalog/core/numbering.h"
#include "catalog/export/delimited.h"
#include "catalog/loans/naplo.h"
#include "catalog/reports/groupedlist.h"
#include "catalog/reports/periodreports.h"
#include "catalog/reports/reportquery.h"
#include "catalog/search/keres.h"
#include "catalog/search/lista.h"
#include "catalog/search/searchsql.h"
#include "catalog/search/sqlmodels.h"
#include "catalog/search/sqlwindow.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "engine/database.h"
#include "engine/table.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testengines.h"
#include "tests/support/testserver.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QBuffer>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <latch>
#include <memory>

using Engine::Database;

namespace {

// Name of the connection that every helper and per-engine test runs on; each engine row opens its
// catalogue under this same name, so the helpers need no engine argument.
const QString& C()
{
    return CatalogConnection();
}

// Runs sql on C() with named parameters and returns its single value; the tests read it as text or
// int, so a NULL result reads as an empty string or 0.
QVariant scalar(const QString& sql, const QVariantMap& params = {})
{
    return Database::scalar(C(), sql, {}, params);
}

// Collects the first column of every result row as text, in the order the query returns them; an
// empty result gives an empty list.
QStringList column(const QString& sql, const QVariantMap& params = {})
{
    QSqlQuery q = Database::exec(C(), sql, params);
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Reads the az column by name from each remaining row of q and leaves q past its last row, so a
// query can be read this way only once.
QList<int> azList(QSqlQuery& q)
{
    QList<int> out;
    while (q.next())
        out.append(q.value(QStringLiteral("az")).toInt());
    return out;
}

// One konyv row to seed, brace-initialised in field order, so {4, 1, title} leaves author, list,
// publisher and identifier as null QVariants.
struct Item
{
    int az;
    int tipus;
    QVariant cim;
    QVariant szerzo = QVariant();
    QVariant lista = QVariant();
    QVariant kiado = QVariant();
    QVariant azonosito = QVariant();
};

// Inserts one item with sorszam equal to az, polcon set to 1 and ar at az * 100, so item 3 costs
// 300; the report and SQL window tests rely on these derived prices.
void insertItem(const Item& it)
{
    Database::exec(
        C(),
        QStringLiteral("INSERT INTO konyv (az, tipus, sorszam, cim, szerzo, lista, kiado, azonosito, "
                       "polcon, ar) VALUES (:az, :tipus, :az, :cim, :szerzo, :lista, :kiado, :azon, "
                       ":polcon, :ar)"),
        {{QStringLiteral("az"), it.az},
         {QStringLiteral("tipus"), it.tipus},
         {QStringLiteral("cim"), it.cim},
         {QStringLiteral("szerzo"), it.szerzo},
         {QStringLiteral("lista"), it.lista},
         {QStringLiteral("kiado"), it.kiado},
         {QStringLiteral("azon"), it.azonosito},
         {QStringLiteral("polcon"), 1},
         {QStringLiteral("ar"), it.az * 100}});
}

// A small catalogue whose texts try the search's edges: accents, letter case, quotes, a backslash,
// the wildcards "%" and "_", "$$", a multi-line list, and an item whose searched fields are all empty.
void fillSearchItems()
{
    // Field order is az, tipus, cim, szerzo, lista, kiado, azonosito. Item 5 is the only one of
    // kind 2, item 6 is an accentless upper-case form of item 1's first word, and item 7 has only
    // az and tipus.
    const QList<Item> items{
        {1,
         1,
         QStringLiteral("Árvíztűrő tükörfúrógép"),
         QStringLiteral("Kiss Béla"),
         {},
         2,
         QStringLiteral("K-1")},
        {2,
         1,
         QStringLiteral("It's a \\ backslash"),
         QStringLiteral("O'Brien"),
         {},
         1,
         QStringLiteral("K-2")},
        {3, 1, QStringLiteral("50% kedvezmény $$ ára"), {}, {}, 1, QStringLiteral("K-3")},
        {4, 1, QStringLiteral("x_y tengely"), {}, QStringLiteral("alma\r\nkörte"), 2, QStringLiteral("K-4")},
        {5, 2, QStringLiteral("árvíztűrő"), {}, {}, {}, QStringLiteral("K-5")},
        {6, 1, QStringLiteral("ARVIZTURO"), {}, {}, 3, QStringLiteral("K-6")},
        {7, 1, {}, {}, {}, {}, {}},
    };
    for (const Item& it : items)
        insertItem(it);
}

// One copy of the program numbering new items: its own connection, its own counter, the main
// window's routine (identifier taken at once, the item's az and a re-check inside the save).
struct Copy
{
    // Connection name this copy opens in its own thread; each copy has its own name, so closing
    // one leaves the others open.
    QString connection;
    // Identifier counter handed to TakeAzonosito and RenumberIfTaken; each copy keeps its own, as
    // separately running programs would.
    int counter = 1;
    // Failures are collected here rather than asserted in the worker thread; the main thread
    // checks every list after joining.
    QStringList errors;
};

// Saves count new items through a konyv cursor on the copy's own connection, cycling tipus through
// 1, 2, 3 by i % 3. The before-post hook runs inside each post(): RenumberIfTaken re-checks the
// identifier against the mask, then az is filled from NextAz only when the row still holds 0. The
// az is therefore taken at save time, not at insert().
void numberItems(Copy& copy, int count, const QString& mask)
{
    Engine::Table tbl(copy.connection);
    tbl.setTableName(QStringLiteral("konyv"));
    tbl.setBeforePost([&] {
        RenumberIfTaken(tbl, copy.counter, mask);
        if (tbl.value(QStringLiteral("az")).toInt() == 0)
            tbl.setValue(QStringLiteral("az"), NextAz(copy.connection));
    });
    // A failed open ends this copy at once; the empty-errors check on the main thread reports it.
    try {
        tbl.open();
    } catch (const Engine::DbError& e) {
        copy.errors.append(e.message());
        return;
    }
    for (int i = 0; i < count; ++i) {
        // SQLite's wait for a busy file polls, so under writers that never pause one copy may miss
        // its turn for the whole busy timeout; people pause between two new items.
        if (!Database::isServer(copy.connection))
            QThread::msleep(10);
        // The identifier is taken before the row is saved, so two copies can take the same one in
        // that gap; the re-check inside post() is what the test relies on to keep them distinct.
        try {
            const QString azonosito = TakeAzonosito(copy.connection, copy.counter, mask);
            tbl.insert();
            FillNewItem(tbl, 1 + i % 3, azonosito);
            tbl.post();
        } catch (const Engine::DbError& e) {
            copy.errors.append(e.message());
            if (tbl.isEditing())
                tbl.cancel();
        }
    }
}

} // namespace

// Each slot works on the catalogue opened for it; the per-engine slots all use the connection C()
// names.
class TestEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Every _data slot adds the same engine rows, so each paired test runs once per engine those
    // rows name.
    void dialect_data() { AddEngineRows(); }
    void dialect();
    void collation_data() { AddEngineRows(); }
    void collation();
    void valuesThroughParameters_data() { AddEngineRows(); }
    void valuesThroughParameters();
    void concurrentNumbering_data() { AddEngineRows(); }
    void concurrentNumbering();
    void lending_data() { AddEngineRows(); }
    void lending();
    void detailedSearch_data() { AddEngineRows(); }
    void detailedSearch();
    void searchWindows_data() { AddEngineRows(); }
    void searchWindows();
    void reportQueries_data() { AddEngineRows(); }
    void reportQueries();
    void sqlWindow_data() { AddEngineRows(); }
    void sqlWindow();
    // These two have no _data rows: each opens both engines in one run and compares their output,
    // skipping when no test server is set.
    void catalogueIsTheSameOnBothEngines();
    void exportsReadTheSameOnBothEngines();

private:
    // Catalogue opened by the current row's test; held as a member so openAnother can add
    // connections to it during the test, and reset in cleanup().
    std::unique_ptr<TestCatalogue> m_cat;
};

void TestEngines::initTestCase()
{
    // Qt's test mode moves the standard writable locations to test-only folders, so runs do not
    // touch the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestEngines::cleanupTestCase()
{
    // Runs once after the last slot, dropping the server databases left by the runs.
    DropServerDatabases();
}

void TestEngines::cleanup()
{
    // Runs after each slot and data row, so the next row opens a fresh catalogue and no rows or
    // connections carry over.
    m_cat.reset();
}

// A new catalogue has the same tables, fields with their types and sizes, keys and named indexes on
// both engines, and the same starting rows.
void TestEngines::catalogueIsTheSameOnBothEngines()
{
    // Without a server there is nothing to compare the local catalogue against.
    if (!TestServer())
        QSKIP("no test server (LEROVANI_TEST_PG)");
    TestCatalogue local;
    TestCatalogue server;
    QVERIFY(local.open(QStringLiteral("sqlite"), QStringLiteral("helyi")));
    QVERIFY(server.open(QStringLiteral("postgres"), QStringLiteral("szerver")));
    // Builds one line per table: each field with its type text, the primary key, the named indexes
    // sorted so their listing order does not matter, and the row count. Indexes with an empty name
    // are left out.
    auto describe = [](const QString& c) {
        QStringList out;
        for (const QString& t : Database::tableNames(c)) {
            QStringList fields;
            for (const Engine::FieldInfo& f : Database::fields(c, t))
                fields.append(f.name + QLatin1Char(' ') + Engine::fieldTypeText(f.type, f.size));
            QStringList indexes;
            for (const Engine::IndexInfo& ix : Database::indexes(c, t))
                if (!ix.name.isEmpty())
                    indexes.append(ix.name + QLatin1Char('(') + ix.fields.join(QLatin1Char(',')) +
                                   QLatin1Char(')'));
            indexes.sort();
            out.append(
                QStringLiteral("%1: %2 | kulcs %3 | %4 | %5 sor")
                    .arg(t, fields.join(QStringLiteral(", ")),
                         Database::primaryKey(c, t).join(QLatin1Char(',')),
                         indexes.join(QStringLiteral(", ")))
                    .arg(Database::scalar(c, QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt()));
        }
        return out;
    };
    const QStringList sqlite = describe(QStringLiteral("helyi"));
    // Requiring at least 14 tables keeps two empty descriptions from comparing equal and passing.
    QVERIFY(sqlite.size() >= 14);
    QCOMPARE(describe(QStringLiteral("szerver")), sqlite);
}

// A view exported from the server gives the very bytes the same view gives from a folder: order,
// texts with accents and quotes, dates, booleans, numbers and empty values.
void TestEngines::exportsReadTheSameOnBothEngines()
{
    if (!TestServer())
        QSKIP("no test server (LEROVANI_TEST_PG)");
    // Opens a new catalogue on the given engine under C(), seeds five rows and exports konyv in
    // idx_cim order with a tipus = 1 filter. It returns an empty array if opening fails or the
    // record count differs from the rows seeded, so the non-empty check below catches a broken
    // local run.
    auto exported = [](const QString& engine) -> QByteArray {
        TestCatalogue cat;
        if (!cat.open(engine, C()))
            return {};
        const QList<QVariantMap> rows{
            {{"az", 1},
             {"cim", QStringLiteral("Ödön \"és\" a $$ \\ út")},
             {"polcon", 1},
             {"d", QDate(2024, 2, 29)}},
            {{"az", 2}, {"cim", QStringLiteral("árvíz")}, {"polcon", 0}, {"d", QVariant()}},
            {{"az", 3}, {"cim", QStringLiteral("Csiga")}, {"polcon", 1}, {"d", QDate(1999, 12, 31)}},
            {{"az", 4}, {"cim", QStringLiteral("cukor")}, {"polcon", 0}, {"d", QDate(2000, 1, 1)}},
            {{"az", 5}, {"cim", QVariant()}, {"polcon", 1}, {"d", QVariant()}},
        };
        // ar is computed in SQL as az * 1.25, so row 2 holds 2.5 and row 5 holds 6.25, giving the
        // export non-integer numbers to write.
        for (const QVariantMap& r : rows)
            Database::exec(
                C(),
                QStringLiteral("INSERT INTO konyv (az, tipus, sorszam, cim, polcon, ar, dat_beszerzes) "
                               "VALUES (:az, 1, :az, :cim, :polcon, :az * 1.25, :d)"),
                r);
        Engine::Table t(C());
        t.setTableName(QStringLiteral("konyv"));
        t.setIndexName(QStringLiteral("idx_cim"));
        t.setFilter(QStringLiteral("tipus = 1"));
        t.setFiltered(true);
        t.open();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const TableSource source(&t);
        DelimitedOptions options;
        // Every value is wrapped in double quotes, which is why the first field of each line below
        // reads "5" rather than 5.
        options.qualifier = QStringLiteral("\"");
        options.chosen = QList<bool>(source.fields().size(), true);
        const DelimitedResult r = WriteDelimited(source, options, &out);
        t.close();
        return r.ok && r.records == rows.size() ? out.data() : QByteArray();
    };
    const QByteArray local = exported(QStringLiteral("sqlite"));
    QVERIFY(!local.isEmpty());
    // The empty title first, then Hungarian order (cukor before csiga).
    QStringList keys;
    // mid(1) skips the first line, empty lines such as one after a trailing newline are dropped,
    // and the first ';'-separated field of each record is its az.
    for (const QByteArray& line : local.split('\n').mid(1))
        if (!line.isEmpty())
            keys.append(QString::fromLatin1(line.split(';').first()));
    QCOMPARE(keys, (QStringList{"\"5\"", "\"2\"", "\"4\"", "\"3\"", "\"1\""}));
    QCOMPARE(exported(QStringLiteral("postgres")), local);
}

// The local SQL that programs and users write gives the same results on both engines.
void TestEngines::dialect()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    // Tables are named in the local form, with a .DB suffix and any letter case; Proba.DB,
    // proba.db, proba.DB and proba must all reach this one table for the checks below to hold.
    Database::exec(C(), QStringLiteral("CREATE TABLE \"Proba.DB\" (az AUTOINC, nev CHAR(20), datum DATE, "
                                       "kesz BOOLEAN, ar FLOAT, megj MEMO, PRIMARY KEY (az))"));
    Database::exec(C(), QStringLiteral("INSERT INTO Proba.DB (nev, datum, kesz, ar, megj) VALUES "
                                       "('Alma', '2024-02-29', 1, 2.5, 'első sor')"));
    // Null parameters for datum and ar give the second row that the IS NULL and IFNULL cases
    // expect.
    Database::exec(C(), QStringLiteral("INSERT INTO proba.db (nev, datum, kesz, ar) VALUES (:n, :d, :k, :a)"),
                   {{QStringLiteral("n"), QStringLiteral("körte")},
                    {QStringLiteral("d"), QVariant()},
                    {QStringLiteral("k"), 0},
                    {QStringLiteral("a"), QVariant()}});
    Database::exec(C(), QStringLiteral("ALTER TABLE proba.DB ADD COLUMN darab INT"));
    // 'ALMA' reaches the row stored as Alma only because text comparison ignores case; the Alma-7
    // case below depends on it.
    Database::exec(C(), QStringLiteral("UPDATE proba SET darab = 7 WHERE nev = 'ALMA'"));
    // The stored text is a\b\c with real backslashes, for the two LIKE cases at the end.
    Database::exec(C(), QStringLiteral("UPDATE proba SET megj = :m WHERE nev = 'körte'"),
                   {{QStringLiteral("m"), QStringLiteral("a\\b\\c")}});

    struct Case
    {
        const char* sql;
        QVariantMap params;
        QString expected;
    };
    // Worked values: two rows give MAX(az) 2; 7 / 2 is integer division, 3; körte has NULL darab,
    // so nev || darab is NULL there and COUNT gives 1; ORDER BY az DESC with OFFSET 1 skips körte
    // (az 2) and returns Alma; COLLATE BINARY makes 'alma' miss 'Alma'.
    const QList<Case> cases{
        {"SELECT MAX(az) FROM proba.DB", {}, QStringLiteral("2")},
        {"SELECT COUNT(*) FROM proba WHERE nev LIKE :p",
         {{QStringLiteral("p"), QStringLiteral("%LM%")}},
         "1"},
        {"SELECT COUNT(*) FROM proba WHERE nev LIKE 'k%'", {}, "1"},
        {"SELECT COUNT(*) FROM proba WHERE upper(nev) LIKE upper(:p)", {{"p", QStringLiteral("%Ört%")}}, "1"},
        {"SELECT nev FROM proba WHERE nev = 'ALMA'", {}, QStringLiteral("Alma")},
        {"SELECT COUNT(*) FROM proba WHERE kesz <> 0", {}, "1"},
        {"SELECT COUNT(*) FROM proba WHERE datum IS NULL", {}, "1"},
        {"SELECT COUNT(*) FROM proba WHERE datum BETWEEN :a AND :b",
         {{"a", QDate(2024, 2, 1)}, {"b", QDate(2024, 3, 1)}},
         "1"},
        {"SELECT IFNULL(ar, 0) + 1 FROM proba WHERE nev = 'körte'", {}, "1"},
        {"SELECT nev || '-' || darab FROM proba WHERE az = 1", {}, QStringLiteral("Alma-7")},
        {"SELECT COUNT(nev || darab) FROM proba", {}, "1"},
        {"SELECT 7 / 2", {}, "3"},
        {"SELECT megj FROM proba WHERE az = 1", {}, QStringLiteral("első sor")},
        {"SELECT nev FROM proba ORDER BY az DESC LIMIT 1 OFFSET 1", {}, QStringLiteral("Alma")},
        {"SELECT COUNT(*) FROM proba WHERE nev = :n COLLATE BINARY", {{"n", QStringLiteral("alma")}}, "0"},
        // A backslash in a pattern is a plain character, as SQLite reads it.
        {"SELECT COUNT(*) FROM proba WHERE megj LIKE :p", {{"p", QStringLiteral("%\\%")}}, "1"},
        {"SELECT COUNT(*) FROM proba WHERE megj LIKE '%' || :p || '%'", {{"p", QStringLiteral("b\\c")}}, "1"},
    };
    // The statement is run again in the failure message only to show the value it actually
    // returned.
    for (const Case& c : cases)
        QVERIFY2(scalar(QString::fromUtf8(c.sql), c.params).toString() == c.expected,
                 qPrintable(QString::fromUtf8(c.sql) + QStringLiteral(" -> ") +
                            scalar(QString::fromUtf8(c.sql), c.params).toString()));
    // A date reads back as the same day, whatever form the engine hands it over in.
    QCOMPARE(Engine::fromStorage(Engine::FieldType::Date, scalar(QStringLiteral("SELECT datum FROM proba "
                                                                                "WHERE az = 1"))),
             QVariant(QDate(2024, 2, 29)));

    // The field types read back as the catalogue's own type names, in declaration order, with the
    // added darab last.
    const QList<Engine::FieldInfo> fields = Database::fields(C(), QStringLiteral("Proba.DB"));
    QStringList described;
    for (const Engine::FieldInfo& f : fields)
        described.append(f.name + QLatin1Char(' ') + Engine::fieldTypeText(f.type, f.size));
    QCOMPARE(described, (QStringList{"az automatikus sorszám", "nev szöveg(20)", "datum dátum",
                                     "kesz logikai", "ar valós szám", "megj memo", "darab egész szám"}));

    // The AUTOINC key keeps numbering after a row given its number by hand.
    Engine::Table t(C());
    t.setTableName(QStringLiteral("proba.DB"));
    t.open();
    t.insert();
    t.setValue(QStringLiteral("az"), 10);
    t.setValue(QStringLiteral("kesz"), true);
    t.post();
    t.insert();
    t.setValue(QStringLiteral("nev"), QStringLiteral("új"));
    t.post();
    // Row 10 was numbered by hand, so the next AUTOINC value is 11; the count that follows finds
    // Alma and that row as the two with kesz set.
    QCOMPARE(t.value(QStringLiteral("az")).toInt(), 11);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proba WHERE kesz <> 0")).toInt(), 2);
}

// Hungarian order and letter case on both engines.
void TestEngines::collation()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    // Inserted as az 1 to 9 in this order, so csiga is az 2 and Zsák az 3, which the locate and
    // lower() checks use.
    const QStringList names{QStringLiteral("dzsungel"), QStringLiteral("csiga"), QStringLiteral("Zsák"),
                            QStringLiteral("dzéta"),    QStringLiteral("cukor"), QStringLiteral("zab"),
                            QStringLiteral("Cukor"),    QStringLiteral("ábra"),  QStringLiteral("az")};
    int az = 0;
    for (const QString& n : names)
        insertItem({++az, 1, n});
    // az fixes the order of cukor (az 5) before Cukor (az 7) where the collation ranks them alike;
    // cs and dzs sort as single letters, after c and d.
    const QStringList ordered = column(QStringLiteral("SELECT cim FROM konyv ORDER BY cim COLLATE HU, az"));
    QCOMPARE(ordered,
             (QStringList{"ábra", "az", "cukor", "Cukor", "csiga", "dzéta", "dzsungel", "zab", "Zsák"}));
    // The cursor's order by a text field, as the views use it.
    Engine::Table t(C());
    t.setTableName(QStringLiteral("konyv"));
    t.setIndexFieldNames(QStringLiteral("cim"));
    t.open();
    QStringList viaCursor;
    // Titles are lower-cased because this cursor has no az tiebreak to fix the order of cukor and
    // Cukor.
    for (t.first(); !t.eof(); t.next())
        viaCursor.append(t.value(QStringLiteral("cim")).toString().toLower());
    QCOMPARE(viaCursor,
             (QStringList{"ábra", "az", "cukor", "cukor", "csiga", "dzéta", "dzsungel", "zab", "zsák"}));

    // Plain = ignores letter case but not accents: CUKOR finds both cukor rows, zsak misses Zsák,
    // and the nine titles make eight distinct values.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv WHERE cim = 'CUKOR'")).toInt(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv WHERE cim = 'zsak'")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT cim) FROM konyv")).toInt(), 8);
    QCOMPARE(scalar(QStringLiteral("SELECT upper(:t)"), {{"t", QStringLiteral("árvíztűrő tükörfúrógép")}})
                 .toString(),
             QStringLiteral("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"));
    QCOMPARE(scalar(QStringLiteral("SELECT lower(cim) FROM konyv WHERE az = 3")).toString(),
             QStringLiteral("zsák"));
    // With the first flag set, CSIGA finds csiga, az 2; with both flags set, the test expects dzs
    // to land on dzsungel, not dzéta.
    QVERIFY(t.locate(QStringLiteral("cim"), QStringLiteral("CSIGA"), {true, false}));
    QCOMPARE(t.value(QStringLiteral("az")).toInt(), 2);
    QVERIFY(t.locate(QStringLiteral("cim"), QStringLiteral("dzs"), {true, true}));
    QCOMPARE(t.value(QStringLiteral("cim")).toString(), QStringLiteral("dzsungel"));
}

// Quotes, backslashes and "$$" go into the database and back as they were typed.
void TestEngines::valuesThroughParameters()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    // Each value mixes quote styles, backslashes, dollar quoting or LIKE wildcards, and goes in
    // twice: through the cursor into cim and through a bound UPDATE into szerzo.
    const QStringList values{QStringLiteral("O'Brien \"idéző\""), QStringLiteral("C:\\mappa\\n"),
                             QStringLiteral("$$; DROP TABLE konyv; $$"), QStringLiteral("$q$ \\' '' $q$"),
                             QStringLiteral("%_[]")};
    Engine::Table t(C());
    t.setTableName(QStringLiteral("konyv"));
    t.open();
    int az = 0;
    for (const QString& v : values) {
        t.insert();
        t.setValue(QStringLiteral("az"), ++az);
        t.setValue(QStringLiteral("tipus"), 1);
        t.setValue(QStringLiteral("cim"), v);
        t.post();
        Database::exec(C(), QStringLiteral("UPDATE konyv SET szerzo = :v WHERE az = :az"),
                       {{QStringLiteral("v"), v}, {QStringLiteral("az"), az}});
    }
    az = 0;
    for (const QString& v : values) {
        ++az;
        const QVariantMap p{{QStringLiteral("v"), v}};
        // Binding the same :v to both fields must find exactly row az, so neither way of writing
        // changed the text.
        QCOMPARE(scalar(QStringLiteral("SELECT az FROM konyv WHERE cim = :v AND szerzo = :v"), p).toInt(),
                 az);
        // locate by the exact text must land on the same row and read back the szerzo the UPDATE
        // wrote.
        QVERIFY(t.locate(QStringLiteral("cim"), v));
        QCOMPARE(t.value(QStringLiteral("szerzo")).toString(), v);
    }
    // A count of five shows that the DROP TABLE text was stored as a value, not run.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv")).toInt(), values.size());
}

// Four copies number new items at the same moment: no az and no identifier is handed out twice.
void TestEngines::concurrentNumbering()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    // Four copies of 250 items each: 1000 rows, the figure every count at the end expects.
    constexpr int kCopies = 4;
    constexpr int kEach = 250;
    const QString mask = QStringLiteral("L000000");
    QList<Copy> copies(kCopies);
    QMutex opening; // the engine's connection registry is not shared between threads while it changes
    // opened makes every copy finish connecting before any starts numbering, so the writes
    // overlap; done keeps each connection open until all copies have finished.
    std::latch opened(kCopies);
    std::latch done(kCopies);
    QList<QThread*> threads;
    for (int i = 0; i < kCopies; ++i) {
        // The reference stays valid because copies is never resized after construction and every
        // thread is joined before the function returns.
        Copy& copy = copies[i];
        copy.connection = QStringLiteral("copy%1").arg(i);
        threads.append(QThread::create([&, i] {
            Q_UNUSED(i);
            {
                // A copy whose open fails records the error and skips numbering, but still meets
                // both latches, so the other copies are not left waiting.
                QMutexLocker lock(&opening);
                try {
                    m_cat->openAnother(copy.connection);
                } catch (const Engine::DbError& e) {
                    copy.errors.append(e.message());
                }
            }
            opened.arrive_and_wait();
            if (copy.errors.isEmpty())
                numberItems(copy, kEach, mask);
            done.arrive_and_wait();
            // Closing also changes the connection registry, so it takes the same mutex as opening.
            QMutexLocker lock(&opening);
            Database::close(copy.connection);
        }));
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // Each thread gets up to ten minutes; a timeout fails the test, and a thread is deleted
        // only after it has finished.
        QVERIFY(th->wait(600000));
        delete th;
    }
    for (const Copy& copy : copies)
        QVERIFY2(copy.errors.isEmpty(),
                 qPrintable(copy.connection + QStringLiteral(": ") + copy.errors.join('\n')));
    // MAX(az) equal to the row count means az runs 1 to 1000 without gaps; azonosito is compared
    // with BINARY so values that differ only in letter case still count apart.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM konyv")).toInt(), kCopies * kEach);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT az) FROM konyv")).toInt(), kCopies * kEach);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT azonosito COLLATE BINARY) FROM konyv")).toInt(),
             kCopies * kEach);
    QCOMPARE(scalar(QStringLiteral("SELECT MAX(az) FROM konyv")).toInt(), kCopies * kEach);
    // The test expects beallit's largest leltszam to end above the number of items saved.
    QVERIFY(scalar(QStringLiteral("SELECT MAX(leltszam) FROM beallit")).toInt() > kCopies * kEach);
}

void TestEngines::lending()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    insertItem({1, 1, QStringLiteral("Egri csillagok")});
    insertItem({2, 1, QStringLiteral("A kőszívű ember fiai")});
    const QDate today(2025, 3, 10);
    const QString borrower = QStringLiteral("Kovács 'Béla' \\ $$");
    // Lending item 1 for 14 days takes it off the shelf, stores the loan key and the borrower on
    // the item, and sets its due date to today + 14.
    const int key = LendItem(C(), 1, borrower, today, 14);
    QVERIFY(key > 0);
    QCOMPARE(scalar(QStringLiteral("SELECT kolcsonzes FROM konyv WHERE az = 1")).toInt(), key);
    QCOMPARE(scalar(QStringLiteral("SELECT polcon FROM konyv WHERE az = 1")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT kolcsonadva FROM konyv WHERE az = 1")).toString(), borrower);
    QCOMPARE(Engine::fromStorage(Engine::FieldType::Date,
                                 scalar(QStringLiteral("SELECT dat_visszakell FROM konyv WHERE az = 1"))),
             QVariant(today.addDays(14)));
    // A second loan on an item already out throws LoanStateError; item 2 is lent for 0 days, due
    // the same day, and gets a larger key.
    QVERIFY_THROWS_EXCEPTION(LoanStateError, LendItem(C(), 1, QStringLiteral("Más"), today, 14));
    const int second = LendItem(C(), 2, QStringLiteral("Nagy Éva"), today, 0);
    QVERIFY(second > key);

    // The loan log finds the borrower by a part of the name, letter case ignored, wildcards plain.
    LoanQuery query;
    query.borrower = QStringLiteral("BÉLA' \\");
    query.today = today;
    QCOMPARE(LoanKeys(C(), query), QVector<int>{key});
    query.borrower = QStringLiteral("%");
    QCOMPARE(LoanKeys(C(), query), QVector<int>{});
    query.borrower.clear();
    query.show = LoanShow::Overdue;
    // Twenty days on, both loans are overdue, one due at +14 and the other at +0; the expected
    // order lists item 2's loan first.
    query.today = today.addDays(20);
    QCOMPARE(LoanKeys(C(), query), (QVector<int>{second, key}));
    // Sorted by name ascending, Kovács comes before Nagy.
    query.sortColumn = LoanLogModel::Nev;
    query.descending = false;
    query.show = LoanShow::All;
    QCOMPARE(LoanKeys(C(), query), (QVector<int>{key, second}));
    QCOMPARE(KnownBorrowers(C()), (QStringList{borrower, QStringLiteral("Nagy Éva")}));

    // Returning item 1 after three days puts it back on the shelf, clears the borrower and writes
    // the return date into its kolcson row; a second return throws.
    TakeBackItem(C(), 1, today.addDays(3));
    QCOMPARE(scalar(QStringLiteral("SELECT polcon FROM konyv WHERE az = 1")).toInt(), 1);
    QVERIFY(scalar(QStringLiteral("SELECT kolcsonadva FROM konyv WHERE az = 1")).isNull());
    QCOMPARE(Engine::fromStorage(Engine::FieldType::Date,
                                 scalar(QStringLiteral("SELECT vissza FROM kolcson WHERE kolcsonzes = :k"),
                                        {{QStringLiteral("k"), key}})),
             QVariant(today.addDays(3)));
    QVERIFY_THROWS_EXCEPTION(LoanStateError, TakeBackItem(C(), 1, today));
    // An open loan has no return date: the smallest value, as on the local folder.
    query.sortColumn = LoanLogModel::Vissza;
    QCOMPARE(LoanKeys(C(), query), (QVector<int>{second, key}));
    query.descending = true;
    QCOMPARE(LoanKeys(C(), query), (QVector<int>{key, second}));
    // Only item 2's loan is still open.
    query.show = LoanShow::Open;
    QCOMPARE(LoanKeys(C(), query), QVector<int>{second});
    // The row for key carries both dates and the lent item's title.
    const QList<LoanRow> rows = ReadLoanRows(C(), {key});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kiadva, today);
    QCOMPARE(rows[0].vissza, today.addDays(3));
    QCOMPARE(rows[0].cim, QStringLiteral("Egri csillagok"));
}

// The detailed search's condition finds the same rows on both engines.
void TestEngines::detailedSearch()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    fillSearchItems();
    // Each text with the az values expected for kind 1. Case is ignored but accents are not, so
    // arviz finds only item 6. % and _ act as wildcards: a_m matches alm in item 4's list. Kind-2
    // item 5 and the all-empty item 7 are never found, not even for empty text.
    const QList<std::pair<QString, QList<int>>> cases{
        {QStringLiteral("árvíz"), {1}},
        {QStringLiteral("ÁRVÍZTŰRŐ TÜK"), {1}},
        {QStringLiteral("arviz"), {6}},
        {QStringLiteral("it's"), {2}},
        {QStringLiteral("a \\ b"), {2}},
        {QStringLiteral("\\"), {2}},
        {QStringLiteral("o'brien"), {2}},
        {QStringLiteral("$$"), {3}},
        {QStringLiteral("50%"), {3}},
        {QStringLiteral("%kedv%ára"), {3}},
        {QStringLiteral("x_y"), {4}},
        {QStringLiteral("a_m"), {4}},
        {QStringLiteral("körte"), {4}},
        {QStringLiteral("\r\nk"), {4}},
        {QStringLiteral("k-"), {1, 2, 3, 4, 6}},
        {QString(), {1, 2, 3, 4, 6}},
        {QStringLiteral("%"), {1, 2, 3, 4, 6}},
        {QStringLiteral("nincs ilyen"), {}},
    };
    for (const auto& [text, expected] : cases) {
        Engine::Table t(C());
        t.setTableName(QStringLiteral("konyv"));
        t.setIndexFieldNames(QStringLiteral("az"));
        // A fresh cursor per case, ordered by az so found compares element by element;
        // FastSearchFilter builds the filter text for kind 1.
        t.setFilter(FastSearchFilter(C(), text, 1));
        t.setFiltered(true);
        t.open();
        QList<int> found;
        for (t.first(); !t.eof(); t.next())
            found.append(t.value(QStringLiteral("az")).toInt());
        QVERIFY2(
            found == expected,
            qPrintable(
                QStringLiteral("„%1”: %2").arg(text, QVariant::fromValue(found).toStringList().join(','))));
    }
    // The search as the description writes it finds the same rows on the local folder.
    if (!m_cat->isServer()) {
        // This result takes in item 5, of kind 2, beside item 1; the accentless item 6 stays out.
        QSqlQuery q = Database::exec(C(), SearchSql(QStringLiteral("árvíz")));
        QCOMPARE(azList(q), (QList<int>{1, 5}));
    }
}

// The search window as the user drives it, and the list compilation.
void TestEngines::searchWindows()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    fillSearchItems();
    SearchContext ctx;
    ctx.connection = C();
    ctx.kind = 1;
    // Message boxes raised while it lives are read back through records and texts().
    MessageRecorder boxes;
    Tfrm_Keres w(ctx);
    w.show();
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* find = w.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(edit && find && pages);
    // Typed in different case, the text finds item 2, switches to the ts2 page and selects its az,
    // with no message raised.
    edit->setText(QStringLiteral("It's A \\"));
    find->click();
    QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ts2"));
    QCOMPARE(w.currentAz(), 2);
    // An apostrophe in a text that matches nothing gives exactly one not-found message and no SQL
    // error.
    edit->setText(QStringLiteral("tükör'"));
    find->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Nincs ilyen sor, keresés sikertelen")});

    // The list compilation over a view's filter, as the main window hands it over.
    Tfrm_Lista lista;
    auto* entries = lista.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QVERIFY(entries);
    // Each entry as its column 0 text and column 2 value joined by a slash.
    auto texts = [&] {
        QStringList out;
        for (int i = 0; i < entries->topLevelItemCount(); ++i)
            out.append(entries->topLevelItem(i)->text(0) + QLatin1Char('/') +
                       entries->topLevelItem(i)->text(2));
        return out;
    };
    // Item 1's list gets two lines, so together with item 4's alma and körte the kind-1
    // compilation has four entries in Hungarian order, ebéd before Ének.
    Database::exec(C(), QStringLiteral("UPDATE konyv SET lista = :l WHERE az = 1"),
                   {{QStringLiteral("l"), QStringLiteral("Ének\r\nebéd")}});
    lista.build(C(), KindFilter(1), true);
    QCOMPARE(texts(), (QStringList{"alma/4", "ebéd/1", "Ének/1", "körte/4"}));
    // The title filter leaves only item 4, so only its two entries remain.
    lista.build(C(), QStringLiteral("(tipus=1) AND (cim LIKE '%TENGELY%')"), true);
    QCOMPARE(texts(), (QStringList{"alma/4", "körte/4"}));
    // The test expects four entries here, although item 5, the only kind-2 row, has no list.
    lista.build(C(), QStringLiteral("tipus=2"), false);
    QCOMPARE(texts().size(), 4);
}

// Report queries run on both engines with the same rows in the same order.
void TestEngines::reportQueries()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    // Publishers 1 to 3; fillSearchItems gives items 2 and 3 to Móra, items 1 and 4 to Magvető,
    // item 6 to Csokonai, and no publisher to items 5 and 7.
    for (const auto& [key, name] : QList<std::pair<int, QString>>{
             {1, QStringLiteral("Móra")}, {2, QStringLiteral("Magvető")}, {3, QStringLiteral("Csokonai")}})
        Database::exec(C(), QStringLiteral("INSERT INTO kiado (kiado, kiado_nev, tip) VALUES (:k, :n, 1)"),
                       {{QStringLiteral("k"), key}, {QStringLiteral("n"), name}});
    fillSearchItems();
    // Item 4 on loan is the one row loansSql must return below.
    LendItem(C(), 4, QStringLiteral("Kiss"), QDate(2025, 1, 2), 10);

    QSqlQuery grouped = Reports::openReportQuery(
        Reports::groupedListSql(1, Reports::groupingTail(1, QStringLiteral("kiado"), -1)));
    QStringList rows;
    while (grouped.next())
        rows.append(grouped.value(QStringLiteral("kiado_nev")).toString() + QLatin1Char('/') +
                    grouped.value(QStringLiteral("cim")).toString());
    // Csokonai < Magvető < Móra (cs is one letter, after c). The item without a publisher sorts first on
    // the folder; a server puts empty values last unless the SQL says otherwise, and this SQL is fixed.
    QCOMPARE(rows.size(), 6);
    if (!m_cat->isServer())
        QCOMPARE(rows.indexOf(QStringLiteral("/")), 0);
    // The publisherless kind-1 row is item 7, whose empty title and publisher join to "/";
    // removing it lets the rest compare alike on both engines.
    rows.removeAll(QStringLiteral("/"));
    QCOMPARE(rows, (QStringList{"Csokonai/ARVIZTURO", "Magvető/Árvíztűrő tükörfúrógép", "Magvető/x_y tengely",
                                "Móra/50% kedvezmény $$ ára", "Móra/It's a \\ backslash"}));

    // Worked totals: kind 1 holds items 1, 2, 3, 4, 6 and 7, so 6 items priced
    // 100+200+300+400+600+700 = 2300; kind 2 is item 5 alone at 500.
    QSqlQuery stats = Reports::openReportQuery(Reports::itemStatisticsSql());
    QStringList counts;
    while (stats.next())
        counts.append(QStringLiteral("%1:%2:%3")
                          .arg(stats.value(QStringLiteral("tipus")).toInt())
                          .arg(stats.value(QStringLiteral("db")).toInt())
                          .arg(stats.value(QStringLiteral("ar")).toDouble()));
    QCOMPARE(counts, (QStringList{"1:6:2300", "2:1:500"}));

    QSqlQuery loans = Reports::openReportQuery(Reports::loansSql());
    QCOMPARE(azList(loans), QList<int>{4});

    // No item in this test has an acquisition date, so the query for that year returns nothing.
    QSqlQuery bought =
        Reports::openReportQuery(Reports::acquisitionsSql(), {{QStringLiteral("d1"), QDate(2000, 1, 1)},
                                                              {QStringLiteral("d2"), QDate(2000, 12, 31)}});
    QCOMPARE(azList(bought), QList<int>{});
}

// The free SQL window runs the user's local SQL on both engines; a failed statement leaves the
// connection usable.
void TestEngines::sqlWindow()
{
    m_cat = std::make_unique<TestCatalogue>();
    OPEN_TEST_CATALOGUE(*m_cat, C());
    fillSearchItems();
    // Gives item 1 a date so the grid's date format can be checked below.
    Database::exec(C(), QStringLiteral("UPDATE konyv SET dat_beszerzes = '2024-05-06' WHERE az = 1"));
    SqlContext ctx;
    ctx.connection = C();
    Tfrm_SQL w(ctx);
    w.show();
    MessageRecorder boxes;
    // Clears earlier messages, puts the text into the editor and fires the run action, as the user
    // would.
    auto run = [&](const QString& text) {
        boxes.records.clear();
        w.Memo1->setText(text);
        w.aFuttat->trigger();
    };

    // konyv.DB is the local table name; the pattern matches item 1 and the lower-case item 5 but
    // not the accentless item 6. Row 0 then shows polcon 1 as Igen, the date as year.month.day and
    // ar as 100.
    run(QStringLiteral("SELECT az, cim, polcon, dat_beszerzes, ar FROM konyv.DB WHERE cim LIKE '%víz%' "
                       "ORDER BY az"));
    QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('\n')));
    QAbstractItemModel* m = w.DBGrid1->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Árvíztűrő tükörfúrógép"));
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("Igen"));
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("2024.05.06"));
    QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("100"));
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("5"));

    // Two statements in one text; the doubled quote in 'it''s' stores a single quote.
    run(QStringLiteral("CREATE TABLE jegyzet.DB (az AUTOINC, szoveg CHAR(40), PRIMARY KEY (az));\n"
                       "INSERT INTO jegyzet.DB (szoveg) VALUES ('it''s \\ $$');"));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("SQL futtatás kész.")});
    QCOMPARE(scalar(QStringLiteral("SELECT szoveg FROM jegyzet WHERE az = 1")).toString(),
             QStringLiteral("it's \\ $$"));

    // A statement fails inside a transaction the text began.
    run(QStringLiteral("BEGIN;\nUPDATE konyv SET ar = 7 WHERE az = 1;\nINSERT INTO nincsilyen VALUES (1);\n"
                       "UPDATE konyv SET ar = 8 WHERE az = 2;"));
    // Exactly one error box names the missing table; the UPDATE after it never runs, so item 2
    // keeps its 200.
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    const QString message = boxes.texts().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("SQL hiba:")) &&
                 message.contains(QStringLiteral("nincsilyen")) && message.contains(QStringLiteral("tábla")),
             qPrintable(message));
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 2")).toInt(), 200);
    // On the server the whole transaction is discarded and item 1 keeps 100; locally the UPDATE
    // before the failure stays, giving 7.
    if (m_cat->isServer()) {
        // The server cannot keep any of a failed transaction; the user is told so.
        QVERIFY2(message.contains(QStringLiteral("nem kerültek az adatbázisba")), qPrintable(message));
        QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 1")).toInt(), 100);
    } else {
        QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 1")).toInt(), 7);
    }

    // The connection works on: the window, a cursor's save and another copy's write turn.
    run(QStringLiteral("UPDATE konyv SET ar = 9 WHERE az = 3;"));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("SQL futtatás kész.")});
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 3")).toInt(), 9);
    Engine::Table t(C());
    t.setTableName(QStringLiteral("konyv"));
    t.open();
    QVERIFY(t.locate(QStringLiteral("az"), 6));
    t.edit();
    t.setValue(QStringLiteral("cim"), QStringLiteral("Új cím"));
    t.post();
    // masik is a second connection to the same catalogue; its committed UPDATE must be visible on
    // C() afterwards.
    m_cat->openAnother(QStringLiteral("masik"));
    Database::inTransaction(QStringLiteral("masik"), [] {
        Database::exec(QStringLiteral("masik"), QStringLiteral("UPDATE konyv SET ar = 1 WHERE az = 6"));
    });
    Database::close(QStringLiteral("masik"));
    QCOMPARE(scalar(QStringLiteral("SELECT ar FROM konyv WHERE az = 6")).toInt(), 1);

    // A statement the engine refuses: the user reads Hungarian.
    run(QStringLiteral("SELECT nincsmezo FROM konyv"));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    QVERIFY2(boxes.texts().value(0).contains(QStringLiteral("nincsmezo")),
             qPrintable(boxes.texts().value(0)));
    // Seven items from fillSearchItems, counted in the grid's single cell.
    run(QStringLiteral("SELECT COUNT(*) FROM konyv"));
    QVERIFY(boxes.records.isEmpty());
    QCOMPARE(w.DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("7"));

    // The table mode browses a table the text names in the local SQL.
    run(QStringLiteral("TABLE:jegyzet.DB"));
    QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('\n')));
    // The TABLE: form lists jegyzet's one row, with szoveg in column 1.
    QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(w.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("it's \\ $$"));
}

QTEST_MAIN(TestEngines)
#include "tst_engines.moc"
