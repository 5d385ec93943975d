/*
 * Fills a new catalogue folder with random but repeatable content for benches and the crash
 * harness. After the schema is created, one transaction inserts o.lookupRows rows into each lookup
 * table for each of its list groups, then 200 szakjel rows, then o.items konyv items whose lookup
 * keys come from the groups kKindGroups gives each kind. It then stores the item count in beallit,
 * commits and runs ANALYZE. Rng is seeded from o.seed, so the same options give the same data,
 * apart from dates counted from today. Any exception inside the transaction rolls it back, closes
 * the connection and is rethrown.
 */
#include "bench/generator/generator.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "schema/schema.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>

namespace {

// Name parts; pick draws from them uniformly, so names repeat across rows.
const QStringList kSurnames = {
    "Nagy",    "Kovács",  "Tóth",     "Szabó",  "Horváth", "Varga",   "Kiss",     "Molnár",    "Németh",
    "Farkas",  "Balogh",  "Papp",     "Takács", "Juhász",  "Lakatos", "Mészáros", "Oláh",      "Simon",
    "Rácz",    "Fekete",  "Szilágyi", "Török",  "Fehér",   "Balázs",  "Gál",      "Kis",       "Szűcs",
    "Kocsis",  "Orsós",   "Pintér",   "Fodor",  "Szalai",  "Sipos",   "Magyar",   "Lukács",    "Gulyás",
    "Biró",    "Király",  "Katona",   "László", "Jakab",   "Bogdán",  "Balog",    "Sándor",    "Boros",
    "Fazekas", "Kelemen", "Antal",    "Orosz",  "Somogyi", "Fülöp",   "Veres",    "Budai",     "Vincze",
    "Hegedűs", "Deák",    "Pap",      "Bálint", "Illés",   "Pál",     "Vass",     "Szőke",     "Fábián",
    "Vörös",   "Lengyel", "Bognár",   "Jónás",  "Szücs",   "Csonka",  "Zsigmond", "Gyöngyösi", "Ötvös",
    "Ürge",    "Dzsida",  "Csáth",    "Örkény", "Weöres",  "Radnóti", "Petőfi",   "Arany",     "Jókai"};
const QStringList kGivenNames = {
    "László", "István", "József", "János",     "Zoltán",  "Sándor",    "Gábor",   "Ferenc", "Attila",
    "Péter",  "Tamás",  "Zsolt",  "Tibor",     "András",  "Csaba",     "Imre",    "Lajos",  "György",
    "Balázs", "Gyula",  "Mária",  "Erzsébet",  "Katalin", "Éva",       "Ilona",   "Anna",   "Zsuzsanna",
    "Margit", "Judit",  "Ágnes",  "Andrea",    "Erika",   "Krisztina", "Ildikó",  "Eszter", "Enikő",
    "Őrs",    "Ügyes",  "Ödön",   "Dzsenifer", "Gyöngyi", "Nyikolett", "Szilvia", "Tünde",  "Zsófia"};
const QStringList kAdjectives = {
    "A kék",   "Az elveszett", "Egy régi",  "A titkos",      "Az utolsó", "A csendes",   "A nagy",
    "Egri",    "A fekete",     "Az arany",  "A kis",         "A hosszú",  "Egy különös", "A sötét",
    "Az örök", "A vándorló",   "A hűséges", "A budai",       "Egy őszi",  "A téli",      "Az első",
    "A zöld",  "A szegény",    "A gazdag",  "Az ismeretlen", "A bátor",   "A csodálatos"};
const QStringList kNouns = {
    "csillagok", "kert",      "város",    "folyó",  "ház",   "vár",       "erdő",     "tenger",   "levél",
    "hajó",      "álom",      "út",       "ösvény", "könyv", "dal",       "szél",     "tó",       "hegy",
    "falu",      "kapu",      "torony",   "hídja",  "napló", "története", "titka",    "öröksége", "nyara",
    "csendje",   "gyermekei", "szerelme", "ünnepe", "útja",  "zsoltára",  "dzsungel", "cukrászda"};
const QStringList kPublishers = {
    "Móra",   "Magvető",  "Európa",    "Szépirodalmi", "Gondolat",   "Corvina",       "Akadémiai", "Helikon",
    "Park",   "Libri",    "Athenaeum", "Ciceró",       "Kossuth",    "Tankönyvkiadó", "Műszaki",   "Medicina",
    "Osiris", "Jelenkor", "Kalligram", "Holnap",       "Hungaroton", "Universal",     "EMI",       "Sony",
    "Warner", "Mokép",    "InterCom",  "Fórum",        "Pannónia",   "Microsoft"};
const QStringList kGenres = {"regény",     "vers",      "novella",  "ifjúsági",   "mese",
                             "krimi",      "sci-fi",    "fantasy",  "történelmi", "életrajz",
                             "útleírás",   "szakkönyv", "rock",     "pop",        "jazz",
                             "klasszikus", "népzene",   "vígjáték", "dráma",      "akció",
                             "dokumentum", "rajzfilm",  "operett",  "musical",    "egyházi"};
const QStringList kSubjects = {"irodalom",  "történelem",    "földrajz",    "biológia",    "fizika",
                               "kémia",     "matematika",    "művészet",    "zene",        "filozófia",
                               "vallás",    "nyelvészet",    "informatika", "sport",       "gasztronómia",
                               "kertészet", "orvostudomány", "jog",         "közgazdaság", "néprajz"};
const QStringList kLanguages = {"magyar",  "angol",  "német", "francia", "olasz",   "orosz",
                                "spanyol", "latin",  "cseh",  "lengyel", "szlovák", "román",
                                "szerb",   "horvát", "finn",  "észt"};
const QStringList kQualities = {"kiváló", "jó",   "közepes", "gyenge", "új",    "használt", "DVD-R", "VCD",
                                "SVCD",   "DivX", "stereo",  "mono",   "Dolby", "PAL",      "NTSC",  "dupla"};

// One lookup table to fill: the list groups stored in its tip column, where an empty list means
// the table has no tip column, and the words its names are built from.
struct Lookup
{
    QString table;
    QList<int> tips;
    QStringList words;
};

// The list group each kind's editor uses per lookup field, kinds 1..9; 0: the kind has no such field.
struct KindGroups
{
    // The list group each lookup draws from for a kind; 0 means no key, and sorozat says whether
    // the kind may carry a series.
    int kiado, targykor, mufaj, prgtipus, minoseg;
    bool sorozat;
};
// Indexed by tipus minus 1.
constexpr std::array<KindGroups, 9> kKindGroups = {{
    {1, 1, 1, 121, 0, true},  // books
    {2, 0, 0, 1, 0, false},   // program CDs
    {3, 0, 3, 0, 0, false},   // music CDs
    {4, 0, 4, 21, 4, false},  // video CDs
    {3, 0, 3, 0, 3, false},   // vinyl records
    {4, 33, 4, 21, 6, false}, // VHS cassettes
    {3, 0, 3, 0, 3, false},   // audio cassettes
    {4, 0, 4, 21, 0, false},  // DVDs
    {1, 99, 99, 121, 0, true} // sheet music
}};

class Rng
{
public:
    explicit Rng(quint32 seed) : m_g(seed) {}
    // Returns a value from 0 to n-1.
    int below(int n) { return static_cast<int>(m_g.bounded(static_cast<quint32>(n))); }
    const QString& pick(const QStringList& l) { return l[below(static_cast<int>(l.size()))]; }

private:
    QRandomGenerator m_g;
};

QString person(Rng& r)
{
    return r.pick(kSurnames) + QLatin1Char(' ') + r.pick(kGivenNames);
}

// One title in four gets a part number from 1 to 12, for example "A kék ház 3. rész".
QString title(Rng& r)
{
    QString t = r.pick(kAdjectives) + QLatin1Char(' ') + r.pick(kNouns);
    if (r.below(4) == 0)
        t += QLatin1Char(' ') + QString::number(1 + r.below(12)) + QStringLiteral(". rész");
    return t;
}

// Turns a failed statement into a DbError, so the catch below rolls the transaction back.
void exec(QSqlQuery& q)
{
    if (!q.exec())
        throw Engine::DbError(Engine::Database::errorText(q.lastError()));
}

} // namespace

