/*
 * Changes one column of a table while keeping its rows: its type, its text length or its name. On
 * a server the column is altered in place with ALTER TABLE. SQLite's ALTER TABLE cannot change a
 * column's type, so there RestructureField reads the table's CREATE statement from sqlite_master,
 * splits it into items and declares the changed column anew. It then copies every row into a work
 * table through a converting expression. The copy is checked for values the new type cannot hold
 * and for lost rows before the old table is dropped, the work table is renamed to the old name,
 * and the indexes are created again, all inside one transaction.
 */
#include "maintenance/paradoxchange.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using Engine::Database;
using Engine::DbError;
using Engine::FieldInfo;
using Engine::FieldType;

namespace {

using Engine::Dialect::quoted;

// The statements of the rebuild are SQLite's own and must not pass the local dialect.
QSqlQuery run(const QString& connection, const QString& sql, const QVariantMap& params = {})
{
    // Prepares the statement, binds each parameter by name and executes it; any failure is thrown
    // as a DbError carrying the database's message.
    QSqlQuery q(Database::handle(connection));
    if (!q.prepare(sql))
        throw DbError(Database::errorText(q.lastError(), connection));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError(), connection));
    return q;
}

qint64 count(const QString& connection, const QString& sql)
{
    QSqlQuery q = run(connection, sql);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The column and constraint items of a CREATE TABLE statement, split at the commas that
// stand outside brackets and quotes.
struct CreateParts
{
    QString tail; // after the closing bracket: WITHOUT ROWID, STRICT
    QStringList items;
};

// Returns false when the statement never closes its first bracket. Example: "CREATE TABLE t (a
// TEXT, b NUMERIC(10,2)) STRICT" gives the items "a TEXT" and "b NUMERIC(10,2)" and the tail
// "STRICT"; the comma inside NUMERIC is at depth 2 and does not split.
bool splitCreate(const QString& sql, CreateParts* parts)
{
    int depth = 0;
    QChar quote;
    qsizetype itemStart = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) {
                // A doubled quote character inside a quoted span is an escaped one and does not
                // end the span; a bracketed name ends at the first ']'.
                if (quote != u']' && i + 1 < sql.size() && sql[i + 1] == quote)
                    ++i;
                else
                    quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = QChar(u']');
        } else if (c == u'(') {
            if (++depth == 1)
                itemStart = i + 1;
        } else if (c == u')') {
            // The bracket that brings the depth back to 0 ends the list: its last item is kept,
            // and the text after it becomes the tail.
            if (--depth == 0) {
                parts->items.append(sql.mid(itemStart, i - itemStart).trimmed());
                parts->tail = sql.mid(i + 1).trimmed();
                return true;
            }
        } else if (c == u',' && depth == 1) {
            parts->items.append(sql.mid(itemStart, i - itemStart).trimmed());
            itemStart = i + 1;
        }
    }
    return false;
}

