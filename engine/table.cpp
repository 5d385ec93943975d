/*
 * Presents one database table, SQLite or server, as a cursor with a current row. The rowids of the
 * current filter and order are read into m_keys only when first needed, and earlier key lists are
 * kept by SQL text and change stamp. Row values are fetched into m_cache in pages around the row
 * asked for and converted from storage form. The calculated fields follow the stored ones and are
 * filled by the m_calcFields callback. Edits go through m_buffer: insert() or edit() fills it,
 * setValue() changes it, and post() writes it in a transaction, keeping a refused change for
 * resumeRefused().
 */
#include "engine/table.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace Engine {

namespace {

// A row missing from the cache brings in its neighbours too. For a miss at index 100, positions 70
// to 189 not yet cached are read in one query.
constexpr int kPageBefore = 30;
constexpr int kPageAfter = 90;
// Checked only when fetching. Once the cache holds more than this many rows it is emptied whole,
// then the new page is added.
constexpr int kCacheLimit = 6000;
// Counts the keys of all saved KeySets together, at 8 bytes each. The oldest sets are dropped
// first, but the newest one always stays.
constexpr qsizetype kKeySetLimit = 2000000; // keys kept of views seen before, 16 MB

using Engine::Dialect::quoted;

} // namespace

// Used by the calculated-field callback. An unknown name or a field past the row's end gives an
// invalid QVariant.
QVariant RowRef::value(const QString& field) const
{
    const int i = m_table->fieldIndex(field);
    return i >= 0 && i < m_values->size() ? m_values->at(i) : QVariant();
}

// Writes into the vector the RowRef points at, either a cached row or the edit buffer. Unknown
// names are ignored without an error.
void RowRef::setValue(const QString& field, const QVariant& value)
{
    const int i = m_table->fieldIndex(field);
    if (i >= 0 && i < m_values->size())
        (*m_values)[i] = value;
}

Table::Table(const QString& connectionName, QObject* parent) : QObject(parent), m_connection(connectionName)
{
}

Table::~Table() = default;

// The name can only be changed while the table is closed, since open() binds fields and keys to
// it.
void Table::setTableName(const QString& name)
{
    if (isActive())
        throw DbError(QStringLiteral("Nyitott tábla neve nem változtatható."));
    m_table = Dialect::tableName(name);
}

// Only a definition is kept here. open() appends m_calcDefs after the stored fields, so a field
// added to an open table takes effect at the next open().
void Table::addCalcField(const QString& name, FieldType type, int size)
{
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.calculated = true;
    m_calcDefs.append(f);
}

void Table::requireActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("A(z) %1 tábla nincs megnyitva.").arg(m_table));
}

// Moving, filtering, ordering, searching and deleting all need Browse. The what text names the
// refused operation in the message.
void Table::requireBrowse(const char* what) const
{
    requireActive();
    if (isEditing())
        throw DbError(QStringLiteral("A(z) %1 tábla szerkesztés alatt áll; a(z) %2 művelet előtt mentse vagy "
                                     "vesse el a változásokat.")
                          .arg(m_table, QString::fromUtf8(what)));
}

// The map holds lower-case names, so lookups ignore case. It is rebuilt by open(), and -1 means an
// unknown field.
int Table::fieldIndex(const QString& name) const
{
    return m_fieldPos.value(name.toLower(), -1);
}

FieldInfo Table::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(name, m_table));
    return m_fields[i];
}

// The filter counts only while m_filtered is set and its text is not blank. It is translated into
// the connection's own SQL dialect.
QString Table::whereClause() const
{
    if (!m_filtered || m_filter.trimmed().isEmpty())
        return QString();
    return QStringLiteral(" WHERE (%1)").arg(Database::translate(m_connection, m_filter));
}

