/*
 * Tests the Paradox reader, writer, code page tables and import with Qt Test. Fixture tables are
 * read and checked by count and by value. Damaged copies are built in temporary folders by
 * patching bytes and must give the exact refusal or warning expected. The writer's output,
 * including the OldCatalog sample, is read back and compared with what was written. Damage that
 * could crash or hang the reader runs in-process over many mutations, and also through
 * ParadoxMutation::runProbe in the paradox_probe child under a time limit. The import tests open
 * databases under the connection name ImportCheck, which cleanup closes after each test. They call
 * the import directly or drive the window while a MessageRecorder answers and records the message
 * boxes.
 */
#include "engine/database.h"
#include "maintenance/paradox/paradoxcodepage.h"
#include "maintenance/paradox/paradoxreader.h"
#include "maintenance/paradox/paradoxwriter.h"
#include "maintenance/paradoximport.h"
#include "maintenance/updmain.h"
#include "tests/paradox/oldcatalog.h"
#include "tests/paradox/paradoxmutation.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstdio>

using namespace Maintenance;
namespace T = Maintenance::ParadoxType;

namespace {

// Paths are given relative to the paradox subfolder of the shared fixtures, the same root that
// everyFixtureListed walks.
QString fixture(const QString& relative)
{
    return SharedFixture(QStringLiteral("paradox/") + relative);
}

// A missing or unreadable file gives an empty array, so callers check the size or emptiness before
// using the bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// True only when the whole array reached the file. The file is emptied first, so a shorter copy
// never keeps old bytes at its end.
bool store(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A codePage of 0 leaves the choice to the reader, as the guessed read in codePageOverride shows.
// The message is copied to error even when a table comes back, so callers can print it on any
// failure.
std::optional<ParadoxTable> readTable(const QString& path, int codePage = 0, QString* error = nullptr)
{
    ParadoxReader::ReadOptions options;
    options.codePageOverride = codePage;
    QString message;
    auto table = ParadoxReader::read(path, options, &message);
    if (error)
        *error = message;
    return table;
}

// The same type and, for doubles within rounding, the same value.
bool sameValue(const QVariant& actual, const QVariant& expected, QString* why)
{
    // The type check comes first, so an expected qint64 against an int that was read fails even
    // when the numbers agree.
    if (actual.metaType() != expected.metaType()) {
        *why = QStringLiteral("type %1, expected %2").arg(actual.typeName(), expected.typeName());
        return false;
    }
    // When either side is null, the values are equal only if both are. The explanation is set in
    // both cases, but callers read it only when the result is false.
    if (actual.isNull() || expected.isNull()) {
        *why = QStringLiteral("null %1, expected null %2").arg(actual.isNull()).arg(expected.isNull());
        return actual.isNull() == expected.isNull();
    }
    bool same = false;
    // Doubles pass within a relative tolerance of 1e-9, and never less than 1e-9 absolute. For an
    // expected 2990.0, a difference up to 2.99e-6 still passes, so values decoded from BCD or
    // stored bytes need not match bit for bit.
    if (expected.typeId() == QMetaType::Double) {
        const double a = actual.toDouble();
        const double e = expected.toDouble();
        same = a == e || std::fabs(a - e) <= 1e-9 * qMax(1.0, std::fabs(e));
    } else {
        // All other types use QVariant equality, which for strings and byte arrays compares the
        // whole content.
        same = actual == expected;
    }
    // Both values are cut to 200 characters in the message, so a long memo does not flood the log.
    if (!same)
        *why = QStringLiteral("'%1', expected '%2'")
                   .arg(actual.toString().left(200), expected.toString().left(200));
    return same;
}

// Steps through the .MB in 4096-byte blocks, skipping the header block at 0, and counts the blocks
// whose first byte equals type. The round-trip tests count 2 for blocks holding a single long blob
// and 3 for suballocated blocks shared by shorter memos.
int countBlocksOfType(const QByteArray& mb, int type)
{
    int n = 0;
    for (qsizetype at = 4096; at < mb.size(); at += 4096) {
        if (static_cast<unsigned char>(mb[at]) == type)
            ++n;
    }
    return n;
}

} // namespace

// Qt Test runs the private slots in declaration order, and each _data slot supplies the rows for
// the slot of the same name. compareWithOldCatalog is a helper, not a test, because it is private.
class TestParadox : public QObject
{
    Q_OBJECT

private slots:
    void readsFixture_data();
    void readsFixture();
    void everyFixtureListed();
    void fixtureValue_data();
    void fixtureValue();
    void memosAndGraphicsFromMbFile();
    void codePageOverride();
    void codePagePlausibility_data();
    void codePagePlausibility();
    void codePageTables_data();
    void codePageTables();
    void codePageRoundTrip();
    void refusesBadFile_data();
    void refusesBadFile();
    void refusesMissingFileAndFolder();
    void missingMbKeepsPrefixes();
    void damagedBlob_data();
    void damagedBlob();
    void recordCountMismatch_data();
    void recordCountMismatch();
    void emptyBlockInChain();
    void writerRoundTripAllTypes();
    void writerRefusesBadInput_data();
    void writerRefusesBadInput();
    void oldCatalogRoundTrip();
    void committedOldCatalog();
    void damagedFilesNeverCrash();
    void damagedHeaderEndsInTime_data();
    void damagedHeaderEndsInTime();
    void mutationsEndInTime();

    void everyTableFileNamed();
    void outOfRangeDatesReported_data();
    void outOfRangeDatesReported();
    void outOfRangeDatesOfFixture();
    void takenKeysRenumbered();
    void takenTextKeysReported();
    void folderWithoutCatalogue_data();
    void folderWithoutCatalogue();
    void restoredTableOfferedAgain();

    void cleanup();

private:
    void compareWithOldCatalog(const QString& folder);
};

// Each row gives the counts the reader must report. codePage is 0 except for NOTE1251, whose
// header page is unusable, so 1251 is forced there and no warning follows. headerCodePage is the
// raw number in the file, even when it is 0 or unusable.
void TestParadox::readsFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("keyFields");
    QTest::addColumn<int>("headerCodePage");
    QTest::addColumn<int>("warnings");

    // Row and field counts as in the table summary of SOURCES.md; one warning where the
    // header's code page is unusable or the .MB file is missing.
    QTest::newRow("biolife") << "biolife/BIOLIFE.DB" << 0 << 28 << 8 << 0 << 866 << 0;
    QTest::newRow("testtab") << "paradox-reader-net/testtab.DB" << 0 << 5 << 14 << 1 << 1252 << 0;
    QTest::newRow("testtabnoindex") << "paradox-reader-net/testtabnoindex.DB" << 0 << 5 << 11 << 0 << 1252
                                    << 0;
    QTest::newRow("NOTE1251 as 1251")
        << "paradoxdriver/db-history/NOTE1251.DB" << 1251 << 2 << 2 << 1 << 936 << 0;
    QTest::newRow("AREACODES") << "paradoxdriver/db/AREACODES.DB" << 0 << 370 << 3 << 1 << 1252 << 0;
    QTest::newRow("CONTACTS") << "paradoxdriver/db/CONTACTS.DB" << 0 << 55 << 4 << 0 << 437 << 0;
    QTest::newRow("CUSTOMER") << "paradoxdriver/db/CUSTOMER.DB" << 0 << 20 << 10 << 1 << 1252 << 0;
    QTest::newRow("DECIMAL") << "paradoxdriver/db/DECIMAL.DB" << 0 << 9 << 1 << 0 << 1252 << 0;
    // GENERAL's header says 936, which the reader does not accept, so the fallback page is used
    // and brings one warning.
    QTest::newRow("GENERAL cp 936") << "paradoxdriver/db/GENERAL.DB" << 0 << 3 << 3 << 1 << 936 << 1;
    QTest::newRow("HERCULES") << "paradoxdriver/db/HERCULES.DB" << 0 << 20 << 2 << 1 << 1252 << 0;
    QTest::newRow("ORDERS") << "paradoxdriver/db/ORDERS.DB" << 0 << 224 << 11 << 1 << 437 << 0;
    QTest::newRow("ROMAN8 cp 0") << "paradoxdriver/db/ROMAN8.db" << 0 << 1 << 1 << 0 << 0 << 1;
    QTest::newRow("SERVER") << "paradoxdriver/db/SERVER.DB" << 0 << 4 << 4 << 2 << 1252 << 0;
    QTest::newRow("bcd") << "paradoxdriver/fields/bcd.db" << 0 << 3 << 3 << 0 << 850 << 0;
    QTest::newRow("bytes") << "paradoxdriver/fields/bytes.db" << 0 << 1 << 1 << 0 << 850 << 0;
    QTest::newRow("date35") << "paradoxdriver/fields/date35.db" << 0 << 3 << 1 << 0 << 0 << 1;
    QTest::newRow("date4") << "paradoxdriver/fields/date4.db" << 0 << 3 << 1 << 0 << 850 << 0;
    QTest::newRow("date5") << "paradoxdriver/fields/date5.db" << 0 << 3 << 2 << 0 << 850 << 0;
    QTest::newRow("date7") << "paradoxdriver/fields/date7.db" << 0 << 5 << 2 << 0 << 850 << 0;
    QTest::newRow("fmemo") << "paradoxdriver/fields/fmemo.db" << 0 << 2 << 2 << 1 << 850 << 0;
    QTest::newRow("graphic240") << "paradoxdriver/fields/graphic240.db" << 0 << 1 << 2 << 1 << 850 << 0;
    QTest::newRow("logical") << "paradoxdriver/fields/logical.db" << 0 << 4 << 1 << 0 << 1252 << 0;
    QTest::newRow("long") << "paradoxdriver/fields/long.db" << 0 << 3 << 2 << 1 << 850 << 0;
    QTest::newRow("memo") << "paradoxdriver/fields/memo.db" << 0 << 2 << 2 << 1 << 850 << 0;
    QTest::newRow("time") << "paradoxdriver/fields/time.db" << 0 << 3 << 1 << 0 << 1252 << 0;
    QTest::newRow("timestamp") << "paradoxdriver/fields/timestamp.db" << 0 << 2 << 1 << 0 << 850 << 0;
    QTest::newRow("tblsttes") << "paradoxdriver/geog/tblsttes.DB" << 0 << 58 << 13 << 1 << 437 << 0;
    QTest::newRow("mtdemo AMOUNT") << "paradoxdriver/mtdemo/AMOUNT.DB" << 0 << 50 << 10 << 2 << 0 << 1;
    QTest::newRow("mtdemo CUSTOMER") << "paradoxdriver/mtdemo/CUSTOMER.DB" << 0 << 28 << 12 << 1 << 0 << 1;
    QTest::newRow("mtdemo EMPLOYEE") << "paradoxdriver/mtdemo/EMPLOYEE.DB" << 0 << 21 << 3 << 2 << 0 << 1;
    QTest::newRow("mtdemo FILMS") << "paradoxdriver/mtdemo/FILMS.DB" << 0 << 36 << 9 << 1 << 0 << 1;
    QTest::newRow("mtdemo KRENTAL") << "paradoxdriver/mtdemo/KRENTAL.DB" << 0 << 198 << 9 << 3 << 0 << 1;
    QTest::newRow("mtdemo PAYMENT") << "paradoxdriver/mtdemo/PAYMENT.DB" << 0 << 54 << 4 << 3 << 0 << 1;
    QTest::newRow("mtdemo RENTAL") << "paradoxdriver/mtdemo/RENTAL.DB" << 0 << 198 << 8 << 3 << 0 << 1;
    QTest::newRow("mtdemo STORE") << "paradoxdriver/mtdemo/STORE.DB" << 0 << 4 << 4 << 1 << 0 << 1;
    QTest::newRow("mtdemo TAXRATE") << "paradoxdriver/mtdemo/TAXRATE.DB" << 0 << 9 << 3 << 2 << 0 << 1;
    QTest::newRow("mtdemo VIDORDER") << "paradoxdriver/mtdemo/VIDORDER.DB" << 0 << 50 << 11 << 2 << 0 << 1;
    // MEMBRE.DB has no .MB beside it, and the missing file is its one warning.
    QTest::newRow("MEMBRE without .MB") << "paradoxreader-java/MEMBRE.DB" << 0 << 6 << 92 << 1 << 437 << 1;
    QTest::newRow("TypSammlung") << "pxlib/TypSammlung.DB" << 0 << 5 << 14 << 2 << 1252 << 0;
}

