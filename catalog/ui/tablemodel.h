#pragma once

#include "catalog/core/kinds.h"
#include "engine/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

// Read-only grid model over a Table; rows are fetched only when a view paints them.
// A read that failed while the grid was painting or following the cursor (typically a server that
// went away): no window may open there, so the message waits for the event loop, one at a time.
void ReportReadFailure(const QString& message);

class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FieldValueRole = Qt::UserRole + 1; // the raw value, unformatted

    TableModel(Engine::Table* table, const QList<Core::Column>& columns, QObject* parent = nullptr);

    const QList<Core::Column>& columns() const { return m_columns; }
    Engine::Table* table() const { return m_table; }
    QString columnField(int column) const;
    QColor columnColor(int column) const;
    void setColumnColor(int column, const QColor& color); // invalid colour: the normal background
    void setColumnTitle(int column, const QString& title);
    // Several views over one table: only the one on screen follows it. A sleeping model shows
    // no rows, so a change of the table costs nothing in the views that are hidden.
    void setSleeping(bool sleeping);
    bool sleeping() const { return m_sleeping; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<Engine::Table> m_table;
    QList<Core::Column> m_columns;
    QList<int> m_fieldIndex;
    QList<QColor> m_colors;
    bool m_sleeping = false;
    void resolveFields();
};
