#include "mainwindow.h"

#include "backupwindow.h"
#include "beall.h"
#include "beallit.h"
#include "convert.h"
#include "database.h"
#include "dberror.h"
#include "dbgrid.h"
#include "detailedlist.h"
#include "export.h"
#include "editors.h"
#include "fieldlink.h"
#include "folders.h"
#include "formpos.h"
#include "formutil.h"
#include "gridreport.h"
#include "groupedlist.h"
#include "infocommands.h"
#include "infowindows.h"
#include "kindicon.h"
#include "keres.h"
#include "kindviews.h"
#include "lista.h"
#include "lentdelegate.h"
#include "messages.h"
#include "numbering.h"
#include "periodreports.h"
#include "schema.h"
#include "settingsfile.h"
#include "sqlmodels.h"
#include "sqlwindow.h"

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

namespace {

constexpr int kDesignWidth = 968;
constexpr int kDesignHeight = 762;
constexpr int kNoTab = 9; // LastAz slot used before any tab is selected
constexpr int kStatusWidths[4] = {77, 225, 120, 100};
// QStatusBar's own layout: room before the first panel and between panels.
constexpr int kStatusBarLeft = 2;
constexpr int kStatusBarSpacing = 6;

QString homeData() { return HomeDir() + QStringLiteral("/Data"); }
QString homeHtml() { return HomeDir() + QStringLiteral("/Html"); }

bool hasParadoxTables(const QString& folder)
{
    const QStringList found = QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files);
    return std::any_of(found.begin(), found.end(),
                       [](const QString& f) { return f.compare(QLatin1String("konyv.db"), Qt::CaseInsensitive) == 0; });
}

const QString kOpenFailed = QStringLiteral("Adatbázis megnyitása sikertelen");

} // namespace

// ---------------------------------------------------------------- connection

void TDatabase::Open()
{
    Schema::openCatalogue(DatabaseName, path());
}

void TDatabase::Close() { Engine::Database::close(DatabaseName); }

bool TDatabase::Connected() const { return Engine::Database::isOpen(DatabaseName); }

QString TDatabase::path() const
{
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
    resize(kDesignWidth, kDesignHeight);
    m_created = FormCreate();
}

Tfrm_Main::~Tfrm_Main()
{
    if (m_created && !m_closed)
        FormClose();
    qApp->removeEventFilter(this);
}

bool Tfrm_Main::FormCreate()
{
    Shown = false;
    ReadSettings();
    Beall.NewItemStarted = false;

    const QFileInfo html(Beall.HtmlPath);
    if (!QDir().mkpath(Beall.HtmlPath) || !(html.exists() && html.isDir() && html.isWritable()))
        ShowError(QStringLiteral("Nem beállítható HTML mappa"), this);

    try {
        openDatabase();
    } catch (const Engine::DbError& e) {
        ShowError(kOpenFailed + QStringLiteral("\n\n") + e.message(), this);
        return false;
    }
    if (!maintenanceAllowsStart())
        return false;
    SetQueryIntConnection(Database1.DatabaseName);

    for (int i = 0; i < 9; ++i) {
        m_sortField[i] = QStringLiteral("azonosito");
        m_sortCaption[i] = QStringLiteral("Azonosító");
    }
    createActions();
    createViews();
    createStatusBar();
    createMenus();
    createToolBars();
    qApp->installEventFilter(this);
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, QColor(255, 218, 181));
    QToolTip::setPalette(tip);

    try {
        openTables();
        if (const QStringList missing = Schema::missingTables(Database1.DatabaseName); !missing.isEmpty())
            throw Engine::DbError(
                QStringLiteral("Hiányzó táblák az adatbázisban: %1.").arg(missing.join(QStringLiteral(", "))));
        BuildTabs();
        ApplyFontSize();
        for (int p = 0; p < 9; ++p)
            SetSortOrder(QStringLiteral("sorszam"), QStringLiteral("sorszám"), p);
    } catch (const Engine::DbError& e) {
        ShowError(kOpenFailed + QStringLiteral("\n\n") + e.message() +
                      QStringLiteral("\n\nFuttassa az adatbázis karbantartó programot (Lerovani_Upd): "
                                     "Verzióváltás, majd Karbantartás."),
                  this);
        Tbl->close();
        Database1.Close();
        m_folderUse.release();
        return false;
    }
    return true;
}