// Besides the counts, recordCount must equal the rows returned, and the table name must be the
// file name without its extension. Every warning must also name the table, and every row must be
// exactly as wide as the field list.
void TestParadox::readsFixture()
{
    QFETCH(QString, file);
    QFETCH(int, codePage);
    QString error;
    const auto table = readTable(fixture(file), codePage, &error);
    QVERIFY2(table, qPrintable(error));
    QTEST(int(table->rows.size()), "rows");
    QCOMPARE(table->recordCount, int(table->rows.size()));
    QTEST(int(table->fields.size()), "fields");
    QTEST(table->primaryKeyFields, "keyFields");
    QTEST(table->headerCodePage, "headerCodePage");
    // completeBaseName drops only the last suffix, so ROMAN8.db gives ROMAN8.
    QCOMPARE(table->tableName, QFileInfo(file).completeBaseName());
    QTEST(int(table->warnings.size()), "warnings");
    for (const QString& warning : table->warnings)
        QVERIFY2(warning.contains(QFileInfo(file).completeBaseName()), qPrintable(warning));
    for (const QVector<QVariant>& row : table->rows)
        QCOMPARE(row.size(), table->fields.size());
}

// Each .DB fixture is either read above or refused on purpose below.
void TestParadox::everyFixtureListed()
{
    // Walks every file under the fixture root, subfolders included. Only .db names, in either
    // letter case, are collected, so the .MB and .PX companions do not count.
    QDirIterator it(fixture(QString()), QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            found.append(QDir(fixture(QString())).relativeFilePath(path));
    }
    // A new .DB fixture must be listed here and also either in readsFixture_data or among the
    // refusals in refusesBadFile_data. The two encrypted tables are the refused ones.
    const QStringList known = {"biolife/BIOLIFE.DB",
                               "paradox-reader-net/testtab.DB",
                               "paradox-reader-net/testtabnoindex.DB",
                               "paradoxdriver/db-history/NOTE1251.DB",
                               "paradoxdriver/db/AREACODES.DB",
                               "paradoxdriver/db/CONTACTS.DB",
                               "paradoxdriver/db/CUSTOMER.DB",
                               "paradoxdriver/db/DECIMAL.DB",
                               "paradoxdriver/db/GENERAL.DB",
                               "paradoxdriver/db/HERCULES.DB",
                               "paradoxdriver/db/ORDERS.DB",
                               "paradoxdriver/db/ROMAN8.db",
                               "paradoxdriver/db/SERVER.DB",
                               "paradoxdriver/encrypt/encrypted.db",
                               "paradoxdriver/encrypt/encrypted35.db",
                               "paradoxdriver/fields/bcd.db",
                               "paradoxdriver/fields/bytes.db",
                               "paradoxdriver/fields/date35.db",
                               "paradoxdriver/fields/date4.db",
                               "paradoxdriver/fields/date5.db",
                               "paradoxdriver/fields/date7.db",
                               "paradoxdriver/fields/fmemo.db",
                               "paradoxdriver/fields/graphic240.db",
                               "paradoxdriver/fields/logical.db",
                               "paradoxdriver/fields/long.db",
                               "paradoxdriver/fields/memo.db",
                               "paradoxdriver/fields/time.db",
                               "paradoxdriver/fields/timestamp.db",
                               "paradoxdriver/geog/tblsttes.DB",
                               "paradoxdriver/mtdemo/AMOUNT.DB",
                               "paradoxdriver/mtdemo/CUSTOMER.DB",
                               "paradoxdriver/mtdemo/EMPLOYEE.DB",
                               "paradoxdriver/mtdemo/FILMS.DB",
                               "paradoxdriver/mtdemo/KRENTAL.DB",
                               "paradoxdriver/mtdemo/PAYMENT.DB",
                               "paradoxdriver/mtdemo/RENTAL.DB",
                               "paradoxdriver/mtdemo/STORE.DB",
                               "paradoxdriver/mtdemo/TAXRATE.DB",
                               "paradoxdriver/mtdemo/VIDORDER.DB",
                               "paradoxreader-java/MEMBRE.DB",
                               "pxlib/TypSammlung.DB"};
    // Both lists are sorted, so only their content decides the comparison, not the order of the
    // walk.
    found.sort();
    QStringList expected = known;
    expected.sort();
    QCOMPARE(found, expected);
}

// Each row names a file, a code page override, a zero-based row, a field and the exact expected
// value.
void TestParadox::fixtureValue_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // The helpers build the exact types the reader returns: qint64 for integers, QString for text,
    // typed nulls for empty fields and QDateTime in UTC for timestamps. Matching types matter
    // because sameValue compares them first.
    const auto i = [](qint64 v) { return QVariant::fromValue<qint64>(v); };
    const auto s = [](const char* utf8) { return QVariant(QString::fromUtf8(utf8)); };
    const auto nullOf = [](QMetaType type) { return QVariant(type); };
    const auto utc = [](int y, int mo, int d, int h, int mi, int sec) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, sec), Qt::UTC));
    };

    // Every value checked against the record bytes by hand (sign-flipped big-endian
    // numbers, days since 1 January 1, milliseconds since midnight).
    QTest::newRow("biolife number") << "biolife/BIOLIFE.DB" << 0 << 0 << "Species No" << QVariant(90020.0);
    QTest::newRow("biolife alpha") << "biolife/BIOLIFE.DB" << 0 << 0 << "Common_Name"
                                   << s("Clown Triggerfish");
    QTest::newRow("CUSTOMER autoinc") << "paradoxdriver/db/CUSTOMER.DB" << 0 << 0 << "CustNo" << i(1);
    QTest::newRow("CUSTOMER date") << "paradoxdriver/db/CUSTOMER.DB" << 0 << 0 << "DateEntered"
                                   << QVariant(QDate(1996, 2, 2));
    QTest::newRow("CUSTOMER memo in record")
        << "paradoxdriver/db/CUSTOMER.DB" << 0 << 0 << "Comments" << s("Small comment (less 100 symbols)");
    QTest::newRow("TypSammlung umlaut")
        << "pxlib/TypSammlung.DB" << 0 << 2 << "Alpha" << s("Fünfter Datensatz");
    QTest::newRow("TypSammlung memo from MB")
        << "pxlib/TypSammlung.DB" << 0 << 2 << "Memo" << s("Dies ist eine Memo im 'Fünften Datensat'");
    QTest::newRow("TypSammlung umlaut field name")
        << "pxlib/TypSammlung.DB" << 0 << 4 << "Währung" << QVariant(-40.0);
    QTest::newRow("TypSammlung bcd") << "pxlib/TypSammlung.DB" << 0 << 2 << "BCD" << QVariant(13.123457);
    QTest::newRow("TypSammlung negative bcd") << "pxlib/TypSammlung.DB" << 0 << 4 << "BCD" << QVariant(-40.0);
    QTest::newRow("TypSammlung empty bcd")
        << "pxlib/TypSammlung.DB" << 0 << 1 << "BCD" << nullOf(QMetaType::fromType<double>());
    QTest::newRow("TypSammlung short") << "pxlib/TypSammlung.DB" << 0 << 4 << "Integer kurz" << i(-40);
    QTest::newRow("TypSammlung date")
        << "pxlib/TypSammlung.DB" << 0 << 4 << "Datum" << QVariant(QDate(1999, 9, 9));
    QTest::newRow("TypSammlung time")
        << "pxlib/TypSammlung.DB" << 0 << 4 << "Zeit" << QVariant(QTime(11, 11, 11));
    QTest::newRow("TypSammlung timestamp")
        << "pxlib/TypSammlung.DB" << 0 << 4 << "Datum/Zeit" << utc(2003, 6, 10, 11, 11, 11);
    QTest::newRow("TypSammlung true") << "pxlib/TypSammlung.DB" << 0 << 4 << "Logisch" << QVariant(true);
    QTest::newRow("TypSammlung false") << "pxlib/TypSammlung.DB" << 0 << 1 << "Logisch" << QVariant(false);
    QTest::newRow("TypSammlung empty logical")
        << "pxlib/TypSammlung.DB" << 0 << 0 << "Logisch" << nullOf(QMetaType::fromType<bool>());
    QTest::newRow("TypSammlung autoinc") << "pxlib/TypSammlung.DB" << 0 << 2 << "Zähler" << i(5);
    QTest::newRow("TypSammlung empty blob")
        << "pxlib/TypSammlung.DB" << 0 << 0 << "Binär" << nullOf(QMetaType::fromType<QByteArray>());
    QTest::newRow("NOTE1251 Russian memo") << "paradoxdriver/db-history/NOTE1251.DB" << 1251 << 1 << "Note"
                                           << s("Удивительное устройство USB-флешки Kingston DataTraveler");
    QTest::newRow("MEMBRE cp437 accent")
        << "paradoxreader-java/MEMBRE.DB" << 0 << 2 << "Adresse1" << s("22 rue Raymond Patenôtre");
    QTest::newRow("MEMBRE cp437 field name")
        << "paradoxreader-java/MEMBRE.DB" << 0 << 0 << "N° Licence" << s("214589");
    QTest::newRow("MEMBRE cp437 logical name")
        << "paradoxreader-java/MEMBRE.DB" << 0 << 0 << "Marié" << QVariant(true);
    QTest::newRow("MEMBRE date") << "paradoxreader-java/MEMBRE.DB" << 0 << 1 << "Date_adhesion"
                                 << QVariant(QDate(2004, 10, 1));
    QTest::newRow("MEMBRE logical") << "paradoxreader-java/MEMBRE.DB" << 0 << 1 << "MembreAssociation"
                                    << QVariant(true);
    QTest::newRow("v3 date") << "paradoxdriver/mtdemo/AMOUNT.DB" << 0 << 0 << "Date"
                             << QVariant(QDate(1989, 1, 1));
    QTest::newRow("v3 alpha") << "paradoxdriver/mtdemo/AMOUNT.DB" << 0 << 0 << "Customer #" << s("1332");
    QTest::newRow("v3 number") << "paradoxdriver/mtdemo/AMOUNT.DB" << 0 << 0 << "Sales Tax Rate"
                               << QVariant(5.0);
    QTest::newRow("v3 short") << "paradoxdriver/mtdemo/EMPLOYEE.DB" << 0 << 0 << "Employee #" << i(1);
    QTest::newRow("v3 long alpha")
        << "paradoxdriver/mtdemo/CUSTOMER.DB" << 0 << 2 << "Notes"
        << s("Five of Don's checks bounced on us last year.  Only accept cash from him.");
    QTest::newRow("v3.5 date") << "paradoxdriver/fields/date35.db" << 0 << 0 << "DATE"
                               << QVariant(QDate(2018, 1, 1));
    QTest::newRow("orders money") << "paradoxdriver/db/ORDERS.DB" << 0 << 0 << "Total Invoice"
                                  << QVariant(7320.0);
    QTest::newRow("orders date") << "paradoxdriver/db/ORDERS.DB" << 0 << 0 << "Sale Date"
                                 << QVariant(QDate(1988, 4, 3));
    QTest::newRow("negative number") << "paradoxdriver/db/DECIMAL.DB" << 0 << 0 << "DECIMAL"
                                     << QVariant(-200.0);
    QTest::newRow("empty long") << "paradoxdriver/fields/long.db" << 0 << 2 << "LONG"
                                << nullOf(QMetaType::fromType<qint64>());
    QTest::newRow("long") << "paradoxdriver/fields/long.db" << 0 << 1 << "LONG" << i(2);
    QTest::newRow("time") << "paradoxdriver/fields/time.db" << 0 << 0 << "Time" << QVariant(QTime(1, 0, 1));
    QTest::newRow("empty time") << "paradoxdriver/fields/time.db" << 0 << 1 << "Time"
                                << nullOf(QMetaType::fromType<QTime>());
    QTest::newRow("timestamp") << "paradoxdriver/fields/timestamp.db" << 0 << 1 << "Timestamp"
                               << utc(2020, 2, 1, 1, 0, 1);
    QTest::newRow("empty timestamp") << "paradoxdriver/fields/timestamp.db" << 0 << 0 << "Timestamp"
                                     << nullOf(QMetaType::fromType<QDateTime>());
    QTest::newRow("logical true") << "paradoxdriver/fields/logical.db" << 0 << 0 << "BOOL" << QVariant(true);
    QTest::newRow("logical false") << "paradoxdriver/fields/logical.db" << 0 << 1 << "BOOL"
                                   << QVariant(false);
    QTest::newRow("bcd 2 decimals") << "paradoxdriver/fields/bcd.db" << 0 << 1 << "A" << QVariant(-1.23);
    QTest::newRow("bcd 32 decimals") << "paradoxdriver/fields/bcd.db" << 0 << 0 << "C" << QVariant(0.123);
    QTest::newRow("bcd empty") << "paradoxdriver/fields/bcd.db" << 0 << 2 << "B"
                               << nullOf(QMetaType::fromType<double>());
    QTest::newRow("testtab short") << "paradox-reader-net/testtab.DB" << 0 << 1 << "SHORT" << i(-222);
    QTest::newRow("testtab money") << "paradox-reader-net/testtab.DB" << 0 << 1 << "MONEY"
                                   << QVariant(-222.22);
    // A Bytes field comes back at its full field width, trailing zero bytes included.
    QTest::newRow("testtab bytes") << "paradox-reader-net/testtab.DB" << 0 << 1 << "BINARY"
                                   << QVariant(QByteArray("123\0\0", 5));
    QTest::newRow("testtab memo past prefix")
        << "paradox-reader-net/testtab.DB" << 0 << 1 << "MEMO" << s("222");
    QTest::newRow("testtab timestamp")
        << "paradox-reader-net/testtab.DB" << 0 << 1 << "TIMESTAMP" << utc(2022, 12, 22, 22, 22, 22);
    QTest::newRow("memo kept in record")
        << "paradoxdriver/fields/memo.db" << 0 << 1 << "MEMO" << s("01234567890\n");
    QTest::newRow("formatted memo") << "paradoxdriver/fields/fmemo.db" << 0 << 0 << "FMEMO" << s("123");
}

