/*
 * Describes the catalogue's schema as static data and turns it into CREATE TABLE text for SQLite
 * or Postgres. The tables are konyv, tipus, the lookup tables, szakjel, megj, beallit and kolcson.
 * tables() builds that list once, and table(), konyvFields(), missingTables and build() all read
 * the same list, so its order is the order of creation. build() is the callback handed to
 * Engine::Database::create and createOnServer: it creates each table followed by its missing
 * indexes, then inserts the nine kind rows and the counter row, then moves tipus numbering.
 * openCatalogue picks the table the opened file must hold from the purpose and from whether old
 * Paradox tables lie in the folder.
 */
#include "schema/schema.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Schema {

using Engine::FieldType;

namespace {

// One-letter helpers keep konyv's long field list compact; only S takes a size, and every other
// type stores 0.
FieldDef I(const char* n)
{
    return {QString::fromLatin1(n), FieldType::Integer, 0};
}
FieldDef A(const char* n)
{
    return {QString::fromLatin1(n), FieldType::AutoInc, 0};
}
FieldDef S(const char* n, int size)
{
    return {QString::fromLatin1(n), FieldType::String, size};
}
FieldDef D(const char* n)
{
    return {QString::fromLatin1(n), FieldType::Date, 0};
}
FieldDef F(const char* n)
{
    return {QString::fromLatin1(n), FieldType::Float, 0};
}
FieldDef B(const char* n)
{
    return {QString::fromLatin1(n), FieldType::Boolean, 0};
}

// The index is named idx_ plus the field and has no leading columns; buildTables adds tipus in
// front for konyv afterwards.
IndexDef idx(const char* field)
{
    return {QStringLiteral("idx_") + QString::fromLatin1(field), QString::fromLatin1(field), {}};
}

// Every lookup table has one shape: an AutoInc key named like the table, a <name>_nev string
// indexed as idx_<name>_nev and used as nameField, and for partitioned tables an extra integer
// field tip. For kiado this gives the fields kiado, kiado_nev (50) and tip.
TableDef lookup(const char* name, int nameSize, bool partitioned)
{
    const QString n = QString::fromLatin1(name);
    TableDef t;
    t.name = n;
    t.fields = {{n, FieldType::AutoInc, 0}, {n + QStringLiteral("_nev"), FieldType::String, nameSize}};
    // The field is named tip, not tipus, and comes after the name, so a partitioned lookup has
    // three fields.
    if (partitioned)
        t.fields.append({QStringLiteral("tip"), FieldType::Integer, 0});
    t.primaryKey = {n};
    t.indexes = {{QStringLiteral("idx_") + n + QStringLiteral("_nev"), n + QStringLiteral("_nev"), {}}};
    t.nameField = n + QStringLiteral("_nev");
    t.partitioned = partitioned;
    return t;
}

// The order of append is the order build() creates the tables and the order missingTables reports
// them.
QList<TableDef> buildTables()
{
    QList<TableDef> out;
    TableDef konyv;
    konyv.name = QStringLiteral("konyv");
    // az is a plain Integer rather than AutoInc, so on SQLite createTableSql declares it INTEGER
    // PRIMARY KEY; new keys are not numbered by an AutoInc declaration.
    konyv.fields = {I("az"),
                    I("tipus"),
                    S("szerzo", 255),
                    S("cim", 75),
                    I("kiado"),
                    I("kiadas"),
                    I("targykor"),
                    S("kolcsonadva", 50),
                    D("datum"),
                    B("polcon"),
                    S("prgkod", 50),
                    I("prgtipus"),
                    I("mufaj"),
                    I("minoseg"),
                    I("kotetszam"),
                    S("hossz", 20),
                    S("tartalom", 255),
                    S("azonosito", 10),
                    S("szoveg", 255),
                    S("lista", 255),
                    S("isbn", 20),
                    S("alcim", 128),
                    S("szerkeszto", 255),
                    F("ar"),
                    I("sorozat"),
                    I("polc"),
                    D("dat_kiadva"),
                    D("dat_visszakell"),
                    D("dat_vissza"),
                    I("ugyfel"),
                    I("kolcsonzes"),
                    D("dat_beszerzes"),
                    S("szakjel", 10),
                    D("dat_selejt"),
                    S("torolve", 1),
                    S("kiado_nev", 50),
                    S("targykor_nev", 50),
                    S("prgtipus_nev", 50),
                    S("mufaj_nev", 50),
                    S("minoseg_nev", 50),
                    S("sorozat_nev", 50),
                    S("polc_nev", 50),
                    I("sorszam")};
    konyv.primaryKey = {QStringLiteral("az")};
    konyv.indexes = {idx("azonosito"), idx("szerzo"),    idx("cim"),          idx("targykor_nev"),
                     idx("mufaj_nev"), idx("szakjel"),   idx("prgtipus_nev"), idx("kiado_nev"),
                     idx("prgkod"),    idx("kotetszam"), idx("hossz"),        idx("minoseg_nev"),
                     idx("sorszam")};
    // Every konyv index gets tipus in front, so idx_szerzo covers (tipus, szerzo).
    for (IndexDef& ix : konyv.indexes)
        ix.leading = {QStringLiteral("tipus")};
    out.append(konyv);

    TableDef tipus;
    tipus.name = QStringLiteral("tipus");
    tipus.fields = {A("tipus"), S("tipus_nev", 30)};
    tipus.primaryKey = {QStringLiteral("tipus")};
    tipus.indexes = {idx("tipus_nev")};
    tipus.nameField = QStringLiteral("tipus_nev");
    out.append(tipus);

    // Six lookups are partitioned and carry tip; sorozat and polc are not, and polc names are only
    // 25 characters wide.
    out.append(lookup("kiado", 50, true));
    out.append(lookup("szerzo", 50, true));
    out.append(lookup("targykor", 50, true));
    out.append(lookup("mufaj", 50, true));
    out.append(lookup("prgtipus", 50, true));
    out.append(lookup("minoseg", 50, true));
    out.append(lookup("sorozat", 50, false));
    out.append(lookup("polc", 25, false));

    TableDef szakjel;
    szakjel.name = QStringLiteral("szakjel");
    szakjel.fields = {S("szakjel", 10), S("szakjel_nev", 50)};
    szakjel.primaryKey = {QStringLiteral("szakjel")};
    szakjel.indexes = {idx("szakjel_nev")};
    szakjel.nameField = QStringLiteral("szakjel_nev");
    out.append(szakjel);

    TableDef megj;
    megj.name = QStringLiteral("megj");
    // A path is a file name: on this system File.txt and file.txt are two files.
    megj.fields = {I("konyv"),
                   {QStringLiteral("doknev"), FieldType::String, 1024, true},
                   S("doknev_rovid", 100),
                   D("datum")};
    // Composite key: one book can have several documents, told apart by the case-sensitive doknev.
    megj.primaryKey = {QStringLiteral("konyv"), QStringLiteral("doknev")};
    out.append(megj);

    TableDef beallit;
    beallit.name = QStringLiteral("beallit");
    beallit.fields = {A("beallit"), I("leltszam"), S("leltszammaszk", 15)};
    beallit.primaryKey = {QStringLiteral("beallit")};
    out.append(beallit);

    // One row per lending; an open loan has no vissza.
    TableDef kolcson;
    kolcson.name = QStringLiteral("kolcson");
    kolcson.fields = {A("kolcsonzes"), I("tetel"), S("nev", 50), D("kiadva"), D("visszakell"), D("vissza")};
    kolcson.primaryKey = {QStringLiteral("kolcsonzes")};
    kolcson.indexes = {idx("tetel"), idx("nev")};
    out.append(kolcson);
    return out;
}

} // namespace

