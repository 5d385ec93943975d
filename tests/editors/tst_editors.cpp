/*
 * Drives the editor dialogs, chooser lists, text input box and attachments window through their
 * real widgets and checks what lands in the database. Most tests build a Fixture (a fresh database
 * under kConn plus a konyv cursor wired into an EditorContext), register a whenShown callback for
 * a window's object name, then call the blocking entry point: EditItem, ShowAttachments or
 * AskString. The callback types, clicks and closes the dialog while it is up; afterwards the test
 * reads stored rows with direct SQL. init resets the global Beall settings before each test;
 * cleanup closes leftover modals.
 */
#include "catalog/editors/editors.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/chooseranswer.h"
#include "tests/support/closemodals.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

namespace {

// Connection name of the Fixture's database; every helper here and every direct SQL check goes
// through it.
const QString kConn = QStringLiteral("Lerovani");

// Looks up a named child and logs the name when none is found, so a renamed control is named in
// the output; it still returns null then.
template <typename T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no child %s", qPrintable(name));
    return c;
}

QString focusName()
{
    // An editable combo box's inner line edit has the focus while the test reasons about the combo
    // box, hence the step up to its parent below.
    QWidget* f = QApplication::focusWidget();
    // An editable combo box's editor stands for the combo box.
    if (f && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    // Empty when no widget has the focus.
    return f ? f->objectName() : QString();
}

int count(const QString& sql, const QVariantMap& params = {})
{
    // Passes 0 as the third argument and reads the result as int, so callers get plain row counts.
    return Engine::Database::scalar(kConn, sql, 0, params).toInt();
}

// Inserts one master row in one of three shapes: szakjel rows are keyed by the code itself with an
// empty description; tip -1 means a list without a group column; all others get a name and a
// group. The table name goes into the SQL text, also as the prefix of its name column (kiado gives
// kiado_nev); name and group are bound values.
void addMaster(const QString& table, const QString& name, int tip)
{
    if (table == QLatin1String("szakjel")) {
        Engine::Database::exec(kConn,
                               QStringLiteral("INSERT INTO szakjel (szakjel, szakjel_nev) VALUES (:n, '')"),
                               {{QStringLiteral("n"), name}});
    } else if (tip == -1) {
        Engine::Database::exec(kConn, QStringLiteral("INSERT INTO %1 (%1_nev) VALUES (:n)").arg(table),
                               {{QStringLiteral("n"), name}});
    } else {
        Engine::Database::exec(kConn,
                               QStringLiteral("INSERT INTO %1 (%1_nev, tip) VALUES (:n, :t)").arg(table),
                               {{QStringLiteral("n"), name}, {QStringLiteral("t"), tip}});
    }
}

// The key of the row called name in group tip (-1: a list without groups).
int keyOf(const QString& table, const QString& name, int tip)
{
    // Without a group there is no tip condition; ORDER BY the key puts the earliest row first when
    // a name repeats.
    if (tip < 0)
        return Engine::Database::scalar(
                   kConn, QStringLiteral("SELECT %1 FROM %1 WHERE %1_nev = :n ORDER BY %1").arg(table), -1,
                   {{QStringLiteral("n"), name}})
            .toInt();
    // With a group only rows of that tip match, so the same name in two groups gives two different
    // keys.
    return Engine::Database::scalar(
               kConn,
               QStringLiteral("SELECT %1 FROM %1 WHERE %1_nev = :n AND tip = :t ORDER BY %1").arg(table), -1,
               {{QStringLiteral("n"), name}, {QStringLiteral("t"), tip}})
        .toInt();
}

// A fresh database folder opened as the catalogue's connection, and a catalogue cursor bound as
// the main window binds it, with a new-item routine that numbers and pre-fills like the main window.
struct Fixture
{
    // Folder that holds the database under Data; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    // Declared after dir and before ctx, so it is built after the folder and is ready when ctx
    // takes its address.
    Engine::Table tbl{kConn};
    // One-shot switch read by the before-post hook.
    bool failNextPost = false;
    // What EditItem receives: the cursor and the routine that starts a new item.
    EditorContext ctx;

    Fixture()
    {
        // The database is created, then opened under kConn, before the cursor is set up on it.
        Schema::createDatabase(dir.path() + QStringLiteral("/Data"));
        Engine::Database::open(kConn, dir.path() + QStringLiteral("/Data"));
        tbl.setTableName(QStringLiteral("konyv.DB"));
        tbl.setFieldDefs(Schema::boundKonyvFields());
        // A calculated 10-character field, filled per row from polcon as Igen or Nem, as the main
        // window's cursor has it.
        tbl.addCalcField(QStringLiteral("polconstr"), Engine::FieldType::String, 10);
        tbl.setCalcFields([](Engine::RowRef r) {
            r.setValue(QStringLiteral("polconstr"), r.value(QStringLiteral("polcon")).toBool()
                                                        ? QStringLiteral("Igen")
                                                        : QStringLiteral("Nem"));
        });
        // Runs before every post on this cursor.
        tbl.setBeforePost([this] {
            if (failNextPost) {
                // The switch is cleared before the throw, so exactly one post fails and the next
                // goes through.
                failNextPost = false;
                throw Engine::DbError(QStringLiteral("Az adatbázis zárolva van."));
            }
            // A row whose az is still 0 gets the highest key plus one; on an empty table MAX gives
            // NULL, which reads as 0, so the first item gets az 1.
            if (tbl.value(QStringLiteral("az")).toInt() == 0)
                tbl.setValue(
                    QStringLiteral("az"),
                    Engine::Database::scalar(kConn, QStringLiteral("SELECT MAX(az) FROM konyv"), 0).toInt() +
                        1);
        });
        // Opened only after the hooks are in place, so every post runs through them.
        tbl.open();
        ctx.tbl = &tbl;
        ctx.insertNewItem = [this](int kind) {
            // Takes the global counter's value and moves it on by one; EditItem on a cancelled new
            // item is expected to put it back, as cancelGivesBackNumber checks.
            const int n = Beall.NextLeltszam++;
            tbl.insert();
            // Seven digits, base 10, padded with zeros: counter 5 gives 0000005.
            tbl.setValue(QStringLiteral("azonosito"), QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')));
            // The serial number is the kind's highest plus one, starting at 1 for a kind with no
            // items.
            tbl.setValue(QStringLiteral("sorszam"),
                         Engine::Database::scalar(
                             kConn, QStringLiteral("SELECT MAX(sorszam) FROM konyv WHERE tipus = :k"), 0,
                             {{QStringLiteral("k"), kind}})
                                 .toInt() +
                             1);
            tbl.setValue(QStringLiteral("tipus"), kind);
            // Lookup keys and counters start at 0.
            for (const char* f : {"kiado", "kiadas", "targykor", "prgtipus", "mufaj", "minoseg", "ar",
                                  "sorozat", "polc", "kolcsonzes"})
                tbl.setValue(QString::fromLatin1(f), 0);
            tbl.setValue(QStringLiteral("polcon"), true);
            tbl.setValue(QStringLiteral("kotetszam"), 1);
            tbl.setValue(QStringLiteral("dat_beszerzes"), QDate::currentDate());
        };
    }
    // The cursor is closed before its connection.
    ~Fixture()
    {
        tbl.close();
        Engine::Database::close(kConn);
    }

    // An item saved directly, for the edit cases.
    int addItem(int kind, const QString& cim, const QVariant& date = QVariant())
    {
        ctx.insertNewItem(kind);
        tbl.setValue(QStringLiteral("cim"), cim);
        tbl.setValue(QStringLiteral("dat_beszerzes"), date);
        tbl.post();
        // The key read back after the post is the one the before-post hook assigned.
        return tbl.value(QStringLiteral("az")).toInt();
    }
    QVariant stored(int az, const QString& field)
    {
        // The field name goes into the SQL text; the key is bound, and a missing row gives a null
        // QVariant.
        return Engine::Database::scalar(kConn,
                                        QStringLiteral("SELECT %1 FROM konyv WHERE az = :az").arg(field),
                                        QVariant(), {{QStringLiteral("az"), az}});
    }
};

// The texts of all items in list order, so a comparison also checks order and the empty first
// line.
QStringList comboItems(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out.append(c->itemText(i));
    return out;
}

// QTest::keyClicks knows only ASCII; accented letters arrive as key events with their text.
void keyText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick; any other character is sent as an unknown key
        // carrying the character as its text, which line edits and memos still insert.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeInto(QWidget* w, const QString& text)
{
    // The widget gets the focus first, so the keys reach it as a user's typing would.
    w->setFocus();
    // Selecting all makes the typed text replace what was there; a memo is not selected, so its
    // text is appended to.
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->lineEdit()->selectAll();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    keyText(w, text);
}

// Records how every chooser list opened and answers like a user who picks a row: the next of
// answers (a key or the text of the list's search field), Bezár when none is left.
class ChooserAnswerer
{
public:
    // Registers itself with AnswerChoosers through m_answers; each time a chooser list opens, the
    // callback records how it opened and answers with the front of answers.
    ChooserAnswerer()
    {
        AnswerChoosers(m_answers, [this](const ChooserOpening& opening, TorzsListWindow&) {
            calls.append(opening);
            // takeFirst uses each answer once and in order; an empty list answers as Bezár does.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        });
    }
    // One entry per chooser opening since last cleared, with table, group, caption and start-row
    // flag.
    QList<ChooserOpening> calls;
    // A nullopt entry also answers Bezár, which authorAppend uses to check that closing the list
    // changes nothing.
    QList<std::optional<QVariant>> answers;

private:
    ModalAnswers m_answers;
};

// Receives file URLs that QDesktopServices would open, so a test can check what was opened without
// launching any program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The slot name is what setUrlHandler is given, so it must stay open.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

class tst_Editors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorsByKind_data();
    void editorsByKind();
    void resolveLookup_data();
    void resolveLookup();
    void cancelGivesBackNumber();
    void cancelEditLeavesItem();
    void authorAppend();
    void enterAndArrowNavigation();
    void nonNumberKeepsFocus();
    void cancelDiscardsInvalidNumber_data();
    void cancelDiscardsInvalidNumber();
    void decimalCommaInPrice();
    void finalPostFailureKeepsWindow();
    void editOnEmptyView();
    void emptyDate();
    void programPolcon();
    void pictureOfItem();
    void askString_data();
    void askString();
    void attachments();
    void duplicateAttachment();
    void textFieldsHoldTheirSize_data();
    void textFieldsHoldTheirSize();
    void authorAppendPastSize_data();
    void authorAppendPastSize();
    void lineBreaksStoredAsCrLf();
    void attachmentLockedKeepsDialog();
    void isbnCheckOnLeaving_data();
    void isbnCheckOnLeaving();
    void isbnConversionFromMenu();

private:
    // A temporary home folder for the whole run, set up in initTestCase.
    TemporaryHome m_home;
};

void tst_Editors::initTestCase()
{
    // Qt's test mode points the standard locations at test folders, away from the user's real
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    // The test home must exist before it becomes the program folder.
    QVERIFY(m_home.isValid());
    // Window positions go to a settings file of our own.
    QVERIFY(!m_home.useAsPortableProgramFolder().isEmpty());
}

void tst_Editors::init()
{
    // Each test starts from default settings with counter 5, so identifiers and the counter checks
    // are predictable.
    Beall = TBeall();
    Beall.NextLeltszam = 5;
}

void tst_Editors::cleanup()
{
    // Neither a dialog left open by a failed check nor a pending watch carries into the next test.
    CloseAllModals();
    StopWatching();
}

// One row per editor, written out by hand (not taken from the editors' own table): window, labels in tab
// order, list groups, and per button the chooser call (table:tip:caption), the field it fills and
// the control that has the focus afterwards.
void tst_Editors::editorsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fields");  // field=label, in tab order; "date" the picker
    QTest::addColumn<QString>("lists");   // table:tip
    QTest::addColumn<QString>("buttons"); // name=table:tip:caption>field@focus ("clear" as table)
    QTest::addColumn<bool>("buttonTabStops");
    QTest::addColumn<bool>("polconWritable");

    // Example of a button entry: btnSzerzo=szerzo:1:szerző>szerzo@ opens the szerzo chooser in
    // group 1 with caption szerző, fills field szerzo and leaves the focus on DBEdit1 (nothing
    // after @). BitBtn3=sorozat:-1:>sorozat@btnTargykor has an empty caption and moves the focus
    // to btnTargykor. Buttons are tested in this order, so a clear button listed after its chooser
    // button empties what that one just wrote.
    QTest::newRow("1 book")
        << 1 << "Tfrm_Szerk_Konyv"
        << "Könyv adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=szerző(k)|szerkeszto=szerkesztő(k)|"
           "cim=cím|isbn=ISBN|alcim=alcím|szakjel=szakjel|kiado_nev=kiadó|sorozat_nev=sorozat|"
           "targykor_nev=tárgykör|mufaj_nev=műfaj|kiadas=kiadás (év)|kotetszam=kötetszám|"
           "hossz=terjedelem|ar=ár|prgtipus_nev=nyelv"
        << "polc:-1|szakjel:-1|kiado:1|sorozat:-1|targykor:1|mufaj:1|prgtipus:121"
        << "btnSzerzo=szerzo:1:szerző>szerzo@|btnSzerzoTorol=clear>szerzo@btnSzerzo|"
           "BitBtn2=szerzo:1:szerkesztő>szerkeszto@DBEdit13|BitBtn1=clear>szerkeszto@BitBtn2|"
           "BitBtn5=polc:-1:>polc@|BitBtn6=szakjel:-1:>szakjel@|btnKiado=kiado:1:kiadó>kiado@|"
           "BitBtn3=sorozat:-1:>sorozat@btnTargykor|btnTargykor=targykor:1:Tárgykör>targykor@|"
           "btnMufaj=mufaj:1:műfaj>mufaj@|BitBtn4=prgtipus:121:Nyelv>prgtipus@"
        << false << false;
    // The program CD is the only kind whose polcon box the user may change.
    QTest::newRow("2 program CD")
        << 2 << "Tfrm_Szerk_Program"
        << "Program CD adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|cim=program neve|"
           "kiado_nev=kiadó (software fejlesztő)|kiadas=kiadás|prgtipus_nev=típus|"
           "kotetszam=CD-k száma|hossz=méret (Mb)|prgkod=program azonosító (key)|ar=ár"
        << "polc:-1|kiado:2|prgtipus:1"
        << "BitBtn3=polc:-1:>polc@|btnKiado=kiado:2:kiadó>kiado@|"
           "btnMufaj=prgtipus:1:program típus>prgtipus@"
        << false << true;
    QTest::newRow("3 music CD")
        << 3 << "Tfrm_Szerk_CDZene"
        << "Zenei CD adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=előadó|cim=album|"
           "kiado_nev=kiadó|kiadas=kiadás|mufaj_nev=műfaj|kotetszam=CD-k száma|hossz=hossz"
        << "polc:-1|kiado:3|mufaj:3"
        << "BitBtn3=polc:-1:>polc@|btnSzerzo=szerzo:3:előadó>szerzo@|"
           "btnSzerzoTorol=clear>szerzo@btnSzerzo|btnKiado=kiado:3:kiadó>kiado@|"
           "btnMufaj=mufaj:3:műfaj>mufaj@"
        << false << false;
    // Here the buttons are tab stops, so the Enter walk passes through them after the fields;
    // subtitles are chosen from the szerzo table's group 33.
    QTest::newRow("4 video CD")
        << 4 << "Tfrm_Szerk_CDVideo"
        << "Video CD adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=főszereplők|cim=film címe|"
           "kiado_nev=rendezte|kiadas=kiadás|minoseg_nev=formátum|mufaj_nev=műfaj|"
           "prgtipus_nev=nyelvi típus|kotetszam=CD-k száma|hossz=hossz|szoveg=feliratok"
        << "polc:-1|kiado:4|minoseg:4|mufaj:4|prgtipus:21"
        << "BitBtn1=polc:-1:>polc@|btnSzerzo=szerzo:4:szereplők>szerzo@DBEdit13|"
           "btnSzerzoTorol=clear>szerzo@btnSzerzo|btnKiado=kiado:4:rendező>kiado@|"
           "btnMinoseg=minoseg:4:formátum>minoseg@|btnMufaj=mufaj:4:műfaj>mufaj@|"
           "BitBtn2=prgtipus:21:Nyelvi típus>prgtipus@|BitBtn4=szerzo:33:nyelvek>szoveg@|"
           "BitBtn3=clear>szoveg@"
        << true << false;
    // The vinyl editor also puts its buttons in the tab order.
    QTest::newRow("5 vinyl") << 5 << "Tfrm_Szerk_Bakelit"
                             << "Hanglemez adatainak szerkesztése"
                             << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=előadó|cim=album|"
                                "kiado_nev=kiadó|kiadas=kiadás|mufaj_nev=műfaj|minoseg_nev=minőség|"
                                "kotetszam=lemezek száma|hossz=hossz"
                             << "polc:-1|kiado:3|mufaj:3|minoseg:3"
                             << "BitBtn3=polc:-1:>polc@|btnSzerzo=szerzo:3:előadó>szerzo@|"
                                "btnSzerzoTorol=clear>szerzo@btnSzerzo|btnKiado=kiado:3:kiadó>kiado@|"
                                "btnMufaj=mufaj:3:műfaj>mufaj@|btnMinoseg=minoseg:3:minőség>minoseg@"
                             << true << false;
    QTest::newRow("6 VHS")
        << 6 << "Tfrm_Szerk_VHS"
        << "Videokazetta adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=főszereplők|cim=film címe|"
           "kiado_nev=rendezte|kiadas=kiadás|minoseg_nev=minőség|mufaj_nev=műfaj|"
           "prgtipus_nev=nyelv|targykor_nev=felirat|kotetszam=számláló|hossz=hossz|ar=ár"
        << "polc:-1|kiado:4|minoseg:6|mufaj:4|prgtipus:21|targykor:33"
        << "BitBtn3=polc:-1:>polc@|btnSzerzo=szerzo:4:szereplők>szerzo@|"
           "btnSzerzoTorol=clear>szerzo@|btnKiado=kiado:4:rendező>kiado@|"
           "btnMinoseg=minoseg:6:minőség>minoseg@|btnMufaj=mufaj:4:műfaj>mufaj@|"
           "BitBtn1=prgtipus:21:Nyelvi típus>prgtipus@|"
           "BitBtn2=targykor:33:Tárgykör választás>targykor@"
        << false << false;
    QTest::newRow("7 audio cassette")
        << 7 << "Tfrm_Szerk_Hang"
        << "Hangkazetta adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=előadó|cim=album|"
           "kiado_nev=kiadó|kiadas=kiadás|mufaj_nev=műfaj|minoseg_nev=minőség|"
           "kotetszam=számláló|hossz=hossz"
        << "polc:-1|kiado:3|mufaj:3|minoseg:3"
        << "BitBtn3=polc:-1:>polc@|btnSzerzo=szerzo:3:előadó>szerzo@|"
           "btnSzerzoTorol=clear>szerzo@|btnKiado=kiado:3:kiadó>kiado@|"
           "btnMufaj=mufaj:3:műfaj>mufaj@|btnMinoseg=minoseg:3:minőség>minoseg@"
        << false << false;
    QTest::newRow("8 DVD")
        << 8 << "Tfrm_Szerk_DVD"
        << "DVD adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|cim=film címe|szerzo=főszereplők|"
           "kiado_nev=rendezte|mufaj_nev=műfaj|kiadas=kiadás|kotetszam=DVD-k száma|hossz=hossz|"
           "prgtipus_nev=nyelvi típus|szoveg=feliratok"
        << "polc:-1|kiado:4|mufaj:4|prgtipus:21"
        << "BitBtn2=polc:-1:>polc@DateTimePicker1|btnSzerzo=szerzo:4:szereplők>szerzo@|"
           "btnSzerzoTorol=clear>szerzo@|btnKiado=kiado:4:rendező>kiado@|"
           "btnMufaj=mufaj:4:műfaj>mufaj@|BitBtn1=prgtipus:21:Nyelvi típus>prgtipus@|"
           "BitBtn4=szerzo:33:nyelvek>szoveg@|BitBtn3=clear>szoveg@"
        << false << false;
    // Sheet music uses groups 99 for its own lists and 98 for the instruments taken from the
    // szerzo table.
    QTest::newRow("9 sheet music")
        << 9 << "Tfrm_Szerk_Kotta"
        << "Kotta adatainak szerkesztése"
        << "sorszam=azonosító|polc_nev=polc|date=beszerzés|szerzo=szerző(k)|"
           "szerkeszto=szerkesztő(k)|cim=cím|isbn=ISBN|alcim=alcím|szoveg=hangszerek|"
           "kiado_nev=kiadó|sorozat_nev=sorozat|targykor_nev=típus|mufaj_nev=műfaj|"
           "kiadas=kiadás (év)|kotetszam=kötetszám|hossz=terjedelem|ar=ár|"
           "prgtipus_nev=nyelv"
        << "polc:-1|kiado:1|sorozat:-1|targykor:99|mufaj:99|prgtipus:121"
        << "BitBtn5=polc:-1:>polc@|btnSzerzo=szerzo:99:szerző>szerzo@|"
           "btnSzerzoTorol=clear>szerzo@btnSzerzo|"
           "BitBtn2=szerzo:99:szerkesztő>szerkeszto@DBEdit13|"
           "BitBtn1=clear>szerkeszto@BitBtn2|BitBtn6=szerzo:98:hangszerek>szoveg@|"
           "BitBtn7=clear>szoveg@|btnKiado=kiado:1:kiadó>kiado@|"
           "BitBtn3=sorozat:-1:>sorozat@btnTargykor|"
           "btnTargykor=targykor:99:Típus>targykor@|btnMufaj=mufaj:99:műfaj>mufaj@|"
           "BitBtn4=prgtipus:121:Nyelv>prgtipus@"
        << false << false;
}

void tst_Editors::editorsByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, fields);
    QFETCH(QString, lists);
    QFETCH(QString, buttons);
    QFETCH(bool, buttonTabStops);
    QFETCH(bool, polconWritable);

    // A fresh database and cursor for each row.
    Fixture fx;
    // One row per group that any editor uses, so a list filled from the wrong group shows it.
    const QList<int> groups{1, 2, 3, 4, 6, 21, 33, 98, 99, 121};
    for (const char* t : {"kiado", "targykor", "mufaj", "prgtipus", "minoseg", "szerzo"})
        for (int g : groups)
            addMaster(QString::fromLatin1(t), QStringLiteral("%1-%2").arg(QString::fromLatin1(t)).arg(g), g);
    addMaster(QStringLiteral("polc"), QStringLiteral("polc-a"), -1);
    addMaster(QStringLiteral("sorozat"), QStringLiteral("sorozat-a"), -1);
    addMaster(QStringLiteral("szakjel"), QStringLiteral("SZ-1"), -1);
    addMaster(QStringLiteral("polc"), QString(), -1); // an empty name is left out of the list

    // Answers every chooser this editor opens for the rest of the test.
    ChooserAnswerer chooser;
    // Set at the end of the callback, so a window that never showed, or a check that returned
    // early, fails the last line.
    bool checked = false;
    // The class name without its leading T is the object name whenShown looks for:
    // Tfrm_Szerk_Konyv gives frm_Szerk_Konyv.
    const QString windowName = className.mid(1);
    // Checks inside the lambda return from the lambda only, not from the test function.
    whenShown(windowName, [&](QWidget* w) {
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(w->windowTitle(), caption);

        // Labels, and the tab order as Enter walks it from the first field back to OK.
        QStringList expectedOrder;
        // Each field=label pair: the label is found as Label_ plus the field (the date picker
        // under dat_beszerzes), and its buddy's object name is the next expected stop in the tab
        // order.
        for (const QString& pair : fields.split(u'|')) {
            const QString field = pair.section(u'=', 0, 0);
            const QString label = pair.section(u'=', 1);
            const QString name = field == QLatin1String("date") ? QStringLiteral("dat_beszerzes") : field;
            auto* lbl = w->findChild<QLabel*>(QStringLiteral("Label_") + name);
            QVERIFY2(lbl, qPrintable(field));
            QCOMPARE(lbl->text(), label);
            QVERIFY(lbl->buddy());
            expectedOrder.append(lbl->buddy()->objectName());
        }
        QStringList buttonNames;
        for (const QString& b : buttons.split(u'|'))
            buttonNames.append(b.section(u'=', 0, 0));
        // Buttons join the expected walk only when the kind makes them tab stops, and then in the
        // listed order.
        if (buttonTabStops)
            expectedOrder.append(buttonNames);
        // The walk ends on OK, Button1.
        expectedOrder.append(QStringLiteral("Button1"));

        // An editor opens with the focus in its first field.
        QCOMPARE(focusName(), QStringLiteral("DBEdit1"));
        QStringList walked{focusName()};
        // One step fewer than expected stops, because the starting field is already in walked.
        for (int i = 0; i < expectedOrder.size() - 1; ++i) {
            // Enter on a button presses it, so Tab walks on from the buttons.
            const bool onButton = qobject_cast<QPushButton*>(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), onButton ? Qt::Key_Tab : Qt::Key_Return);
            // Lets the focus change settle before its name is read.
            QApplication::processEvents();
            walked.append(focusName());
        }
        QCOMPARE(walked, expectedOrder);

        // Every list: an empty first line, then the names of its own group only.
        for (const QString& l : lists.split(u'|')) {
            // From an entry such as kiado:1: table kiado and group 1; the label is
            // Label_kiado_nev, while the szakjel list is labelled by its own name.
            const QString table = l.section(u':', 0, 0);
            const int tip = l.section(u':', 1).toInt();
            const QString field = table == QLatin1String("szakjel") ? table : table + QStringLiteral("_nev");
            auto* lbl = w->findChild<QLabel*>(QStringLiteral("Label_") + field);
            QVERIFY2(lbl, qPrintable(field));
            auto* combo = qobject_cast<QComboBox*>(lbl->buddy());
            QVERIFY2(combo, qPrintable(field));
            // The one row this list may show: SZ-1 for szakjel, table-a for lists without groups,
            // table-group otherwise, e.g. kiado-1; a row from another group, or the empty-named
            // shelf, would break the comparison.
            const QString only = table == QLatin1String("szakjel") ? QStringLiteral("SZ-1")
                                 : tip == -1                       ? table + QStringLiteral("-a")
                                             : QStringLiteral("%1-%2").arg(table).arg(tip);
            QCOMPARE(comboItems(combo), QStringList({QString(), only}));
        }

        auto* polcon = child<QCheckBox>(w, QStringLiteral("DBCheckBox1"));
        QVERIFY(polcon);
        QCOMPARE(polcon->text(), QStringLiteral("polcon"));
        // A read-only box reads like a normal one but takes neither clicks nor the focus.
        QVERIFY(polcon->isEnabled());
        // Not writable means clicks pass through the box and it never takes the focus, while it
        // still looks enabled.
        QCOMPARE(polcon->testAttribute(Qt::WA_TransparentForMouseEvents), !polconWritable);
        QCOMPARE(polcon->focusPolicy() == Qt::NoFocus, !polconWritable);

        // The rows the choosers pick, put in once the lists above are filled.
        for (const char* t : {"kiado", "targykor", "mufaj", "prgtipus", "minoseg", "szerzo"})
            for (int g : groups)
                addMaster(QString::fromLatin1(t), QStringLiteral("Választott"), g);
        // The rows the choosers answer with are added only now, so they never appear in the lists
        // compared above.
        addMaster(QStringLiteral("polc"), QStringLiteral("Választott"), -1);
        addMaster(QStringLiteral("sorozat"), QStringLiteral("Választott"), -1);
        // A classification code with a description; the szakjel chooser answers with its code.
        Engine::Database::exec(
            kConn, QStringLiteral("INSERT INTO szakjel (szakjel, szakjel_nev) VALUES ('X-1', 'leírás')"));

        // Buttons: the chooser each one opens, what it writes, where the focus goes.
        for (const QString& b : buttons.split(u'|')) {
            // From BitBtn2=szerzo:1:szerkesztő>szerkeszto@DBEdit13: name BitBtn2, call
            // szerzo:1:szerkesztő, target field szerkeszto, focus DBEdit13.
            const QString name = b.section(u'=', 0, 0);
            const QString call = b.section(u'=', 1).section(u'>', 0, 0);
            const QString target = b.section(u'>', 1).section(u'@', 0, 0);
            const QString focus = b.section(u'@', 1);
            auto* btn = child<QPushButton>(w, name);
            QVERIFY2(btn, qPrintable(name));
            // Tab focus on every button matches the kind's buttonTabStops.
            QCOMPARE(bool(btn->focusPolicy() & Qt::TabFocus), buttonTabStops);
            const QString table = call.section(u':', 0, 0);
            // The focus starts on DBEdit1 for each button, so an empty focus entry expects it to
            // stay there.
            child<QWidget>(w, QStringLiteral("DBEdit1"))->setFocus();
            chooser.calls.clear();
            // A single answer per button: the code for the szakjel chooser, the name Választott
            // for all others.
            if (table == QLatin1String("szakjel"))
                chooser.answers = {QVariant(QStringLiteral("X-1"))};
            else
                chooser.answers = {QVariant(QStringLiteral("Választott"))};
            btn->click();
            QApplication::processEvents();
            // Clear buttons open no chooser and leave their field empty.
            if (table == QLatin1String("clear")) {
                QVERIFY(chooser.calls.isEmpty());
                QCOMPARE(fx.tbl.value(target).toString(), QString());
            } else {
                QCOMPARE(chooser.calls.size(), 1);
                const ChooserOpening& c = chooser.calls.first();
                QCOMPARE(c.table, table);
                // The chooser opened on the listed table and group.
                QCOMPARE(c.tip, call.section(u':', 1, 1).toInt());
                if (table == QLatin1String("szakjel")) {
                    // The szakjel chooser writes the chosen code itself.
                    QCOMPARE(fx.tbl.value(target).toString(), QStringLiteral("X-1"));
                } else if (table == QLatin1String("szerzo")) {
                    // The szerzo choosers open at the first row and append the chosen name, so
                    // only the end of the field is checked.
                    QVERIFY(c.atFirstRow); // no start row
                    QCOMPARE(c.caption, call.section(u':', 2));
                    QVERIFY2(fx.tbl.value(target).toString().endsWith(QStringLiteral("Választott")),
                             qPrintable(fx.tbl.value(target).toString()));
                } else {
                    // Other lists write the key of the chosen row in the chosen group and copy its
                    // name into the matching _nev field.
                    QVERIFY(c.atFirstRow); // at the item's key; a new item has none
                    QCOMPARE(c.caption, call.section(u':', 2));
                    QCOMPARE(fx.tbl.value(target).toInt(), keyOf(table, QStringLiteral("Választott"), c.tip));
                    QCOMPARE(fx.tbl.value(target + QStringLiteral("_nev")).toString(),
                             QStringLiteral("Választott"));
                }
            }
            QCOMPARE(focusName(), focus.isEmpty() ? QStringLiteral("DBEdit1") : focus);
        }
        checked = true;
        // Mégsem closes the editor, so EditItem returns -1 below.
        child<QPushButton>(w, QStringLiteral("Button2"))->click();
    });
    // Opens a new item of this kind with no parent window and blocks until the callback closes the
    // dialog.
    QCOMPARE(EditItem(kind, true, fx.ctx, nullptr), -1);
    QVERIFY(checked);
}