// rowid is always the last sort term, so rows with equal values keep one fixed order. This lets
// m_keys and locate()'s LIMIT 1 agree. For order {Name} on the server, with Name not a key field,
// this gives ORDER BY "Name" NULLS FIRST, rowid.
QString Table::orderClause() const
{
    QStringList parts;
    // SQLite puts empty values first; the server's indexes are made so too, but not its keys, which
    // are never empty.
    const bool server = Database::isServer(m_connection);
    for (const QString& f : m_orderFields)
        parts.append(quoted(f) + (server && !m_keyFields.contains(f, Qt::CaseInsensitive)
                                      ? QStringLiteral(" NULLS FIRST")
                                      : QString()));
    parts.append(QStringLiteral("rowid"));
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// rowid comes first, then the stored fields in m_fields order, so fetchRows reads field i at
// column i+1. Calculated fields are never selected.
QString Table::selectList() const
{
    QStringList cols{QStringLiteral("rowid")};
    for (int i = 0; i < m_storedCount; ++i)
        cols.append(quoted(m_fields[i].name));
    return cols.join(QStringLiteral(", "));
}

// With no field definitions, every column is bound. Otherwise each wanted field must exist with
// the same type and is bound in the order of m_fieldDefs, keeping the wanted name's spelling.
// Stored fields come first and calculated ones after, with m_storedCount marking the boundary.
void Table::open()
{
    if (isActive())
        return;
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Nincs megadva a megnyitandó tábla."));
    const QList<FieldInfo> actual = Database::fields(m_connection, m_table);
    QList<FieldInfo> bound;
    if (m_fieldDefs.isEmpty()) {
        bound = actual;
    } else {
        for (const FieldInfo& want : m_fieldDefs) {
            const auto it = std::find_if(actual.begin(), actual.end(), [&](const FieldInfo& f) {
                return f.name.compare(want.name, Qt::CaseInsensitive) == 0;
            });
            if (it == actual.end())
                throw DbError(
                    QStringLiteral("A(z) %1 táblából hiányzik a(z) „%2” mező.").arg(m_table, want.name));
            if (it->type != want.type)
                throw DbError(
                    QStringLiteral("A(z) %1 tábla „%2” mezőjének típusa nem megfelelő: %3 (elvárt: %4).")
                        .arg(m_table, want.name, fieldTypeText(it->type, it->size),
                             fieldTypeText(want.type, want.size)));
            FieldInfo f = *it;
            f.name = want.name;
            bound.append(f);
        }
    }
    m_fields = bound;
    m_storedCount = static_cast<int>(bound.size());
    m_fields.append(m_calcDefs);
    m_fieldPos.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldPos.insert(m_fields[i].name.toLower(), i);
    const QStringList key = Database::primaryKey(m_connection, m_table);
    m_keyFields = key;
    // The primary key is the default order only when neither setIndexName() nor
    // setIndexFieldNames() chose one before opening.
    if (m_orderFields.isEmpty() && m_indexName.isEmpty())
        m_orderFields = key;
    m_state = State::Browse;
    m_cache.clear();
    m_keySets.clear();
    m_keysDirty = true;
    m_pendingRowId = -1;
    m_eof = false;
    // The rows are read when first needed: a cursor used only to locate never reads them all.
    notifyReset();
}

// Any refused change is dropped. The signals go out directly, without waiting for beginUpdate()
// batching.
void Table::close()
{
    if (!isActive())
        return;
    m_state = State::Inactive;
    dropRefused();
    m_keys.clear();
    m_keySets.clear();
    m_cache.clear();
    m_buffer.clear();
    m_cur = -1;
    m_keysDirty = true;
    emit stateChanged();
    emit rowsReset();
}

// beginUpdate() and endUpdate() nest. Only the outermost endUpdate() sends the signals held back
// in between.
void Table::beginUpdate()
{
    ++m_updateDepth;
}

void Table::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        // A held-back reset already includes the scroll signals, so a pending scroll is dropped
        // with it.
        if (m_resetPending) {
            m_resetPending = false;
            m_scrollPending = false;
            emit rowsReset();
            emit afterScroll();
            emit currentValuesChanged();
        } else if (m_scrollPending) {
            m_scrollPending = false;
            emit afterScroll();
            emit currentValuesChanged();
        }
    }
}

// Inside beginUpdate() this only records the reset, to be sent by the last endUpdate().
void Table::notifyReset()
{
    if (m_updateDepth > 0) {
        m_resetPending = true;
        return;
    }
    emit rowsReset();
    emit afterScroll();
    emit currentValuesChanged();
}

