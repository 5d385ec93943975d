/*
 * Settings dialog and its helpers. The window loads the path, tab, full-screen, loan-day and
 * server fields from the Beall record through SettingsKey accessors, and binds the two numbering
 * edits directly to the open row of TblBeallit. EditSettings must open that table and put it in
 * insert or edit mode before the dialog is built, and it cancels and closes the table afterwards.
 * On OK, the bound edits are committed, the numbering pair is checked by NumberingError and the
 * row is posted; only after that are the other fields written to Beall. ProbeServer tests server
 * settings without saving them.
 */
#include "catalog/settings/beallit.h"

#include "catalog/settings/folderdialog.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/fieldlink.h"
#include "catalog/ui/formutil.h"
#include "catalog/ui/settingskeys.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "common/serverpassword.h"
#include "common/serversettings.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fields this window edits, through the keys the settings record is read and written with.
const SettingsKey& fullScreenKey()
{
    // Each key carries a section and a name together with a caption, and numeric keys also carry a
    // minimum and a maximum that the widgets below take their ranges from.
    return SettingsKeyOf(QStringLiteral("Defaults"), QStringLiteral("FullScreen"));
}

const SettingsKey& databasePathKey()
{
    return SettingsKeyOf(QStringLiteral("Database"), QStringLiteral("Path"));
}

const SettingsKey& htmlPathKey()
{
    return SettingsKeyOf(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"));
}

const SettingsKey& loanDaysKey()
{
    return SettingsKeyOf(QStringLiteral("Defaults"), QStringLiteral("KolcsonNapok"));
}

const SettingsKey& serverKey(const QString& key)
{
    // Server keys live in the section that ServerSection() gives; the same keys fill both Beall
    // and the throwaway TBeall in ButtonProbaClick.
    return SettingsKeyOf(ServerSection(), key);
}

// Column names in the settings table row that DBEdit1 and DBEdit2 are bound to and that
// Button1Click reads back.
const QString kLeltszam = QStringLiteral("leltszam");
const QString kMaszk = QStringLiteral("leltszammaszk");

} // namespace

// Captions of the first nine visible tab keys, built on the first call and cached. VisibleTabKeys
// must return at least nine keys, because this function and the loops in the constructor and
// Button1Click pair list row i with tabs[i].
const std::array<QString, 9>& SettingsKindCaptions()
{
    static const std::array<QString, 9> captions = [] {
        std::array<QString, 9> c;
        const std::vector<const SettingsKey*> tabs = VisibleTabKeys();
        for (int i = 0; i < 9; ++i)
            c[i] = tabs[i]->caption;
        return c;
    }();
    return captions;
}

// Returns an empty string when the counter and the mask can be used, and otherwise a message in
// Hungarian. The checks run in order: the counter must be an integer within the 32-bit range, the
// mask must hold more than whitespace, and, when a formatter is given, the formatted sample must
// fit kAzonositoWidth and must differ from the sample for n + 1.
QString NumberingError(const QVariant& leltszam, const QString& mask, const MaskFormatter& formatMask)
{
    bool isNumber = false;
    const qlonglong n = leltszam.toLongLong(&isNumber);
    // A value such as 12.5 or plain text fails toLongLong. 3000000000 converts, but it lies above
    // INT32_MAX, so it is refused before Button1Click reads it with toInt.
    if (!leltszam.isValid() || leltszam.isNull() || !isNumber || n < INT32_MIN || n > INT32_MAX)
        return QStringLiteral("Az azonosító értéke csak egész szám lehet.");
    if (mask.trimmed().isEmpty())
        return QStringLiteral("Az azonosító maszk nem lehet üres.");
    // Without a formatter only the type and emptiness checks apply.
    if (formatMask) {
        const QString sample = formatMask(double(n), mask);
        // Length is checked first, so an over-long mask is reported as too long even when it also
        // lacks digit places.
        if (sample.size() > kAzonositoWidth)
            return QStringLiteral(
                       "Az azonosító maszk túl hosszú azonosítót ad: „%1” (%2 karakter).\nAz azonosító "
                       "legfeljebb %3 karakter lehet; rövidítse a maszkot.")
                .arg(sample)
                .arg(sample.size())
                .arg(kAzonositoWidth);
        // A mask without digit places gives every item the same identifier.
        if (sample.isEmpty() || sample == formatMask(double(n) + 1, mask))
            return QStringLiteral("Az azonosító maszk minden számból ugyanazt az azonosítót adja; írjon bele "
                                  "legalább egy 0 vagy # jelet.");
    }
    return QString();
}

