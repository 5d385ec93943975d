#pragma once

#include "engine/fieldtypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace Engine {
class Table;
}

struct ExportField
{
    QString name;
    QString label; // the field's title: its display label, or its name when it has none
    Engine::FieldType type = Engine::FieldType::Unknown;
};

// What the exports read: the fields and the rows of a dataset, without moving the dataset's
// own cursor, so the window the user works in keeps its current item.
class ExportSource
{
public:
    virtual ~ExportSource() = default;
    virtual QList<ExportField> fields() const = 0;
    virtual int recordCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
};

// A catalogue cursor as export source; konyv's fields get the catalogue's display labels.
class TableSource : public ExportSource
{
public:
    explicit TableSource(const Engine::Table* table);
    QList<ExportField> fields() const override { return m_fields; }
    int recordCount() const override;
    QVariant value(int row, int field) const override;

private:
    const Engine::Table* m_table;
    QList<ExportField> m_fields;
};

// Rows held in memory (query results, tests).
class RowsSource : public ExportSource
{
public:
    RowsSource(const QList<ExportField>& fields, const QList<QVector<QVariant>>& rows)
        : m_fields(fields), m_rows(rows)
    {
    }
    QList<ExportField> fields() const override { return m_fields; }
    int recordCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.value(row).value(field); }

private:
    QList<ExportField> m_fields;
    QList<QVector<QVariant>> m_rows;
};

// Display label of a catalogue field ("sorszám" for sorszam); empty when it has none.
QString CatalogFieldLabel(const QString& field);

// Numbers stand right-aligned, everything else left, as the grids show them.
Qt::Alignment FieldAlignment(Engine::FieldType type);