// A function-local static is initialised once on the first call, so the pointers returned by
// table() stay valid for the rest of the program.
const QList<TableDef>& tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef* table(const QString& name)
{
    // The loop compares names exactly, so any folding of case or suffix comes from
    // Dialect::tableName.
    const QString n = Engine::Dialect::tableName(name);
    for (const TableDef& t : tables())
        if (t.name == n)
            return &t;
    return nullptr;
}

const QList<Kind>& kinds()
{
    static const QList<Kind> all = {
        {1, QStringLiteral("Könyvek")},     {2, QStringLiteral("CD-Programok")},
        {3, QStringLiteral("CD-Zene")},     {4, QStringLiteral("CD-Video")},
        {5, QStringLiteral("Bakelit")},     {6, QStringLiteral("VHS")},
        {7, QStringLiteral("Hangkazetta")}, {8, QStringLiteral("DVD")},
        {9, QStringLiteral("Kotta")},
    };
    return all;
}

QList<Engine::FieldInfo> konyvFields()
{
    QList<Engine::FieldInfo> out;
    // table("konyv") is dereferenced without a check; buildTables always appends konyv, so the
    // pointer is not null. The fourth FieldInfo member is set to false for every field.
    for (const FieldDef& f : table(QStringLiteral("konyv"))->fields)
        out.append({f.name, f.type, f.size, false});
    return out;
}

