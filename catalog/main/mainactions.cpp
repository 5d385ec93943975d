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

// ---------------------------------------------------------------- actions and menus

void Tfrm_Main::addAction(const QString& name, const QString& caption, const QKeySequence& key, const QString& hint,
                          void (Tfrm_Main::*slot)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setStatusTip(hint.isEmpty() ? caption : hint);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setShortcutContext(Qt::WindowShortcut);
    if (slot)
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    else
        a->setEnabled(false); // its window comes with a later version
    m_actions.insert(name, a);
    QMainWindow::addAction(a);
}

void Tfrm_Main::createActions()
{
    using K = QKeySequence;
    addAction(QStringLiteral("aUj"), QStringLiteral("Új sor"), K(Qt::Key_Insert), {}, &Tfrm_Main::aUjExecute);
    addAction(QStringLiteral("aSzerkeszt"), QStringLiteral("Szerkeszt"), K(Qt::Key_F2), {}, &Tfrm_Main::aSzerkesztExecute);
    addAction(QStringLiteral("aTorol"), QStringLiteral("Sor törlése"), K(Qt::CTRL | Qt::Key_Delete), {},
              &Tfrm_Main::aTorolExecute);
    addAction(QStringLiteral("aCsatolt"), QStringLiteral("Csatolt dokumentumok, képek"), K(Qt::Key_F3),
              QStringLiteral("Képek, egyebek"), &Tfrm_Main::aCsatoltExecute);
    addAction(QStringLiteral("aKilep"), QStringLiteral("Kilépés a programból"), {}, {}, &Tfrm_Main::aKilepExecute);
    addAction(QStringLiteral("aNyomtat"), QStringLiteral("Nyomtat"), K(Qt::CTRL | Qt::Key_P),
              QStringLiteral("Egyszerű lista nyomtatás"), &Tfrm_Main::aNyomtatExecute);
    addAction(QStringLiteral("aReszletes"), QStringLiteral("Részletes lista nyomtatás"), {}, {},
              &Tfrm_Main::aReszletesExecute);
    addAction(QStringLiteral("aAktualis"), QStringLiteral("Aktuális tétel adatlapja"), {}, {},
              &Tfrm_Main::aAktualisExecute);
    addAction(QStringLiteral("aNyomCsop"), QStringLiteral("Csoportosított lista"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_P), {},
              &Tfrm_Main::aNyomCsopExecute);
    addAction(QStringLiteral("aNyomLejart"), QStringLiteral("Kölcsönadott tételek"), {}, {}, &Tfrm_Main::aNyomLejartExecute);
    addAction(QStringLiteral("aBeszerzesek"), QStringLiteral("Beszerzések időszakra"), {}, {},
              &Tfrm_Main::aBeszerzesekExecute);
    addAction(QStringLiteral("aTetelStat"), QStringLiteral("Tételek statisztika"), {}, {}, &Tfrm_Main::aTetelStatExecute);
    addAction(QStringLiteral("aKeresReszlet"), QStringLiteral("Keresés"), K(Qt::CTRL | Qt::Key_T),
              QStringLiteral("Részletes keresés"), &Tfrm_Main::aKeresReszletExecute);
    addAction(QStringLiteral("aLista"), QStringLiteral("Lista összeállítás"), K(Qt::Key_F4), {},
              &Tfrm_Main::aListaExecute);
    addAction(QStringLiteral("aExcelbe"), QStringLiteral("Excelbe..."), K(Qt::CTRL | Qt::Key_E), {},
              &Tfrm_Main::aExcelbeExecute);
    addAction(QStringLiteral("aHtml"), QStringLiteral("Html export"), K(Qt::CTRL | Qt::Key_H), {},
              &Tfrm_Main::aHtmlExecute);
    addAction(QStringLiteral("aDymo"), QStringLiteral("Dymo címke"), {}, QStringLiteral("Etikett nyomtatás"),
              &Tfrm_Main::aDymoExecute);
    addAction(QStringLiteral("aSQL"), QStringLiteral("Szabad lekérdezés (SQL)"), {}, {}, &Tfrm_Main::aSQLExecute);
    addAction(QStringLiteral("aBeallit"), QStringLiteral("Beállítások"), {}, {}, &Tfrm_Main::aBeallitExecute);
    addAction(QStringLiteral("aFontos"), QStringLiteral("Fontos információk"), {}, {}, &Tfrm_Main::aFontosExecute);
    addAction(QStringLiteral("aNevjegy"), QStringLiteral("Névjegy"), K(Qt::ALT | Qt::Key_F1), {},
              &Tfrm_Main::aNevjegyExecute);
    addAction(QStringLiteral("aKolcsonad"), QStringLiteral("Kölcsönad"), K(Qt::Key_F5), {},
              &Tfrm_Main::aKolcsonadExecute);
    addAction(QStringLiteral("aVisszavesz"), QStringLiteral("Visszavesz"), K(Qt::Key_F6), {},
              &Tfrm_Main::aVisszaveszExecute);
    addAction(QStringLiteral("aKolcsonNaplo"), QStringLiteral("Kölcsönzési napló"), {}, {},
              &Tfrm_Main::aKolcsonNaploExecute);
    addAction(QStringLiteral("aTetelKolcsonei"), QStringLiteral("A tétel kölcsönzései"), {}, {},
              &Tfrm_Main::aTetelKolcsoneiExecute);
    addAction(QStringLiteral("aSugo"), QStringLiteral("Súgó"), K(Qt::Key_F1), {}, &Tfrm_Main::aSugoExecute);
    addAction(QStringLiteral("aHonlap"), QStringLiteral("Ferolin honlapja"), {}, {}, &Tfrm_Main::aHonlapExecute);
    addAction(QStringLiteral("aLevel"), QStringLiteral("Levélküldés Ferolinnak"), {}, {}, &Tfrm_Main::aLevelExecute);
    addAction(QStringLiteral("aUjdonsag"), QStringLiteral("Újdonságok az Interneten"), {}, {},
              &Tfrm_Main::aUjdonsagExecute);
    addAction(QStringLiteral("aKarbantart"), QStringLiteral("Adatbázis karbantartás"), {}, {},
              &Tfrm_Main::aKarbantartExecute);
    addAction(QStringLiteral("aAdatMent"), QStringLiteral("Adatbázis biztonsági mentése"), {}, {},
              &Tfrm_Main::aAdatMentExecute);
    addAction(QStringLiteral("aBetuNovel"), QStringLiteral("Betűméret növelése"), K(Qt::CTRL | Qt::Key_F10), {},
              &Tfrm_Main::aBetuNovelExecute);
    addAction(QStringLiteral("aBetuCsokkent"), QStringLiteral("Betűméret csökkentése"), K(Qt::SHIFT | Qt::Key_F10), {},
              &Tfrm_Main::aBetuCsokkentExecute);

    m_kindGroup = new QActionGroup(this);
    m_kindGroup->setExclusive(true);
    for (const KindView& k : kindViews()) {
        auto* a = new QAction(k.commandCaption, this);
        a->setObjectName(k.command);
        a->setShortcut(k.shortcut);
        a->setStatusTip(k.commandCaption);
        a->setToolTip(k.commandCaption);
        a->setCheckable(true);
        a->setIcon(KindIcon(k.tipus));
        // Until the tabs are built only the books' command is there; sheet music stays greyed when hidden.
        a->setEnabled(k.tipus == 1);
        a->setVisible(k.tipus == 1 || k.tipus == 9);
        m_kindGroup->addAction(a);
        const int tipus = k.tipus;
        connect(a, &QAction::triggered, this, [this, tipus] {
            if (Beall.TabOf[tipus - 1] != 99)
                guarded([this, tipus] { TabSet1->setCurrentIndex(Beall.TabOf[tipus - 1]); });
        });
        m_actions.insert(k.command, a);
        QMainWindow::addAction(a);
    }

    const QList<std::pair<const char*, const char*>> icons = {
        {"aUj", "document-new"},           {"aSzerkeszt", "document-edit"},   {"aTorol", "edit-delete"},
        {"aCsatolt", "mail-attachment"},   {"aKilep", "application-exit"},    {"aNyomtat", "document-print"},
        {"aKeresReszlet", "edit-find"},    {"aBetuNovel", "font-size-up"},    {"aBetuCsokkent", "font-size-down"},
        {"aBeallit", "preferences-system"}, {"aSugo", "help-browser"},        {"aFontos", "dialog-information"},
        {"aHonlap", "go-home"},            {"aUjdonsag", "emblem-new"},       {"aKolcsonad", "go-next"},
        {"aVisszavesz", "go-previous"},    {"aDymo", "printer"},              {"aExcelbe", "x-office-spreadsheet"}};
    for (const auto& [name, icon] : icons)
        m_actions.value(QString::fromLatin1(name))->setIcon(CommandIcon(QString::fromLatin1(icon)));
}

