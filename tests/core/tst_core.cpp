/*
 * Checks the catalogue's core pieces: the per-kind table against the schema, the text shown for
 * stored values, the table model over a cursor, and the numbering of new items. Tests that need a
 * database call openNewCatalogue, which creates and opens a fresh catalogue in its own numbered
 * subfolder of one temporary folder under the connection name C. The cleanup slot, which Qt Test
 * runs after every test function, closes that connection again. The stored and addItem helpers
 * read and write through the same connection directly, so set-up rows and checks bypass the code
 * under test.
 */
#include "catalog/core/displaytext.h"
#include "catalog/core/items.h"
#include "catalog/core/kinds.h"
#include "catalog/core/numbering.h"
#include "catalog/editors/kindicon.h"
#include "catalog/ui/tablemodel.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QKeySequence>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestCore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Connection name shared by openNewCatalogue, cleanup, the helpers and the numbering calls, so
    // all of them work on the catalogue opened last.
    const QString C = QStringLiteral("core");
    // Folder counter: the first catalogue goes to subfolder "1", the second to "2", so no test
    // sees the rows of an earlier one.
    int m_databases = 0;
    // Tells cleanup whether this test opened a connection; tests without a database skip the
    // close.
    bool m_open = false;

    void openNewCatalogue()
    {
        // If the temporary folder could not be made, the check fails and returns from this helper
        // before any folder is used.
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.filePath(QString::number(++m_databases));
        // The database is created first, because opening it as the catalogue under C needs its
        // files to exist.
        Schema::createDatabase(folder);
        Schema::openCatalogue(C, folder);
        // Set only after the open, so cleanup never closes a connection that this test did not
        // open.
        m_open = true;
    }

    // One value from a query on the open catalogue, with named parameters bound from params.
    QVariant stored(const QString& sql, const QVariantMap& params = {})
    {
        return Engine::Database::scalar(C, sql, {}, params);
    }

    // Inserts a konyv row with only key, kind, serial number and identifier, so a test can mark
    // identifiers and serial numbers as taken without going through the numbering code.
    void addItem(int az, int tipus, int sorszam, const QString& azonosito)
    {
        Engine::Database::exec(
            C, QStringLiteral("INSERT INTO konyv (az, tipus, sorszam, azonosito) VALUES (:a, :t, :s, :z)"),
            {{QStringLiteral("a"), az},
             {QStringLiteral("t"), tipus},
             {QStringLiteral("s"), sorszam},
             {QStringLiteral("z"), azonosito}});
    }

