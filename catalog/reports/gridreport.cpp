/*
 * Turns a QTableView into a printable report. gridColumns reads each column's caption, field,
 * screen width, alignment and format in the header's visual order. buildGridReport lays these out
 * proportionally into a page header, a one-row detail band, an optional summary and a footer.
 * ModelRowSource then hands the model's rows to layoutReport by field name. ShowGridReport runs
 * these steps in that order and shows the pages in the preview; a database error raised on the way
 * ends in an error message instead.
 */
#include "catalog/reports/gridreport.h"

#include "catalog/reports/reportview.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/tablemodel.h"
#include "common/messages.h"
#include "engine/dberror.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <cmath>

namespace Reports {

namespace {

// Where the summary total goes when sumField matches no column of the grid. Otherwise
// buildGridReport replaces it with the summed column's x and width.
const QRectF DefaultSumRect(251, 3, 43, 13);

// The comparison ignores case, so "count" or "Count" also select the record counter.
bool isRecordCounter(const QString& sumField)
{
    return sumField.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0;
}

// Rows of a grid's model; values by column field, raw where the model gives them.
class ModelRowSource : public RowSource
{
public:
    // columns and logical must be parallel lists of equal length, as gridColumns and logicalOrder
    // give for the same grid. A field that repeats keeps the last column's index, because
    // QHash::insert replaces.
    ModelRowSource(QAbstractItemModel* model, const QList<GridColumn>& columns, const QList<int>& logical)
        : m_model(model)
    {
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_column.insert(columns[i].field, logical[i]);
    }
    // The row starts at -1, so the first call moves to row 0. A lazily loading model is asked for
    // more rows until the current row exists or nothing is left to fetch, so every row is printed
    // and not only those fetched so far.
    bool next() override
    {
        ++m_row;
        while (m_row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        return m_row < m_model->rowCount();
    }
    // An unknown field gives an invalid QVariant. A TableModel hands over the raw field value
    // through its own role, so formats and sums work on the data; any other model gives its
    // display text.
    QVariant value(const QString& field) const override
    {
        const int c = m_column.value(field, -1);
        if (c < 0)
            return QVariant();
        const QModelIndex i = m_model->index(m_row, c);
        if (qobject_cast<TableModel*>(m_model))
            return i.data(TableModel::FieldValueRole);
        return i.data(Qt::DisplayRole);
    }

private:
    QAbstractItemModel* m_model;
    QHash<QString, int> m_column;
    int m_row = -1;
};

// Logical column indexes in visual order, position 0 first. Columns the user moved come out where
// they now stand, and hidden columns stay in the list.
QList<int> logicalOrder(const QTableView* grid)
{
    QList<int> out;
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        out.append(h->logicalIndex(v));
    return out;
}

} // namespace

ReportDef buildGridReport(const QList<GridColumn>& columns, int gridWidth, const QString& title,
                          const QString& sumField, const QString& appTitle)
{
    const FontSpec base = font("Tahoma", 8);
    FontSpec heading = base;
    heading.italic = true;

    ReportDef def;
    def.title = title;
    def.pageHeader.enabled = true;
    def.pageHeader.height = 63;
    def.pageHeader.items = titleBlock(title, 229, 45);
    def.pageHeader.items.append(line(62.5, 0, PrintWidth, 1, Qt::black));
    def.detail.enabled = true;
    def.detail.height = 13;

    QRectF sumRect = DefaultSumRect;
    double x = 0;
    for (const GridColumn& c : columns) {
        // Each column gets the share of the print width that it has of the grid's screen width: a
        // 100-pixel column of a 500-pixel grid gets round(PrintWidth * 0.2). A zero or negative
        // gridWidth makes every column zero wide instead of dividing by zero.
        const double f = gridWidth > 0 ? double(c.width) / gridWidth : 0.0;
        const double w = std::round(PrintWidth * f);
        def.detail.items.append(fieldItem(QRectF(x, 0, w, 13), c.field, base, c.align, c.format));
        // Only the summed column's x and width are kept; the y of 3 places the total on the
        // summary band's text row.
        if (!sumField.isEmpty() && c.field == sumField)
            sumRect = QRectF(x, 3, w, 13);
        def.pageHeader.items.append(label(QRectF(x, 48, w, 13), c.caption, heading, c.align));
        // x advances by the rounded width plus the 4-unit gap, and the next column starts there.
        x += w + 4;
    }
    def.detail.items.append(line(12.5, 0, PrintWidth, 1, Qt::black));

    // With an empty sumField there is no summary band at all; its height is set either way.
    def.summary.enabled = !sumField.isEmpty();
    def.summary.height = 20;
    if (def.summary.enabled) {
        FontSpec bold = base;
        bold.bold = true;
        def.summary.items = {
            label(QRectF(16, 3, 50, 13), QStringLiteral("Összesen"), base),
            counterItem(QRectF(68, 3, 180, 14), Counter::RecordCount, QStringLiteral("sorok száma: "),
                        font("Tahoma", 9, true)),
            // The record counter totalled record by record would give 1 + 2 + ... + n: the
            // summary shows the number of records instead.
            isRecordCounter(sumField)
                ? counterItem(sumRect, Counter::RecordCount, QString(), bold, Qt::AlignRight)
                : counterItem(sumRect, Counter::Sum, QString(), bold, Qt::AlignRight, sumField),
            line(19.5, 0, PrintWidth, 1, Qt::black)};
    }

    // The footer has three lines of lh each. The first holds the application title and the print
    // time, the second the report title right-aligned, and the third the page number, the maker
    // line and the report code in thirds of the width.
    const FontSpec small = font("Courier New", 6);
    const double lh = 8.5, half = PrintWidth / 2, third = PrintWidth / 3;
    def.pageFooter.enabled = true;
    def.pageFooter.height = 31;
    def.pageFooter.items = {
        line(0.5, 0, PrintWidth, 1, Qt::black),
        label(QRectF(0, 3, half, lh), appTitle, small),
        counterItem(QRectF(half, 3, half, lh), Counter::PrintedAt, QString(), small, Qt::AlignRight),
        label(QRectF(0, 3 + lh, PrintWidth, lh), title, small, Qt::AlignRight),
        counterItem(QRectF(0, 3 + 2 * lh, third, lh), Counter::PageNumber, QStringLiteral("oldal: "), small),
        label(QRectF(third, 3 + 2 * lh, third, lh), makerAddress(), small, Qt::AlignHCenter),
        label(QRectF(2 * third, 3 + 2 * lh, third, lh), GridReportCode, small, Qt::AlignRight)};
    return def;
}

QList<GridColumn> gridColumns(const QTableView* grid)
{
    QList<GridColumn> out;
    QAbstractItemModel* model = grid->model();
    // A grid without a model gives an empty list.
    if (!model)
        return out;
    auto* tm = qobject_cast<TableModel*>(model);
    auto* qm = qobject_cast<QSqlQueryModel*>(model);
    for (int c : logicalOrder(grid)) {
        GridColumn g;
        g.caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Field names come from TableModel's column definitions or from the query record. With any
        // other model, or when the name is empty, the key falls back to "#" plus the logical
        // index, so no column is left without a key.
        if (tm) {
            g.field = tm->columnField(c);
            g.format = tm->columns().value(c).format;
        } else if (qm) {
            g.field = qm->record().fieldName(c);
        }
        if (g.field.isEmpty())
            g.field = QStringLiteral("#%1").arg(c);
        g.width = grid->columnWidth(c);
        const QVariant a = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        // The first row's alignment wins over the header's. Only the horizontal bits are kept, and
        // when none are set the column is aligned left.
        const QVariant d =
            model->rowCount() > 0 ? model->index(0, c).data(Qt::TextAlignmentRole) : QVariant();
        const Qt::Alignment al = Qt::Alignment((d.isValid() ? d : a).toInt()) & Qt::AlignHorizontal_Mask;
        g.align = al ? al : Qt::AlignLeft;
        out.append(g);
    }
    return out;
}

void ShowGridReport(QTableView* grid, const QString& title, const QString& sumField)
{
    try {
        // Without a grid or a model nothing is shown. Only Engine::DbError is caught below, and
        // the error box is parented to the grid's window when there is a grid.
        if (!grid || !grid->model())
            return;
        const QList<GridColumn> columns = gridColumns(grid);
        // grid->width() is the whole widget's width, not the sum of the column widths, so the
        // printed columns fill the print width in the proportion they fill the widget.
        const ReportDef def =
            buildGridReport(columns, grid->width(), title, sumField, QApplication::applicationDisplayName());
        // The row source reads the same model, in the same column order that gridColumns used, so
        // each field key meets its detail item.
        ModelRowSource rows(grid->model(), columns, logicalOrder(grid));
        const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
        ShowPreview(grid->window(), title, pages);
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A lista nem nyomtatható.\n") + e.message(),
                  grid ? grid->window() : nullptr);
    }
}

// Does nothing when the view has no kind info. Unless a column is named COUNT, the row count lands
// in DefaultSumRect.
void ShowGridReport(const ViewContext& view)
{
    if (const Core::KindInfo* k = view.info())
        ShowGridReport(view.grid, k->printTitle, QStringLiteral("COUNT"));
}

} // namespace Reports
