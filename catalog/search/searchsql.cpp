#include "catalog/search/searchsql.h"

#include "engine/database.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <optional>
#include <string>

namespace {

const char* const kMatchFunction = "lerovani_keres";

// What UPPER(field) LIKE pattern does, for the pattern and up to fourteen fields in one call: the
// engine's upper() makes a new text through QString for every field of every row, and the scan of
// a large kind spends most of its time there.

// LIKE without ESCAPE on texts that are upper case already: "%" any run, "_" one character.
// (LIKE's own folding touches only ASCII letters, and neither side holds a lower-case one.)
bool likeMatch(const std::u32string& s, const std::u32string& p)
{
    const size_t n = s.size();
    const size_t m = p.size();
    size_t si = 0;
    size_t pi = 0;
    size_t starP = std::u32string::npos;
    size_t starS = 0;
    while (si < n) {
        if (pi < m && p[pi] == U'%') {
            starP = pi++;
            starS = si;
        } else if (pi < m && (p[pi] == U'_' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < m && p[pi] == U'%')
        ++pi;
    return pi == m;
}

void toCodePoints(const QString& s, std::u32string& out)
{
    out.clear();
    for (const char32_t c : s.toUcs4())
        out.push_back(c);
}

// Up to U+017F (ASCII, Latin-1, Latin Extended-A: every Hungarian letter) each letter has one
// upper-case letter, the same that QString::toUpper gives, except ß and ŉ, which become two.
// False for anything else; the caller then goes through QString as upper() does.
bool quickUpper(const unsigned char* t, int len, std::u32string& out)
{
    out.clear();
    for (int i = 0; i < len;) {
        const unsigned c = t[i];
        if (c < 0x80) {
            out.push_back(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
            ++i;
            continue;
        }
        if (c < 0xC2 || c > 0xC5 || i + 1 >= len)
            return false;
        const unsigned c2 = t[i + 1];
        if ((c2 & 0xC0) != 0x80)
            return false;
        const char32_t cp = ((c & 0x1F) << 6) | (c2 & 0x3F);
        if (cp == 0xDF || cp == 0x149)
            return false;
        out.push_back(QChar::toUpper(cp));
        i += 2;
    }
    return true;
}

// The pattern as the rows are matched against it: "%text%" without other wildcards, the usual
// search, is a plain substring search.
struct Pattern
{
    explicit Pattern(std::u32string p) : like(std::move(p))
    {
        if (like.size() >= 2 && like.front() == U'%' && like.back() == U'%') {
            const std::u32string inner = like.substr(1, like.size() - 2);
            if (inner.find_first_of(U"%_") == std::u32string::npos) {
                literal = inner;
                plain = true;
            }
        }
    }
    bool matches(const std::u32string& s) const
    {
        return plain ? s.find(literal) != std::u32string::npos : likeMatch(s, like);
    }
    std::u32string like;
    std::u32string literal;
    bool plain = false;
};

void destroyPattern(void* p)
{
    delete static_cast<Pattern*>(p);
}

// lerovani_keres(pattern, field, ...): 1 when UPPER(field) LIKE pattern holds for one of the fields.
void matchFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The pattern is the same for every row; it is decoded once and kept with the statement.
    const auto* pattern = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 0));
    std::optional<Pattern> local;
    if (!pattern) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        std::u32string decoded;
        toCodePoints(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])), decoded);
        // SQLite may drop the kept copy at once; this call then works on its own.
        local.emplace(decoded);
        sqlite3_set_auxdata(ctx, 0, new Pattern(std::move(decoded)), destroyPattern);
        pattern = &*local;
    }
    thread_local std::u32string s;
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto* t = sqlite3_value_text(argv[i]);
        const int len = sqlite3_value_bytes(argv[i]);
        if (!t)
            continue;
        if (!quickUpper(t, len, s))
            toCodePoints(QString::fromUtf8(reinterpret_cast<const char*>(t), len).toUpper(), s);
        if (pattern->matches(s)) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