void Tfrm_Main::openDatabase()
{
    Database1.Close();
    const QString folder = Beall.DatabasePath;
    if (!Engine::Database::hasDatabase(folder)) {
        if (hasParadoxTables(folder))
            throw Engine::DbError(
                QStringLiteral("A mappában régi formátumú (Paradox) adatbázis van: %1\nAlakítsa át az adatbázis "
                               "karbantartó program (Lerovani_Upd) Verzióváltás gombjával.")
                    .arg(QDir::toNativeSeparators(folder)));
        // Only a first start makes its database unasked; an empty folder chosen by the user
        // may be a network share that is not mounted.
        if (QDir::cleanPath(folder) != QDir::cleanPath(homeData()) &&
            !AskConfirm(QStringLiteral("A(z) %1 mappában nincs adatbázis. Létrehozzak egy újat?")
                            .arg(QDir::toNativeSeparators(folder)),
                        QStringLiteral("Megerősítés"), this)) {
            Beall.DatabasePath = homeData();
            QDir().mkpath(Beall.DatabasePath);
            openDatabase();
            return;
        }
        // Another copy starting at the same moment may have made it; then that one is opened.
        Schema::ensureDatabase(folder);
    }
    Database1.Params = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                        QStringLiteral("ENABLE BCD=FALSE"), QStringLiteral("LANGDRIVER=Pdox ANSI Hun. DC")};
    Database1.Open();
    m_folderUse.acquire(folder);
    if (Engine::Database::isReadOnly(Database1.DatabaseName))
        ShowWarning(Engine::Database::readOnlyText(Engine::Database::filePath(folder)), this);
}

// The maintenance program changes the tables under a lock of its own; this copy's presence is
// taken first, so a maintenance starting meanwhile sees it.
bool Tfrm_Main::maintenanceAllowsStart()
{
    if (!Engine::FolderUse::maintenanceRunning(Beall.DatabasePath))
        return true;
    ShowError(QStringLiteral("A karbantartó program dolgozik ezen az adatbázison.\nVárja meg, amíg végez, majd "
                             "indítsa újra a programot."),
              this);
    Database1.Close();
    m_folderUse.release();
    return false;
}

void Tfrm_Main::openTables()
{
    Tbl = new Engine::Table(Database1.DatabaseName, this);
    Tbl->setObjectName(QStringLiteral("Tbl"));
    Tbl->setTableName(QStringLiteral("Konyv.DB"));
    Tbl->setFieldDefs(Schema::boundKonyvFields());
    Tbl->addCalcField(QStringLiteral("polconstr"), Engine::FieldType::String, 10);
    Tbl->setCalcFields([](Engine::RowRef r) {
        const QVariant p = r.value(QStringLiteral("polcon"));
        r.setValue(QStringLiteral("polconstr"),
                   IfThenVar(!VarIsNull(p) && p.toBool(), QStringLiteral("Igen"), QStringLiteral("Nem")));
    });
    Tbl->setBeforePost([this] { TblBeforePost(); });
    Tbl->setAfterPost([this] { TblAfterPost(); });
    Tbl->setIndexFieldNames(QStringLiteral("sorszam"));
    // Filtered to the first view from the start, so the whole table is never read at start-up.
    const bool none = std::none_of(Beall.VisibleTabs.begin(), Beall.VisibleTabs.end(), [](bool b) { return b; });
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
    TblBeallit->setIndexFieldNames(QStringLiteral("beallit"));

    for (int i = 0; i < m_grids.size(); ++i) {
        m_grids[i]->setTable(Tbl, kindViews()[i].columns);
        m_grids[i]->setItemDelegate(new LentRowDelegate(m_grids[i]));
    }
    for (const KindView& k : kindViews()) {
        FieldLink::bind(findChild<QLabel*>(k.detail + QStringLiteral("_cim")), Tbl, QStringLiteral("cim"));
        for (const DetailField& d : k.details)
            for (const QString& f : d.fields)
                FieldLink::bind(findChild<QLabel*>(k.detail + QLatin1Char('_') + f), Tbl, f,
                                {false, true, f == QLatin1String("datum") ? QStringLiteral("yyyy.MM.dd") : QString()});
    }
}

