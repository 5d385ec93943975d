#pragma once

#include "catalog/ui/tablemodel.h"
#include "engine/fieldtypes.h"

#include <QSqlQueryModel>

class QSqlQuery;

// The result of a query of the free SQL window. Rows are fetched as the grid needs them, so a
// result of any size shows its first rows at once. Values are shown as the catalogue shows them.
class SqlQueryResult : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit SqlQueryResult(QObject* parent = nullptr);

    // connection: the query's, so that a server's columns get the types declared for them.
    void open(QSqlQuery&& query, const QString& connection = QString());
    void close();
    bool isOpen() const { return m_open; }

    // Field names and types as the statement declares them; Unknown for computed columns.
    const QList<Engine::FieldInfo>& fields() const { return m_fields; }
    // Fetches every remaining row (for an export) and gives the number of rows.
    int fetchAll();
    // The program's value (QDate, bool, double ...) of a cell; fetches up to row when needed.
    QVariant value(int row, int column);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QVariant converted(int column, const QVariant& raw) const;
    QList<Engine::FieldInfo> m_fields;
    bool m_open = false;
};

// The table mode's grid model: every field of the table; a changed cell is posted into the table
// at once. A change the database refuses stays in the row, shown as typed, until it is posted
// again, cancelled, or the user leaves the table.
class SqlTableModel : public TableModel
{
    Q_OBJECT

public:
    explicit SqlTableModel(Engine::Table* table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Posts a change kept after a refusal; false (and refused() told) when it is refused again.
    bool postPending();
    void cancelPending();
    bool hasPending() const;

signals:
    void refused(const QString& message);

private:
    static QList<Core::Column> columnsOf(const Engine::Table* table);
    bool editingRow(int row) const;
};
