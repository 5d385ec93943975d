/*
 * Maintenance window: a fixed-size dialog whose four buttons rebuild indexes, run the version
 * change, close, or transfer the catalogue to a server. Each handler follows one order. It returns
 * at once while m_running is set, settles the folder (OpeningSequence) or the server (OpenServer),
 * takes the maintenance lock (TakeFolder or ServerUse), and does the work with the progress() and
 * BoxTalk callbacks. At the end it closes the connection, releases the lock and resets the
 * progress bar and status line. With a server in the settings, the rebuild and the version change
 * act on the server catalogue instead of the folder. The free functions turn each operation's
 * result into a message box of the fitting kind.
 */
#include "maintenance/updmain.h"

#include "common/folders.h"
#include "common/messages.h"
#include "common/serverpassword.h"
#include "common/serversettings.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/folderuse.h"
#include "maintenance/codepagechoice.h"
#include "maintenance/indexrebuild.h"
#include "maintenance/paradoximport.h"
#include "maintenance/upgrade.h"
#include "schema/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

using Engine::Database;
using Engine::DbError;

namespace {

// Shown in the read-only memo; the empty strings become blank lines once joined with newlines.
QStringList instructions()
{
    return {
        QStringLiteral("Lépések, ha új verziót kíván telepíteni:"),
        QString(),
        QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se fusson a lerovani program."),
        QStringLiteral("2. Nyomja meg a verzióváltás gombot a frissítéshez."),
        QStringLiteral("3. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, "),
        QStringLiteral("optimalizálásához."),
        QString(),
        QStringLiteral("Lépések, ha adatbázisa sérült, vagy csak lassabban fut a program:"),
        QString(),
        QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se működjön a lerovani program."),
        QStringLiteral("2. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, "),
        QStringLiteral("optimalizálásához."),
    };
}

// Every button sits on the same row (y 58, height 25). With autoDefault off, no focused button
// becomes the dialog's default, so Enter in the path field starts no operation.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int width = 100)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setGeometry(x, 58, width, 25);
    return b;
}

// The server the settings name, as the catalogue program reads it; the password is not kept there.
QString anotherMaintenanceText()
{
    // Used both when a folder and when a server is held by another maintenance run.
    return QStringLiteral("A karbantartó program egy másik példánya már dolgozik ezen az adatbázison.");
}

// Only the Paradox folder's files are read; the import writes into the work folder.
bool copyFolderFiles(const QString& from, const QString& to, QString* failed)
{
    // Copies only the plain files of from, hidden and system ones included; subfolders are
    // skipped. QFile::copy does not overwrite, so a name already in to also fails. The first
    // failure stores its path in failed, which must not be null, and stops; earlier copies stay.
    for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!QFile::copy(fi.absoluteFilePath(), QDir(to).filePath(fi.fileName()))) {
            *failed = fi.absoluteFilePath();
            return false;
        }
    }
    return true;
}

} // namespace

// Binds each UserTalk callback to a message box parented to owner. The window is captured by
// pointer, so the talk must not outlive it. A table that still came in is told as a warning, one
// that did not as an error.
Maintenance::UserTalk BoxTalk(QWidget* owner)
{
    const QString caption = QStringLiteral("Megerősítés");
    Maintenance::UserTalk talk;
    talk.confirm = [owner, caption](const QString& question) { return AskConfirm(question, caption, owner); };
    talk.confirmDefaultNo = [owner, caption](const QString& question) {
        return AskConfirmDefaultNo(question, caption, owner);
    };
    talk.codePage = [owner](const QString& tableFile, int headerCodePage) {
        return Maintenance::AskCodePage(tableFile, headerCodePage, owner);
    };
    talk.tableTrouble = [owner](const Maintenance::TableOutcome& table) {
        if (table.imported())
            ShowWarning(Maintenance::TableTroubleText(table), owner);
        else
            ShowError(Maintenance::TableTroubleText(table), owner);
    };
    return talk;
}

// Only Stopped (error) and Declined (info) are told here; callers announce success with their own
// text, and any other outcome shows nothing.
void TellUpgradeEnding(const Maintenance::UpgradeResult& result, QWidget* owner)
{
    using Outcome = Maintenance::UpgradeResult::Outcome;
    if (result.outcome == Outcome::Stopped)
        ShowError(Maintenance::UpgradeEndingText(result), owner);
    else if (result.outcome == Outcome::Declined)
        ShowInfo(Maintenance::UpgradeEndingText(result), owner);
}