// Names typed into a list, resolved against the master table on OK (or not, after Mégsem).
void tst_Editors::resolveLookup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    // A group above 0 is a grouped list, -1 a list without groups, 0 no row at all.
    QTest::addColumn<int>("existingTip"); // the group of the row already there; 0: none
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("takesExisting");
    QTest::addColumn<QString>("storedName"); // the item's name copy afterwards
    QTest::addColumn<int>("newRows");        // master rows added
    QTest::addColumn<int>("newRowTip");

    // Typed text differing only in case finds the existing row, and the item takes the row's own
    // spelling.
    QTest::newRow("case differs: existing row and its spelling")
        << 1 << "kiado" << 1 << "Móra Kiadó"
        << "móra kiadó" << true << true << "Móra Kiadó" << 0 << 0;
    QTest::newRow("accented capitals match") << 1 << "prgtipus" << 121 << "magyar"
                                             << "MAGYAR" << true << true << "magyar" << 0 << 0;
    // Only a whole-name match counts: Móra is added as a new row in the book's group 1.
    QTest::newRow("a prefix is not the name") << 1 << "kiado" << 1 << "Móra Kiadó"
                                              << "Móra" << true << false << "Móra" << 1 << 1;
    // The same name in group 3 is not seen from a book, which uses group 1, so a new group-1 row
    // is made.
    QTest::newRow("other tip: new row with this tip")
        << 1 << "kiado" << 3 << "Hungaroton"
        << "Hungaroton" << true << false << "Hungaroton" << 1 << 1;
    QTest::newRow("video director found for the DVD (same group)")
        << 8 << "kiado" << 4 << "Jancsó Miklós"
        << "jancsó miklós" << true << true << "Jancsó Miklós" << 0 << 0;
    // The music CD looks in group 3, so a director stored in group 4 is not found and a group-3
    // row is added.
    QTest::newRow("video director not found for a music CD")
        << 3 << "kiado" << 4 << "Jancsó Miklós"
        << "Jancsó Miklós" << true << false << "Jancsó Miklós" << 1 << 3;
    QTest::newRow("new subject only on OK") << 1 << "targykor" << 0 << ""
                                            << "Új tárgykör" << true << false << "Új tárgykör" << 1 << 1;
    // After Mégsem nothing is added, neither to the list nor to konyv.
    QTest::newRow("none after Mégsem") << 1 << "targykor" << 0 << ""
                                       << "Új tárgykör" << false << false << "" << 0 << 0;
    // The VHS editor's subject list is group 33, and a new name gets that group.
    QTest::newRow("VHS subtitles in subject group 33")
        << 6 << "targykor" << 0 << ""
        << "angol felirat" << true << false << "angol felirat" << 1 << 33;
    // An empty name adds no row and leaves the item's key at 0.
    QTest::newRow("empty name adds nothing") << 1 << "mufaj" << 0 << ""
                                             << "" << true << false << "" << 0 << 0;
    QTest::newRow("shelf without groups") << 1 << "polc" << -1 << "A1"
                                          << "a1" << true << true << "A1" << 0 << 0;
    // A new code is added to szakjel with an empty description; the tip column is not checked for
    // it.
    QTest::newRow("new classification code") << 1 << "szakjel" << 0 << ""
                                             << "821.511" << true << false << "821.511" << 1 << 0;
}

