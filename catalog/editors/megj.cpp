/*
 * Shows the files attached to one catalog item in a modal dialog, and lets the user attach, remove
 * and open them. The dialog opens its own table on the megj rows whose konyv equals the item's az,
 * filtered to that item. It shows the item's azonosito and cim read-only at the top, the rows in a
 * grid, and the current row's path as a clickable link below. Four actions drive it from the
 * toolbar, the grid's context menu and their shortcuts. The link follows the table through
 * currentValuesChanged and rowsReset. ShowAttachments opens the dialog only when the catalog
 * stands on a row that is not being edited.
 */
#include "catalog/editors/megj.h"

#include "catalog/editors/editors.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/fieldlink.h"
#include "catalog/ui/waitcursor.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

// The file name shown as a link: blue, underlined, a hand over it.
class LinkLabel : public QLabel
{
public:
    // Plain text format keeps a file name containing markup characters literal. The blue
    // WindowText colour and the underlined font make the label look like a link.
    explicit LinkLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        setPalette(p);
    }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Fires only when the left button is released inside the label, so pressing and dragging
        // off the label does nothing. The base handler still runs either way.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
        QLabel::mouseReleaseEvent(e);
    }
};

// The caption doubles as tooltip and status tip. The action is parented to owner, so one object
// lives as long as the dialog and is shared by the toolbar and the popup menu.
QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QKeySequence& key,
                    const QIcon& icon)
{
    auto* a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    a->setStatusTip(caption);
    a->setShortcut(key);
    return a;
}

// Read-only with no focus, so tabbing skips these header fields. The cream background marks them
// as display only.
QLineEdit* itemField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(255, 251, 240)); // cream
    e->setPalette(p);
    return e;
}

} // namespace

Tfrm_Megj::Tfrm_Megj(Engine::Table& catalog, QWidget* parent) : QDialog(parent), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frm_Megj"));
    setWindowTitle(QStringLiteral("Képek, egyebek"));
    setModal(true);
    resize(520, 360);

    // The item's az is read once here. The filter, the duplicate check and every new row use this
    // copy, so the dialog stays on one item even if catalog moves.
    m_az = catalog.value(QStringLiteral("az")).toInt();
    Tbl = new Engine::Table(catalog.connectionName(), this);
    Tbl->setObjectName(QStringLiteral("Tbl"));
    Tbl->setTableName(QStringLiteral("megj.DB"));
    // Indexing on konyv;doknev with konyv filtered to a single value orders the grid by path
    // within the item.
    Tbl->setIndexFieldNames(QStringLiteral("konyv;doknev"));
    Tbl->setFilter(QStringLiteral("konyv=") + QString::number(m_az));
    Tbl->setFiltered(true);
    Tbl->open();

    auto* top = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QHBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    DBEdit1 = itemField(panel, "DBEdit1");
    DBEdit1->setMaximumWidth(120);
    DBEdit2 = itemField(panel, "DBEdit2");
    pl->addWidget(DBEdit1);
    pl->addWidget(DBEdit2, 1);
    top->addWidget(panel);
    FieldLink::bind(DBEdit1, &catalog, QStringLiteral("azonosito"), {false, true, {}});
    FieldLink::bind(DBEdit2, &catalog, QStringLiteral("cim"), {false, true, {}});

    QStyle* st = style();
    aUj = makeAction(this, "aUj", QStringLiteral("Új dokumentum"), QKeySequence(Qt::Key_Insert),
                     QIcon::fromTheme(QStringLiteral("document-new"), st->standardIcon(QStyle::SP_FileIcon)));
    aTorol =
        makeAction(this, "aTorol", QStringLiteral("Töröl"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                   QIcon::fromTheme(QStringLiteral("edit-delete"), st->standardIcon(QStyle::SP_TrashIcon)));
    aMegnyit = makeAction(
        this, "aMegnyit", QStringLiteral("Megnyit"), QKeySequence(Qt::CTRL | Qt::Key_O),
        QIcon::fromTheme(QStringLiteral("document-open"), st->standardIcon(QStyle::SP_DialogOpenButton)));
    aBezar = makeAction(
        this, "aBezar", QStringLiteral("Bezár"), QKeySequence(Qt::Key_Escape),
        QIcon::fromTheme(QStringLiteral("window-close"), st->standardIcon(QStyle::SP_DialogCloseButton)));
    connect(aUj, &QAction::triggered, this, &Tfrm_Megj::aUjExecute);
    connect(aTorol, &QAction::triggered, this, &Tfrm_Megj::aTorolExecute);
    connect(aMegnyit, &QAction::triggered, this, &Tfrm_Megj::aMegnyitExecute);
    connect(aBezar, &QAction::triggered, this, &Tfrm_Megj::aBezarExecute);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addAction(aUj);
    ToolBar1->addAction(aTorol);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aMegnyit);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aBezar);
    top->addWidget(ToolBar1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows only the short name and the date. The full path of the current row appears in
    // the link label below.
    DBGrid1->setTable(Tbl, {{QStringLiteral("doknev_rovid"), QStringLiteral("rövid név"), 0.75, {}},
                            {QStringLiteral("datum"), QStringLiteral("dátum"), 0.25, {}}});
    DBGrid1->horizontalHeader()->setSectionsClickable(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The date column is sized to fit a "0000.00.00" string plus 24 pixels of padding.
    DBGrid1->setColumnWidth(1, DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 24);
    top->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aUj);
    PopupMenu1->addAction(aTorol);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aMegnyit);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aBezar);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not the grid.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(2, 2, 2, 2);
    auto* link = new LinkLabel(bottom);
    link->setObjectName(QStringLiteral("DBText1"));
    // Clicking the link runs the same code as the open action, including its error message.
    link->onClick = [this] { aMegnyitExecute(); };
    DBText1 = link;
    bl->addWidget(DBText1, 1);
    top->addWidget(bottom);

    connect(Tbl, &Engine::Table::currentValuesChanged, this, &Tfrm_Megj::updateLink);
    connect(Tbl, &Engine::Table::rowsReset, this, &Tfrm_Megj::updateLink);
    // Called once by hand so the link shows the first row's path before any table signal arrives.
    updateLink();

    RestoreFormPos(this);
}