// ---------------------------------------------------------------- settings

void Tfrm_Main::ReadSettings()
{
    Beall.TabOf.fill(99);
    Beall.FullScreen = IniReadBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), true);
    for (int i = 0; i < 9; ++i)
        Beall.VisibleTabs[i] = IniReadBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab%1").arg(i), true);
    // Read as the file has them; the window's place is taken from the frm_Main section.
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Left"), x());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Top"), y());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Width"), width());
    IniReadInt(QStringLiteral("Defaults"), QStringLiteral("Height"), height());
    Beall.DatabasePath = IniReadString(QStringLiteral("Database"), QStringLiteral("Path"), homeData());
    if (!QFileInfo(Beall.DatabasePath).isDir()) {
        const bool wasDefault = QDir::cleanPath(Beall.DatabasePath) == QDir::cleanPath(homeData());
        if (!wasDefault)
            ShowError(QStringLiteral("Nem létező adatbázis útvonal, alapértelmezés beállítva."), this);
        Beall.DatabasePath = homeData();
        QDir().mkpath(Beall.DatabasePath);
    }
    Beall.FontSize = IniReadInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 9);
    Beall.HtmlPath = IniReadString(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"), homeHtml());
    if (Beall.HtmlPath.isEmpty() || !QFileInfo(Beall.HtmlPath).isDir())
        Beall.HtmlPath = homeHtml();
}

void Tfrm_Main::WriteSettings()
{
    bool ok = IniWriteBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), Beall.FullScreen);
    for (int i = 0; i < 9; ++i)
        ok = IniWriteBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab%1").arg(i), Beall.VisibleTabs[i]) && ok;
    const QRect bounds = WindowPlacement(this);
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Left"), bounds.x()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Top"), bounds.y()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Width"), bounds.width()) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("Height"), bounds.height()) && ok;
    ok = IniWriteString(QStringLiteral("Database"), QStringLiteral("Path"), Beall.DatabasePath) && ok;
    ok = IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), Beall.FontSize) && ok;
    ok = IniWriteString(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"), Beall.HtmlPath) && ok;
    if (!ok)
        ShowError(IniWriteErrorText(), this);
    writeCounterBack();
}

void Tfrm_Main::writeCounterBack()
{
    try {
        if (!Database1.Connected())
            Database1.Open();
        TblBeallit->open();
        if (!TblBeallit->isEmpty() && VarToIntDef(TblBeallit->value(QStringLiteral("leltszam")), 0) < Beall.NextLeltszam &&
            Beall.NewItemStarted) {
            TblBeallit->edit();
            TblBeallit->setValue(QStringLiteral("leltszam"), Beall.NextLeltszam);
            TblBeallit->post();
        }
        TblBeallit->close();
        Database1.Close();
    } catch (const Engine::DbError& e) {
        TblBeallit->close();
        Database1.Close();
        ShowError(e.message(), this);
    }
}

// ---------------------------------------------------------------- show and close

