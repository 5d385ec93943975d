/*
 * Declares the main window and the single database connection it owns. TDatabase carries the
 * connection name, its Params and, for a server, the settings used; Open and Close act on the
 * named connection. Tfrm_Main holds that connection, the book table Tbl, the settings table
 * TblBeallit, the grids and status panels, and per-tab sort state in nine slots. Other windows
 * reach the current view, actions and editing operations through its public members. Three flags
 * keep start-up, first show and close each to a single run.
 */
#pragma once

#include "catalog/search/searchcontext.h"
#include "catalog/ui/viewcontext.h"
#include "engine/folderuse.h"
#include "engine/server.h"
#include "engine/serveruse.h"
#include "engine/table.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <array>

class DBGrid;
class QAction;
class QActionGroup;
class QKeySequence;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolBar;
class QWidget;

namespace MainCommands {
struct CommandRow;
}

// The one database connection of the catalogue and the parameters it is opened with.
struct TDatabase
{
    QString DatabaseName = QStringLiteral("Lerovani");
    // Holds PATH=folder plus driver entries for a local catalogue, or a single SERVER=label entry
    // on a server. path() reads the PATH= one.
    QStringList Params;
    bool LoginPrompt = false;
    // Set when the catalogue is on a server; the password it was opened with is kept here for the run.
    Engine::ServerSettings Server;
    void Open(); // throws Engine::DbError
    void Close();
    // Reports whether the connection with DatabaseName is open.
    bool Connected() const;
    QString path() const;
    // A connection counts as a server one exactly when Server is set; openDatabase clears Server
    // before each open.
    bool isServer() const { return Server.isSet(); }
};

class QTimer;

class Tfrm_Main : public QMainWindow
{
    Q_OBJECT

public:
    void setVisible(bool visible) override;
    explicit Tfrm_Main(QWidget* parent = nullptr);
    ~Tfrm_Main() override;

    // False when start-up failed (the program then ends without showing the window).
    bool created() const { return m_created; }

    // Public so other windows work on the same connection.
    TDatabase Database1;
    // Tbl and TblBeallit stay null until openTables runs, which is why FormClose checks Tbl.
    Engine::Table* Tbl = nullptr;
    Engine::Table* TblBeallit = nullptr;

    // Returns null for a name with no action.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    DBGrid* grid(int tipus) const;
    DBGrid* currentGrid() const;
    int currentTab() const { return m_currentTab; }
    int currentKind() const;      // tipus of the current view, 0 when none
    int kindAtTab(int tab) const; // tipus shown at a tab position, 0 when none
    QString statusText(int panel) const;
    // Tabs outside 0..8 give an empty string instead of reading past the nine slots.
    QString sortField(int tab) const { return tab >= 0 && tab < 9 ? m_sortField[tab] : QString(); }
    // The view on screen, as the commands hand it to the features.
    ViewContext currentView();

    // Operations used by other windows.
    void InsertNewItem(int kind);
    QString NextAzonosito();
    void BuildTabs();
    void TabSet1Change(int newTab);
    void SetSortOrder(const QString& field, const QString& caption, int tab);
    void ApplyFontSize();

    void ReadSettings();
    void WriteSettings();

public slots:
    void aUjExecute();
    void aSzerkesztExecute();
    void aTorolExecute();
    void aCsatoltExecute();
    void aKilepExecute();
    void aKolcsonadExecute();
    void aVisszaveszExecute();
    void aBetuNovelExecute();
    void aBetuCsokkentExecute();
    void aNyomtatExecute();
    void aReszletesExecute();
    void aAktualisExecute();
    void aNyomCsopExecute();
    void aBeszerzesekExecute();
    void aTetelStatExecute();
    void aNyomLejartExecute();
    void aExcelbeExecute();
    void aHtmlExecute();
    void aDymoExecute();
    void aKeresReszletExecute();
    void aListaExecute();
    void aAdatMentExecute();
    void aBeallitExecute();
    void aSQLExecute();
    void aKarbantartExecute();
    void aSugoExecute();
    void aHonlapExecute();
    void aLevelExecute();
    void aUjdonsagExecute();
    void aFontosExecute();
    void aNevjegyExecute();
    void aKolcsonNaploExecute();
    void aTetelKolcsoneiExecute();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchContext searchContext();
    bool isCommandShortcut(const QKeySequence& keys) const;
    bool FormCreate();
    void FormShow();
    void FormClose();
    void createActions();
    void createMenus();
    void createToolBars();
    void createViews();
    void createStatusBar();
    void openDatabase();
    void openServerDatabase();
    bool maintenanceAllowsStart();
    bool maintenanceAllowsStartOnServer();
    void openTables();
    void TblBeforePost();
    void TblAfterPost();
    void TblAfterScroll();
    void Edit1Change(const QString& text);
    void DBGrid1TitleClick(DBGrid* grid, int column);
    void ShowHintText(const QString& hint);
    void FormResize();
    void writeCounterBack();
    void postKeepingChanges(const std::function<void()>& save);
    void guarded(const std::function<void()>& work);
    void createKindActions();
    QList<QAction*> placeActions(const MainCommands::CommandRow& row) const;

    // Result of FormCreate; when false, the destructor does not call FormClose.
    bool m_created = false;
    // False from FormCreate until FormShow completes its first pass.
    bool Shown = false;
    // Cleared in showEvent, so the frame restore in setVisible and FormShow each run once.
    bool m_firstShow = true;
    // Set by FormClose so closeEvent and the destructor do not repeat it.
    bool m_closed = false;
    // -1 while no tab is selected.
    int m_currentTab = -1;
    // Sort field and caption per tab position, one slot for each of nine tabs, set in FormCreate.
    std::array<QString, 9> m_sortField;
    std::array<QString, 9> m_sortCaption;
    QHash<QString, QAction*> m_actions;
    QActionGroup* m_kindGroup = nullptr;
    QList<QWidget*> m_panels;
    QList<DBGrid*> m_grids;
    QLineEdit* Edit1 = nullptr;
    QLabel* m_tabCaption = nullptr;
    QTabBar* TabSet1 = nullptr;
    QList<QLabel*> m_statusPanels;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    // Presence in the local folder, held from a successful open until FormClose or a failed start.
    Engine::FolderUse m_folderUse;
    // Shared lock on the server session, released before the connection closes.
    Engine::ServerUse m_serverUse;
    // Created on the first server open, then restarted on each later one.
    QTimer* m_keepAlive = nullptr;
};