Tfrm_Megj::~Tfrm_Megj() = default;

// The link is empty when the table is closed or the item has no attachments. Otherwise it shows
// the current row's doknev with the platform's native separators.
void Tfrm_Megj::updateLink()
{
    const QString path = Tbl->isActive() && Tbl->recordCount() > 0
                             ? Tbl->value(QStringLiteral("doknev")).toString()
                             : QString();
    DBText1->setText(QDir::toNativeSeparators(path));
}

// Asks the database directly rather than the filtered table, so a row added through another
// connection is found too.
bool Tfrm_Megj::alreadyAttached(const QString& path) const
{
    // doknev compares byte for byte: on this system two spellings are two files.
    return Engine::Database::scalar(
               Tbl->connectionName(),
               QStringLiteral("SELECT COUNT(*) FROM megj WHERE konyv = :k AND doknev = :d"), 0,
               {{QStringLiteral("k"), m_az}, {QStringLiteral("d"), path}})
               .toInt() > 0;
}

// Picks a file and refuses a path longer than the doknev column. If the file is already attached,
// it warns and moves to that row. Otherwise it asks for a short description, prefilled with the
// file name, and saves inside the prompt's callback.
void Tfrm_Megj::aUjExecute()
{
    // On this system "*" is every file; "*.*" would leave out the names without a dot.
    const QString path = AskOpenFileName(this, QStringLiteral("Dokumentum csatolás"), QString(),
                                         QStringLiteral("Minden file (*)"));
    if (path.isEmpty())
        return;
    try {
        const int pathSize = Tbl->field(QStringLiteral("doknev")).size;
        // A size of 0 means no known limit. For example, with a column size of 255, a
        // 300-character path is refused and nothing is stored.
        if (pathSize > 0 && path.size() > pathSize) {
            ShowError(QStringLiteral("A fájl elérési útja túl hosszú (legfeljebb %1 karakter lehet):\n%2")
                          .arg(pathSize)
                          .arg(QDir::toNativeSeparators(path)),
                      this);
            return;
        }
        const QString duplicateText = QStringLiteral("Ez a fájl már csatolva van ehhez a tételhez:\n%1")
                                          .arg(QDir::toNativeSeparators(path));
        if (alreadyAttached(path)) {
            ShowWarning(duplicateText, this);
            // Moves the grid to the row that already holds this path, so the user sees the
            // existing attachment.
            Tbl->locate(QStringLiteral("doknev"), path);
            return;
        }
        // The default description is the last path component: "/home/u/scans/cover.jpg" gives
        // "cover.jpg".
        QString description = QFileInfo(path).fileName();
        const int descSize = Tbl->field(QStringLiteral("doknev_rovid")).size;
        // A refused save keeps the dialog open with the description typed and the file chosen.
        const auto save = [&](const QString& typed) {
            try {
                WaitCursor wait;
                Tbl->append();
                try {
                    Tbl->setValue(QStringLiteral("konyv"), m_az);
                    Tbl->setValue(QStringLiteral("doknev"), path);
                    Tbl->setValue(QStringLiteral("doknev_rovid"), typed);
                    Tbl->setValue(QStringLiteral("datum"), QDate::currentDate());
                    Tbl->post();
                } catch (const Engine::DbError&) {
                    // Cancelling drops the half-filled appended row so the table does not stay in
                    // insert state. The rethrow hands the error to the handler below.
                    Tbl->cancel();
                    throw;
                }
                return true;
            } catch (const Engine::DbError& e) {
                bool duplicate = false;
                try {
                    // Another copy of the program may have attached it meanwhile.
                    duplicate = alreadyAttached(path);
                } catch (const Engine::DbError&) {
                }
                if (duplicate) {
                    ShowWarning(duplicateText, this);
                    // A duplicate found after a failed post counts as finished: the prompt closes
                    // with a warning rather than an error, since the file is attached either way.
                    return true;
                }
                ShowError(e.message(), this);
                return false;
            }
        };
        AskString(QStringLiteral("Rövid leírás"), QStringLiteral("Add meg a rövid leírást"), description,
                  false, descSize > 0 ? descSize : -1, this, save);
    } catch (const Engine::DbError& e) {
        // This outer handler covers the field-size lookups and the first duplicate check, which
        // run before the prompt opens.
        ShowError(e.message(), this);
    }
}