void Tfrm_Main::setVisible(bool visible)
{
    // Placed before the window exists, so that the stored frame position is where the frame goes.
    if (visible && m_firstShow && !isVisible()) {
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
    if (m_firstShow) {
        m_firstShow = false;
        FormShow();
    }
}

void Tfrm_Main::FormShow()
{
    for (DBGrid* g : m_grids)
        if (g->tableModel())
            g->tableModel()->setColumnColor(0, SortColumnColor());
    SetupMenuDrawing(this);
    ::ApplyFontSize(this, Beall.FontSize);
    QFont f = Edit1->font();
    f.setPointSize(Beall.FontSize);
    Edit1->setFont(f);
    Shown = true;
    if (Edit1->isVisible())
        Edit1->setFocus();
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
    m_closed = true;
    if (Tbl)
        Tbl->close();
    Database1.Close();
    StoreFormBounds(this);
    WriteSettings();
    m_folderUse.release();
}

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
    add(bar->addMenu(QStringLiteral("Kölcsön")), {"aKolcsonad", "aVisszavesz"});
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

// ---------------------------------------------------------------- views

void Tfrm_Main::createViews()
{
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
    Edit1 = new QLineEdit(panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(121);
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &Tfrm_Main::Edit1Change);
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
    h->addSpacing(121);
    v->addWidget(panel2);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    for (const KindView& k : kindViews()) {
        auto* panel = new QWidget(central);
        panel->setObjectName(k.panel);
        auto* pv = new QVBoxLayout(panel);
        pv->setContentsMargins(0, 0, 0, 0);
        auto* grid = new DBGrid(panel);
        grid->setObjectName(k.grid);
        grid->setKeyPressHandler([this](QKeyEvent* e) { return DBGrid1KeyPress(e); });
        connect(grid, &DBGrid::titleClicked, this, [this, grid](int c) { DBGrid1TitleClick(grid, c); });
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
        dl->setColumnStretch(1, 1);
        dl->setColumnStretch(3, 1);
        pv->addWidget(detail);
        v->addWidget(panel, 1);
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
    TabSet1->setGeometry(sb->width() - Beall.TabSetWidth - 15, 2, 15, 17);
    TabSet1->show();
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int n) {
        if (n >= 0 && n != m_currentTab)
            guarded([this, n] { TabSet1Change(n); });
    });
}

QString Tfrm_Main::statusText(int panel) const { return m_statusPanels.value(panel) ? m_statusPanels[panel]->text() : QString(); }

DBGrid* Tfrm_Main::grid(int tipus) const { return m_grids.value(tipus - 1); }

int Tfrm_Main::kindAtTab(int tab) const
{
    for (int k = 1; k <= 9; ++k)
        if (Beall.TabOf[k - 1] != 99 && Beall.TabOf[k - 1] == tab)
            return k;
    return 0;
}

int Tfrm_Main::currentKind() const { return kindAtTab(m_currentTab); }

DBGrid* Tfrm_Main::currentGrid() const
{
    const int k = currentKind();
    return k ? m_grids.value(k - 1) : nullptr;
}

void Tfrm_Main::BuildTabs()
{
    Beall.TabSetWidth = 0;
    TblBeallit->open();
    Beall.NextLeltszam = VarToIntDef(TblBeallit->value(QStringLiteral("leltszam")), 0);
    Beall.LeltszamMaszk = VarToStrDef(TblBeallit->value(QStringLiteral("leltszammaszk")), QString());
    TblBeallit->close();

    const QSignalBlocker block(TabSet1);
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    // With every kind hidden there would be no view at all: show them all for this run.
    const bool none = std::none_of(Beall.VisibleTabs.begin(), Beall.VisibleTabs.end(), [](bool b) { return b; });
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
        Beall.TabOf[k.tipus - 1] = p++;
        Beall.TabSetWidth += k.tabWidth;
    }
    if (!(none || Beall.VisibleTabs[0])) {
        m_actions.value(QStringLiteral("aKonyvek"))->setEnabled(false);
        m_actions.value(QStringLiteral("aKonyvek"))->setVisible(false);
    }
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
    try {
        Tbl->indexFields(idx);
    } catch (const Engine::DbError&) {
        if (previous >= 0) {
            const QSignalBlocker b(TabSet1);
            TabSet1->setCurrentIndex(previous);
        }
        throw;
    }

    Beall.LastAz[previous >= 0 ? previous : kNoTab] = VarToIntDef(Tbl->value(QStringLiteral("az")), 0);
    const QString oldFilter = Tbl->filter();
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
        if (Shown)
            Edit1->setFocus();
        Tbl->setFiltered(true);
        // The view's own order first, so that without a remembered item its first row in that order is current.
        Tbl->setIndexName(idx);
        Tbl->locate(QStringLiteral("az"), Beall.LastAz[n]);
        SetSortOrder(m_sortField[n], m_sortCaption[n], n);
    } catch (...) {
        m_currentTab = previous;
        Tbl->setFilter(oldFilter);
        Tbl->endUpdate();
        if (const int was = kindAtTab(previous); was && m_grids[was - 1]->tableModel())
            m_grids[was - 1]->tableModel()->setSleeping(false);
        throw;
    }
    Tbl->endUpdate();
    if (Engine::TableModel* m = m_grids[kind - 1]->tableModel())
        m->setSleeping(false);
    {
        const QSignalBlocker b(TabSet1);
        TabSet1->setCurrentIndex(n);
    }
}

