/*
 * Shows the rows of an Engine::Table as a read-only grid model, with one model column per
 * configured column, formatted for display. resolveFields turns each column's field name into the
 * table's field index. It reruns when the table resets or the model wakes, because the indexes are
 * only known while the table is active. A sleeping model reports no rows and ignores the table's
 * signals, and a change of sleep state resets the views. Exceptions thrown by the table become
 * empty results and go to ReportReadFailure, which shows them later from the event loop and holds
 * back repeats.
 */
#include "catalog/ui/tablemodel.h"

#include "catalog/core/displaytext.h"
#include "common/messages.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>

TableModel::TableModel(Engine::Table* table, const QList<Core::Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(columns), m_colors(columns.size())
{
    // Every column starts with an invalid colour, meaning the normal background. Fields are
    // resolved at once so that the first paint finds them.
    resolveFields();
    connect(table, &Engine::Table::rowsReset, this, [this] {
        // A sleeping model has no rows to reset. setSleeping(false) resolves the fields again and
        // resets the views itself.
        if (m_sleeping)
            return;
        beginResetModel();
        resolveFields();
        endResetModel();
    });
    connect(table, &Engine::Table::rowDataChanged, this, [this](int row) {
        if (!m_sleeping)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TableModel::setSleeping(bool sleeping)
{
    if (sleeping == m_sleeping)
        return;
    // rowCount jumps between 0 and the table's count here, so the views need a full reset rather
    // than row signals.
    beginResetModel();
    m_sleeping = sleeping;
    resolveFields();
    endResetModel();
}

void TableModel::resolveFields()
{
    m_fieldIndex.clear();
    for (const Core::Column& c : m_columns)
        m_fieldIndex.append(m_table && m_table->isActive() ? m_table->fieldIndex(c.field) : -1);
}

QString TableModel::columnField(int column) const
{
    return m_columns.value(column).field;
}

QColor TableModel::columnColor(int column) const
{
    return m_colors.value(column);
}

void TableModel::setColumnColor(int column, const QColor& color)
{
    if (column < 0 || column >= m_colors.size() || m_colors[column] == color)
        return;
    m_colors[column] = color;
    // Only the background of that one column is announced, and only when the views can see rows.
    if (!m_sleeping && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::BackgroundRole});
}

void TableModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table || m_sleeping)
        return 0;
    // A failing count shows the grid empty instead of letting the exception reach the view.
    try {
        return m_table->recordCount();
    } catch (const Engine::DbError& e) {
        ReportReadFailure(e.message());
        return 0;
    }
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

void ReportReadFailure(const QString& message)
{
    static bool pending = false;
    static QString lastMessage;
    static QElapsedTimer sinceLast;
    // Every repaint of a grid fails again while the server is away; the user hears it once, not in a loop.
    if (pending || (message == lastMessage && sinceLast.isValid() && sinceLast.elapsed() < 30000))
        return;
    // pending holds back every further report while one is queued. A repeat of the message last
    // shown is dropped for 30 seconds, counted from when ShowError returned. E.g. A is shown, and
    // A again 10 s later is dropped, but a different B is shown.
    pending = true;
    // The message is shown from the event loop, after the paint or cursor move that failed has
    // finished.
    QTimer::singleShot(0, qApp, [message] {
        ShowError(message);
        lastMessage = message;
        sinceLast.start();
        pending = false;
    });
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_table || m_sleeping || index.column() >= m_columns.size())
        return QVariant();
    const int fi = m_fieldIndex.value(index.column(), -1);
    // The table is read only for the roles that use the value, so BackgroundRole never touches it.
    auto value = [&]() -> QVariant {
        try {
            return m_table->valueAt(index.row(), fi);
        } catch (const Engine::DbError& e) {
            ReportReadFailure(e.message());
            return QVariant();
        }
    };
    switch (role) {
    case Qt::DisplayRole:
        // The column's format turns the raw value into display text.
        return Core::DisplayText(value(), m_columns[index.column()].format);
    case FieldValueRole:
        return value();
    case Qt::BackgroundRole: {
        const QColor c = m_colors.value(index.column());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // A section beyond the columns gives an empty title.
    if (orientation == Qt::Horizontal)
        return m_columns.value(section).title;
    return QVariant();
}
