/*
 * Builds, on the first call to Kinds, one static list of nine KindInfo records, each saying how a
 * kind of item is shown: command, shortcut, tab, widget object names, icon, grid columns, detail
 * fields, and print and HTML titles. The helpers col, det and kind turn literal C strings into
 * record fields, using Latin-1 for field and object names and UTF-8 for the Hungarian captions.
 * FindKind depends on the list being appended in tipus order.
 */
#include "catalog/core/kinds.h"

namespace Core {

namespace {

// Only the sorszam column gets the "00000" format; every other column has an empty format, which
// DisplayText does not pad.
Column col(const char* field, const char* title, double share)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), share,
            qstrcmp(field, "sorszam") == 0 ? QStringLiteral("00000") : QString()};
}

DetailField det(const char* caption, std::initializer_list<const char*> fields)
{
    DetailField d{QString::fromUtf8(caption), {}};
    for (const char* f : fields)
        d.fields.append(QString::fromLatin1(f));
    return d;
}

// The shortcut is derived from tipus, so kind 1 gets "Ctrl+F1" and kind 9 gets "Ctrl+F9". The
// column and detail lists are moved into the record.
KindInfo kind(int tipus, const char* caption, const char* command, const char* tabCaption, int tabWidth,
              const char* panel, const char* grid, const char* detail, const char* icon,
              QList<Column> columns, QList<DetailField> details, const char* printTitle,
              const char* htmlTitle)
{
    return {tipus,
            QString::fromUtf8(caption),
            QString::fromLatin1(command),
            QStringLiteral("Ctrl+F%1").arg(tipus),
            QString::fromUtf8(tabCaption),
            tabWidth,
            QString::fromLatin1(panel),
            QString::fromLatin1(grid),
            QString::fromLatin1(detail),
            QString::fromLatin1(icon),
            std::move(columns),
            std::move(details),
            QString::fromUtf8(printTitle),
            QString::fromUtf8(htmlTitle)};
}