void Tfrm_Main::createMenus()
{
    auto add = [this](QMenu* m, const QStringList& names) {
        for (const QString& n : names) {
            if (n == QLatin1String("-"))
                m->addSeparator();
            else
                m->addAction(m_actions.value(n));
        }
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    add(bar->addMenu(QStringLiteral("Rekordok")),
        {"aUj", "aSzerkeszt", "aTorol", "-", "aCsatolt", "aLista", "-", "aNyomtat", "aExcelbe", "-", "aKilep"});
    add(bar->addMenu(QStringLiteral("Kölcsön")),
        {"aKolcsonad", "aVisszavesz", "-", "aKolcsonNaplo", "aTetelKolcsonei"});
    add(bar->addMenu(QStringLiteral("Nézet")), {"aBetuNovel", "aBetuCsokkent", "-", "aKeresReszlet"});
    add(bar->addMenu(QStringLiteral("Nyomtatás")), {"aNyomtat", "aReszletes", "aAktualis", "aNyomCsop", "-",
                                                    "aNyomLejart", "aBeszerzesek", "-", "aTetelStat"});
    add(bar->addMenu(QStringLiteral("Rendszer")), {"aKarbantart", "aAdatMent", "-", "aSQL", "-", "aBeallit"});
    QStringList kinds;
    for (const KindView& k : kindViews())
        kinds << k.command;
    add(bar->addMenu(QStringLiteral("Ablak")), kinds);
    add(bar->addMenu(QStringLiteral("Súgó")),
        {"aSugo", "-", "aFontos", "-", "aHonlap", "aLevel", "aUjdonsag", "-", "aNevjegy"});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    add(PopupMenu1, {"aUj", "aSzerkeszt", "aTorol", "-", "aKeresReszlet", "-", "aNyomtat", "aExcelbe", "-",
                     "aKolcsonad", "aVisszavesz"});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, kinds);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    add(PopupMenu3, {"aNyomtat", "aReszletes", "aAktualis", "aNyomCsop", "-", "aExcelbe", "aHtml"});
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    add(PopupMenu4, {"aKeresReszlet", "-", "aCsatolt", "aLista"});

    for (DBGrid* g : m_grids) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& p) { PopupMenu1->popup(g->viewport()->mapToGlobal(p)); });
    }
    TabSet1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabSet1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(TabSet1->mapToGlobal(p)); });
}