QList<Engine::FieldInfo> boundKonyvFields()
{
    QList<Engine::FieldInfo> out;
    // Filters by name and keeps konyvFields' order.
    for (const Engine::FieldInfo& f : konyvFields())
        if (f.name != QLatin1String("ugyfel") && f.name != QLatin1String("torolve"))
            out.append(f);
    return out;
}

QStringList rebuildOrder()
{
    // Alphabetical, unlike tables(), and without beallit and kolcson.
    return {QStringLiteral("kiado"),    QStringLiteral("konyv"),    QStringLiteral("megj"),
            QStringLiteral("minoseg"),  QStringLiteral("mufaj"),    QStringLiteral("polc"),
            QStringLiteral("prgtipus"), QStringLiteral("sorozat"),  QStringLiteral("szakjel"),
            QStringLiteral("szerzo"),   QStringLiteral("targykor"), QStringLiteral("tipus")};
}

namespace {

// The local SQL's words, which the engine turns into the server's types.
QString localDeclaration(const FieldDef& f)
{
    // Only a case-sensitive String gets COLLATE BINARY appended; other fields use the engine's
    // declaration unchanged.
    return Engine::localDeclaration(f.type, f.size) +
           (f.type == FieldType::String && f.caseSensitive ? QStringLiteral(" COLLATE BINARY") : QString());
}

} // namespace

QString createTableSql(const TableDef& t, Engine::Backend backend)
{
    // Postgres: every field takes the local declaration, and the key is always a separate PRIMARY
    // KEY clause, even for a one-field key.
    if (backend == Engine::Backend::Postgres) {
        QStringList defs;
        for (const FieldDef& f : t.fields)
            defs.append(f.name + QLatin1Char(' ') + localDeclaration(f));
        if (!t.primaryKey.isEmpty())
            defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", "))));
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
    }
    QStringList defs;
    // SQLite: a key of exactly one field decides whether an Integer can carry it inline.
    const bool singleKey = t.primaryKey.size() == 1;
    bool keyDone = false;
    for (const FieldDef& f : t.fields) {
        QString decl;
        // A single Integer key field becomes INTEGER PRIMARY KEY inline, which makes it SQLite's
        // rowid; konyv's az takes this path.
        if (singleKey && f.name == t.primaryKey.first() && f.type == FieldType::Integer) {
            decl = QStringLiteral("INTEGER PRIMARY KEY");
            keyDone = true;
        } else if (f.type == FieldType::AutoInc) {
            decl = Engine::sqliteDeclaration(FieldType::AutoInc, 0);
            keyDone = true;
        } else {
            decl = Engine::sqliteDeclaration(f.type, f.size);
            // For a case-sensitive field, the engine's " COLLATE HU" is swapped for " COLLATE
            // BINARY"; a declaration without that exact text stays as it is.
            if (f.caseSensitive)
                decl.replace(QLatin1String(" COLLATE HU"), QLatin1String(" COLLATE BINARY"));
        }
        defs.append(f.name + QLatin1Char(' ') + decl);
    }
    // The separate clause is written only when no field carried the key. megj's (konyv, doknev)
    // and szakjel's String key are examples.
    if (!keyDone && !t.primaryKey.isEmpty())
        defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", "))));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
}