void Tfrm_Main::SetSortOrder(const QString& field, const QString& caption, int p)
{
    if (p < 0)
        return;
    const int kind = kindAtTab(p);
    const bool current = p == m_currentTab;
    const int az = current ? VarToIntDef(Tbl->value(QStringLiteral("az")), 0) : 0;
    // The index belongs to the one cursor shared by all views; only the view on screen may change it.
    if (current)
        Tbl->setIndexName(QStringLiteral("idx_") + field);
    if (kind) {
        // Status panel 2 tells the order of the view on screen.
        if (current)
        {
            m_statusPanels[2]->setText(QStringLiteral("Sorrend: ") + caption + (kind == 5 ? QStringLiteral(">") : QString()));
            FormResize();
        }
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
    const Engine::Column& c = grid->tableModel()->columns().value(column);
    guarded([&] { SetSortOrder(c.field, c.title, m_currentTab); });
}

void Tfrm_Main::Edit1Change(const QString& text)
{
    if (text.isEmpty() || m_currentTab < 0 || !Tbl || !Tbl->isActive())
        return;
    try {
        const QString field = m_sortField[m_currentTab];
        const auto type = Tbl->field(field).type;
        if (Engine::isTextType(type))
            Tbl->locate(field, text, {true, true});
        else
            Tbl->locate(field, text);
    } catch (const Engine::DbError&) {
        // A text that cannot be compared with the column is ignored.
    }
}

bool Tfrm_Main::Edit1KeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (DBGrid* g = currentGrid())
            g->setFocus();
        return true;
    default: return false;
    }
}

bool Tfrm_Main::DBGrid1KeyPress(QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text().toLower();
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    static const QString hungarian = QStringLiteral("áéíóöőúüű");
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || hungarian.contains(c)))
        return false;
    Edit1->setFocus();
    Edit1->setText(QString(c));
    Edit1->setCursorPosition(1);
    return true;
}

void Tfrm_Main::TblAfterScroll()
{
    if (m_statusPanels.isEmpty() || !Tbl->isActive())
        return;
    m_statusPanels[0]->setText(QString::asprintf("%d / %d", Tbl->recordCount(), Tbl->recNo()));
}

void Tfrm_Main::ShowHintText(const QString& hint)
{
    if (m_statusPanels.size() > 1)
        m_statusPanels[1]->setText(hint.isEmpty() ? QString() : QStringLiteral("  ") + hint);
}