// The keys are read again at next use. Clearing the pending row sends the cursor to the first row
// of the new result.
void Table::markDirty()
{
    m_keysDirty = true;
    m_pendingRowId = -1;
    m_eof = false;
    notifyReset();
}

// Changing the text while filtering is off keeps the current rows; the text only matters once
// setFiltered(true) is called.
void Table::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    if (isActive())
        requireBrowse("szűrés");
    m_filter = filter;
    if (isActive() && m_filtered)
        markDirty();
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        requireBrowse("szűrés");
    m_filtered = on;
    // Turning filtering on or off with a blank filter text changes no rows, so nothing is
    // reloaded.
    if (isActive() && !m_filter.trimmed().isEmpty())
        markDirty();
}

// An empty name stands for the primary key. Other names are matched ignoring case against the
// table's indexes, and a missing index throws.
QStringList Table::indexFields(const QString& indexName) const
{
    if (indexName.isEmpty())
        return Database::primaryKey(m_connection, m_table);
    for (const IndexInfo& ix : Database::indexes(m_connection, m_table))
        if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return ix.fields;
    throw DbError(QStringLiteral("A(z) %1 tábla „%2” indexe hiányzik. Futtassa az adatbázis karbantartót "
                                 "(Lerovani_Upd, Karbantartás).")
                      .arg(m_table, indexName));
}

void Table::setIndexName(const QString& indexName)
{
    if (isActive())
        requireBrowse("rendezés");
    const QStringList fields = indexFields(indexName);
    // Choosing the same index again with unchanged fields keeps the current keys and position.
    if (indexName == m_indexName && fields == m_orderFields)
        return;
    // The current row is carried to the new order by its id. If the keys are already stale, the id
    // still waiting is passed on, so no keys are read just to learn it.
    const qint64 keep = !isActive() ? -1 : (m_keysDirty ? m_pendingRowId : currentRowId());
    m_indexName = indexName;
    m_orderFields = fields;
    if (isActive()) {
        // markDirty() clears m_pendingRowId, so the kept id is set again afterwards.
        markDirty();
        m_pendingRowId = keep;
    }
}

void Table::setIndexFieldNames(const QString& fields)
{
    if (isActive())
        requireBrowse("rendezés");
    m_indexName.clear();
    // Field names are separated by ';'. "Name; City;" becomes {Name, City}, because blanks are
    // skipped and each name is trimmed. Unlike setIndexName() there is no early return, so the
    // rows are always reloaded.
    m_orderFields = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& f : m_orderFields)
        f = f.trimmed();
    if (isActive())
        markDirty();
}

