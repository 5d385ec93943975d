/*
 * A modal dialog where the user types or loads SQL and runs it on the connection given in
 * SqlContext. A run takes the editor's selection, or all of its text, and follows one of three
 * paths. TABLE opens Engine::Table under an editable SqlTableModel, and a SELECT opens the
 * row-fetching SqlQueryResult. Anything else runs statement by statement with a progress bar, and
 * any transaction the text left open is then ended. Both results share DBGrid1, which
 * closeDataSets hands back to Qry. A refused table change must be posted or given up in leaveTable
 * before another run or closing, and m_running blocks both while a script runs.
 */
#include "catalog/search/sqlwindow.h"

#include "catalog/search/sqlmodels.h"
#include "catalog/search/sqlrun.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace {

// Shows PopupMenu1 in place of the editor's own context menu; while popup is unset, a right click
// shows nothing.
class SqlEditor : public QsciScintilla
{
public:
    using QsciScintilla::QsciScintilla;
    QMenu* popup = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (popup)
            popup->popup(e->globalPos());
    }
};

// The action is added to owner as well, so its shortcuts work anywhere in the dialog and not only
// through a menu or toolbar. The category is only stored as a dynamic property.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const QList<QKeySequence>& keys, const QIcon& icon, const QString& category)
{
    auto* a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setShortcuts(keys);
    a->setProperty("category", category);
    owner->addAction(a);
    return a;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString SqlFolder()
{
    // Installed for every user, the program's folder is not writable: the user's home takes it.
    for (const QString& base : {ExeDir(), HomeDir()}) {
        const QString dir = base + QStringLiteral("/SQL");
        QDir().mkpath(dir);
        if (QFileInfo(dir).isDir() && QFileInfo(dir).isWritable())
            return dir;
    }
    return HomeDir();
}

void ShowSqlWindow(const SqlContext& context, QWidget* parent)
{
    // The dialog lives on the stack, so it is destroyed as soon as ExecModal returns.
    Tfrm_SQL w(context, parent);
    ExecModal(w);
}

Tfrm_SQL::Tfrm_SQL(const SqlContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frm_SQL"));
    setWindowTitle(QStringLiteral("SQL lekérdezés"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(720, 500);

    // Tbl and Qry are made first, because the grid and the QryAfterOpen call at the end of the
    // constructor use them.
    Tbl = new Engine::Table(m_context.connection, this);
    Tbl->setObjectName(QStringLiteral("Tbl"));
    Qry = new SqlQueryResult(this);
    Qry->setObjectName(QStringLiteral("Qry"));

    QStyle* st = style();
    const QString file = QStringLiteral("Fájl");
    aUj = makeAction(this, "aUj", QStringLiteral("Új SQL file"), QStringLiteral("Új SQL"),
                     {QKeySequence(Qt::CTRL | Qt::Key_N)},
                     QIcon::fromTheme(QStringLiteral("document-new"), st->standardIcon(QStyle::SP_FileIcon)),
                     file);
    aMegnyit = makeAction(
        this, "aMegnyit", QStringLiteral("Megnyit"), QStringLiteral("SQL megnyitása"),
        {QKeySequence(Qt::CTRL | Qt::Key_O)},
        QIcon::fromTheme(QStringLiteral("document-open"), st->standardIcon(QStyle::SP_DialogOpenButton)),
        file);
    aMent = makeAction(
        this, "aMent", QStringLiteral("Mentés"), QStringLiteral("SQL mentése"),
        {QKeySequence(Qt::CTRL | Qt::Key_S)},
        QIcon::fromTheme(QStringLiteral("document-save"), st->standardIcon(QStyle::SP_DialogSaveButton)),
        file);
    aExport = makeAction(
        this, "aExport", QStringLiteral("Export"), QStringLiteral("Export"),
        {QKeySequence(Qt::CTRL | Qt::Key_E)},
        QIcon::fromTheme(QStringLiteral("document-export"), st->standardIcon(QStyle::SP_ArrowRight)), file);
    aBezar = makeAction(
        this, "aBezar", QStringLiteral("Bezár"), QStringLiteral("Bezár"), {},
        QIcon::fromTheme(QStringLiteral("window-close"), st->standardIcon(QStyle::SP_DialogCloseButton)),
        file);
    // F5 and both Enter keys with Ctrl run the text; the keypad's Enter is a separate key
    // (Qt::Key_Enter) from the main Return.
    aFuttat =
        makeAction(this, "aFuttat", QStringLiteral("Futtat"), QStringLiteral("SQL lekérdezés"),
                   {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                    QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                   QIcon::fromTheme(QStringLiteral("system-run"), st->standardIcon(QStyle::SP_MediaPlay)),
                   QStringLiteral("SQL"));
    connect(aUj, &QAction::triggered, this, &Tfrm_SQL::aUjExecute);
    connect(aMegnyit, &QAction::triggered, this, &Tfrm_SQL::aMegnyitExecute);
    connect(aMent, &QAction::triggered, this, &Tfrm_SQL::aMentExecute);
    connect(aExport, &QAction::triggered, this, &Tfrm_SQL::aExportExecute);
    connect(aBezar, &QAction::triggered, this, &Tfrm_SQL::aBezarExecute);
    connect(aFuttat, &QAction::triggered, this, &Tfrm_SQL::aFuttatExecute);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* fileMenu = MainMenu1->addMenu(QStringLiteral("Fájl"));
    fileMenu->setObjectName(QStringLiteral("mnuFajl"));
    fileMenu->addActions({aUj, aMegnyit, aMent});
    fileMenu->addSeparator();
    fileMenu->addAction(aExport);
    fileMenu->addSeparator();
    fileMenu->addAction(aBezar);
    QMenu* sqlMenu = MainMenu1->addMenu(QStringLiteral("SQL"));
    sqlMenu->setObjectName(QStringLiteral("mnuSQL"));
    sqlMenu->addAction(aFuttat);
    top->setMenuBar(MainMenu1);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->addActions({aUj, aMegnyit, aMent});
    ToolBar1->addSeparator();
    ToolBar1->addAction(aExport);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aFuttat);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aBezar);
    top->addWidget(ToolBar1);

    Pg1 = new QTabWidget(this);
    Pg1->setObjectName(QStringLiteral("Pg1"));
    tsSQL = new QWidget(Pg1);
    tsSQL->setObjectName(QStringLiteral("tsSQL"));
    tsEredmeny = new QWidget(Pg1);
    tsEredmeny->setObjectName(QStringLiteral("tsEredmeny"));
    Pg1->addTab(tsSQL, QStringLiteral("SQL"));
    Pg1->addTab(tsEredmeny, QStringLiteral("Eredmény"));
    top->addWidget(Pg1, 1);

    // The editor is kept under its own type so that popup can be set below; Memo1 holds only the
    // QsciScintilla base.
    auto* editor = new SqlEditor(tsSQL);
    Memo1 = editor;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setUtf8(true);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    auto* lexer = new QsciLexerSQL(Memo1);
    lexer->setObjectName(QStringLiteral("SynSQLSyn1"));
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    for (int s : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                  QsciLexerSQL::CommentLineHash, QsciLexerSQL::CommentDocKeyword})
        lexer->setColor(QColor(0, 128, 0), s);
    lexer->setColor(QColor(0, 0, 255), QsciLexerSQL::Number);
    lexer->setColor(QColor(255, 0, 0), QsciLexerSQL::SingleQuotedString);
    lexer->setColor(QColor(255, 0, 0), QsciLexerSQL::DoubleQuotedString);
    Memo1->setLexer(lexer);
    Memo1->setMarginType(0, QsciScintilla::NumberMargin);
    Memo1->setMarginLineNumbers(0, true);
    Memo1->setMarginsFont(font);
    Memo1->setMarginWidth(0, QStringLiteral("0000"));
    Memo1->setCaretLineVisible(true);
    Memo1->setCaretLineBackgroundColor(QColor(0xE1, 0xF0, 0xFF));
    Memo1->setSelectionBackgroundColor(QColor(128, 128, 128));
    Memo1->setSelectionForegroundColor(QColor(255, 255, 255));
    auto* sqlLayout = new QVBoxLayout(tsSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->addWidget(Memo1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aFuttat);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({aUj, aMegnyit, aMent});
    editor->popup = PopupMenu1;

    DBGrid1 = new QTableView(tsEredmeny);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Qry);
    // These triggers only open an editor where the model's flags mark a cell editable, which is a
    // matter for the table mode's model.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows are fixed at one text line plus 4 pixels, in line with setWordWrap(false).
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The dialog sees the grid's keys so that Esc can drop a refused table change (see
    // eventFilter).
    DBGrid1->installEventFilter(this);
    auto* gridLayout = new QVBoxLayout(tsEredmeny);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(DBGrid1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    top->addWidget(ProgressBar1);

    // FormCreate: no file is remembered yet.
    m_fileName.clear();
    // Called once here so that Export starts disabled, since no query is open yet.
    QryAfterOpen();
}

Tfrm_SQL::~Tfrm_SQL()
{
    // The grid lets go of its model before the models go.
    DBGrid1->setModel(nullptr);
}

void Tfrm_SQL::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent runs at every show, but FormShow must run only the first time. m_shown also tells
    // FormClose whether there is a position worth storing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SQL::FormShow()
{
    RestoreFormPos(this);
    ApplyFontSize(this, Beall.FontSize);
    Memo1->setFocus();
}

void Tfrm_SQL::closeEvent(QCloseEvent* e)
{
    // done may refuse to close, while a script runs or a refused change is kept. The window then
    // stays visible and the close event is ignored.
    done(QDialog::Rejected);
    if (isVisible())
        e->ignore();
    else
        e->accept();
}

void Tfrm_SQL::done(int result)
{
    // FormClose runs once. After m_closed is set, a later done goes straight to QDialog::done
    // without asking again.
    if (!m_closed) {
        if (m_running || !leaveTable())
            return;
        FormClose();
        m_closed = true;
    }
    QDialog::done(result);
}

void Tfrm_SQL::FormClose()
{
    if (m_shown)
        StoreFormPos(this);
    closeDataSets();
}

bool Tfrm_SQL::eventFilter(QObject* watched, QEvent* event)
{
    // Esc is taken only while a refused change waits; otherwise the grid handles the key itself.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress && TblModel && TblModel->hasPending() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        TblModel->cancelPending();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_SQL::QryAfterOpen()
{
    aExport->setEnabled(Qry->isOpen() && bool(m_context.exportDelimited));
}

void Tfrm_SQL::closeDataSets()
{
    if (Qry->isOpen()) {
        Qry->close();
        QryAfterOpen();
    }
    // The grid gets Qry back before TblModel is deleted, so the view never holds a deleted model.
    // TblModel goes before Tbl is closed.
    DBGrid1->setModel(Qry);
    if (TblModel) {
        delete TblModel;
        TblModel = nullptr;
    }
    Tbl->close();
}

// A table-mode change the database refused is still in its row: it is posted, or given up only
// when the user says so.
bool Tfrm_SQL::leaveTable()
{
    if (!TblModel || !TblModel->hasPending())
        return true;
    // A second refusal has already been shown through refused(), connected in runTable. The
    // question defaults to No, and No keeps both the window and the row as they are.
    if (TblModel->postPending())
        return true;
    if (!AskConfirmDefaultNo(QStringLiteral("A módosított sor nem menthető. Elveti a módosítást?"),
                             QStringLiteral("Megerősítés"), this))
        return false;
    TblModel->cancelPending();
    return true;
}

void Tfrm_SQL::sqlError(const QString& message)
{
    ShowError(QStringLiteral("SQL hiba:\r\n") + message, this);
}

void Tfrm_SQL::setBusy(bool busy)
{
    m_running = busy;
    // Export is left out because it follows QryAfterOpen, and no query is open during a script
    // since closeDataSets ran first. Memo1 is made read-only because processEvents in runScript
    // lets the user type while statements run.
    for (QAction* a : {aUj, aMegnyit, aMent, aBezar, aFuttat})
        a->setEnabled(!busy);
    Memo1->setReadOnly(busy);
}

void Tfrm_SQL::aUjExecute()
{
    Memo1->clear();
}

void Tfrm_SQL::aMegnyitExecute()
{
    const QString name = AskOpenFileName(this, QStringLiteral("SQL megnyitás"), SqlFolder(),
                                         QStringLiteral("SQL állományok (*.sql)"));
    if (name.isEmpty())
        return;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("A(z) %1 állomány nem nyitható meg.").arg(native(name)), this);
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        ShowError(QStringLiteral("A(z) %1 állomány nem olvasható.").arg(native(name)), this);
        return;
    }
    // A zero byte rejects binary files. UTF-16 text with Latin letters also holds zero bytes and
    // is rejected too.
    if (bytes.contains('\0')) {
        ShowError(QStringLiteral("A(z) %1 állomány nem SQL szöveg.").arg(native(name)), this);
        return;
    }
    Memo1->setText(DecodeSqlText(bytes));
    m_fileName = name;
}

void Tfrm_SQL::aMentExecute()
{
    QString start = SqlFolder();
    // A relative remembered name is placed under SqlFolder; names stored by open and save are kept
    // as the dialogs returned them.
    if (!m_fileName.isEmpty())
        start = QFileInfo(m_fileName).isAbsolute() ? m_fileName : start + QLatin1Char('/') + m_fileName;
    QString name =
        AskSaveFileName(this, QStringLiteral("SQL mentése"), start, QStringLiteral("SQL file-ok (*.sql)"));
    if (name.isEmpty())
        return;
    // Only a name with no suffix gets one: "lista" becomes "lista.sql", while "lista.txt" is kept
    // as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".sql");
    const QByteArray bytes = Memo1->text().toUtf8();
    // QSaveFile replaces the target only at commit, so a failed write leaves the old file whole.
    // The text is written as UTF-8 without a byte-order mark, which DecodeSqlText reads back
    // unchanged.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        ShowError(QStringLiteral("Az SQL szöveg nem menthető ide: %1").arg(native(name)), this);
        return;
    }
    m_fileName = name;
}