// Finds the column by name, so a wrongly decoded field name fails with that name instead of
// comparing some other column.
void TestParadox::fixtureValue()
{
    QFETCH(QString, file);
    QFETCH(int, codePage);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QString error;
    const auto table = readTable(fixture(file), codePage, &error);
    QVERIFY2(table, qPrintable(error));
    // fieldIndex returns -1 for an unknown name, which is checked before the index is used.
    const int column = table->fieldIndex(field);
    QVERIFY2(column >= 0, qPrintable(field));
    // The row index is checked too, so a short read fails here and not on an out-of-range access.
    QVERIFY(row < table->rows.size());
    QString why;
    QVERIFY2(sameValue(table->rows[row][column], expected, &why), qPrintable(why));
}

void TestParadox::memosAndGraphicsFromMbFile()
{
    // BIOLIFE: memos in suballocated blocks, graphics in blocks of their own (8-byte prefix dropped).
    auto bio = readTable(fixture(QStringLiteral("biolife/BIOLIFE.DB")));
    QVERIFY(bio);
    const int notes = bio->fieldIndex(QStringLiteral("Notes"));
    const int graphic = bio->fieldIndex(QStringLiteral("Graphic"));
    const QString firstNote = bio->rows[0][notes].toString();
    // 701 characters means the whole memo was read from the .MB, not only the part kept in the
    // record.
    QCOMPARE(firstNote.size(), 701);
    QVERIFY(firstNote.startsWith(QStringLiteral("Also known as the big spotted triggerfish.")));
    for (const QVector<QVariant>& row : bio->rows) {
        const QByteArray image = row[graphic].toByteArray();
        QCOMPARE(image.size(), 38878);
        QVERIFY(image.startsWith("BM"));
        // The bitmap's own size field at offset 2 must equal the number of bytes returned, so the
        // image is complete and starts at its real first byte.
        QCOMPARE(qFromLittleEndian<quint32>(image.constData() + 2), quint32(image.size()));
    }
    // The first two rows must hold different images, which shows that each record's pointer is
    // followed on its own.
    QVERIFY(bio->rows[0][graphic] != bio->rows[1][graphic]);

    // CUSTOMER: a memo longer than the 100 bytes kept in the record.
    auto customer = readTable(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")));
    QVERIFY(customer);
    const QString comment = customer->rows[1][customer->fieldIndex(QStringLiteral("Comments"))].toString();
    QCOMPARE(comment.size(), 518);
    QVERIFY(comment.startsWith(QStringLiteral("\tThe length of the leader may be zero for type B fields.")));

    // memo.db: 555 bytes in a suballocated block; the record holds the first 240.
    auto memo = readTable(fixture(QStringLiteral("paradoxdriver/fields/memo.db")));
    QVERIFY(memo);
    const QString long555 = memo->rows[0][1].toString();
    // 555 characters from a record that holds only 240 shows that the rest came from memo.mb.
    QCOMPARE(long555.size(), 555);
    QVERIFY(long555.startsWith(QStringLiteral("0123456789001234567890")));

    // graphic240: a bitmap in a block of its own, its start also kept in the record.
    auto picture = readTable(fixture(QStringLiteral("paradoxdriver/fields/graphic240.db")));
    QVERIFY(picture);
    const QByteArray bitmap = picture->rows[0][1].toByteArray();
    QCOMPARE(bitmap.size(), 0x4E6E);
    QVERIFY(bitmap.startsWith("BM"));

    // fmemo: the plain text of a formatted memo, without its formatting sections.
    auto formatted = readTable(fixture(QStringLiteral("paradoxdriver/fields/fmemo.db")));
    QVERIFY(formatted);
    const QString text = formatted->rows[1][1].toString();
    QCOMPARE(text.size(), 560);
    // Five line breaks survive and no font name does, so only the text sections of the formatted
    // memo are returned.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 5);
    QVERIFY(!text.contains(QStringLiteral("Arial")));
}

void TestParadox::codePageOverride()
{
    const QString path = fixture(QStringLiteral("paradoxdriver/db-history/NOTE1251.DB"));
    QString error;
    // readHeader reads the header alone: it knows the record count but decodes no rows.
    const auto header = ParadoxReader::readHeader(path, &error);
    QVERIFY2(header, qPrintable(error));
    QCOMPARE(header->headerCodePage, 936);
    // The header claims 936, which the plausibility check rejects, so the reader must not decode
    // with it.
    QVERIFY(!ParadoxReader::isCodePagePlausible(header->headerCodePage));
    QCOMPARE(header->recordCount, 2);
    QVERIFY(header->rows.isEmpty());

    // Without an override the fallback (Windows-1250) is used and said so.
    const auto guessed = readTable(path);
    QVERIFY(guessed);
    QCOMPARE(guessed->codePageUsed, 1250);
    QCOMPARE(guessed->warnings.size(), 1);
    QVERIFY(guessed->warnings[0].contains(QStringLiteral("936")));
    QVERIFY(guessed->warnings[0].contains(QStringLiteral("NOTE1251.DB")));

    const auto russian = readTable(path, 1251);
    QVERIFY(russian);
    QCOMPARE(russian->codePageUsed, 1251);
    QVERIFY(russian->warnings.isEmpty());
    QVERIFY(russian->rows[0][1].toString().startsWith(QStringLiteral("При разработке электронных сервисов")));
    // Both code pages map one byte to one character, so the same bytes give texts of equal length
    // either way.
    QCOMPARE(russian->rows[0][1].toString().size(), guessed->rows[0][1].toString().size());

    // fallbackCodePage replaces the default fallback when no override is given and the header's
    // page is unusable.
    ParadoxReader::ReadOptions dos;
    dos.fallbackCodePage = 866;
    const auto viaFallback = ParadoxReader::read(path, dos, &error);
    QVERIFY(viaFallback);
    QCOMPARE(viaFallback->codePageUsed, 866);

    // An override naming a page the reader does not support is refused outright, with a message
    // that names the file by its native path.
    QVERIFY(!readTable(path, 936, &error));
    QVERIFY(error.contains(QStringLiteral("nem támogatott")));
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));
}

void TestParadox::codePagePlausibility_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("936 Chinese") << 936 << false;
    QTest::newRow("UTF-8") << 65001 << false;
    QTest::newRow("unknown") << 12345 << false;
    QTest::newRow("1250") << 1250 << true;
    QTest::newRow("1252") << 1252 << true;
    QTest::newRow("852") << 852 << true;
    QTest::newRow("850") << 850 << true;
    QTest::newRow("437") << 437 << true;
    QTest::newRow("866") << 866 << true;
    QTest::newRow("1251") << 1251 << true;
    QTest::newRow("1257") << 1257 << true;
}

// The reader's plausibility check and the code page tables must agree on every page, and the page
// the reader proposes must itself pass the check.
void TestParadox::codePagePlausibility()
{
    QFETCH(int, codePage);
    QFETCH(bool, plausible);
    QCOMPARE(ParadoxReader::isCodePagePlausible(codePage), plausible);
    QCOMPARE(ParadoxCodePage::isSupported(codePage), plausible);
    QVERIFY(ParadoxReader::isCodePagePlausible(ParadoxReader::proposedCodePage()));
}

void TestParadox::codePageTables_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("1250 ő") << 1250 << 0xF5 << 0x0151;
    QTest::newRow("1250 ű") << 1250 << 0xFB << 0x0171;
    QTest::newRow("1250 Ő") << 1250 << 0xD5 << 0x0150;
    QTest::newRow("1250 Ű") << 1250 << 0xDB << 0x0170;
    QTest::newRow("1250 Š") << 1250 << 0x8A << 0x0160;
    QTest::newRow("1250 €") << 1250 << 0x80 << 0x20AC;
    QTest::newRow("1250 „") << 1250 << 0x84 << 0x201E;
    QTest::newRow("1250 undefined") << 1250 << 0x81 << 0xFFFD;
    QTest::newRow("852 ő") << 852 << 0x8B << 0x0151;
    QTest::newRow("852 Ő") << 852 << 0x8A << 0x0150;
    QTest::newRow("852 ű") << 852 << 0xFB << 0x0171;
    QTest::newRow("852 Ű") << 852 << 0xEB << 0x0170;
    QTest::newRow("852 á") << 852 << 0xA0 << 0x00E1;
    QTest::newRow("1252 ä") << 1252 << 0xE4 << 0x00E4;
    QTest::newRow("1252 õ") << 1252 << 0xF5 << 0x00F5;
    QTest::newRow("1252 €") << 1252 << 0x80 << 0x20AC;
    QTest::newRow("437 é") << 437 << 0x82 << 0x00E9;
    QTest::newRow("437 ô") << 437 << 0x93 << 0x00F4;
    QTest::newRow("437 °") << 437 << 0xF8 << 0x00B0;
    QTest::newRow("850 ı") << 850 << 0xD5 << 0x0131;
    QTest::newRow("1251 П") << 1251 << 0xCF << 0x041F;
    QTest::newRow("1251 Ё") << 1251 << 0xA8 << 0x0401;
    QTest::newRow("1251 я") << 1251 << 0xFF << 0x044F;
    QTest::newRow("866 П") << 866 << 0x8F << 0x041F;
    QTest::newRow("866 я") << 866 << 0xEF << 0x044F;
    QTest::newRow("866 Ё") << 866 << 0xF0 << 0x0401;
    QTest::newRow("ASCII") << 852 << 0x41 << 0x0041;
    QTest::newRow("CR") << 1250 << 0x0D << 0x000D;
}

// Decodes one byte and, where that byte is defined, encodes the character back to exactly that
// byte.
void TestParadox::codePageTables()
{
    QFETCH(int, codePage);
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray bytes(1, char(byte));
    QCOMPARE(ParadoxCodePage::decode(bytes, codePage), QString(QChar(unicode)));
    // U+FFFD marks an undefined byte, such as 0x81 in 1250; such a byte cannot be encoded back.
    if (unicode != 0xFFFD)
        QCOMPARE(ParadoxCodePage::encode(QString(QChar(unicode)), codePage),
                 std::optional<QByteArray>(bytes));
}

