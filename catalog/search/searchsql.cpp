#include "searchsql.h"

#include "database.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

namespace {

const char* const kQuickUpper = "lerovani_keres_upper";

// The engine's upper() goes through QString for every value; an ASCII-only value (most of them)
// is upper-cased here byte by byte, which gives the same text.
void quickUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
    const int len = sqlite3_value_bytes(argv[0]);
    auto* buf = static_cast<unsigned char*>(sqlite3_malloc(len + 1));
    if (!buf) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    bool ascii = true;
    for (int i = 0; i < len; ++i) {
        const unsigned char c = text[i];
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        buf[i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    }
    if (ascii) {
        sqlite3_result_text(ctx, reinterpret_cast<const char*>(buf), len, sqlite3_free);
        return;
    }
    sqlite3_free(buf);
    const QByteArray out = QString::fromUtf8(reinterpret_cast<const char*>(text), len).toUpper().toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

sqlite3* rawHandle(const QString& connection)
{
    if (!Engine::Database::isOpen(connection)) return nullptr;
    const QSqlDatabase db = Engine::Database::handle(connection);
    if (!db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QString condition(const QString& pattern, const QString& upperName)
{
    QStringList terms;
    const QStringList& fields = SearchFields();
    for (const QString& f : fields) {
        // The last term is written with a space after UPPER.
        const QString sep = (f == fields.last() && upperName == QLatin1String("UPPER")) ? QStringLiteral(" ")
                                                                                           : QString();
        terms.append(QStringLiteral("(%1%2(%3) LIKE %4)").arg(upperName, sep, f, pattern));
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
        .arg(condition(SearchPattern(text), QStringLiteral("UPPER")));
}

QString KindFilter(int kind)
{
    return QStringLiteral("(tipus=%1)").arg(kind);
}

bool RegisterSearchFunctions(const QString& connection)
{
    sqlite3* db = rawHandle(connection);
    if (!db) return false;
    return sqlite3_create_function_v2(db, kQuickUpper, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, quickUpper,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString FastSearchFilter(const QString& connection, const QString& text, int kind)
{
    const QString upperName =
        RegisterSearchFunctions(connection) ? QString::fromLatin1(kQuickUpper) : QStringLiteral("UPPER");
    return QStringLiteral("%1 AND (%2)").arg(KindFilter(kind), condition(SearchPattern(text), upperName));
}
