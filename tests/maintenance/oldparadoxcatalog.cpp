/*
 * Writes Paradox tables into a folder through ParadoxWriter for use as test input. konyv receives
 * generated books, tipus the eight kinds, six lookup tables their names, and megj a single note.
 * All text is stored in code page 1250. The value helpers outside the anonymous namespace (az,
 * tipus, kiado, cim, tartalom, lista, kiadoNev) give what konyv row i holds, so a reader of these
 * tables can be checked against them.
 */
#include "tests/maintenance/oldparadoxcatalog.h"

#include "maintenance/paradox/paradoxwriter.h"

#include <QDate>
#include <QDir>

using Maintenance::ParadoxField;
using Maintenance::ParadoxWriter;
namespace PT = Maintenance::ParadoxType;

namespace OldParadoxCatalog {

namespace {

// Windows code page 1250 covers the Hungarian ő and ű used in the text fields.
constexpr int kCodePage = 1250;

// Every field made here carries 0 as the fourth ParadoxField value.
ParadoxField field(const char* name, char type, int size)
{
    return ParadoxField{QString::fromUtf8(name), type, size, 0};
}

// Makes a table named after table with an AutoInc key column of the same name, a table_nev
// Alpha(50) column, and optionally a tip column set to 1 in every row; keys run from 1, so two
// names become rows 1 and 2.
bool writeLookup(const QString& folder, const char* table, const QStringList& names, bool withTip,
                 QString* error)
{
    const QString key = QString::fromLatin1(table);
    QList<ParadoxField> fields = {field(table, PT::AutoInc, 4),
                                  ParadoxField{key + QStringLiteral("_nev"), PT::Alpha, 50, 0}};
    if (withTip)
        fields.append(field("tip", PT::Long, 4));
    QList<QVector<QVariant>> rows;
    for (int i = 0; i < names.size(); ++i) {
        QVector<QVariant> row = {qint64(i + 1), names[i]};
        if (withTip)
            row.append(qint64(1));
        rows.append(row);
    }
    return ParadoxWriter::write(QDir(folder).filePath(key + QStringLiteral(".DB")), fields, 1, rows,
                                kCodePage, error);
}

} // namespace

// Book keys step by three (3, 6, 9 …), so they are never consecutive.
int az(int i)
{
    return 3 * i;
}
// Cycles through the eight kinds: row 8 gets 8, row 9 wraps to 1.
int tipus(int i)
{
    return (i - 1) % 8 + 1;
}
// Gives 0, 1 or 2; key 0 has no row in the kiado table, and kiadoNev(0) returns an empty string.
int kiado(int i)
{
    return i % 3;
}
QString cim(int i)
{
    return QStringLiteral("Cím ő ű %1").arg(i);
}
QString tartalom(int i)
{
    return QStringLiteral("Tartalom: tűzőgép és őszi levél, %1. tétel").arg(i);
}
QString lista(int i)
{
    // The memo holds a CRLF line break between its two lines.
    return QStringLiteral("Első sor %1\r\nMásodik sor űr").arg(i);
}
QString kiadoNev(int key)
{
    return key == 1   ? QStringLiteral("Móra Ferenc Ifjúsági Kiadó")
           : key == 2 ? QStringLiteral("Európa Könyvkiadó")
                      : QString();
}

// error must be non-null; the first table that fails stops the rest and leaves its message in
// error.
bool write(const QString& folder, int konyvRows, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    const QList<ParadoxField> konyvFields = {
        field("az", PT::AutoInc, 4),         field("tipus", PT::Long, 4),
        field("szerzo", PT::Alpha, 255),     field("cim", PT::Alpha, 75),
        field("kiado", PT::Long, 4),         field("kiadas", PT::Long, 4),
        field("targykor", PT::Long, 4),      field("kolcsonadva", PT::Alpha, 50),
        field("datum", PT::Date, 4),         field("polcon", PT::Logical, 1),
        field("prgkod", PT::Alpha, 50),      field("prgtipus", PT::Long, 4),
        field("mufaj", PT::Long, 4),         field("minoseg", PT::Long, 4),
        field("kotetszam", PT::Long, 4),     field("hossz", PT::Alpha, 20),
        field("tartalom", PT::MemoBLOb, 40), field("azonosito", PT::Alpha, 10),
        field("lista", PT::MemoBLOb, 40),
    };
    QList<QVector<QVariant>> rows;
    rows.reserve(konyvRows);
    for (int i = 1; i <= konyvRows; ++i) {
        // Every fourth book is lent: it gets a borrower, a date of 2001-02-03 plus i % 300 days,
        // and polcon false; for example, i = 4 gives 2001-02-07.
        const bool lent = i % 4 == 0;
        // kiadas runs over 1950..2019, and azonosito is i zero-padded to seven digits, for example
        // 12 becomes 0000012.
        rows.append({qint64(az(i)), qint64(tipus(i)),
                     QStringLiteral("Szerző Ödön %1, Kovács Ő.").arg(i % 997), cim(i), qint64(kiado(i)),
                     qint64(1950 + i % 70), qint64(i % 5), lent ? QStringLiteral("Kiss Erzsébet") : QString(),
                     lent ? QVariant(QDate(2001, 2, 3).addDays(i % 300)) : QVariant(), !lent, QString(),
                     qint64(0), qint64(i % 4), qint64(0), qint64(1),
                     QStringLiteral("%1 old.").arg(100 + i % 400), tartalom(i),
                     QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), lista(i)});
    }
    if (!ParadoxWriter::write(QDir(folder).filePath(QStringLiteral("konyv.DB")), konyvFields, 1, rows,
                              kCodePage, error))
        return false;