// Decodes every byte from 1 to 255 in each supported page; byte 0 is left out.
void TestParadox::codePageRoundTrip()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QList<int> pages = ParadoxCodePage::supported();
    QVERIFY(pages.size() >= 7);
    for (int page : pages) {
        const QString text = ParadoxCodePage::decode(all, page);
        // One character per byte, with undefined bytes present as U+FFFD.
        QCOMPARE(text.size(), all.size());
        QString defined;
        QByteArray definedBytes;
        for (int n = 0; n < text.size(); ++n) {
            if (text[n] != QChar(0xFFFD)) {
                defined.append(text[n]);
                definedBytes.append(all[n]);
            }
        }
        // At least 230 of the 255 bytes must be defined in each page, and the defined characters
        // must encode back to exactly their bytes.
        QVERIFY2(definedBytes.size() >= 230, qPrintable(QString::number(page)));
        QCOMPARE(ParadoxCodePage::encode(defined, page), std::optional<QByteArray>(definedBytes));
        QVERIFY(!ParadoxCodePage::displayName(page).isEmpty());
    }
    // encode gives no value at all, not a partial array, when a character is missing from the page
    // or the page is unsupported.
    QVERIFY(!ParadoxCodePage::encode(QStringLiteral("Ő"), 1252));
    QVERIFY(!ParadoxCodePage::encode(QStringLiteral("a"), 936));
}

void TestParadox::refusesBadFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    const QByteArray customer = contents(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")));
    // The patches below assume this exact 10240-byte file, made of a 2048-byte header and four
    // 2048-byte blocks.
    QVERIFY(customer.size() == 10240);
    // Overwrites bytes.size() bytes at at in a copy of CUSTOMER.DB; the length of the copy does
    // not change.
    const auto patched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray d = customer;
        d.replace(at, bytes.size(), bytes);
        return d;
    };
    // Two bytes, low byte first.
    const auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); };
    // CUSTOMER.DB: header 2048 bytes, four 2 KiB blocks chained 1 -> 2 -> 3 -> 4.
    const int block2 = 2048 + 2048;

    QTest::newRow("encrypted v5") << contents(fixture(QStringLiteral("paradoxdriver/encrypt/encrypted.db")))
                                  << "jelszóval védett";
    QTest::newRow("encrypted v3.5") << contents(
                                           fixture(QStringLiteral("paradoxdriver/encrypt/encrypted35.db")))
                                    << "jelszóval védett";
    // An empty file, a text file and an index file each get their own refusal phrase.
    QTest::newRow("empty") << QByteArray() << "üres";
    QTest::newRow("text") << QByteArray("Ez egy szovegfajl, nem tabla.\r\n").repeated(40)
                          << "nem Paradox-tábla";
    QTest::newRow("primary index") << contents(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.PX")))
                                   << "indexfájl";
    // Cuts at 60 and 300 bytes end inside the header and must be refused as a cut header. A cut at
    // 5000 ends inside the data blocks and gets a different message.
    QTest::newRow("cut in main header") << customer.left(60) << "fejléce csonka";
    QTest::newRow("cut in field names") << customer.left(300) << "fejléce csonka";
    QTest::newRow("cut in data") << customer.left(5000) << "tábla csonka";
    // The first word of block 2 is set to 1 and then to 9: once back to block 1 and once past the
    // four blocks. The third patch writes 3000 at block2 + 4.
    QTest::newRow("block chain loop") << patched(block2, le16(1)) << "sérült";
    QTest::newRow("block out of range") << patched(block2, le16(9)) << "sérült";
    QTest::newRow("block record count") << patched(block2 + 4, le16(3000)) << "sérült";
    // The last four rows overwrite header bytes: single bytes at 0x78 + 3 and 0x78 + 2, the record
    // count at 6, and 20 bytes from 0x78. Each must be refused as a damaged header.
    QTest::newRow("field sizes") << patched(0x78 + 3, QByteArray(1, char(52))) << "fejléce sérült";
    QTest::newRow("field type") << patched(0x78 + 2, QByteArray(1, char(0x33))) << "fejléce sérült";
    QTest::newRow("record count") << patched(6, QByteArray("\xFB\xFF\xFF\xFF", 4)) << "fejléce sérült";
    QTest::newRow("field list overwritten") << patched(0x78, QByteArray(20, char(0x01))) << "fejléce sérült";
}

// Stores the bytes as TABLA.DB in a new temporary folder. The refusal must carry the row's phrase
// and the file's native path, and readHeader must refuse the same file.
void TestParadox::refusesBadFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TABLA.DB"));
    QVERIFY(store(path, data));
    QString error;
    QVERIFY(!readTable(path, 0, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY(!ParadoxReader::readHeader(path, &error));
}

// A missing file and a path that names a folder must get different messages.
void TestParadox::refusesMissingFileAndFolder()
{
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("NINCS.DB"));
    QVERIFY(!readTable(missing, 0, &error));
    QVERIFY(error.contains(QStringLiteral("nem található")));
    QVERIFY(error.contains(QDir::toNativeSeparators(missing)));
    QVERIFY(!readTable(dir.path(), 0, &error));
    QVERIFY(error.contains(QStringLiteral("Mappa")));
}

