/*
 * Starts the catalogue: sets the Hungarian locale as the default, creates the main window, exits
 * with 1 if that fails, and otherwise shows it with a splash.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/settings/infowindows.h"
#include "common/appinit.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitApplication(QStringLiteral("Lerovani"));
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));

    Tfrm_Main frm_Main;
    if (!frm_Main.created())
        return 1;
    frm_Main.show();
    // The splash frees itself when it has faded out.
    (new Tfrm_Logo)->show();
    return QApplication::exec();
}
