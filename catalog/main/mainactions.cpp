/*
 * Turns the command tables into the main window's actions, menus and tool bars. createActions
 * makes one QAction per command row plus the nine kind actions and stores them all in m_actions by
 * object name. createMenus and createToolBars then look them up through placeActions, so the
 * actions must exist first. The tool bars' menu buttons find their popups by name, so the menus
 * must be created before the tool bars.
 */
#include "catalog/main/mainwindow.h"

#include "catalog/editors/kindicon.h"
#include "catalog/main/kindviews.h"
#include "catalog/main/mainactiontable.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/formutil.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

using namespace MainCommands;

// ---------------------------------------------------------------- actions and menus

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// An empty hint falls back to the caption, so every command has a tip.
QString hintOf(const CommandRow& row)
{
    return *row.hint ? text(row.hint) : text(row.caption);
}

} // namespace

void Tfrm_Main::createActions()
{
    // Walking the table in order makes the window's action order follow the table, with the kind
    // actions inserted where the KindCommands row stands. MenuButton rows make no action here.
    for (const CommandRow& row : commandRows()) {
        if (row.kind == RowKind::Command) {
            auto* a = new QAction(text(row.caption), this);
            a->setObjectName(text(row.name));
            if (hasKey(row))
                a->setShortcut(QKeySequence(row.key));
            a->setStatusTip(hintOf(row));
            a->setToolTip(hintOf(row));
            a->setShortcutContext(Qt::WindowShortcut);
            // A row with no slot still gets an action, but a disabled one.
            if (row.slot) {
                const auto slot = row.slot;
                connect(a, &QAction::triggered, this,
                        [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
            } else {
                a->setEnabled(false);
            }
            if (*row.icon)
                a->setIcon(CommandIcon(text(row.icon)));
            // Actions are keyed by object name, and placeActions finds each one again by the row's
            // name.
            m_actions.insert(a->objectName(), a);
            QMainWindow::addAction(a);
        } else if (row.kind == RowKind::KindCommands) {
            createKindActions();
        }
    }
}

void Tfrm_Main::createKindActions()
{
    m_kindGroup = new QActionGroup(this);
    // The group is exclusive, so at most one kind is checked at a time.
    m_kindGroup->setExclusive(true);
    for (const KindView& k : kindViews()) {
        auto* a = new QAction(k.caption, this);
        a->setObjectName(k.command);
        a->setShortcut(kindShortcut(k));
        a->setStatusTip(k.caption);
        a->setToolTip(k.caption);
        a->setCheckable(true);
        a->setIcon(KindIcon(k.tipus));
        // Until the tabs are built only the books' command is there; sheet music stays greyed when hidden.
        a->setEnabled(k.tipus == 1);
        a->setVisible(k.tipus == 1 || k.tipus == 9);
        m_kindGroup->addAction(a);
        const int tipus = k.tipus;
        connect(a, &QAction::triggered, this, [this, tipus] {
            // A TabOf entry of 99 leaves the kind without a tab, and the command then does
            // nothing.
            if (Beall.TabOf[tipus - 1] != 99)
                guarded([this, tipus] { TabSet1->setCurrentIndex(Beall.TabOf[tipus - 1]); });
        });
        m_actions.insert(k.command, a);
        QMainWindow::addAction(a);
    }
}

QList<QAction*> Tfrm_Main::placeActions(const CommandRow& row) const
{
    QList<QAction*> actions;
    // The KindCommands row stands for all nine kind actions, in kindViews order.
    if (row.kind == RowKind::KindCommands) {
        for (const KindView& k : kindViews())
            actions << m_actions.value(k.command);
    } else if (row.kind == RowKind::Command) {
        actions << m_actions.value(text(row.name));
    }
    return actions;
}

void Tfrm_Main::createMenus()
{
    // An entry's separator goes before its actions, and a kind row adds all nine of its actions at
    // once.
    auto fill = [this](QMenu* m, Place place) {
        for (const PlaceEntry& e : placeEntries(place)) {
            if (e.separatorBefore)
                m->addSeparator();
            m->addActions(placeActions(*e.row));
        }
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const PlaceRow& p : placeRows()) {
        if (p.kind == PlaceKind::MainMenu) {
            QMenu* m = bar->addMenu(text(p.caption));
            m->setObjectName(text(p.name));
            fill(m, p.place);
        } else if (p.kind == PlaceKind::PopupMenu) {
            // Popups are parented to the window and found again by name, just below, among its
            // direct children.
            auto* m = new QMenu(this);
            m->setObjectName(text(p.name));
            fill(m, p.place);
        }
    }
    PopupMenu1 = findChild<QMenu*>(QStringLiteral("PopupMenu1"), Qt::FindDirectChildrenOnly);
    PopupMenu2 = findChild<QMenu*>(QStringLiteral("PopupMenu2"), Qt::FindDirectChildrenOnly);
    PopupMenu3 = findChild<QMenu*>(QStringLiteral("PopupMenu3"), Qt::FindDirectChildrenOnly);
    PopupMenu4 = findChild<QMenu*>(QStringLiteral("PopupMenu4"), Qt::FindDirectChildrenOnly);

    // Every grid shows PopupMenu1 at the click point, and the tab bar shows PopupMenu2.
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
    for (const PlaceRow& p : placeRows()) {
        if (p.kind != PlaceKind::ToolBar)
            continue;
        // The second row is the big command buttons: text under the icon, one size for all.
        const bool buttons = p.place == Place::ToolBar2;
        // The break puts the command row below the views' tool bar.
        if (buttons)
            addToolBarBreak();
        QToolBar* bar = addToolBar(text(p.caption));
        bar->setObjectName(text(p.name));
        bar->setMovable(false);
        if (buttons)
            bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(16, 16));
        QFont small = bar->font();
        small.setPointSize(7);
        // Only the command row's buttons are fixed at 63 × 36 and given the 7-point font.
        auto shape = [buttons, small](QToolButton* b) {
            if (!buttons)
                return;
            b->setFixedSize(63, 36);
            b->setFont(small);
        };
        for (const PlaceEntry& e : placeEntries(p.place)) {
            if (e.separatorBefore)
                bar->addSeparator();
            if (e.row->kind == RowKind::MenuButton) {
                const CommandRow& row = *e.row;
                auto* b = new QToolButton(bar);
                b->setObjectName(text(row.name));
                b->setText(text(row.caption));
                b->setToolTip(hintOf(row));
                b->setStatusTip(hintOf(row));
                b->setIcon(CommandIcon(text(row.icon)));
                b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                shape(b);
                // The button gets the popup whose place matches the row's opens member;
                // btnNyomtat, for example, opens PopupMenu3.
                for (const PlaceRow& menu : placeRows())
                    if (menu.place == row.opens)
                        b->setMenu(findChild<QMenu*>(text(menu.name), Qt::FindDirectChildrenOnly));
                // InstantPopup makes a click open the menu at once, since the button has no action
                // of its own.
                b->setPopupMode(QToolButton::InstantPopup);
                bar->addWidget(b);
                continue;
            }
            for (QAction* a : placeActions(*e.row)) {
                bar->addAction(a);
                // widgetForAction gives the button the tool bar made for the action, so it can be
                // shaped like the menu buttons.
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    shape(b);
            }
        }
    }
}