void tst_Editors::resolveLookup()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(int, existingTip);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(bool, takesExisting);
    QFETCH(QString, storedName);
    QFETCH(int, newRows);
    QFETCH(int, newRowTip);

    Fixture fx;
    const bool szakjel = table == QLatin1String("szakjel");
    // The item's name copy: szakjel keeps the code in a field of the same name, all others use
    // table_nev.
    const QString nameField = szakjel ? table : table + QStringLiteral("_nev");
    // Any existing row (grouped or not) is added before the editor opens.
    if (existingTip != 0)
        addMaster(table, existing, existingTip);
    // A row of the same name in a later key position must not be the one taken.
    if (existingTip > 0)
        addMaster(table, existing.toUpper(), existingTip);
    // Key of the row the item should take: the first row spelled exactly as existing, or -1 when
    // there is none.
    const int existingKey =
        existingTip > 0 ? keyOf(table, existing, existingTip)
        : existingTip == -1
            ? Engine::Database::scalar(
                  kConn, QStringLiteral("SELECT %1 FROM %1 WHERE %1_nev = :n ORDER BY %1").arg(table), -1,
                  {{QStringLiteral("n"), existing}})
                  .toInt()
            : -1;
    // The master row count before editing; the test compares against it afterwards.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));

    // Window names indexed by kind minus one: kind 8 gives frm_Szerk_DVD.
    const QString windowName = QStringList{
        "frm_Szerk_Konyv", "frm_Szerk_Program", "frm_Szerk_CDZene", "frm_Szerk_CDVideo", "frm_Szerk_Bakelit",
        "frm_Szerk_VHS",   "frm_Szerk_Hang",    "frm_Szerk_DVD",    "frm_Szerk_Kotta"}[kind - 1];
    whenShown(windowName, [&](QWidget* w) {
        auto* lbl = w->findChild<QLabel*>(QStringLiteral("Label_") + nameField);
        QVERIFY(lbl);
        // The label's buddy is the list's combo box; typeInto replaces its text.
        typeInto(lbl->buddy(), typed);
        // Button1 is OK and Button2 is Mégsem.
        QTest::mouseClick(child<QPushButton>(w, ok ? QStringLiteral("Button1") : QStringLiteral("Button2")),
                          Qt::LeftButton);
    });
    // The item's key after OK, -1 after Mégsem.
    const int az = EditItem(kind, true, fx.ctx, nullptr);
    CloseAllModals();
    QCOMPARE(az > 0, ok);
    // New master rows: 0 or 1 as the data row says.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) - before, newRows);
    if (!ok) {
        // A cancelled new item leaves konyv empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv")), 0);
        return;
    }
    QCOMPARE(fx.stored(az, nameField).toString(), storedName);
    if (szakjel) {
        // The typed code exists with an empty description, exactly once.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM szakjel WHERE szakjel = :c AND szakjel_nev = ''"),
                       {{QStringLiteral("c"), typed}}),
                 1);
        return;
    }
    // The lookup key stored in the item, in the column named after the table.
    const int key = fx.stored(az, table).toInt();
    if (takesExisting) {
        // With magyar and MAGYAR both in group 121, typing MAGYAR still takes magyar, the row with
        // the lower key.
        QCOMPARE(key, existingKey);
    } else if (newRows == 0) {
        // Nothing chosen and nothing added: the key stays 0.
        QCOMPARE(key, 0);
    } else {
        // A new row: not the existing one, named as typed, in the group the editor uses.
        QVERIFY(key != existingKey);
        QCOMPARE(Engine::Database::scalar(kConn,
                                          QStringLiteral("SELECT %1_nev FROM %1 WHERE %1 = :k").arg(table),
                                          QVariant(), {{QStringLiteral("k"), key}})
                     .toString(),
                 typed);
        QCOMPARE(Engine::Database::scalar(kConn,
                                          QStringLiteral("SELECT tip FROM %1 WHERE %1 = :k").arg(table),
                                          QVariant(), {{QStringLiteral("k"), key}})
                     .toInt(),
                 newRowTip);
    }
}

