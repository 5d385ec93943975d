#pragma once

#include "catalog/reports/reportmodel.h"
#include "catalog/ui/viewcontext.h"

class QTableView;
class QWidget;

namespace Reports {

struct GridColumn
{
    QString field;
    QString caption;
    int width = 0; // pixels on screen
    Qt::Alignment align = Qt::AlignLeft;
    QString format;
};

inline const QString GridReportCode = QStringLiteral("qrGridPrint");

// The grid print: the columns keep the grid's proportions of the printable width, with 4 units
// between them; a summary band only when sumField is given. "COUNT" names the record counter:
// its summary shows the number of records.
ReportDef buildGridReport(const QList<GridColumn>& columns, int gridWidth, const QString& title,
                          const QString& sumField, const QString& appTitle);

// The columns of a grid in the order they show, hidden ones included.
QList<GridColumn> gridColumns(const QTableView* grid);

// Builds the grid print of the grid's rows and shows it in the preview.
void ShowGridReport(QTableView* grid, const QString& title, const QString& sumField);
// The print of the view's grid under its kind's title, counting the rows.
void ShowGridReport(const ViewContext& view);

} // namespace Reports