// Done and NothingToDo show nothing: the caller either goes on to the upgrade or stops quietly.
void TellImportEnding(const Maintenance::ImportResult& result, QWidget* owner)
{
    using Outcome = Maintenance::ImportResult::Outcome;
    switch (result.outcome) {
    case Outcome::Failed:
    case Outcome::NothingImported:
        ShowError(Maintenance::ImportEndingText(result), owner);
        break;
    case Outcome::NotKept:
    case Outcome::TablesOnly:
        ShowInfo(Maintenance::ImportEndingText(result), owner);
        break;
    case Outcome::Done:
    case Outcome::NothingToDo:
        break;
    }
}

// The text is built once for every outcome; only the kind of box depends on the outcome.
void TellTransferEnding(const Maintenance::TransferResult& result, QWidget* owner)
{
    using Outcome = Maintenance::TransferResult::Outcome;
    const QString text = Maintenance::TransferEndingText(result);
    switch (result.outcome) {
    case Outcome::Done:
        // Texts cut or tables left behind are worth a second look.
        if (result.cut.isEmpty() && result.leftOut.isEmpty())
            ShowInfo(text, owner);
        else
            ShowWarning(text, owner);
        break;
    case Outcome::Declined:
        ShowInfo(text, owner);
        break;
    case Outcome::Refused:
    case Outcome::Mismatch:
    case Outcome::Failed:
        ShowError(text, owner);
        break;
    }
}

// A Done offer is told as info when complete() holds and as a warning when some table is missing,
// incomplete or renumbered; NothingToDo and the other outcomes show nothing.
void TellOfferEnding(const Maintenance::ImportResult& result, QWidget* owner)
{
    using Outcome = Maintenance::ImportResult::Outcome;
    if (result.outcome == Outcome::Failed)
        ShowError(Maintenance::OfferEndingText(result), owner);
    else if (result.outcome == Outcome::Done && result.complete())
        ShowInfo(Maintenance::OfferEndingText(result), owner);
    else if (result.outcome == Outcome::Done)
        ShowWarning(Maintenance::OfferEndingText(result), owner);
}

// Every measure is a fraction of size, so the drawing scales; for size 64 the drum spans x 6.4 to
// 46.08. The bands are drawn bottom first (i = 2), so each upper band's lower arc covers the top
// edge of the band below.
QPixmap MaintenancePicture(int size)
{
    // A database drum with a spanner across it: the program's own drawing, the same everywhere.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor body(50, 110, 180), rim(20, 50, 100);
    p.setPen(QPen(rim, s / 32.0));
    const double left = s * 0.1, width = s * 0.62, ry = s * 0.09;
    for (int i = 2; i >= 0; --i) {
        const double top = s * (0.16 + i * 0.22);
        p.setBrush(body.lighter(100 + i * 10));
        QPainterPath band;
        band.moveTo(left, top);
        band.lineTo(left, top + s * 0.22);
        band.arcTo(QRectF(left, top + s * 0.22 - ry, width, 2 * ry), 180, 180);
        band.lineTo(left + width, top);
        band.closeSubpath();
        p.drawPath(band);
    }
    p.setBrush(body.lighter(150));
    p.drawEllipse(QRectF(left, s * 0.16 - ry, width, 2 * ry));
    // The spanner.
    p.translate(s * 0.66, s * 0.6);
    p.rotate(-45);
    p.setPen(QPen(QColor(60, 60, 60), s / 40.0));
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(QRectF(-s * 0.05, -s * 0.06, s * 0.1, s * 0.42), s * 0.03, s * 0.03);
    QPainterPath head;
    head.addEllipse(QPointF(0, -s * 0.1), s * 0.13, s * 0.13);
    QPainterPath jaw;
    jaw.addRect(QRectF(-s * 0.045, -s * 0.25, s * 0.09, s * 0.14));
    p.drawPath(head.subtracted(jaw));
    return pm;
}