// Changes made through this connection and commits of any other: while both stand still, the
// rows of every filter and order are what they were.
std::pair<qint64, qint64> Table::changeStamp() const
{
    const QSqlDatabase db = Database::handle(m_connection);
    if (Database::isServer(m_connection)) {
        // The server's snapshot moves on with every write transaction that starts or ends anywhere.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT pg_current_snapshot()::text")) || !q.next())
            return {-1, -1};
        // Only the first half of the stamp changes on the server; the second is always 0 there.
        return {qint64(qHash(q.value(0).toString())), 0};
    }
    // On SQLite the driver handle is a QVariant holding sqlite3*, checked by its type name. A
    // stamp of {-1,-1} means unknown, and ensureKeys never reuses saved keys then.
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return {-1, -1};
    sqlite3* raw = *static_cast<sqlite3* const*>(h.constData());
    QSqlQuery q(db);
    if (!raw || !q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return {-1, -1};
    return {sqlite3_total_changes64(raw), q.value(0).toLongLong()};
}

// This is const but fills the mutable key state, so reading methods can load rows lazily. It does
// nothing while the keys are fresh or the table is closed.
void Table::ensureKeys() const
{
    if (!m_keysDirty || !isActive())
        return;
    const QString sql =
        QStringLiteral("SELECT rowid FROM %1%2%3").arg(quoted(m_table), whereClause(), orderClause());
    const std::pair<qint64, qint64> stamp = changeStamp();
    // Going back to a view or an order seen before reads nothing when nothing has changed since.
    const auto saved = std::find_if(m_keySets.begin(), m_keySets.end(),
                                    [&](const KeySet& k) { return k.sql == sql && k.stamp == stamp; });
    // A match moves to the end of m_keySets, so the list stays ordered from least to most recently
    // used.
    if (saved != m_keySets.end() && stamp.first >= 0) {
        KeySet hit = std::move(*saved);
        m_keySets.erase(saved);
        m_keys = hit.keys;
        m_keySets.append(std::move(hit));
    } else {
        QSqlQuery q(Database::handle(m_connection));
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw DbError(Database::errorText(q.lastError(), m_connection));
        m_keys.clear();
        while (q.next())
            m_keys.append(q.value(0).toLongLong());
        m_keys.squeeze();
        // After a real read, any set with a different stamp may show outdated rows and is removed.
        // Only sets from the current state of the data stay.
        m_keySets.removeIf([&](const KeySet& k) { return k.stamp != stamp; });
        if (stamp.first >= 0)
            m_keySets.append({sql, stamp, m_keys});
        qsizetype kept = 0;
        for (const KeySet& k : m_keySets)
            kept += k.keys.size();
        // Oldest sets are dropped until the total fits the limit. The newest set stays even if it
        // alone is larger.
        while (kept > kKeySetLimit && m_keySets.size() > 1) {
            kept -= m_keySets.first().keys.size();
            m_keySets.removeFirst();
        }
    }
    m_keysDirty = false;
    // The cursor goes back to the row waiting in m_pendingRowId when it is still in the result.
    // Otherwise it goes to the first row, or -1 when there are no rows.
    int cur = m_keys.isEmpty() ? -1 : 0;
    if (m_pendingRowId >= 0) {
        const int at = positionOf(m_pendingRowId);
        if (at >= 0)
            cur = at;
    }
    m_pendingRowId = -1;
    m_cur = cur;
}

// A scan of the keys costs less than keeping a second table of positions up to date; it is
// needed only when the current row is set by its id.
int Table::positionOf(qint64 rowId) const
{
    const auto it = std::find(m_keys.cbegin(), m_keys.cend(), rowId);
    return it == m_keys.cend() ? -1 : static_cast<int>(it - m_keys.cbegin());
}

int Table::recordCount() const
{
    if (!isActive())
        return 0;
    ensureKeys();
    return static_cast<int>(m_keys.size());
}

int Table::currentIndex() const
{
    if (!isActive())
        return -1;
    ensureKeys();
    return m_cur;
}

int Table::recNo() const
{
    return currentIndex() + 1;
}

// While the keys are stale, a waiting row id is returned without reading them.
qint64 Table::currentRowId() const
{
    if (m_keysDirty && m_pendingRowId >= 0)
        return m_pendingRowId;
    ensureKeys();
    return m_cur >= 0 && m_cur < m_keys.size() ? m_keys[m_cur] : -1;
}

// With fresh keys, an id not in m_keys leaves the cursor where it was, but the scroll signals are
// still sent.
void Table::setCurrentRowId(qint64 rowId)
{
    if (m_keysDirty) {
        m_pendingRowId = rowId;
    } else {
        if (const int at = positionOf(rowId); at >= 0)
            m_cur = at;
    }
    if (m_updateDepth > 0) {
        m_scrollPending = true;
        return;
    }
    emit afterScroll();
    emit currentValuesChanged();
}

// An index past the end sets m_eof and stays on the last row. With 10 rows, moveTo(10) gives m_eof
// true and m_cur 9. A negative index goes to row 0 without setting m_eof.
void Table::moveTo(int index)
{
    requireBrowse("léptetés");
    ensureKeys();
    if (m_keys.isEmpty()) {
        m_eof = true;
        return;
    }
    m_eof = index >= m_keys.size();
    const int target = std::clamp(index, 0, static_cast<int>(m_keys.size()) - 1);
    // No signals are sent when the row does not change, for example prior() on the first row.
    if (target == m_cur)
        return;
    m_cur = target;
    if (m_updateDepth > 0) {
        m_scrollPending = true;
        return;
    }
    emit afterScroll();
    emit currentValuesChanged();
}

void Table::first()
{
    moveTo(0);
}
void Table::last()
{
    moveTo(recordCount() - 1);
}
void Table::next()
{
    moveTo(currentIndex() + 1);
}
void Table::prior()
{
    moveTo(std::max(0, currentIndex() - 1));
}

// The ids are integers formatted by QString::number, so they are placed in the IN list directly. A
// row deleted meanwhile simply comes back with no result and stays out of the cache.
void Table::fetchRows(const QVector<qint64>& ids) const
{
    if (ids.isEmpty())
        return;
    // The cache is emptied before inserting, so the page being fetched is always kept.
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    QStringList list;
    list.reserve(ids.size());
    for (qint64 id : ids)
        list.append(QString::number(id));
    QSqlQuery q =
        Database::exec(m_connection, QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)")
                                         .arg(selectList(), quoted(m_table), list.join(QLatin1Char(','))));
    QVector<QVariant> stored(m_storedCount);
    while (q.next()) {
        for (int i = 0; i < m_storedCount; ++i)
            stored[i] = q.value(i + 1);
        m_cache.insert(q.value(0).toLongLong(), convertRow(stored));
    }
}