void tst_Editors::cancelGivesBackNumber()
{
    Fixture fx;
    // The first round cancels with Mégsem, the second with Esc.
    for (const bool esc : {false, true}) {
        // Reset each round, so both rounds check the same hand-back from 6 to 5.
        Beall.NextLeltszam = 5;
        whenShown(QStringLiteral("frm_Szerk_CDZene"), [&](QWidget* w) {
            // The new item took number 5 before the dialog showed.
            QCOMPARE(Beall.NextLeltszam, 6); // taken by the new item
            typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("Eldobott album"));
            if (esc)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                child<QPushButton>(w, QStringLiteral("Button2"))->click();
        });
        QCOMPARE(EditItem(3, true, fx.ctx, nullptr), -1);
        // Cancelling a new item gives its number back and leaves the cursor browsing with no row
        // saved.
        QCOMPARE(Beall.NextLeltszam, 5);
        QCOMPARE(fx.tbl.state(), Engine::Table::State::Browse);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv")), 0);
    }
    // OK keeps the number taken.
    whenShown(QStringLiteral("frm_Szerk_CDZene"),
              [](QWidget* w) { child<QPushButton>(w, QStringLiteral("Button1"))->click(); });
    // OK on an empty table saves az 1 and keeps the number taken.
    const int az = EditItem(3, true, fx.ctx, nullptr);
    QCOMPARE(az, 1);
    QCOMPARE(Beall.NextLeltszam, 6);
    QCOMPARE(fx.stored(az, QStringLiteral("tipus")).toInt(), 3);
}

void tst_Editors::cancelEditLeavesItem()
{
    Fixture fx;
    // An item with a date, saved directly; it uses a counter number before counter is read.
    const int az = fx.addItem(1, QStringLiteral("Egri csillagok"), QDate(2020, 5, 6));
    const int counter = Beall.NextLeltszam;
    // EditItem on an existing item edits the cursor's current row, so the cursor is moved there
    // first.
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        auto* picker = child<QDateEdit>(w, QStringLiteral("DateTimePicker1"));
        QCOMPARE(picker->date(), QDate(2020, 5, 6));
        // Both the date and the title change before Mégsem.
        picker->setDate(QDate(2021, 1, 1));
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("Más cím"));
        child<QWidget>(w, QStringLiteral("DBEdit2"))->setFocus(); // the title is in the row now
        child<QPushButton>(w, QStringLiteral("Button2"))->click();
    });
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), -1);
    QCOMPARE(Beall.NextLeltszam, counter); // only a new item gives a number back
    QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("Egri csillagok"));
    // The stored date read as text in ISO form.
    QCOMPARE(fx.stored(az, QStringLiteral("dat_beszerzes")).toString(), QStringLiteral("2020-05-06"));
    // The cursor's own row holds the old title again too, not only the database.
    QCOMPARE(fx.tbl.value(QStringLiteral("cim")).toString(), QStringLiteral("Egri csillagok"));

    // OK saves both, and gives the item's own az.
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        child<QDateEdit>(w, QStringLiteral("DateTimePicker1"))->setDate(QDate(2021, 1, 1));
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("Más cím"));
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("Button1")), Qt::LeftButton);
    });
    // OK returns the edited item's own key.
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), az);
    QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("Más cím"));
    QCOMPARE(fx.stored(az, QStringLiteral("dat_beszerzes")).toString(), QStringLiteral("2021-01-01"));
}