void Tfrm_SQL::aExportExecute()
{
    // Checks the same condition as the enabled state, so a call while Export would be disabled
    // does nothing.
    if (!Qry->isOpen() || !m_context.exportDelimited)
        return;
    m_context.exportDelimited(Qry, this);
}

void Tfrm_SQL::aBezarExecute()
{
    // accept goes through done, so the same checks for a running script and a pending row apply as
    // for the close button.
    accept();
}

void Tfrm_SQL::aFuttatExecute()
{
    // The pending row is settled first, because closeDataSets deletes TblModel together with any
    // change it holds.
    if (m_running || !leaveTable())
        return;
    closeDataSets();
    // When there is a selection only it runs, and the mode is taken from its own first word.
    const QString text = Memo1->hasSelectedText() ? Memo1->selectedText() : Memo1->text();
    switch (SqlRunModeOf(text)) {
    case SqlRunMode::Table:
        runTable(text);
        break;
    case SqlRunMode::Query:
        runQuery(text);
        break;
    case SqlRunMode::Script:
        runScript(text);
        break;
    }
}

void Tfrm_SQL::runTable(const QString& text)
{
    try {
        // For "TABLE:konyv.DB" the name is "konyv.DB"; with no colon on the first line it is
        // empty.
        Tbl->setTableName(SqlTableModeName(text));
        Tbl->open();
        // The keys are read here, so a table that cannot be browsed is reported now, not while painting.
        Tbl->recordCount();
    } catch (const Engine::DbError& e) {
        // Tbl is closed again so that the next run starts from a closed table.
        Tbl->close();
        sqlError(e.message());
        return;
    }
    TblModel = new SqlTableModel(Tbl, this);
    TblModel->setObjectName(QStringLiteral("TblModel"));
    // A change refused later is shown in a message box. Its row keeps the typed value until
    // leaveTable or Esc settles it.
    connect(TblModel, &SqlTableModel::refused, this,
            [this](const QString& message) { ShowError(message, this); });
    DBGrid1->setModel(TblModel);
    // Every post reads the table again; the grid keeps its cell (connected after the view's own reset).
    connect(TblModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_gridColumn = std::max(0, DBGrid1->currentIndex().column()); });
    connect(TblModel, &QAbstractItemModel::modelReset, this, [this] {
        // The row is Tbl's own position after the reread, and the column saved before the reset is
        // reused. Nothing happens once the grid shows another model.
        const int row = Tbl->currentIndex();
        if (row >= 0 && DBGrid1->model() == TblModel)
            DBGrid1->setCurrentIndex(TblModel->index(row, m_gridColumn));
    });
    showResult();
}