// Geometry is fixed in pixels. FormCreate comes last because it fills the widgets made above.
Tfrm_Upd_Main::Tfrm_Upd_Main(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Upd_Main"));
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setFixedSize(675, 372);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 64, 64);
    Image1->setPixmap(MaintenancePicture(64));

    Label1 = new QLabel(QStringLiteral("Adatbázis elérési útvonala"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(88, 8, 250, 18);

    lblKiszolgalo = new QLabel(this);
    lblKiszolgalo->setObjectName(QStringLiteral("lblKiszolgalo"));
    // The server label is shown as plain text, so nothing in it is read as markup.
    lblKiszolgalo->setTextFormat(Qt::PlainText);
    lblKiszolgalo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblKiszolgalo->setGeometry(340, 8, 325, 18);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(88, 28, 577, 23);
    Label1->setBuddy(Edit1);

    Button1 = makeButton(this, "Button1", QStringLiteral("Karbantartás"), 88);
    Button3 = makeButton(this, "Button3", QStringLiteral("Verzióváltás"), 196);
    Button2 = makeButton(this, "Button2", QStringLiteral("Bezár"), 304);
    btnAttoltes = makeButton(this, "btnAttoltes", QStringLiteral("Áttöltés kiszolgálóra"), 412, 160);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 92, 659, 222);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setFont(QFont(QStringLiteral("Courier New"), 10));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The instructions are the memo's only content; it takes focus only on a click, so the path
    // field keeps keyboard focus.
    Memo1->setPlainText(instructions().join(QLatin1Char('\n')));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText); // table and folder names
    Label2->setGeometry(8, 320, 659, 18);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 342, 659, 20);
    ProgressBar1->setRange(1, 33);
    ProgressBar1->setValue(1);
    ProgressBar1->setTextVisible(false);

    // Tab runs from the path field through the buttons in screen order, not in their numbering.
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button2);
    setTabOrder(Button2, btnAttoltes);

    connect(Button1, &QPushButton::clicked, this, &Tfrm_Upd_Main::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_Upd_Main::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_Upd_Main::Button2Click);
    connect(btnAttoltes, &QPushButton::clicked, this, &Tfrm_Upd_Main::btnAttoltesClick);

    FormCreate();
}

void Tfrm_Upd_Main::FormCreate()
{
    // Only read: a folder typed here is used for this run alone.
    Edit1->setText(QDir::toNativeSeparators(IniReadString(QStringLiteral("Database"), QStringLiteral("Path"),
                                                          ExeDir() + QStringLiteral("/Data"))));
    setWindowTitle(QStringLiteral("Vemla Lerovani program adatbázis karbantartás V") + version());
    // The settings are read once here; ServerPasswordKnown may later replace m_server with
    // settings that carry a password. isSet decides, for the whole run, whether Karbantartás and
    // Verzióváltás act on the server.
    m_server = ReadServerSettings();
    lblKiszolgalo->setText(m_server.isSet() ? QStringLiteral("Kiszolgáló: ") + m_server.label() : QString());
    btnAttoltes->setToolTip(
        QStringLiteral("A mappában lévő helyi katalógus (vagy régi Paradox adatbázis) átmásolása a "
                       "beállításokban megadott kiszolgáló üres adatbázisába."));
}

// FormShow runs on each show, after the base class has handled the event.
void Tfrm_Upd_Main::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_Upd_Main::FormShow()
{
    Edit1->setFocus();
}

// setMaximum also rewinds the bar to its minimum, and step stops at the maximum instead of passing
// it. The repaint calls draw at once, because the operations run inside the click handler without
// returning to the event loop.
Maintenance::Progress Tfrm_Upd_Main::progress()
{
    Maintenance::Progress p;
    p.setMaximum = [this](int m) {
        ProgressBar1->setMaximum(m);
        ProgressBar1->setValue(ProgressBar1->minimum());
    };
    p.step = [this] {
        ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
        ProgressBar1->repaint();
    };
    p.status = [this](const QString& text) {
        Label2->setText(text);
        Label2->repaint();
    };
    return p;
}

// Keeps the maximum; only the value and the status line are reset.
void Tfrm_Upd_Main::ResetProgress()
{
    Label2->clear();
    ProgressBar1->setValue(ProgressBar1->minimum());
}

// An empty path or one that is not a folder stops here, before anything is locked or m_running is
// set. For example, "C:\Data\" becomes m_folder "C:/Data". Any connection left open is closed.
bool Tfrm_Upd_Main::OpeningSequence()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty() || !QFileInfo(typed).isDir()) {
        ShowError(QStringLiteral("Nem létező adatbázis mappa."), this);
        return false;
    }
    // cleanPath drops the trailing separator, so file names built from it have no doubled one.
    m_folder = QDir::cleanPath(QDir::fromNativeSeparators(typed));
    CloseConnection();
    return true;
}

// On failure the reason is shown with notDone appended, and nothing stays open to close.
bool Tfrm_Upd_Main::OpenConnection(const QString& notDone)
{
    try {
        // Here, and not at every start of the catalogue, every page of the file is read.
        Schema::openCatalogue(connectionName(), m_folder, Schema::OpenFor::Maintenance);
        return true;
    } catch (const DbError& e) {
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
        return false;
    }
}