// Calculated positions start as invalid values; applyCalc() fills them from the converted stored
// values.
QVector<QVariant> Table::convertRow(const QVector<QVariant>& stored) const
{
    QVector<QVariant> row(m_fields.size());
    for (int i = 0; i < m_storedCount; ++i)
        row[i] = fromStorage(m_fields[i].type, stored[i]);
    applyCalc(row);
    return row;
}

// The callback runs only when one is set and calculated fields were defined. It gets a RowRef onto
// this very vector.
void Table::applyCalc(QVector<QVariant>& row) const
{
    if (m_calcFields && !m_calcDefs.isEmpty())
        m_calcFields(RowRef(this, &row));
}

// Fetches just this one row on a miss. Returns null when the row no longer exists, and callers
// treat that as deleted.
const QVector<QVariant>* Table::rowById(qint64 rowId) const
{
    auto it = m_cache.constFind(rowId);
    if (it == m_cache.cend()) {
        fetchRows({rowId});
        it = m_cache.constFind(rowId);
        if (it == m_cache.cend())
            return nullptr;
    }
    return &it.value();
}

// Callers must run ensureKeys() first, since m_keys is used as it stands. An index out of range,
// or a row gone from the table, returns the shared empty vector.
const QVector<QVariant>& Table::rowValues(int index) const
{
    static const QVector<QVariant> empty;
    if (index < 0 || index >= m_keys.size())
        return empty;
    const qint64 id = m_keys[index];
    auto it = m_cache.constFind(id);
    if (it == m_cache.cend()) {
        QVector<qint64> ids;
        const int from = std::max(0, index - kPageBefore);
        const int to = std::min(static_cast<int>(m_keys.size()), index + kPageAfter);
        for (int i = from; i < to; ++i)
            if (!m_cache.contains(m_keys[i]))
                ids.append(m_keys[i]);
        fetchRows(ids);
        it = m_cache.constFind(id);
        if (it == m_cache.cend())
            return empty;
    }
    return it.value();
}

QVariant Table::valueAt(int row, int fieldIndex) const
{
    if (!isActive())
        return QVariant();
    ensureKeys();
    const QVector<QVariant>& r = rowValues(row);
    return fieldIndex >= 0 && fieldIndex < r.size() ? r[fieldIndex] : QVariant();
}

qint64 Table::rowIdAt(int row) const
{
    ensureKeys();
    return row >= 0 && row < m_keys.size() ? m_keys[row] : -1;
}

// During an edit the buffer is read, so unsaved values and recalculated fields are seen. In Browse
// the current row comes from the cache.
QVariant Table::value(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(fieldName, m_table));
    if (isEditing())
        return m_buffer.value(i);
    if (!isActive())
        return QVariant();
    const qint64 id = currentRowId();
    if (id < 0)
        return QVariant();
    const QVector<QVariant>* r = rowById(id);
    return r && i < r->size() ? r->at(i) : QVariant();
}