void Tfrm_Megj::aTorolExecute()
{
    Guarded(this, [&] {
        // Does nothing on an empty list or on a row without a path. Otherwise the removal happens
        // only after the user confirms.
        if (Tbl->recordCount() == 0 || Tbl->value(QStringLiteral("doknev")).toString().isEmpty())
            return;
        if (!AskConfirm(QStringLiteral("Valóban töröljem a bejegyzést?"), QStringLiteral("Megerősítés"),
                        this))
            return;
        WaitCursor wait;
        Tbl->remove();
    });
}

void Tfrm_Megj::aMegnyitExecute()
{
    QString path;
    try {
        // Reading the current row can throw. The error is shown and nothing is opened.
        if (Tbl->recordCount() > 0)
            path = Tbl->value(QStringLiteral("doknev")).toString();
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (path.isEmpty())
        return;
    // openUrl hands the file to the desktop's default application. A false return, such as for a
    // file that no longer exists, produces an error naming the path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowError(QStringLiteral("A fájl nem nyitható meg:\n%1").arg(QDir::toNativeSeparators(path)), this);
}

void Tfrm_Megj::aBezarExecute()
{
    accept();
}

// Runs on every close, whether by accept, reject or Escape. It stores the window geometry and
// closes the private table before the dialog finishes.
void Tfrm_Megj::done(int r)
{
    StoreFormPos(this);
    Tbl->close();
    QDialog::done(r);
}

void ShowAttachments(Engine::Table& catalog, QWidget* parent)
{
    Guarded(parent, [&] {
        // Returns silently when the catalog is closed, mid-edit, empty, or has recNo() 0, which
        // the code treats as having no current row.
        if (!catalog.isActive() || catalog.isEditing() || catalog.recordCount() == 0 || catalog.recNo() == 0)
            return;
        // The dialog lives on the stack, so it is destroyed as soon as the modal run returns.
        Tfrm_Megj w(catalog, parent);
        ExecModal(w);
    });
}