void TestParadox::missingMbKeepsPrefixes()
{
    // CUSTOMER.DB without its .MB: every row, each memo cut to what the record holds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CUSTOMER.DB"));
    // Only the .DB is copied, so the reader finds no CUSTOMER.MB beside it.
    QVERIFY(store(path, contents(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")))));
    const auto full = readTable(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")));
    const auto cut = readTable(path);
    QVERIFY(full && cut);
    QCOMPARE(cut->rows.size(), full->rows.size());
    QCOMPARE(cut->warnings.size(), 1);
    QVERIFY2(cut->warnings[0].contains(QStringLiteral("CUSTOMER.MB")), qPrintable(cut->warnings[0]));
    const int comments = full->fieldIndex(QStringLiteral("Comments"));
    int shortened = 0;
    for (int r = 0; r < full->rows.size(); ++r) {
        const QString whole = full->rows[r][comments].toString();
        const QString prefix = cut->rows[r][comments].toString();
        QVERIFY(whole.startsWith(prefix));
        // A Comments memo keeps 100 bytes in the record. Longer memos must come back cut to
        // exactly those 100, and shorter ones whole.
        if (whole.size() > 100) {
            QCOMPARE(prefix, whole.left(100));
            ++shortened;
        } else {
            QCOMPARE(prefix, whole);
        }
        // No other column may differ just because the .MB is missing.
        for (int f = 0; f < full->fields.size(); ++f) {
            if (f != comments)
                QCOMPARE(cut->rows[r][f], full->rows[r][f]);
        }
    }
    QVERIFY(shortened > 0);
    // The single warning names the .MB file and states how many memos were shortened.
    QVERIFY(cut->warnings[0].contains(QString::number(shortened)));

    // MEMBRE.DB comes without its .MB: the one-byte memo prefixes stay, photos stay empty.
    const auto membre = readTable(fixture(QStringLiteral("paradoxreader-java/MEMBRE.DB")));
    QVERIFY(membre);
    QVERIFY(membre->warnings[0].contains(QStringLiteral("MEMBRE.MB")));
    const int photo = membre->fieldIndex(QStringLiteral("Photo"));
    // Without the .MB every photo is null.
    for (const QVector<QVariant>& row : membre->rows)
        QVERIFY(row[photo].isNull());
}

void TestParadox::damagedBlob_data()
{
    QTest::addColumn<QString>("target"); // "db" or "mb"
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // memo.db: record 1 has its 555-byte memo in memo.mb's block at 0x1000, entry 0x3F;
    // its pointer sits at 0x8FA: location (4 bytes), length (4), modification number (2).
    const int pointer = 0x8FA;
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    // The first five rows replace the pointer's location field. The sixth sets its length to 556,
    // one more than the memo holds.
    QTest::newRow("no location") << "db" << pointer << le32(0) << "nem jelöl ki helyet";
    QTest::newRow("beyond the file") << "db" << pointer << le32(0x0010003F) << "végén túlra mutat";
    QTest::newRow("not on a block") << "db" << pointer << le32(0x0000183F) << "nem blokkhatárra";
    QTest::newRow("header block") << "db" << pointer << le32(0x0000003F) << "nem jelöl ki helyet";
    QTest::newRow("bad entry") << "db" << pointer << le32(0x00001050) << "érvénytelen bejegyzésre";
    QTest::newRow("length") << "db" << pointer + 4 << le32(556) << "hossza (556)";
    // The byte at 0x1000 opens the block that holds the memo, and countBlocksOfType reads this
    // byte as the block type. These rows replace it with 4 and with 9.
    QTest::newRow("free block") << "mb" << 0x1000 << QByteArray(1, char(4)) << "szabad";
    QTest::newRow("unknown block") << "mb" << 0x1000 << QByteArray(1, char(9)) << "ismeretlen típusú";
    // The offset assumes a 12-byte block header followed by 5-byte entries, so it is the first
    // byte of entry 0x3F.
    QTest::newRow("empty entry") << "mb" << 0x1000 + 12 + 0x3F * 5 << QByteArray(1, '\0') << "üres";
    QTest::newRow("entry outside its block")
        << "mb" << 0x1000 + 12 + 0x3F * 5 << QByteArray(1, char(0xFF)) << "kilóg";
    // A negative offset means a cut: the .MB keeps its first 0x1100 bytes and ends inside the
    // memo's block.
    QTest::newRow("mb cut") << "mb" << -0x1100 << QByteArray() << "végén túl";
    // Changes byte 0 of memo.mb, so the .MB file as a whole is rejected.
    QTest::newRow("mb not a memo file")
        << "mb" << 0 << QByteArray(1, char(0x55)) << "nem Paradox-feljegyzésfájl";
}

void TestParadox::damagedBlob()
{
    QFETCH(QString, target);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QByteArray db = contents(fixture(QStringLiteral("paradoxdriver/fields/memo.db")));
    QByteArray mb = contents(fixture(QStringLiteral("paradoxdriver/fields/memo.mb")));
    // damaged refers to whichever file the row targets; the other one stays as the fixture has it.
    QByteArray& damaged = target == QLatin1String("db") ? db : mb;
    if (offset < 0)
        damaged.truncate(-offset);
    else
        damaged.replace(offset, bytes.size(), bytes);
    QTemporaryDir dir;
    // Both files keep their fixture names, so the reader finds memo.mb beside memo.db.
    QVERIFY(store(dir.filePath(QStringLiteral("memo.db")), db));
    QVERIFY(store(dir.filePath(QStringLiteral("memo.mb")), mb));

    QString error;
    const auto table = readTable(dir.filePath(QStringLiteral("memo.db")), 0, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->rows.size(), 2);
    // One warning for the damaged memo, plus one more when the .MB file itself is rejected.
    QCOMPARE(table->warnings.size(), 1 + (message.startsWith(QLatin1String("nem Paradox")) ? 1 : 0));
    QVERIFY2(table->warnings.join(u'\n').contains(message), qPrintable(table->warnings.join(u'\n')));
    QVERIFY(table->warnings.join(u'\n').contains(QStringLiteral("memo")));
    // What the record holds survives: the first 240 bytes; the other row is untouched.
    const auto intact = readTable(fixture(QStringLiteral("paradoxdriver/fields/memo.db")));
    // Only the 240 bytes kept in the record remain of the damaged memo, and the second row's memo
    // must be unaffected.
    QCOMPARE(table->rows[0][1].toString(), intact->rows[0][1].toString().left(240));
    QCOMPARE(table->rows[1][1].toString(), intact->rows[1][1].toString());
}

void TestParadox::recordCountMismatch_data()
{
    QTest::addColumn<int>("headerCount");
    QTest::newRow("header says fewer") << 17;
    QTest::newRow("header says more") << 25;
    QTest::newRow("header says none") << 0;
}

// Overwrites the 32-bit record count at offset 6 with 17, 25 or 0. The rows must still equal those
// of the intact file, and one warning must give both the header's number and the 20 records
// actually found.
void TestParadox::recordCountMismatch()
{
    QFETCH(int, headerCount);
    QByteArray db = contents(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")));
    qToLittleEndian<qint32>(headerCount, db.data() + 6);
    QTemporaryDir dir;
    QVERIFY(store(dir.filePath(QStringLiteral("CUSTOMER.DB")), db));
    // The .MB is copied as well, so the memo values match those of the intact read.
    QVERIFY(QFile::copy(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.MB")),
                        dir.filePath(QStringLiteral("CUSTOMER.MB"))));
    const auto table = readTable(dir.filePath(QStringLiteral("CUSTOMER.DB")));
    const auto intact = readTable(fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")));
    QVERIFY(table && intact);
    QCOMPARE(table->rows, intact->rows);
    QCOMPARE(table->warnings.size(), 1);
    QVERIFY(table->warnings[0].contains(QString::number(headerCount)));
    QVERIFY(table->warnings[0].contains(QStringLiteral("20")));
}

// An empty data block linked into the chain, as Paradox leaves one after deletions.
// pxlib counts its records wrongly; the rows must come out complete and in order anyway.
void TestParadox::emptyBlockInChain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LANC.DB"));
    const QList<ParadoxField> fields = {{QStringLiteral("n"), T::Long, 4},
                                        {QStringLiteral("t"), T::Alpha, 200}};
    QList<QVector<QVariant>> rows;
    // 200 rows of 204 bytes each (4 + 200) take at least two blocks, which the check below
    // requires.
    for (int n = 1; n <= 200; ++n)
        rows.append({QVariant::fromValue<qint64>(n), QStringLiteral("sor %1").arg(n)});
    QString error;
    QVERIFY2(ParadoxWriter::write(path, fields, 0, rows, 1250, &error), qPrintable(error));

    QByteArray db = contents(path);
    const int headerSize = qFromLittleEndian<quint16>(db.constData() + 2);
    const int blockSize = static_cast<unsigned char>(db[5]) * 1024;
    const int blocks = qFromLittleEndian<quint16>(db.constData() + 0x0C);
    QVERIFY(blocks >= 2);
    // The written file is exactly the header plus whole blocks, so the block appended next becomes
    // number blocks + 1.
    QCOMPARE(db.size(), headerSize + blocks * blockSize);
    // New block blocks+1 between block 1 and block 2.
    QByteArray empty(blockSize, '\0');
    // The new block's header reads next 2, previous 1, and -204 in its third word. -204 is minus
    // one record length, and the reader must treat a block marked this way as holding no records.
    qToLittleEndian<quint16>(2, empty.data());
    qToLittleEndian<quint16>(1, empty.data() + 2);
    qToLittleEndian<qint16>(-204, empty.data() + 4);
    db.append(empty);
    // Relinks the chain as 1 → new → 2 by changing block 1's next word, block 2's previous word
    // and the header's block count at 0x0C.
    qToLittleEndian<quint16>(quint16(blocks + 1), db.data() + headerSize);
    qToLittleEndian<quint16>(quint16(blocks + 1), db.data() + headerSize + blockSize + 2);
    qToLittleEndian<quint16>(quint16(blocks + 1), db.data() + 0x0C);
    QVERIFY(store(path, db));

    const auto table = readTable(path, 0, &error);
    QVERIFY2(table, qPrintable(error));
    // All 200 rows must come back in written order, with no warning.
    QCOMPARE(table->rows, rows);
    QVERIFY(table->warnings.isEmpty());
}

void TestParadox::writerRoundTripAllTypes()
{
    // One field of each type the writer accepts, with 2 decimals on the BCD field. The read-back
    // must give every name, type, size and decimal count unchanged.
    const QList<ParadoxField> fields = {
        {QStringLiteral("Név"), T::Alpha, 30},        {QStringLiteral("rövid"), T::Short, 2},
        {QStringLiteral("hosszú"), T::Long, 4},       {QStringLiteral("számláló"), T::AutoInc, 4},
        {QStringLiteral("szám"), T::Number, 8},       {QStringLiteral("pénz"), T::Currency, 8},
        {QStringLiteral("bcd"), T::BCD, 17, 2},       {QStringLiteral("nap"), T::Date, 4},
        {QStringLiteral("idő"), T::Time, 4},          {QStringLiteral("pillanat"), T::Timestamp, 8},
        {QStringLiteral("igaz"), T::Logical, 1},      {QStringLiteral("bájtok"), T::Bytes, 8},
        {QStringLiteral("jegyzet"), T::MemoBLOb, 20}, {QStringLiteral("bináris"), T::BLOb, 10},
        {QStringLiteral("kép"), T::Graphic, 10},      {QStringLiteral("ole"), T::OLE, 30},
    };
    const auto i = [](qint64 v) { return QVariant::fromValue<qint64>(v); };
    const auto none = [](QMetaType t) { return QVariant(t); };
    const QVariant noText = none(QMetaType::fromType<QString>());
    const QVariant noBytes = none(QMetaType::fromType<QByteArray>());
    // 5000 bytes following the pattern n*7 for the two binary columns of the second row.
    QByteArray binary;
    for (int n = 0; n < 5000; ++n)
        binary.append(char(n * 7));
    const QString longMemo = QStringLiteral("Árvíztűrő tükörfúrógép. ").repeated(420);
    // Two memo lengths one apart, 2048 and 2049 characters.
    const QString memo2048 = QString(2048, QLatin1Char('x'));
    const QString memo2049 = QString(2049, QLatin1Char('y'));
    // Rows with the Short and Long limits, a fully empty third row with a typed null for every
    // type, 1e300 as a number and two memo lengths one apart.
    QList<QVector<QVariant>> rows = {
        {QStringLiteral("Árvíztűrő tükörfúrógép"), i(-32767), i(2147483647), i(1), -0.5, 1234.56, 12.34,
         QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789), Qt::UTC), false,
         QByteArray("\0\1\2", 3), QStringLiteral("rövid"), QByteArray("\0nulla\0", 7), QByteArray("GIF89a"),
         QByteArray("ole")},
        {QStringLiteral("ŐŰ őű"), i(32767), i(-2147483647), i(7), 0.0, -0.01, -98765.43, QDate(9999, 12, 31),
         QTime(23, 59, 59, 999), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), true,
         QByteArray("12345678"), longMemo, binary, binary, QByteArray(25, 'o')},
        {noText, none(QMetaType::fromType<qint64>()), none(QMetaType::fromType<qint64>()), i(8),
         none(QMetaType::fromType<double>()), none(QMetaType::fromType<double>()),
         none(QMetaType::fromType<double>()), none(QMetaType::fromType<QDate>()),
         none(QMetaType::fromType<QTime>()), none(QMetaType::fromType<QDateTime>()),
         none(QMetaType::fromType<bool>()), noBytes, noText, noBytes, noBytes, noBytes},
        {QStringLiteral("határ"), i(0), i(0), i(9), 1e300, 0.0, 0.0, QDate(2024, 2, 29), QTime(12, 0),
         QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC), true, noBytes, memo2048, noBytes, noBytes,
         QByteArray(21, 'p')},
        {QStringLiteral("vége"), i(1), i(1), i(10), 1.0, 1.0, 1.0, QDate(2000, 1, 1), QTime(1, 2, 3),
         QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), false, noBytes, memo2049, noBytes, noBytes,
         noBytes},
    };
    // Enough memos of a few hundred bytes to fill several suballocated blocks.
    for (int n = 0; n < 70; ++n)
        rows.append({QStringLiteral("sor %1").arg(n), i(n), i(n * 1000), i(100 + n), n / 4.0, n * 1.25,
                     n * 0.5, QDate(2020, 1, 1).addDays(n), QTime(0, 0).addSecs(n * 61),
                     QDateTime(QDate(2020, 1, 1).addDays(n), QTime(13, 14), Qt::UTC), n % 2 == 0, noBytes,
                     QStringLiteral("Jegyzet %1: ").arg(n) + QStringLiteral("ő").repeated(10 * n), noBytes,
                     noBytes, noBytes});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MINDEN.DB"));
    QString error;
    // Written with code page 852 and one key field, then read back with no override, so the 852 in
    // the header must be the page used.
    QVERIFY2(ParadoxWriter::write(path, fields, 1, rows, 852, &error), qPrintable(error));
    const auto table = readTable(path, 0, &error);
    QVERIFY2(table, qPrintable(error));
    // No warning is allowed, so every memo and blob must be found in MINDEN.MB.
    QVERIFY2(table->warnings.isEmpty(), qPrintable(table->warnings.join(u'\n')));
    QCOMPARE(table->headerCodePage, 852);
    QCOMPARE(table->primaryKeyFields, 1);
    // The reader must report file version 70 for what the writer produced.
    QCOMPARE(table->fileVersion, 70);
    QCOMPARE(table->fields.size(), fields.size());
    for (int f = 0; f < fields.size(); ++f) {
        QCOMPARE(table->fields[f].name, fields[f].name);
        QCOMPARE(table->fields[f].pxType, fields[f].pxType);
        QCOMPARE(table->fields[f].size, fields[f].size);
        QCOMPARE(table->fields[f].decimals, fields[f].decimals);
    }
    QCOMPARE(table->rows.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < fields.size(); ++f) {
            QVariant expected = rows[r][f];
            // Bytes fields come back zero-padded to the field size. For example, three bytes
            // written into an 8-byte field read back as those three plus five zeros.
            if (fields[f].pxType == T::Bytes && !expected.isNull())
                expected = expected.toByteArray().leftJustified(fields[f].size, '\0');
            QString why;
            QVERIFY2(sameValue(table->rows[r][f], expected, &why),
                     qPrintable(QStringLiteral("row %1 %2: %3").arg(r).arg(fields[f].name, why)));
        }
    }
    const QByteArray mb = contents(dir.filePath(QStringLiteral("MINDEN.MB")));
    // At least four blocks of type 2 and two of type 3: the large blobs and the 70 growing memos
    // must spread over several blocks of each type.
    QVERIFY(countBlocksOfType(mb, 2) >= 4);
    QVERIFY(countBlocksOfType(mb, 3) >= 2);
}

void TestParadox::writerRefusesBadInput_data()
{
    QTest::addColumn<QList<ParadoxField>>("fields");
    QTest::addColumn<QList<QVector<QVariant>>>("rows");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("message");

    // Each row breaks exactly one rule. text is a single 5-byte Alpha field, and small is a single
    // Short.
    const QList<ParadoxField> text = {{QStringLiteral("szoveg"), T::Alpha, 5}};
    const QList<ParadoxField> small = {{QStringLiteral("kicsi"), T::Short, 2}};
    QTest::newRow("not in the code page")
        << text << QList<QVector<QVariant>>{{QStringLiteral("Жук")}} << 1250 << "kódlappal";
    // hatbetű has seven characters, more than the field's five bytes.
    QTest::newRow("too long") << text << QList<QVector<QVariant>>{{QStringLiteral("hatbetű")}} << 1250
                              << "nem fér el";
    // 40000 lies above the Short range. A string that is not a number is refused with the same
    // phrase.
    QTest::newRow("short out of range")
        << small << QList<QVector<QVariant>>{{QVariant(40000)}} << 1250 << "nem fér el";
    QTest::newRow("not a number") << small << QList<QVector<QVariant>>{{QStringLiteral("sok")}} << 1250
                                  << "nem fér el";
    QTest::newRow("wrong size") << QList<ParadoxField>{{QStringLiteral("l"), T::Long, 2}}
                                << QList<QVector<QVariant>>{} << 1250 << "hossza";
    QTest::newRow("value count") << text
                                 << QList<QVector<QVariant>>{{QStringLiteral("a"), QStringLiteral("b")}}
                                 << 1250 << "érték van";
    // Names that differ only in letter case count as the same name.
    QTest::newRow("same name twice") << QList<ParadoxField>{{QStringLiteral("a"), T::Short, 2},
                                                            {QStringLiteral("A"), T::Short, 2}}
                                     << QList<QVector<QVariant>>{} << 1250 << "kétszer";
    QTest::newRow("formatted memo") << QList<ParadoxField>{{QStringLiteral("f"), T::FmtMemoBLOb, 10}}
                                    << QList<QVector<QVariant>>{} << 1250 << "nem írható";
    QTest::newRow("code page") << text << QList<QVector<QVariant>>{} << 936 << "kódlap";
    QTest::newRow("no fields") << QList<ParadoxField>{} << QList<QVector<QVariant>>{} << 1250 << "mezője";
}