private slots:
    void cleanup()
    {
        // Closes only what openNewCatalogue opened, then resets the flag for the next test.
        if (m_open)
            Engine::Database::close(C);
        m_open = false;
    }

    // Every per-kind fact is in one table; the views, the prints and the pictures all read it.
    void kindTableIsConsistent()
    {
        const QList<Core::KindInfo>& kinds = Core::Kinds();
        // Nine kinds, and the schema's own kind list must have the same count.
        QCOMPARE(kinds.size(), 9);
        QCOMPARE(Schema::kinds().size(), 9);
        const Schema::TableDef* konyv = Schema::table(QStringLiteral("konyv"));
        QVERIFY(konyv);
        // The field names of konyv, against which every grid column and detail field below is
        // checked.
        QSet<QString> konyvFields;
        for (const Schema::FieldDef& f : konyv->fields)
            konyvFields.insert(f.name);
        // Filled across all kinds, so a name or shortcut repeated by a second kind fails.
        QSet<QString> names, shortcuts;
        for (int i = 0; i < kinds.size(); ++i) {
            const Core::KindInfo& k = kinds[i];
            // Kinds are numbered from 1 in table order, and the schema lists them in the same
            // order: index 0 holds tipus 1, index 8 holds tipus 9.
            QCOMPARE(k.tipus, i + 1);
            QCOMPARE(Schema::kinds()[i].tipus, k.tipus);
            // FindKind must hand back the entry of this very table, compared by address.
            QCOMPARE(Core::FindKind(k.tipus), &k);
            for (const QString& text : {k.caption, k.tabCaption, k.printTitle, k.htmlTitle})
                QVERIFY2(!text.isEmpty(), qPrintable(k.command));
            // Command, panel, grid, detail and icon names share one set, so a kind's icon name may
            // not equal even another kind's command name.
            for (const QString& name : {k.command, k.panel, k.grid, k.detail, k.icon}) {
                QVERIFY2(!names.contains(name), qPrintable(name));
                names.insert(name);
            }
            QVERIFY2(HasKindPicture(k.icon), qPrintable(k.icon));
            // The shortcut text is parsed in portable form and must name exactly one key
            // combination; its string form is what the duplicate check compares.
            const QKeySequence keys(k.shortcut, QKeySequence::PortableText);
            QCOMPARE(keys.count(), 1);
            QVERIFY(!shortcuts.contains(keys.toString()));
            shortcuts.insert(keys.toString());

            // Column shares must add up to 1 within 1e-9, e.g. 0.5 and 0.5; the tolerance absorbs
            // rounding when shares such as 0.1 are summed.
            double share = 0;
            for (const Core::Column& c : k.columns) {
                QVERIFY2(konyvFields.contains(c.field), qPrintable(k.command + QLatin1Char(' ') + c.field));
                QVERIFY(!c.title.isEmpty());
                share += c.share;
            }
            QVERIFY2(qAbs(share - 1.0) < 1e-9, qPrintable(k.command));
            // Every kind's grid starts with its serial number column.
            QCOMPARE(k.columns.first().field, QStringLiteral("sorszam"));
            // Detail fields must be konyv fields; polconstr is the one other name allowed, a
            // calculated value that is not a table column.
            for (const Core::DetailField& d : k.details)
                for (const QString& f : d.fields)
                    QVERIFY2(konyvFields.contains(f) || f == QLatin1String("polconstr"), qPrintable(f));
        }
        // Numbers outside 1 to 9 find no kind.
        QVERIFY(!Core::FindKind(0));
        QVERIFY(!Core::FindKind(10));
        QVERIFY(!HasKindPicture(QString()));
    }

    // Expected texts: reals with a decimal comma and no trailing zeros, so 3.0 shows as 3; a
    // format of zeros pads a number to its width but never cuts a longer one and leaves
    // non-numeric text alone; text keeps its point; dates as year.month.day; booleans as Igen or
    // Nem; nulls as empty.
    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price") << QVariant(1234.5) << QString() << "1234,5";
        QTest::newRow("small fraction") << QVariant(0.05) << QString() << "0,05";
        QTest::newRow("negative") << QVariant(-2.25) << QString() << "-2,25";
        QTest::newRow("whole number stored as real") << QVariant(3.0) << QString() << "3";
        QTest::newRow("float") << QVariant(float(7.5)) << QString() << "7,5";
        QTest::newRow("integer") << QVariant(1234) << QString() << "1234";
        QTest::newRow("zero padded") << QVariant(42) << QStringLiteral("00000") << "00042";
        QTest::newRow("padding never cuts") << QVariant(1234567) << QStringLiteral("00000") << "1234567";
        QTest::newRow("padding a text that is no number")
            << QVariant(QStringLiteral("x1")) << QStringLiteral("00000") << "x1";
        QTest::newRow("text keeps its point") << QVariant(QStringLiteral("1.5 kg")) << QString() << "1.5 kg";
        QTest::newRow("date") << QVariant(QDate(2020, 5, 6)) << QString() << "2020.05.06";
        QTest::newRow("yes") << QVariant(true) << QString() << "Igen";
        QTest::newRow("no") << QVariant(false) << QString() << "Nem";
        QTest::newRow("null") << QVariant() << QString() << "";
        // A QVariant carrying the double type but no value is null and must show empty, not as 0.
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << QString() << "";
    }
    void displayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(Core::DisplayText(value, format), shown);
    }

    // A 500-row table read through TableModel; QAbstractItemModelTester checks the model's
    // consistency for as long as it lives, including the row count change after filtering.
    void modelShowsRowsLazily()
    {
        openNewCatalogue();
        // A table of its own, keyed on az, so row order and values are known.
        Engine::Database::exec(C, QStringLiteral("CREATE TABLE k (az INT, nev CHAR(20), PRIMARY KEY (az))"));
        for (int i = 1; i <= 500; ++i)
            Engine::Database::exec(C, QStringLiteral("INSERT INTO k VALUES (:a, :n)"),
                                   {{":a", i}, {":n", QString("n%1").arg(i)}});
        Engine::Table t(C);
        t.setTableName(QStringLiteral("k"));
        t.open();
        // Two columns, each given as field, title, width share and display format; the shares add
        // up to 1 like a kind's columns.
        TableModel m(&t, {{QStringLiteral("az"), QStringLiteral("sorszám"), 0.5, QStringLiteral("00000")},
                          {QStringLiteral("nev"), QStringLiteral("név"), 0.5, {}}});
        QAbstractItemModelTester tester(&m);
        QCOMPARE(m.rowCount(), 500);
        // Row index 6 holds az 7: shown through the 00000 format as 00007, while FieldValueRole
        // gives the raw integer.
        QCOMPARE(m.data(m.index(6, 0)).toString(), QStringLiteral("00007"));
        QCOMPARE(m.data(m.index(6, 0), TableModel::FieldValueRole).toInt(), 7);
        // The last row, index 499, holds n500.
        QCOMPARE(m.data(m.index(499, 1)).toString(), QStringLiteral("n500"));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("név"));
        // The model follows the cursor: the filter takes effect once switched on, and rowCount
        // drops to the 10 rows with az up to 10.
        t.setFilter(QStringLiteral("az <= 10"));
        t.setFiltered(true);
        QCOMPARE(m.rowCount(), 10);
    }

    // A read that fails while the grid paints (the server went away) shows empty cells and one message
    // once the event loop runs, instead of an exception through the painting.
    void failedReadInAGridIsToldOnce()
    {
        openNewCatalogue();
        Engine::Database::exec(C, QStringLiteral("CREATE TABLE k (az INT, nev CHAR(20), PRIMARY KEY (az))"));
        // Enough rows that the one at index 1990 has not been read when row 0 is.
        for (int i = 1; i <= 2000; ++i)
            Engine::Database::exec(C, QStringLiteral("INSERT INTO k VALUES (:a, 'x')"), {{":a", i}});
        Engine::Table t(C);
        t.setTableName(QStringLiteral("k"));
        t.open();
        TableModel m(&t, {{QStringLiteral("nev"), QStringLiteral("név"), 1.0, {}}});
        QCOMPARE(m.rowCount(), 2000);
        QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("x"));
        // The connection closes under the open cursor and model.
        Engine::Database::close(C);
        MessageRecorder boxes;
        QCOMPARE(m.data(m.index(1990, 0)).toString(), QString()); // rows not read yet
        // The raw value of an unread row comes back as an invalid QVariant rather than an
        // exception.
        QVERIFY(!m.data(m.index(1991, 0), TableModel::FieldValueRole).isValid());
        // Nothing is shown during the data() calls themselves; the message waits for the event
        // loop.
        QVERIFY(boxes.records.isEmpty());
        // QTRY_COMPARE runs the event loop until exactly one message has arrived or its timeout
        // ends.
        QTRY_COMPARE(boxes.records.size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("nincs megnyitva")));
        // The next repaint fails the same way; the user is not shown the same box in a loop.
        QVERIFY(!m.data(m.index(1992, 0), TableModel::FieldValueRole).isValid());
        // Gives the event loop time to deliver a second message, if one were queued, before
        // counting again.
        QTest::qWait(50);
        QCOMPARE(boxes.records.size(), 1);
    }

    // Masks and identifiers with quotes and backslashes reach the database as values, never as SQL.
    void identifierWithQuotesIsTakenThroughParameters()
    {
        openNewCatalogue();
        const QString mask = QStringLiteral("\"\\'\"000"); // the text \' before three digits
        // The settings row is emptied, so the counter and mask read back below come from what
        // TakeAzonosito writes.
        Engine::Database::exec(C, QStringLiteral("DELETE FROM beallit"));
        // Identifier \'005 is taken in advance.
        addItem(1, 1, 1, QStringLiteral("\\'005"));
        int counter = 5;
        // Counter 5 formats to \'005, which is taken, so \'006 is handed out and the counter ends
        // one past it, at 7.
        QCOMPARE(TakeAzonosito(C, counter, mask), QStringLiteral("\\'006"));
        QCOMPARE(counter, 7);
        QCOMPARE(stored(QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 7);
        QCOMPARE(stored(QStringLiteral("SELECT leltszammaszk FROM beallit")).toString(), mask);

        // Another copy saved \'007 meanwhile: the new row is numbered again at its save.
        Engine::Table item(C);
        // A cursor in insert state on konyv, filled as a new kind-2 item numbered \'007.
        item.setTableName(QStringLiteral("konyv"));
        item.setFieldDefs(Schema::boundKonyvFields());
        item.open();
        item.insert();
        FillNewItem(item, 2, QStringLiteral("\\'007"));
        // Another row saves \'007 before this cursor posts, so the cursor's identifier is now
        // taken.
        addItem(2, 1, 2, QStringLiteral("\\'007"));
        // With the counter at 7, \'007 is taken, so \'008 goes into the cursor and the counter
        // moves on to 9.
        QCOMPARE(RenumberIfTaken(item, counter, mask), QStringLiteral("\\'008"));
        QCOMPARE(item.value(QStringLiteral("azonosito")).toString(), QStringLiteral("\\'008"));
        QCOMPARE(counter, 9);
    }

    void newItemStartsWithItsKindsDefaults()
    {
        openNewCatalogue();
        // Identifiers with a quote and a backslash, stored as plain values.
        addItem(7, 3, 4, QStringLiteral("O'Brien"));
        addItem(8, 2, 10, QStringLiteral("a\\b"));
        // The next serial number is the highest of the kind plus one: kind 3 has 4 and gets 5,
        // kind 2 has 10 and gets 11, kind 9 has none and starts at 1.
        QCOMPARE(NextSorszam(C, 3), 5);
        QCOMPARE(NextSorszam(C, 2), 11);
        QCOMPARE(NextSorszam(C, 9), 1);
        // Highest az is 8, so 9.
        QCOMPARE(NextAz(C), 9);

        Engine::Table item(C);
        item.setTableName(QStringLiteral("konyv"));
        item.setFieldDefs(Schema::boundKonyvFields());
        item.open();
        item.insert();
        // Kind-3 defaults and the given identifier go into the new row.
        FillNewItem(item, 3, QStringLiteral("it's"));
        // The key is set to 9 so the row can be read back by az below.
        item.setValue(QStringLiteral("az"), NextAz(C));
        item.post();

        const QVariantMap az{{QStringLiteral("az"), 9}};
        // The field name goes into the SQL text; the key stays a bound parameter.
        const auto field = [&](const char* name) {
            return stored(QStringLiteral("SELECT %1 FROM konyv WHERE az = :az").arg(QLatin1String(name)), az);
        };
        QCOMPARE(field("azonosito").toString(), QStringLiteral("it's"));
        QCOMPARE(field("tipus").toInt(), 3);
        // The serial number is the next free one for kind 3: 5, after the row holding 4.
        QCOMPARE(field("sorszam").toInt(), 5);
        QCOMPARE(field("polcon").toBool(), true);
        QCOMPARE(field("kotetszam").toInt(), 1);
        // These lookup keys and counters start at 0.
        for (const char* zero : {"kiado", "kiadas", "targykor", "prgtipus", "mufaj", "minoseg", "ar",
                                 "sorozat", "polc", "kolcsonzes"})
            QCOMPARE(field(zero).toInt(), 0);
        QCOMPARE(field("dat_beszerzes").toDate(), QDate::currentDate());
        // A new item has no lending date.
        QVERIFY(field("kolcsonadva").isNull());
        // The saved row now counts: kind 3's next serial number is 6.
        QCOMPARE(NextSorszam(C, 3), 6);
    }

    // At the end of a session the stored counter only ever grows.
    void counterIsWrittenBackOnlyUpwards()
    {
        openNewCatalogue();
        // A fresh catalogue's counter is 0.
        QCOMPARE(stored(QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 0);
        // Writing a larger value succeeds and reports true.
        QVERIFY(WriteCounterBack(C, 12));
        QCOMPARE(stored(QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 12);
        // A smaller or equal value leaves the stored one and reports false.
        QVERIFY(!WriteCounterBack(C, 5));
        QVERIFY(!WriteCounterBack(C, 12));
        QCOMPARE(stored(QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 12);
        // A NULL counter is treated as lower than any value, so 3 is written.
        Engine::Database::exec(C, QStringLiteral("UPDATE beallit SET leltszam = NULL"));
        QVERIFY(WriteCounterBack(C, 3));
        QCOMPARE(stored(QStringLiteral("SELECT leltszam FROM beallit")).toInt(), 3);
    }
};

// QTEST_MAIN supplies main() with an application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestCore)
#include "tst_core.moc"
