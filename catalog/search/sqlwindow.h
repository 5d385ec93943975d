#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QsciScintilla;
class SqlQueryResult;
class SqlTableModel;

namespace Engine {
class Table;
}

// What the free SQL window needs of the main window.
struct SqlContext
{
    QString connection;
    // The delimited export of a query result; aExport stays disabled while it is empty.
    std::function<void(SqlQueryResult* result, QWidget* parent)> exportDelimited;
};

// Opens the free SQL window modally and frees it when it closes.
void ShowSqlWindow(const SqlContext& context, QWidget* parent = nullptr);

// The folder the open and save dialogs start in: SQL beside the program, created when missing.
QString SqlFolder();

class Tfrm_SQL : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_SQL(const SqlContext& context, QWidget* parent = nullptr);
    ~Tfrm_SQL() override;

    QString fileName() const { return m_fileName; }
    bool running() const { return m_running; }

    QAction* aUj = nullptr;
    QAction* aMegnyit = nullptr;
    QAction* aMent = nullptr;
    QAction* aExport = nullptr;
    QAction* aBezar = nullptr;
    QAction* aFuttat = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTabWidget* Pg1 = nullptr;
    QWidget* tsSQL = nullptr;
    QWidget* tsEredmeny = nullptr;
    QsciScintilla* Memo1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    SqlQueryResult* Qry = nullptr;
    Engine::Table* Tbl = nullptr;
    SqlTableModel* TblModel = nullptr;

    void aUjExecute();
    void aMegnyitExecute();
    void aMentExecute();
    void aExportExecute();
    void aBezarExecute();
    void aFuttatExecute();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    // Esc does not close the window: the typed text would go with it.
    void reject() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void QryAfterOpen();
    void closeDataSets();
    bool leaveTable();
    void runTable(const QString& text);
    void runQuery(const QString& text);
    void runScript(const QString& text);
    void showResult();
    void setBusy(bool busy);
    QString endUserTransaction();
    QString endServerTransaction();
    void sqlError(const QString& message);

    SqlContext m_context;
    QString m_fileName;
    bool m_running = false;
    int m_gridColumn = 0;
    bool m_shown = false;
    bool m_closed = false;
};