void tst_Editors::authorAppend()
{
    Fixture fx;
    // Two group-1 authors for the chooser to answer with.
    addMaster(QStringLiteral("szerzo"), QStringLiteral("Gárdonyi Géza"), 1);
    addMaster(QStringLiteral("szerzo"), QStringLiteral("Nagy Béla"), 1);
    ChooserAnswerer chooser;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // DBEdit2 is the authors field and btnSzerzo its chooser button.
        auto* authors = child<QLineEdit>(w, QStringLiteral("DBEdit2"));
        auto* btn = child<QPushButton>(w, QStringLiteral("btnSzerzo"));
        chooser.answers = {QVariant(QStringLiteral("Gárdonyi Géza"))};
        btn->click();
        QCOMPARE(authors->text(), QStringLiteral("Gárdonyi Géza")); // no leading comma
        chooser.answers = {QVariant(QStringLiteral("Gárdonyi Géza"))};
        btn->click();
        // Choosing the same name twice appends it again, separated by a comma and a space.
        QCOMPARE(authors->text(), QStringLiteral("Gárdonyi Géza, Gárdonyi Géza"));
        chooser.answers = {std::nullopt}; // Bezár
        btn->click();
        // Bezár leaves the field as it was.
        QCOMPARE(authors->text(), QStringLiteral("Gárdonyi Géza, Gárdonyi Géza"));

        // A name typed a moment ago is kept in front of the chosen one.
        auto* editors = child<QLineEdit>(w, QStringLiteral("DBEdit15"));
        // DBEdit15 is the editors field; its text is typed but not yet saved into the row when the
        // chooser opens.
        typeInto(editors, QStringLiteral("Kiss Anna"));
        chooser.answers = {QVariant(QStringLiteral("Nagy Béla"))};
        child<QPushButton>(w, QStringLiteral("BitBtn2"))->click();
        QCOMPARE(editors->text(), QStringLiteral("Kiss Anna, Nagy Béla"));
        // After choosing an editor the focus goes to the title field, as the book row of
        // editorsByKind expects.
        QCOMPARE(focusName(), QStringLiteral("DBEdit13"));
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("Button1")), Qt::LeftButton);
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(az > 0);
    QCOMPARE(fx.stored(az, QStringLiteral("szerzo")).toString(),
             QStringLiteral("Gárdonyi Géza, Gárdonyi Géza"));
    QCOMPARE(fx.stored(az, QStringLiteral("szerkeszto")).toString(), QStringLiteral("Kiss Anna, Nagy Béla"));
    // The author list stores nothing: only the two rows put in above.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM szerzo")), 2);
}

void tst_Editors::enterAndArrowNavigation()
{
    Fixture fx;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        auto* title = child<QLineEdit>(w, QStringLiteral("DBEdit13"));
        // Right arrow at the end of an empty field moves on; with the caret inside it stays.
        child<QWidget>(w, QStringLiteral("DBEdit2"))->setFocus();
        // DBEdit2 is empty, so its caret is at the end, and Right moves to the editors field
        // DBEdit15.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBEdit15"));
        title->setFocus();
        // Title text Abc, caret placed after the first letter.
        keyText(title, QStringLiteral("Abc"));
        title->setCursorPosition(1);
        // From position 1, Left only moves the caret to position 0.
        QTest::keyClick(title, Qt::Key_Left);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBEdit13")); // the caret went to the start, no further
        QCOMPARE(title->cursorPosition(), 0);
        // At position 0 Left leaves the field for the one before it, the editors field.
        QTest::keyClick(title, Qt::Key_Left);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBEdit15"));
        // The whole text selected: Right moves on.
        title->setFocus();
        // With all text selected Right goes to the next field, the ISBN field DBEdit12.
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Right);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBEdit12"));
        // Left at the start of a drop-down list goes back.
        auto* kiado = child<QComboBox>(w, QStringLiteral("DBComboBox2"));
        kiado->setFocus();
        // The combo box's own line edit holds the caret; at position 0 Left goes back to the
        // previous field.
        kiado->lineEdit()->setCursorPosition(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBComboBox6"));

        // Enter on the last field wraps to OK; Enter in a memo starts a new line.
        child<QWidget>(w, QStringLiteral("DBComboBox7"))->setFocus();
        // Enter on this field moves to OK rather than to a further field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Button1"));
        auto* memo = child<QPlainTextEdit>(w, QStringLiteral("DBMemo1"));
        auto* pages = child<QTabWidget>(w, QStringLiteral("PageControl1"));
        // The memo is on the second page, which is shown before the memo gets the focus.
        pages->setCurrentIndex(1);
        memo->setFocus();
        keyText(memo, QStringLiteral("első"));
        // Enter inside a memo adds a line break instead of moving on.
        QTest::keyClick(memo, Qt::Key_Return);
        keyText(memo, QStringLiteral("második"));
        QCOMPARE(focusName(), QStringLiteral("DBMemo1"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("első\nmásodik"));
        // Enter on a focused button presses it: OK saves.
        child<QPushButton>(w, QStringLiteral("Button1"))->setFocus();
        // Enter on the focused OK button presses it and saves the item.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(az > 0);
    // The memo's line break is stored as CR LF.
    QCOMPARE(fx.stored(az, QStringLiteral("tartalom")).toString(), QStringLiteral("első\r\nmásodik"));
    QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("Abc"));
}

void tst_Editors::nonNumberKeepsFocus()
{
    Fixture fx;
    MessageRecorder boxes;
    bool stayed = false;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // The title field holds 75 characters, the shelf list's line edit 25.
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit13"))->maxLength(), 75);
        QCOMPARE(child<QComboBox>(w, QStringLiteral("DBComboBox1"))->lineEdit()->maxLength(),
                 25); // polc keeps 25
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("A kőszívű ember fiai"));
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit11")), QStringLiteral("480 oldal"));
        // DBEdit5 is the edition year, a number field; 19a9 is not a number.
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit5")), QStringLiteral("19a9"));
        // OK with the bad number: the dialog stays open, one error box is shown, the focus goes to
        // the bad field, and every typed text is kept.
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
        QApplication::processEvents();
        QVERIFY(w->isVisible());
        QCOMPARE(boxes.count(MsgKind::Error), 1);
        QCOMPARE(focusName(), QStringLiteral("DBEdit5"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit5"))->text(), QStringLiteral("19a9"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit13"))->text(),
                 QStringLiteral("A kőszívű ember fiai"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit11"))->text(), QStringLiteral("480 oldal"));
        stayed = true;
        // With a valid year the second OK saves and closes.
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit5")), QStringLiteral("1869"));
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(stayed);
    QVERIFY(az > 0);
    QCOMPARE(fx.stored(az, QStringLiteral("kiadas")).toInt(), 1869);
    QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("A kőszívű ember fiai"));
    // The extent field takes free text such as 480 oldal.
    QCOMPARE(fx.stored(az, QStringLiteral("hossz")).toString(), QStringLiteral("480 oldal"));
}

void tst_Editors::cancelDiscardsInvalidNumber_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("esc");
    QTest::newRow("new item, Mégsem") << true << false;
    QTest::newRow("new item, Esc") << true << true;
    QTest::newRow("existing item, Mégsem") << false << false;
    QTest::newRow("existing item, Esc") << false << true;
}

void tst_Editors::cancelDiscardsInvalidNumber()
{
    QFETCH(bool, isNew);
    QFETCH(bool, esc);
    Fixture fx;
    // An existing item is saved first and the cursor placed on it; a new item has no key yet.
    const int az = isNew ? 0 : fx.addItem(1, QStringLiteral("Egri csillagok"));
    if (!isNew)
        QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    MessageRecorder boxes;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("Eldobott cím"));
        // An invalid year is typed before cancelling.
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit5")), QStringLiteral("19x9"));
        if (esc)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("Button2")), Qt::LeftButton);
    });
    // Either way of cancelling returns -1.
    QCOMPARE(EditItem(1, isNew, fx.ctx, nullptr), -1);
    QApplication::processEvents();
    // Cancelling with an invalid number shows no message box and leaves no modal window behind,
    // and the cursor is browsing again.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(fx.tbl.state(), Engine::Table::State::Browse);
    if (isNew) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv")), 0);
    } else {
        QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("Egri csillagok"));
        // The existing item keeps its title and its year of 0 from the new-item defaults.
        QCOMPARE(fx.stored(az, QStringLiteral("kiadas")).toInt(), 0);
    }
}

void tst_Editors::decimalCommaInPrice()
{
    Fixture fx;
    MessageRecorder boxes;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // DBEdit14 is the price field; the comma is the decimal separator typed.
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit14")), QStringLiteral("1234,5"));
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("Button1")), Qt::LeftButton);
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(az > 0);
    QCOMPARE(boxes.texts(), QStringList());
    // Stored as the number 1234.5; read as text it has a point.
    QCOMPARE(fx.stored(az, QStringLiteral("ar")).toDouble(), 1234.5);
    QCOMPARE(fx.stored(az, QStringLiteral("ar")).toString(),
             QStringLiteral("1234.5")); // the file keeps its own form

    // Shown back with the comma, and saving it unchanged keeps the number.
    QString shown;
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // The stored price comes back into the field with a comma.
        shown = child<QLineEdit>(w, QStringLiteral("DBEdit14"))->text();
        child<QWidget>(w, QStringLiteral("DBEdit14"))->setFocus();
        // Focus moves through the price field and out again without changing the number.
        child<QWidget>(w, QStringLiteral("DBEdit13"))->setFocus();
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("Button1")), Qt::LeftButton);
    });
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), az);
    QCOMPARE(shown, QStringLiteral("1234,5"));
    QCOMPARE(fx.stored(az, QStringLiteral("ar")).toDouble(), 1234.5);
    QCOMPARE(boxes.texts(), QStringList());
}