void Tfrm_Main::createToolBars()
{
    auto* row1 = addToolBar(QStringLiteral("Nézetek"));
    row1->setObjectName(QStringLiteral("ToolBar1"));
    row1->setMovable(false);
    row1->setIconSize(QSize(16, 16));
    for (const KindView& k : kindViews())
        row1->addAction(m_actions.value(k.command));
    row1->addSeparator();
    row1->addActions({m_actions.value(QStringLiteral("aBetuNovel")), m_actions.value(QStringLiteral("aBetuCsokkent"))});
    row1->addSeparator();
    row1->addAction(m_actions.value(QStringLiteral("aBeallit")));
    row1->addSeparator();
    for (const char* n : {"aSugo", "aFontos", "aHonlap", "aUjdonsag"})
        row1->addAction(m_actions.value(QString::fromLatin1(n)));
    row1->addSeparator();
    row1->addAction(m_actions.value(QStringLiteral("aKilep")));

    addToolBarBreak();
    auto* row2 = addToolBar(QStringLiteral("Parancsok"));
    row2->setObjectName(QStringLiteral("ToolBar2"));
    row2->setMovable(false);
    row2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    row2->setIconSize(QSize(16, 16));
    QFont small = row2->font();
    small.setPointSize(7);
    auto button = [row2, small](QAction* a) {
        row2->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(row2->widgetForAction(a))) {
            b->setFixedSize(63, 36);
            b->setFont(small);
        }
    };
    for (const char* n : {"aUj", "aSzerkeszt", "aTorol"})
        button(m_actions.value(QString::fromLatin1(n)));
    auto menuButton = [row2, small](const QString& name, const QString& caption, const QString& hint, QMenu* menu,
                             const QString& icon) {
        auto* b = new QToolButton(row2);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(CommandIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(63, 36);
        b->setFont(small);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        row2->addWidget(b);
    };
    menuButton(QStringLiteral("btnKereses"), QStringLiteral("Keresés"), QStringLiteral("Részletes keresés"), PopupMenu4,
               QStringLiteral("edit-find"));
    menuButton(QStringLiteral("btnNyomtat"), QStringLiteral("Nyomtat"), QStringLiteral("Egyszerű lista nyomtatás"),
               PopupMenu3, QStringLiteral("document-print"));
    button(m_actions.value(QStringLiteral("aKolcsonad")));
    button(m_actions.value(QStringLiteral("aVisszavesz")));
    button(m_actions.value(QStringLiteral("aDymo")));
}
