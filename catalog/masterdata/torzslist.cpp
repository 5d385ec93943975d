/*
 * Runs one master list as a dialog: a toolbar and context menu sharing one set of actions, a
 * search line, a grid over an Engine::Table on the catalog connection, and a status line with the
 * record position. The TorzsMember chosen by kind supplies the table, fields, captions, sizes and
 * editor, so one window serves every list. A caller sets the caption, optionally a partition and
 * Elfogad, then calls openAt to open the table on a start row. New rows come from the multi-line
 * dialog, or from the row editor for classification codes; existing rows are changed in a
 * TorzsEditor and deleted after confirmation.
 */
#include "catalog/masterdata/torzslist.h"

#include "catalog/masterdata/choosers.h"
#include "catalog/masterdata/torzseditor.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/formutil.h"
#include "catalog/ui/typeahead.h"
#include "catalog/ui/waitcursor.h"
#include "common/convert.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Each action is owned by and added to owner, so its shortcuts work anywhere in the window,
// including actions placed in no toolbar. An empty hint falls back to the caption for the tooltip
// but leaves the status tip empty.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const QList<QKeySequence>& keys, const QIcon& icon)
{
    auto* a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setStatusTip(hint);
    a->setShortcuts(keys);
    owner->addAction(a);
    return a;
}

// The named command icon wins; the style's standard icon is used only when that one is null.
QIcon themed(const char* name, QStyle::StandardPixmap fallback, const QStyle* style)
{
    const QIcon icon = CommandIcon(QString::fromLatin1(name));
    return icon.isNull() ? style->standardIcon(fallback) : icon;
}

} // namespace

