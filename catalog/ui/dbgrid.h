#pragma once

#include "catalog/ui/tablemodel.h"

#include <QTableView>

#include <functional>

namespace Engine {
class Table;
}

// Read-only grid over a Table: whole-row selection that stays visible without the focus,
// its current row follows the table's and moves it.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setTable(Engine::Table* table, const QList<Core::Column>& columns);
    Engine::Table* table() const { return m_table; }
    TableModel* tableModel() const { return m_model; }
    int columnOfField(const QString& field) const;

    // Height of a row for text in this font: the line and a little room above and below it.
    static int rowHeightFor(const QFont& font);

    // Called for every key press before the grid handles it; return true to swallow it.
    void setKeyPressHandler(std::function<bool(QKeyEvent*)> handler) { m_keyHandler = std::move(handler); }

signals:
    void titleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* e) override;

private:
    void followTable();
    Engine::Table* m_table = nullptr;
    TableModel* m_model = nullptr;
    std::function<bool(QKeyEvent*)> m_keyHandler;
    bool m_syncing = false;
};
