/*
 * Tests of the database engine, covering several areas. They check Hungarian collation in C++ and
 * in SQL, translation of the local SQL dialect to SQLite and PostgreSQL, and the Table cursor's
 * editing, hooks and recovery from refused saves. They also check that damaged or foreign files
 * are refused, how engine errors become user messages, and the presence records kept for a folder
 * or a server. init gives every slot a fresh database file under m_dir opened as connection C, and
 * cleanup closes it, so a slot that closes C reopens it before returning. Server slots build their
 * own databases through the test-server helpers and are skipped when none is configured.
 */
#include "engine/collation.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/folderuse.h"
#include "engine/serveruse.h"
#include "engine/table.h"
#include "tests/support/foreignfile.h"
#include "tests/support/testserver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

using namespace Engine;

class TestEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Connection name used by every slot; Database calls take it as their first argument.
    const QString C = QStringLiteral("t");

    // Runs one statement on C; failures come out as DbError, which several slots catch.
    void exec(const QString& sql) { Database::exec(C, sql); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing the file before opening with CreateIfMissing makes each slot start from an
        // empty database instead of the previous slot's tables.
        QFile::remove(Database::filePath(m_dir.path()));
        Database::open(C, m_dir.path(), Database::OpenMode::CreateIfMissing);
    }
    void cleanup() { Database::close(C); }

    void hungarianOrder_data()
    {
        QTest::addColumn<QString>("less");
        QTest::addColumn<QString>("greater");
        // The digraphs cs, dz, dzs, sz, zs and ny sort as letters of their own after their first
        // letter, so cukor comes before csiga although s is below u in code-point order.
        QTest::newRow("c before cs") << "cukor"
                                     << "csiga";
        QTest::newRow("dz before dzs") << "dzéta"
                                       << "dzsungel";
        QTest::newRow("o before ö") << "orr"
                                    << "ötös";
        QTest::newRow("sz after s") << "sztár"
                                    << "szép"; // same letter sz: t < é? no: compare below
        QTest::newRow("z before zs") << "zebra"
                                     << "zsák";
        // ny is a letter between n and o, so nyúl still sorts before a word starting with o.
        QTest::newRow("ny after n") << "nyúl"
                                    << "o";
    }
    void hungarianOrder()
    {
        QFETCH(QString, less);
        QFETCH(QString, greater);
        // For this tag the row's pair is not compared; the body checks that sül sorts before szél,
        // because sz as a letter follows every s word, and returns before the reverse check.
        if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("sz after s")) {
            QVERIFY(compareHungarian(QStringLiteral("sül"), QStringLiteral("szél")) < 0);
            return;
        }
        QVERIFY2(compareHungarian(less, greater) < 0, qPrintable(less + " < " + greater));
        // The reverse comparison must give the opposite sign, so a function that answered negative
        // for both orders fails.
        QVERIFY(compareHungarian(greater, less) > 0);
    }

    void collationInSqlIsCaseInsensitive()
    {
        exec(QStringLiteral("CREATE TABLE w (id AUTOINC, nev CHAR(20), PRIMARY KEY (id))"));
        // Mixed case and accents; id records the insertion order used as a tie-break below.
        for (const char* w : {"csiga", "Cukor", "dzsungel", "DZÉTA", "cukor", "Álom", "alma"})
            Database::exec(C, QStringLiteral("INSERT INTO w (nev) VALUES (:n)"),
                           {{":n", QString::fromUtf8(w)}});
        // Cukor and cukor compare equal under the collation, so id keeps them in insertion order:
        // Cukor (id 2) before cukor (id 5).
        QSqlQuery q = Database::exec(C, QStringLiteral("SELECT nev FROM w ORDER BY nev, id"));
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got, (QStringList{"alma", "Álom", "Cukor", "cukor", "csiga", "DZÉTA", "dzsungel"}));
        // Equality ignores case as well: 'CUKOR' matches both spellings.
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT count(*) FROM w WHERE nev = 'CUKOR'")).toInt(),
                 2);
        // upper and lower must map letters outside ASCII, including ő and ű.
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT upper('árvíztűrő') ")).toString(),
                 QStringLiteral("ÁRVÍZTŰRŐ"));
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT lower('ŐSZ')")).toString(),
                 QStringLiteral("ősz"));
    }

    void dialect_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        // Every table created for PostgreSQL gains this identity column named rowid, appended
        // after the last column.
        const QString rowid = QStringLiteral(", rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE");
        // Columns: the local statement, its translation for SQLite and for PostgreSQL; the .DB
        // suffix is dropped from table names but not from string literals.
        QTest::newRow("table extension") << "SELECT * FROM Konyv.DB WHERE konyv.tipus=1"
                                         << "SELECT * FROM Konyv WHERE konyv.tipus=1"
                                         << "SELECT * FROM Konyv WHERE konyv.tipus=1";
        QTest::newRow("string literal untouched") << "SELECT 'a.DB' FROM x"
                                                  << "SELECT 'a.DB' FROM x"
                                                  << "SELECT 'a.DB' FROM x";
        // ADD becomes ADD COLUMN; character columns get the HU collation on SQLite and become
        // VARCHAR with hu on PostgreSQL.
        QTest::newRow("alter char") << "ALTER TABLE konyv ADD kiado_nev CHAR(50);"
                                    << "ALTER TABLE konyv ADD COLUMN kiado_nev CHAR(50) COLLATE HU;"
                                    << "ALTER TABLE konyv ADD COLUMN kiado_nev VARCHAR(50) COLLATE hu;";
        QTest::newRow("alter int") << "ALTER TABLE konyv ADD sorszam INT;"
                                   << "ALTER TABLE konyv ADD COLUMN sorszam INTEGER;"
                                   << "ALTER TABLE konyv ADD COLUMN sorszam INTEGER;";
        // An AUTOINC key becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT or a PostgreSQL
        // identity key, its separate PRIMARY KEY clause goes away, and the statement is joined
        // onto one line.
        QTest::newRow("create autoinc key") << "CREATE TABLE beallit(\n beallit AUTOINC,\n leltszam INT,\n "
                                               "leltszammaszk CHAR(15),\nPRIMARY KEY (beallit));"
                                            << "CREATE TABLE beallit(beallit INTEGER PRIMARY KEY "
                                               "AUTOINCREMENT, leltszam INTEGER, leltszammaszk "
                                               "CHAR(15) COLLATE HU);"
                                            << "CREATE TABLE beallit(beallit INTEGER GENERATED BY DEFAULT AS "
                                               "IDENTITY PRIMARY KEY, leltszam INTEGER, leltszammaszk "
                                               "VARCHAR(15) COLLATE hu" +
                                                   rowid + ");";
        // A text key keeps its PRIMARY KEY clause after the columns.
        QTest::newRow("create text key")
            << "CREATE TABLE szakjel ( szakjel CHAR(10), szakjel_nev CHAR(50), PRIMARY KEY(szakjel));"
            << "CREATE TABLE szakjel (szakjel CHAR(10) COLLATE HU, szakjel_nev CHAR(50) COLLATE HU, PRIMARY "
               "KEY "
               "(szakjel));"
            << "CREATE TABLE szakjel (szakjel VARCHAR(10) COLLATE hu, szakjel_nev VARCHAR(50) COLLATE hu, "
               "PRIMARY KEY (szakjel)" +
                   rowid + ");";
        // An INT key is folded into its column even under a quoted name, and a column that already
        // names a collation gets no second one. On PostgreSQL, MEMO TEXT becomes TEXT and BOOLEAN
        // becomes logikai.
        QTest::newRow("quoted key and sqlite column kept")
            << "CREATE TABLE q (\"Order No\" INT, n MEMO TEXT COLLATE HU, b BOOLEAN, d DATE, "
               "PRIMARY KEY (\"Order No\"))"
            << "CREATE TABLE q (\"Order No\" INTEGER PRIMARY KEY, n MEMO TEXT COLLATE HU, b BOOLEAN, d DATE)"
            << "CREATE TABLE q (\"Order No\" INTEGER PRIMARY KEY, n TEXT COLLATE HU, b logikai, d DATE" +
                   rowid + ")";
        // The server's Hungarian collation cannot match patterns; SQLite's LIKE ignores letter case.
        QTest::newRow("like")
            << "SELECT * FROM konyv WHERE cim LIKE :p AND szerzo NOT LIKE '%' || ? || '%' ESCAPE '\\' OR "
               "alcim LIKE upper(:q)"
            << "SELECT * FROM konyv WHERE cim LIKE :p AND szerzo NOT LIKE '%' || ? || '%' ESCAPE '\\' OR "
               "alcim LIKE upper(:q)"
            << "SELECT * FROM konyv WHERE cim ILIKE :p COLLATE hu_minta ESCAPE '' AND szerzo NOT ILIKE '%' "
               "|| ? || "
               "'%' COLLATE hu_minta ESCAPE '\\' OR alcim ILIKE upper(:q) COLLATE hu_minta ESCAPE ''";
        // A PostgreSQL escape-string literal as the pattern is kept unchanged; only ILIKE, the
        // collation and ESCAPE '' are added.
        QTest::newRow("like a server literal")
            << "SELECT 1 WHERE x LIKE E'a\\\\b'"
            << "SELECT 1 WHERE x LIKE E'a\\\\b'"
            << "SELECT 1 WHERE x ILIKE E'a\\\\b' COLLATE hu_minta ESCAPE ''";
        // IFNULL becomes COALESCE and BINARY becomes PostgreSQL's "C" byte order; SQLite keeps
        // both.
        QTest::newRow("byte order and ifnull") << "SELECT IFNULL(a, 0) FROM t WHERE a = ? COLLATE BINARY"
                                               << "SELECT IFNULL(a, 0) FROM t WHERE a = ? COLLATE BINARY"
                                               << "SELECT COALESCE(a, 0) FROM t WHERE a = ? COLLATE \"C\"";
    }
    void dialect()
    {
        QFETCH(QString, local);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        // translate with no backend gives the SQLite column.
        QCOMPARE(Dialect::translate(local), sqlite);
        QCOMPARE(Dialect::translate(local, Backend::Postgres), postgres);
    }

    void autoincNumbersRowsAndTypesAreReported()
    {
        // The AUTOINC column numbers rows 1, 2, ... without a value being given.
        exec(QStringLiteral("CREATE TABLE polc(\n polc AUTOINC,\n polc_nev CHAR(25),\nPRIMARY KEY (polc));"));
        exec(QStringLiteral("INSERT INTO polc (polc_nev) VALUES ('A')"));
        // polc.DB reaches the same table, since the suffix is dropped.
        exec(QStringLiteral("INSERT INTO polc.DB (polc_nev) VALUES ('B')"));
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT max(polc) FROM polc")).toInt(), 2);
        // fields accepts the name in another case and with the suffix; a character column reports
        // its declared size.
        const QList<FieldInfo> f = Database::fields(C, QStringLiteral("Polc.DB"));
        QCOMPARE(f.size(), 2);
        QCOMPARE(f[0].type, FieldType::AutoInc);
        QCOMPARE(f[1].type, FieldType::String);
        QCOMPARE(f[1].size, 25);
        exec(QStringLiteral(
            "CREATE TABLE m (a INT, b MEMO, c DATE, d FLOAT, e BOOLEAN, g BLOB(1,1), h BLOB)"));
        const QList<FieldInfo> m = Database::fields(C, QStringLiteral("m"));
        QCOMPARE(m[0].type, FieldType::Integer);
        QCOMPARE(m[1].type, FieldType::Memo);
        QCOMPARE(m[2].type, FieldType::Date);
        QCOMPARE(m[3].type, FieldType::Float);
        QCOMPARE(m[4].type, FieldType::Boolean);
        QCOMPARE(m[5].type, FieldType::Memo);
        QCOMPARE(m[6].type, FieldType::Blob);
        // A memo keeps digits as text (no numeric affinity).
        exec(QStringLiteral("INSERT INTO m (b) VALUES ('007')"));
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT b FROM m")).toString(), QStringLiteral("007"));
        // Lists m before polc although polc was created first.
        QCOMPARE(Database::tableNames(C), (QStringList{"m", "polc"}));
    }

    void tableEditsCutsTextAndRunsHooks()
    {
        exec(QStringLiteral("CREATE TABLE k (az INT, nev CHAR(5), d DATE, b BOOLEAN, PRIMARY KEY (az))"));
        Database::addIndex(C, QStringLiteral("k"), QStringLiteral("idx_nev"), {QStringLiteral("nev")});
        Table t(C);
        t.setTableName(QStringLiteral("k.DB"));
        // bstr is computed, not stored; the check inside the loop shows it filled from b as soon
        // as b is set, before the row is saved.
        t.addCalcField(QStringLiteral("bstr"), FieldType::String, 10);
        t.setCalcFields([](RowRef r) {
            r.setValue(QStringLiteral("bstr"), r.value(QStringLiteral("b")).toBool() ? QStringLiteral("Igen")
                                                                                     : QStringLiteral("Nem"));
        });
        int before = 0, after = 0;
        // Assigns the key when none was given: MAX(az), with 0 for an empty table, plus 1 gives 1,
        // then 2 and 3.
        t.setBeforePost([&] {
            ++before;
            if (t.isNull(QStringLiteral("az")))
                t.setValue(QStringLiteral("az"),
                           Database::scalar(C, QStringLiteral("SELECT MAX(az) FROM k"), 0).toInt() + 1);
        });
        t.setAfterPost([&] { ++after; });
        t.open();
        QVERIFY(t.isEmpty());
        // recNo is 0 on an empty table; rows count from 1, as locate below shows with recNo 1 for
        // the first row in index order.
        QCOMPARE(t.recNo(), 0);
        for (const char* n : {"Zsófi", "ábel", "Csaba hosszú név"}) {
            t.insert();
            t.setValue(QStringLiteral("nev"), QString::fromUtf8(n));
            t.setValue(QStringLiteral("b"), true);
            QCOMPARE(t.value(QStringLiteral("bstr")).toString(), QStringLiteral("Igen"));
            t.post();
        }
        QCOMPARE(before, 3);
        QCOMPARE(after, 3);
        QCOMPARE(t.recordCount(), 3);
        // After the last post the cursor stays on the row just saved, az 3.
        QCOMPARE(t.value(QStringLiteral("az")).toInt(), 3);
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("Csaba")); // cut to 5 on save

        t.setIndexName(QStringLiteral("idx_nev"));
        QCOMPARE(t.value(QStringLiteral("az")).toInt(), 3); // current row kept under the new order
        t.first();
        // In idx_nev order the rows are ábel, Csaba, Zsófi: á sorts with a, before c.
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("ábel"));
        // With both option flags set, "zS" finds Zsófi, which differs in case and is longer than
        // the search text.
        QVERIFY(t.locate(QStringLiteral("nev"), QStringLiteral("zS"), {true, true}));
        QCOMPARE(t.value(QStringLiteral("az")).toInt(), 1);
        QVERIFY(!t.locate(QStringLiteral("nev"), QStringLiteral("x"), {true, true}));
        QCOMPARE(t.value(QStringLiteral("az")).toInt(), 1); // stays
        // A search value the integer field cannot hold gives false, not an exception.
        QVERIFY(!t.locate(QStringLiteral("az"), QStringLiteral("abc")));
        // ábel is az 2 and first in index order, hence recNo 1.
        QVERIFY(t.locate(QStringLiteral("az"), 2));
        QCOMPARE(t.recNo(), 1);

        // A value the field cannot hold is refused and the buffer keeps the rest.
        t.edit();
        t.setValue(QStringLiteral("nev"), QStringLiteral("Béla"));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setValue(QStringLiteral("az"), QStringLiteral("abc")));
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("Béla"));
        // cancel drops the whole edit and shows the stored name ábel again.
        t.cancel();
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("ábel"));

        // A refused save leaves the row as it was; what was typed can be taken up again.
        t.setBeforePost([] { throw DbError(QStringLiteral("nem")); });
        t.edit();
        t.setValue(QStringLiteral("d"), QDate(2024, 3, 15));
        // The hook's exception reaches post's caller; the cursor is back in Browse on the stored
        // row, whose date is still null.
        QVERIFY_THROWS_EXCEPTION(DbError, t.post());
        QCOMPARE(t.state(), Table::State::Browse);
        QVERIFY(t.value(QStringLiteral("d")).isNull());
        // resumeRefused puts the refused change back into an edit buffer, so the typed date
        // reappears.
        QVERIFY(t.resumeRefused());
        QCOMPARE(t.state(), Table::State::Edit);
        QCOMPARE(t.value(QStringLiteral("d")).toDate(), QDate(2024, 3, 15));
        // An empty function removes the hook, so this post goes through.
        t.setBeforePost({});
        t.post();
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT d FROM k WHERE az=2")).toString(),
                 QStringLiteral("2024-03-15"));

        // With the filter on, only az 2 and 3 remain.
        t.setFilter(QStringLiteral("az>1"));
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 2);
        // remove deletes the current row from the table itself: the file keeps two of its three
        // rows, the filtered view one.
        t.remove();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT count(*) FROM k")).toInt(), 2);

        // An index that does not exist throws and the previous order stays selected.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setIndexName(QStringLiteral("idx_nincs")));
        QCOMPARE(t.indexName(), QStringLiteral("idx_nev"));
    }

    void boundFieldsAreChecked()
    {
        exec(QStringLiteral("CREATE TABLE k (az AUTOINC, nev CHAR(5), PRIMARY KEY (az))"));
        Table t(C);
        t.setTableName(QStringLiteral("k"));
        // Field definitions name the columns and types the cursor expects; open compares them with
        // the table and throws on a mismatch, here az declared Integer against an AUTOINC column.
        t.setFieldDefs({{QStringLiteral("az"), FieldType::Integer, 0}});
        try {
            t.open();
            QFAIL("opened");
        } catch (const DbError& e) {
            // The message quotes the field name between „ and ”.
            QVERIFY(e.message().contains(QStringLiteral("„az”")));
        }
        // A field the table lacks is refused too, and the cursor stays closed.
        t.setFieldDefs({{QStringLiteral("lista"), FieldType::String, 255}});
        QVERIFY_THROWS_EXCEPTION(DbError, t.open());
        QVERIFY(!t.isActive());
    }

    // Orders read before are reused only while nothing has changed: a change made by a query on the
    // same connection or committed by another connection shows at the next switch of order.
    void orderSeenBeforeShowsLaterChanges()
    {
        exec(QStringLiteral("CREATE TABLE k (az INT, nev CHAR(20), PRIMARY KEY (az))"));
        Database::addIndex(C, QStringLiteral("k"), QStringLiteral("idx_nev"), {QStringLiteral("nev")});
        for (int i = 1; i <= 3; ++i)
            Database::exec(C, QStringLiteral("INSERT INTO k VALUES (:a, :n)"),
                           {{":a", i}, {":n", QString("n%1").arg(i)}});
        Table t(C);
        t.setTableName(QStringLiteral("k"));
        t.open();
        // Reads az of every row in the cursor's current order; valueAt counts rows from 0.
        const auto order = [&t] {
            QList<int> got;
            for (int i = 0; i < t.recordCount(); ++i)
                got << t.valueAt(i, t.fieldIndex(QStringLiteral("az"))).toInt();
            return got;
        };
        t.setIndexName(QStringLiteral("idx_nev"));
        QCOMPARE(order(), QList<int>({1, 2, 3}));
        t.setIndexName(QString());
        QCOMPARE(order(), QList<int>({1, 2, 3}));

        // Changed on the same connection: az 3 now holds 'a', which sorts before n1 and n2, so the
        // next switch shows 3, 1, 2.
        exec(QStringLiteral("UPDATE k SET nev = 'a' WHERE az = 3"));
        t.setIndexName(QStringLiteral("idx_nev"));
        QCOMPARE(order(), QList<int>({3, 1, 2}));
        t.setIndexName(QString());
        QCOMPARE(order(), QList<int>({1, 2, 3}));

        // A second connection on the same file commits an update and an insert and closes before
        // the switch; '0' < 'a' < 'b' < 'n1' gives 4, 3, 2, 1.
        Database::open(QStringLiteral("other"), m_dir.path());
        Database::exec(QStringLiteral("other"), QStringLiteral("UPDATE k SET nev = 'b' WHERE az = 2"));
        Database::exec(QStringLiteral("other"), QStringLiteral("INSERT INTO k VALUES (4, '0')"));
        Database::close(QStringLiteral("other"));
        t.setIndexName(QStringLiteral("idx_nev"));
        QCOMPARE(order(), QList<int>({4, 3, 2, 1}));
    }

    void damagedFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not sqlite") << QByteArray("Ez egy szöveg, nem adatbázis.\n").repeated(50);
        // An empty file must be refused as well, though SQLite by itself opens an empty file as a
        // new, empty database.
        QTest::newRow("empty") << QByteArray();
    }
    void damagedFilesAreRefusedUntouched()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir d;
        QFile f(Database::filePath(d.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Opening without CreateIfMissing throws, and the bytes read back must equal what was
        // written: a refused file is neither repaired nor rewritten.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(QStringLiteral("bad"), d.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void truncatedDatabaseIsRefused()
    {
        exec(QStringLiteral("CREATE TABLE k (az INT, nev CHAR(200), PRIMARY KEY (az))"));
        // 300 rows of 150 characters make the file span many pages, so cutting it in half loses
        // real data.
        for (int i = 1; i <= 300; ++i)
            Database::exec(C, QStringLiteral("INSERT INTO k VALUES (:a, :n)"),
                           {{":a", i}, {":n", QString(150, QChar(u'x'))}});
        // C is closed so the file is complete when read; it is reopened at the end because cleanup
        // closes it.
        Database::close(C);
        QFile f(Database::filePath(m_dir.path()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        QTemporaryDir d;
        QFile g(Database::filePath(d.path()));
        QVERIFY(g.open(QIODevice::WriteOnly));
        // Half the size rounded down to a multiple of 4096: for a 61440-byte file, 30720 / 4096 is
        // 7 in integer arithmetic, so 28672 bytes are kept.
        const QByteArray half = whole.left(whole.size() / 2 / 4096 * 4096);
        g.write(half);
        g.close();
        QString why;
        // checkFile must report failure with a reason and leave the file's bytes as they were.
        QVERIFY(!Database::checkFile(g.fileName(), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), half);
        Database::open(C, m_dir.path());
    }

    void engineErrorsReachUsersInHungarian_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("namesFile");
        // Codes are SQLite primary result codes given as the native error code; the head follows
        // the code, or the detail's words when there is no code.
        QTest::newRow("locked") << 5 << "database is locked"
                                << "Az adatbázist egy másik program használja" << false;
        QTest::newRow("table locked") << 6 << "database table is locked"
                                      << "Az adatbázist egy másik program használja" << false;
        QTest::newRow("disk full") << 13 << "database or disk is full"
                                   << "Betelt a lemez" << true;
        QTest::newRow("read-only") << 8 << "attempt to write a readonly database"
                                   << "Az adatbázis csak olvasható" << true;
        // 8 | (1 << 8) is 264, an extended code whose low byte is 8, so it must give the same head
        // as plain read-only.
        QTest::newRow("extended read-only") << (8 | (1 << 8)) << "attempt to write a readonly database"
                                            << "Az adatbázis csak olvasható" << true;
        QTest::newRow("i/o") << 10 << "disk I/O error"
                             << "Lemezhiba" << true;
        QTest::newRow("cannot open") << 14 << "unable to open database file"
                                     << "Az adatbázis fájl nem nyitható meg" << true;
        QTest::newRow("damaged") << 11 << "database disk image is malformed"
                                 << "Az adatbázis fájl sérült" << true;
        // For constraint and missing-table errors the table and column come from the detail:
        // szakjel.szakjel names table szakjel and field szakjel.
        QTest::newRow("unique") << 19 << "UNIQUE constraint failed: szakjel.szakjel"
                                << "A(z) szakjel táblában már van sor ugyanezzel az értékkel (szakjel mező)"
                                << false;
        QTest::newRow("not null") << 19 << "NOT NULL constraint failed: konyv.az"
                                  << "A(z) konyv tábla az mezője" << false;
        QTest::newRow("missing table") << 1 << "no such table: tipus"
                                       << "A(z) tipus tábla nem található" << false;
        // Code 0 is passed as an empty native code below, so only the detail's words identify the
        // disk-full case.
        QTest::newRow("words only") << 0 << "database or disk is full"
                                    << "Betelt a lemez" << true;
        // An unrecognised error still gets a general head.
        QTest::newRow("unknown") << 1 << "something else"
                                 << "Az adatbázis művelet nem hajtható végre." << false;
    }
    void engineErrorsReachUsersInHungarian()
    {
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(QString, head);
        QFETCH(bool, namesFile);
        // The path goes only to the code-and-detail overload; namesFile says whether the message
        // must mention it, which holds for the file-related errors.
        const QString path = QStringLiteral("/adat/lerovani.sqlite");
        // Built as a QSqlError from Qt's driver would be: the code travels as native error code
        // text, and the empty path means no file is named.
        const QString text = Database::errorText(QSqlError(QStringLiteral("Unable to execute statement"),
                                                           detail, QSqlError::StatementError,
                                                           code ? QString::number(code) : QString()),
                                                 QString());
        QVERIFY2(text.startsWith(head), qPrintable(text));
        // Every message ends with the engine's own detail in brackets on a line of its own.
        QVERIFY2(text.endsWith(QStringLiteral("\n(") + detail + QLatin1Char(')')), qPrintable(text));
        QCOMPARE(Database::errorText(code, detail, path).contains(path), namesFile);
    }

    void statementErrorsNameTheirTable()
    {
        exec(QStringLiteral("CREATE TABLE szakjel (szakjel CHAR(10), PRIMARY KEY (szakjel))"));
        exec(QStringLiteral("INSERT INTO szakjel VALUES ('8')"));
        try {
            // The second '8' breaks the key's uniqueness, and exec's error must begin with the
            // table's name.
            exec(QStringLiteral("INSERT INTO szakjel VALUES ('8')"));
            QFAIL("saved twice");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("A(z) szakjel táblában már van sor")),
                     qPrintable(e.message()));
        }
        try {
            exec(QStringLiteral("SELECT * FROM tipus"));
            QFAIL("no such table read");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("A(z) tipus tábla nem található")),
                     qPrintable(e.message()));
        }
    }

    void editStateMessageKeepsItsAccents()
    {
        exec(QStringLiteral("CREATE TABLE k (az INT, PRIMARY KEY (az))"));
        exec(QStringLiteral("INSERT INTO k VALUES (1)"));
        Table t(C);
        t.setTableName(QStringLiteral("k"));
        t.open();
        t.edit();
        try {
            // Filtering is refused while a row is being edited; the message must keep its accented
            // letters intact.
            t.setFiltered(true);
            QFAIL("filtered while editing");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("a(z) szűrés művelet")), qPrintable(e.message()));
        }
        t.cancel();
    }

    // A copy of a file pair taken while a writer is in the middle of its transaction is what a
    // crash or a power cut leaves behind.
    void journalLeftByACrashIsRolledBack()
    {
        exec(QStringLiteral("CREATE TABLE k (az INT, nev CHAR(200), PRIMARY KEY (az))"));
        Database::begin(C);
        // 2000 rows of 150 characters make the table much larger than the cache set below.
        for (int i = 1; i <= 2000; ++i)
            Database::exec(
                C, QStringLiteral("INSERT INTO k VALUES (:a, :n)"),
                {{":a", i}, {":n", QStringLiteral("régi %1").arg(i).leftJustified(150, QChar(u'.'))}});
        Database::commit(C);
        // A ten-page cache makes SQLite spill changed pages into the database file before commit,
        // so the copy below holds half-written data that only the journal can undo.
        exec(QStringLiteral("PRAGMA cache_size=10"));
        Database::begin(C);
        exec(QStringLiteral("UPDATE k SET nev = 'félbehagyott'"));
        const QString path = Database::filePath(m_dir.path());
        // The rollback journal is the separate -journal file and must already hold the original
        // pages.
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        QTemporaryDir crashed;
        const QString copy = Database::filePath(crashed.path());
        // Both files are copied while the transaction is still open.
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        // Rolling back the live connection leaves the copies as they were taken.
        Database::rollback(C);

        // Opening the copy finds the journal and rolls back: all 2000 rows keep their old names
        // and none shows the uncommitted update.
        Database::open(QStringLiteral("after"), crashed.path());
        QCOMPARE(Database::scalar(QStringLiteral("after"), QStringLiteral("SELECT count(*) FROM k")).toInt(),
                 2000);
        QCOMPARE(Database::scalar(QStringLiteral("after"),
                                  QStringLiteral("SELECT count(*) FROM k WHERE nev LIKE 'régi %'"))
                     .toInt(),
                 2000);
        Database::close(QStringLiteral("after"));
        // After that rollback the journal file has been removed.
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-journal")));
    }

    void foreignFileIsRefusedByteForByte_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::newRow("wal") << "WAL";
        QTest::newRow("delete") << "DELETE";
    }
    void foreignFileIsRefusedByteForByte()
    {
        QFETCH(QString, journalMode);
        QTemporaryDir d;
        const QString path = Database::filePath(d.path());
        // Builds a SQLite file in the given journal mode and returns its bytes for the comparison
        // below.
        const QByteArray before = MakeForeignSqliteFile(path, journalMode);
        QVERIFY(!before.isEmpty());
        QFile f(path);
        const QStringList filesBefore = QDir(d.path()).entryList(QDir::Files);

        Database::OpenOptions options;
        // requiredTable makes open refuse a database that has no konyv table.
        options.requiredTable = QStringLiteral("konyv");
        try {
            Database::open(QStringLiteral("foreign"), d.path(), options);
            QFAIL("a foreign file was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("A fájl nem Lerovani adatbázis")),
                     qPrintable(e.message()));
        }
        QVERIFY(!Database::isOpen(QStringLiteral("foreign")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The listing must match too, so the attempt leaves no -wal, -shm or -journal file behind.
        QCOMPARE(QDir(d.path()).entryList(QDir::Files), filesBefore);
    }

    void lockedDatabaseReportsTheEngineMessage_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }
    // A refused save leaves the cursor in the state and on the row it had before the change began;
    // the change itself, without what the hooks added, can be taken up again and saved later.
    void lockedDatabaseReportsTheEngineMessage()
    {
        QFETCH(bool, inserting);
        exec(QStringLiteral("CREATE TABLE k (az INT, nev CHAR(10), jel INT, PRIMARY KEY (az))"));
        for (int i = 1; i <= 3; ++i)
            Database::exec(C, QStringLiteral("INSERT INTO k VALUES (:a, :n, 0)"),
                           {{":a", i * 10}, {":n", QStringLiteral("sor%1").arg(i)}});
        // A second connection on the same file; after its begin and insert below it holds the
        // write lock, so writes from C are refused.
        Database::open(QStringLiteral("other"), m_dir.path());
        QSqlQuery q(Database::handle(C));
        // C waits at most 50 ms for the lock, so the refusal comes quickly.
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout=50")));
        Table t(C);
        t.setTableName(QStringLiteral("k"));
        int hookRuns = 0;
        bool refuseInHook = false;
        t.setBeforePost([&] {
            t.setValue(QStringLiteral("jel"), ++hookRuns);
            if (refuseInHook)
                throw DbError(QStringLiteral("nem"));
        });
        t.open();
        // moveTo counts from 0: row 1 is sor2, az 20, which recNo reports as 2.
        t.moveTo(1);
        if (inserting) {
            t.insert();
            // In the insert case the new row gets key 25, between 20 and 30.
            t.setValue(QStringLiteral("az"), 25);
        } else {
            t.edit();
        }
        t.setValue(QStringLiteral("nev"), QStringLiteral("új név"));
        Database::begin(QStringLiteral("other"));
        Database::exec(QStringLiteral("other"), QStringLiteral("INSERT INTO k VALUES (99, 'más', 0)"));
        // Counts state changes from here on; the refused post must make exactly one, back to
        // Browse.
        QSignalSpy states(&t, &Table::stateChanged);
        try {
            t.post();
            QFAIL("saved while locked");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("zárolva")));
        }
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(states.count(), 1);
        // The cursor is back on the row that was current before the change, with its stored name
        // sor2.
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("sor2"));
        // The cursor is free for the next change, and a cancel forgets the refused one.
        t.edit();
        t.cancel();
        QVERIFY(!t.resumeRefused());

        t.moveTo(1);
        if (inserting) {
            t.insert();
            t.setValue(QStringLiteral("az"), 25);
        } else {
            t.edit();
        }
        t.setValue(QStringLiteral("nev"), QStringLiteral("új név"));
        // Refused a second time while the other connection still holds the lock.
        QVERIFY_THROWS_EXCEPTION(DbError, t.post());
        QCOMPARE(t.state(), Table::State::Browse);
        // resumeRefused restores Insert or Edit with the typed name, and only once: the next call
        // returns false.
        QVERIFY(t.resumeRefused());
        QCOMPARE(t.state(), inserting ? Table::State::Insert : Table::State::Edit);
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("új név"));
        QVERIFY(!t.resumeRefused());
        // Releases the lock, so the next refusal comes from the hook alone.
        Database::rollback(QStringLiteral("other"));
        Database::close(QStringLiteral("other"));
        // Refused after the hook changed the row: the retry starts from what was typed.
        refuseInHook = true;
        QVERIFY_THROWS_EXCEPTION(DbError, t.post());
        // The hook has run once in all, so neither locked attempt reached it; the lock refused the
        // save before the hook ran.
        QCOMPARE(hookRuns, 1);
        QCOMPARE(t.recNo(), 2);
        QVERIFY(t.resumeRefused());
        // The hook set jel to 1 before throwing; the resumed row reads 0 again, its value before
        // any hook ran.
        QCOMPARE(t.value(QStringLiteral("jel")).toInt(), 0);
        refuseInHook = false;
        t.post();
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.recordCount(), inserting ? 4 : 3);
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("új név"));
        // The successful post runs the hook a second time, giving jel 2.
        QCOMPARE(t.value(QStringLiteral("jel")).toInt(), 2);
        // The saved row is az 25 when inserting, otherwise the edited az 20.
        QCOMPARE(Database::scalar(C, QStringLiteral("SELECT nev FROM k WHERE az = :a"), {},
                                  {{":a", inserting ? 25 : 20}})
                     .toString(),
                 QStringLiteral("új név"));
        QVERIFY(!t.resumeRefused());
    }

    void folderUseSeesOtherCopies()
    {
        // acquire records this use of the folder; otherUsers lists users other than the one
        // passed, so passing a excludes it and passing none counts it.
        FolderUse a;
        QVERIFY(a.acquire(m_dir.path()));
        QVERIFY(FolderUse::otherUsers(m_dir.path(), &a).isEmpty());
        QCOMPARE(FolderUse::otherUsers(m_dir.path()).size(), 1);
        a.release();
        QVERIFY(FolderUse::otherUsers(m_dir.path()).isEmpty());
    }

    // The server cases: a connection the server drops, and what the user reads when it cannot be reached.
    void serverConnectionLostKeepsTheChange()
    {
        // Unset settings mean no test server is configured.
        const ServerSettings server = FreshServerDatabase(QStringLiteral("lost"));
        if (!server.isSet())
            QSKIP("no test server");
        const QString s = QStringLiteral("srv");
        Database::openServer(s, server);
        Database::prepareServerDatabase(s);
        // The local dialect works on the server too; k.DB creates table k.
        Database::exec(s, QStringLiteral("CREATE TABLE k.DB (az INT, nev CHAR(10), PRIMARY KEY (az))"));
        Database::exec(s, QStringLiteral("INSERT INTO k VALUES (1, 'egy')"));
        Table t(s);
        t.setTableName(QStringLiteral("k"));
        t.open();
        t.edit();
        t.setValue(QStringLiteral("nev"), QStringLiteral("kettő"));
        // The server process id of this connection, so another connection can end exactly that
        // backend.
        const qint64 pid = Database::scalar(s, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        Database::openServer(QStringLiteral("admin"), server);
        // pg_terminate_backend waits up to 5000 ms for the backend to exit, so the drop is
        // complete before post runs.
        Database::exec(QStringLiteral("admin"), QStringLiteral("SELECT pg_terminate_backend(:p, 5000)"),
                       {{QStringLiteral(":p"), pid}});
        Database::close(QStringLiteral("admin"));
        try {
            t.post();
            QFAIL("saved on a dropped connection");
        } catch (const DbError& e) {
            // The message names the server by its label.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Megszakadt a kapcsolat a kiszolgálóval (%1)").arg(server.label())),
                     qPrintable(e.message()));
        }
        QCOMPARE(t.state(), Table::State::Browse);
        QVERIFY(t.resumeRefused());
        QCOMPARE(t.value(QStringLiteral("nev")).toString(), QStringLiteral("kettő"));
        t.post(); // the connection is opened again for the next try
        QCOMPARE(Database::scalar(s, QStringLiteral("SELECT nev FROM k WHERE az = 1")).toString(),
                 QStringLiteral("kettő"));
        Database::close(s);
    }

    // A copy whose connection the server dropped takes its presence again when the connection is
    // opened anew; if the maintenance program took the catalogue meanwhile, the copy is told so.
    void presenceIsTakenAgainAfterADrop()
    {
        const ServerSettings server = FreshServerDatabase(QStringLiteral("presence"));
        if (!server.isSet())
            QSKIP("no test server");
        const QString s = QStringLiteral("srv");
        const QString upd = QStringLiteral("upd");
        Database::openServer(s, server);
        Database::openServer(upd, server);
        // ServerUse records a copy's presence on the server; a Maintenance acquire fails while a
        // copy is present, as the checks below show.
        ServerUse copy;
        QVERIFY(copy.acquire(s));
        auto dropCopy = [&] {
            const qint64 pid = Database::scalar(s, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            Database::exec(upd, QStringLiteral("SELECT pg_terminate_backend(:p, 5000)"),
                           {{QStringLiteral(":p"), pid}});
            // The first statement after a drop fails with DbError.
            QVERIFY_THROWS_EXCEPTION(DbError, Database::exec(s, QStringLiteral("SELECT 1")));
        };
        dropCopy();
        QCOMPARE(Database::scalar(s, QStringLiteral("SELECT 2")).toInt(), 2); // opened again
        ServerUse maintenance;
        // Reopening also took the copy's presence again, so maintenance cannot start.
        QVERIFY(!maintenance.acquire(upd, ServerUse::Role::Maintenance));

        dropCopy();
        // QTRY_VERIFY retries until maintenance succeeds or its timeout passes; this time the copy
        // does not reconnect first.
        QTRY_VERIFY(maintenance.acquire(upd, ServerUse::Role::Maintenance));
        try {
            // The copy reconnects but finds maintenance working, and its statement is refused with
            // a message saying so.
            Database::exec(s, QStringLiteral("SELECT 3"));
            QFAIL("worked beside the maintenance program");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("karbantartó program dolgozik")),
                     qPrintable(e.message()));
        }
        maintenance.release();
        // Once maintenance releases, the copy works again.
        QCOMPARE(Database::scalar(s, QStringLiteral("SELECT 4")).toInt(), 4);

        // Dropped while nobody works: the copy's keep-alive takes the presence again.
        const qint64 pid = Database::scalar(s, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        Database::exec(upd, QStringLiteral("SELECT pg_terminate_backend(:p, 5000)"),
                       {{QStringLiteral(":p"), pid}});
        // keepAlive reconnects and returns true; the presence is back, so maintenance is refused
        // again.
        QVERIFY(Database::keepAlive(s));
        QVERIFY(!maintenance.acquire(upd, ServerUse::Role::Maintenance));
        Database::close(s);
        Database::close(upd);
    }

    void unreachableServerIsNamed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("password");
        QTest::newRow("no server on the port") << "port"
                                               << "nem érhető el" << false;
        // Only a rejected password surfaces as PasswordError; the other failures are DbError.
        QTest::newRow("wrong password") << "password"
                                        << "nem fogadta el" << true;
        QTest::newRow("missing database") << "database"
                                          << "nevű adatbázis" << false;
        // A server asking for passwords does not tell an unknown user from a wrong password.
        QTest::newRow("unknown user") << "user"
                                      << "nem fogadta el" << true;
    }
    void unreachableServerIsNamed()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QFETCH(bool, password);
        const std::optional<ServerSettings> base = TestServer();
        if (!base)
            QSKIP("no test server");
        ServerSettings server = *base;
        server.database = QStringLiteral("postgres");
        if (what == QLatin1String("port"))
            server.port = 1;
        else if (what == QLatin1String("password"))
            server.password = QStringLiteral("nem ez a jelszó");
        else if (what == QLatin1String("database"))
            server.database = QStringLiteral("nincs_ilyen_adatbazis");
        else
            server.user = QStringLiteral("nincs_ilyen_felhasznalo");
        try {
            Database::openServer(QStringLiteral("srv"), server);
            QFAIL("opened");
        } catch (const PasswordError& e) {
            QVERIFY2(password && e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(e.message().contains(server.label()));
        } catch (const DbError& e) {
            QVERIFY2(!password && e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(e.message().contains(server.label()));
        }
        // A failed open leaves no connection named srv, and probeServer reports the failure as
        // non-empty text.
        QVERIFY(!Database::isOpen(QStringLiteral("srv")));
        QVERIFY(!Database::probeServer(server).isEmpty());
    }

    // A server database holding tables of something else is no place for a catalogue; it is left as it was.
    void foreignServerDatabaseIsLeftAlone()
    {
        const ServerSettings server = FreshServerDatabase(QStringLiteral("foreign"));
        if (!server.isSet())
            QSKIP("no test server");
        Database::openServer(QStringLiteral("admin"), server);
        // A table from something else makes this server database foreign.
        Database::exec(QStringLiteral("admin"),
                       QStringLiteral("CREATE TABLE szamlak (id INTEGER, osszeg INTEGER)"));
        bool built = false;
        // createOnServer must refuse before calling its build callback, and must create no hu
        // collation.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Database::createOnServer(server, [&](const QString&) { built = true; }));
        QVERIFY(!built);
        QCOMPARE(Database::tableNames(QStringLiteral("admin")), QStringList{QStringLiteral("szamlak")});
        QCOMPARE(Database::scalar(QStringLiteral("admin"),
                                  QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = 'hu'"))
                     .toInt(),
                 0);
        Database::OpenOptions options;
        options.requiredTable = QStringLiteral("konyv");
        // Opening it with requiredTable konyv fails as well.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::openServer(QStringLiteral("srv"), server, options));
        Database::close(QStringLiteral("admin"));
    }

    // Runs once after the last slot, unlike cleanup, which runs after each.
    void cleanupTestCase() { DropServerDatabases(); }
};

// QTEST_GUILESS_MAIN creates a core application object, which QSignalSpy and QTRY_VERIFY's event
// processing use.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