TorzsListWindow::TorzsListWindow(TorzsKind kind, QWidget* parent)
    : QDialog(parent), m_member(TorzsMemberOf(kind))
{
    setObjectName(m_member.windowName());
    setWindowTitle(m_member.listCaption);
    setSizeGripEnabled(true);
    // The member's design size is only the starting size; FormShow restores the stored bounds over
    // it.
    resize(m_member.designSize);

    Tbl = new Engine::Table(CatalogConnection(), this);
    Tbl->setObjectName(QStringLiteral("Tbl"));
    Tbl->setTableName(m_member.table);

    const QStyle* st = style();
    aUj = makeAction(this, "aUj", QStringLiteral("Új sor"), QStringLiteral("Új sor"),
                     {QKeySequence(Qt::Key_Insert)}, themed("document-new", QStyle::SP_FileIcon, st));
    aSzerkeszt = makeAction(this, "aSzerkeszt", QStringLiteral("Szerkeszt"), QStringLiteral("Szerkeszt"),
                            {QKeySequence(Qt::Key_F2)},
                            themed("document-edit", QStyle::SP_FileDialogDetailedView, st));
    aTorol = makeAction(this, "aTorol", QStringLiteral("Sor törlése"), QStringLiteral("Sor törlése"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                        themed("edit-delete", QStyle::SP_TrashIcon, st));
    // aKeres exists only for lists with hasKereso; the menu and the connection below test it
    // before using it.
    if (m_member.hasKereso)
        aKeres = makeAction(this, "aKeres", QStringLiteral("Kereső"), QStringLiteral("Ugrás a keresőbe"),
                            {QKeySequence(Qt::CTRL | Qt::Key_F)},
                            themed("edit-find", QStyle::SP_FileDialogContentsView, st));
    // Return and Enter are Elfogad's shortcuts, so in a chooser either key accepts the current
    // row.
    aElfogad = makeAction(this, "aElfogad", QStringLiteral("Elfogad"), QString(),
                          {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                          themed("dialog-ok", QStyle::SP_DialogOkButton, st));
    aBezar =
        makeAction(this, "aBezar", QStringLiteral("Bezár"), QStringLiteral("Bezár"),
                   {QKeySequence(Qt::Key_Escape)}, themed("window-close", QStyle::SP_DialogCloseButton, st));
    // Only a chooser accepts a row.
    aElfogad->setEnabled(false);
    aElfogad->setVisible(false);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->addAction(aUj);
    ToolBar1->addAction(aSzerkeszt);
    ToolBar1->addAction(aTorol);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aElfogad);
    ToolBar1->addAction(aBezar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(121);
    Panel1Caption = new QLabel(Panel1);
    Panel1Caption->setObjectName(QStringLiteral("Panel1Caption"));
    Panel1Caption->setTextFormat(Qt::PlainText);
    Panel1Caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPointSize(11);
    captionFont.setBold(true);
    Panel1Caption->setFont(captionFont);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 3, 4, 3);
    panelLayout->addWidget(Edit1);
    panelLayout->addWidget(Panel1Caption, 1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QList<Core::Column> columns;
    // The classification code grid shows code and name at 0.33 and 0.67, the same split
    // DBGrid1Resize uses; other lists show their name column alone.
    if (m_member.isSzakjel())
        columns = {{m_member.keyField, QStringLiteral("szakjel"), 0.33, QString()},
                   {m_member.nameField, QStringLiteral("megnevezés"), 0.67, QString()}};
    else
        columns = {{m_member.nameField, m_member.columnTitle, 1.0, QString()}};
    DBGrid1->setTable(Tbl, columns);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(StatusPanel1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aUj);
    PopupMenu1->addAction(aSzerkeszt);
    PopupMenu1->addAction(aTorol);
    PopupMenu1->addSeparator();
    if (aKeres) {
        PopupMenu1->addAction(aKeres);
        PopupMenu1->addSeparator();
    }
    PopupMenu1->addAction(aElfogad);
    PopupMenu1->addAction(aBezar);

    connect(aUj, &QAction::triggered, this, &TorzsListWindow::aUjExecute);
    connect(aSzerkeszt, &QAction::triggered, this, &TorzsListWindow::aSzerkesztExecute);
    connect(aTorol, &QAction::triggered, this, &TorzsListWindow::aTorolExecute);
    if (aKeres)
        connect(aKeres, &QAction::triggered, this, &TorzsListWindow::aKeresExecute);
    connect(aElfogad, &QAction::triggered, this, &TorzsListWindow::aElfogadExecute);
    connect(aBezar, &QAction::triggered, this, &TorzsListWindow::aBezarExecute);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TorzsListWindow::DBGrid1DblClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(Tbl, &Engine::Table::afterScroll, this, &TorzsListWindow::TblAfterScroll);
    // The filter on Edit1 selects its text on focus and releases Ctrl+Delete. TypeAhead gets
    // Edit1Change as its callback and also watches the grid.
    Edit1->installEventFilter(this);
    auto* typeAhead = new TypeAhead(
        Edit1, [this] { return DBGrid1; }, [this](const QString& text) { Edit1Change(text); });
    typeAhead->watch(DBGrid1);
    // The grid's filter catches its Resize events to refit the columns.
    DBGrid1->installEventFilter(this);
    setupItemCommands();
}

TorzsListWindow::~TorzsListWindow() = default;

void TorzsListWindow::setListCaption(const QString& caption)
{
    // The caption is stored even when empty, before the early return.
    m_caption = caption;
    // A caller without a caption keeps the list's own.
    if (caption.isEmpty())
        return;
    setWindowTitle(caption);
    DBGrid1->tableModel()->setColumnTitle(0, caption);
    // The two trailing spaces keep the right-aligned caption off the panel's edge.
    if (m_member.captionOnPanel)
        Panel1Caption->setText(caption + QStringLiteral("  "));
}

void TorzsListWindow::enableElfogad()
{
    aElfogad->setEnabled(true);
    aElfogad->setVisible(true);
}

void TorzsListWindow::setPartition(int tip)
{
    m_tip = tip;
    // The filter is built from the number, e.g. tip 3 gives the filter tip=3, and m_tip keeps it
    // for rows saved later.
    Tbl->setFilter(QStringLiteral("tip=%1").arg(tip));
    Tbl->setFiltered(true);
}

void TorzsListWindow::openAt(const QVariant& start)
{
    // The index is set before open. An empty start leaves a classification code list on its first
    // row, while other lists locate start.toInt(), which is 0 for an invalid start.
    Tbl->setIndexName(m_member.indexName);
    Tbl->open();
    if (m_member.isSzakjel()) {
        if (!start.toString().isEmpty())
            Tbl->locate(m_member.keyField, start.toString());
    } else {
        Tbl->locate(m_member.keyField, start.toInt());
    }
}

QVariant TorzsListWindow::currentKey() const
{
    // A null value becomes an empty string for classification codes and 0 for other lists, the 0
    // the choosers return for an empty list.
    const QVariant v = Tbl->value(m_member.keyField);
    if (m_member.isSzakjel())
        return VarToStrDef(v, QString());
    return VarToIntDef(v, 0);
}

QString TorzsListWindow::currentName() const
{
    return VarToStrDef(Tbl->value(m_member.nameField), QString());
}

void TorzsListWindow::showEvent(QShowEvent* e)
{
    // The base show runs first and FormShow only once, so later shows keep the restored bounds.
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TorzsListWindow::FormShow()
{
    DBGrid1->tableModel()->setColumnColor(0, SortColumnColor());
    SetupMenuDrawing(this);
    // The font first: it can widen the window, which must happen before the window is placed.
    ApplyFontSize(this, Beall.FontSize);
    ApplyFontSize(Edit1, Beall.FontSize);
    RestoreFormBounds(this, m_member.designSize);
    TblAfterScroll();
    Edit1->setFocus();
}

void TorzsListWindow::done(int r)
{
    if (m_shown)
        StoreFormBounds(this);
    QDialog::done(r);
}

bool TorzsListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            // Selecting all on focus lets a fresh search replace the previous text.
            Edit1->selectAll();
        } else if (event->type() == QEvent::ShortcutOverride) {
            // The line edit would take Ctrl+Delete for deleting a word; here it deletes the row.
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Delete && ke->modifiers() == Qt::ControlModifier) {
                // Ignoring the override and consuming the event keeps the line edit from claiming
                // the key, so the shortcut of aTorol receives Ctrl+Delete instead.
                event->ignore();
                return true;
            }
        }
    } else if (watched == DBGrid1 && event->type() == QEvent::Resize) {
        DBGrid1Resize();
    }
    return QDialog::eventFilter(watched, event);
}

