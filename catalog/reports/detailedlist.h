#pragma once

#include "catalog/reports/reportmodel.h"
#include "catalog/ui/viewcontext.h"

class QWidget;

namespace Engine {
class Table;
}

namespace Reports {

// One caption–value pair of a detail block.
struct Pair
{
    QString caption;
    QString field;
    bool bold = false;
    bool right = false;
};

// What the nine detailed lists differ in, as data.
struct DetailKind
{
    int kind;
    QString title;
    QString footerTitle;
    QString code;
    double blockHeight;
    QList<QList<Pair>> rows;
    int boxFirstRow = 0;   // the `tartalom` box stands beside the rows from this one down
    bool plainBox = false; // plain Times New Roman, or rich text in Arial
    FontSpec valueFont;
};

const DetailKind& detailKind(int kind); // 1..9; throws std::out_of_range otherwise

// Geometry of a detail block.
inline constexpr double RowTop = 4;
inline constexpr double RowStep = 16;
inline constexpr double RowHeight = 14;
inline constexpr double BoxLeft = 392;
inline constexpr double PairGap = 8;
inline constexpr double DetailHeaderHeight = 68;
double captionWidth(const QString& caption);

ReportDef buildDetailedList(int kind, const QString& sortCaption);

// The detailed list of the view's rows in the view's order, or (currentItemOnly) the data sheet of
// its current item. The data sheet filters the view to the one item while it is shown and gives the
// view its filter and current item back afterwards, whatever happens.
void ShowDetailedList(QWidget* owner, Engine::Table* tbl, int kind, const QString& sortCaption,
                      bool currentItemOnly);
void ShowDetailedList(const ViewContext& view, bool currentItemOnly);

} // namespace Reports