void Tfrm_SQL::runQuery(const QString& text)
{
    // The engine would run the first statement only and pass over the rest without a word.
    const QStringList statements = SqlScriptStatements(text);
    if (!statements.isEmpty() && !SqlIsEmptyStatement(text.trimmed().mid(statements.first().size()))) {
        sqlError(QStringLiteral("Lekérdezés módban csak egy utasítás futtatható; a lekérdezés után további "
                                "utasítás áll."));
        return;
    }
    try {
        // The connection name goes with the query so that a server's declared column types are
        // used.
        Qry->open(Engine::Database::exec(m_context.connection, text), m_context.connection);
    } catch (const Engine::DbError& e) {
        sqlError(e.message());
        return;
    }
    QryAfterOpen();
    showResult();
}

// A transaction the text began and left open would hold the database against every later save.
QString Tfrm_SQL::endUserTransaction()
{
    try {
        // Server connections go to endServerTransaction and SQLite is checked below; with any
        // other driver the transaction is left as it is.
        if (Engine::Database::isServer(m_context.connection))
            return endServerTransaction();
        // The native handle is used only when the Qt driver holds an sqlite3 pointer.
        // sqlite3_get_autocommit returns zero while a transaction is open, and that transaction is
        // then committed.
        const QVariant h = Engine::Database::handle(m_context.connection).driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return QString();
        sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
        if (db && !sqlite3_get_autocommit(db))
            Engine::Database::commit(m_context.connection);
    } catch (const Engine::DbError& e) {
        // A failure comes back as text, not as an exception, so runScript can join it to a
        // statement's error.
        return e.message();
    }
    return QString();
}