void tst_Editors::finalPostFailureKeepsWindow()
{
    Fixture fx;
    // A first item, so the item saved below gets az 2.
    fx.addItem(1, QStringLiteral("Első"));
    MessageRecorder boxes;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        typeInto(child<QWidget>(w, QStringLiteral("DBEdit13")), QStringLiteral("Második"));
        // DBComboBox2 is the publisher list; Európa is a new publisher name.
        typeInto(child<QWidget>(w, QStringLiteral("DBComboBox2")), QStringLiteral("Európa"));
        // The next post throws, as a locked database would.
        fx.failNextPost = true;
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
        QApplication::processEvents();
        QVERIFY(w->isVisible());
        // The error's own text is shown, the dialog stays open and the cursor stays in insert
        // state with all input kept.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Az adatbázis zárolva van.")});
        QCOMPARE(fx.tbl.state(), Engine::Table::State::Insert);
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit13"))->text(), QStringLiteral("Második"));
        QCOMPARE(child<QComboBox>(w, QStringLiteral("DBComboBox2"))->currentText(), QStringLiteral("Európa"));
        // The switch cleared itself, so this post succeeds.
        child<QPushButton>(w, QStringLiteral("Button1"))->click(); // the second try goes through
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QCOMPARE(az, 2);
    QCOMPARE(fx.stored(az, QStringLiteral("cim")).toString(), QStringLiteral("Második"));
    QCOMPARE(fx.stored(az, QStringLiteral("kiado_nev")).toString(), QStringLiteral("Európa"));
    // The publisher added on the failed try is found on the second, not added twice.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kiado")), 1);
}

void tst_Editors::editOnEmptyView()
{
    Fixture fx;
    bool opened = false;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // Set only if an editor were shown; the rejection would close it at once.
        opened = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    // Editing on an empty cursor returns -1 without opening a window and leaves the cursor
    // browsing.
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), -1);
    QCOMPARE(fx.tbl.state(), Engine::Table::State::Browse);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv")), 0);
    QApplication::processEvents();
    // The event loop ran, and still no editor appeared.
    QVERIFY(!opened);
    CloseAllModals();
    // Attachments on an empty view do nothing either.
    ShowAttachments(fx.tbl, nullptr);
    // No window opened for the attachments either.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Editors::emptyDate()
{
    Fixture fx;
    // Saved without a date, so the stored date is null.
    const int az = fx.addItem(1, QStringLiteral("Dátum nélkül"));
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // A null date shows as 1899-12-30 in the picker.
        QCOMPARE(child<QDateEdit>(w, QStringLiteral("DateTimePicker1"))->date(), QDate(1899, 12, 30));
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), az);
    // Day 0 of the picker is no acquisition date: the item stays without one.
    QVERIFY(fx.stored(az, QStringLiteral("dat_beszerzes")).isNull());
}

void tst_Editors::programPolcon()
{
    Fixture fx;
    // First round: uncheck a new program CD's box and cancel; second round: uncheck an existing
    // one's and save.
    for (const bool ok : {false, true}) {
        // The watch is registered before addItem below, which opens no window, so it fires at the
        // EditItem call.
        whenShown(QStringLiteral("frm_Szerk_Program"), [&](QWidget* w) {
            auto* box = child<QCheckBox>(w, QStringLiteral("DBCheckBox1"));
            QVERIFY(box->isChecked());
            // Clicked 6 pixels from the left, at half height.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QVERIFY(!box->isChecked());
            child<QPushButton>(w, ok ? QStringLiteral("Button1") : QStringLiteral("Button2"))->click();
        });
        if (ok) {
            const int az = fx.addItem(2, QStringLiteral("Program"));
            QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
            // The saved item is set to polcon true, so the editor opens with the box checked.
            fx.tbl.edit();
            fx.tbl.setValue(QStringLiteral("polcon"), true);
            fx.tbl.post();
            QCOMPARE(EditItem(2, false, fx.ctx, nullptr), az);
            // The unchecked box was saved as 0.
            QCOMPARE(fx.stored(az, QStringLiteral("polcon")).toInt(), 0);
        } else {
            QCOMPARE(EditItem(2, true, fx.ctx, nullptr), -1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv")), 0);
        }
    }
}

void tst_Editors::pictureOfItem()
{
    Fixture fx;
    const int az = fx.addItem(1, QStringLiteral("Képes"));
    QTemporaryDir files;
    // In path order the text file comes first; it is not a picture, so the red image is taken.
    QFile text(files.path() + QStringLiteral("/a.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(files.path() + QStringLiteral("/b.png")));
    QImage blue(50, 50, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(files.path() + QStringLiteral("/c.png")));
    // Rows inserted in the order c, a, b; taken in path order a, b, c, the text file fails and the
    // red 200×100 image is used, not the first inserted (blue) one.
    for (const char* f : {"/c.png", "/a.png", "/b.png"})
        Engine::Database::exec(
            kConn, QStringLiteral("INSERT INTO megj (konyv, doknev, doknev_rovid) VALUES (:k, :d, 'x')"),
            {{QStringLiteral("k"), az}, {QStringLiteral("d"), files.path() + QString::fromLatin1(f)}});
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    QImage shown;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        shown = child<QLabel>(w, QStringLiteral("Image1"))->pixmap().toImage();
        qobject_cast<QDialog*>(w)->reject();
    });
    EditItem(1, false, fx.ctx, nullptr);
    // The picture is shown 64 pixels wide; the point at 32, 20 falls on the red image.
    QCOMPARE(shown.width(), 64);
    QCOMPARE(shown.pixelColor(32, 20), QColor(Qt::red));

    // Without pictures: the kind's icon, a different picture for a vinyl record than for a book.
    QImage book, vinyl;
    // A new book and a new vinyl record have no attachments.
    for (auto [kind, target] : {std::pair{1, &book}, std::pair{5, &vinyl}}) {
        // The structured binding target reaches the lambda through an init capture.
        whenShown(kind == 1 ? QStringLiteral("frm_Szerk_Konyv") : QStringLiteral("frm_Szerk_Bakelit"),
                  [&, target = target](QWidget* w) {
                      *target = child<QLabel>(w, QStringLiteral("Image1"))->pixmap().toImage();
                      qobject_cast<QDialog*>(w)->reject();
                  });
        EditItem(kind, true, fx.ctx, nullptr);
    }
    // Both kinds show a picture, and the two differ.
    QVERIFY(!book.isNull());
    QVERIFY(!vinyl.isNull());
    QVERIFY(book != vinyl);
}

void tst_Editors::askString_data()
{
    QTest::addColumn<bool>("normalCase");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shownFirst");
    QTest::addColumn<QString>("result");

    // Without normalCase both the value shown and the typed letters become capitals: kép.jpg shows
    // as KÉP.JPG and typing ő és ű after it gives KÉP.JPGŐ ÉS Ű.
    QTest::newRow("upper-cased, the value put in too") << false << -1 << "kép.jpg"
                                                       << "ő és ű" << true << "KÉP.JPG"
                                                       << "KÉP.JPGŐ ÉS Ű";
    QTest::newRow("normal case kept as typed") << true << -1 << ""
                                               << "Kovács Éva" << true << ""
                                               << "Kovács Éva";
    // With 5 as maximum length only abcde of abcdefgh is taken; the rows passing -1 take the text
    // uncut.
    QTest::newRow("length limit") << true << 5 << ""
                                  << "abcdefgh" << true << ""
                                  << "abcde";
    // Mégsem returns false and leaves the value unchanged.
    QTest::newRow("Mégsem keeps the value") << true << -1 << "régi"
                                            << "új" << false << "régi"
                                            << "régi";
}

void tst_Editors::askString()
{
    QFETCH(bool, normalCase);
    QFETCH(int, maxLength);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, shownFirst);
    QFETCH(QString, result);

    whenShown(QStringLiteral("frm_InpStr"), [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Kölcsönadás"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label1"))->text(), QStringLiteral("Kinek adod kölcsön?"));
        auto* edit = child<QLineEdit>(w, QStringLiteral("Edit1"));
        // The edit field has a width of 353 pixels.
        QCOMPARE(edit->width(), 353);
        QCOMPARE(edit->text(), shownFirst);
        QCOMPARE(focusName(), QStringLiteral("Edit1"));
        // The caret goes to the end without selecting, so typing appends to the value shown.
        edit->end(false);
        keyText(edit, typed);
        if (ok)
            QTest::keyClick(edit, Qt::Key_Return); // OK is the default button
        else
            QTest::keyClick(edit, Qt::Key_Escape);
    });
    QString v = value;
    // Returns true on OK and writes the result into v.
    QCOMPARE(AskString(QStringLiteral("Kölcsönadás"), QStringLiteral("Kinek adod kölcsön?"), v, normalCase,
                       maxLength),
             ok);
    QCOMPARE(v, result);
}

