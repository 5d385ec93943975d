/*
 * Loads and stores the Beall settings record with the window's placement. WriteSettings reports an
 * ini write failure and then calls writeCounterBack on every call; that opens the database if
 * needed, writes NextLeltszam only when a new item was started, and closes the connection on
 * success and on error alike.
 */
#include "catalog/main/mainwindow.h"

#include "catalog/core/items.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/settingskeys.h"
#include "common/convert.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/settingsfile.h"
#include "engine/dberror.h"

// ---------------------------------------------------------------- settings

void Tfrm_Main::ReadSettings()
{
    if (ReadSettingsRecord(Beall, QRect(x(), y(), width(), height())).databasePathReplaced)
        ShowError(QStringLiteral("Nem létező adatbázis útvonal, alapértelmezés beállítva."), this);
}

void Tfrm_Main::WriteSettings()
{
    if (!WriteSettingsRecord(Beall, WindowPlacement(this)).isEmpty())
        ShowError(IniWriteErrorText(), this);
    writeCounterBack();
}

void Tfrm_Main::writeCounterBack()
{
    try {
        if (!Database1.Connected())
            Database1.Open();
        if (Beall.NewItemStarted)
            WriteCounterBack(Database1.DatabaseName, Beall.NextLeltszam);
        Database1.Close();
    } catch (const Engine::DbError& e) {
        Database1.Close();
        ShowError(e.message(), this);
    }
}