void TestParadox::writerRefusesBadInput()
{
    QFETCH(QList<ParadoxField>, fields);
    QFETCH(QList<QVector<QVariant>>, rows);
    QFETCH(int, codePage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ROSSZ.DB"));
    QString error;
    // Writes with no key field, and the writer must fail with the row's phrase.
    QVERIFY(!ParadoxWriter::write(path, fields, 0, rows, codePage, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused write leaves no file at the path.
    QVERIFY(!QFileInfo::exists(path));
}

// Reads each OldCatalog table back from folder. It requires no warnings, CodePage both in the
// header and in use, and the same key count, fields and values that tables() builds. QVERIFY and
// QCOMPARE return only from this helper, so callers must check QTest::currentTestFailed before
// going on.
void TestParadox::compareWithOldCatalog(const QString& folder)
{
    for (const OldCatalog::Table& expected : OldCatalog::tables()) {
        QString error;
        const auto table = readTable(QDir(folder).filePath(expected.fileName), 0, &error);
        QVERIFY2(table, qPrintable(error));
        QVERIFY2(table->warnings.isEmpty(), qPrintable(table->warnings.join(u'\n')));
        QCOMPARE(table->tableName, QFileInfo(expected.fileName).completeBaseName());
        QCOMPARE(table->headerCodePage, OldCatalog::CodePage);
        QCOMPARE(table->codePageUsed, OldCatalog::CodePage);
        QCOMPARE(table->primaryKeyFields, expected.primaryKeyFields);
        QCOMPARE(table->fields.size(), expected.fields.size());
        for (int f = 0; f < expected.fields.size(); ++f) {
            QCOMPARE(table->fields[f].name, expected.fields[f].name);
            QCOMPARE(table->fields[f].pxType, expected.fields[f].pxType);
            QCOMPARE(table->fields[f].size, expected.fields[f].size);
        }
        QCOMPARE(table->rows.size(), expected.rows.size());
        for (int r = 0; r < expected.rows.size(); ++r) {
            for (int f = 0; f < expected.fields.size(); ++f) {
                QString why;
                QVERIFY2(sameValue(table->rows[r][f], expected.rows[r][f], &why),
                         qPrintable(QStringLiteral("%1 row %2 %3: %4")
                                        .arg(expected.fileName)
                                        .arg(r)
                                        .arg(expected.fields[f].name, why)));
            }
        }
    }
}

void TestParadox::oldCatalogRoundTrip()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(OldCatalog::write(dir.path(), &error), qPrintable(error));
    compareWithOldCatalog(dir.path());
    // A failure inside compareWithOldCatalog returns only from the helper, so the test stops here
    // explicitly.
    if (QTest::currentTestFailed())
        return;

    // The old layout the upgrade works from: az an autoincrement, the memos, no later fields.
    const auto konyv = readTable(dir.filePath(QStringLiteral("konyv.DB")));
    QCOMPARE(konyv->fields[konyv->fieldIndex(QStringLiteral("az"))].pxType, T::AutoInc);
    QCOMPARE(konyv->fields[konyv->fieldIndex(QStringLiteral("tartalom"))].pxType, T::MemoBLOb);
    QCOMPARE(konyv->fields[konyv->fieldIndex(QStringLiteral("lista"))].pxType, T::MemoBLOb);
    // None of these names may appear in konyv, which must keep the layout the upgrade starts from.
    for (const char* later : {"sorszam", "kiado_nev", "polc_nev", "torolve", "polc", "sorozat", "szakjel"})
        QCOMPARE(konyv->fieldIndex(QString::fromLatin1(later)), -1);
    // Row 1 is the row whose tartalom holds the long generated text.
    const QString text = konyv->rows[1][konyv->fieldIndex(QStringLiteral("tartalom"))].toString();
    QVERIFY(text.contains(QStringLiteral("ő")) && text.contains(QStringLiteral("ű")));
    // The long memo took a block of its own, the shorter ones a suballocated block.
    const QByteArray mb = contents(dir.filePath(QStringLiteral("konyv.MB")));
    // Exactly one block of each type: the long memo alone in one block, and every shorter memo
    // together in one suballocated block.
    QCOMPARE(countBlocksOfType(mb, 2), 1);
    QCOMPARE(countBlocksOfType(mb, 3), 1);
    // The text is Windows-1250 on disk: ű is 0xFB there, Í 0xCD.
    QVERIFY(contents(dir.filePath(QStringLiteral("konyv.DB"))).contains("Sz\xFB\x63s \xCD\x62olya"));
}

void TestParadox::committedOldCatalog()
{
    // The committed files under paradox/data/oldcatalog must still match tables(). After
    // OldCatalog changes, they are rewritten with gen_oldcatalog.
    compareWithOldCatalog(TestData(QStringLiteral("paradox/data/oldcatalog")));
}

// Cut and scrambled copies of real tables: read() must give a table or an error, every
// time, and never crash or hang. Bounded by time, so the test stays quick.
void TestParadox::damagedFilesNeverCrash()
{
    // A .DB and its .MB; an empty mb means the table has no .MB.
    struct Source
    {
        QString db;
        QString mb;
    };
    QTemporaryDir dir;
    QString error;
    // The OldCatalog files written here join the fixtures as one more source.
    QVERIFY(OldCatalog::write(dir.path(), &error));
    const QList<Source> sources = {
        {fixture(QStringLiteral("paradoxdriver/fields/memo.db")),
         fixture(QStringLiteral("paradoxdriver/fields/memo.mb"))},
        {fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.DB")),
         fixture(QStringLiteral("paradoxdriver/db/CUSTOMER.MB"))},
        {fixture(QStringLiteral("pxlib/TypSammlung.DB")), fixture(QStringLiteral("pxlib/TypSammlung.MB"))},
        {fixture(QStringLiteral("paradox-reader-net/testtab.DB")),
         fixture(QStringLiteral("paradox-reader-net/testtab.MB"))},
        {fixture(QStringLiteral("paradoxdriver/fields/fmemo.db")),
         fixture(QStringLiteral("paradoxdriver/fields/fmemo.mb"))},
        {fixture(QStringLiteral("paradoxdriver/fields/graphic240.db")),
         fixture(QStringLiteral("paradoxdriver/fields/graphic240.mb"))},
        {fixture(QStringLiteral("paradoxdriver/mtdemo/AMOUNT.DB")), QString()},
        {fixture(QStringLiteral("paradoxdriver/fields/bcd.db")), QString()},
        {dir.filePath(QStringLiteral("konyv.DB")), dir.filePath(QStringLiteral("konyv.MB"))},
    };
    // 4000 random mutations are split evenly, so with nine sources each gets 444.
    const int randomPerSource = 4000 / int(sources.size());
    // A fixed seed makes every failure reproducible.
    QRandomGenerator random(20240611);
    const QString db = dir.filePath(QStringLiteral("X.DB"));
    const QString mb = dir.filePath(QStringLiteral("X.MB"));
    int runs = 0;
    int tables = 0;
    // Returns an empty string when the reader either returned a table that keeps its invariants or
    // refused with a message. Any other outcome comes back as a problem text for the failure
    // message.
    const auto attempt = [&](const QByteArray& dbData, const QByteArray& mbData) {
        if (!store(db, dbData) || (!mbData.isNull() && !store(mb, mbData)))
            return QStringLiteral("cannot write the damaged copy");
        // When this source has no .MB, any X.MB left by an earlier source is removed, so the
        // reader sees none.
        if (mbData.isNull())
            QFile::remove(mb);
        ++runs;
        QString message;
        const auto table = ParadoxReader::read(db, ParadoxReader::ReadOptions(), &message);
        // A refusal is accepted only when it carries a message.
        if (!table)
            return message.isEmpty() ? QStringLiteral("no table and no message") : QString();
        ++tables;
        // A table that does come back must keep the same invariants that paradox_probe checks: one
        // row per counted record and one value per field.
        if (table->rows.size() != table->recordCount)
            return QStringLiteral("row count differs from recordCount");
        for (const QVector<QVariant>& row : table->rows) {
            if (row.size() != table->fields.size())
                return QStringLiteral("row of the wrong width");
        }
        return QString();
    };

    for (const Source& source : sources) {
        const QByteArray dbData = contents(source.db);
        const QByteArray mbData = source.mb.isEmpty() ? QByteArray() : contents(source.mb);
        QVERIFY(!dbData.isEmpty());
        // Read from the intact file, so the cut positions depend only on the source. In the loop
        // below, the step inside the header is 1 + cut/64: every byte up to 63, every second byte
        // from 64, every eleventh near 640. Past the header, the step is 97.
        const int headerSize = qFromLittleEndian<quint16>(dbData.constData() + 2);
        // Every cut of the header, then cuts through the data.
        for (int cut = 0; cut < dbData.size(); cut += cut < headerSize ? 1 + cut / 64 : 97) {
            const QString problem = attempt(dbData.left(cut), mbData);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(QStringLiteral("%1 cut at %2: %3").arg(source.db).arg(cut).arg(problem)));
        }
        for (int n = 0; n < randomPerSource; ++n) {
            QByteArray d = dbData;
            QByteArray m = mbData;
            // Same scheme as ParadoxMutation::mutations: one to six changed bytes, in the .MB one
            // time in three, and in the header half the time for the .DB.
            const int changes = 1 + random.bounded(6);
            const bool inMb = !m.isEmpty() && random.bounded(3) == 0;
            QByteArray& target = inMb ? m : d;
            for (int c = 0; c < changes; ++c) {
                // Mostly the header and pointers, where a wrong byte does the most harm.
                const qsizetype limit =
                    !inMb && random.bounded(2) ? qMin<qsizetype>(headerSize, target.size()) : target.size();
                const int at = random.bounded(int(qMax<qsizetype>(limit, 1)));
                const char values[] = {'\0', char(0xFF), char(0x80), char(0x7F), char(random.bounded(256))};
                target[at] = values[random.bounded(5)];
            }
            // A quarter of the .MB mutations also cut the .MB at a random length.
            if (inMb && random.bounded(4) == 0)
                m.truncate(random.bounded(int(m.size())));
            const QString problem = attempt(d, m);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(source.db, problem)));
        }
    }
    // More than 500 runs and at least one table read show that the loops did their work.
    QVERIFY(runs > 500);
    QVERIFY(tables > 0);
}

// ---------------------------------------------------------------- damaged files, in a child process

namespace {

const int ProbeTimeoutMs = 60000; // far beyond any import of these small tables

// No bounds check here; the caller first verifies that offset and bytes fit in the file.
QByteArray withBytesAt(QByteArray data, int at, const QByteArray& bytes)
{
    data.replace(at, bytes.size(), bytes);
    return data;
}

// The first bytes bytes of v, in little-endian order.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b.left(bytes);
}

} // namespace