bool Table::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

void Table::setValue(const QString& fieldName, const QVariant& v)
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        throw DbError(QStringLiteral("A(z) %1 mező nem található a(z) %2 táblában.").arg(fieldName, m_table));
    if (!isEditing())
        throw DbError(QStringLiteral("A(z) %1 tábla nincs szerkesztési állapotban.").arg(m_table));
    const FieldInfo& f = m_fields[i];
    QVariant converted;
    // A calculated field keeps the value as given and is not marked modified, so post() never
    // writes it.
    if (f.calculated) {
        converted = v;
    } else if (f.type == FieldType::String) {
        // Kept whole until the save cuts it, so a refused save loses nothing that was typed.
        converted = (!v.isValid() || v.isNull()) ? QVariant() : QVariant(v.toString());
    } else {
        // Other types go through toStorage and back, so the buffer holds what would be saved;
        // toStorage may throw on a value it cannot convert.
        converted = fromStorage(f.type, toStorage(f.type, f.size, v));
    }
    m_buffer[i] = converted;
    if (!f.calculated)
        m_modified[i] = true;
    // Calculated fields are recomputed after each change, so they always follow the buffer.
    applyCalc(m_buffer);
    emit currentValuesChanged();
}

// The index the cursor had before the insert is kept. post() returns there if the new row is not
// in the current view.
void Table::insert()
{
    requireBrowse("új sor");
    dropRefused();
    m_beforeInsertIndex = currentIndex();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_modified = QVector<bool>(m_fields.size(), false);
    m_editRowId = -1;
    applyCalc(m_buffer);
    m_state = State::Insert;
    emit stateChanged();
    emit currentValuesChanged();
}

// The buffer starts as a copy of the cached row. post() later writes only the fields setValue()
// marked modified.
void Table::edit()
{
    requireBrowse("szerkesztés");
    const qint64 id = currentRowId();
    if (id < 0)
        throw DbError(QStringLiteral("Nincs kiválasztott sor a(z) %1 táblában.").arg(m_table));
    const QVector<QVariant>* r = rowById(id);
    if (!r)
        throw DbError(QStringLiteral("A kiválasztott sort időközben törölték."));
    dropRefused();
    m_buffer = *r;
    m_modified = QVector<bool>(m_fields.size(), false);
    m_editRowId = id;
    m_state = State::Edit;
    emit stateChanged();
}

