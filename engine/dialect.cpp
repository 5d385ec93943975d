/*
 * Rewrites statements of the local SQL into SQLite or PostgreSQL text by working on a token list,
 * not on the raw string. translate tokenizes, drops ".DB" from table names, applies the PostgreSQL
 * word changes when that backend is asked for, and then hands CREATE TABLE and ALTER TABLE ... ADD
 * statements to their own rewriters; any other statement is joined back as it is. Tokens keep
 * their exact source text, so joining an untouched span gives back the original spelling, spaces
 * and comments. splitStatements, tableName and quoted are small helpers that stand apart from that
 * path.
 */
#include "engine/dialect.h"

#include "engine/fieldtypes.h"

#include <QList>

namespace Engine::Dialect {

namespace {

// Punct is always one character, so "||" arrives as two "|" tokens, and "(", ")" and "," can be
// tested by their text.
enum class Tok { Word, Quoted, Number, Punct, Space, Comment };

struct Token
{
    Tok kind;
    QString text;
};

// The token texts joined give back s exactly; no input fails, and a character no rule knows
// becomes a one-character Punct token.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i + 1;
        Tok kind;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            kind = Tok::Space;
        } else if (c == u'-' && j < n && s[j] == u'-') {
            while (j < n && s[j] != u'\n')
                ++j;
            kind = Tok::Comment;
        } else if (c == u'/' && j < n && s[j] == u'*') {
            // An unclosed block comment takes in the rest of the text.
            j = s.indexOf(QLatin1String("*/"), j + 1);
            j = j < 0 ? n : j + 2;
            kind = Tok::Comment;
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            while (j < n) {
                if (s[j] == close) {
                    if (j + 1 < n && s[j + 1] == close && close != u']') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = Tok::Quoted;
        } else if (c.isLetter() || c == u'_') {
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            kind = Tok::Word;
        } else if (c.isDigit()) {
            // Dots are taken into numbers, so "1.5" is one token; a leading sign is a separate
            // Punct.
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            kind = Tok::Number;
        } else {
            kind = Tok::Punct;
        }
        out.append({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

// Quoted tokens never match, so a keyword written in quotes is not taken as that keyword.
bool isWord(const Token& t, const char* w)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

// Drops ".DB" after table names: konyv.DB, "konyv.db".
QList<Token> stripExtensions(const QList<Token>& in)
{
    QList<Token> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        // Word "." DB becomes the word alone, skipping two tokens; the check for a following "."
        // leaves a chain such as a.DB.c as it is.
        if (t.kind == Tok::Word && i + 2 < in.size() && in[i + 1].text == QLatin1String(".") &&
            isWord(in[i + 2], "DB") && !(i + 3 < in.size() && in[i + 3].text == QLatin1String("."))) {
            out.append(t);
            i += 2;
            continue;
        }
        // A double-quoted or bracketed name ending in ".db" is unwrapped into a bare Word:
        // "konyv.db" (10 characters) gives mid(1, 5) = konyv. Single-quoted text literals are
        // never changed.
        if (t.kind == Tok::Quoted && t.text.size() > 5 && (t.text[0] == u'"' || t.text[0] == u'[') &&
            t.text.mid(t.text.size() - 4, 3).compare(QLatin1String(".db"), Qt::CaseInsensitive) == 0) {
            const QString inner = t.text.mid(1, t.text.size() - 5);
            out.append({Tok::Word, inner});
            continue;
        }
        out.append(t);
    }
    return out;
}

// Rebuilds the source text of the tokens in [from, to).
QString join(const QList<Token>& tokens, qsizetype from, qsizetype to)
{
    QString s;
    for (qsizetype i = from; i < to; ++i)
        s += tokens[i].text;
    return s;
}

// What readType found: type stays Unknown for a word it does not know, while end still moves past
// that word and its parenthesised arguments.
struct TypeSpec
{
    FieldType type = FieldType::Unknown;
    int size = 0;
    qsizetype end = 0; // index after the type tokens
};

// Reads a local-SQL type at tokens[i] (skipping spaces): AUTOINC, INT, CHAR(n), BLOB(n,1) ...
TypeSpec readType(const QList<Token>& t, qsizetype i)
{
    TypeSpec spec;
    while (i < t.size() && t[i].kind == Tok::Space)
        ++i;
    // With no word here end stays 0; both callers then see Unknown and do not use end.
    if (i >= t.size() || t[i].kind != Tok::Word)
        return spec;
    const QString w = t[i].text.toUpper();
    ++i;
    QList<int> args;
    qsizetype k = i;
    while (k < t.size() && t[k].kind == Tok::Space)
        ++k;
    // Only Number tokens inside the parentheses become arguments: "CHAR ( 40 )" gives args [40]
    // and an end just after ")". With no ")" at all, end stays just after the type word.
    if (k < t.size() && t[k].text == QLatin1String("(")) {
        qsizetype m = k + 1;
        while (m < t.size() && t[m].text != QLatin1String(")")) {
            if (t[m].kind == Tok::Number)
                args.append(t[m].text.toInt());
            ++m;
        }
        if (m < t.size())
            i = m + 1;
    }
    spec.end = i;
    if (w == QLatin1String("AUTOINC") || w == QLatin1String("AUTOINCREMENT"))
        spec.type = FieldType::AutoInc;
    else if (w == QLatin1String("INT") || w == QLatin1String("INTEGER") || w == QLatin1String("SMALLINT") ||
             w == QLatin1String("SHORT") || w == QLatin1String("LONG"))
        spec.type = FieldType::Integer;
    else if (w == QLatin1String("CHAR") || w == QLatin1String("VARCHAR") || w == QLatin1String("CHARACTER")) {
        spec.type = FieldType::String;
        // CHAR with no length means one character.
        spec.size = args.isEmpty() ? 1 : args.first();
    } else if (w == QLatin1String("DATE"))
        spec.type = FieldType::Date;
    else if (w == QLatin1String("TIME"))
        spec.type = FieldType::Time;
    else if (w == QLatin1String("TIMESTAMP") || w == QLatin1String("DATETIME"))
        spec.type = FieldType::DateTime;
    else if (w == QLatin1String("FLOAT") || w == QLatin1String("NUMERIC") || w == QLatin1String("DECIMAL") ||
             w == QLatin1String("MONEY") || w == QLatin1String("REAL") || w == QLatin1String("DOUBLE"))
        spec.type = FieldType::Float;
    else if (w == QLatin1String("BOOLEAN") || w == QLatin1String("BOOL") || w == QLatin1String("LOGICAL"))
        spec.type = FieldType::Boolean;
    else if (w == QLatin1String("MEMO") || w == QLatin1String("TEXT"))
        spec.type = FieldType::Memo;
    else if (w == QLatin1String("BLOB"))
        // BLOB(n,1) is a memo in the local SQL; other sub-types are binary.
        spec.type = args.size() >= 2 && args[1] == 1 ? FieldType::Memo : FieldType::Blob;
    return spec;
}

// CREATE TABLE name ( col type, ..., PRIMARY KEY (a, b) )
QString translateCreate(const QList<Token>& t, qsizetype openParen, Backend backend)
{
    // The body is split into items at commas of depth 1, so the commas inside CHAR(10) or PRIMARY
    // KEY (a, b) do not split it. If the parentheses never close, the statement is returned as it
    // came.
    qsizetype close = -1;
    int depth = 0;
    QList<std::pair<qsizetype, qsizetype>> items;
    qsizetype itemStart = openParen + 1;
    for (qsizetype i = openParen; i < t.size(); ++i) {
        if (t[i].text == QLatin1String("(")) {
            ++depth;
        } else if (t[i].text == QLatin1String(")")) {
            if (--depth == 0) {
                items.append({itemStart, i});
                close = i;
                break;
            }
        } else if (t[i].text == QLatin1String(",") && depth == 1) {
            items.append({itemStart, i});
            itemStart = i + 1;
        }
    }
    if (close < 0)
        return join(t, 0, t.size());

    struct Column
    {
        QString name;
        TypeSpec type;
        QString rest;
    };
    QList<Column> columns;
    QStringList primaryKey;
    QStringList otherClauses;
    for (const auto& [from, to] : items) {
        qsizetype i = from;
        while (i < to && t[i].kind == Tok::Space)
            ++i;
        if (i >= to)
            continue;
        // A PRIMARY KEY clause gives its column names (each word or quoted token other than
        // PRIMARY and KEY); CONSTRAINT and UNIQUE clauses are copied as written after the columns.
        if (isWord(t[i], "PRIMARY") || isWord(t[i], "CONSTRAINT") || isWord(t[i], "UNIQUE")) {
            if (isWord(t[i], "PRIMARY")) {
                for (qsizetype k = i; k < to; ++k)
                    if ((t[k].kind == Tok::Word && !isWord(t[k], "PRIMARY") && !isWord(t[k], "KEY")) ||
                        t[k].kind == Tok::Quoted)
                        primaryKey.append(t[k].text);
            } else {
                otherClauses.append(join(t, i, to).trimmed());
            }
            continue;
        }
        Column c;
        // The name is the first token of whatever kind, so a quoted column name keeps its quotes.
        c.name = t[i].text;
        c.type = readType(t, i + 1);
        // A column already written for SQLite (it names its collation) is kept as it stands; the
        // server's fixed-size CHAR would pad the text, so there it becomes VARCHAR.
        if (join(t, i + 1, to).contains(QLatin1String("COLLATE"), Qt::CaseInsensitive)) {
            // On PostgreSQL "cim CHAR(40) COLLATE HU" becomes "cim VARCHAR(40) COLLATE HU"; "megj
            // MEMO TEXT COLLATE HU" reads MEMO, drops the leading "TEXT " of the rest and gives
            // "TEXT COLLATE HU". Setting the type to Unknown makes the loop below write rest as it
            // stands.
            if (backend == Backend::Postgres && isTextType(c.type.type)) {
                QString after = join(t, c.type.end, to).trimmed();
                if (after.startsWith(QLatin1String("TEXT "), Qt::CaseInsensitive))
                    after = after.mid(5);
                c.rest = (c.type.type == FieldType::String ? QStringLiteral("VARCHAR(%1) ").arg(c.type.size)
                                                           : QStringLiteral("TEXT ")) +
                         after;
                c.type.type = FieldType::Unknown;
                columns.append(c);
                continue;
            }
            // On SQLite, or for a type that is not text, the whole declaration after the name is
            // kept as written.
            c.type.type = FieldType::Unknown;
        }
        // An Unknown type keeps everything after the name; a known one keeps only what follows the
        // type (NOT NULL, DEFAULT ...), which goes after the translated type.
        if (c.type.type == FieldType::Unknown) {
            c.rest = join(t, i + 1, to).trimmed();
        } else {
            c.rest = join(t, c.type.end, to).trimmed();
        }
        columns.append(c);
    }

    // Set when the key is exactly one column and that column is AUTOINC; that column's declaration
    // then carries the key, and no separate clause is written.
    bool keyOnAutoInc = false;
    if (primaryKey.size() == 1) {
        for (const Column& c : columns)
            if (c.type.type == FieldType::AutoInc && c.name.compare(primaryKey[0], Qt::CaseInsensitive) == 0)
                keyOnAutoInc = true;
    }
    // True for any one-column key; the column's own type is tested where this is used.
    const bool singleIntegerKey = primaryKey.size() == 1;

    QStringList defs;
    for (const Column& c : columns) {
        QString def = c.name + QLatin1Char(' ');
        if (c.type.type == FieldType::Unknown) {
            def += c.rest;
        } else if (c.type.type == FieldType::AutoInc) {
            // A numbering column that is not the key still needs to number its rows; SQLite can
            // do that only for the key, so such a column becomes a plain integer.
            def += keyOnAutoInc || primaryKey.isEmpty() ? columnDeclaration(FieldType::AutoInc, 0, backend)
                                                        : columnDeclaration(FieldType::Integer, 0, backend);
            if (!c.rest.isEmpty())
                def += QLatin1Char(' ') + c.rest;
        } else {
            // A one-column key on an INT column is declared inline on either backend: "id INT,
            // ..., PRIMARY KEY (id)" gives "id INTEGER PRIMARY KEY", and keyInColumn below leaves
            // out the separate clause.
            const bool integerKey = singleIntegerKey && c.type.type == FieldType::Integer &&
                                    c.name.compare(primaryKey[0], Qt::CaseInsensitive) == 0;
            def += integerKey ? QStringLiteral("INTEGER PRIMARY KEY")
                              : columnDeclaration(c.type.type, c.type.size, backend);
            if (!c.rest.isEmpty())
                def += QLatin1Char(' ') + c.rest;
        }
        defs.append(def);
    }
    // Tells whether a column declaration already names the key; if none does, the collected names
    // go into a trailing clause, such as PRIMARY KEY (a, b) for a two-column key.
    bool keyInColumn = keyOnAutoInc;
    if (singleIntegerKey && !keyOnAutoInc) {
        for (const Column& c : columns)
            if (c.type.type == FieldType::Integer && c.name.compare(primaryKey[0], Qt::CaseInsensitive) == 0)
                keyInColumn = true;
    }
    if (!primaryKey.isEmpty() && !keyInColumn)
        defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(primaryKey.join(QStringLiteral(", "))));
    defs.append(otherClauses);
    // On PostgreSQL each created table gets an extra generated, unique rowid column that the
    // statement itself never names.
    if (backend == Backend::Postgres)
        defs.append(QStringLiteral("rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE"));
    // Text before the opening parenthesis and after the closing one is copied as written, so the
    // CREATE TABLE head and any trailing options stay.
    return join(t, 0, openParen) + QStringLiteral("(") + defs.join(QStringLiteral(", ")) +
           QStringLiteral(")") + join(t, close + 1, t.size());
}

// ALTER TABLE name ADD [COLUMN] col type
QString translateAlter(const QList<Token>& t, qsizetype addIndex, Backend backend)
{
    // Skips spaces and an optional COLUMN word after ADD to reach the column name; a name that is
    // not a Word, or a type readType does not know, leaves the statement unchanged.
    qsizetype i = addIndex + 1;
    while (i < t.size() && t[i].kind == Tok::Space)
        ++i;
    if (i < t.size() && isWord(t[i], "COLUMN")) {
        ++i;
        while (i < t.size() && t[i].kind == Tok::Space)
            ++i;
    }
    if (i >= t.size() || t[i].kind != Tok::Word)
        return join(t, 0, t.size());
    const TypeSpec type = readType(t, i + 1);
    if (type.type == FieldType::Unknown)
        return join(t, 0, t.size());
    // An added column cannot become a key, so an AUTOINC column is added as a plain integer.
    const FieldType ft = type.type == FieldType::AutoInc ? FieldType::Integer : type.type;
    // Always writes "ADD COLUMN", the name and the backend's declaration; anything after the type
    // follows as written.
    return join(t, 0, addIndex) + QStringLiteral("ADD COLUMN ") + t[i].text + QLatin1Char(' ') +
           columnDeclaration(ft, type.size, backend) + join(t, type.end, t.size());
}

qsizetype skipSpace(const QList<Token>& t, qsizetype i)
{
    // Comments count as space here, unlike in readType, which skips only Space tokens.
    while (i < t.size() && (t[i].kind == Tok::Space || t[i].kind == Tok::Comment))
        ++i;
    return i;
}

// The index after the operand starting at i: a word, literal, parameter (":name", "?"),
// a call or a parenthesised expression.
qsizetype operandEnd(const QList<Token>& t, qsizetype i)
{
    // Starting at UPPER in "UPPER (cim) || '%'", the word is followed by "(", so the end comes
    // after the matching ")". A lone "?", literal or plain word is one token; an unmatched "("
    // runs to the end of the list.
    if (i >= t.size())
        return i;
    if (t[i].text == QLatin1String(":") && i + 1 < t.size() && t[i + 1].kind == Tok::Word)
        return i + 2;
    // E'...', the server's literal with backslash escapes
    if (isWord(t[i], "E") && i + 1 < t.size() && t[i + 1].kind == Tok::Quoted &&
        t[i + 1].text.startsWith(u'\''))
        return i + 2;
    qsizetype k = i + 1;
    if (t[i].kind == Tok::Word) {
        const qsizetype open = skipSpace(t, k);
        if (open < t.size() && t[open].text == QLatin1String("("))
            k = open;
        else
            return k;
    } else if (t[i].text != QLatin1String("(")) {
        return k;
    } else {
        // Starting at the "(" itself, so the depth count below begins there.
        k = i;
    }
    int depth = 0;
    for (; k < t.size(); ++k) {
        if (t[k].text == QLatin1String("("))
            ++depth;
        else if (t[k].text == QLatin1String(")") && --depth == 0)
            return k + 1;
    }
    return k;
}

// The pattern of a LIKE starting at i: operands joined by "||".
qsizetype patternEnd(const QList<Token>& t, qsizetype i)
{
    // For " :m || '%' ESCAPE '!'" this returns the index after '%', leaving ESCAPE outside the
    // pattern; only "||" extends it.
    qsizetype end = operandEnd(t, skipSpace(t, i));
    for (;;) {
        const qsizetype bar = skipSpace(t, end);
        if (bar + 1 >= t.size() || t[bar].text != QLatin1String("|") || t[bar + 1].text != QLatin1String("|"))
            return end;
        end = operandEnd(t, skipSpace(t, bar + 2));
    }
}

// What SQLite takes and PostgreSQL words differently. Text columns there carry the Hungarian
// collation, which compares case-insensitively and so cannot match patterns: LIKE (which SQLite
// runs case-insensitively) becomes ILIKE under the Hungarian letters' own collation, which folds
// accented capitals whatever the database's locale; and as in SQLite, a backslash in the pattern
// is a plain character unless the statement names an escape.
QList<Token> toPostgres(const QList<Token>& in)
{
    QList<Token> t;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Token& tok = in[i];
        if (isWord(tok, "COLLATE")) {
            const qsizetype n = skipSpace(in, i + 1);
            if (n < in.size() && isWord(in[n], "BINARY")) {
                // The spaces between COLLATE and BINARY are dropped, because i jumps to BINARY.
                t.append({Tok::Word, QStringLiteral("COLLATE \"C\"")});
                i = n;
                continue;
            }
        }
        if (isWord(tok, "IFNULL")) {
            t.append({Tok::Word, QStringLiteral("COALESCE")});
            continue;
        }
        // "cim LIKE :m || '%'" becomes "cim ILIKE :m || '%' COLLATE hu_minta ESCAPE ''"; ESCAPE ''
        // is added only when the statement has no ESCAPE of its own. A NOT before LIKE stays where
        // it is.
        if (isWord(tok, "LIKE")) {
            t.append({Tok::Word, QStringLiteral("ILIKE")});
            const qsizetype to = patternEnd(in, i + 1);
            for (qsizetype k = i + 1; k < to; ++k)
                t.append(in[k]);
            t.append({Tok::Word, QStringLiteral(" COLLATE hu_minta")});
            const qsizetype next = skipSpace(in, to);
            if (next >= in.size() || !isWord(in[next], "ESCAPE"))
                t.append({Tok::Word, QStringLiteral(" ESCAPE ''")});
            // to - 1, so that the loop's ++i lands on the first token after the pattern.
            i = to - 1;
            continue;
        }
        t.append(tok);
    }
    return t;
}

} // namespace

QString translate(const QString& sql, Backend backend)
{
    // ".DB" stripping and the PostgreSQL word changes run before the statement is recognised, so
    // translateCreate and translateAlter see tokens already rewritten.
    QList<Token> t = stripExtensions(tokenize(sql));
    if (backend == Backend::Postgres)
        t = toPostgres(t);
    // Positions of words and "(" only, so the spaces, comments and quoted tokens between them do
    // not count; for ALTER TABLE the table name must be one Word for ADD to land at words[3].
    QList<qsizetype> words;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i].kind == Tok::Word || t[i].text == QLatin1String("("))
            words.append(i);
    if (words.size() >= 3 && isWord(t[words[0]], "CREATE") && isWord(t[words[1]], "TABLE")) {
        for (qsizetype w = 2; w < words.size(); ++w)
            if (t[words[w]].text == QLatin1String("("))
                return translateCreate(t, words[w], backend);
    }
    if (words.size() >= 4 && isWord(t[words[0]], "ALTER") && isWord(t[words[1]], "TABLE") &&
        isWord(t[words[3]], "ADD"))
        return translateAlter(t, words[3], backend);
    // Any other statement is just rebuilt from its tokens, rewritten or not.
    return join(t, 0, t.size());
}

QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    // Working on tokens keeps a ";" inside a quote or comment within the statement; comments stay
    // in the statement's text, and each statement is trimmed.
    for (const Token& tok : tokenize(script)) {
        if (tok.kind == Tok::Punct && tok.text == QLatin1String(";")) {
            if (!current.trimmed().isEmpty())
                out.append(current.trimmed());
            current.clear();
            continue;
        }
        current += tok.text;
    }
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}

QString tableName(const QString& name)
{
    QString n = name.trimmed();
    // Only one trailing ".db" is removed; a name without it is just trimmed and lower-cased.
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    return n.toLower();
}

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace Engine::Dialect