// When acquire fails nothing is held, and the message tells another maintenance run apart from a
// lock file that cannot be made. When catalogue copies are running, the lock just taken is
// released here.
bool Tfrm_Upd_Main::TakeFolder(const QString& notDone)
{
    // The lock first, then the look at the catalogue copies: a copy starting meanwhile sees the lock.
    if (!m_folderUse.acquire(m_folder, Engine::FolderUse::Role::Maintenance)) {
        ShowError((Engine::FolderUse::maintenanceRunning(m_folder)
                       ? anotherMaintenanceText()
                       : QStringLiteral("A mappában nem hozható létre a karbantartás zárolási fájlja:\r\n%1")
                             .arg(QDir::toNativeSeparators(Engine::FolderUse::maintenanceFile(m_folder)))) +
                      QStringLiteral("\r\n\r\n") + notDone,
                  this);
        return false;
    }
    const QStringList users = Maintenance::CatalogueUsers(m_folder);
    if (!users.isEmpty()) {
        ShowError(Maintenance::CatalogueRunningText(users) + QStringLiteral("\r\n\r\n") + notDone, this);
        m_folderUse.release();
        return false;
    }
    return true;
}

// Releases the server lock before closing the connection it was taken on; it is also called on
// folder paths, where no server lock was taken.
void Tfrm_Upd_Main::CloseConnection()
{
    m_serverUse.release();
    Database::close(connectionName());
}

// The password is asked here, once per run, when the server wants one and the password file gives none.
bool Tfrm_Upd_Main::ServerPasswordKnown(const QString& notDone)
{
    try {
        // The callback opens and at once closes the connection, only to learn whether these
        // settings, password included, work; the settings returned replace m_server.
        m_server = OpenServerWithPassword(
            m_server,
            [this](const Engine::ServerSettings& s) {
                Database::openServer(connectionName(), s);
                Database::close(connectionName());
            },
            this);
        return true;
    } catch (const DbError& e) {
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
        return false;
    }
}

// offerNew is true only for the version change, the only operation that may create an empty
// catalogue on the server.
bool Tfrm_Upd_Main::OpenServer(const QString& notDone, bool offerNew)
{
    CloseConnection();
    if (!ServerPasswordKnown(notDone))
        return false;
    try {
        bool hasCatalogue = false;
        // why is used only when the server has no catalogue.
        const QString why = Database::probeServer(m_server, &hasCatalogue);
        if (!hasCatalogue) {
            Database::openServer(connectionName(), m_server);
            const bool empty = Database::tableNames(connectionName()).isEmpty();
            Database::close(connectionName());
            // A database without a catalogue is offered a new one only when it holds no table at
            // all and offerNew is set.
            if (!empty || !offerNew) {
                ShowError(why + QStringLiteral("\r\n\r\n") + notDone, this);
                return false;
            }
            if (!AskConfirm(QStringLiteral("A kiszolgáló %1 adatbázisában még nincs katalógus.\r\nLétrehoz "
                                           "benne egy új, üres katalógust?")
                                .arg(m_server.label()),
                            QStringLiteral("Megerősítés"), this))
                return false;
            // Runs only after the user agrees; the catalogue is then opened as for an existing
            // one.
            Schema::ensureServerDatabase(m_server);
        }
        Schema::openServerCatalogue(connectionName(), m_server);
    } catch (const DbError& e) {
        CloseConnection();
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
        return false;
    }
    // The lock first, then the look at the catalogue copies, as for a folder.
    if (m_serverUse.acquire(connectionName(), Engine::ServerUse::Role::Maintenance))
        return true;
    const QStringList users = Engine::ServerUse::otherUsers(connectionName());
    // Message priority: running catalogue copies first, then another maintenance run, then the
    // generic refusal.
    ShowError((!users.isEmpty() ? Maintenance::CatalogueRunningText(users)
               : Engine::ServerUse::maintenanceRunning(connectionName())
                   ? anotherMaintenanceText()
                   : QStringLiteral("A kiszolgáló %1 katalógusa nem foglalható le a karbantartáshoz.")
                         .arg(m_server.label())) +
                  QStringLiteral("\r\n\r\n") + notDone,
              this);
    CloseConnection();
    return false;
}

