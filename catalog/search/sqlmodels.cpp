/*
 * Provides table models over SQL results for the search windows. SqlQueryResult holds a read-only
 * query: open reads each column's declared type, from the server's field lists or from SQLite's
 * declared column types. Its data method then turns stored values into display text through that
 * type and shows binary values as a placeholder. SqlTableModel shows an Engine::Table and edits it
 * one row at a time: setData opens an edit on the cell's row, sets the value and posts it at once,
 * checking string lengths first. Refusals come back through the refused signal rather than as
 * exceptions.
 */
#include "catalog/search/sqlmodels.h"

#include "catalog/core/displaytext.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace {

// A server reports the table a column comes from; its declared type is the engine's field list's.
// A computed column has the type of its values (a boolean of the catalogue is a small integer there).
QList<Engine::FieldInfo> serverFields(const QSqlQuery& query, const QString& connection)
{
    QList<Engine::FieldInfo> out;
    const QSqlRecord rec = query.record();
    QHash<QString, QList<Engine::FieldInfo>> tables;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField field = rec.field(i);
        Engine::FieldInfo f;
        f.name = field.name();
        const QString table = field.tableName();
        if (!table.isEmpty()) {
            // Each table's field list is fetched once per call and kept in tables. A failed lookup
            // is stored as an empty list, so it is not retried for that table's other columns.
            if (!tables.contains(table)) {
                try {
                    tables.insert(table, Engine::Database::fields(connection, table));
                } catch (const Engine::DbError&) {
                    tables.insert(table, {});
                }
            }
            // Names match without regard to case; an auto-increment column is reported as Integer,
            // as in declaredFields.
            for (const Engine::FieldInfo& declared : tables.value(table))
                if (declared.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.type = declared.type == Engine::FieldType::AutoInc ? Engine::FieldType::Integer
                                                                         : declared.type;
                    f.size = declared.size;
                }
        }
        // A computed column has no table, so only a date value type is recognized for it.
        if (f.type == Engine::FieldType::Unknown && field.metaType().id() == QMetaType::QDate)
            f.type = Engine::FieldType::Date;
        out.append(f);
    }
    return out;
}

// The declared column types of a prepared SQLite statement: a DATE column arrives as text.
QList<Engine::FieldInfo> declaredFields(const QSqlQuery& query)
{
    QList<Engine::FieldInfo> out;
    const QSqlRecord rec = query.record();
    sqlite3_stmt* stmt = nullptr;
    // The statement is reached through Qt's result handle only when it is an SQLite one; otherwise
    // no column gets a declared type.
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    for (int i = 0; i < rec.count(); ++i) {
        Engine::FieldInfo f;
        f.name = rec.fieldName(i);
        // SQLite gives a declared type only for a column taken straight from a table. An
        // expression gives null, and its type is left as FieldInfo starts it.
        const char* decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        if (decl && *decl) {
            f.type = Engine::fieldTypeFromDeclaration(QString::fromUtf8(decl), false, &f.size);
            if (f.type == Engine::FieldType::AutoInc)
                f.type = Engine::FieldType::Integer;
        }
        out.append(f);
    }
    return out;
}

} // namespace

SqlQueryResult::SqlQueryResult(QObject* parent) : QSqlQueryModel(parent) {}

void SqlQueryResult::open(QSqlQuery&& query, const QString& connection)
{
    // The types must be read here, before setQuery takes the query by move.
    m_fields = !connection.isEmpty() && Engine::Database::isServer(connection)
                   ? serverFields(query, connection)
                   : declaredFields(query);
    setQuery(std::move(query));
    m_open = true;
}

void SqlQueryResult::close()
{
    clear();
    m_fields.clear();
    m_open = false;
}