bool Tfrm_Main::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        ShowHintText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool Tfrm_Main::isCommandShortcut(const QKeySequence& keys) const
{
    return std::any_of(m_actions.cbegin(), m_actions.cend(),
                       [&](const QAction* a) { return a->isEnabled() && !keys.isEmpty() && a->shortcut() == keys; });
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyDown(static_cast<QKeyEvent*>(event));
    // The commands' shortcuts win over the search box's own editing keys (Ctrl+E, Ctrl+H, Ctrl+Del).
    if (watched == Edit1 && event->type() == QEvent::ShortcutOverride &&
        isCommandShortcut(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) {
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
            const int key = we->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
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
    const int tabHeight = std::max(17, TabSet1->sizeHint().height());
    TabSet1->setFixedSize(tabs, tabHeight);
    sb->setMinimumHeight(tabHeight + 4);
    TabSet1->move(sb->width() - tabs - 15, 2);
    if (m_statusPanels.size() > 3) {
        for (int i : {0, 2})
            m_statusPanels[i]->setFixedWidth(StatusPanelWidth(m_statusPanels[i], kStatusWidths[i]));
        // Where the bar put its first panel and the room it leaves between panels, once it has laid
        // them out; before that the values QStatusBar uses.
        const QLabel* p0 = m_statusPanels[0];
        const QLabel* p1 = m_statusPanels[1];
        const int gap = p1->x() - (p0->x() + p0->width());
        const bool laidOut = p0->x() > 0 && gap > 0;
        m_statusPanels[1]->setFixedWidth(StatusHintPanelWidth(TabSet1->x(), laidOut ? p0->x() : kStatusBarLeft,
                                                              p0->width(), m_statusPanels[2]->width(),
                                                              laidOut ? gap : kStatusBarSpacing));
    }
    const int w = frameGeometry().width() - 50;
    for (int i = 0; i < m_grids.size(); ++i) {
        const QList<Engine::Column>& cols = kindViews()[i].columns;
        for (int c = 0; c < cols.size(); ++c)
            m_grids[i]->setColumnWidth(c, static_cast<int>(std::nearbyint(w * cols[c].share)));
    }
}

void Tfrm_Main::ApplyFontSize()
{
    const QFont keep = Edit1->font();
    ::ApplyFontSize(this, Beall.FontSize);
    Edit1->setFont(keep);
    // Tabs, status panels and columns are laid out again for the new text size, and the window is
    // made wide enough for the record position, the sort order and every tab side by side.
    FormResize();
    const int statusNeed = kStatusBarLeft + m_statusPanels[0]->width() + m_statusPanels[2]->width() +
                           2 * kStatusBarSpacing + 4 + TabSet1->width() + 15;
    const int need = std::min(WorkArea().width(), std::max(minimumWidth(), statusNeed));
    setMinimumWidth(need);
    if (width() < need)
        resize(need, height());
}

void Tfrm_Main::aBetuNovelExecute()
{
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

// ---------------------------------------------------------------- items and numbering

void Tfrm_Main::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), this);
    } catch (const ConversionError& e) {
        ShowError(e.message(), this);
    }
}

QString Tfrm_Main::NextAzonosito()
{
    // The counter is stored at once, before the user has decided about the new item.
    return TakeAzonosito(Database1.DatabaseName, Beall.NextLeltszam, Beall.LeltszamMaszk);
}

void Tfrm_Main::InsertNewItem(int kind)
{
    const QString t = NextAzonosito();
    Tbl->insert();
    Tbl->setValue(QStringLiteral("azonosito"), t);
    Tbl->setValue(QStringLiteral("sorszam"),
                  QueryInt(QStringLiteral("SELECT MAX(sorszam) FROM konyv WHERE tipus = ") + VarToIntStr(kind) +
                               QStringLiteral(";"),
                           0) +
                      1);
    Tbl->setValue(QStringLiteral("tipus"), kind);
    for (const char* f : {"kiado", "kiadas", "targykor"})
        Tbl->setValue(QString::fromLatin1(f), 0);
    Tbl->setValue(QStringLiteral("polcon"), true);
    for (const char* f : {"prgtipus", "mufaj", "minoseg"})
        Tbl->setValue(QString::fromLatin1(f), 0);
    Tbl->setValue(QStringLiteral("kotetszam"), 1);
    for (const char* f : {"ar", "sorozat", "polc", "kolcsonzes"})
        Tbl->setValue(QString::fromLatin1(f), 0);
    Tbl->setValue(QStringLiteral("dat_beszerzes"), QDate::currentDate());
}

void Tfrm_Main::TblBeforePost()
{
    // Another copy may have saved an item with the same identifier since this one was numbered.
    RenumberIfTaken(*Tbl, Beall.NextLeltszam, Beall.LeltszamMaszk);
    if (VarToIntDef(Tbl->value(QStringLiteral("az")), 0) == 0)
        Tbl->setValue(QStringLiteral("az"), QueryInt(QStringLiteral("SELECT MAX(az) FROM konyv;"), 0) + 1);
}