void Table::post()
{
    requireActive();
    if (!isEditing())
        return;
    // The hooks may change the buffer (a new key, say); a retry starts from what was typed.
    Change change{m_state, m_buffer, m_modified, m_editRowId, m_beforeInsertIndex};
    qint64 rowId = m_editRowId;
    try {
        Database::begin(m_connection);
    } catch (...) {
        refuse(std::move(change));
        throw;
    }
    try {
        if (m_beforePost)
            m_beforePost();
        QStringList cols;
        QVariantList values;
        const bool server = Database::isServer(m_connection);
        // SQLite numbers a row whose single integer key is left empty one above the largest; on the
        // server the program does, under the write turn begin() took.
        const int key = m_keyFields.size() == 1 ? fieldIndex(m_keyFields.first()) : -1;
        const bool numberKey = server && m_state == State::Insert && key >= 0 && key < m_storedCount &&
                               m_fields[key].type == FieldType::Integer;
        bool numberedByHand = false;
        for (int i = 0; i < m_storedCount; ++i) {
            const bool serverKey = numberKey && i == key;
            // An insert writes every field that was set or is not null, plus a server-numbered
            // key. An edit writes only modified fields.
            const bool include = m_state == State::Insert
                                     ? (m_modified[i] || !m_buffer[i].isNull() || serverKey)
                                     : m_modified[i];
            if (!include)
                continue;
            QVariant value = toStorage(m_fields[i].type, m_fields[i].size, m_buffer[i]);
            // On the server an empty AutoInc field is left out, so the server numbers it. A value
            // given by hand is written and marks the counter for moving on.
            if (server && m_state == State::Insert && m_fields[i].type == FieldType::AutoInc) {
                if (value.isNull())
                    continue;
                numberedByHand = true;
            }
            // With 41 as the largest key the new row gets 42. On an empty table COALESCE gives 0,
            // so 1.
            if (serverKey && value.isNull())
                value =
                    Database::scalar(m_connection, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                                       .arg(quoted(m_fields[i].name), quoted(m_table)));
            cols.append(quoted(m_fields[i].name));
            values.append(value);
        }
        QSqlQuery q(Database::handle(m_connection));
        QString sql;
        if (m_state == State::Insert) {
            // An insert with no columns to write uses the table's defaults for every field.
            if (cols.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table));
            } else {
                QStringList marks(cols.size(), QStringLiteral("?"));
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(m_table), cols.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", ")));
            }
            // The server reports the new rowid through RETURNING; SQLite gives it through
            // lastInsertId().
            if (server)
                sql += QStringLiteral(" RETURNING rowid");
        } else if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols)
                sets.append(c + QStringLiteral(" = ?"));
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(quoted(m_table), sets.join(QStringLiteral(", ")));
            values.append(rowId);
        }
        if (!sql.isEmpty()) {
            if (!q.prepare(sql))
                throw DbError(Database::errorText(q.lastError(), m_connection));
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                throw DbError(Database::errorText(q.lastError(), m_connection));
            if (m_state == State::Insert)
                rowId = server ? (q.next() ? q.value(0).toLongLong() : -1) : q.lastInsertId().toLongLong();
            else if (q.numRowsAffected() == 0)
                throw DbError(
                    QStringLiteral("A sort időközben egy másik program törölte; a változás nem menthető."));
        }
        // A number given by hand leaves the server's own counter behind it; it is moved past it.
        if (numberedByHand)
            Database::moveNumberingPastKeys(m_connection, m_table);
        Database::commit(m_connection);
    } catch (...) {
        Database::rollback(m_connection);
        refuse(std::move(change));
        throw;
    }
    dropRefused();
    m_state = State::Browse;
    m_buffer.clear();
    // The saved row is removed from the cache so its stored form is read again. The keys are
    // reloaded with it as the row to return to.
    m_cache.remove(rowId);
    m_keysDirty = true;
    m_pendingRowId = rowId;
    ensureKeys();
    // When the saved row is not in the current view, for instance because the filter excludes it,
    // the cursor returns to the index it had before, limited to the new last row.
    if (m_cur >= 0 && m_keys[m_cur] != rowId && m_beforeInsertIndex >= 0)
        m_cur = std::min(m_beforeInsertIndex, static_cast<int>(m_keys.size()) - 1);
    emit stateChanged();
    notifyReset();
    if (m_afterPost)
        m_afterPost();
}

// The table goes back to Browse with the failed change kept, so navigation works and the change
// can still be resumed.
void Table::refuse(Change&& change)
{
    m_state = State::Browse;
    m_buffer.clear();
    m_modified.clear();
    m_refused = std::move(change);
    emit stateChanged();
    emit currentValuesChanged();
}

// Succeeds only when the kept change was an edit or an insert and the table is browsing. The
// snapshot is moved back into the edit state.
bool Table::resumeRefused()
{
    if ((m_refused.state != State::Edit && m_refused.state != State::Insert) || m_state != State::Browse)
        return false;
    m_state = m_refused.state;
    m_buffer = std::move(m_refused.buffer);
    m_modified = std::move(m_refused.modified);
    m_editRowId = m_refused.editRowId;
    m_beforeInsertIndex = m_refused.beforeInsertIndex;
    dropRefused();
    emit stateChanged();
    emit currentValuesChanged();
    return true;
}

// Any refused change is dropped even when nothing is being edited.
void Table::cancel()
{
    dropRefused();
    if (!isEditing())
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_modified.clear();
    emit stateChanged();
    emit currentValuesChanged();
}