// Name at the start of a column definition, and where the rest begins.
QString leadingName(const QString& item, qsizetype* restStart)
{
    if (item.isEmpty())
        return QString();
    // A quoted name is unescaped, and restStart points just after its closing quote: "a""b" TEXT
    // gives the name a"b. Without a closing quote the name runs to the end of the item. An
    // unquoted name ends at the first space or opening bracket.
    const QChar first = item[0];
    if (first == u'"' || first == u'`' || first == u'[') {
        const QChar close = first == u'[' ? QChar(u']') : first;
        QString name;
        qsizetype i = 1;
        for (; i < item.size(); ++i) {
            if (item[i] == close) {
                if (close != u']' && i + 1 < item.size() && item[i + 1] == close) {
                    name += close;
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            name += item[i];
        }
        *restStart = i;
        return name;
    }
    qsizetype i = 0;
    while (i < item.size() && !item[i].isSpace() && item[i] != u'(')
        ++i;
    *restStart = i;
    return item.left(i);
}

bool isTableConstraint(const QString& item)
{
    // The keyword must be a whole word, so "PRIMARY_ID INTEGER" is a column, because '_' continues
    // the word.
    static const QRegularExpression re(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

// What the copied value becomes on its way into the new column.
QString convertExpression(const QString& column, FieldType from, FieldType to, int size)
{
    const QString c = quoted(column);
    switch (to) {
    case FieldType::String:
        // Text is cut to the new length: with size 10, 'Budapest utca' becomes 'Budapest u'.
        return QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(c).arg(size);
    case FieldType::Memo:
        return QStringLiteral("CAST(%1 AS TEXT)").arg(c);
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
        // An empty text is no number, but no value either.
        return isTextType(from) ? QStringLiteral("CASE WHEN trim(%1) = '' THEN NULL ELSE %1 END").arg(c) : c;
    default:
        return c;
    }
}

// Rows the new column could not take as its type; SQLite would keep them as they were.
QString invalidRowsCondition(const QString& column, FieldType to)
{
    // Each condition selects work-table rows whose converted value kept a type the column should
    // not hold, such as the text 'abc' in an Integer column. Other target types have no condition
    // and are not checked.
    const QString c = quoted(column);
    switch (to) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("typeof(%1) NOT IN ('integer', 'null')").arg(c);
    case FieldType::Float:
        return QStringLiteral("typeof(%1) NOT IN ('integer', 'real', 'null')").arg(c);
    case FieldType::Date:
        // A date must be text that date() can read; a number or unreadable text counts as invalid.
        return QStringLiteral("%1 IS NOT NULL AND (typeof(%1) <> 'text' OR date(%1) IS NULL)").arg(c);
    default:
        return QString();
    }
}

// The server changes a column's type in place, keeping its rows, key and indexes; the value is
// converted as on SQLite, and a value the new type cannot hold stops the change with nothing changed.
void restructureOnServer(const QString& conn, const QString& table, const FieldInfo& old, FieldType newType,
                         int newSize, const QString& newName)
{
    // On the server only a column that is already AutoInc can stay one, and this is refused before
    // any statement runs.
    if (newType == FieldType::AutoInc && old.type != FieldType::AutoInc)
        throw DbError(QStringLiteral("A(z) %1 mező nem lehet automatikus sorszám: a kiszolgálón a tábla "
                                     "meglévő mezője nem alakítható számozó mezővé.")
                          .arg(old.name));
    const QString t = quoted(table);
    const QString c = quoted(old.name);
    // value converts the old column the same way convertExpression does, except that Date is also
    // blanked here, through NULLIF.
    QString value = QStringLiteral("%1").arg(c);
    switch (newType) {
    case FieldType::String:
        value = QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(c).arg(newSize);
        break;
    case FieldType::Memo:
        value = QStringLiteral("CAST(%1 AS TEXT)").arg(c);
        break;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Date:
        // An empty text is no number or date, but no value either.
        value = isTextType(old.type) ? QStringLiteral("NULLIF(trim(%1), '')").arg(c) : c;
        break;
    default:
        break;
    }
    const QString declared = Engine::columnDeclaration(newType, newSize, Engine::Backend::Postgres);
    const qsizetype collation = declared.indexOf(QLatin1String(" COLLATE"));
    // The cast target is the declaration without its COLLATE clause; the full declaration,
    // collation included, becomes the column's type.
    const QString type = collation < 0 ? declared : declared.left(collation);
    // Statements without values: the server prepares only queries, not changes of a table.
    Database::inTransaction(conn, [&] {
        // Leaving AutoInc drops the column's identity first, so the column no longer gets
        // generated values.
        if (old.type == FieldType::AutoInc && newType != FieldType::AutoInc)
            Database::exec(
                conn, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP IDENTITY IF EXISTS").arg(t, c));
        // A String column is altered even when its type stays, because its length may have
        // changed.
        if (newType != old.type || newType == FieldType::String)
            Database::exec(conn, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%4 AS %5)")
                                     .arg(t, c, declared, value, type));
        if (!newName.isEmpty())
            Database::exec(
                conn, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(t, c, quoted(newName)));
    });
}

} // namespace

void TParadoxChange::ChangeFieldType(const QString& fieldName, FieldType kind)
{
    // Unknown is ignored without touching the table; any other kind changes only the type, with
    // RestructureField choosing the length.
    if (kind == FieldType::Unknown)
        return;
    ChangeRequest request;
    request.newType = kind;
    RestructureField(fieldName, request);
}

// Counts the rows whose value is longer than length characters, which are the ones the substr of a
// change to a String of that length would cut.
qint64 TParadoxChange::CountLongerThan(const QString& fieldName, int length) const
{
    const QString table = Engine::Dialect::tableName(m_tableName);
    QSqlQuery q = run(
        m_databaseName,
        QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > :n").arg(quoted(table), quoted(fieldName)),
        {{QStringLiteral(":n"), length}});
    return q.next() ? q.value(0).toLongLong() : 0;
}

void TParadoxChange::RestructureField(const QString& fieldName, const ChangeRequest& request)
{
    const QString conn = m_databaseName;
    const QString table = Engine::Dialect::tableName(m_tableName);
    if (!Database::hasTable(conn, table))
        throw DbError(QStringLiteral("A(z) %1 tábla nem található.").arg(table));

    const QList<FieldInfo> fields = Database::fields(conn, table);
    // Names match without regard to case, and when several match, the last one is used.
    qsizetype pos = -1;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            pos = i;
    if (pos < 0)
        throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(fieldName, table));
    const FieldInfo old = fields[pos];

    const FieldType newType = request.newType == FieldType::Unknown ? old.type : request.newType;
    int newSize = 0;
    // The length comes from the request, otherwise from the old size, otherwise MemoToTextLength,
    // so a field of size 0 turned into String without a length gets MemoToTextLength.
    if (newType == FieldType::String)
        newSize = request.newLength > 0 ? request.newLength : old.size > 0 ? old.size : MemoToTextLength;
    // A new name that differs from the old one only in case counts as no rename.
    const bool rename =
        !request.newName.isEmpty() && request.newName.compare(old.name, Qt::CaseInsensitive) != 0;
    // For any type other than String, newSize is 0, so a column that has a nonzero old size goes
    // on to be rebuilt even when its type stays.
    if (newType == old.type && newSize == old.size && !rename)
        return;
    if (Database::isServer(conn))
        return restructureOnServer(conn, table, old, newType, newSize, rename ? request.newName : QString());

    // The table is looked up by its lowered name; realName keeps the stored spelling for every
    // later statement.
    QSqlQuery master = run(conn,
                           QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                          "lower(name)=:t"),
                           {{QStringLiteral(":t"), table}});
    if (!master.next())
        throw DbError(QStringLiteral("A(z) %1 tábla nem található.").arg(table));
    const QString realName = master.value(0).toString();
    const QString createSql = master.value(1).toString();
    master.finish(); // an open statement would keep the table from being dropped
    CreateParts parts;
    if (!splitCreate(createSql, &parts))
        throw DbError(QStringLiteral("A(z) %1 tábla szerkezete nem olvasható.").arg(table));

    QStringList indexSql;
    {
        // Only indexes with their own SQL are kept. SQLite's automatic indexes for UNIQUE and
        // PRIMARY KEY have NULL sql and come back from the constraints in the new CREATE. Ordering
        // by rowid recreates the indexes in the order they stand in sqlite_master.
        QSqlQuery q = run(conn,
                          QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND "
                                         "lower(tbl_name)=:t AND sql IS NOT NULL ORDER BY rowid"),
                          {{QStringLiteral(":t"), table}});
        while (q.next())
            indexSql.append(q.value(0).toString());
    }
    int keyColumns = 0;
    bool fieldInKey = false;
    {
        // Column 5 of table_info is the column's position in the primary key, or 0 when it is not
        // part of it.
        QSqlQuery q = run(conn, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(realName)));
        while (q.next()) {
            if (q.value(5).toInt() > 0) {
                ++keyColumns;
                if (q.value(1).toString().compare(old.name, Qt::CaseInsensitive) == 0)
                    fieldInKey = true;
            }
        }
    }

    // Rebuild the column list: every item as it stands, the changed column declared anew.
    QStringList items;
    int columnsSeen = 0;
    bool done = false;
    static const QRegularExpression columnKey(QStringLiteral("\\bPRIMARY\\s+KEY\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+(\"[^\"]+\"|\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& item : parts.items) {
        if (isTableConstraint(item)) {
            items.append(item);
            continue;
        }
        ++columnsSeen;
        qsizetype restStart = 0;
        const QString name = leadingName(item, &restStart);
        // Only the first column whose name matches is declared anew; every other item is kept word
        // for word.
        if (done || name.compare(old.name, Qt::CaseInsensitive) != 0) {
            items.append(item);
            continue;
        }
        done = true;
        const QString rest = item.mid(restStart);
        const bool keyHere = columnKey.match(rest).hasMatch();
        QString def = quoted(old.name) + QLatin1Char(' ');
        if (newType == FieldType::AutoInc) {
            // AutoInc needs the field to be the table's only key column, with PRIMARY KEY in its
            // own definition rather than in a table constraint.
            if (!fieldInKey || keyColumns != 1 || !keyHere)
                throw DbError(
                    QStringLiteral("A(z) %1 mező nem lehet automatikus sorszám: csak a tábla egyetlen, "
                                   "egész szám kulcsa számozhatja a sorokat.")
                        .arg(old.name));
            def += Engine::sqliteDeclaration(FieldType::AutoInc, 0);
        } else if (keyHere && newType == FieldType::Integer) {
            // An Integer key column keeps the INTEGER PRIMARY KEY form, so it stays SQLite's rowid
            // alias.
            def += QStringLiteral("INTEGER PRIMARY KEY");
        } else {
            QString decl = Engine::sqliteDeclaration(newType, newSize);
            // A text column keeps the order it was compared by (file paths stay byte for byte).
            const auto m = collate.match(rest);
            // The trailing COLLATE of the new declaration is replaced by the old column's
            // collation, whether quoted or bare.
            if (isTextType(newType) && m.hasMatch())
                decl.replace(QRegularExpression(QStringLiteral("\\s+COLLATE\\s+\\w+$")),
                             QStringLiteral(" COLLATE ") + m.captured(1));
            def += decl;
            if (keyHere)
                def += QStringLiteral(" PRIMARY KEY");
        }
        items.append(def);
    }
    // Every column that Database::fields lists must have been seen among the items, and the
    // changed one found; otherwise nothing is written.
    if (!done || columnsSeen != fields.size())
        throw DbError(QStringLiteral("A(z) %1 tábla szerkezete nem olvasható.").arg(table));

    QStringList targetColumns;
    QStringList sourceValues;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        targetColumns.append(quoted(fields[i].name));
        sourceValues.append(i == pos ? convertExpression(old.name, old.type, newType, newSize)
                                     : quoted(fields[i].name));
    }

    const QString work = table + QStringLiteral("__atalakitas");
    Database::inTransaction(conn, [&] {
        // A work table of this name that is left from an earlier failed change is dropped first.
        run(conn, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(work)));
        QString create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(work), items.join(QStringLiteral(", ")));
        // The tail, such as WITHOUT ROWID or STRICT, is kept, so the new table has the same
        // options.
        if (!parts.tail.isEmpty())
            create += QLatin1Char(' ') + parts.tail;
        run(conn, create);
        run(conn, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                      .arg(quoted(work), targetColumns.join(QStringLiteral(", ")),
                           sourceValues.join(QStringLiteral(", ")), quoted(realName)));
        // These checks run on the copied rows while the original still exists, so a thrown error
        // stops the change before anything is dropped.
        const QString invalid = invalidRowsCondition(old.name, newType);
        if (!invalid.isEmpty()) {
            const qint64 bad =
                count(conn, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoted(work), invalid));
            if (bad > 0)
                throw DbError(
                    QStringLiteral("A(z) %1 mező nem alakítható át (%2): %3 sor értéke nem fér el az új "
                                   "típusban.")
                        .arg(old.name, Engine::fieldTypeText(newType, newSize))
                        .arg(bad));
        }
        if (count(conn, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(work))) !=
            count(conn, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(realName))))
            throw DbError(
                QStringLiteral("A(z) %1 tábla átalakítása közben sorok vesztek volna el.").arg(table));
        // Dropping the original also drops its indexes, which is why they are created again from
        // indexSql after the rename.
        run(conn, QStringLiteral("DROP TABLE %1").arg(quoted(realName)));
        run(conn, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(work), quoted(realName)));
        for (const QString& sql : indexSql)
            run(conn, sql);
        // Renaming last lets SQLite carry the new name into the indexes.
        if (rename)
            run(conn, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                          .arg(quoted(realName), quoted(old.name), quoted(request.newName)));
    });
}