QList<KindInfo> build()
{
    // lent and polcon are shared entries. common is the detail list reused by kinds 2, 3, 5 and 7,
    // while kinds 1, 4, 6, 8 and 9 spell out their own lists.
    const DetailField lent = det("kölcsönadva", {"kolcsonadva", "datum"});
    const DetailField polcon = det("polcon", {"polconstr"});
    const QList<DetailField> common = {det("kiadó", {"kiado_nev"}), det("kiadás", {"kiadas"}), polcon, lent};
    // Entries must be appended with tipus 1 to 9 in order, because FindKind indexes by tipus - 1
    // and never reads the stored tipus.
    QList<KindInfo> v;
    // Each kind's column shares add up to 1.00; for books, 0.08 + 0.25 + 0.25 + 0.14 + 0.14 +
    // 0.14.
    v.append(kind(1, "Könyvek", "aKonyvek", "Könyvek", 55, "p0", "DBGrid1", "PAlja0", "book",
                  {col("sorszam", "sorszám", 0.08), col("szerzo", "szerző", 0.25), col("cim", "cím", 0.25),
                   col("targykor_nev", "tárgykör", 0.14), col("mufaj_nev", "műfaj", 0.14),
                   col("kiado_nev", "kiadó", 0.14)},
                  {det("kiadó", {"kiado_nev"}), det("kiadás", {"kiadas"}), det("sorozat", {"sorozat_nev"}),
                   polcon, det("ISBN", {"isbn"}), det("polc", {"polc_nev"}), lent},
                  "Könyvek", "Könyvek"));
    v.append(kind(2, "CD-Programok", "aCDProgi", "CD-program", 60, "p1", "DBGrid2", "Panel3", "program-disc",
                  {col("sorszam", "sorszám", 0.10), col("prgtipus_nev", "típus", 0.20),
                   col("cim", "program neve", 0.25), col("kiado_nev", "kiadó", 0.25),
                   col("prgkod", "program kódja", 0.20)},
                  common, "Program CD-k", "Programok"));
    v.append(kind(3, "CD-Zene", "aCDZene", "CD-zene", 55, "p2", "DBGrid3", "Panel34", "music-disc",
                  {col("sorszam", "sorszám", 0.10), col("szerzo", "előadó", 0.25),
                   col("cim", "album címe", 0.20), col("mufaj_nev", "műfaj", 0.20),
                   col("kotetszam", "CD-k száma", 0.10), col("hossz", "hossz", 0.15)},
                  common, "Zenei CD-k", "Zene CD-k"));
    // The video kinds show szerzo as the lead actor and kiado_nev as the director, so the same
    // konyv fields carry different captions from one kind to another.
    v.append(kind(4, "CD-Video", "aCDVideo", "CD-video", 60, "p3", "DBGrid4", "Panel38", "video-disc",
                  {col("sorszam", "sorszám", 0.10), col("cim", "film címe", 0.25),
                   col("mufaj_nev", "műfaj", 0.20), col("minoseg_nev", "formátum", 0.20),
                   col("kotetszam", "CD-k száma", 0.10), col("hossz", "hossz", 0.15)},
                  {det("főszereplő", {"szerzo"}), det("rendezte", {"kiado_nev"}), polcon, lent}, "Video CD-k",
                  "Video CD-k"));
    v.append(kind(5, "Bakelit", "aBakelit", "Bakelit", 60, "p4", "DBGrid5", "Panel42", "vinyl",
                  {col("sorszam", "sorszám", 0.10), col("szerzo", "előadó", 0.25), col("cim", "album", 0.20),
                   col("mufaj_nev", "műfaj", 0.20), col("minoseg_nev", "minőség", 0.10),
                   col("kotetszam", "lemezek száma", 0.15)},
                  common, "Hanglemezek", "Bakelit lemezek"));
    v.append(kind(6, "VHS", "aVHS", "VHS-video", 60, "p5", "DBGrid6", "Panel46", "video-cassette",
                  {col("sorszam", "sorszám", 0.10), col("cim", "film címe", 0.25),
                   col("mufaj_nev", "műfaj", 0.25), col("minoseg_nev", "minőség", 0.15),
                   col("hossz", "hossz", 0.15), col("kotetszam", "számláló", 0.10)},
                  {det("rendező", {"kiado_nev"}), det("főszereplők", {"szerzo"}), polcon, lent},
                  "VHS kazetták", "VHS kazetták"));
    v.append(kind(7, "Hangkazetta", "aHang", "Hangkazetta", 65, "p6", "DBGrid7", "Panel50", "audio-cassette",
                  {col("sorszam", "sorszám", 0.10), col("szerzo", "előadó", 0.25), col("cim", "album", 0.20),
                   col("mufaj_nev", "műfaj", 0.20), col("minoseg_nev", "minőség", 0.10),
                   col("hossz", "hossz", 0.15)},
                  common, "Hangkazetták", "Hangkazetták"));
    v.append(kind(
        8, "DVD", "aDVD", "DVD", 55, "p7", "DBGrid8", "Panel54", "dvd",
        {col("sorszam", "sorszám", 0.10), col("cim", "film címe", 0.25), col("kiado_nev", "rendezte", 0.20),
         col("mufaj_nev", "műfaj", 0.20), col("kotetszam", "DVD-k száma", 0.10), col("hossz", "hossz", 0.15)},
        {det("rendező", {"kiado_nev"}), det("kiadás", {"kiadas"}), polcon, lent}, "DVD-k", "DVD-k"));
    // Kotta is the only kind whose detail list has no polcon entry.
    v.append(kind(9, "Kották", "aKotta", "Kotta", 55, "p8", "DBGrid9", "Panel4", "sheet-music",
                  {col("sorszam", "sorszám", 0.10), col("szerzo", "szerző", 0.25), col("cim", "cím", 0.25),
                   col("targykor_nev", "típus", 0.15), col("mufaj_nev", "műfaj", 0.15),
                   col("kiado_nev", "kiadó", 0.10)},
                  {det("kiadó", {"kiado_nev"}), det("kiadás", {"kiadas"}), det("sorozat", {"sorozat_nev"}),
                   det("ISBN", {"isbn"}), det("polc", {"polc_nev"}), lent},
                  "Kották", "Kották"));
    return v;
}

} // namespace

const QList<KindInfo>& Kinds()
{
    // A function-local static is built on first use, once even under concurrent calls, and the
    // returned reference stays valid for the rest of the program.
    static const QList<KindInfo> all = build();
    return all;
}

const KindInfo* FindKind(int tipus)
{
    // tipus 0 or 10 gives nullptr, and tipus 3 maps to index 2.
    return tipus >= 1 && tipus <= Kinds().size() ? &Kinds()[tipus - 1] : nullptr;
}

} // namespace Core