void Tfrm_Main::TblAfterPost()
{
    // Every save is its own committed transaction, so the row is already on disk.
}

void Tfrm_Main::aUjExecute()
{
    const int kind = currentKind();
    if (!kind)
        return;
    EditorContext ctx{Tbl, [this](int k) { InsertNewItem(k); }};
    try {
        EditItem(kind, true, ctx, this);
    } catch (...) {
        Beall.NewItemStarted = true;
        throw;
    }
    Beall.NewItemStarted = true;
}

void Tfrm_Main::aSzerkesztExecute()
{
    const int kind = currentKind();
    if (!kind || Tbl->isEmpty())
        return;
    EditorContext ctx{Tbl, [this](int k) { InsertNewItem(k); }};
    EditItem(kind, false, ctx, this);
}

void Tfrm_Main::aTorolExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    if (AskConfirm(QStringLiteral("Valóban töröljem a tételt?"), QStringLiteral("Megerősítés"), this))
        Tbl->remove();
}

void Tfrm_Main::aCsatoltExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    ShowAttachments(*Tbl, this);
}

void Tfrm_Main::aKilepExecute() { close(); }

// ---------------------------------------------------------------- lending

void Tfrm_Main::aKolcsonadExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    const QVariant polcon = Tbl->value(QStringLiteral("polcon"));
    if (!VarIsNull(polcon) && !polcon.toBool()) {
        ShowError(QStringLiteral("Ez a tétel már ki lett adva."), this);
        return;
    }
    if (!AskConfirm(QStringLiteral("Valóban kölcsönadod a tételt?"), QStringLiteral("Megerősítés"), this))
        return;
    QString name;
    const int size = Tbl->field(QStringLiteral("kolcsonadva")).size;
    if (!AskString(QStringLiteral("Kölcsönadás"), QStringLiteral("Kinek adod kölcsön?"), name, true,
                   size > 0 ? size : -1, this))
        return;
    Tbl->edit();
    Tbl->setValue(QStringLiteral("polcon"), false);
    Tbl->setValue(QStringLiteral("kolcsonadva"), name);
    Tbl->setValue(QStringLiteral("datum"), QDate::currentDate());
    postKeepingChanges();
}

void Tfrm_Main::aVisszaveszExecute()
{
    if (!currentKind() || Tbl->isEmpty())
        return;
    const QVariant polcon = Tbl->value(QStringLiteral("polcon"));
    if (!VarIsNull(polcon) && polcon.toBool()) {
        ShowError(QStringLiteral("Ez a tétel nincs kölcsönadva"), this);
        return;
    }
    if (!AskConfirm(QStringLiteral("Valóban visszaveszed a tételt?"), QStringLiteral("Megerősítés"), this))
        return;
    Tbl->edit();
    Tbl->setValue(QStringLiteral("polcon"), true);
    Tbl->setValue(QStringLiteral("kolcsonadva"), QVariant());
    Tbl->setValue(QStringLiteral("datum"), QVariant());
    postKeepingChanges();
}