QStringList missingTables(const QString& connection)
{
    QStringList out;
    for (const TableDef& t : tables())
        if (!Engine::Database::hasTable(connection, t.name))
            out.append(t.name);
    return out;
}

void createIndexes(const QString& connection, const TableDef& t)
{
    // Indexes are matched by name only, case-insensitively, never by their columns; a second run
    // on the same table adds nothing.
    const QList<Engine::IndexInfo> existing = Engine::Database::indexes(connection, t.name);
    for (const IndexDef& ix : t.indexes) {
        const bool present = std::any_of(existing.begin(), existing.end(), [&](const Engine::IndexInfo& e) {
            return e.name.compare(ix.name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            Engine::Database::addIndex(connection, t.name, ix.name, ix.columns());
    }
}

namespace {

void build(const QString& conn)
{
    for (const TableDef& t : tables()) {
        // Each table is created in its backend's syntax and gets its indexes before the next table
        // is created.
        Engine::Database::exec(conn, createTableSql(t, Engine::Database::backend(conn)));
        createIndexes(conn, t);
    }
    // The nine kinds go in with explicit tipus values into an AutoInc key; moveNumberingPastKeys
    // for tipus runs only after all of these inserts.
    for (const Kind& k : kinds())
        Engine::Database::exec(conn, QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (:t, :n)"),
                               {{QStringLiteral(":t"), k.tipus}, {QStringLiteral(":n"), k.storedName}});
    // beallit gets its one row with leltszam 0 and mask 0000000; its key is left to AutoInc.
    Engine::Database::exec(conn,
                           QStringLiteral("INSERT INTO beallit (leltszam, leltszammaszk) VALUES (0, :m)"),
                           {{QStringLiteral(":m"), QStringLiteral("0000000")}});
    Engine::Database::moveNumberingPastKeys(conn, QStringLiteral("tipus"));
}

QString alreadyThere(const QString& folder)
{
    return QStringLiteral("Az adatbázis már létezik: %1")
        .arg(QDir::toNativeSeparators(Engine::Database::filePath(folder)));
}

} // namespace

void createDatabase(const QString& folder)
{
    // Short-circuit: an existing database throws before ensureDatabase runs, and a false from
    // ensureDatabase throws the same message.
    if (Engine::Database::hasDatabase(folder) || !ensureDatabase(folder))
        throw Engine::DbError(alreadyThere(folder));
}

bool ensureDatabase(const QString& folder)
{
    return Engine::Database::create(folder, build);
}

bool ensureServerDatabase(const Engine::ServerSettings& server)
{
    return Engine::Database::createOnServer(server, build);
}

bool hasParadoxTables(const QString& folder)
{
    // Any single .db entry in any letter case counts, except Thumbs.db.
    const QStringList found = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files);
    // Windows leaves its picture cache Thumbs.db in shared folders; it is no table.
    return std::any_of(found.begin(), found.end(), [](const QString& f) {
        return f.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) &&
               f.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) != 0;
    });
}

void openCatalogue(const QString& connection, const QString& folder, OpenFor purpose)
{
    const bool maintenance = purpose == OpenFor::Maintenance;
    Engine::Database::OpenOptions options;
    // Maintenance on a folder with Paradox tables requires no table, so a half-imported file still
    // opens; every other case requires konyv. Only maintenance asks for the full check.
    options.requiredTable = maintenance && hasParadoxTables(folder) ? QString() : QStringLiteral("konyv");
    options.fullCheck = maintenance;
    Engine::Database::open(connection, folder, options);
}

void openServerCatalogue(const QString& connection, const Engine::ServerSettings& server)
{
    Engine::Database::OpenOptions options;
    // A server catalogue always requires konyv; no Paradox check applies to it.
    options.requiredTable = QStringLiteral("konyv");
    Engine::Database::openServer(connection, server, options);
}

} // namespace Schema