int SqlQueryResult::fetchAll()
{
    // QSqlQueryModel fetches rows in batches as a view scrolls; this loop pulls them all, so
    // rowCount gives the full count.
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

QVariant SqlQueryResult::converted(int column, const QVariant& raw) const
{
    // A column beyond m_fields gets a default FieldInfo from value(). An Unknown type, or a value
    // that fromStorage rejects, is returned as read.
    const Engine::FieldType type = m_fields.value(column).type;
    if (type == Engine::FieldType::Unknown)
        return raw;
    try {
        return Engine::fromStorage(type, raw);
    } catch (const Engine::DbError&) {
        return raw;
    }
}

QVariant SqlQueryResult::value(int row, int column)
{
    // Rows past those already fetched are loaded batch by batch first. A row beyond the end gives
    // an invalid index and so an empty value.
    while (row >= rowCount() && canFetchMore())
        fetchMore();
    return converted(column, QSqlQueryModel::data(index(row, column), Qt::DisplayRole));
}

QVariant SqlQueryResult::data(const QModelIndex& index, int role) const
{
    // Only the text roles are converted; every other role goes to the base model unchanged.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlQueryModel::data(index, role);
    const QVariant raw = QSqlQueryModel::data(index, Qt::DisplayRole);
    // A Blob column, or any value that arrives as bytes, shows a fixed placeholder; a null stays
    // empty.
    if (m_fields.value(index.column()).type == Engine::FieldType::Blob ||
        raw.typeId() == QMetaType::QByteArray)
        return raw.isNull() ? QVariant() : QVariant(QStringLiteral("(bináris adat)"));
    return Core::DisplayText(converted(index.column(), raw));
}

SqlTableModel::SqlTableModel(Engine::Table* table, QObject* parent)
    : TableModel(table, columnsOf(table), parent)
{
}

QList<Core::Column> SqlTableModel::columnsOf(const Engine::Table* table)
{
    QList<Core::Column> out;
    // Calculated fields are left out, so model column numbers count only stored fields.
    for (const Engine::FieldInfo& f : table->fields())
        if (!f.calculated)
            out.append({f.name, f.name, 0.0, {}});
    return out;
}

int SqlTableModel::rowCount(const QModelIndex& parent) const
{
    // A table changed or dropped behind the cursor must not take the window down while it paints.
    try {
        return TableModel::rowCount(parent);
    } catch (const Engine::DbError&) {
        return 0;
    }
}

// The row being edited is read from the table's current values rather than the fetched rows, so
// typed but unposted values show.
bool SqlTableModel::editingRow(int row) const
{
    const Engine::Table* t = table();
    return t && t->state() == Engine::Table::State::Edit && t->currentIndex() == row;
}

QVariant SqlTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    try {
        if ((role == Qt::DisplayRole || role == Qt::EditRole || role == FieldValueRole) &&
            editingRow(index.row())) {
            const QVariant v = table()->value(columnField(index.column()));
            return role == FieldValueRole ? v : QVariant(Core::DisplayText(v));
        }
        // The edit role gets the display text, so an editor starts from what the cell shows.
        if (role == Qt::EditRole)
            return TableModel::data(index, Qt::DisplayRole);
        return TableModel::data(index, role);
    } catch (const Engine::DbError&) {
        return QVariant();
    }
}

Qt::ItemFlags SqlTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = TableModel::flags(index);
    // Every valid cell is editable; setData decides whether a change is taken.
    if (index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool SqlTableModel::hasPending() const
{
    return table() && table()->isEditing();
}

bool SqlTableModel::postPending()
{
    Engine::Table* t = table();
    // Nothing pending counts as posted.
    if (!t || !t->isEditing())
        return true;
    const int row = t->currentIndex();
    for (const Engine::FieldInfo& f : t->fields()) {
        // Only non-calculated String fields with a positive size are checked. Example: a size of
        // 40 with 45 typed characters is refused with a message naming 40 and 45, and the table is
        // not posted.
        if (f.type != Engine::FieldType::String || f.size <= 0 || f.calculated)
            continue;
        const QString text = t->value(f.name).toString();
        if (text.size() > f.size) {
            emit refused(
                QStringLiteral("A(z) „%1” mező legfeljebb %2 karakter hosszú lehet; a beírt szöveg %3 "
                               "karakteres.")
                    .arg(f.name)
                    .arg(f.size)
                    .arg(text.size()));
            return false;
        }
    }
    try {
        t->post();
        return true;
    } catch (const Engine::DbError& e) {
        // When the post is refused, resumeRefused runs on the table, the row is repainted and the
        // engine's message goes out through refused.
        t->resumeRefused();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit refused(e.message());
        return false;
    }
}

void SqlTableModel::cancelPending()
{
    Engine::Table* t = table();
    if (!t || !t->isEditing())
        return;
    // The row is taken before cancel so that it can be repainted with the stored values
    // afterwards.
    const int row = t->currentIndex();
    t->cancel();
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool SqlTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Engine::Table* t = table();
    if (!t || !t->isActive() || !index.isValid() || role != Qt::EditRole)
        return false;
    const QString field = columnField(index.column());
    try {
        // An edit still open on another row, left by an earlier refused post, is posted first. If
        // it is refused again, the new value is dropped.
        if (t->isEditing() && t->currentIndex() != index.row()) {
            if (!postPending())
                return false;
        }
        if (!t->isEditing()) {
            // An unchanged cell is not a change: nothing is written.
            if (TableModel::data(index, Qt::DisplayRole).toString() == value.toString())
                return false;
            // The cursor moves to the cell's row before edit, so the edit opens on that row.
            t->moveTo(index.row());
            t->edit();
        }
        t->setValue(field, value);
    } catch (const Engine::DbError& e) {
        emit refused(e.message());
        return false;
    }
    emit dataChanged(index, index);
    // Each cell change is posted at once. A refusal is reported through refused, while setData
    // still returns true.
    postPending();
    return true;
}