void tst_Editors::attachments()
{
    Fixture fx;
    // A second item, so the final count shows the attachment rows belong to the first item only.
    const int az = fx.addItem(1, QStringLiteral("Csatolásos"));
    fx.addItem(1, QStringLiteral("Másik"));
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    QTemporaryDir files;
    // The b file lies in the folder itself and the a file in subfolder z, so path order puts b
    // first while description order would put A-TARTALOM.PDF before BORÍTÓ.
    const QString b = files.path() + QStringLiteral("/b-borito.jpg");
    const QString a = files.path() + QStringLiteral("/z/a-tartalom.pdf");
    MessageRecorder boxes;
    FileDialogRecorder dialogs;
    // The file chooser answers b, then a, then an empty name, which cancels.
    dialogs.answers = {b, a, QString()};
    UrlCatcher urls;
    // File URLs go to urls instead of being opened.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");

    bool done = false;
    whenShown(QStringLiteral("frm_Megj"), [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Képek, egyebek"));
        QCOMPARE(child<QLineEdit>(w, QStringLiteral("DBEdit2"))->text(), QStringLiteral("Csatolásos"));
        auto* grid = child<QTableView>(w, QStringLiteral("DBGrid1"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("rövid név"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("dátum"));
        auto* aUj = w->findChild<QAction*>(QStringLiteral("aUj"));
        auto* aTorol = w->findChild<QAction*>(QStringLiteral("aTorol"));
        auto* aMegnyit = w->findChild<QAction*>(QStringLiteral("aMegnyit"));
        QVERIFY(aUj && aTorol && aMegnyit);

        // Empty list: delete asks nothing, open opens nothing.
        aTorol->trigger();
        aMegnyit->trigger();
        QVERIFY(boxes.records.isEmpty());
        QVERIFY(urls.urls.isEmpty());

        // First file: the real input dialog proposes its name in capitals; typed letters become capitals.
        whenShown(QStringLiteral("frm_InpStr"), [&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Rövid leírás"));
            auto* edit = child<QLineEdit>(d, QStringLiteral("Edit1"));
            QCOMPARE(edit->text(), QStringLiteral("B-BORITO.JPG"));
            edit->clear();
            keyText(edit, QStringLiteral("borító"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Opens the file chooser and then the input dialog above.
        aUj->trigger();
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].title, QStringLiteral("Dokumentum csatolás"));
        QCOMPARE(dialogs.calls[0].filter, QStringLiteral("Minden file (*)"));
        ModalAnswers inputs;
        // Later input boxes are answered without showing, like the real one: upper case unless
        // normalCase, so the second file's description is A-TARTALOM.PDF.
        AnswerInputBox(inputs, [](const QString&, const QString&, const QString& v, bool normalCase) {
            return std::optional<QString>(normalCase ? v : v.toUpper());
        });
        aUj->trigger();
        aUj->trigger(); // the chooser cancelled: nothing happens
        // The third file chooser returned nothing, so two rows.
        QCOMPARE(grid->model()->rowCount(), 2);
        // In path order: .../b-borito.jpg before .../z/a-tartalom.pdf, not by description.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("BORÍTÓ"));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("A-TARTALOM.PDF"));
        // The date column shows today in year.month.day form.
        QCOMPARE(grid->model()->index(0, 1).data().toString(),
                 QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));

        // The link shows the current row's path and opens it.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        auto* link = child<QLabel>(w, QStringLiteral("DBText1"));
        // The link shows the current row's path with the platform's separators; a click opens that
        // file's URL.
        QCOMPARE(link->text(), QDir::toNativeSeparators(a));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(a)});
        grid->setCurrentIndex(grid->model()->index(0, 0));
        aMegnyit->trigger();
        // The open action opens the current row's file too.
        QCOMPARE(urls.urls.last(), QUrl::fromLocalFile(b));

        // Delete asks first; No keeps the row, Yes removes only the reference.
        boxes.answers = {false, true};
        // The first confirmation is answered No, so both rows stay.
        aTorol->trigger();
        QCOMPARE(grid->model()->rowCount(), 2);
        aTorol->trigger();
        // Two confirmations with the same text and caption; only the second removed a row.
        QCOMPARE(boxes.count(MsgKind::Confirm), 2);
        QCOMPARE(boxes.records[0].text, QStringLiteral("Valóban töröljem a bejegyzést?"));
        QCOMPARE(boxes.records[0].caption, QStringLiteral("Megerősítés"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("A-TARTALOM.PDF"));
        done = true;
        // Esc in the grid closes the window and returns from ShowAttachments.
        QTest::keyClick(grid, Qt::Key_Escape); // Esc closes
    });
    ShowAttachments(fx.tbl, nullptr);
    // The handler is removed before the checks below.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(done);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM megj WHERE konyv = :k"), {{QStringLiteral("k"), az}}),
             1);
    // One row is left in megj, and it belongs to the first item.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM megj")), 1); // the other item has none
}

void tst_Editors::duplicateAttachment()
{
    Fixture fx;
    const int first = fx.addItem(1, QStringLiteral("Egyik"));
    const int second = fx.addItem(1, QStringLiteral("Másik"));
    const QString path = QStringLiteral("/srv/kepek/Borito.jpg");
    MessageRecorder boxes;
    FileDialogRecorder dialogs;
    ModalAnswers inputs;
    // The input box answers with the description proposed.
    AnswerInputBox(inputs, [](const QString&, const QString&, const QString& v, bool) {
        return std::optional<QString>(v);
    });
    // The same three file choices are repeated for each of the two items.
    for (int az : {first, second}) {
        QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
        // Refilled each round, because the recorder uses its answers up.
        dialogs.answers = {path, path, QStringLiteral("/srv/kepek/borito.jpg")};
        whenShown(QStringLiteral("frm_Megj"), [&](QWidget* w) {
            auto* aUj = w->findChild<QAction*>(QStringLiteral("aUj"));
            aUj->trigger();
            // The second choice of the same path warns and adds nothing.
            aUj->trigger(); // the same file again
            // A path differing only in letter case is added as another file.
            aUj->trigger(); // another spelling is another file here
            qobject_cast<QDialog*>(w)->reject();
        });
        ShowAttachments(fx.tbl, nullptr);
    }
    // Each item once per file: the same file may belong to two items.
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM megj WHERE doknev = :d"), {{QStringLiteral("d"), path}}),
        2);
    // Two rows per item and two warnings in all, one per item; no error box.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM megj")), 4);
    QCOMPARE(boxes.count(MsgKind::Warning), 2);
    QCOMPARE(boxes.count(MsgKind::Error), 0);
    // The warning starts with the fixed text and names the path.
    QVERIFY(boxes.records[0].text.startsWith(QStringLiteral("Ez a fájl már csatolva van ehhez a tételhez:")));
    QVERIFY(boxes.records[0].text.contains(path));
}

void tst_Editors::textFieldsHoldTheirSize_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("size");
    // Per row: the control's object name, the stored field, and the size it keeps.
    QTest::newRow("authors") << "DBEdit2"
                             << "szerzo" << 255;
    QTest::newRow("editors") << "DBEdit15"
                             << "szerkeszto" << 255;
    QTest::newRow("title") << "DBEdit13"
                           << "cim" << 75;
    QTest::newRow("subtitle") << "DBEdit3"
                              << "alcim" << 128;
    QTest::newRow("ISBN") << "DBEdit12"
                          << "isbn" << 20;
    QTest::newRow("extent") << "DBEdit11"
                            << "hossz" << 20;
    QTest::newRow("other data memo") << "DBMemo1"
                                     << "tartalom" << 255;
    QTest::newRow("list memo") << "DBMemo2"
                               << "lista" << 255;
}

// No control of a text field takes more than the field keeps; a memo tells how much is left.
void tst_Editors::textFieldsHoldTheirSize()
{
    QFETCH(QString, control);
    QFETCH(QString, field);
    QFETCH(int, size);
    Fixture fx;
    QString expected;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        QWidget* c = child<QWidget>(w, control);
        QVERIFY(c);
        // A line edit: its maximum length is the field size, and 10 characters over the limit are
        // cut off, e.g. 85 typed, 75 kept for the title.
        if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            QCOMPARE(edit->maxLength(), size);
            typeInto(edit, QString(size + 10, u'7'));
            expected = QString(size, u'7');
            QCOMPARE(edit->text(), expected);
        } else {
            // A memo shows the characters left in a label named after it plus Maradt.
            auto* memo = qobject_cast<QPlainTextEdit*>(c);
            QVERIFY(memo);
            auto* left = child<QLabel>(w, control + QStringLiteral("Maradt"));
            QVERIFY(left);
            const auto leftText = [](int n) { return QStringLiteral("Még %1 karakter írható").arg(n); };
            QCOMPARE(left->text(), leftText(size));
            memo->setFocus();
            keyText(memo, QStringLiteral("ab"));
            QTest::keyClick(memo, Qt::Key_Return);
            keyText(memo, QStringLiteral("c"));
            // ab, a line break and c: 4 characters shown, 5 counted.
            QCOMPARE(left->text(), leftText(size - 5)); // the line break is kept as two characters
            // A paste over the limit is cut: with size 255, 250 x's are kept, so 254 characters
            // are shown and 255 are stored with CR LF.
            memo->insertPlainText(QString(300, u'x'));  // pasted
            QCOMPARE(memo->toPlainText(), QStringLiteral("ab\nc") + QString(size - 5, u'x'));
            QCOMPARE(left->text(), leftText(0));
            // At the limit a typed character is refused and the length stays one under the size.
            keyText(memo, QStringLiteral("y"));
            QCOMPARE(memo->toPlainText().size(), size - 1);
            // What is stored: the line break as CR LF, which fills the field exactly.
            expected = QStringLiteral("ab\r\nc") + QString(size - 5, u'x');
        }
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(az > 0);
    QCOMPARE(fx.stored(az, field).toString(), expected);
}

void tst_Editors::authorAppendPastSize_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no keeps the text") << false;
    QTest::newRow("yes cuts the end") << true;
}

// A chosen name that would not fit is added only when the user agrees to the cut.
void tst_Editors::authorAppendPastSize()
{
    QFETCH(bool, answer);
    Fixture fx;
    const int az = fx.addItem(1, QStringLiteral("Antológia"));
    QString authors;
    // Authors Szerző 0, Szerző 1, … joined with commas until the text reaches 250 characters, then
    // cut to exactly 250.
    for (int i = 0; authors.size() < 250; ++i)
        authors += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("Szerző %1").arg(i);
    authors.truncate(250);
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    fx.tbl.edit();
    // The long author list is saved before the editor opens.
    fx.tbl.setValue(QStringLiteral("szerzo"), authors);
    fx.tbl.post();

    MessageRecorder boxes;
    // The one confirmation is answered with the data row's value.
    boxes.answers = {answer};
    addMaster(QStringLiteral("szerzo"), QStringLiteral("Gárdonyi Géza"), 1);
    ChooserAnswerer chooser;
    chooser.answers = {QVariant(QStringLiteral("Gárdonyi Géza"))};
    QString shown;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        // Adding , Gárdonyi Géza (15 characters) would give 265, over the 255 the field holds, so
        // the user is asked.
        child<QPushButton>(w, QStringLiteral("btnSzerzo"))->click();
        shown = child<QLineEdit>(w, QStringLiteral("DBEdit2"))->text();
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), az);
    QCOMPARE(boxes.count(MsgKind::Confirm), 1);
    // Yes keeps the first 255 characters of the joined text; No keeps the 250 as they were.
    const QString expected = answer ? (authors + QStringLiteral(", Gárdonyi Géza")).left(255) : authors;
    QCOMPARE(shown, expected);
    QCOMPARE(fx.stored(az, QStringLiteral("szerzo")).toString(), expected);
}

// Line breaks are stored as CR LF; stored ones show as plain line breaks, lone LFs included.
void tst_Editors::lineBreaksStoredAsCrLf()
{
    Fixture fx;
    const int az = fx.addItem(1, QStringLiteral("Sorok"));
    QVERIFY(fx.tbl.locate(QStringLiteral("az"), az));
    fx.tbl.edit();
    // One memo stored with CR LF, the other with a lone LF.
    fx.tbl.setValue(QStringLiteral("tartalom"), QStringLiteral("első\r\nmásodik"));
    fx.tbl.setValue(QStringLiteral("lista"), QStringLiteral("egy\nkettő"));
    fx.tbl.post();

    QString shownOther, shownList;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        auto* memo = child<QPlainTextEdit>(w, QStringLiteral("DBMemo1"));
        shownOther = memo->toPlainText();
        shownList = child<QPlainTextEdit>(w, QStringLiteral("DBMemo2"))->toPlainText();
        memo->setFocus();
        // Return at the end adds a third line.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        keyText(memo, QStringLiteral("harmadik"));
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    QCOMPARE(EditItem(1, false, fx.ctx, nullptr), az);
    // Both show as plain line breaks.
    QCOMPARE(shownOther, QStringLiteral("első\nmásodik"));
    QCOMPARE(shownList, QStringLiteral("egy\nkettő"));
    QCOMPARE(fx.stored(az, QStringLiteral("tartalom")).toString(),
             QStringLiteral("első\r\nmásodik\r\nharmadik"));
    // The untouched list memo is saved back with CR LF as well.
    QCOMPARE(fx.stored(az, QStringLiteral("lista")).toString(), QStringLiteral("egy\r\nkettő"));
}