void TorzsListWindow::DBGrid1Resize()
{
    // 40 pixels are held back from the grid's width; a 440-pixel grid gives w = 400, split 132 and
    // 268 in the classification code list.
    const int w = std::max(0, DBGrid1->width() - 40);
    if (m_member.isSzakjel()) {
        DBGrid1->setColumnWidth(0, static_cast<int>(w * 0.33));
        DBGrid1->setColumnWidth(1, static_cast<int>(w * 0.67));
    } else {
        DBGrid1->setColumnWidth(0, w);
    }
}

void TorzsListWindow::TblAfterScroll()
{
    StatusPanel1->setText(RecordPosText(*Tbl));
}

void TorzsListWindow::Edit1Change(const QString& text)
{
    // No search runs while the table is closed or a row is being edited.
    if (!Tbl->isActive() || Tbl->isEditing())
        return;
    Guarded(this, [&] { Tbl->locate(m_member.searchField(), text, {true, true}); });
}

void TorzsListWindow::DBGrid1DblClick()
{
    // The double click goes through the action, so it does nothing while aElfogad is disabled, as
    // it is outside a chooser.
    aElfogad->trigger();
}

void TorzsListWindow::aKeresExecute()
{
    Edit1->setFocus(Qt::ShortcutFocusReason);
}

