#include "appinit.h"
#include "updmain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitApplication(QStringLiteral("Lerovani_Upd"));

    Tfrm_Upd_Main window;
    // The program's title, for the task bar; the window's own title stays its caption.
    window.setWindowIconText(QStringLiteral("Pelmorati - adatbázis karbantartás"));
    window.show();
    return QApplication::exec();
}
