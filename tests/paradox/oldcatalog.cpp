/*
 * Builds the three sample tables konyv, kiado and tipus in memory and writes them as Paradox files
 * through ParadoxWriter. Each table is a field list plus rows whose values sit in field order.
 * Empty cells are null QVariants that keep a type, so a table read back can be compared with what
 * tables() returns, value by value and type by type. tables() builds every table anew on each
 * call. write() hands the tables to ParadoxWriter::write one after another, in that order and with
 * the single code page CodePage, and stops at the first refusal.
 */
#include "tests/paradox/oldcatalog.h"

#include "maintenance/paradox/paradoxwriter.h"

#include <QDate>
#include <QDir>

using Maintenance::ParadoxField;
namespace T = Maintenance::ParadoxType;

namespace OldCatalog {

namespace {

// Null QVariants that still carry a type. The tests expect an empty field to come back as a null
// of its column's type, and sameValue checks the type before nullness, so a plain QVariant() would
// not match.
const QVariant noText = QVariant(QMetaType::fromType<QString>());
const QVariant noInt = QVariant(QMetaType::fromType<qint64>());
const QVariant noDate = QVariant(QMetaType::fromType<QDate>());
const QVariant noFloat = QVariant(QMetaType::fromType<double>());
const QVariant noBool = QVariant(QMetaType::fromType<bool>());

// Wraps integers as qint64, the type the tests expect back for Long, Short and AutoInc columns. A
// bare int literal would become QMetaType::Int and fail the type comparison even when the number
// agrees.
QVariant i(qint64 v)
{
    return QVariant::fromValue<qint64>(v);
}

// The literals in this file are UTF-8. The writer later encodes the resulting QString to CodePage,
// and it refuses text that the code page cannot hold.
QVariant s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Long enough to need a block of its own in the .MB file.
QString longText()
{
    // The size is checked before each append, so the text grows by whole numbered lines and stops
    // at the first length of 2600 or more. The round-trip test expects this row's tartalom to fill
    // the one block of type 2 in konyv.MB.
    QString text;
    for (int n = 1; text.size() < 2600; ++n)
        text += QStringLiteral("%1. Őszi szél fúj, a fűzfán függő levelek hullnak; az öreg kőhíd alatt "
                               "zúg a víz, és a túlparton égő tűz füstje száll.\r\n")
                    .arg(n);
    return text;
}

// Builds konyv with an AutoInc key az, Long code columns, Alpha texts, one Date, one Logical, two
// MemoBLOb columns and a Number. Its eight rows keep az unique but skip 4 and use typed nulls for
// empty cells. The last row leaves nearly every column empty, so each field type is also written
// and read back as null.
Table konyv()
{
    Table t;
    // The reader takes the table name from this file name without its extension, and the memos end
    // up in konyv.MB beside it.
    t.fileName = QStringLiteral("konyv.DB");
    // One key field, so the first column, az, alone forms the primary key.
    t.primaryKeyFields = 1;
    // Every row below must list exactly one value per field, in this order. The two memo columns
    // keep part of their text in the record, sized by the 60 given here, and the rest goes to the
    // .MB file.
    t.fields = {
        {QStringLiteral("az"), T::AutoInc, 4},         {QStringLiteral("tipus"), T::Long, 4},
        {QStringLiteral("szerzo"), T::Alpha, 255},     {QStringLiteral("cim"), T::Alpha, 75},
        {QStringLiteral("kiado"), T::Long, 4},         {QStringLiteral("kiadas"), T::Long, 4},
        {QStringLiteral("targykor"), T::Long, 4},      {QStringLiteral("kolcsonadva"), T::Alpha, 50},
        {QStringLiteral("datum"), T::Date, 4},         {QStringLiteral("polcon"), T::Logical, 1},
        {QStringLiteral("prgkod"), T::Alpha, 50},      {QStringLiteral("prgtipus"), T::Long, 4},
        {QStringLiteral("mufaj"), T::Long, 4},         {QStringLiteral("minoseg"), T::Long, 4},
        {QStringLiteral("kotetszam"), T::Long, 4},     {QStringLiteral("hossz"), T::Alpha, 20},
        {QStringLiteral("tartalom"), T::MemoBLOb, 60}, {QStringLiteral("azonosito"), T::Alpha, 10},
        {QStringLiteral("szoveg"), T::Alpha, 255},     {QStringLiteral("lista"), T::MemoBLOb, 60},
        {QStringLiteral("isbn"), T::Alpha, 20},        {QStringLiteral("alcim"), T::Alpha, 128},
        {QStringLiteral("szerkeszto"), T::Alpha, 255}, {QStringLiteral("ar"), T::Number, 8},
    };
    // az tipus szerzo cim kiado kiadas targykor kolcsonadva datum polcon prgkod prgtipus
    // mufaj minoseg kotetszam hossz tartalom azonosito szoveg lista isbn alcim szerkeszto ar
    t.rows = {
        {i(1),
         i(1),
         s("Gárdonyi Géza"),
         s("Egri csillagok"),
         i(1),
         i(1963),
         i(2),
         noText,
         noDate,
         true,
         noText,
         i(0),
         i(0),
         i(0),
         i(1),
         s("480 oldal"),
         s("Történelmi regény az 1552-es egri ostromról."),
         s("0000001"),
         noText,
         s("Első rész: Hol terem a magyar vitéz?\r\nMásodik rész: Oroszlán és kölyke\r\n"
           "Harmadik rész: Rab oroszlán\r\nNegyedik rész: Eger veszedelme\r\nÖtödik rész: Az Isten rabjai"),
         s("963-11-0001-7"),
         noText,
         noText,
         35.5},
        {i(2),
         i(1),
         s("Weöres Sándor"),
         s("Bóbita"),
         i(1),
         i(1955),
         i(1),
         s("Kovács Ödön"),
         QDate(2003, 11, 5),
         false,
         noText,
         i(0),
         i(0),
         i(0),
         i(1),
         s("64 oldal"),
         longText(),
         s("0000002"),
         noText,
         noText,
         noText,
         s("Versek gyerekeknek"),
         s("Szűts Ilona, Réber László"),
         0.0},
        {i(3),
         i(3),
         s("Kodály Zoltán"),
         s("Psalmus Hungaricus"),
         i(5),
         i(1998),
         i(0),
         noText,
         noDate,
         true,
         noText,
         i(0),
         i(2),
         i(1),
         i(2),
         s("74:12"),
         s("Felvétel a Zeneakadémia nagytermében. A Budapesti Fesztiválzenekar és a Magyar Rádió "
           "Énekkara; vezényel: Fischer Iván. A kísérőfüzet Kodály „Psalmus Hungaricus” című "
           "művének keletkezéséről, a Pest-Buda-Óbuda egyesítésének ötvenedik évfordulójára "
           "rendezett ünnepi hangversenyről szól – Őrült jó hangzás, kétszer is érdemes meghallgatni."),
         s("0000003"),
         noText,
         s("1. Psalmus Hungaricus\r\n2. Fölszállott a páva\r\n3. Székely fonó"),
         noText,
         noText,
         noText,
         2990.0},
        {i(5),
         i(2),
         noText,
         s("Nyelvtanoló 2.0"),
         i(4),
         i(2001),
         i(0),
         noText,
         noDate,
         true,
         s("ABCD-1234-ŰŐ"),
         i(1),
         i(0),
         i(0),
         i(1),
         s("650 MB"),
         noText,
         s("0000005"),
         noText,
         noText,
         noText,
         s("angol–magyar"),
         noText,
         4990.5},
        {i(6),
         i(6),
         s("Zenthe Ferenc, Szirtes Ádám"),
         s("A Tenkes kapitánya"),
         i(3),
         i(1963),
         i(0),
         noText,
         noDate,
         true,
         noText,
         i(0),
         i(3),
         i(2),
         i(2),
         s("180 perc"),
         noText,
         s("0000006"),
         s("magyar"),
         noText,
         noText,
         noText,
         noText,
         1200.0},
        // tartalom exactly fills the part of the memo kept in the record; lista is one byte over.
        {i(7),
         i(8),
         s("Rudolf Péter"),
         s("Üvegtigris"),
         i(3),
         i(2001),
         i(0),
         noText,
         noDate,
         true,
         noText,
         i(0),
         i(1),
         i(1),
         i(1),
         s("105 perc"),
         s("Büfé a 8-as főút mellett; Lali álmai, a tűzoltók!!"),
         s("0000007"),
         s("magyar, angol felirat"),
         s("Szereplők: Rudolf Péter, Reviczky Gábor, Gáspár S.!"),
         noText,
         s("Vígjáték"),
         s("Rudolf Péter"),
         1990.0},
        {i(8),
         i(5),
         s("Koncz Zsuzsa"),
         s("Ünnepi hangverseny"),
         i(5),
         i(1975),
         i(0),
         s("Szűcs Íbolya"),
         QDate(1999, 12, 31),
         false,
         noText,
         i(0),
         i(4),
         i(3),
         i(1),
         s("42:10"),
         noText,
         s("0000008"),
         noText,
         s("A oldal:\r\n1. Ha én rózsa volnék\r\n2. Szabadság, szerelem\r\nB oldal:\r\n3. Kőműves Kelemen"),
         noText,
         noText,
         noText,
         noFloat},
        {i(9),
         i(7),
         s("Halász Judit"),
         s("ŐSZI DALOK – ŰRHAJÓS MESÉK"),
         i(0),
         noInt,
         i(0),
         noText,
         noDate,
         noBool,
         noText,
         i(0),
         i(0),
         i(0),
         noInt,
         noText,
         noText,
         noText,
         noText,
         noText,
         noText,
         noText,
         noText,
         noFloat},
    };
    // Returned by value; each call to konyv() builds every row again, including the long generated
    // memo.
    return t;
}

// kiado has five rows keyed 1 to 5, the numbers konyv's kiado column holds, apart from the 0 in
// konyv's last row.
Table kiado()
{
    Table t;
    t.fileName = QStringLiteral("kiado.DB");
    t.primaryKeyFields = 1;
    // An AutoInc key, then a 50-byte name and a Long tip column.
    t.fields = {{QStringLiteral("kiado"), T::AutoInc, 4},
                {QStringLiteral("kiado_nev"), T::Alpha, 50},
                {QStringLiteral("tip"), T::Long, 4}};
    t.rows = {
        {i(1), s("Móra Ferenc Ifjúsági Könyvkiadó"), i(1)},
        {i(2), s("Európa Könyvkiadó"), i(1)},
        {i(3), s("Szépirodalmi Könyvkiadó"), i(1)},
        {i(4), s("Magvető"), i(1)},
        {i(5), s("Hungaroton"), i(3)},
    };
    return t;
}

// tipus has eight names keyed 1 to 8, which covers every tipus value that konyv uses.
Table tipus()
{
    Table t;
    t.fileName = QStringLiteral("tipus.DB");
    t.primaryKeyFields = 1;
    t.fields = {{QStringLiteral("tipus"), T::AutoInc, 4}, {QStringLiteral("tipus_nev"), T::Alpha, 30}};
    // Each name's key is its position plus one, so the order of this array fixes the numbers.
    const char* names[] = {"Könyvek", "CD-Programok", "CD-Zene",     "CD-Video",
                           "Bakelit", "VHS",          "Hangkazetta", "DVD"};
    // The bound must stay equal to the eight entries of names.
    for (int n = 0; n < 8; ++n)
        t.rows.append({i(n + 1), s(names[n])});
    return t;
}

} // namespace

// konyv, kiado, tipus is both the order in which write() produces the files and the order in which
// the tests compare them.
QList<Table> tables()
{
    return {konyv(), kiado(), tipus()};
}

// Returns false at the first table the writer refuses, and error then holds the writer's message.
// Tables written before that one stay on disk. The folder is not created here, so callers make it
// first, as gen_oldcatalog does with mkpath.
bool write(const QString& folder, QString* error)
{
    for (const Table& table : tables()) {
        // Each file goes to folder/fileName. It is keyed by the table's primaryKeyFields and
        // encoded with CodePage.
        if (!Maintenance::ParadoxWriter::write(QDir(folder).filePath(table.fileName), table.fields,
                                               table.primaryKeyFields, table.rows, CodePage, error))
            return false;
    }
    return true;
}

} // namespace OldCatalog