sqlite3* rawHandle(const QString& connection)
{
    if (!Engine::Database::isOpen(connection))
        return nullptr;
    const QSqlDatabase db = Engine::Database::handle(connection);
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QString condition(const QString& pattern)
{
    QStringList terms;
    const QStringList& fields = SearchFields();
    for (const QString& f : fields) {
        // The last term is written with a space after UPPER.
        const QString upper = f == fields.last() ? QStringLiteral("UPPER ") : QStringLiteral("UPPER");
        terms.append(QStringLiteral("(%1(%2) LIKE %3)").arg(upper, f, pattern));
    }
    return terms.join(QStringLiteral(" OR "));
}

} // namespace

const QStringList& SearchFields()
{
    static const QStringList fields{
        QStringLiteral("szerzo"),       QStringLiteral("cim"),          QStringLiteral("isbn"),
        QStringLiteral("alcim"),        QStringLiteral("szerkeszto"),   QStringLiteral("kiado_nev"),
        QStringLiteral("targykor_nev"), QStringLiteral("prgtipus_nev"), QStringLiteral("mufaj_nev"),
        QStringLiteral("minoseg_nev"),  QStringLiteral("sorozat_nev"),  QStringLiteral("tartalom"),
        QStringLiteral("lista"),        QStringLiteral("azonosito")};
    return fields;
}

QString SearchPattern(const QString& text)
{
    QString p = QLatin1Char('%') + text.toUpper() + QLatin1Char('%');
    p.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + p + QLatin1Char('\'');
}

QString SearchSql(const QString& text)
{
    return QStringLiteral("SELECT konyv.*\nFROM konyv\nWHERE %1\nORDER BY konyv.az;")
        .arg(condition(SearchPattern(text)));
}

QString KindFilter(int kind)
{
    return QStringLiteral("(tipus=%1)").arg(kind);
}

bool RegisterSearchFunctions(const QString& connection)
{
    sqlite3* db = rawHandle(connection);
    if (!db)
        return false;
    return sqlite3_create_function_v2(db, kMatchFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      matchFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// On a server the text columns compare by the Hungarian collation, which cannot search inside a text,
// and LIKE there takes a backslash as its escape. The same rows come from the upper-cased fields
// joined by a character no search text holds, searched byte for byte; a text with wildcards of its
// own is matched field by field with LIKE and no escape character (like_escape with ''). The text
// is an E'' literal, which reads the same whatever the server's standard_conforming_strings says.
QString serverLiteral(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("E'") + t + QLatin1Char('\'');
}

QString serverCondition(const QString& text)
{
    const QString upper = text.toUpper();
    const QString fields = SearchFields().join(QStringLiteral(", "));
    // '%%' matches every field that is not null.
    if (upper.isEmpty())
        return QStringLiteral("COALESCE(%1) IS NOT NULL").arg(fields);
    if (!upper.contains(QLatin1Char('%')) && !upper.contains(QLatin1Char('_')) && !upper.contains(QChar(1)))
        return QStringLiteral("strpos(upper(concat_ws(chr(1), %1)) COLLATE \"C\", %2) > 0")
            .arg(fields, serverLiteral(upper));
    QStringList terms;
    const QString pattern = serverLiteral(QLatin1Char('%') + upper + QLatin1Char('%'));
    for (const QString& f : SearchFields())
        terms.append(QStringLiteral("(upper(%1) COLLATE \"C\" ~~ like_escape(%2, ''))").arg(f, pattern));
    return terms.join(QStringLiteral(" OR "));
}

} // namespace

QString FastSearchFilter(const QString& connection, const QString& text, int kind)
{
    if (Engine::Database::isOpen(connection) && Engine::Database::isServer(connection))
        return QStringLiteral("%1 AND (%2)").arg(KindFilter(kind), serverCondition(text));
    if (!RegisterSearchFunctions(connection))
        return QStringLiteral("%1 AND (%2)").arg(KindFilter(kind), condition(SearchPattern(text)));
    return QStringLiteral("%1 AND %2(%3, %4)")
        .arg(KindFilter(kind), QString::fromLatin1(kMatchFunction), SearchPattern(text),
             SearchFields().join(QStringLiteral(", ")));
}
