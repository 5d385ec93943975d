#include "catalog/main/mainwindow.h"
#include "catalog/main/mainwindowparts.h"

#include "catalog/settings/backupwindow.h"
#include "catalog/ui/beall.h"
#include "catalog/settings/beallit.h"
#include "common/convert.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/reports/detailedlist.h"
#include "catalog/export/export.h"
#include "catalog/editors/editors.h"
#include "catalog/ui/fieldlink.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "catalog/ui/formutil.h"
#include "catalog/reports/gridreport.h"
#include "catalog/reports/groupedlist.h"
#include "catalog/settings/infocommands.h"
#include "catalog/settings/infowindows.h"
#include "catalog/editors/kindicon.h"
#include "catalog/search/keres.h"
#include "catalog/main/kindviews.h"
#include "catalog/search/lista.h"
#include "catalog/main/lentdelegate.h"
#include "common/messages.h"
#include "catalog/main/numbering.h"
#include "catalog/reports/periodreports.h"
#include "schema/schema.h"
#include "common/settingsfile.h"
#include "catalog/search/sqlmodels.h"
#include "catalog/search/sqlwindow.h"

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

// ---------------------------------------------------------------- settings

void Tfrm_Main::ReadSettings()
{
    Beall.TabOf.fill(99);
    Beall.FullScreen = IniReadBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), true);
    for (int i = 0; i < 9; ++i)
        Beall.VisibleTabs[i] = IniReadBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab%1").arg(i), true);
    // Read as the file has them; the window's place is taken from the frm_Main section.
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Left"), x());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Top"), y());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Width"), width());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Height"), height());
    Beall.DatabasePath = IniReadString(QStringLiteral("Database"), QStringLiteral("Path"), homeData());
    if (!QFileInfo(Beall.DatabasePath).isDir()) {
        const bool wasDefault = QDir::cleanPath(Beall.DatabasePath) == QDir::cleanPath(homeData());
        if (!wasDefault)
            ShowError(QStringLiteral("Nem létező adatbázis útvonal, alapértelmezés beállítva."), this);
        Beall.DatabasePath = homeData();
        QDir().mkpath(Beall.DatabasePath);
    }
    Beall.FontSize = IniReadInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 9);
    Beall.HtmlPath = IniReadString(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"), homeHtml());
    if (Beall.HtmlPath.isEmpty() || !QFileInfo(Beall.HtmlPath).isDir())
        Beall.HtmlPath = homeHtml();
    Beall.LoanDays = IniReadInt(QStringLiteral("Defaults"), QStringLiteral("KolcsonNapok"), kDefaultLoanDays);
    if (Beall.LoanDays < 0 || Beall.LoanDays > kMaxLoanDays)
        Beall.LoanDays = kDefaultLoanDays;
}

void Tfrm_Main::WriteSettings()
{
    bool ok = IniWriteBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), Beall.FullScreen);
    for (int i = 0; i < 9; ++i)
        ok = IniWriteBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab%1").arg(i), Beall.VisibleTabs[i]) && ok;
    const QRect bounds = WindowPlacement(this);
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Left"), bounds.x()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Top"), bounds.y()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Width"), bounds.width()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Height"), bounds.height()) && ok;
    ok = IniWriteString(QStringLiteral("Database"), QStringLiteral("Path"), Beall.DatabasePath) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), Beall.FontSize) && ok;
    ok = IniWriteString(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"), Beall.HtmlPath) && ok;
    // A file that never had a loan period keeps having none until the user sets one.
    if (Beall.LoanDays != kDefaultLoanDays ||
        !IniReadString(QStringLiteral("Defaults"), QStringLiteral("KolcsonNapok"), QString()).isEmpty())
        ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("KolcsonNapok"), Beall.LoanDays) && ok;
    if (!ok)
        ShowError(IniWriteErrorText(), this);
    writeCounterBack();
}

void Tfrm_Main::writeCounterBack()
{
    try {
        if (!Database1.Connected())
            Database1.Open();
        TblBeallit->open();
        if (!TblBeallit->isEmpty() && VarToIntDef(TblBeallit->value(QStringLiteral("leltszam")), 0) < Beall.NextLeltszam &&
            Beall.NewItemStarted) {
            TblBeallit->edit();
            TblBeallit->setValue(QStringLiteral("leltszam"), Beall.NextLeltszam);
            TblBeallit->post();
        }
        TblBeallit->close();
        Database1.Close();
    } catch (const Engine::DbError& e) {
        TblBeallit->close();
        Database1.Close();
        ShowError(e.message(), this);
    }
}
