#include "catalog/main/mainwindow.h"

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