// Another program holds the database: the description dialog stays open with what was typed.
void tst_Editors::attachmentLockedKeepsDialog()
{
    Fixture fx;
    const int az = fx.addItem(1, QStringLiteral("Csatolásos"));
    const QString holder = QStringLiteral("holder");
    {
        // A second connection to the same database file, named holder.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        db.setDatabaseName(Engine::Database::filePath(fx.dir.path() + QStringLiteral("/Data")));
        QVERIFY(db.open());
    }
    // Sets the editor connection's wait for a locked database to 50 ms, so the blocked save fails
    // quickly.
    QSqlQuery(Engine::Database::handle(kConn)).exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    // The holder takes the write lock and keeps it until its rollback.
    QVERIFY(QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("BEGIN IMMEDIATE")));

    const QString path = QStringLiteral("/srv/kepek/borito.jpg");
    MessageRecorder boxes;
    FileDialogRecorder dialogs;
    dialogs.answers = {path};
    bool stayedOpen = false;
    QString kept;
    whenShown(QStringLiteral("frm_Megj"), [&](QWidget* w) {
        // The description dialog opens from within the attachments window.
        whenShown(QStringLiteral("frm_InpStr"), [&](QWidget* d) {
            auto* edit = child<QLineEdit>(d, QStringLiteral("Edit1"));
            edit->clear();
            keyText(edit, QStringLiteral("borító"));
            // The first Return tries to save while the lock is held: an error box, and the dialog
            // stays with what was typed.
            QTest::keyClick(edit, Qt::Key_Return);
            stayedOpen = d->isVisible();
            kept = edit->text();
            // Releasing the lock lets the second Return save.
            QVERIFY(QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("ROLLBACK")));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        w->findChild<QAction*>(QStringLiteral("aUj"))->trigger();
        // The attachments window is closed once the new entry has been handled.
        qobject_cast<QDialog*>(w)->reject();
    });
    ShowAttachments(fx.tbl, nullptr);
    // Removed after the block that held the connection object has ended.
    QSqlDatabase::removeDatabase(holder);

    QVERIFY(stayedOpen);
    // The typed text was kept, in capitals.
    QCOMPARE(kept, QStringLiteral("BORÍTÓ"));
    QCOMPARE(boxes.count(MsgKind::Error), 1);
    // The entry was saved with the description typed on the first try.
    QCOMPARE(Engine::Database::scalar(
                 kConn, QStringLiteral("SELECT doknev_rovid FROM megj WHERE konyv = :k AND doknev = :d"),
                 QVariant(), {{QStringLiteral("k"), az}, {QStringLiteral("d"), path}})
                 .toString(),
             QStringLiteral("BORÍTÓ"));
}

void tst_Editors::isbnCheckOnLeaving_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    const auto row = [](const char* name, int kind, const char* text, const char* hint = "") {
        QTest::newRow(name) << kind << QString::fromUtf8(text) << QString::fromUtf8(hint);
    };
    // ISBN-13 check: digits 978963111234 weighted 1,3,1,3,… sum to 106, so the check digit is 4,
    // not 5.
    row("book, wrong ISBN-13", 1, "978-963-11-1234-5", "Hibás ISBN ellenőrző jegy (helyesen: 4)");
    // A small x as ISBN-10 check digit is accepted and stored in capitals.
    row("book, ISBN-10 with small x", 1, "0-8044-2957-x");
    // Free text is left without a hint.
    row("book, free text", 1, "kézirat, 1 példány");
    // ISMN check: read as 979023067118, the weighted sum is 103, so the check digit is 7, not 6.
    row("sheet music, wrong old ISMN", 9, "M-2306-7118-6", "Hibás ISMN ellenőrző jegy (helyesen: 7)");
    row("sheet music, 979-0 ISMN", 9, "979-0-2306-7118-7");
}

// Leaving the ISBN field tells a wrong check digit beside the buttons and in red, without a box,
// without taking the focus back and without stopping the save.
void tst_Editors::isbnCheckOnLeaving()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    Fixture fx;
    MessageRecorder boxes;
    bool checked = false;
    const QString window = kind == 1 ? QStringLiteral("frm_Szerk_Konyv") : QStringLiteral("frm_Szerk_Kotta");
    whenShown(window, [&](QWidget* w) {
        auto* isbn = child<QLineEdit>(w, QStringLiteral("DBEdit12"));
        auto* said = child<QLabel>(w, QStringLiteral("lblIsbnHiba"));
        QVERIFY(isbn && said);
        // The hint label is on show but empty from the start.
        QVERIFY(said->isVisible());
        typeInto(isbn, text);
        QCOMPARE(said->text(), QString()); // nothing while typing
        // Enter leaves the field for the next one, DBEdit3, and the check runs on leaving.
        QTest::keyClick(isbn, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("DBEdit3"));
        QCOMPARE(said->text(), hint);
        QCOMPARE(isbn->toolTip(), hint);
        // The text colour differs from the palette's normal one exactly when there is a hint.
        const QColor normalText = QApplication::palette(isbn).color(QPalette::Text);
        QCOMPARE(isbn->palette().color(QPalette::Text) != normalText, !hint.isEmpty());
        checked = true;
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    const int az = EditItem(kind, true, fx.ctx, nullptr);
    QVERIFY(checked);
    QVERIFY(az > 0);
    // The text is saved as typed, in capitals, and no box was shown.
    QCOMPARE(fx.stored(az, QStringLiteral("isbn")).toString(), text.toUpper());
    QCOMPARE(boxes.texts(), QStringList());
}

// The field's context menu converts between the lengths when the number is right and the result fits;
// the result stands in the field as if typed: undoable, saved with the item.
void tst_Editors::isbnConversionFromMenu()
{
    Fixture fx;
    bool checked = false;
    whenShown(QStringLiteral("frm_Szerk_Konyv"), [&](QWidget* w) {
        auto* isbn = child<QLineEdit>(w, QStringLiteral("DBEdit12"));
        auto* said = child<QLabel>(w, QStringLiteral("lblIsbnHiba"));
        auto* to13 = child<QAction>(w, QStringLiteral("aIsbn13"));
        auto* to10 = child<QAction>(w, QStringLiteral("aIsbn10"));
        QVERIFY(isbn && said && to13 && to10);

        // ISBN-10 check: 0·10+3·9+0·8+6·7+4·6+0·5+6·4+1·3+5·2 = 130, leaving 9 mod 11, so the
        // check digit is 11−9 = 2, not 3.
        typeInto(isbn, QStringLiteral("0-306-40615-3"));
        QTest::keyClick(isbn, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(said->text(), QStringLiteral("Hibás ISBN ellenőrző jegy (helyesen: 2)"));
        // With a wrong check digit neither conversion is enabled.
        QVERIFY(!to13->isEnabled()); // a wrong number is not made to look right
        QVERIFY(!to10->isEnabled());
        // The hint follows the correction.
        isbn->setFocus();
        isbn->end(false);
        // Replacing the last digit with 2 clears the hint at once and enables only the conversion
        // to ISBN-13.
        QTest::keyClick(isbn, Qt::Key_Backspace);
        QTest::keyClick(isbn, '2');
        QCOMPARE(said->text(), QString());
        QVERIFY(to13->isEnabled());
        QVERIFY(!to10->isEnabled());

        QStringList offered;
        // Queued before the menu opens, so it runs inside the menu's event loop: it records the
        // two conversion entries, picks the ISBN-13 one with Return, and closes the menu if still
        // open so sendEvent returns.
        QTimer::singleShot(0, isbn, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            for (QAction* a : menu->actions()) {
                if (a == to13 || a == to10) {
                    offered.append(a->text());
                }
            }
            menu->setActiveAction(to13);
            QTest::keyClick(menu, Qt::Key_Return);
            if (menu->isVisible()) {
                menu->close();
            }
        });
        // A keyboard context-menu event, as the menu key would send.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), isbn->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(isbn, &menuKey);
        QCOMPARE(offered, QStringList({QStringLiteral("Átalakítás ISBN-13-ra"),
                                       QStringLiteral("Átalakítás ISBN-10-re")}));
        // 978030640615 weighted 1,3,… sums to 93, so the ISBN-13 check digit is 7; now only the
        // conversion back is enabled.
        QCOMPARE(isbn->text(), QStringLiteral("978-0-306-40615-7"));
        QVERIFY(!to13->isEnabled());
        QVERIFY(to10->isEnabled());
        // Ctrl+Z undoes the conversion like typed text.
        QTest::keyClick(isbn, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(isbn->text(), QStringLiteral("0-306-40615-2"));
        // There and back again gives the same text.
        to13->trigger();
        to10->trigger();
        QCOMPARE(isbn->text(), QStringLiteral("0-306-40615-2"));

        // The old and the 979-0 ISMN are offered under their own names.
        typeInto(isbn, QStringLiteral("M-2306-7118-7"));
        QCOMPARE(to13->text(), QStringLiteral("Átalakítás 979-0 kezdetű ISMN-re"));
        to13->trigger();
        QCOMPARE(isbn->text(), QStringLiteral("979-0-2306-7118-7"));
        QCOMPARE(to10->text(), QStringLiteral("Átalakítás M kezdetű ISMN-re"));

        // What would not fit the field is not offered, rather than cut.
        typeInto(isbn, QStringLiteral("ISBN 963-11-1234-9"));
        QVERIFY(!to13->isEnabled());
        QVERIFY(to13->text().contains(QStringLiteral("nem férne el")));
        typeInto(isbn, QStringLiteral("963111234-9"));
        to13->trigger();
        // Without the prefix the result fits: the hyphens stay where they were, 978- is put in
        // front and the check digit is recomputed as 4.
        QCOMPARE(isbn->text(), QStringLiteral("978-963111234-4"));
        checked = true;
        child<QPushButton>(w, QStringLiteral("Button1"))->click();
    });
    const int az = EditItem(1, true, fx.ctx, nullptr);
    QVERIFY(checked);
    // The converted text is what is saved.
    QCOMPARE(fx.stored(az, QStringLiteral("isbn")).toString(), QStringLiteral("978-963111234-4"));
}

// QTEST_MAIN supplies main() with an application object, which these widget tests need; the moc
// include is needed because Q_OBJECT classes are defined in this .cpp file.
QTEST_MAIN(tst_Editors)
#include "tst_editors.moc"
