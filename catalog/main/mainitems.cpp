/*
 * Main-window slots for new, edit, delete, attachments, lending and taking back items, together
 * with their numbering helpers. A new item gets its identifier from the stored counter through
 * NextAzonosito, and the editor inserts rows through the InsertNewItem callback. TblBeforePost
 * renumbers a row whose identifier is already taken and gives it an az when it has none. Lending
 * and taking back first change the current row of Tbl so the screen shows the result.
 * postKeepingChanges then runs the database write, retrying on a database error until the user
 * gives up, and afterwards drops the row edit and reloads Tbl on the same item.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/main/mainwindowparts.h"

#include "catalog/core/items.h"
#include "catalog/core/lending.h"
#include "catalog/core/numbering.h"
#include "catalog/editors/editors.h"
#include "catalog/editors/inpstr.h"
#include "catalog/editors/kindicon.h"
#include "catalog/export/export.h"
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
#include "common/guarded.h"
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

// ---------------------------------------------------------------- items and numbering

void Tfrm_Main::guarded(const std::function<void()>& work)
{
    Guarded(this, work);
}

QString Tfrm_Main::NextAzonosito()
{
    // The counter is stored at once, before the user has decided about the new item.
    return TakeAzonosito(Database1.DatabaseName, Beall.NextLeltszam, Beall.LeltszamMaszk);
}

void Tfrm_Main::InsertNewItem(int kind)
{
    // The identifier is taken before the insert, so FillNewItem can put it into the new row along
    // with its kind.
    const QString t = NextAzonosito();
    Tbl->insert();
    FillNewItem(*Tbl, kind, t);
}

void Tfrm_Main::TblBeforePost()
{
    // Another copy may have saved an item with the same identifier since this one was numbered.
    RenumberIfTaken(*Tbl, Beall.NextLeltszam, Beall.LeltszamMaszk);
    // A row still without a key (a null or zero az) gets a fresh one from NextAz, after any
    // renumbering above.
    if (VarToIntDef(Tbl->value(QStringLiteral("az")), 0) == 0)
        Tbl->setValue(QStringLiteral("az"), NextAz(Tbl->connectionName()));
}

void Tfrm_Main::TblAfterPost()
{
    // Every save is its own committed transaction, so the row is already on disk.
}

void Tfrm_Main::aUjExecute()
{
    const int kind = currentKind();
    if (!kind)
        return;
    EditorContext ctx{Tbl, [this](int k) { InsertNewItem(k); }};
    try {
        // The editor inserts new rows through the InsertNewItem callback in the context.
        EditItem(kind, true, ctx, this);
    } catch (...) {
        // NewItemStarted is set whether the editor returns or throws, because the counter has
        // already moved on; writeCounterBack in the settings code only stores the counter when
        // this flag is set.
        Beall.NewItemStarted = true;
        throw;
    }
    Beall.NewItemStarted = true;
}

void Tfrm_Main::aSzerkesztExecute()
{
    const int kind = currentKind();
    // Editing needs a current row in a kind view.
    if (!kind || Tbl->isEmpty())
        return;
    EditorContext ctx{Tbl, [this](int k) { InsertNewItem(k); }};
    EditItem(kind, false, ctx, this);
}

void Tfrm_Main::aTorolExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    // The row is removed only when the user confirms.
    if (AskConfirm(QStringLiteral("Valóban töröljem a tételt?"), QStringLiteral("Megerősítés"), this))
        Tbl->remove();
}

void Tfrm_Main::aCsatoltExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    ShowAttachments(*Tbl, this);
}

void Tfrm_Main::aKilepExecute()
{
    close();
}

// ---------------------------------------------------------------- lending

void Tfrm_Main::aKolcsonadExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    const QVariant polcon = Tbl->value(QStringLiteral("polcon"));
    // A null polcon counts as on the shelf; only an explicit false means the item is out.
    if (!VarIsNull(polcon) && !polcon.toBool()) {
        ShowError(AlreadyLentText(), this);
        return;
    }
    if (!AskConfirm(QStringLiteral("Valóban kölcsönadod a tételt?"), QStringLiteral("Megerősítés"), this))
        return;
    QStringList earlier;
    try {
        // A failing lookup leaves the suggestion list empty and lending goes on.
        earlier = KnownBorrowers(Database1.DatabaseName);
    } catch (const Engine::DbError&) {
        // Without the earlier names the box still takes any name.
    }
    QString name;
    // The field's size limits the name's length, and a size of 0 or less passes -1 instead.
    const int size = Tbl->field(QStringLiteral("kolcsonadva")).size;
    if (!AskStringCompleting(QStringLiteral("Kölcsönadás"), QStringLiteral("Kinek adod kölcsön?"), name, true,
                             size > 0 ? size : -1, earlier, this))
        return;
    const int az = Tbl->value(QStringLiteral("az")).toInt();
    const QDate today = QDate::currentDate();
    // The row is edited only so the screen shows the loan while it is saved; postKeepingChanges
    // later cancels this edit and shows the stored row.
    Tbl->edit();
    Tbl->setValue(QStringLiteral("polcon"), false);
    Tbl->setValue(QStringLiteral("kolcsonadva"), name);
    Tbl->setValue(QStringLiteral("datum"), today);
    postKeepingChanges([&] { LendItem(Database1.DatabaseName, az, name, today, Beall.LoanDays); });
}

void Tfrm_Main::aVisszaveszExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    const QVariant polcon = Tbl->value(QStringLiteral("polcon"));
    // Only an explicit true is refused as not lent; a null polcon may still be taken back.
    if (!VarIsNull(polcon) && polcon.toBool()) {
        ShowError(NotLentText(), this);
        return;
    }
    if (!AskConfirm(QStringLiteral("Valóban visszaveszed a tételt?"), QStringLiteral("Megerősítés"), this))
        return;
    const int az = Tbl->value(QStringLiteral("az")).toInt();
    const QDate today = QDate::currentDate();
    Tbl->edit();
    Tbl->setValue(QStringLiteral("polcon"), true);
    // Taking back clears both the borrower and the loan date.
    Tbl->setValue(QStringLiteral("kolcsonadva"), QVariant());
    Tbl->setValue(QStringLiteral("datum"), QVariant());
    postKeepingChanges([&] { TakeBackItem(Database1.DatabaseName, az, today); });
}

void Tfrm_Main::postKeepingChanges(const std::function<void()>& save)
{
    // The row shows the change while it is saved; a refused save (another copy holding the
    // database) keeps it until the user gives up.
    const int az = Tbl->value(QStringLiteral("az")).toInt();
    // The loop repeats the save only after a database error that the user agrees to retry.
    for (;;) {
        try {
            save();
            // The save wrote to the database directly, so the pending edit is dropped instead of
            // posted.
            Tbl->cancel();
            break;
        } catch (const LoanStateError& e) {
            // Another copy lent or took it back meanwhile: no retry helps, the stored row is shown.
            Tbl->cancel();
            Tbl->refresh();
            ShowError(e.message(), this);
            return;
        } catch (const Engine::DbError& e) {
            if (!AskConfirm(QStringLiteral("A mentés nem sikerült:\n%1\n\nPróbáljam újra?").arg(e.message()),
                            QStringLiteral("Megerősítés"), this)) {
                Tbl->cancel();
                return;
            }
        }
    }
    // After the reload the cursor may sit on another row or none, so the item is located again by
    // its az, which was read before saving.
    Tbl->refresh();
    if (Tbl->isEmpty() || Tbl->value(QStringLiteral("az")).toInt() != az)
        Tbl->locate(QStringLiteral("az"), az);
}