// An empty folder string is passed because a server catalogue has no folder.
void Tfrm_Upd_Main::ServerRebuild()
{
    const QString notDone = QStringLiteral("Az indexek újraépítése nem történt meg.");
    if (!OpenServer(notDone, false))
        return;
    try {
        const Maintenance::RebuildResult result =
            Maintenance::RebuildIndexes(connectionName(), QString(), progress());
        if (result.done())
            ShowInfo(QStringLiteral("Indexek újraépítése kész."), this);
        else
            ShowError(Maintenance::RebuildEndingText(result), this);
    } catch (const DbError& e) {
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
    }
}

// Expects the catalogue to be open on connectionName(); returns true only when the upgrade is
// done.
bool Tfrm_Upd_Main::UpgradeOpenCatalogue()
{
    const Maintenance::UpgradeResult result =
        Maintenance::UpgradeDatabase(connectionName(), progress(), BoxTalk(this));
    TellUpgradeEnding(result, this);
    return result.done();
}

// The connection is closed whether or not OpenServer or the upgrade succeeded; success is
// announced only after that.
void Tfrm_Upd_Main::ServerUpgrade()
{
    bool done = false;
    if (OpenServer(QStringLiteral("A verzióváltás nem történt meg, az adatbázis nem változott."), true)) {
        try {
            done = UpgradeOpenCatalogue();
        } catch (const DbError& e) {
            ShowError(e.message() + QStringLiteral("\r\n\r\n") + Maintenance::UpgradeStoppedText(), this);
        }
    }
    CloseConnection();
    if (done)
        ShowInfo(QStringLiteral("Verzióváltás kész"), this);
}

// Returns the folder whose catalogue is to be sent: m_folder itself when it is already current,
// the work folder after an import or upgrade there, or empty after any failure, which has already
// been told. Paradox files are copied into work first, so the import writes its database there.
QString Tfrm_Upd_Main::TransferSource(const QString& work)
{
    const QString notDone =
        QStringLiteral("Az áttöltés nem történt meg, a kiszolgáló adatbázisa nem változott.");
    if (Maintenance::IsParadoxFolder(m_folder)) {
        QString failed;
        if (!copyFolderFiles(m_folder, work, &failed)) {
            ShowError(QStringLiteral("A fájl nem másolható át a munkamappába: %1\r\n\r\n%2")
                          .arg(QDir::toNativeSeparators(failed), notDone),
                      this);
            return QString();
        }
        const Maintenance::ImportResult imported =
            Maintenance::ImportParadoxCatalogue(work, progress(), BoxTalk(this));
        TellImportEnding(imported, this);
        if (!imported.done())
            return QString();
    } else {
        // A catalogue of an older version is upgraded in a copy: the folder itself is only read.
        QStringList gaps;
        try {
            Schema::openCatalogue(connectionName(), m_folder, Schema::OpenFor::Maintenance);
            // An empty gaps list means the local file already has the current structure and is
            // sent as it is.
            gaps = Maintenance::CatalogueGaps(connectionName());
        } catch (const DbError& e) {
            CloseConnection();
            ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
            return QString();
        }
        CloseConnection();
        if (gaps.isEmpty())
            return m_folder;
        // Only the database file is copied, under the same name, into work; the upgrade then
        // changes that copy.
        if (!QFile::copy(Database::filePath(m_folder), Database::filePath(work))) {
            ShowError(QStringLiteral("Az adatbázis nem másolható át a munkamappába: %1\r\n\r\n%2")
                          .arg(QDir::toNativeSeparators(work), notDone),
                      this);
            return QString();
        }
    }
    try {
        // Both branches reach here with a catalogue in work, which is opened and upgraded; only a
        // done upgrade yields work as the source.
        Schema::openCatalogue(connectionName(), work, Schema::OpenFor::Maintenance);
        const Maintenance::UpgradeResult result =
            Maintenance::UpgradeDatabase(connectionName(), progress(), BoxTalk(this));
        CloseConnection();
        TellUpgradeEnding(result, this);
        return result.done() ? work : QString();
    } catch (const DbError& e) {
        CloseConnection();
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
        return QString();
    }
}