// refused true demands a refusal whose message names X.DB. false also accepts a successful read,
// which only the huge record count row allows.
void TestParadox::damagedHeaderEndsInTime_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    // The mark of an encrypted 4.x table (0xFF00FF00: "the key is in the data header") in
    // tables that have no data header.
    const QByteArray mark = le(0xFF00FF00u, 4);
    // Five tables get the encryption mark at 0x25, where the mutations' encryption field lies.
    for (const char* t : {"mtdemo/AMOUNT.DB", "mtdemo/FILMS.DB", "fields/date35.db", "mtdemo/CUSTOMER.DB",
                          "mtdemo/KRENTAL.DB"})
        QTest::newRow(qPrintable(QStringLiteral("%1 encryption mark").arg(QLatin1String(t))))
            << QStringLiteral("paradoxdriver/") + QLatin1String(t) << 0x25 << mark << true;
    QTest::newRow("blocks beyond the file")
        << "paradoxdriver/mtdemo/AMOUNT.DB" << 0x0C << le(0xFFFF, 2) << true;
    QTest::newRow("first block beyond the file")
        << "paradoxdriver/mtdemo/AMOUNT.DB" << 0x0E << le(0x7FFF, 2) << true;
    QTest::newRow("record size huge") << "paradoxdriver/db/CUSTOMER.DB" << 0x00 << le(0xFFFF, 2) << true;
    QTest::newRow("header size huge") << "paradoxdriver/db/CUSTOMER.DB" << 0x02 << le(0xFFFF, 2) << true;
    QTest::newRow("field count huge") << "pxlib/TypSammlung.DB" << 0x21 << le(0x7FFF, 2) << true;
    QTest::newRow("record count huge") << "pxlib/TypSammlung.DB" << 0x06 << le(0x7FFFFFFF, 4) << false;
    QTest::newRow("bytes FF 00 FF 00 at the key")
        << "paradoxdriver/mtdemo/AMOUNT.DB" << 0x25 << QByteArray("\xff\x00\xff\x00", 4) << true;
}

// A damaged header ends the import of its table within a bounded time, with a message.
void TestParadox::damagedHeaderEndsInTime()
{
    QFETCH(QString, source);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    const QByteArray original = contents(fixture(source));
    // The patch must lie inside the file, because withBytesAt does not check.
    QVERIFY(original.size() > offset + bytes.size());
    // The .MB path is the fixture path with its last two characters replaced by MB. When no such
    // file exists, the mutation gets a null .MB and runProbe writes none.
    QString mbPath = fixture(source);
    mbPath.chop(2);
    mbPath += QStringLiteral("MB");
    const ParadoxMutation::Mutation m{QStringLiteral("test"), withBytesAt(original, offset, bytes),
                                      QFileInfo::exists(mbPath) ? contents(mbPath) : QByteArray()};
    QTemporaryDir dir;
    // PARADOX_PROBE is a string macro holding the probe program's path.
    const auto result =
        ParadoxMutation::runProbe(QStringLiteral(PARADOX_PROBE), dir.path(), m, ProbeTimeoutMs);
    // Refused always passes, and Read passes only for rows not marked refused. A crash or timeout
    // always fails, with the child's output in the message.
    QVERIFY2(result.outcome == ParadoxMutation::Outcome::Refused ||
                 (!refused && result.outcome == ParadoxMutation::Outcome::Read),
             qPrintable(ParadoxMutation::outcomeName(result.outcome) + QLatin1String(": ") + result.output));
    if (refused)
        QVERIFY2(result.output.contains(QLatin1String("X.DB")), qPrintable(result.output));
}

// A fixed sample of the mutation run that bench/paradox does in full.
void TestParadox::mutationsEndInTime()
{
    // One temporary folder serves every run, since runProbe replaces X.DB, X.MB and the work
    // folder each time.
    QTemporaryDir dir;
    int runs = 0;
    for (const char* t :
         {"paradoxdriver/mtdemo/AMOUNT.DB", "paradoxdriver/db/CUSTOMER.DB", "pxlib/TypSammlung.DB"}) {
        const QString path = fixture(QLatin1String(t));
        QString mbPath = path;
        mbPath.chop(2);
        mbPath += QStringLiteral("MB");
        // For each of the three tables, eight random mutations from a fixed seed are added to the
        // fixed ones.
        const auto list = ParadoxMutation::mutations(
            contents(path), QFileInfo::exists(mbPath) ? contents(mbPath) : QByteArray(), 8, 20261212);
        // Only every seventh mutation is run, which keeps the test short.
        for (qsizetype i = 0; i < list.size(); i += 7) {
            const auto r =
                ParadoxMutation::runProbe(QStringLiteral(PARADOX_PROBE), dir.path(), list[i], ProbeTimeoutMs);
            ++runs;
            QVERIFY2(r.outcome == ParadoxMutation::Outcome::Read ||
                         r.outcome == ParadoxMutation::Outcome::Refused,
                     qPrintable(QStringLiteral("%1, %2: %3 %4")
                                    .arg(QLatin1String(t), list[i].name,
                                         ParadoxMutation::outcomeName(r.outcome), r.output)));
        }
    }
    // More than 30 runs show that the lists were not empty and the sampling ran.
    QVERIFY(runs > 30);
}

// ---------------------------------------------------------------- import into the database

namespace {

// The connection name under which tests open the imported database; cleanup closes it.
const QString ImportCheck = QStringLiteral("paradox_check");

// Creates the subfolder name in dir and returns its path; the copies made into it check their own
// results.
QString newFolder(QTemporaryDir& dir, const QString& name)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    return folder;
}

// Copies under the source's own name unless as gives another. It returns false when the copy
// fails, which QFile::copy also does when the target already exists.
bool copyInto(const QString& file, const QString& folder, const QString& as = QString())
{
    return QFile::copy(file, QDir(folder).filePath(as.isEmpty() ? QFileInfo(file).fileName() : as));
}

// Runs a query that returns one value on the ImportCheck connection. On failure it returns the
// query in angle brackets, a non-null string, so comparisons fail while showing the query.
QVariant scalar(const QString& sql)
{
    QSqlQuery q(Engine::Database::handle(ImportCheck));
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<%1>").arg(sql);
    return q.value(0);
}

// The import run as the window runs it: the questions and the ending in message boxes.
Maintenance::ImportResult importFolder(const QString& folder)
{
    // TellImportEnding follows the import as the window does, so the closing report appears among
    // the recorded messages too.
    const Maintenance::ImportResult result = Maintenance::ImportParadoxFolder(folder, {}, BoxTalk(nullptr));
    TellImportEnding(result, nullptr);
    return result;
}

// The texts of one kind, in the order they were shown.
QStringList textsOfKind(const MessageRecorder& rec, MsgKind kind)
{
    QStringList out;
    for (const MsgRecord& r : rec.records)
        if (r.kind == kind)
            out.append(r.text);
    return out;
}

// The first record of that kind, or nullptr; the pointer is valid only while rec lives.
const MsgRecord* firstOfKind(const MessageRecorder& rec, MsgKind kind)
{
    for (const MsgRecord& r : rec.records)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// Builds a table in memory, shaped as the reader would return it, so import tests can use values
// that no file holds. recordCount is set from rows to keep the reader's invariant. The warnings
// are expected to name the file part of fileName, such as Napok.DB.
ParadoxTable memoryTable(const QString& name, const QList<ParadoxField>& fields, int keys,
                         const QList<QVector<QVariant>>& rows)
{
    ParadoxTable t;
    t.fileName = QStringLiteral("/régi/") + name + QStringLiteral(".DB");
    t.tableName = name;
    t.fields = fields;
    t.primaryKeyFields = keys;
    t.rows = rows;
    t.recordCount = int(rows.size());
    return t;
}

void clickVersionChange(Tfrm_Upd_Main& w, const QString& folder)
{
    // Finds the controls by object name, so these names must match the window's.
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(folder);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
}

} // namespace

// Runs after every test function, so a test that failed while ImportCheck was open leaves nothing
// open for the next test.
void TestParadox::cleanup()
{
    Engine::Database::close(ImportCheck);
}

// A table that cannot be opened and one whose name the system cannot decode are named, not skipped.
// Tests run as root, whom no permission stops from reading; a symbolic link to itself is a
// table entry that no one can open (ELOOP).
void TestParadox::everyTableFileNamed()
{
    QTemporaryDir dir;
    const QString folder = newFolder(dir, QStringLiteral("regi"));
    QVERIFY(copyInto(fixture(QStringLiteral("paradoxdriver/db/ORDERS.DB")), folder));
    // KIADO.DB becomes a symbolic link to itself, which shows up in the listing but can never be
    // opened.
    QVERIFY(QFile::link(QStringLiteral("KIADO.DB"), QDir(folder).filePath(QStringLiteral("KIADO.DB"))));
    // Byte 0x99 makes a file name that does not decode; it is appended to the folder's encoded
    // name.
    const QByteArray oddName = QFile::encodeName(folder) + QByteArray("/T\x99RZS.DB");
    {
        // Created with fopen from the raw bytes, because QFile needs a QString name.
        FILE* f = std::fopen(oddName.constData(), "wb");
        QVERIFY(f);
        const QByteArray bytes = contents(fixture(QStringLiteral("paradoxdriver/db/ORDERS.DB")));
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    // Qt cannot name that file; it is removed by its bytes at the end.
    const auto removeOdd = qScopeGuard([&] { std::remove(oddName.constData()); });
    // All three entries count as table files: ORDERS.DB, the link and the odd name.
    QCOMPARE(Maintenance::ParadoxTableFiles(folder).size(), 3);

    MessageRecorder rec;
    // The answer given to the first question the import asks.
    rec.answers = {true};
    const Maintenance::ImportResult result = importFolder(folder);
    QVERIFY(result.done());
    const QStringList errors = textsOfKind(rec, MsgKind::Error);
    // One error box for each table that could not be opened.
    QCOMPARE(errors.size(), 2);
    // Each table left out is returned with its reason, as the box told it.
    QCOMPARE(result.notImported.size(), 2);
    QCOMPARE(result.tables.size(), 3);
    QStringList told;
    for (const Maintenance::TableOutcome& t : result.tables)
        if (!t.imported())
            told.append(Maintenance::TableTroubleText(t));
    // The boxes must show, in the same order, the texts that TableTroubleText gives for the tables
    // not imported.
    QCOMPARE(told, errors);
    QVERIFY2(errors.join(QString()).contains(QLatin1String("KIADO.DB")), qPrintable(errors.join('\n')));
    QVERIFY2(errors.join(QString()).contains(QLatin1String("RZS.DB")), qPrintable(errors.join('\n')));
    // The one confirmation lists both tables left out and not the one imported.
    const QStringList report = textsOfKind(rec, MsgKind::Confirm);
    QCOMPARE(report.size(), 1);
    QVERIFY(report.first().contains(QLatin1String("KIADO.DB")));
    QVERIFY(report.first().contains(QLatin1String("RZS.DB")));
    QVERIFY(!report.first().contains(QLatin1String("ORDERS.DB")));
}

void TestParadox::outOfRangeDatesReported_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // Each row gives a value outside the accepted range and the text the warning must show for it.
    QTest::newRow("day before the year 1") << QVariant(QDate(1, 1, 1).addDays(-1)) << "i. e. 1. 12. 31.";
    QTest::newRow("year 10000") << QVariant(QDate(10000, 3, 4)) << "10000. 03. 04.";
    QTest::newRow("timestamp before the year 1")
        << QVariant(QDateTime(QDate(-2, 12, 31), QTime(1, 0), Qt::UTC)) << "i. e. 2. 12. 31. 01:00:00";
}

void TestParadox::outOfRangeDatesReported()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    // A QDateTime value makes the column an 8-byte Timestamp; anything else makes it a 4-byte
    // Date.
    const bool stamp = value.typeId() == QMetaType::QDateTime;
    const QList<ParadoxField> fields = {
        {QStringLiteral("sor"), T::Long, 4},
        {QStringLiteral("mikor"), stamp ? T::Timestamp : T::Date, stamp ? 8 : 4}};
    const QVariant good =
        stamp ? QVariant(QDateTime(QDate(2000, 1, 2), QTime(3, 4), Qt::UTC)) : QVariant(QDate(2000, 1, 2));
    // Row 1 holds an ordinary value and row 2 the out-of-range one, with sor as the single key.
    const ParadoxTable table =
        memoryTable(QStringLiteral("Napok"), fields, 1,
                    {{QVariant::fromValue<qint64>(1), good}, {QVariant::fromValue<qint64>(2), value}});
    QTemporaryDir dir;
    // A new database in a temporary folder, opened under ImportCheck for the import and for
    // scalar().
    Engine::Database::open(ImportCheck, dir.path(), Engine::Database::OpenMode::CreateIfMissing);
    QString error;
    Maintenance::TableImportReport report;
    QVERIFY2(Maintenance::ImportParadoxTable(ImportCheck, table, &error, &report), qPrintable(error));
    // Exactly one warning, naming the file, the second record, the field in „ ” quotes and the
    // value as shown.
    QCOMPARE(report.warnings.size(), 1);
    const QString w = report.warnings.first();
    QVERIFY2(w.contains(QLatin1String("Napok.DB")) && w.contains(QLatin1String("2. rekord")) &&
                 w.contains(QStringLiteral("„mikor”")) && w.contains(shown),
             qPrintable(w));
    // Both rows are imported; the out-of-range value becomes NULL while the ordinary one stays.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM napok")).toInt(), 2);
    QVERIFY(scalar(QStringLiteral("SELECT mikor FROM napok WHERE sor = 2")).isNull());
    QVERIFY(!scalar(QStringLiteral("SELECT mikor FROM napok WHERE sor = 1")).isNull());
}