void Tfrm_Main::postKeepingChanges()
{
    // A refused save (another copy holding the database) keeps the change until the user gives up.
    for (;;) {
        try {
            Tbl->post();
            return;
        } catch (const Engine::DbError& e) {
            Tbl->resumeRefused();
            if (!AskConfirm(QStringLiteral("A mentés nem sikerült:\n%1\n\nPróbáljam újra?").arg(e.message()),
                            QStringLiteral("Megerősítés"), this)) {
                Tbl->cancel();
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- reports and exports

void Tfrm_Main::aNyomtatExecute()
{
    if (const int kind = currentKind())
        Reports::ShowGridReport(currentGrid(), kindViews().at(kind - 1).printTitle, QStringLiteral("COUNT"));
}

void Tfrm_Main::aReszletesExecute()
{
    if (const int kind = currentKind()) Reports::ShowDetailedList(this, Tbl, kind, m_statusPanels.at(2)->text(), false);
}

void Tfrm_Main::aAktualisExecute()
{
    if (const int kind = currentKind()) Reports::ShowDetailedList(this, Tbl, kind, m_statusPanels.at(2)->text(), true);
}

void Tfrm_Main::aNyomCsopExecute()
{
    if (const int kind = currentKind()) Reports::ShowGroupedList(kind, this);
}

void Tfrm_Main::aBeszerzesekExecute()
{
    QDate from = QDate::currentDate().addDays(-30), to = QDate::currentDate();
    if (Reports::AskPeriod(from, to, this)) Reports::ShowAcquisitions(from, to, this);
}

void Tfrm_Main::aTetelStatExecute()
{
    Reports::ShowItemStatistics(this);
}

void Tfrm_Main::aNyomLejartExecute()
{
    Reports::ShowLoans(this);
}

void Tfrm_Main::aExcelbeExecute()
{
    if (currentKind()) ExportDelimited(Tbl, QStringLiteral("Tételek.csv"), this);
}

void Tfrm_Main::aHtmlExecute()
{
    if (const int kind = currentKind()) ExportGridToHtml(currentGrid(), kindViews().at(kind - 1).htmlTitle, this);
}

void Tfrm_Main::aDymoExecute()
{
    if (currentKind() && !Tbl->isEmpty()) PrintShelfLabel(Tbl->value(QStringLiteral("az")).toInt(), this);
}

// ---------------------------------------------------------------- search, backup, settings

SearchContext Tfrm_Main::searchContext()
{
    return {Database1.DatabaseName, Tbl, Tbl->isEmpty() ? 0 : VarToIntDef(Tbl->value(QStringLiteral("tipus")), 0),
            this, [](const GridPrintRequest& r) { Reports::ShowGridReport(r.grid, r.title, QString()); }, {}};
}

void Tfrm_Main::aKeresReszletExecute()
{
    if (currentKind()) DetailedSearch(searchContext(), this);
}

void Tfrm_Main::aListaExecute()
{
    if (currentKind()) ShowList(searchContext(), this);
}

void Tfrm_Main::aAdatMentExecute()
{
    BackupDatabase({Beall.DatabasePath, [this] { Tbl->close(); },
                    [this] {
                        Tbl->open();
                        const QSignalBlocker block(TabSet1);
                        TabSet1->setCurrentIndex(0);
                        TabSet1Change(0);
                    }},
                   this);
}

void Tfrm_Main::aBeallitExecute()
{
    EditSettings({TblBeallit, FormatMask}, this);
}

void Tfrm_Main::aKarbantartExecute()
{
    StartMaintenance(this);
    close();
}

void Tfrm_Main::aSugoExecute() { OpenHelp(this); }
void Tfrm_Main::aHonlapExecute() { OpenMakerHomePage(this); }
void Tfrm_Main::aLevelExecute() { MailToMaker(this); }
void Tfrm_Main::aUjdonsagExecute() { ShowNews(this); }
void Tfrm_Main::aFontosExecute() { ShowReadme(this); }
void Tfrm_Main::aNevjegyExecute() { ShowNevjegy(this); }

// ---------------------------------------------------------------- free SQL

namespace {

// A query result of the SQL window as the delimited export reads it.
class SqlResultSource : public ExportSource
{
public:
    explicit SqlResultSource(SqlQueryResult* result) : m_result(result), m_rows(result->fetchAll())
    {
        for (const Engine::FieldInfo& f : result->fields())
            m_fields.append({f.name, f.name, f.type});
    }
    QList<ExportField> fields() const override { return m_fields; }
    int recordCount() const override { return m_rows; }
    QVariant value(int row, int field) const override { return m_result->value(row, field); }

private:
    SqlQueryResult* m_result;
    int m_rows;
    QList<ExportField> m_fields;
};

} // namespace

void Tfrm_Main::aSQLExecute()
{
    ShowSqlWindow({Database1.DatabaseName,
                   [](SqlQueryResult* r, QWidget* parent) {
                       ExportDelimited(std::make_unique<SqlResultSource>(r), QString(), parent);
                   }},
                  this);
    // The statements may have changed or removed anything the views show.
    Tbl->refresh();
}