void TorzsListWindow::aElfogadExecute()
{
    // Both actions close through done, which also stores the window's bounds.
    done(QDialog::Accepted);
}

void TorzsListWindow::aBezarExecute()
{
    done(QDialog::Rejected);
}

void TorzsListWindow::aUjExecute()
{
    try {
        // A classification code row needs a code as well as a name, so it is appended and filled
        // in the row editor; other lists take their new rows as lines of text.
        if (m_member.isSzakjel()) {
            Tbl->append();
            runEditor();
        } else {
            addLines();
        }
    } catch (const Engine::DbError& e) {
        // Cancel drops the pending append before the error is shown.
        Tbl->cancel();
        ShowError(e.message(), this);
    }
}

void TorzsListWindow::addLines()
{
    // The dialog opens empty and closes only after saveLines returns true or the user cancels.
    AskMasterLines(QString(), this, [this](QString& text) { return saveLines(text); });
}

bool TorzsListWindow::saveLines(QString& text)
{
    QStringList lines;
    int tooLong = 0;
    // Lines are split on \n with a trailing \r dropped, and empty lines are skipped; e.g.
    // "a\r\n\r\nbb" gives the two lines a and bb.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.append(line);
        // Lines longer than the name field are counted, not cut here; the question below lets the
        // user decide.
        if (line.size() > m_member.nameSize)
            ++tooLong;
    }
    // The field holds only nameSize characters: cutting the rest off is the user's decision.
    if (tooLong > 0 &&
        !AskConfirm(
            QStringLiteral("%1 sor hosszabb %2 karakternél, ezekből csak az első %2 karakter tárolható.\n"
                           "Rögzítsem a sorokat így, levágva?\n"
                           "(Nem: a szöveg visszakerül a szerkesztőbe.)")
                .arg(tooLong)
                .arg(m_member.nameSize),
            QStringLiteral("Megerősítés"), this))
        return false;
    qsizetype saved = 0;
    try {
        WaitCursor wait;
        for (const QString& line : lines) {
            Tbl->append();
            // In a partitioned list each new row goes into the group the window is filtered to.
            if (m_member.partitioned)
                Tbl->setValue(QStringLiteral("tip"), m_tip);
            Tbl->setValue(m_member.nameField, line);
            Tbl->post();
            ++saved;
        }
    } catch (const Engine::DbError& e) {
        // Only the append that failed is cancelled; rows already posted stay.
        Tbl->cancel();
        ShowError(e.message(), this);
        // What is stored leaves the editor, so that trying again saves no line twice.
        if (saved > 0)
            text = lines.mid(saved).join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

void TorzsListWindow::aSzerkesztExecute()
{
    try {
        // An empty list has no row to edit; editing there would save an untyped row.
        if (!Tbl->isActive() || Tbl->isEmpty())
            return;
        // The row is put into edit state before the editor binds its fields to it.
        Tbl->edit();
        runEditor();
    } catch (const Engine::DbError& e) {
        Tbl->cancel();
        ShowError(e.message(), this);
    }
}

void TorzsListWindow::runEditor()
{
    // The editor is deleted when runEditor returns, whatever its result.
    std::unique_ptr<TorzsEditor> editor(m_member.createEditor(this));
    // In a partitioned list the editor shows the window's title as its label and caption.
    if (m_member.partitioned)
        editor->setLabelAndCaption(windowTitle());
    // An accepted editor has already posted the row; any other result cancels the pending append
    // or edit.
    if (ExecModal(*editor) != QDialog::Accepted)
        Tbl->cancel();
}

void TorzsListWindow::aTorolExecute()
{
    Guarded(this, [&] {
        // An empty or closed table has no row to delete, so nothing is asked.
        if (!Tbl->isActive() || Tbl->isEmpty())
            return;
        if (AskConfirm(deleteQuestion(), QStringLiteral("Megerősítés"), this)) {
            WaitCursor wait;
            Tbl->remove();
        }
    });
}