// A server ends a transaction at its first failed statement: nothing of it can be saved any more,
// and every later statement of the connection would fail until it is rolled back. A savepoint
// tells the three states apart: refused outside a transaction (25P01) and in a failed one (25P02).
QString Tfrm_SQL::endServerTransaction()
{
    QSqlQuery probe(Engine::Database::handle(m_context.connection));
    // The savepoint is accepted only inside a live transaction, which is committed once the
    // savepoint is released.
    if (probe.exec(QStringLiteral("SAVEPOINT lerovani_sql_window"))) {
        probe.exec(QStringLiteral("RELEASE SAVEPOINT lerovani_sql_window"));
        Engine::Database::commit(m_context.connection);
        return QString();
    }
    // 25P01 means no transaction is open, so there is nothing to end.
    if (probe.lastError().nativeErrorCode() == QLatin1String("25P01"))
        return QString();
    // Any other refusal, a failed transaction (25P02) among them, is rolled back and its loss is
    // reported.
    Engine::Database::rollback(m_context.connection);
    return QStringLiteral("A szöveg által megkezdett tranzakció hiba miatt megszakadt: a tranzakció "
                          "változásai nem kerültek az adatbázisba.");
}

void Tfrm_SQL::runScript(const QString& text)
{
    const QStringList statements = SqlScriptStatements(text);
    // One step per piece, empty pieces included, so the bar reaches its end after the last
    // statement.
    ProgressBar1->setRange(0, static_cast<int>(statements.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    setBusy(true);
    QString error;
    for (const QString& statement : statements) {
        // processEvents keeps the window painted and the bar moving between statements. Meanwhile
        // setBusy has locked the actions and the editor, and done refuses to close.
        QApplication::processEvents();
        if (!SqlIsEmptyStatement(statement)) {
            try {
                Engine::Database::exec(m_context.connection, statement);
            } catch (const Engine::DbError& e) {
                // The first error stops the script, and later statements do not run.
                error = e.message();
                break;
            }
        }
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
    // Also runs after an error, so a transaction the text opened is not left open. On SQLite it is
    // committed, which keeps what ran before the failing statement.
    const QString endError = endUserTransaction();
    // When both messages exist, both are shown, separated by a blank line.
    if (error.isEmpty())
        error = endError;
    else if (!endError.isEmpty())
        error += QStringLiteral("\n\n") + endError;
    // setBusy(false) comes before any message box, so the window is usable again while the user
    // reads it.
    setBusy(false);
    if (!error.isEmpty()) {
        ProgressBar1->hide();
        sqlError(error);
        return;
    }
    ShowInfo(QStringLiteral("SQL futtatás kész."), this);
    ProgressBar1->hide();
}

void Tfrm_SQL::showResult()
{
    Pg1->setCurrentWidget(tsEredmeny);
    // Every column of whichever model the grid now shows, table or query, starts 64 pixels wide.
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, 64);
}
