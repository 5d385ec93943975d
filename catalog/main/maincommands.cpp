/*
 * Main-window command slots for reports, exports, searches, backup, settings, help, the loan log
 * and the free SQL window. Most view-bound commands act only when currentKind() is non-zero, and
 * they describe the screen through currentView(): the shared cursor Tbl, the kind, that view's
 * sort field, the text of status panel 2 and the grid on screen. The loan log gets a callback that
 * switches to an item's kind view through the view's command and then locates the item on Tbl. The
 * SQL window gets a callback that wraps a query result for the delimited export, and Tbl is
 * refreshed once the window call returns.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/main/mainwindowparts.h"

#include "catalog/core/numbering.h"
#include "catalog/editors/editors.h"
#include "catalog/editors/kindicon.h"
#include "catalog/export/export.h"
#include "catalog/loans/naplo.h"
#include "catalog/main/kindviews.h"
#include "catalog/main/lentdelegate.h"
#include "catalog/reports/detailedlist.h"
#include "catalog/reports/gridreport.h"
#include "catalog/reports/groupedlist.h"
#include "catalog/reports/periodreports.h"
#include "catalog/search/keres.h"
#include "catalog/search/lista.h"
#include "catalog/search/sqlmodels.h"
#include "catalog/search/sqlwindow.h"
#include "catalog/settings/backupwindow.h"
#include "catalog/settings/beallit.h"
#include "catalog/settings/infocommands.h"
#include "catalog/settings/infowindows.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/fieldlink.h"
#include "catalog/ui/formutil.h"
#include "common/convert.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "schema/schema.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace MainWindowParts;

// ---------------------------------------------------------------- reports and exports

ViewContext Tfrm_Main::currentView()
{
    // Kind 0 means no visible kind sits on the current tab, so the sort field is left empty; panel
    // 2 holds the "Sorrend: …" text written by SetSortOrder, and the size check covers calls made
    // before the status bar is built.
    const int kind = currentKind();
    return {Tbl,
            kind,
            kind ? m_sortField[m_currentTab] : QString(),
            m_statusPanels.size() > 2 ? m_statusPanels[2]->text() : QString(),
            currentGrid(),
            this};
}

// With no kind view on screen there is no grid to print, so the command does nothing.
void Tfrm_Main::aNyomtatExecute()
{
    if (currentKind())
        Reports::ShowGridReport(currentView());
}

void Tfrm_Main::aReszletesExecute()
{
    if (currentKind())
        Reports::ShowDetailedList(currentView(), false);
}

void Tfrm_Main::aAktualisExecute()
{
    if (currentKind())
        Reports::ShowDetailedList(currentView(), true);
}

void Tfrm_Main::aNyomCsopExecute()
{
    // The grouped list gets only the kind number, not the view context.
    if (const int kind = currentKind())
        Reports::ShowGroupedList(kind, this);
}

void Tfrm_Main::aBeszerzesekExecute()
{
    // The period starts as the 30 days up to today; the acquisitions report runs only when
    // AskPeriod returns true.
    QDate from = QDate::currentDate().addDays(-30), to = QDate::currentDate();
    if (Reports::AskPeriod(from, to, this))
        Reports::ShowAcquisitions(from, to, this);
}

void Tfrm_Main::aTetelStatExecute()
{
    Reports::ShowItemStatistics(this);
}

void Tfrm_Main::aNyomLejartExecute()
{
    Reports::ShowLoans(this);
}

void Tfrm_Main::aExcelbeExecute()
{
    // The export reads the shared cursor Tbl itself, and the file name is only a default.
    if (currentKind())
        ExportDelimited(Tbl, QStringLiteral("Tételek.csv"), this);
}

void Tfrm_Main::aHtmlExecute()
{
    if (currentKind())
        ExportGridToHtml(currentView());
}

void Tfrm_Main::aDymoExecute()
{
    // Needs a current row, whose az picks the item the label is printed for.
    if (currentKind() && !Tbl->isEmpty())
        PrintShelfLabel(Tbl->value(QStringLiteral("az")).toInt(), this);
}

// ---------------------------------------------------------------- search, backup, settings

SearchContext Tfrm_Main::searchContext()
{
    const ViewContext view = currentView();
    // The search windows open on the kind of the current row, none in an empty view.
    return {view.tbl->connectionName(),
            view.tbl,
            view.tbl->isEmpty() ? 0 : VarToIntDef(view.tbl->value(QStringLiteral("tipus")), 0),
            view.window,
            [](const GridPrintRequest& r) { Reports::ShowGridReport(r.grid, r.title, QString()); },
            {}};
}

void Tfrm_Main::aKeresReszletExecute()
{
    if (currentKind())
        DetailedSearch(searchContext(), this);
}

void Tfrm_Main::aListaExecute()
{
    if (currentKind())
        ShowList(searchContext(), this);
}

void Tfrm_Main::aAdatMentExecute()
{
    // The backup gets the database path, a callback that closes Tbl, a callback that reopens it
    // and returns to the first tab, and the server.
    BackupDatabase({Beall.DatabasePath, [this] { Tbl->close(); },
                    [this] {
                        Tbl->open();
                        // With signals blocked and TabSet1Change called directly, the first view
                        // is set up again even when tab 0 was already current, a case in which
                        // currentChanged would not fire.
                        const QSignalBlocker block(TabSet1);
                        TabSet1->setCurrentIndex(0);
                        TabSet1Change(0);
                    },
                    Database1.Server},
                   this);
}

void Tfrm_Main::aBeallitExecute()
{
    EditSettings({TblBeallit, FormatMask}, this);
}

void Tfrm_Main::aKarbantartExecute()
{
    // The main window closes right after StartMaintenance returns.
    StartMaintenance(this);
    close();
}

void Tfrm_Main::aSugoExecute()
{
    OpenHelp(this);
}
void Tfrm_Main::aHonlapExecute()
{
    OpenMakerHomePage(this);
}
void Tfrm_Main::aLevelExecute()
{
    MailToMaker(this);
}
void Tfrm_Main::aUjdonsagExecute()
{
    ShowNews(this);
}
void Tfrm_Main::aFontosExecute()
{
    ShowReadme(this);
}
void Tfrm_Main::aNevjegyExecute()
{
    ShowNevjegy(this);
}

// ---------------------------------------------------------------- loan history

namespace {

// The log's jump: the item's kind view first, then the item in it.
LoanLogContext loanLog(Tfrm_Main* w, int item, const QString& title)
{
    // The log's jump callback receives the item's az and kind.
    return {w->Database1.DatabaseName, item, title, [w](int az, int tipus) {
                // A kind outside 1 to 9, or one whose tab entry is 99 (hidden), cannot be shown;
                // clamp keeps the caption lookup in range, for example kind 0 names kind 1's view
                // and kind 12 names kind 9's view.
                if (tipus < 1 || tipus > 9 || Beall.TabOf[tipus - 1] == 99) {
                    ShowError(QStringLiteral(
                                  "A tétel a rejtett „%1” nézetben van; a Beállításokban kapcsolható be.")
                                  .arg(kindViews().at(std::clamp(tipus, 1, 9) - 1).caption),
                              w);
                    return;
                }
                // Triggering the kind's command switches the view, and locate then moves Tbl to
                // the item; a false result means the row is not in that view.
                w->action(kindViews().at(tipus - 1).command)->trigger();
                if (!w->Tbl->locate(QStringLiteral("az"), az))
                    ShowError(QStringLiteral("A tétel nem található a nézetben."), w);
            }};
}

} // namespace

void Tfrm_Main::aKolcsonNaploExecute()
{
    // Item 0 with an empty title asks for the log of every item.
    ShowLoanLog(loanLog(this, 0, QString()), this);
}

void Tfrm_Main::aTetelKolcsoneiExecute()
{
    // The log is narrowed to the current row, using its az and its cim as the title.
    if (currentKind() && !Tbl->isEmpty())
        ShowLoanLog(loanLog(this, Tbl->value(QStringLiteral("az")).toInt(),
                            Tbl->value(QStringLiteral("cim")).toString()),
                    this);
}

// ---------------------------------------------------------------- free SQL

namespace {

// A query result of the SQL window as the delimited export reads it.
class SqlResultSource : public ExportSource
{
public:
    // fetchAll's result is kept as the record count, and each result column's name fills both of
    // the first two members of its ExportField.
    explicit SqlResultSource(SqlQueryResult* result) : m_result(result), m_rows(result->fetchAll())
    {
        for (const Engine::FieldInfo& f : result->fields())
            m_fields.append({f.name, f.name, f.type});
    }
    QList<ExportField> fields() const override { return m_fields; }
    int recordCount() const override { return m_rows; }
    // Values are read from the result on each call; the class does not delete the result it points
    // to.
    QVariant value(int row, int field) const override { return m_result->value(row, field); }

private:
    SqlQueryResult* m_result;
    int m_rows;
    QList<ExportField> m_fields;
};

} // namespace

void Tfrm_Main::aSQLExecute()
{
    ShowSqlWindow({Database1.DatabaseName,
                   [](SqlQueryResult* r, QWidget* parent) {
                       // An empty file name is passed here, unlike the item export, which proposes
                       // one.
                       ExportDelimited(std::make_unique<SqlResultSource>(r), QString(), parent);
                   }},
                  this);
    // The statements may have changed or removed anything the views show.
    Tbl->refresh();
}