// The public table holds a date before the year 1 in its third record, as date and as timestamp.
void TestParadox::outOfRangeDatesOfFixture()
{
    QTemporaryDir dir;
    const QString folder = newFolder(dir, QStringLiteral("pxlib"));
    QVERIFY(copyInto(fixture(QStringLiteral("pxlib/TypSammlung.DB")), folder));
    QVERIFY(copyInto(fixture(QStringLiteral("pxlib/TypSammlung.MB")), folder));
    MessageRecorder rec;
    rec.answers = {true};
    // One true answer is enough for the folder import to finish.
    QVERIFY(importFolder(folder).done());
    const QString warnings = textsOfKind(rec, MsgKind::Warning).join(QLatin1Char('\n'));
    QVERIFY2(warnings.contains(QStringLiteral("3. rekordjának „Datum” mezőjében")), qPrintable(warnings));
    QVERIFY2(warnings.contains(QStringLiteral("3. rekordjának „Datum/Zeit” mezőjében")),
             qPrintable(warnings));
    QCOMPARE(textsOfKind(rec, MsgKind::Confirm).size(), 1);
    QVERIFY(textsOfKind(rec, MsgKind::Confirm).first().contains(QLatin1String("TypSammlung.DB")));
    // Opens the database that the import left in the folder.
    Engine::Database::open(ImportCheck, folder);
    // No row may hold an empty string in Datum or a Datum/Zeit value matching 'T%'.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT count(*) FROM typsammlung WHERE Datum = '' OR \"Datum/Zeit\" LIKE 'T%'"))
                 .toInt(),
             0);
    const auto read = readTable(fixture(QStringLiteral("pxlib/TypSammlung.DB")));
    QVERIFY(read);
    const int datum = read->fieldIndex(QStringLiteral("Datum"));
    int empty = 0;
    for (const auto& row : read->rows)
        empty += row[datum].isNull() ? 1 : 0;
    // The NULLs must be the fixture's own empty dates plus the one out-of-range date of record 3.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM typsammlung WHERE Datum IS NULL")).toInt(),
             empty + 1);
}

// A key that an earlier row holds gets the next free number; every row comes over and the
// user is told which.
void TestParadox::takenKeysRenumbered()
{
    QTemporaryDir dir;
    const QString folder = newFolder(dir, QStringLiteral("regi"));
    const QList<ParadoxField> fields = {{QStringLiteral("az"), T::Long, 4},
                                        {QStringLiteral("cim"), T::Alpha, 40}};
    const auto row = [](qint64 az, const char* cim) {
        return QVector<QVariant>{QVariant::fromValue<qint64>(az), QString::fromUtf8(cim)};
    };
    // Keys 1, 2, 2, 6, 1: rows 3 and 5 repeat keys that earlier rows already hold.
    const QList<QVector<QVariant>> rows = {row(1, "Egri csillagok"), row(2, "Tüskevár"),
                                           row(2, "Légy jó mindhalálig"), row(6, "Abigél"),
                                           row(1, "A Pál utcai fiúk")};
    QString error;
    // Written as a real konyv.DB with one key field, so the folder import picks it up.
    QVERIFY2(ParadoxWriter::write(QDir(folder).filePath(QStringLiteral("konyv.DB")), fields, 1, rows, 1250,
                                  &error),
             qPrintable(error));
    MessageRecorder rec;
    rec.answers = {true};
    const Maintenance::ImportResult result = importFolder(folder);
    QVERIFY(result.done());
    // The repeated keys get the next numbers above the highest key, 7 and 8, in row order. No row
    // is left out and no error is shown.
    QCOMPARE(result.renumbered.size(), 1);
    QVERIFY(result.incomplete.isEmpty());
    QCOMPARE(rec.count(MsgKind::Error), 0);
    const QStringList report = textsOfKind(rec, MsgKind::Confirm);
    QCOMPARE(report.size(), 1);
    // The report lists each change with the old key, the new key and the one-based row number.
    QVERIFY2(report.first().contains(QStringLiteral("2 tétel új azonosítót kapott")) &&
                 report.first().contains(QStringLiteral("2 → 7 (3. sor)")) &&
                 report.first().contains(QStringLiteral("1 → 8 (5. sor)")),
             qPrintable(report.first()));
    Engine::Database::open(ImportCheck, folder);
    // Ordered by az, all five rows are present with their final keys.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT group_concat(az || ':' || cim, '|') FROM (SELECT * FROM konyv ORDER BY az)"))
                 .toString(),
             QStringLiteral("1:Egri csillagok|2:Tüskevár|6:Abigél|7:Légy jó mindhalálig|8:A Pál utcai fiúk"));
}

// A key that cannot be numbered anew leaves only its row out, named, and not the table.
void TestParadox::takenTextKeysReported()
{
    // Two key fields, konyv and doknev, are set by the 2 passed to memoryTable.
    const QList<ParadoxField> fields = {{QStringLiteral("konyv"), T::Long, 4},
                                        {QStringLiteral("doknev"), T::Alpha, 60}};
    const auto row = [](qint64 k, const char* d) {
        return QVector<QVariant>{QVariant::fromValue<qint64>(k), QString::fromUtf8(d)};
    };
    // Rows 1 and 2 share the whole key, and its text part cannot be renumbered, so only row 2 is
    // dropped.
    const ParadoxTable table =
        memoryTable(QStringLiteral("megj"), fields, 2,
                    {row(1, "borító.jpg"), row(1, "borító.jpg"), row(2, "borító.jpg")});
    QTemporaryDir dir;
    Engine::Database::open(ImportCheck, dir.path(), Engine::Database::OpenMode::CreateIfMissing);
    QString error;
    Maintenance::TableImportReport report;
    QVERIFY2(Maintenance::ImportParadoxTable(ImportCheck, table, &error, &report), qPrintable(error));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM megj")).toInt(), 2);
    QCOMPARE(report.warnings.size(), 1);
    // The warning names the dropped row by its one-based number and its key values.
    QVERIFY2(report.warnings.first().contains(QStringLiteral("2. sor (1, borító.jpg)")),
             qPrintable(report.warnings.first()));
}

void TestParadox::folderWithoutCatalogue_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::newRow("not wanted") << false;
    QTest::newRow("wanted anyway") << true;
}

// A folder of unrelated tables is no catalogue: the user is told, and nothing is kept unless asked for.
void TestParadox::folderWithoutCatalogue()
{
    QFETCH(bool, wanted);
    QTemporaryDir dir;
    const QString folder = newFolder(dir, QStringLiteral("idegen"));
    QVERIFY(copyInto(fixture(QStringLiteral("paradoxdriver/db/ORDERS.DB")), folder));
    Tfrm_Upd_Main w;
    MessageRecorder rec;
    // The answer given to the first question.
    rec.answers = {wanted};
    clickVersionChange(w, folder);
    // The first confirmation must mention the missing catalogue and name the folder's table, and
    // its default must be no.
    const MsgRecord* question = firstOfKind(rec, MsgKind::Confirm);
    QVERIFY(question);
    QVERIFY2(question->text.contains(QStringLiteral("nincs Lerovani katalógus")) &&
                 question->text.contains(QLatin1String("ORDERS.DB")),
             qPrintable(question->text));
    QVERIFY(!question->defaultYes);
    // Whatever the answer, the finishing text never appears and no error is shown.
    QVERIFY2(!rec.texts().contains(QStringLiteral("Verzióváltás kész")), qPrintable(rec.texts().join('\n')));
    QCOMPARE(rec.count(MsgKind::Error), 0);
    // The database file exists afterwards only when the answer was yes, and the import's work
    // folder is gone either way.
    QCOMPARE(QFileInfo::exists(Engine::Database::filePath(folder)), wanted);
    QVERIFY(!QFileInfo::exists(Maintenance::ImportWorkFolder(folder)));
    if (wanted) {
        Engine::Database::open(ImportCheck, folder);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM orders")).toInt(), 224);
        // Only the unrelated table comes over: its 224 rows, and no tipus table.
        QVERIFY(!Engine::Database::hasTable(ImportCheck, QStringLiteral("tipus")));
    }
}

// konyv.DB unreadable at the import: keeping is not the default; once the table is back, the
// next version change offers it and brings it in.
void TestParadox::restoredTableOfferedAgain()
{
    QTemporaryDir dir;
    const QString folder = newFolder(dir, QStringLiteral("katalogus"));
    QString error;
    QVERIFY2(OldCatalog::write(folder, &error), qPrintable(error));
    const QString konyv = QDir(folder).filePath(QStringLiteral("konyv.DB"));
    const QByteArray good = contents(konyv);
    // konyv.DB is cut to its first 1000 bytes, so it cannot be read while the other tables can.
    QVERIFY(store(konyv, good.left(1000)));

    Tfrm_Upd_Main w;
    {
        MessageRecorder rec;
        // First run, answered no: the question about keeping the import without konyv must default
        // to no, and no database is left.
        rec.answers = {false};
        clickVersionChange(w, folder);
        const MsgRecord* keep = firstOfKind(rec, MsgKind::Confirm);
        QVERIFY(keep);
        QVERIFY2(keep->text.contains(QLatin1String("konyv.DB")), qPrintable(keep->text));
        QVERIFY(!keep->defaultYes);
        QVERIFY(!QFileInfo::exists(Engine::Database::filePath(folder)));
    }
    {
        // Second run, answered yes: a database is created, but the finishing text must not appear.
        MessageRecorder rec;
        rec.answers = {true};
        clickVersionChange(w, folder); // kept without konyv: the upgrade cannot finish
        QVERIFY(QFileInfo::exists(Engine::Database::filePath(folder)));
        QVERIFY(!rec.texts().contains(QStringLiteral("Verzióváltás kész")));
    }
    // With konyv.DB restored, the third run asks only about that table, finishes, and konyv must
    // hold every row that OldCatalog wrote.
    QVERIFY(store(konyv, good));
    MessageRecorder rec;
    clickVersionChange(w, folder);
    const MsgRecord* offer = firstOfKind(rec, MsgKind::Confirm);
    QVERIFY2(offer, qPrintable(rec.texts().join('\n')));
    QVERIFY2(offer->text.contains(QLatin1String("konyv.DB")) &&
                 !offer->text.contains(QLatin1String("kiado.DB")),
             qPrintable(offer->text));
    QVERIFY2(rec.texts().contains(QStringLiteral("Verzióváltás kész")), qPrintable(rec.texts().join('\n')));
    // The expected row count comes from tables(), so it follows any change to the sample.
    int expected = 0;
    for (const OldCatalog::Table& t : OldCatalog::tables())
        if (t.fileName == QLatin1String("konyv.DB"))
            expected = int(t.rows.size());
    Engine::Database::open(ImportCheck, folder);
    QVERIFY(expected > 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM konyv")).toInt(), expected);
    // Closed here because the window runs again below, and cleanup would close it only after the
    // test.
    Engine::Database::close(ImportCheck);

    // Nothing is missing any more: no question the next time.
    MessageRecorder again;
    clickVersionChange(w, folder);
    // The fourth run shows nothing but the finishing text.
    QCOMPARE(again.texts(), QStringList{QStringLiteral("Verzióváltás kész")});
}

// QTEST_MAIN creates the application object that the widgets need. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestParadox)
#include "tst_paradox.moc"