    // Keys 1..8 match the range of tipus(i).
    QList<QVector<QVariant>> kinds;
    const char* names[] = {"Könyvek", "CD-Programok", "CD-Zene",     "CD-Video",
                           "Bakelit", "VHS",          "Hangkazetta", "DVD"};
    for (int k = 0; k < 8; ++k)
        kinds.append({qint64(k + 1), QString::fromUtf8(names[k])});
    if (!ParadoxWriter::write(QDir(folder).filePath(QStringLiteral("tipus.DB")),
                              {field("tipus", PT::AutoInc, 4), field("tipus_nev", PT::Alpha, 30)}, 1, kinds,
                              kCodePage, error))
        return false;

    // && stops at the first failed write, so error keeps that table's message; megj gets one note
    // for the first book, keyed by az(1) = 3.
    return writeLookup(folder, "kiado", {kiadoNev(1), kiadoNev(2)}, true, error) &&
           writeLookup(folder, "targykor",
                       {QStringLiteral("Szépirodalom"), QStringLiteral("Történelem"),
                        QStringLiteral("Útleírás"), QStringLiteral("Műszaki")},
                       true, error) &&
           writeLookup(folder, "mufaj",
                       {QStringLiteral("Regény"), QStringLiteral("Vers"), QStringLiteral("Dráma")}, true,
                       error) &&
           writeLookup(folder, "prgtipus", {QStringLiteral("Játék"), QStringLiteral("Magyar")}, true,
                       error) &&
           writeLookup(folder, "minoseg", {QStringLiteral("Újszerű"), QStringLiteral("Használt")}, true,
                       error) &&
           writeLookup(folder, "szerzo", {QStringLiteral("Jókai Mór"), QStringLiteral("Weöres Sándor")}, true,
                       error) &&
           ParadoxWriter::write(QDir(folder).filePath(QStringLiteral("megj.DB")),
                                {field("konyv", PT::Long, 4), field("doknev", PT::Alpha, 255),
                                 field("doknev_rovid", PT::Alpha, 100), field("datum", PT::Date, 4)},
                                2,
                                {{qint64(az(1)), QStringLiteral("C:\\Képek\\borító.jpg"),
                                  QStringLiteral("Borító"), QDate(2003, 4, 5)}},
                                kCodePage, error);
}

} // namespace OldParadoxCatalog
