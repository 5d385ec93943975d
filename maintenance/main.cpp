/*
 * Starts the maintenance program: initialises the application under its name, shows the main
 * window and runs the event loop.
 */
#include "common/appinit.h"
#include "maintenance/updmain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitApplication(QStringLiteral("Lerovani_Upd"));

    Tfrm_Upd_Main window;
    window.show();
    return QApplication::exec();
}