void GenerateCatalogue(const QString& folder, const GeneratorOptions& o)
{
    Schema::createDatabase(folder);
    const QString c = QStringLiteral("generator");
    Engine::Database::open(c, folder);
    Rng r(o.seed);
    try {
        // Turning off synchronous writes speeds up the bulk insert, but the file is not durable
        // while it is being generated.
        Engine::Database::exec(c, QStringLiteral("PRAGMA synchronous=OFF"));
        Engine::Database::begin(c);
        // Lookup rows in every list group the editors use; names are shared across groups.
        const QList<Lookup> lookups = {
            {QStringLiteral("kiado"), {1, 2, 3, 4}, kPublishers},
            {QStringLiteral("targykor"), {1, 33, 99}, kSubjects},
            {QStringLiteral("mufaj"), {1, 3, 4, 99}, kGenres},
            {QStringLiteral("prgtipus"), {1, 21, 121}, kLanguages},
            {QStringLiteral("minoseg"), {3, 4, 6}, kQualities},
            {QStringLiteral("szerzo"), {1, 3, 4, 33, 98, 99}, {}},
            {QStringLiteral("sorozat"), {}, kNouns},
            {QStringLiteral("polc"), {}, {}},
        };
        // Records the key and name of every inserted lookup row by table and group, so items refer
        // only to rows that exist.
        QHash<QString, QHash<int, QList<std::pair<int, QString>>>> rows; // table -> group -> (key, name)
        for (const Lookup& l : lookups) {
            const QString nameField = l.table + QStringLiteral("_nev");
            QSqlQuery q(Engine::Database::handle(c));
            const bool tip = !l.tips.isEmpty();
            // Builds "INSERT INTO kiado (kiado_nev, tip) VALUES (?, ?)" for kiado, and "INSERT
            // INTO polc (polc_nev) VALUES (?)" for a table without groups.
            q.prepare(QStringLiteral("INSERT INTO %1 (%2%3) VALUES (?%4)")
                          .arg(l.table, nameField, tip ? QStringLiteral(", tip") : QString(),
                               tip ? QStringLiteral(", ?") : QString()));
            // A table without groups is filled once, under group -1.
            const QList<int> groups = tip ? l.tips : QList<int>{-1};
            // The key is not read back from the database; it is counted here from 1 across all
            // groups of the table, in insertion order.
            int key = 0;
            for (int g : groups) {
                for (int i = 0; i < o.lookupRows; ++i) {
                    QString name;
                    // szerzo gets random people. polc numbers its shelves, so i = 23 gives "3.
                    // polc D". Other tables use their words in order, and past the end of the list
                    // add the index: for prgtipus, i = 20 gives "olasz 20".
                    if (l.table == QLatin1String("szerzo"))
                        name = person(r);
                    else if (l.table == QLatin1String("polc"))
                        name = QStringLiteral("%1. polc %2").arg(1 + i / 10).arg(QChar(u'A' + i % 10));
                    else
                        name = i < l.words.size()
                                   ? l.words[i]
                                   : l.words[i % l.words.size()] + QStringLiteral(" %1").arg(i);
                    // Names are cut to 25 characters for polc and to 50 for the others.
                    q.addBindValue(name.left(l.table == QLatin1String("polc") ? 25 : 50));
                    if (tip)
                        q.addBindValue(g);
                    exec(q);
                    rows[l.table][g].append({++key, name});
                }
            }
        }
        // Codes run from "0.0" to "19.9": i = 137 gives "13.7". The names are random subjects and
        // may repeat.
        for (int i = 0; i < 200; ++i)
            Engine::Database::exec(
                c, QStringLiteral("INSERT INTO szakjel (szakjel, szakjel_nev) VALUES (:k, :n)"),
                {{QStringLiteral(":k"), QStringLiteral("%1.%2").arg(i / 10).arg(i % 10)},
                 {QStringLiteral(":n"), r.pick(kSubjects)}});

        QSqlQuery ins(Engine::Database::handle(c));
        ins.prepare(QStringLiteral(
            "INSERT INTO konyv (az, tipus, szerzo, cim, kiado, kiado_nev, kiadas, targykor, targykor_nev, "
            "polcon, "
            "kolcsonadva, datum, prgkod, prgtipus, prgtipus_nev, mufaj, mufaj_nev, minoseg, minoseg_nev, "
            "kotetszam, "
            "hossz, tartalom, azonosito, szoveg, lista, isbn, alcim, szerkeszto, ar, sorozat, sorozat_nev, "
            "polc, "
            "polc_nev, kolcsonzes, dat_beszerzes, szakjel, torolve, sorszam, dat_visszakell) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // One counter per kind, indexed by tipus, so each kind's sorszam runs 1, 2, 3 and so on;
        // index 0 is never used.
        std::array<int, 10> sorszam{};
        // Group 0: the kind has no such field, the item gets no key. Group -1: an unpartitioned list.
        auto pickRow = [&](const QString& table, int group) -> std::pair<int, QString> {
            if (group == 0)
                return {0, {}};
            const auto& list = rows[table][group];
            // Assumes the group has rows, which holds only when o.lookupRows is above 0.
            return list[r.below(static_cast<int>(list.size()))];
        };
        const QDate start(1995, 1, 1);
        for (int az = 1; az <= o.items; ++az) {
            // Kinds follow one another in turn: az 1 is kind 1, az 9 is kind 9, and az 10 is kind
            // 1 again.
            const int tipus = 1 + (az - 1) % 9;
            // About one item in 25 is lent out, which sets polcon to 0 and fills the borrower and
            // loan date.
            const bool lent = r.below(25) == 0;
            const KindGroups& kg = kKindGroups[tipus - 1];
            const auto kiado = pickRow(QStringLiteral("kiado"), kg.kiado);
            const auto targykor = pickRow(QStringLiteral("targykor"), kg.targykor);
            const auto prgtipus = pickRow(QStringLiteral("prgtipus"), kg.prgtipus);
            const auto mufaj = pickRow(QStringLiteral("mufaj"), kg.mufaj);
            const auto minoseg = pickRow(QStringLiteral("minoseg"), kg.minoseg);
            // Only kinds with the sorozat flag get a series, and then one time in three.
            const auto sorozat = kg.sorozat && r.below(3) == 0 ? pickRow(QStringLiteral("sorozat"), -1)
                                                               : std::pair<int, QString>{0, {}};
            const auto polc = pickRow(QStringLiteral("polc"), -1);
            // A missing key stores NULL as the name instead of an empty string.
            auto name = [](const std::pair<int, QString>& p) {
                return p.first ? QVariant(p.second) : QVariant();
            };
            QStringList list;
            // Between 0 and 7 numbered titles, joined by newlines and cut to 255 characters.
            for (int t = 0, n = r.below(8); t < n; ++t)
                list << QStringLiteral("%1. %2").arg(t + 1).arg(title(r));
            // One value per placeholder, in the order of the INSERT's column list. The identifier
            // is az padded to seven digits, for example 42 gives "0000042", so no two items share
            // one. About half of the lent items get a return date within 30 days of today.
            const QVariantList values = {
                az,
                tipus,
                person(r) + (r.below(5) == 0 ? QStringLiteral(", ") + person(r) : QString()),
                title(r),
                kiado.first,
                name(kiado),
                1950 + r.below(76),
                targykor.first,
                name(targykor),
                lent ? 0 : 1,
                lent ? QVariant(person(r)) : QVariant(),
                lent ? QVariant(QDate::currentDate().addDays(-r.below(90)).toString(Qt::ISODate))
                     : QVariant(),
                tipus == 2 ? QVariant(QStringLiteral("KEY-%1").arg(r.below(99999), 5, 10, QLatin1Char('0')))
                           : QVariant(),
                prgtipus.first,
                name(prgtipus),
                mufaj.first,
                name(mufaj),
                minoseg.first,
                name(minoseg),
                1 + (r.below(6) == 0 ? r.below(4) : 0),
                QString::number(40 + r.below(900)),
                r.below(3) == 0 ? QVariant(QStringLiteral("Megjegyzés: ") + title(r)) : QVariant(),
                QStringLiteral("%1").arg(az, 7, 10, QLatin1Char('0')),
                QVariant(),
                list.join(QLatin1Char('\n')).left(255),
                tipus == 1 ? QVariant(QStringLiteral("963-%1-%2")
                                          .arg(r.below(99), 2, 10, QLatin1Char('0'))
                                          .arg(r.below(99999), 5, 10, QLatin1Char('0')))
                           : QVariant(),
                QVariant(),
                r.below(6) == 0 ? QVariant(person(r)) : QVariant(),
                double(r.below(9000)),
                sorozat.first,
                name(sorozat),
                polc.first,
                polc.second,
                0,
                start.addDays(r.below(11000)).toString(Qt::ISODate),
                r.below(4) == 0 ? QVariant(QStringLiteral("%1.%2").arg(r.below(20)).arg(r.below(10)))
                                : QVariant(),
                QStringLiteral("N"),
                ++sorszam[tipus],
                lent && r.below(2) == 0
                    ? QVariant(QDate::currentDate().addDays(r.below(60) - 30).toString(Qt::ISODate))
                    : QVariant()};
            for (const QVariant& v : values)
                ins.addBindValue(v);
            exec(ins);
        }
        // leltszam is set to the number of items just written.
        Engine::Database::exec(c, QStringLiteral("UPDATE beallit SET leltszam = :n"),
                               {{QStringLiteral(":n"), o.items}});
        Engine::Database::commit(c);
        // Runs after the commit, outside the transaction, so the planner has statistics for the
        // new rows.
        Engine::Database::exec(c, QStringLiteral("ANALYZE"));
    } catch (...) {
        // Rolls back, closes and rethrows, so a failed run leaves no open connection under this
        // name.
        Engine::Database::rollback(c);
        Engine::Database::close(c);
        throw;
    }
    Engine::Database::close(c);
}
