/*
 * Supplies the fields and rows of a catalogue table to the exports. The konyv table's fields get
 * display labels, and numeric field types are aligned right.
 */
#include "catalog/export/exportsource.h"

#include "engine/table.h"

QString CatalogFieldLabel(const QString& field)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("sorszam"), QStringLiteral("sorszám")},
        {QStringLiteral("kiado_nev"), QStringLiteral("kiadó")},
    };
    // The field name is lowered before the lookup, so SORSZAM also gets its label.
    return labels.value(field.toLower());
}

Qt::Alignment FieldAlignment(Engine::FieldType type)
{
    switch (type) {
    case Engine::FieldType::Integer:
    case Engine::FieldType::AutoInc:
    case Engine::FieldType::Float:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

TableSource::TableSource(const Engine::Table* table) : m_table(table)
{
    // The .db suffix is dropped so both konyv and KONYV.DB count as the catalogue table.
    QString name = table->tableName().toLower();
    if (name.endsWith(QLatin1String(".db")))
        name.chop(3);
    const bool catalogue = name == QLatin1String("konyv");
    for (const Engine::FieldInfo& f : table->fields()) {
        const QString label = catalogue ? CatalogFieldLabel(f.name) : QString();
        m_fields.append({f.name, label.isEmpty() ? f.name : label, f.type});
    }
}

int TableSource::recordCount() const
{
    // An inactive table reports no rows, so an export of it contains none.
    return m_table->isActive() ? m_table->recordCount() : 0;
}

QVariant TableSource::value(int row, int field) const
{
    return m_table->valueAt(row, field);
}