// With no current row nothing is deleted. The delete runs in its own transaction, and a failure
// throws before the local state changes.
void Table::remove()
{
    requireBrowse("törlés");
    const qint64 id = currentRowId();
    if (id < 0)
        return;
    Database::inTransaction(m_connection, [&] {
        QSqlQuery q(Database::handle(m_connection));
        if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table))))
            throw DbError(Database::errorText(q.lastError(), m_connection));
        q.addBindValue(id);
        if (!q.exec())
            throw DbError(Database::errorText(q.lastError(), m_connection));
    });
    // The key list is not read again; the deleted id is removed in place. The cursor stays at the
    // same index, or moves to the new last row.
    const int at = currentIndex();
    m_cache.remove(id);
    m_keys.removeAt(at);
    m_cur = m_keys.isEmpty() ? -1 : std::min(at, static_cast<int>(m_keys.size()) - 1);
    notifyReset();
}

// The cache and all saved key sets are dropped, so every row and key is read fresh. The current
// row is kept by its id.
void Table::refresh()
{
    requireBrowse("frissítés");
    const qint64 keep = currentRowId();
    m_cache.clear();
    m_keySets.clear();
    m_keysDirty = true;
    m_pendingRowId = keep;
    notifyReset();
}

bool Table::locate(const QString& fieldName, const QVariant& value, LocateOptions options)
{
    requireBrowse("keresés");
    const FieldInfo f = field(fieldName);
    // Calculated fields exist only in memory and cannot be searched in SQL, so locate() returns
    // false for them.
    if (f.calculated)
        return false;
    const QString col = quoted(f.name);
    QString cond;
    QVariantList binds;
    const bool null = !value.isValid() || value.isNull();
    if (null) {
        cond = col + QStringLiteral(" IS NULL");
    } else if (isTextType(f.type)) {
        const QString text = value.toString();
        if (options.partialKey) {
            // When the field is the last of the order, the rows from the search text on are the index's
            // own range, so the walk starts there.
            const bool leading =
                !m_orderFields.isEmpty() && m_orderFields.last().compare(f.name, Qt::CaseInsensitive) == 0;
            // The bind order follows the placeholders: the lower bound comes first when it is
            // used, then the search text appended after this branch.
            if (options.caseInsensitive) {
                // Walking the index from the search text on finds the first match quickly.
                cond = (leading && f.type == FieldType::String ? col + QStringLiteral(" >= ? AND ")
                                                               : QString()) +
                       QStringLiteral("lower(substr(%1, 1, %2)) = lower(?)").arg(col).arg(text.size());
                if (leading && f.type == FieldType::String)
                    binds.append(text);
            } else {
                // A partial key compares the first characters of the field with the search text.
                // For "Kov" this gives substr(col, 1, 3) = ?.
                cond = QStringLiteral("substr(%1, 1, %2) = ?").arg(col).arg(text.size());
            }
        } else {
            cond = options.caseInsensitive ? QStringLiteral("lower(%1) = lower(?)").arg(col)
                                           : col + QStringLiteral(" = ? COLLATE BINARY");
        }
        binds.append(text);
    } else {
        QVariant stored;
        try {
            // A value that cannot be converted to the field's stored form cannot match any row, so
            // locate() returns false.
            stored = toStorage(f.type, f.size, value);
        } catch (const DbError&) {
            return false;
        }
        if (!stored.isValid())
            return false;
        cond = col + QStringLiteral(" = ?");
        binds.append(stored);
    }
    const QString where = whereClause();
    // The search is ANDed with the active filter and sorted like the cursor, so LIMIT 1 finds the
    // first match in the cursor's own order.
    const QString sql =
        QStringLiteral("SELECT rowid FROM %1%2%3%4 LIMIT 1")
            .arg(quoted(m_table),
                 where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND "), cond,
                 orderClause());
    QSqlQuery q(Database::handle(m_connection));
    if (!q.prepare(Database::translate(m_connection, sql)))
        throw DbError(Database::errorText(q.lastError(), m_connection));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError(), m_connection));
    if (!q.next())
        return false;
    const qint64 id = q.value(0).toLongLong();
    // With fresh keys, a match outside m_keys is rejected. With stale keys the id waits in
    // m_pendingRowId until the next ensureKeys().
    if (!m_keysDirty && positionOf(id) < 0)
        return false;
    setCurrentRowId(id);
    return true;
}

} // namespace Engine
