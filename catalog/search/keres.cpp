/*
 * A modal search over the konyv table. On the first tab the user types a text. Button1Click then
 * filters Qry by FastSearchFilter for that text and the context's kind, opens it and shows the
 * hits in DBGrid1 on the second tab. Megvan or a double-click accepts the dialog. DetailedSearch
 * then reads the chosen row's az and moves the caller there through context.moveTo or by locating
 * it in context.Tbl. FormShow runs once, on the first show, to apply the font size and place the
 * dialog.
 */
#include "catalog/search/keres.h"

#include "catalog/search/searchsql.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/formutil.h"
#include "catalog/ui/waitcursor.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// Puts the dialog's frame 25 pixels in from the main window's bottom-right corner. A main frame at
// 0,0 sized 1000 by 800 and a dialog of 400 by 300 give 575,475.
QPoint KeresPosition(const QRect& mainFrame, const QSize& ownFrame)
{
    return QPoint(mainFrame.left() + mainFrame.width() - ownFrame.width() - 25,
                  mainFrame.top() + mainFrame.height() - ownFrame.height() - 25);
}

Tfrm_Keres::Tfrm_Keres(const SearchContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frm_Keres"));
    setWindowTitle(QStringLiteral("Tétel keresése"));
    Tipus = context.kind;

    Qry = new Engine::Table(context.connection, this);
    Qry->setObjectName(QStringLiteral("Qry"));
    Qry->setTableName(QStringLiteral("konyv"));
    Qry->setFieldDefs(Schema::boundKonyvFields());
    Qry->setIndexFieldNames(QStringLiteral("az"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    ts1 = new QWidget(PageControl1);
    ts1->setObjectName(QStringLiteral("ts1"));
    Label1 = new QLabel(QStringLiteral("Keresendő szöveg"), ts1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(ts1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Keres"), ts1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Bezár"), ts1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* l1 = new QVBoxLayout(ts1);
    l1->addWidget(Label1);
    l1->addWidget(Edit1);
    l1->addStretch(1);
    auto* b1 = new QHBoxLayout;
    b1->addStretch(1);
    b1->addWidget(Button1);
    b1->addWidget(Button2);
    l1->addLayout(b1);

    ts2 = new QWidget(PageControl1);
    ts2->setObjectName(QStringLiteral("ts2"));
    DBGrid1 = new DBGrid(ts2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTable(Qry,
                      {{QStringLiteral("sorszam"), QStringLiteral("azonosító"), 0.0, QStringLiteral("00000")},
                       {QStringLiteral("cim"), QStringLiteral("cím"), 0.0, QString()}});
    DBGrid1->setColumnWidth(0, 74);
    DBGrid1->setColumnWidth(1, 240);
    DBGrid1->horizontalHeader()->setSectionsClickable(false);
    Button5 = new QPushButton(QStringLiteral("Nyomtat"), ts2);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button3 = new QPushButton(QStringLiteral("Megvan"), ts2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("Bezár"), ts2);
    Button4->setObjectName(QStringLiteral("Button4"));
    // Nyomtat and Megvan stay disabled until a search finds rows.
    Button5->setEnabled(false);
    Button3->setEnabled(false);
    auto* l2 = new QVBoxLayout(ts2);
    l2->addWidget(DBGrid1, 1);
    auto* b2 = new QHBoxLayout;
    b2->addWidget(Button5);
    b2->addStretch(1);
    b2->addWidget(Button3);
    b2->addWidget(Button4);
    l2->addLayout(b2);

    PageControl1->addTab(ts1, QStringLiteral("Keresés"));
    PageControl1->addTab(ts2, QStringLiteral("Eredmény"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DBGrid1->setMinimumSize(74 + 240 + 40, 220);
    // Sets the default button for the first tab before any tab change has fired the signal.
    pageChanged(0);

    InstallFocusHighlight(Edit1);

    connect(Button1, &QPushButton::clicked, this, &Tfrm_Keres::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button5, &QPushButton::clicked, this, &Tfrm_Keres::Button5Click);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tfrm_Keres::DBGrid1DblClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tfrm_Keres::pageChanged);
}

Tfrm_Keres::~Tfrm_Keres() = default;

int Tfrm_Keres::currentAz() const
{
    // 0 when the query is closed or has no rows; otherwise the current row's az.
    if (!Qry->isActive() || Qry->isEmpty())
        return 0;
    return Qry->value(QStringLiteral("az")).toInt();
}

void Tfrm_Keres::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent fires every time the dialog is shown, but the font size and placement are applied
    // only the first time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_Keres::FormShow()
{
    ApplyFontSize(this, Beall.FontSize);
    adjustSize();
    if (m_context.mainWindow)
        move(KeresPosition(m_context.mainWindow->frameGeometry(), frameGeometry().size()));
    Edit1->setFocus();
}

// Enter presses the button that fits the page: Keres on the first, Megvan on the second.
void Tfrm_Keres::pageChanged(int page)
{
    Button1->setDefault(page == 0);
    Button3->setDefault(page == 1);
}

void Tfrm_Keres::Button1Click()
{
    const QString text = Edit1->text();
    // The wait cursor is held in a pointer so that it can be dropped before any message box
    // appears.
    auto wait = std::make_unique<WaitCursor>();
    // The query is closed before the new filter is set, so the filter applies to the fresh open.
    Qry->close();
    m_sql = SearchSql(text);
    m_filter = KindFilter(Tipus);
    bool found = false;
    try {
        // A DbError from filtering or opening closes the query and disables both result buttons
        // before the message is shown.
        Qry->setFilter(FastSearchFilter(m_context.connection, text, Tipus));
        Qry->setFiltered(true);
        Qry->open();
        found = !Qry->isEmpty();
        if (found)
            Qry->first();
    } catch (const Engine::DbError& e) {
        Qry->close();
        Button3->setEnabled(false);
        Button5->setEnabled(false);
        wait.reset();
        ShowError(e.message(), this);
        return;
    }
    wait.reset();
    Button3->setEnabled(found);
    // Printing needs both hits and a print callback in the context.
    Button5->setEnabled(found && bool(m_context.print));
    if (found) {
        PageControl1->setCurrentWidget(ts2);
        DBGrid1->setFocus();
    } else {
        // With no hits the first tab returns with the text selected, ready to be retyped.
        PageControl1->setCurrentWidget(ts1);
        ShowError(QStringLiteral("Nincs ilyen sor, keresés sikertelen"), this);
        Edit1->setFocus();
        Edit1->selectAll();
    }
}

void Tfrm_Keres::Button5Click()
{
    if (!m_context.print || !Qry->isActive())
        return;
    GridPrintRequest r;
    // The grid itself is passed, so the print callback works from what the grid shows.
    r.grid = DBGrid1;
    r.title = QStringLiteral("Keresés");
    m_context.print(r);
}

void Tfrm_Keres::DBGrid1DblClick()
{
    // A double-click on an empty or closed grid does nothing.
    if (Qry->isActive() && !Qry->isEmpty())
        accept();
}

// Returns the az of the chosen row, or -1 when the dialog is cancelled or has no rows.
int DetailedSearch(const SearchContext& context, QWidget* parent)
{
    Tfrm_Keres w(context, parent);
    int az = -1;
    if (ExecModal(w) == QDialog::Accepted && w.Qry->isActive() && !w.Qry->isEmpty())
        az = w.currentAz();
    // The query is closed once az has been read, whether or not a row was chosen.
    w.Qry->close();
    if (az < 0)
        return -1;
    Guarded(parent, [&] {
        // moveTo takes precedence over locating az in context.Tbl; with neither set, the az is
        // still returned.
        if (context.moveTo)
            context.moveTo(az);
        else if (context.Tbl)
            context.Tbl->locate(QStringLiteral("az"), az);
    });
    return az;
}
