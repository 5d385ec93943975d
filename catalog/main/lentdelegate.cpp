/*
 * Picks and paints the colours of catalogue grid cells so that lent items stand out.
 * LentCellColors decides from the row's polcon flag and due date, colorsFor reads those two fields
 * from the grid's table, and paint applies the result through the widget's style.
 */
#include "catalog/main/lentdelegate.h"

#include "catalog/ui/tablemodel.h"
#include "common/folders.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

CellColors LentCellColors(const QVariant& polcon, const QVariant& visszakell, bool selected, bool sortColumn,
                          const QDate& today)
{
    CellColors c;
    // An item on the shelf keeps the grid's colours, while an invalid or null polcon counts as
    // lent.
    if (polcon.isValid() && !polcon.isNull() && polcon.toBool())
        return c;
    // A selected lent cell only gets yellow text, whatever its due date.
    if (selected) {
        c.text = QColor(255, 255, 0);
        return c;
    }
    // The sort column keeps its own background.
    if (!sortColumn)
        c.background = QColor(230, 242, 255);
    const QDate due = visszakell.toDate();
    // A missing due date counts as the earliest date, so it is always overdue.
    if (!due.isValid() || today >= due) {
        c.text = QColor(255, 0, 0);
        if (!sortColumn)
            c.background = QColor(255, 236, 236);
    } else {
        c.text = QColor(0, 0, 255);
    }
    return c;
}

CellColors LentRowDelegate::colorsFor(const QModelIndex& index, bool selected) const
{
    const auto* model = qobject_cast<const TableModel*>(index.model());
    if (!model || !model->table())
        return {};
    const Engine::Table* t = model->table();
    const QVariant polcon = t->valueAt(index.row(), t->fieldIndex(QStringLiteral("polcon")));
    const QVariant due = t->valueAt(index.row(), t->fieldIndex(QStringLiteral("dat_visszakell")));
    // A cell belongs to the sort column when its column colour equals SortColumnColor. The date is
    // read afresh on every paint.
    return LentCellColors(polcon, due, selected, model->columnColor(index.column()) == SortColumnColor(),
                          QDate::currentDate());
}

void LentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const CellColors c = colorsFor(index, selected);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (c.background.isValid())
        opt.backgroundBrush = c.background;
    if (c.text.isValid()) {
        // Setting HighlightedText as well keeps the chosen colour on selected cells.
        opt.palette.setColor(QPalette::Text, c.text);
        opt.palette.setColor(QPalette::HighlightedText, c.text);
    }
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}