// Builds every widget as a child of the dialog (the server widgets as children of the group box),
// lays them out in a fixed-size grid, loads their values, binds the two numbering edits to the
// table row and connects the buttons. The table must already be open and in insert or edit mode.
Tfrm_Beallit::Tfrm_Beallit(const SettingsContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frm_Beallit"));
    setWindowTitle(QStringLiteral("Beállítások"));
    setModal(true);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto browse = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(
            QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon)));
        b->setToolTip(QStringLiteral("Mappa kiválasztása"));
        return b;
    };

    Label1 = label("Label1", databasePathKey().caption);
    Edit1 = edit("Edit1");
    Edit1->setMinimumWidth(330);
    BitBtn1 = browse("BitBtn1");
    Label4 = label("Label4", htmlPathKey().caption);
    Edit2 = edit("Edit2");
    BitBtn2 = browse("BitBtn2");
    Label1->setBuddy(Edit1);
    Label4->setBuddy(Edit2);

    cb = new QListWidget(this);
    cb->setObjectName(QStringLiteral("cb"));
    for (const QString& caption : SettingsKindCaptions()) {
        auto* item = new QListWidgetItem(caption, cb);
        // Items are checkable but start unchecked; their states are set from Beall further down.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    // Sizes the list to exactly nine rows plus the frame, so every tab caption shows without
    // scrolling. For example, 20 px rows and a 1 px frame give 20*9 + 2 + 4 = 186 px.
    cb->setFixedHeight(cb->sizeHintForRow(0) * 9 + 2 * cb->frameWidth() + 4);

    Image1 = label("Image1", QString());
    // Uses the application icon when one is set, and otherwise a themed or standard icon.
    const QIcon icon = qApp->windowIcon().isNull()
                           ? QIcon::fromTheme(QStringLiteral("preferences-system"),
                                              style()->standardIcon(QStyle::SP_ComputerIcon))
                           : qApp->windowIcon();
    Image1->setPixmap(icon.pixmap(64, 64));
    Image1->setAlignment(Qt::AlignCenter);

    CheckBox1 = new QCheckBox(fullScreenKey().caption, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label2 = label("Label2", QStringLiteral("azonosító"));
    DBEdit1 = edit("DBEdit1");
    Label3 = label("Label3", QStringLiteral("azonosító maszk"));
    DBEdit2 = edit("DBEdit2");
    Label2->setBuddy(DBEdit1);
    Label3->setBuddy(DBEdit2);
    Label5 = label("Label5", loanDaysKey().caption);
    SpinKolcsonNapok = new QSpinBox(this);
    SpinKolcsonNapok->setObjectName(QStringLiteral("SpinKolcsonNapok"));
    // The range comes from the key itself, so the spin box and the settings key agree on which
    // values are valid.
    SpinKolcsonNapok->setRange(loanDaysKey().minimum, loanDaysKey().maximum);
    SpinKolcsonNapok->setToolTip(QStringLiteral("0: a kölcsönzésnek nincs lejárata"));
    Label5->setBuddy(SpinKolcsonNapok);

    GroupKiszolgalo = new QGroupBox(QStringLiteral("Kiszolgáló"), this);
    GroupKiszolgalo->setObjectName(QStringLiteral("GroupKiszolgalo"));
    auto groupLabel = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupKiszolgalo);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto groupEdit = [this](const char* name) {
        auto* e = new QLineEdit(GroupKiszolgalo);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Label6 = groupLabel("Label6", serverKey(QStringLiteral("Server")).caption);
    EditKiszolgalo = groupEdit("EditKiszolgalo");
    EditKiszolgalo->setPlaceholderText(QStringLiteral("üres: a helyi adatbázis mappa"));
    EditKiszolgalo->setToolTip(
        QStringLiteral("A PostgreSQL kiszolgáló neve vagy címe. Üresen hagyva a program "
                       "a fenti adatbázis mappát használja."));
    Label7 = groupLabel("Label7", serverKey(QStringLiteral("Port")).caption);
    SpinPort = new QSpinBox(GroupKiszolgalo);
    SpinPort->setObjectName(QStringLiteral("SpinPort"));
    // The port range is likewise taken from its key.
    SpinPort->setRange(serverKey(QStringLiteral("Port")).minimum, serverKey(QStringLiteral("Port")).maximum);
    Label8 = groupLabel("Label8", serverKey(QStringLiteral("DatabaseName")).caption);
    EditAdatbazis = groupEdit("EditAdatbazis");
    Label9 = groupLabel("Label9", serverKey(QStringLiteral("User")).caption);
    EditFelhasznalo = groupEdit("EditFelhasznalo");
    Label6->setBuddy(EditKiszolgalo);
    Label7->setBuddy(SpinPort);
    Label8->setBuddy(EditAdatbazis);
    Label9->setBuddy(EditFelhasznalo);
    ButtonProba = new QPushButton(QStringLiteral("Kapcsolat próba"), GroupKiszolgalo);
    ButtonProba->setObjectName(QStringLiteral("ButtonProba"));
    ButtonProba->setAutoDefault(false);
    auto* serverGrid = new QGridLayout(GroupKiszolgalo);
    serverGrid->addWidget(Label6, 0, 0);
    serverGrid->addWidget(EditKiszolgalo, 0, 1);
    serverGrid->addWidget(Label7, 0, 2);
    serverGrid->addWidget(SpinPort, 0, 3);
    serverGrid->addWidget(Label8, 1, 0);
    serverGrid->addWidget(EditAdatbazis, 1, 1);
    serverGrid->addWidget(Label9, 1, 2);
    serverGrid->addWidget(EditFelhasznalo, 1, 3);
    serverGrid->addWidget(ButtonProba, 2, 3);
    serverGrid->setColumnStretch(1, 1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Auto-default is turned off on every button, so none of them claims the Enter key by default.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    FieldLink::markDiscarding(Button2);

    auto* grid = new QGridLayout(this);
    // With a fixed size constraint the dialog always takes the size its layout asks for.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Edit1, 1, 0, 1, 2);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(Label4, 2, 0, 1, 3);
    grid->addWidget(Edit2, 3, 0, 1, 2);
    grid->addWidget(BitBtn2, 3, 2);
    grid->addWidget(cb, 4, 0, 4, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(Image1, 0, Qt::AlignHCenter);
    side->addWidget(CheckBox1);
    side->addWidget(Label2);
    side->addWidget(DBEdit1);
    side->addWidget(Label3);
    side->addWidget(DBEdit2);
    side->addWidget(Label5);
    side->addWidget(SpinKolcsonNapok);
    side->addStretch(1);
    grid->addLayout(side, 4, 1, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // Rows 4 to 7 hold the list and the side column; the server group spans all three columns
    // below them.
    grid->addWidget(GroupKiszolgalo, 8, 0, 1, 3);
    grid->addLayout(buttons, 9, 0, 1, 3);

    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, Edit2);
    setTabOrder(Edit2, BitBtn2);
    setTabOrder(BitBtn2, cb);
    setTabOrder(cb, CheckBox1);
    setTabOrder(CheckBox1, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, SpinKolcsonNapok);
    setTabOrder(SpinKolcsonNapok, EditKiszolgalo);
    setTabOrder(EditKiszolgalo, SpinPort);
    setTabOrder(SpinPort, EditAdatbazis);
    setTabOrder(EditAdatbazis, EditFelhasznalo);
    setTabOrder(EditFelhasznalo, ButtonProba);
    setTabOrder(ButtonProba, Button1);
    setTabOrder(Button1, Button2);

    // Loading happens only after all widgets exist. List item i receives the value of tabs[i], in
    // the same order SettingsKindCaptions used for the captions.
    CheckBox1->setChecked(fullScreenKey().get(Beall).toBool());
    const std::vector<const SettingsKey*> tabs = VisibleTabKeys();
    for (int i = 0; i < 9; ++i)
        cb->item(i)->setCheckState(tabs[i]->get(Beall).toBool() ? Qt::Checked : Qt::Unchecked);
    // Paths are stored with forward slashes and shown with native separators; Button1Click
    // converts them back.
    Edit1->setText(QDir::toNativeSeparators(databasePathKey().get(Beall).toString()));
    Edit2->setText(QDir::toNativeSeparators(htmlPathKey().get(Beall).toString()));
    SpinKolcsonNapok->setValue(loanDaysKey().get(Beall).toInt());
    EditKiszolgalo->setText(serverKey(QStringLiteral("Server")).get(Beall).toString());
    SpinPort->setValue(serverKey(QStringLiteral("Port")).get(Beall).toInt());
    EditAdatbazis->setText(serverKey(QStringLiteral("DatabaseName")).get(Beall).toString());
    EditFelhasznalo->setText(serverKey(QStringLiteral("User")).get(Beall).toString());
    // These edits read and write the open table row, not Beall. FieldLink commits their text in
    // Button1Click and discards it in done.
    FieldLink::bind(DBEdit1, m_context.TblBeallit, kLeltszam);
    FieldLink::bind(DBEdit2, m_context.TblBeallit, kMaszk);

    connect(BitBtn1, &QToolButton::clicked, this, &Tfrm_Beallit::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &Tfrm_Beallit::BitBtn2Click);
    connect(ButtonProba, &QPushButton::clicked, this, &Tfrm_Beallit::ButtonProbaClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Beallit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    InstallFocusHighlightAll(this);
    InstallEnterNavigation(this);
}

// Opens the folder picker at the typed path; a cancelled picker returns an empty string and leaves
// the edit as it was.
void Tfrm_Beallit::BitBtn1Click()
{
    const QString chosen =
        AskFolderName(this, QStringLiteral("Adatbázis mappa"), QDir::fromNativeSeparators(Edit1->text()));
    if (!chosen.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(chosen));
}

void Tfrm_Beallit::BitBtn2Click()
{
    const QString chosen = AskFolderName(this, QStringLiteral("HTML exportok mappája"),
                                         QDir::fromNativeSeparators(Edit2->text()));
    if (!chosen.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(chosen));
}

// Copies the four server fields into a fresh TBeall, so the probe uses what is typed now and Beall
// stays untouched; the kind of message box follows the outcome.
void Tfrm_Beallit::ButtonProbaClick()
{
    TBeall typed;
    serverKey(QStringLiteral("Server")).set(typed, EditKiszolgalo->text());
    serverKey(QStringLiteral("Port")).set(typed, SpinPort->value());
    serverKey(QStringLiteral("DatabaseName")).set(typed, EditAdatbazis->text());
    serverKey(QStringLiteral("User")).set(typed, EditFelhasznalo->text());
    const ServerProbe probe = ProbeServer(typed.Server, this);
    switch (probe.outcome) {
    case ServerProbe::Local:
    case ServerProbe::Ok:
        ShowInfo(probe.text, this);
        break;
    case ServerProbe::NoCatalogue:
        ShowWarning(probe.text, this);
        break;
    case ServerProbe::Failed:
        ShowError(probe.text, this);
        break;
    }
}

// Returns Local when no server is set. Otherwise it connects through OpenServerWithPassword, which
// may ask for a password and returns the settings that worked; that connection notes whether the
// database has no tables and then closes. Engine::Database::probeServer then reports whether a
// catalogue exists. An empty database with a reason gives NoCatalogue, a catalogue gives Ok, and
// any other case or a DbError gives Failed.
ServerProbe ProbeServer(const Engine::ServerSettings& server, QWidget* parent)
{
    if (!server.isSet())
        return {ServerProbe::Local,
                QStringLiteral("Nincs megadva kiszolgáló: a program a helyi adatbázis mappát használja.")};
    // A fixed connection name, so the catch below can close the connection whichever step threw.
    const QString probe = QStringLiteral("lerovani_settings_probe");
    try {
        // Connecting first asks the password when the server wants one; the look at the tables follows.
        bool empty = false;
        const Engine::ServerSettings reached = OpenServerWithPassword(
            server,
            [&](const Engine::ServerSettings& s) {
                Engine::Database::openServer(probe, s);
                empty = Engine::Database::tableNames(probe).isEmpty();
                Engine::Database::close(probe);
            },
            parent);
        bool hasCatalogue = false;
        const QString why = Engine::Database::probeServer(reached, &hasCatalogue);
        if (hasCatalogue)
            return {ServerProbe::Ok, QStringLiteral("A kapcsolat rendben: a kiszolgálón van katalógus.")};
        // An empty database only gets a warning. A database that has tables but no catalogue falls
        // through to Failed.
        if (empty && !why.isEmpty())
            return {ServerProbe::NoCatalogue,
                    why + QStringLiteral("\nA program a következő indításkor felajánlja, hogy létrehozza.")};
        return {ServerProbe::Failed, why};
    } catch (const Engine::DbError& e) {
        Engine::Database::close(probe);
        return {ServerProbe::Failed, e.message()};
    }
}

// FormShow runs on the first show only; m_shown stops later shows from moving the window again or
// resetting the focus.
void Tfrm_Beallit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_Beallit::FormShow()
{
    ApplyFontSize(this, Beall.FontSize);
    // The position is restored under the dialog's object name, the same name that done saves it
    // under.
    move(LoadFormPos(objectName()));
    Edit1->setFocus(Qt::OtherFocusReason);
}

// The order of steps matters. The bound edits are first committed into the row, then the row is
// checked and posted, and only a successful post lets the Beall fields change. A refused check or
// post therefore leaves Beall as it was and keeps the dialog open.
void Tfrm_Beallit::Button1Click()
{
    Engine::Table* t = m_context.TblBeallit;
    if (!FieldLink::commitAll(this))
        return;
    const QString why =
        NumberingError(t->value(kLeltszam), t->value(kMaszk).toString(), m_context.formatMask);
    if (!why.isEmpty()) {
        ShowError(why, this);
        (why.contains(QLatin1String("maszk")) ? DBEdit2 : DBEdit1)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read before post, so Beall receives exactly the values that were just checked.
    const int counter = t->value(kLeltszam).toInt();
    const QString mask = t->value(kMaszk).toString();
    try {
        t->post();
    } catch (const Engine::DbError& e) {
        t->resumeRefused(); // what was typed stays; the user may try again or give up
        ShowError(e.message(), this);
        return;
    }
    fullScreenKey().set(Beall, CheckBox1->isChecked());
    const std::vector<const SettingsKey*> tabs = VisibleTabKeys();
    for (int i = 0; i < 9; ++i)
        tabs[i]->set(Beall, cb->item(i)->checkState() == Qt::Checked);
    // Trimmed and stored with forward slashes, the form in which the constructor loads them.
    databasePathKey().set(Beall, QDir::fromNativeSeparators(Edit1->text().trimmed()));
    htmlPathKey().set(Beall, QDir::fromNativeSeparators(Edit2->text().trimmed()));
    loanDaysKey().set(Beall, SpinKolcsonNapok->value());
    serverKey(QStringLiteral("Server")).set(Beall, EditKiszolgalo->text());
    serverKey(QStringLiteral("Port")).set(Beall, SpinPort->value());
    serverKey(QStringLiteral("DatabaseName")).set(Beall, EditAdatbazis->text());
    serverKey(QStringLiteral("User")).set(Beall, EditFelhasznalo->text());
    // Beall's copies of the numbering follow the table row posted above.
    Beall.NextLeltszam = counter;
    Beall.LeltszamMaszk = mask;
    ShowWarning(QStringLiteral("Indítsa újra a programot a beállítások érvénybeléptetéséhez."), this);
    accept();
}

// Runs for OK, Cancel and closing the window alike. Any end other than acceptance discards
// uncommitted bound edits, and the window position is saved in every case.
void Tfrm_Beallit::done(int r)
{
    if (r != QDialog::Accepted)
        FieldLink::discardAll(this);
    SaveFormPos(objectName(), x(), y());
    QDialog::done(r);
}

// Opens the settings table and puts its row into edit mode, inserting a row when the table is
// empty, all before the dialog is built. If opening fails, the table is closed, an error is shown
// and false is returned without the dialog. The dialog lives in its own block, so it is destroyed
// before the table is closed. Returns true only when the dialog was accepted.
bool EditSettings(const SettingsContext& context, QWidget* parent)
{
    Engine::Table* t = context.TblBeallit;
    try {
        t->open();
        if (t->isEmpty())
            t->insert();
        else
            t->edit();
    } catch (const Engine::DbError& e) {
        t->close();
        ShowError(e.message(), parent);
        return false;
    }
    bool saved = false;
    {
        Tfrm_Beallit w(context, parent);
        saved = ExecModal(w) == QDialog::Accepted;
    }
    // When the dialog was not accepted and the row is still being edited, the change is cancelled
    // before the table closes.
    if (!saved && t->isEditing())
        t->cancel();
    t->close();
    return saved;
}