// The same m_running guard as the other buttons; a missing server in the settings is reported
// before the folder is checked.
void Tfrm_Upd_Main::btnAttoltesClick()
{
    if (m_running)
        return;
    if (!m_server.isSet()) {
        ShowError(QStringLiteral("A beállításokban nincs kiszolgáló megadva, ezért nincs hová áttölteni a "
                                 "katalógust.\r\nAdja meg a kiszolgálót a Lerovani program beállításaiban."),
                  this);
        return;
    }
    if (!OpeningSequence())
        return;
    m_running = true;
    const QString notDone =
        QStringLiteral("Az áttöltés nem történt meg, a kiszolgáló adatbázisa nem változott.");
    if (TakeFolder(notDone)) {
        // QTemporaryDir removes the folder and its contents when it leaves this block, after the
        // transfer has read from it.
        QTemporaryDir work;
        if (!work.isValid()) {
            ShowError(QStringLiteral("Nem hozható létre munkamappa az áttöltéshez.\r\n\r\n") + notDone, this);
        } else {
            const QString source = TransferSource(work.path());
            // The password is settled only once the source is ready, just before the transfer.
            if (!source.isEmpty() && ServerPasswordKnown(notDone))
                TellTransferEnding(Maintenance::TransferToServer(source, m_server, progress(), BoxTalk(this)),
                                   this);
        }
    }
    // The cleanup runs whether the lock was taken or not.
    CloseConnection();
    m_folderUse.release();
    ResetProgress();
    m_running = false;
}

void Tfrm_Upd_Main::Button1Click()
{
    if (m_running)
        return;
    // With a server set, the folder field is ignored and the server catalogue is rebuilt.
    if (m_server.isSet()) {
        m_running = true;
        ServerRebuild();
        CloseConnection();
        ResetProgress();
        m_running = false;
        return;
    }
    if (!OpeningSequence())
        return;
    m_running = true;
    const QString notDone = QStringLiteral("Az indexek újraépítése nem történt meg.");
    try {
        // A Paradox folder is refused before any lock is taken; it has to go through the version
        // change first.
        if (Maintenance::IsParadoxFolder(m_folder)) {
            ShowError(
                QStringLiteral("A mappában régi formátumú (Paradox) adatbázis van.\r\nElőbb nyomja meg a "
                               "verzióváltás gombot, amely átveszi az adatokat."),
                this);
        } else if (TakeFolder(notDone) && OpenConnection(notDone)) {
            // The folder is passed along with the connection, unlike ServerRebuild.
            const Maintenance::RebuildResult result =
                Maintenance::RebuildIndexes(connectionName(), m_folder, progress());
            if (result.done())
                ShowInfo(QStringLiteral("Indexek újraépítése kész."), this);
            else
                ShowError(Maintenance::RebuildEndingText(result), this);
        }
    } catch (const DbError& e) {
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + notDone, this);
    }
    CloseConnection();
    m_folderUse.release();
    ResetProgress();
    m_running = false;
}

void Tfrm_Upd_Main::Button3Click()
{
    if (m_running)
        return;
    if (m_server.isSet()) {
        m_running = true;
        ServerUpgrade();
        ResetProgress();
        m_running = false;
        return;
    }
    if (!OpeningSequence())
        return;
    m_running = true;
    bool done = false;
    const QString notDone = QStringLiteral("A verzióváltás nem történt meg, az adatbázis nem változott.");
    try {
        if (TakeFolder(notDone)) {
            bool upgrade = false;
            // A Paradox folder is imported in place; the new catalogue is then opened and
            // upgraded, and a failed open is reported with the upgrade-stopped text.
            if (Maintenance::IsParadoxFolder(m_folder)) {
                const Maintenance::ImportResult imported =
                    Maintenance::ImportParadoxCatalogue(m_folder, progress(), BoxTalk(this));
                TellImportEnding(imported, this);
                upgrade = imported.done() && OpenConnection(Maintenance::UpgradeStoppedText());
            } else if (OpenConnection(notDone)) {
                // Only a file already judged a catalogue is offered the tables it lacks.
                TellOfferEnding(Maintenance::OfferMissingParadoxTables(m_folder, progress(), BoxTalk(this)),
                                this);
                // The upgrade follows whatever the offer of missing tables ended with.
                upgrade = true;
            }
            if (upgrade) {
                done = UpgradeOpenCatalogue();
            }
        }
    } catch (const DbError& e) {
        ShowError(e.message() + QStringLiteral("\r\n\r\n") + Maintenance::UpgradeStoppedText(), this);
    }
    CloseConnection();
    m_folderUse.release();
    // Success is announced only after the connection and the lock are released.
    if (done)
        ShowInfo(QStringLiteral("Verzióváltás kész"), this);
    ResetProgress();
    m_running = false;
}

void Tfrm_Upd_Main::Button2Click()
{
    // Closing needs no cleanup, because every handler releases its connection and lock before
    // returning.
    close();
}
