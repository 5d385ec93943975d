/*
 * Opens the catalogue's database connection and builds and tears down the main window around it.
 * FormCreate runs from the constructor and goes in this order: it reads settings, then opens
 * either a local folder or a server database, then checks that no maintenance run holds it. It
 * then builds the actions, views, menus and toolbars, and last opens the book table and binds
 * grids and detail labels to it. Showing is split between setVisible, which places the frame
 * before it first appears, and showEvent, which runs FormShow once. FormClose runs from closeEvent
 * or the destructor; it closes the table, gives up the presence locks and saves settings.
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
#include "catalog/ui/settingskeys.h"
#include "common/convert.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/serverpassword.h"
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
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace MainWindowParts;

// ---------------------------------------------------------------- connection

void TDatabase::Open()
{
    // Chooses the opener by whether server settings are set. openDatabase or openServerDatabase
    // fills Params and Server before calling this, and either branch may throw Engine::DbError.
    if (isServer())
        Schema::openServerCatalogue(DatabaseName, Server);
    else
        Schema::openCatalogue(DatabaseName, path());
}

void TDatabase::Close()
{
    // Closes by connection name only, so the same call serves folder and server connections.
    Engine::Database::close(DatabaseName);
}

bool TDatabase::Connected() const
{
    return Engine::Database::isOpen(DatabaseName);
}

QString TDatabase::path() const
{
    // Returns the text after the first entry that starts with PATH= in any letter case. With
    // Params {"PATH=/data/cat", ...} it gives "/data/cat". A server connection's Params hold only
    // a SERVER= entry, so it gets an empty string.
    for (const QString& p : Params)
        if (p.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            return p.mid(5);
    return QString();
}

// ---------------------------------------------------------------- creation

Tfrm_Main::Tfrm_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Vemla Lerovani"));
    // Design size, used until setVisible restores the stored frame on first show.
    resize(kDesignWidth, kDesignHeight);
    // The result is kept so created() can report it, and so the destructor skips FormClose for a
    // window that never finished starting.
    m_created = FormCreate();
}

Tfrm_Main::~Tfrm_Main()
{
    // m_closed keeps FormClose from running a second time after closeEvent already ran it.
    if (m_created && !m_closed)
        FormClose();
    // Pairs with the installEventFilter call in FormCreate.
    qApp->removeEventFilter(this);
}

bool Tfrm_Main::FormCreate()
{
    Shown = false;
    // Settings come first because every later step reads Beall, including the database folder and
    // the server settings.
    ReadSettings();
    Beall.NewItemStarted = false;

    const QFileInfo html(Beall.HtmlPath);
    // mkpath also succeeds for a folder that already exists. The error therefore shows only when
    // the folder cannot be made or is not a writable directory, and start-up still goes on.
    if (!QDir().mkpath(Beall.HtmlPath) || !(html.exists() && html.isDir() && html.isWritable()))
        ShowError(QStringLiteral("Nem beállítható HTML mappa"), this);

    try {
        openDatabase();
    } catch (const Engine::DbError& e) {
        // A server that cannot be used is never replaced by the local folder: the user is told where
        // the server is chosen, and the program ends.
        ShowError(
            kOpenFailed + QStringLiteral("\n\n") + e.message() +
                (Beall.Server.isSet()
                     ? QStringLiteral("\n\nA program nem nyitotta meg helyette a helyi adatbázis mappát. A "
                                      "kiszolgáló adatai a beállítási fájl (%1) Database szakaszában "
                                      "vannak (Server, Port, DatabaseName, User); üres Server esetén a "
                                      "program a helyi mappát használja.")
                           .arg(QDir::toNativeSeparators(IniFileName()))
                     : QString()),
            this);
        // Closed before returning so a failed open leaves no half-opened connection.
        Database1.Close();
        return false;
    }
    // Runs after openDatabase has taken this copy's presence, so a maintenance run that begins
    // later already sees it.
    if (!maintenanceAllowsStart())
        return false;
    SetQueryIntConnection(Database1.DatabaseName);

    // Each of the nine tab slots starts sorted by azonosito before the views that read these
    // arrays are built. Once the tabs exist, SetSortOrder below moves every slot to sorszam.
    for (int i = 0; i < 9; ++i) {
        m_sortField[i] = QStringLiteral("azonosito");
        m_sortCaption[i] = QStringLiteral("Azonosító");
    }
    createActions();
    createViews();
    createStatusBar();
    createMenus();
    createToolBars();
    // Filters events for the whole application, not just this window.
    qApp->installEventFilter(this);
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, QColor(255, 218, 181));
    QToolTip::setPalette(tip);

    try {
        // Any Engine::DbError from opening the tables, from the missing-table check or from tab
        // building ends in the catch below.
        openTables();
        // The missing table names are joined with ", ", so two missing tables read "a, b" in the
        // message.
        if (const QStringList missing = Schema::missingTables(Database1.DatabaseName); !missing.isEmpty())
            throw Engine::DbError(QStringLiteral("Hiányzó táblák az adatbázisban: %1.")
                                      .arg(missing.join(QStringLiteral(", "))));
        BuildTabs();
        ApplyFontSize();
        for (int p = 0; p < 9; ++p)
            SetSortOrder(QStringLiteral("sorszam"), QStringLiteral("sorszám"), p);
    } catch (const Engine::DbError& e) {
        ShowError(kOpenFailed + QStringLiteral("\n\n") + e.message() +
                      QStringLiteral("\n\nFuttassa az adatbázis karbantartó programot (Lerovani_Upd): "
                                     "Verzióváltás, majd Karbantartás."),
                  this);
        // Undoes everything opened so far (table, connection and both presence locks) so a failed
        // start leaves no lock behind.
        Tbl->close();
        Database1.Close();
        m_folderUse.release();
        m_serverUse.release();
        return false;
    }
    return true;
}

// Throws Engine::DbError on failure. Any earlier server lock and connection are dropped first, so
// the function can run again, as the declined-creation branch below does.
void Tfrm_Main::openDatabase()
{
    m_serverUse.release();
    Database1.Close();
    // Cleared so isServer() stays false unless openServerDatabase sets it again.
    Database1.Server = Engine::ServerSettings();
    if (Beall.Server.isSet()) {
        openServerDatabase();
        return;
    }
    const QString folder = Beall.DatabasePath;
    if (!Engine::Database::hasDatabase(folder)) {
        // A folder with no current database but with a konyv.db file (any case) holds older-format
        // tables. It is refused with instructions rather than given a new catalogue.
        if (hasParadoxTables(folder))
            throw Engine::DbError(
                QStringLiteral(
                    "A mappában régi formátumú (Paradox) adatbázis van: %1\nAlakítsa át az adatbázis "
                    "karbantartó program (Lerovani_Upd) Verzióváltás gombjával.")
                    .arg(QDir::toNativeSeparators(folder)));
        // Only a first start makes its database unasked; an empty folder chosen by the user
        // may be a network share that is not mounted.
        if (QDir::cleanPath(folder) != QDir::cleanPath(DefaultDatabasePath()) &&
            !AskConfirm(QStringLiteral("A(z) %1 mappában nincs adatbázis. Létrehozzak egy újat?")
                            .arg(QDir::toNativeSeparators(folder)),
                        QStringLiteral("Megerősítés"), this)) {
            // When creation is declined, the path falls back to the default folder and the open is
            // retried. That folder equals DefaultDatabasePath, so the retry creates a database
            // there unasked if none exists, and the recursion stops after one step.
            Beall.DatabasePath = DefaultDatabasePath();
            QDir().mkpath(Beall.DatabasePath);
            openDatabase();
            return;
        }
        // Another copy starting at the same moment may have made it; then that one is opened.
        Schema::ensureDatabase(folder);
    }
    // Of these entries, the code here reads only the PATH= one, through path().
    Database1.Params = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                        QStringLiteral("ENABLE BCD=FALSE"), QStringLiteral("LANGDRIVER=Pdox ANSI Hun. DC")};
    Database1.Open();
    // Presence is taken only after Open succeeds, so a throw from Open leaves no lock on the
    // folder.
    m_folderUse.acquire(folder);
    // A read-only database still opens; the user is only warned that changes cannot be kept.
    if (Engine::Database::isReadOnly(Database1.DatabaseName))
        ShowWarning(Engine::Database::readOnlyText(Engine::Database::filePath(folder)), this);
}

// The folder's steps (old Paradox tables, presence file, read-only file) have no place on a server.
// An empty server database is offered a new catalogue, as an empty chosen folder is.
void Tfrm_Main::openServerDatabase()
{
    // A reference into Database1, so the probe and the later Open use the same connection name.
    const QString& name = Database1.DatabaseName;
    bool hasCatalogue = false;
    bool empty = false;
    // The probe opens the database with the settings it is given, records whether a konyv table
    // exists and whether there is any table at all, then closes it. The settings returned are the
    // ones used for the real open below, and a throw goes on up to FormCreate.
    const Engine::ServerSettings server = OpenServerWithPassword(
        Beall.Server,
        [&](const Engine::ServerSettings& s) {
            Engine::Database::openServer(name, s);
            hasCatalogue = Engine::Database::hasTable(name, QStringLiteral("konyv"));
            empty = Engine::Database::tableNames(name).isEmpty();
            Engine::Database::close(name);
        },
        this);
    // Only a database with no tables at all is offered a new catalogue. One holding other tables
    // but no konyv opens as it stands and is left to the missing-table check in FormCreate.
    if (!hasCatalogue && empty) {
        if (!AskConfirm(QStringLiteral("A kiszolgáló %1 adatbázisában nincs katalógus. Létrehozzak egy újat?")
                            .arg(server.label()),
                        QStringLiteral("Megerősítés"), this))
            throw Engine::DbError(
                QStringLiteral("A kiszolgáló %1 adatbázisában nincs katalógus, és a program nem hozott létre "
                               "újat.")
                    .arg(server.label()));
        // Another copy starting at the same moment may have made it; then that one is opened.
        Schema::ensureServerDatabase(server);
    }
    Database1.Server = server;
    // With only a SERVER= entry, path() returns empty for this connection.
    Database1.Params = {QStringLiteral("SERVER=") + server.label()};
    Database1.Open();
    // Whether this lock is held is what maintenanceAllowsStartOnServer checks.
    m_serverUse.acquire(name);
    // A server restarted while this copy stood idle would otherwise leave it without its presence
    // until its next use, and the maintenance program could take the catalogue meanwhile.
    if (!m_keepAlive) {
        // Made once and parented to the window; a later server open only restarts it.
        m_keepAlive = new QTimer(this);
        m_keepAlive->setObjectName(QStringLiteral("KeepAlive"));
        m_keepAlive->setInterval(std::chrono::seconds(20));
        connect(m_keepAlive, &QTimer::timeout, this, [this] {
            // The check makes a tick after a close, or after a switch to a folder, do nothing.
            if (Database1.isServer() && Engine::Database::isOpen(Database1.DatabaseName))
                Engine::Database::keepAlive(Database1.DatabaseName);
        });
    }
    m_keepAlive->start();
    if (Engine::Database::isReadOnly(name))
        ShowWarning(QStringLiteral("Az adatbázis csak olvasható a kiszolgálón (%1).\nA változások nem "
                                   "menthetők.")
                        .arg(server.label()),
                    this);
}

// The maintenance program changes the tables under a lock of its own; this copy's presence is
// taken first, so a maintenance starting meanwhile sees it.
bool Tfrm_Main::maintenanceAllowsStart()
{
    if (Database1.isServer())
        return maintenanceAllowsStartOnServer();
    if (!Engine::FolderUse::maintenanceRunning(Beall.DatabasePath))
        return true;
    ShowError(
        QStringLiteral("A karbantartó program dolgozik ezen az adatbázison.\nVárja meg, amíg végez, majd "
                       "indítsa újra a programot."),
        this);
    // Closes and releases what openDatabase took, because FormCreate returns false straight after.
    Database1.Close();
    m_folderUse.release();
    return false;
}

// On a server this copy's presence is a shared lock of its session, which the maintenance program
// holds exclusively while it works.
bool Tfrm_Main::maintenanceAllowsStartOnServer()
{
    // Whether the shared lock taken in openServerDatabase is actually held decides if start-up
    // goes on.
    if (m_serverUse.isHeld())
        return true;
    ShowError(QStringLiteral("A karbantartó program dolgozik a kiszolgáló %1 katalógusán.\nVárja meg, amíg "
                             "végez, majd indítsa újra a programot.")
                  .arg(Database1.Server.label()),
              this);
    Database1.Close();
    return false;
}

void Tfrm_Main::openTables()
{
    // Both tables are children of the window and are deleted with it.
    Tbl = new Engine::Table(Database1.DatabaseName, this);
    Tbl->setObjectName(QStringLiteral("Tbl"));
    Tbl->setTableName(QStringLiteral("Konyv.DB"));
    Tbl->setFieldDefs(Schema::boundKonyvFields());
    // polconstr is a 10-character text column computed per row: a true polcon gives Igen, and a
    // null or false one gives Nem.
    Tbl->addCalcField(QStringLiteral("polconstr"), Engine::FieldType::String, 10);
    Tbl->setCalcFields([](Engine::RowRef r) {
        const QVariant p = r.value(QStringLiteral("polcon"));
        r.setValue(QStringLiteral("polconstr"),
                   IfThenVar(!VarIsNull(p) && p.toBool(), QStringLiteral("Igen"), QStringLiteral("Nem")));
    });
    // These hooks run on every save through Tbl.
    Tbl->setBeforePost([this] { TblBeforePost(); });
    Tbl->setAfterPost([this] { TblAfterPost(); });
    Tbl->setIndexFieldNames(QStringLiteral("sorszam"));
    // Filtered to the first view from the start, so the whole table is never read at start-up.
    const bool none =
        std::none_of(Beall.VisibleTabs.begin(), Beall.VisibleTabs.end(), [](bool b) { return b; });
    // Picks the first view, in kindViews order, whose tab is visible. VisibleTabs is indexed by
    // tipus - 1, so tipus 1 uses slot 0. When no tab is visible, the first view is used. For
    // example, with VisibleTabs {false, true, ...} and views of tipus 1 and 2, the filter is kind
    // 2.
    for (const KindView& k : kindViews())
        if (none || Beall.VisibleTabs[k.tipus - 1]) {
            Tbl->setFilter(kindFilter(k.tipus));
            Tbl->setFiltered(true);
            break;
        }
    Tbl->open();
    connect(Tbl, &Engine::Table::afterScroll, this, &Tfrm_Main::TblAfterScroll);

    TblBeallit = new Engine::Table(Database1.DatabaseName, this);
    TblBeallit->setObjectName(QStringLiteral("TblBeallit"));
    TblBeallit->setTableName(QStringLiteral("beallit.db"));
    // TblBeallit is set up here but not opened.
    TblBeallit->setIndexFieldNames(QStringLiteral("beallit"));

    // m_grids and kindViews() are matched by position, so createViews must build the grids in
    // kindViews order.
    for (int i = 0; i < m_grids.size(); ++i) {
        m_grids[i]->setTable(Tbl, kindViews()[i].columns);
        m_grids[i]->setItemDelegate(new LentRowDelegate(m_grids[i]));
    }
    for (const KindView& k : kindViews()) {
        // Labels are found by object name. The title label is the view's detail prefix plus _cim,
        // and each field label is the prefix, an underscore and the field name. A datum field is
        // shown as yyyy.MM.dd.
        FieldLink::bind(findChild<QLabel*>(k.detail + QStringLiteral("_cim")), Tbl, QStringLiteral("cim"));
        for (const DetailField& d : k.details)
            for (const QString& f : d.fields)
                FieldLink::bind(
                    findChild<QLabel*>(k.detail + QLatin1Char('_') + f), Tbl, f,
                    {false, true, f == QLatin1String("datum") ? QStringLiteral("yyyy.MM.dd") : QString()});
    }
}

// ---------------------------------------------------------------- show and close

void Tfrm_Main::setVisible(bool visible)
{
    // Placed before the window exists, so that the stored frame position is where the frame goes.
    if (visible && m_firstShow && !isVisible()) {
        // Runs only for the first show, before the native window exists.
        RestoreFormBounds(this, QSize(kDesignWidth, kDesignHeight));
        // Full screen is the work area with the window's own title bar and menus on it.
        if (Beall.FullScreen)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    QMainWindow::setVisible(visible);
}

void Tfrm_Main::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // FormShow runs once, after the base class has handled the event.
    if (m_firstShow) {
        m_firstShow = false;
        FormShow();
    }
}

void Tfrm_Main::FormShow()
{
    // Column 0 of every grid that has a model gets the sort column colour.
    for (DBGrid* g : m_grids)
        if (g->tableModel())
            g->tableModel()->setColumnColor(0, SortColumnColor());
    SetupMenuDrawing(this);
    ::ApplyFontSize(this, Beall.FontSize);
    // Edit1 gets the configured point size separately, after the window-wide font change.
    QFont f = Edit1->font();
    f.setPointSize(Beall.FontSize);
    Edit1->setFont(f);
    // Shown is false from FormCreate until this point.
    Shown = true;
    if (Edit1->isVisible())
        Edit1->setFocus();
    // Layout is adjusted last, once fonts are final.
    FormResize();
}

void Tfrm_Main::closeEvent(QCloseEvent* e)
{
    if (!m_closed)
        FormClose();
    e->accept();
}

void Tfrm_Main::FormClose()
{
    // Set first, so neither closeEvent nor the destructor runs this again.
    m_closed = true;
    if (Tbl)
        Tbl->close();
    // The server lock is released while the connection is still open. The folder lock is released
    // only at the end, after bounds and settings are written.
    m_serverUse.release();
    Database1.Close();
    StoreFormBounds(this);
    WriteSettings();
    m_folderUse.release();
}
