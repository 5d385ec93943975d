/*
 * A read-only, single-row table view that keeps its current row in step with an Engine::Table
 * cursor. setTable wraps the table in a TableModel; the table's afterScroll and the model's reset
 * both run followTable, which moves the selection to the cursor row, while currentChanged moves
 * the cursor when the user picks a row. m_syncing is set around each direction so one side's
 * change does not bounce back through the other.
 */
#include "catalog/ui/dbgrid.h"

#include "catalog/ui/tablemodel.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The row indicator at the left: a dark arrow head on the current row.
class RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The base class paints the plain section first; the arrow is drawn over it only on the
        // current row of the owning view.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
        if (!view || !view->currentIndex().isValid() || view->currentIndex().row() != logicalIndex)
            return;
        // Half the row height or 90% of the header width, whichever is smaller; with the 12-pixel
        // header and a 20-pixel row that is min(10, 10.8) = 10.
        const double h = std::min(rect.height() * 0.5, rect.width() * 0.9);
        const QPointF c = QRectF(rect).center();
        QPainterPath arrow;
        arrow.moveTo(c.x() - h * 0.35, c.y() - h / 2);
        arrow.lineTo(c.x() + h * 0.45, c.y());
        arrow.lineTo(c.x() - h * 0.35, c.y() + h / 2);
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The base class leaves a clip behind that would hide the mark; the section is ours to paint.
        painter->setClipRect(rect, Qt::ReplaceClip);
        painter->fillPath(arrow, QColor(0, 0, 0));
        painter->restore();
    }
};

} // namespace

int DBGrid::rowHeightFor(const QFont& font)
{
    const QFontMetrics fm(font);
    // At least 4 pixels of room, or a third of the text height when that is larger; a 15-pixel
    // text height gives 15 + 5 = 20.
    return fm.height() + std::max(4, fm.height() / 3);
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setAlternatingRowColors(false);
    // The header is parented to the grid so that paintSection finds the view through
    // parentWidget().
    setVerticalHeader(new RowIndicator(this));
    verticalHeader()->setDefaultSectionSize(rowHeightFor(font()));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The selected row stays visible when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
}

void DBGrid::setTable(Engine::Table* table, const QList<Core::Column>& columns)
{
    m_table = table;
    auto* old = m_model;
    m_model = new TableModel(table, columns, this);
    setModel(m_model);
    // The old model is deleted only after the view holds the new one, so the view never refers to
    // a freed model.
    delete old;
    connect(table, &Engine::Table::afterScroll, this, &DBGrid::followTable);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::followTable);
    followTable();
}

int DBGrid::columnOfField(const QString& field) const
{
    if (!m_model)
        return -1;
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (m_model->columns()[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DBGrid::followTable()
{
    if (!m_table || !m_model || m_model->sleeping() || m_syncing || !m_table->isActive())
        return;
    // A failed read is reported and leaves row at -1, which clears the selection.
    int row = -1;
    try {
        row = m_table->currentIndex();
    } catch (const Engine::DbError& e) {
        ReportReadFailure(e.message());
    }
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex cur = currentIndex();
        // Keeps the column of the current cell, so following the table does not send the cursor
        // back to column 0.
        const QModelIndex target = m_model->index(row, cur.isValid() ? cur.column() : 0);
        selectionModel()->setCurrentIndex(target,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The row indicator moves with the current row.
    verticalHeader()->viewport()->update();
    // A row change is not pushed to the table while it is being edited, nor while the grid itself
    // is following the table.
    if (m_syncing || !m_table || !current.isValid() || !m_table->isActive() || m_table->isEditing())
        return;
    m_syncing = true;
    try {
        if (current.row() != m_table->currentIndex())
            m_table->moveTo(current.row());
    } catch (const Engine::DbError& e) {
        ReportReadFailure(e.message());
    }
    m_syncing = false;
}

void DBGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Rows follow the font, so that larger text does not touch the grid lines.
    if (e->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(rowHeightFor(font()));
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    // A key handler that returns true has taken the key; otherwise normal table-view navigation
    // runs.
    if (m_keyHandler && m_keyHandler(e))
        return;
    QTableView::keyPressEvent(e);
}
