/*
 * Builds and drives the main window's kind views, which all read one shared cursor, Tbl; each kind
 * has a panel holding a grid and a detail area, and only one panel is shown at a time. Beall.TabOf
 * maps a kind (1 to 9) to its tab in TabSet1, with 99 marking a hidden kind, and kindAtTab maps a
 * tab back to its kind. BuildTabs fills the tabs and calls TabSet1Change, which switches Tbl's
 * filter and index and the visible panel, and remembers each tab's last item in Beall.LastAz.
 * SetSortOrder keeps m_sortField and m_sortCaption per tab and changes Tbl's index only for the
 * tab on screen. FormResize fits the tab bar, the status panels and the grid columns to the
 * window.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/main/mainwindowparts.h"

#include "catalog/core/numbering.h"
#include "catalog/editors/editors.h"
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
#include "catalog/ui/typeahead.h"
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

// ---------------------------------------------------------------- views

void Tfrm_Main::createViews()
{
    // The client area stacks the search strip on top and then every kind panel; the hidden panels
    // take no room.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* panel2 = new QWidget(central);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(33);
    auto* h = new QHBoxLayout(panel2);
    h->setContentsMargins(4, 4, 4, 4);
    // Edit1 is the type-ahead search box, and the event filter installed on it lets command
    // shortcuts and wheel turns past its own key handling.
    Edit1 = new QLineEdit(panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(121);
    Edit1->installEventFilter(this);
    // TypeAhead asks for the grid currently on screen each time and passes the typed text to
    // Edit1Change.
    auto* typeAhead = new TypeAhead(
        Edit1, [this] { return currentGrid(); }, [this](const QString& text) { Edit1Change(text); });
    m_tabCaption = new QLabel(panel2);
    m_tabCaption->setObjectName(QStringLiteral("lblTabCaption"));
    m_tabCaption->setTextFormat(Qt::PlainText);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(15);
    bold.setBold(true);
    m_tabCaption->setFont(bold);
    m_tabCaption->setAlignment(Qt::AlignCenter);
    h->addWidget(Edit1);
    h->addWidget(m_tabCaption, 1);
    // The spacing matches Edit1's fixed width of 121, so the caption stays centred in the strip.
    h->addSpacing(121);
    v->addWidget(panel2);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    // Panels and grids are appended in kindViews order and later looked up with kind - 1, so
    // kindViews must list kinds 1 upward in that order.
    for (const KindView& k : kindViews()) {
        auto* panel = new QWidget(central);
        panel->setObjectName(k.panel);
        auto* pv = new QVBoxLayout(panel);
        pv->setContentsMargins(0, 0, 0, 0);
        auto* grid = new DBGrid(panel);
        grid->setObjectName(k.grid);
        typeAhead->watch(grid);
        connect(grid, &DBGrid::titleClicked, this, [this, grid](int c) { DBGrid1TitleClick(grid, c); });
        // A double click edits the row only while the edit command is enabled.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            if (QAction* a = m_actions.value(QStringLiteral("aSzerkeszt")); a && a->isEnabled())
                a->trigger();
        });
        pv->addWidget(grid, 1);

        auto* detail = new QWidget(panel);
        detail->setObjectName(k.detail);
        auto* dl = new QGridLayout(detail);
        auto* title = new QLabel(detail);
        title->setObjectName(k.detail + QStringLiteral("_cim"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(titleFont);
        dl->addWidget(title, 0, 0, 1, 4);
        // Detail fields are laid out two to a row, caption in column col*2 and values in col*2+1;
        // for example the third field goes to row 2, column 0, and its caption is named _cap4
        // (row*2 + col).
        int row = 1, col = 0;
        for (const DetailField& d : k.details) {
            auto* cap = new QLabel(d.caption, detail);
            cap->setObjectName(k.detail + QStringLiteral("_cap") + QString::number(row * 2 + col));
            cap->setTextFormat(Qt::PlainText);
            QPalette greyed = cap->palette();
            greyed.setColor(QPalette::WindowText, DetailCaptionColor());
            cap->setPalette(greyed);
            dl->addWidget(cap, row, col * 2);
            auto* values = new QWidget(detail);
            auto* vl = new QHBoxLayout(values);
            vl->setContentsMargins(0, 0, 0, 0);
            for (const QString& f : d.fields) {
                auto* val = new QLabel(values);
                val->setObjectName(k.detail + QLatin1Char('_') + f);
                val->setTextFormat(Qt::PlainText);
                val->setTextInteractionFlags(Qt::TextSelectableByMouse);
                vl->addWidget(val);
            }
            vl->addStretch();
            dl->addWidget(values, row, col * 2 + 1);
            if (++col == 2) {
                col = 0;
                ++row;
            }
        }
        // Only the two value columns stretch; the caption columns keep their natural width.
        dl->setColumnStretch(1, 1);
        dl->setColumnStretch(3, 1);
        pv->addWidget(detail);
        v->addWidget(panel, 1);
        // Every panel starts hidden and disabled; TabSet1Change shows and enables only the current
        // one.
        panel->hide();
        panel->setEnabled(false);
        m_panels.append(panel);
        m_grids.append(grid);
    }
    setCentralWidget(central);
}

void Tfrm_Main::createStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    sb->setSizeGripEnabled(false);
    // Panel 0 shows the record position, panel 1 the hints and panel 2 the sort order.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(sb);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setFixedWidth(kStatusWidths[i]);
        l->setFrameShape(QFrame::StyledPanel);
        sb->addWidget(l);
        m_statusPanels.append(l);
    }
    TabSet1 = new QTabBar(sb);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setDrawBase(false);
    TabSet1->setExpanding(false);
    TabSet1->setDocumentMode(true);
    // Only a first position; FormResize gives the tab bar its real size and place.
    TabSet1->setGeometry(sb->width() - Beall.TabSetWidth - 15, 2, 15, 17);
    TabSet1->show();
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int n) {
        // A negative index comes while tabs are removed; the check against m_currentTab keeps a
        // tab that is already current from being switched again.
        if (n >= 0 && n != m_currentTab)
            guarded([this, n] { TabSet1Change(n); });
    });
}

QString Tfrm_Main::statusText(int panel) const
{
    // value() yields nullptr for a panel out of range, which gives an empty text.
    return m_statusPanels.value(panel) ? m_statusPanels[panel]->text() : QString();
}

DBGrid* Tfrm_Main::grid(int tipus) const
{
    // Kinds run from 1, so kind 1 is the first grid; a kind out of range gives nullptr.
    return m_grids.value(tipus - 1);
}

int Tfrm_Main::kindAtTab(int tab) const
{
    // The first kind whose tab entry equals tab wins, and 0 means no visible kind is on that tab.
    for (int k = 1; k <= 9; ++k)
        if (Beall.TabOf[k - 1] != 99 && Beall.TabOf[k - 1] == tab)
            return k;
    return 0;
}

int Tfrm_Main::currentKind() const
{
    return kindAtTab(m_currentTab);
}

DBGrid* Tfrm_Main::currentGrid() const
{
    const int k = currentKind();
    return k ? m_grids.value(k - 1) : nullptr;
}

void Tfrm_Main::BuildTabs()
{
    // The counter and its mask are read again from the settings table on each rebuild.
    Beall.TabSetWidth = 0;
    TblBeallit->open();
    Beall.NextLeltszam = VarToIntDef(TblBeallit->value(QStringLiteral("leltszam")), 0);
    Beall.LeltszamMaszk = VarToStrDef(TblBeallit->value(QStringLiteral("leltszammaszk")), QString());
    TblBeallit->close();

    // With signals blocked, removing and adding tabs never reaches TabSet1Change; the call below
    // does that once, on purpose.
    const QSignalBlocker block(TabSet1);
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    // With every kind hidden there would be no view at all: show them all for this run.
    const bool none =
        std::none_of(Beall.VisibleTabs.begin(), Beall.VisibleTabs.end(), [](bool b) { return b; });
    int p = 0;
    for (const KindView& k : kindViews()) {
        if (!(none || Beall.VisibleTabs[k.tipus - 1]))
            continue;
        TabSet1->addTab(k.tabCaption);
        QAction* a = m_actions.value(k.command);
        a->setEnabled(true);
        a->setVisible(true);
        if (p == 0)
            a->setChecked(true);
        // Tabs are numbered in kindViews order over the visible kinds only; for example, with
        // kinds 1 and 3 visible, TabOf[0] becomes 0 and TabOf[2] becomes 1.
        Beall.TabOf[k.tipus - 1] = p++;
        Beall.TabSetWidth += k.tabWidth;
    }
    // Of the kind commands, only aKonyvek is disabled and hidden here when kind 1 is not shown.
    if (!(none || Beall.VisibleTabs[0])) {
        m_actions.value(QStringLiteral("aKonyvek"))->setEnabled(false);
        m_actions.value(QStringLiteral("aKonyvek"))->setVisible(false);
    }
    // Resetting to -1 makes TabSet1Change treat this as the first switch: the last az goes to
    // kNoTab and a failure moves no tab back.
    m_currentTab = -1;
    TabSet1Change(0);
    TabSet1->setCurrentIndex(0);
    FormResize();
}

void Tfrm_Main::TabSet1Change(int n)
{
    const int previous = m_currentTab;
    const int kind = kindAtTab(n);
    if (!kind)
        return;
    // A view is switched whole or not at all: its index is checked before anything changes.
    const QString idx = QStringLiteral("idx_") + m_sortField[n];
    // When the view's index is not usable, the tab bar goes back to the previous tab and the error
    // is passed on before any state has changed.
    try {
        Tbl->indexFields(idx);
    } catch (const Engine::DbError&) {
        if (previous >= 0) {
            const QSignalBlocker b(TabSet1);
            TabSet1->setCurrentIndex(previous);
        }
        throw;
    }

    // The current row of the view being left is remembered under its tab, or under kNoTab on the
    // first switch.
    Beall.LastAz[previous >= 0 ? previous : kNoTab] = VarToIntDef(Tbl->value(QStringLiteral("az")), 0);
    const QString oldFilter = Tbl->filter();
    // The cursor's update bracket is closed on both the success and the failure path below.
    Tbl->beginUpdate();
    try {
        for (QWidget* p : m_panels) {
            p->setEnabled(false);
            p->hide();
        }
        m_tabCaption->setText(TabSet1->tabText(n));
        const KindView& kv = kindViews()[kind - 1];
        QWidget* panel = m_panels[kind - 1];
        // Only the grid on screen follows the shared cursor; it wakes once the cursor is set.
        for (DBGrid* g : m_grids)
            if (g != m_grids[kind - 1] && g->tableModel())
                g->tableModel()->setSleeping(true);
        panel->setEnabled(true);
        panel->show();
        panel->raise();
        Tbl->setFilter(kindFilter(kind));
        m_actions.value(kv.command)->setChecked(true);
        m_currentTab = n;
        // Focus moves only once the window has been shown.
        if (Shown)
            Edit1->setFocus();
        Tbl->setFiltered(true);
        // The view's own order first, so that without a remembered item its first row in that order is
        // current.
        Tbl->setIndexName(idx);
        // The view returns to the item last current on this tab; locate's result is not checked,
        // so a missing item leaves the cursor where the index put it.
        Tbl->locate(QStringLiteral("az"), Beall.LastAz[n]);
        SetSortOrder(m_sortField[n], m_sortCaption[n], n);
    } catch (...) {
        // On failure the previous tab, filter and grid are restored before the error is passed on.
        m_currentTab = previous;
        Tbl->setFilter(oldFilter);
        Tbl->endUpdate();
        if (const int was = kindAtTab(previous); was && m_grids[was - 1]->tableModel())
            m_grids[was - 1]->tableModel()->setSleeping(false);
        throw;
    }
    Tbl->endUpdate();
    if (TableModel* m = m_grids[kind - 1]->tableModel())
        m->setSleeping(false);
    {
        const QSignalBlocker b(TabSet1);
        // The tab is set with signals blocked, so the currentChanged handler does not run this
        // method again.
        TabSet1->setCurrentIndex(n);
    }
}

void Tfrm_Main::SetSortOrder(const QString& field, const QString& caption, int p)
{
    // A negative tab means there is no view to sort.
    if (p < 0)
        return;
    const int kind = kindAtTab(p);
    const bool current = p == m_currentTab;
    // The current item is kept so that the same row stays current under the new order.
    const int az = current ? VarToIntDef(Tbl->value(QStringLiteral("az")), 0) : 0;
    // The index belongs to the one cursor shared by all views; only the view on screen may change it.
    if (current)
        Tbl->setIndexName(QStringLiteral("idx_") + field);
    if (kind) {
        // Status panel 2 tells the order of the view on screen.
        if (current) {
            m_statusPanels[2]->setText(QStringLiteral("Sorrend: ") + caption +
                                       (kind == 5 ? QStringLiteral(">") : QString()));
            FormResize();
        }
        // The column is marked even for a view not on screen, whose order only takes effect when
        // it is shown.
        HighlightSortColumn(m_grids[kind - 1], field);
    }
    m_sortField[p] = field;
    m_sortCaption[p] = caption;
    if (current)
        Tbl->locate(QStringLiteral("az"), az);
}

void Tfrm_Main::DBGrid1TitleClick(DBGrid* grid, int column)
{
    if (!grid->tableModel() || m_currentTab < 0)
        return;
    const Core::Column& c = grid->tableModel()->columns().value(column);
    guarded([&] { SetSortOrder(c.field, c.title, m_currentTab); });
}

void Tfrm_Main::Edit1Change(const QString& text)
{
    // Typing is ignored when the box is empty, no view is on screen or the cursor is closed.
    if (text.isEmpty() || m_currentTab < 0 || !Tbl || !Tbl->isActive())
        return;
    try {
        const QString field = m_sortField[m_currentTab];
        // The search follows the current view's sort field; text columns are located with both
        // options set, other columns with the plain locate.
        const auto type = Tbl->field(field).type;
        if (Engine::isTextType(type))
            Tbl->locate(field, text, {true, true});
        else
            Tbl->locate(field, text);
    } catch (const Engine::DbError&) {
        // A text that cannot be compared with the column is ignored.
    }
}

void Tfrm_Main::TblAfterScroll()
{
    if (m_statusPanels.isEmpty() || !Tbl->isActive())
        return;
    // The text is the record count followed by the position, for example "120 / 5".
    m_statusPanels[0]->setText(QString::asprintf("%d / %d", Tbl->recordCount(), Tbl->recNo()));
}

void Tfrm_Main::ShowHintText(const QString& hint)
{
    // A non-empty hint is indented by two spaces; an empty one clears the panel.
    if (m_statusPanels.size() > 1)
        m_statusPanels[1]->setText(hint.isEmpty() ? QString() : QStringLiteral("  ") + hint);
}

bool Tfrm_Main::event(QEvent* e)
{
    // Status tips are taken here because QMainWindow would show them as a status bar message,
    // which hides the permanent panels while it is shown.
    if (e->type() == QEvent::StatusTip) {
        ShowHintText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool Tfrm_Main::isCommandShortcut(const QKeySequence& keys) const
{
    // An empty key sequence matches no command, and disabled commands never take a key.
    return std::any_of(m_actions.cbegin(), m_actions.cend(), [&](const QAction* a) {
        return a->isEnabled() && !keys.isEmpty() && a->shortcut() == keys;
    });
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event)
{
    // The commands' shortcuts win over the search box's own editing keys (Ctrl+E, Ctrl+H, Ctrl+Del).
    if (watched == Edit1 && event->type() == QEvent::ShortcutOverride &&
        isCommandShortcut(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) {
        // Ignoring the override, and stopping Edit1 from accepting it, lets the key go on to the
        // command's shortcut.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        // One wheel notch moves the current row by one, as the arrow keys do.
        auto* we = static_cast<QWheelEvent*>(event);
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this) {
            // One key press is sent for each wheel event, whatever its size: +120 gives Up, and
            // -120 or a purely horizontal turn (y is 0) gives Down.
            const int key = we->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            // Only widgets of this window get the arrow keys; wheel turns elsewhere keep their
            // usual handling.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_Main::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void Tfrm_Main::FormResize()
{
    if (!TabSet1)
        return;
    QStatusBar* sb = statusBar();
    // The tabs are as wide as their captions in this font, which can be more than the sum of widths.
    const int tabs = std::max(Beall.TabSetWidth, TabSet1->sizeHint().width());
    // The tab bar is at least 17 pixels high, and the status bar is 4 pixels taller than it.
    const int tabHeight = std::max(17, TabSet1->sizeHint().height());
    TabSet1->setFixedSize(tabs, tabHeight);
    sb->setMinimumHeight(tabHeight + 4);
    // The tab bar keeps a 15-pixel margin from the right edge, as in createStatusBar.
    TabSet1->move(sb->width() - tabs - 15, 2);
    if (m_statusPanels.size() > 3) {
        // Panels 0 and 2 are sized to their text, starting from the widths in kStatusWidths.
        for (int i : {0, 2})
            m_statusPanels[i]->setFixedWidth(StatusPanelWidth(m_statusPanels[i], kStatusWidths[i]));
        // Where the bar put its first panel and the room it leaves between panels, once it has laid
        // them out; before that the values QStatusBar uses.
        const QLabel* p0 = m_statusPanels[0];
        const QLabel* p1 = m_statusPanels[1];
        const int gap = p1->x() - (p0->x() + p0->width());
        const bool laidOut = p0->x() > 0 && gap > 0;
        // The hint panel takes the room that is left between the other panels and the tab bar.
        m_statusPanels[1]->setFixedWidth(
            StatusHintPanelWidth(TabSet1->x(), laidOut ? p0->x() : kStatusBarLeft, p0->width(),
                                 m_statusPanels[2]->width(), laidOut ? gap : kStatusBarSpacing));
    }
    // Each column gets its share of the window width less 50; for example, a 850-pixel window and
    // a share of 0.25 gives 200 pixels.
    const int w = frameGeometry().width() - 50;
    for (int i = 0; i < m_grids.size(); ++i) {
        // kindViews()[i] describes m_grids[i], the same order as in createViews.
        const QList<Core::Column>& cols = kindViews()[i].columns;
        for (int c = 0; c < cols.size(); ++c)
            m_grids[i]->setColumnWidth(c, static_cast<int>(std::nearbyint(w * cols[c].share)));
    }
}

void Tfrm_Main::ApplyFontSize()
{
    // The search box keeps its own font whatever the chosen size.
    const QFont keep = Edit1->font();
    ::ApplyFontSize(this, Beall.FontSize);
    Edit1->setFont(keep);
    // Tabs, status panels and columns are laid out again for the new text size, and the window is
    // made wide enough for the record position, the sort order and every tab side by side.
    FormResize();
    // The minimum width adds the left margin, panels 0 and 2, two spacings, 4 pixels, the tab bar
    // and its 15-pixel right margin.
    const int statusNeed = kStatusBarLeft + m_statusPanels[0]->width() + m_statusPanels[2]->width() +
                           2 * kStatusBarSpacing + 4 + TabSet1->width() + 15;
    // The width never goes past the work area, and never drops below the minimum already set.
    const int need = std::min(WorkArea().width(), std::max(minimumWidth(), statusNeed));
    setMinimumWidth(need);
    if (width() < need)
        resize(need, height());
}

void Tfrm_Main::aBetuNovelExecute()
{
    // The font size stays between 8 and 10; the layout is applied again even when the size did not
    // change.
    if (Beall.FontSize < 10)
        ++Beall.FontSize;
    ApplyFontSize();
}

void Tfrm_Main::aBetuCsokkentExecute()
{
    if (Beall.FontSize > 8)
        --Beall.FontSize;
    ApplyFontSize();
}
