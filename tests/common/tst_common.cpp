/*
 * Qt Test cases for the common helpers: message boxes and their test hooks, file dialogs, Guarded,
 * QVariant conversions, text and code-page helpers, week numbers, program and settings folders,
 * the settings file, window placement, font size and layout fonts. Message and dialog cases either
 * record calls through MessageRecorder, FileDialogRecorder or ModalAnswers, or let real boxes open
 * and answer them with BoxAnswerer, which polls for the active modal widget. Settings cases each
 * get a fresh folder from newHome, which points the program folder there. cleanup() resets the
 * program folder, the work area and the cached folders after every case. Data-driven cases pair a
 * _data function that adds rows with one that fetches them.
 */
#include "common/appinit.h"
#include "common/convert.h"
#include "common/dateutil.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "common/settingsfile.h"
#include "common/textutil.h"
#include "engine/dberror.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/windowtitles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Makes MsgKind usable as a QTest column type and a QVariant value, which realBoxes_data needs.
Q_DECLARE_METATYPE(MsgKind)

namespace {

// Waits for the next modal message box, notes what it shows and presses a button on it.
class BoxAnswerer : public QObject
{
public:
    // Polling every 10 ms starts at construction, so the answerer must exist before the call that
    // opens a box; its timer then fires inside the box's own event loop.
    explicit BoxAnswerer(QMessageBox::StandardButton press) : m_press(press)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start(10);
    }

    // Filled from the first visible box; seen stays false if no box appeared.
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;

private:
    void poll()
    {
        // Only a visible QMessageBox that is the active modal widget counts; any other modal
        // window is left alone, and polling goes on.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The timer stops before anything else, so one answerer answers exactly one box.
        m_timer.stop();
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        // If the box lacks the requested button, it is rejected instead, so the blocking call
        // still returns.
        if (QAbstractButton* b = box->button(m_press))
            b->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_press;
    QTimer m_timer;
};

// True only when every byte was written; a file that cannot be opened gives false.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(content) == content.size();
}

// An unreadable file reads as an empty array, which then fails any comparison with expected
// content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCommon : public QObject
{
    Q_OBJECT

private:
    // A fresh program folder with a settings file beside it (so HomeDir is that folder), or
    // without one. Every case gets its own folder: QSettings keeps files it has read.
    QString newHome(const QByteArray* iniContent)
    {
        // Folders are numbered Prog1, Prog2 and so on, so no two cases share a folder or a
        // settings file cached by QSettings.
        const QString dir = m_tmp.path() + QStringLiteral("/Prog%1").arg(++m_homeCount);
        if (!QDir().mkpath(dir))
            return {};
        // An empty QByteArray still creates the file; only a null pointer leaves the file out.
        if (iniContent && !writeFile(dir + QStringLiteral("/Lerovani.ini"), *iniContent))
            return {};
        // The program folder is pointed here only after the file exists, because homeDirRule shows
        // that the home folder is fixed once read, until ResetFolders.
        SetExeDirForTests(dir);
        return dir;
    }

    // One temporary root for the whole run; every home folder lies under it and is removed with it
    // when the object is destroyed.
    QTemporaryDir m_tmp;
    // Counts the folders made by newHome; it never resets, so names stay unique across cases.
    int m_homeCount = 0;

private slots:
    void initTestCase();
    void cleanup();

    void messageHookRecordsEveryBox();
    void realBoxes_data();
    void realBoxes();
    void errorBoxKeepsActiveWindow();
    void fileDialogHook();
    void fileDialogsAsTheyOpen();
    void modalAnswersNewestFirst();
    void guardedShowsTheText_data();
    void guardedShowsTheText();

    void varToIntDef_data();
    void varToIntDef();
    void varToIntDefRejects_data();
    void varToIntDefRejects();
    void varToFloatDef_data();
    void varToFloatDef();
    void varToFloatDefRejects_data();
    void varToFloatDefRejects();
    void varToStrDefAndIntStr();

    void nthField_data();
    void nthField();
    void escapeText_data();
    void escapeText();
    void crLf_data();
    void crLf();
    void replaceStripCount();
    void toFileName_data();
    void toFileName();
    void toCodePage852_data();
    void toCodePage852();
    void codePage1250_data();
    void codePage1250();
    void codePage1250RoundTripsEveryByte();

    void weekOfDate_data();
    void weekOfDate();

    void programFolder();
    void homeDirRule();
    void workArea();

    void iniRead_data();
    void iniRead();
    void iniWriteRoundTrip();
    void iniWriteRefusesMissingFolder();
    void iniWriteKeepsForeignFile_data();
    void iniWriteKeepsForeignFile();
    void iniWriteReadOnlyFile();
    void iniOldCodePage();

    void loadFormBounds_data();
    void loadFormBounds();
    void formPosRoundTrip();
    void widgetPlacement();
    void fitToArea_data();
    void fitToArea();
    void windowRoundTrip_data();
    void windowRoundTrip();
    void applyFontSize();
    void toolBarsFitTheFont();
    void layoutFontsResolve_data();
    void layoutFontsResolve();
};

void TestCommon::initTestCase()
{
    // Test mode redirects the standard locations to a test folder, which homeDirRule checks, so
    // the user's real app data is not written.
    QStandardPaths::setTestModeEnabled(true);
    InitApplication(QStringLiteral("Lerovani"));
    QVERIFY(m_tmp.isValid());
}

void TestCommon::cleanup()
{
    // An empty exe folder and a null work area remove the overrides, as workArea shows for the
    // latter; ResetFolders drops the cached home folder.
    SetExeDirForTests(QString());
    SetWorkAreaForTests(QRect());
    ResetFolders();
}

void TestCommon::messageHookRecordsEveryBox()
{
    // While the recorder lives it takes every box instead of showing it; answers are used in
    // order, and once the queue is empty a confirm gets true.
    MessageRecorder rec;
    rec.answers = {false, true};
    QCOMPARE(AskConfirm(QStringLiteral("Törli a tételt?"), QStringLiteral("Megerősítés")), false);
    QCOMPARE(AskConfirm(QStringLiteral("Biztos?"), QStringLiteral("Megerősítés")), true);
    QCOMPARE(AskConfirm(QStringLiteral("Harmadik"), QStringLiteral("Más cím")), true); // queue empty
    ShowError(QStringLiteral("Adatbázis megnyitása sikertelen"));
    ShowWarning(QStringLiteral("Figyelem szöveg"));
    ShowInfo(QStringLiteral("Kész"));

    // Six calls give six records, each with the caption its helper supplies: Hiba for errors,
    // Figyelmeztetés for warnings, Üzenet for information.
    QCOMPARE(rec.records.size(), 6);
    const QList<MsgKind> kinds = {MsgKind::Confirm, MsgKind::Confirm, MsgKind::Confirm,
                                  MsgKind::Error,   MsgKind::Warning, MsgKind::Info};
    const QStringList captions = {"Megerősítés", "Megerősítés",    "Más cím",
                                  "Hiba",        "Figyelmeztetés", "Üzenet"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rec.records[i].kind, kinds[i]);
        QCOMPARE(rec.records[i].caption, captions[i]);
    }
    QCOMPARE(rec.texts(), QStringList({"Törli a tételt?", "Biztos?", "Harmadik",
                                       "Adatbázis megnyitása sikertelen", "Figyelem szöveg", "Kész"}));
    QCOMPARE(rec.count(MsgKind::Confirm), 3);
    // Both queued answers were used.
    QVERIFY(rec.answers.isEmpty());
}

void TestCommon::realBoxes_data()
{
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("result");

    // Icons and button sets are compared as ints; only the confirm-yes row expects true.
    const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("confirm yes") << MsgKind::Confirm << int(QMessageBox::Yes) << "Megerősítés"
                                 << int(QMessageBox::Question) << yesNo << true;
    QTest::newRow("confirm no") << MsgKind::Confirm << int(QMessageBox::No) << "Megerősítés"
                                << int(QMessageBox::Question) << yesNo << false;
    QTest::newRow("error") << MsgKind::Error << int(QMessageBox::Ok) << "Hiba" << int(QMessageBox::Critical)
                           << int(QMessageBox::Ok) << false;
    QTest::newRow("warning") << MsgKind::Warning << int(QMessageBox::Ok) << "Figyelmeztetés"
                             << int(QMessageBox::Warning) << int(QMessageBox::Ok) << false;
    QTest::newRow("info") << MsgKind::Info << int(QMessageBox::Ok) << "Üzenet"
                          << int(QMessageBox::Information) << int(QMessageBox::Ok) << false;
}

void TestCommon::realBoxes()
{
    QFETCH(MsgKind, kind);
    QFETCH(int, press);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(bool, result);

    // A recorder that is gone must leave the real boxes behind.
    {
        // A recorder made and destroyed at once; the boxes that follow must still be real, which
        // shows that destruction unhooks it.
        MessageRecorder passing;
    }

    // The test expects two windows, the owner and the box, and no entries in mismatches().
    WindowTitleWatcher titles;
    QWidget owner;
    owner.setObjectName(QStringLiteral("frm_Owner"));
    owner.setWindowTitle(QStringLiteral("Tulajdonos"));
    owner.show();
    // Made before the blocking call, so its timer runs inside the box's event loop.
    BoxAnswerer answerer{QMessageBox::StandardButton(press)};
    const QString text = QStringLiteral("Szöveg ű ő");
    bool answer = false;
    // Only Confirm returns an answer; for the other kinds answer keeps its initial false, which
    // the rows expect.
    switch (kind) {
    case MsgKind::Confirm:
        answer = AskConfirm(text, QStringLiteral("Megerősítés"), &owner);
        break;
    case MsgKind::Error:
        ShowError(text, &owner);
        break;
    case MsgKind::Warning:
        ShowWarning(text, &owner);
        break;
    case MsgKind::Info:
        ShowInfo(text, &owner);
        break;
    }
    QVERIFY(answerer.seen);
    QCOMPARE(answerer.title, caption);
    QCOMPARE(answerer.text, text);
    QCOMPARE(int(answerer.icon), icon);
    QCOMPARE(int(answerer.buttons), buttons);
    // The box must be parented to the owner passed in.
    QCOMPARE(answerer.parent, &owner);
    QCOMPARE(answer, result);
    QCOMPARE(titles.windowsSeen(), 2);
    QCOMPARE(titles.mismatches(), QStringList());
}

void TestCommon::errorBoxKeepsActiveWindow()
{
    // Two windows, with first active and the box owned by second; after the box closes, activation
    // must return to first rather than to the box's parent.
    QWidget first;
    first.setObjectName(QStringLiteral("frm_First"));
    QWidget second;
    second.setObjectName(QStringLiteral("frm_Second"));
    first.show();
    second.show();
    first.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first));

    {
        BoxAnswerer answerer{QMessageBox::Ok};
        ShowError(QStringLiteral("Hiba történt"), &second);
        QVERIFY(answerer.seen);
    }
    // QTRY_COMPARE retries while events run, because reactivation may arrive only after the box
    // has closed.
    QTRY_COMPARE(QApplication::activeWindow(), &first);

    // first is activated again so the question box starts from the same state as the error box.
    first.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first));
    {
        BoxAnswerer answerer{QMessageBox::No};
        // Pressing No makes AskConfirm return false.
        QCOMPARE(AskConfirm(QStringLiteral("Folytatja?"), QStringLiteral("Megerősítés"), &second), false);
        QVERIFY(answerer.seen);
    }
    QTRY_COMPARE(QApplication::activeWindow(), &first);
}

void TestCommon::fileDialogHook()
{
    // With one queued path, the save dialog returns it and the open dialog, finding the queue
    // empty, returns an empty string; both calls are recorded with their arguments.
    FileDialogRecorder rec;
    rec.answers = {QStringLiteral("/tmp/lista.csv")};
    QCOMPARE(AskSaveFileName(nullptr, QStringLiteral("Mentés másként"), QStringLiteral("/tmp"),
                             QStringLiteral("CSV (*.csv)")),
             QStringLiteral("/tmp/lista.csv"));
    QCOMPARE(AskOpenFileName(nullptr, QStringLiteral("Megnyitás"), QStringLiteral("/home"),
                             QStringLiteral("SQL (*.sql)")),
             QString());
    QCOMPARE(rec.calls.size(), 2);
    QCOMPARE(rec.calls[0].save, true);
    QCOMPARE(rec.calls[0].title, QStringLiteral("Mentés másként"));
    QCOMPARE(rec.calls[0].dir, QStringLiteral("/tmp"));
    QCOMPARE(rec.calls[0].filter, QStringLiteral("CSV (*.csv)"));
    QCOMPARE(rec.calls[1].save, false);
    QCOMPARE(rec.calls[1].title, QStringLiteral("Megnyitás"));
}

// The stand-in sees the dialogs as the user would: built, named, with their modes and filters; the
// path it answers comes back even when no such file exists yet.
void TestCommon::fileDialogsAsTheyOpen()
{
    ModalAnswers answers;
    QStringList seen;
    answers.on(QStringLiteral("FileDialog"), [&](QDialog& d) {
        // The handler registered for FileDialog treats the dialog as a QFileDialog to read its
        // mode and filters.
        auto& fd = static_cast<QFileDialog&>(d);
        // Each dialog is summarised as title|accept mode|file mode|filters, so one comparison at
        // the end checks all of them.
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(fd.windowTitle(), fd.acceptMode() == QFileDialog::AcceptSave ? "save" : "open",
                         fd.fileMode() == QFileDialog::ExistingFile ? "existing" : "any",
                         fd.nameFilters().join(QLatin1Char(',')));
        // Save is answered with a path in a folder that does not exist, and open with an empty
        // string, so AskOpenFileName returns empty.
        return AnswerFileDialog(
            d, fd.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("/nincs/uj.csv") : QString());
    });
    const QString filter = QStringLiteral("CSV (*.csv);;Minden fájl (*)");
    QCOMPARE(AskSaveFileName(nullptr, QStringLiteral("Mentés"), QStringLiteral("/tmp"), filter),
             QStringLiteral("/nincs/uj.csv"));
    QCOMPARE(AskOpenFileName(nullptr, QStringLiteral("Megnyitás"), QStringLiteral("/tmp"), filter),
             QString());
    // The save dialog allows any file name and the open dialog only existing ones; the
    // ;;-separated filter arrives as two name filters.
    QCOMPARE(seen, (QStringList{"Mentés|save|any|CSV (*.csv),Minden fájl (*)",
                                "Megnyitás|open|existing|CSV (*.csv),Minden fájl (*)"}));
}

// The newest living answerer that knows a window answers it; a window it does not know goes to an
// older one; when the last one is gone the real windows are back.
void TestCommon::modalAnswersNewestFirst()
{
    QStringList order;
    {
        ModalAnswers outer;
        outer.on(QStringLiteral("MessageBox"), [&](QDialog&) {
            order << QStringLiteral("outer box");
            return int(QMessageBox::Yes);
        });
        outer.on(QStringLiteral("FileDialog"), [&](QDialog&) {
            order << QStringLiteral("outer file");
            return int(QDialog::Rejected);
        });
        {
            // inner knows only MessageBox, so the file dialog that follows falls through to outer,
            // which rejects it.
            ModalAnswers inner;
            inner.on(QStringLiteral("MessageBox"), [&](QDialog&) {
                order << QStringLiteral("inner box");
                return int(QMessageBox::No);
            });
            // inner answers No, so AskConfirm returns false.
            QCOMPARE(AskConfirm(QStringLiteral("Kérdés"), QStringLiteral("Megerősítés")), false);
            QCOMPARE(AskOpenFileName(nullptr, QStringLiteral("Megnyitás"), QString(), QString()), QString());
            // answered lists only the window kinds this answerer handled.
            QCOMPARE(inner.answered, QStringList{QStringLiteral("MessageBox")});
        }
        // With inner gone, outer answers the box with Yes.
        QCOMPARE(AskConfirm(QStringLiteral("Kérdés"), QStringLiteral("Megerősítés")), true);
    }
    QCOMPARE(order, (QStringList{"inner box", "outer file", "outer box"}));
    const ModalStandIn left = setModalStandIn({});
    QVERIFY(!left);
}

void TestCommon::guardedShowsTheText_data()
{
    QTest::addColumn<int>("thrown"); // 0 nothing, 1 DbError, 2 ConversionError, 3 another exception
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing thrown") << 0 << true << QStringList();
    QTest::newRow("storage error") << 1 << false << QStringList{"A tábla zárolva van."};
    QTest::newRow("conversion error") << 2 << false << QStringList{"Nem szám: x"};
    // An exception type with no message of its own shows the fixed UnexpectedErrorText, not its
    // what() text.
    QTest::newRow("no text of its own") << 3 << false << QStringList{QString::fromUtf8(UnexpectedErrorText)};
}

void TestCommon::guardedShowsTheText()
{
    QFETCH(int, thrown);
    QFETCH(bool, finished);
    QFETCH(QStringList, shown);
    MessageRecorder rec;
    bool after = false;
    // Guarded returns whether the body ran to its end; any throw stops the body before after is
    // set.
    const bool result = Guarded(nullptr, [&] {
        if (thrown == 1)
            throw Engine::DbError(QStringLiteral("A tábla zárolva van."));
        if (thrown == 2)
            throw ConversionError(QStringLiteral("Nem szám: x"));
        if (thrown == 3)
            throw std::out_of_range("index 7");
        after = true;
    });
    QCOMPARE(result, finished);
    QCOMPARE(after, finished);
    QCOMPARE(rec.texts(), shown);
    // One Error record per shown text, so zero when nothing is thrown.
    QCOMPARE(rec.count(MsgKind::Error), int(shown.size()));
}

void TestCommon::varToIntDef_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");

    // Invalid and SQL-null values of any type give the default -1.
    QTest::newRow("invalid") << QVariant() << -1;
    QTest::newRow("SQL null integer") << QVariant(QMetaType::fromType<int>()) << -1;
    QTest::newRow("SQL null text") << QVariant(QMetaType::fromType<QString>()) << -1;
    QTest::newRow("integer") << QVariant(42) << 42;
    QTest::newRow("text with spaces") << QVariant(QStringLiteral(" 17 ")) << 17;
    QTest::newRow("negative text") << QVariant(QStringLiteral("-5")) << -5;
    QTest::newRow("largest") << QVariant(qlonglong(2147483647)) << 2147483647;
    QTest::newRow("smallest") << QVariant(qlonglong(-2147483647 - 1)) << int(-2147483647 - 1);
    // Doubles round half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.7 gives 3.
    QTest::newRow("2.7 rounds") << QVariant(2.7) << 3;
    QTest::newRow("2.5 to even") << QVariant(2.5) << 2;
    QTest::newRow("3.5 to even") << QVariant(3.5) << 4;
    QTest::newRow("-2.5 to even") << QVariant(-2.5) << -2;
    QTest::newRow("boolean") << QVariant(true) << 1;
    // A date gives its day number, the same 37987 that VarToFloatDef gives for 2004-01-01, with
    // 1899-12-30 as day 0.
    QTest::newRow("date day number") << QVariant(QDate(2004, 1, 1)) << 37987;
}

void TestCommon::varToIntDef()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(VarToIntDef(value, -1), expected);
}

void TestCommon::varToIntDefRejects_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    // Each rejected value throws ConversionError with a message quoting it. Empty text, a comma
    // decimal and NaN are not integers; values past the 32-bit range, as text, qlonglong or
    // qulonglong, get the range message instead. A QPoint is quoted by its type name.
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << "'abc' nem érvényes egész szám";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "'' nem érvényes egész szám";
    QTest::newRow("decimal text") << QVariant(QStringLiteral("1,5")) << "'1,5' nem érvényes egész szám";
    QTest::newRow("text too big") << QVariant(QStringLiteral("3000000000"))
                                  << "'3000000000' kívül esik az egész számok tartományán";
    QTest::newRow("number too big") << QVariant(qlonglong(10000000000))
                                    << "'10000000000' kívül esik az egész számok tartományán";
    QTest::newRow("unsigned too big")
        << QVariant(qulonglong(4294967296ULL)) << "'4294967296' kívül esik az egész számok tartományán";
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN())
                                  << "'nan' nem érvényes egész szám";
    QTest::newRow("point") << QVariant(QPoint(1, 2)) << "'QPoint' nem érvényes egész szám";
}

void TestCommon::varToIntDefRejects()
{
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    try {
        VarToIntDef(value, 0);
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // message() and what() carry the same text, what() as UTF-8.
        QCOMPARE(e.message(), message);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // VarToIntStr throws on the same values.
    QVERIFY_THROWS_EXCEPTION(ConversionError, VarToIntStr(value));
}

void TestCommon::varToFloatDef_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");

    // Null values give the default, and integers widen to doubles.
    QTest::newRow("invalid") << QVariant() << -1.0;
    QTest::newRow("SQL null real") << QVariant(QMetaType::fromType<double>()) << -1.0;
    QTest::newRow("real") << QVariant(2.25) << 2.25;
    QTest::newRow("integer") << QVariant(3) << 3.0;
    // Text takes a point or a comma as the decimal sign and is trimmed; a comma never groups
    // thousands, so 1,500 reads as 1.5.
    QTest::newRow("decimal point") << QVariant(QStringLiteral("1.5")) << 1.5;
    QTest::newRow("decimal comma") << QVariant(QStringLiteral(" 1,5 ")) << 1.5;
    QTest::newRow("comma is never grouping") << QVariant(QStringLiteral("1,500")) << 1.5;
    QTest::newRow("negative") << QVariant(QStringLiteral("-2")) << -2.0;
    // Dates count days from 1899-12-30, with the time as a fraction: 18:00 adds 0.75. Before that
    // day the fraction runs the same way as the day: noon on 1899-12-29 is -1.5, not -0.5.
    QTest::newRow("epoch") << QVariant(QDate(1899, 12, 30)) << 0.0;
    QTest::newRow("date") << QVariant(QDate(2004, 1, 1)) << 37987.0;
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2004, 1, 1), QTime(18, 0))) << 37987.75;
    QTest::newRow("day before epoch") << QVariant(QDate(1899, 12, 29)) << -1.0;
    QTest::newRow("noon before epoch") << QVariant(QDateTime(QDate(1899, 12, 29), QTime(12, 0))) << -1.5;
}

void TestCommon::varToFloatDef()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(VarToFloatDef(value, -1.0), expected);
}

void TestCommon::varToFloatDefRejects_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    // Letters, two points, empty text and the text inf are all rejected with the plain number
    // message.
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << "'abc' nem érvényes szám";
    QTest::newRow("two points") << QVariant(QStringLiteral("1.2.3")) << "'1.2.3' nem érvényes szám";
    QTest::newRow("empty text") << QVariant(QString(QStringLiteral(""))) << "'' nem érvényes szám";
    QTest::newRow("infinity text") << QVariant(QStringLiteral("inf")) << "'inf' nem érvényes szám";
}

void TestCommon::varToFloatDefRejects()
{
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    try {
        VarToFloatDef(value, 0.0);
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestCommon::varToStrDefAndIntStr()
{
    // Invalid or SQL-null values give the default, but an empty non-null string gives empty text,
    // not the default.
    QCOMPARE(VarToStrDef(QVariant(), QStringLiteral("nincs")), QStringLiteral("nincs"));
    QCOMPARE(VarToStrDef(QVariant(QMetaType::fromType<QString>()), QStringLiteral("nincs")),
             QStringLiteral("nincs"));
    QCOMPARE(VarToStrDef(QVariant(QStringLiteral("")), QStringLiteral("nincs")), QString());
    QCOMPARE(VarToStrDef(QVariant(5), QString()), QStringLiteral("5"));
    // VarToIntStr turns null into 0 and drops leading zeros by converting through an integer.
    QCOMPARE(VarToIntStr(QVariant()), QStringLiteral("0"));
    QCOMPARE(VarToIntStr(QVariant(QStringLiteral("007"))), QStringLiteral("7"));
    QCOMPARE(VarToIntStr(QVariant(-12)), QStringLiteral("-12"));
    // With a false condition, IfThenVar returns its third argument, here an invalid QVariant.
    QCOMPARE(IfThenVar(false, QVariant(1), QVariant()), QVariant());
}

void TestCommon::nthField_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // Fields are counted from 1, and an empty field between adjacent separators still counts.
    QTest::newRow("a;;c 1") << QString(";") << "a;;c" << 1 << "a";
    QTest::newRow("a;;c 2 empty") << QString(";") << "a;;c" << 2 << "";
    QTest::newRow("a;;c 3") << QString(";") << "a;;c" << 3 << "c";
    QTest::newRow("a;;c 4 past end") << QString(";") << "a;;c" << 4 << "";
    // Spaces around a field are kept, and any character of separators splits the text.
    QTest::newRow("leading space kept") << QString(":") << "x: y" << 2 << " y";
    QTest::newRow("any of the separators") << QString(";,") << "alma,körte;szilva" << 3 << "szilva";
    // A number past the last field, or 0, gives empty text.
    QTest::newRow("trailing separator") << QString(";") << "a;" << 2 << "";
    QTest::newRow("no separator, field 1") << QString(";") << "egész" << 1 << "egész";
    QTest::newRow("field 0") << QString(";") << "a;b" << 0 << "";
}

void TestCommon::nthField()
{
    QFETCH(QString, separators);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(NthField(separators, text, n), expected);
}

void TestCommon::escapeText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // A backslash is doubled, and CR LF or a lone CR each become a written \n; a lone LF is
    // dropped.
    QTest::newRow("backslash and CR LF") << QVariant(QStringLiteral("a\\b\r\nc")) << "a\\\\b\\nc";
    // Null gives empty text, and numbers are written out as text.
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("lone CR") << QVariant(QStringLiteral("x\ry")) << "x\\ny";
    QTest::newRow("lone LF dropped") << QVariant(QStringLiteral("x\ny")) << "xy";
    QTest::newRow("written backslash n") << QVariant(QStringLiteral("\\n")) << "\\\\n";
    QTest::newRow("two line breaks") << QVariant(QStringLiteral("\r\n\r\n")) << "\\n\\n";
    QTest::newRow("number") << QVariant(5) << "5";
}

void TestCommon::escapeText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(EscapeText(value), expected);
}

void TestCommon::crLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // ToCrLf turns each lone LF into CR LF and leaves CR LF and a lone CR alone; FromCrLf turns CR
    // LF back into LF.
    QTest::newRow("lone LF") << "egy\nkettő"
                             << "egy\r\nkettő"
                             << "egy\nkettő";
    QTest::newRow("CR LF stays") << "egy\r\nkettő"
                                 << "egy\r\nkettő"
                                 << "egy\nkettő";
    QTest::newRow("mixed, at both ends") << "\na\r\nb\n"
                                         << "\r\na\r\nb\r\n"
                                         << "\na\nb\n";
    QTest::newRow("empty lines") << "\n\n"
                                 << "\r\n\r\n"
                                 << "\n\n";
    QTest::newRow("lone CR untouched") << "x\ry"
                                       << "x\ry"
                                       << "x\ry";
}

void TestCommon::crLf()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(ToCrLf(text), stored);
    // CrLfLength must equal the size of ToCrLf's result for every row.
    QCOMPARE(CrLfLength(text), stored.size());
    QCOMPARE(FromCrLf(stored), shown);
    // What an export makes of it: every line break stays a break.
    QCOMPARE(EscapeText(ToCrLf(shown)).count(QStringLiteral("\\n")),
             shown.count(QLatin1Char('\n')) + shown.count(QLatin1Char('\r')));
}

void TestCommon::replaceStripCount()
{
    // ReplaceChar works on the value's text: null gives empty text, and 12.5 is written as text
    // before its point is replaced.
    QCOMPARE(ReplaceChar(QVariant(), u'.', u','), QString());
    QCOMPARE(ReplaceChar(QVariant(QStringLiteral("1.2.3")), u'.', u','), QStringLiteral("1,2,3"));
    QCOMPARE(ReplaceChar(QVariant(12.5), u'.', u','), QStringLiteral("12,5"));
    // StripChars removes every character of the first set, and an empty set changes nothing.
    QCOMPARE(StripChars(QStringLiteral("-/ "), QStringLiteral("12-34/5 6-")), QStringLiteral("123456"));
    QCOMPARE(StripChars(QString(), QStringLiteral("ab")), QStringLiteral("ab"));
    // CountChar is case-sensitive: of Ááá only the two small á are counted.
    QCOMPARE(CountChar(u'a', QStringLiteral("banana")), 3);
    QCOMPARE(CountChar(u'á', QStringLiteral("Ááá")), 2);
    QCOMPARE(CountChar(u';', QString()), 0);
}

void TestCommon::toFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Letters are lower-cased; a space and each listed mark become a dash, so Rock & Roll: 1/2
    // gives rock---roll--1-2.
    QTest::newRow("rock and roll") << QString("Rock & Roll: 1/2") << "rock---roll--1-2";
    QTest::newRow("every dashed mark") << QString(" !\"#%&'*+/:?@\\") << "--------------";
    // Other printable ASCII stays as it is.
    QTest::newRow("other ASCII kept") << QString("ABC-_.,;()[]$=~") << "abc-_.,;()[]$=~";
    // Every other character becomes one underscore, whether accented, the euro sign or a character
    // outside the BMP; the emoji's surrogate pair gives one underscore, not two.
    QTest::newRow("Hungarian letters") << QString("Árvíztűrő Tükör") << "_rv_zt_r_-t_k_r";
    QTest::newRow("capital accented") << QString("ŐSZ") << "_sz";
    QTest::newRow("euro sign") << QString("10€") << "10_";
    QTest::newRow("one mark per character") << QStringLiteral("a\U0001F600b") << "a_b";
}

void TestCommon::toFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ToFileName(text), expected);
}

void TestCommon::toCodePage852_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("Űrlap") << "Űrlap" << QByteArray("\xEBrlap");
    // A tab, CR and LF each become one space.
    QTest::newRow("control characters") << "a\tb\r\n" << QByteArray("a b  ");
    QTest::newRow("Hungarian capitals") << "ÁÉÍÓŐÖÚŰÜ" << QByteArray("\xB5\x90\xD6\xE0\x8A\x99\xE9\xEB\x9A");
    QTest::newRow("Hungarian small") << "áéíóőöúűü" << QByteArray("\xA0\x82\xA1\xA2\x8B\x94\xA3\xFB\x81");
    QTest::newRow("other Central European") << "čšžł" << QByteArray("\x9F\xE7\xA7\x88");
    QTest::newRow("ASCII kept") << "Az 1. rész~\x7F" << QByteArray("Az 1. r\x82sz~\x7F");
    // Typographic quotes, the dash and the ellipsis become ASCII equivalents, the ellipsis as
    // three points.
    QTest::newRow("typographic quotes") << "„Idézet” – …" << QByteArray("\"Id\x82zet\" - ...");
    // Each character that code page 852 lacks becomes one question mark.
    QTest::newRow("missing in 852") << QStringLiteral("€中\U0001F600") << QByteArray("???");
}

void TestCommon::toCodePage852()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(ToCodePage852(text), expected);
}

void TestCommon::codePage1250_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Hungarian") << "Árvíztűrő tükörfúrógép ŐŰ"
                               << QByteArray("\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p \xD5\xDB");
    QTest::newRow("punctuation") << "„€” – ‰" << QByteArray("\x84\x80\x94 \x96 \x89");
    QTest::newRow("Czech and Polish") << "ŠšŽžĽľŁł" << QByteArray("\x8A\x9A\x8E\x9E\xBC\xBE\xA3\xB3");
    // Bytes that code page 1250 leaves undefined map to the code points of the same number, so
    // they survive both directions.
    QTest::newRow("undefined bytes") << QStringLiteral("\u0081\u0083\u0088\u0090\u0098")
                                     << QByteArray("\x81\x83\x88\x90\x98");
}

void TestCommon::codePage1250()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCodePage1250(text), bytes);
    // Every row is checked both ways, encoding and decoding.
    QCOMPARE(FromCodePage1250(bytes), text);
}

void TestCommon::codePage1250RoundTripsEveryByte()
{
    // All 256 bytes must decode to 256 characters and encode back unchanged.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = FromCodePage1250(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCodePage1250(text), all);
    // Characters outside the code page each become one question mark, the emoji's surrogate pair
    // included.
    QCOMPARE(ToCodePage1250(QStringLiteral("中\U0001F600ő")), QByteArray("??\xF5"));
}

void TestCommon::weekOfDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");

    // ISO weeks: a week belongs to the year that holds its Thursday, so 1 January can fall in week
    // 52 or 53 and 29 December in week 1.
    QTest::newRow("2004-01-01 Thursday") << QDate(2004, 1, 1) << 1;
    QTest::newRow("2005-01-01 Saturday") << QDate(2005, 1, 1) << 53;
    QTest::newRow("2005-01-03 Monday") << QDate(2005, 1, 3) << 1;
    QTest::newRow("2006-01-01 Sunday") << QDate(2006, 1, 1) << 52;
    QTest::newRow("2008-12-29 next year") << QDate(2008, 12, 29) << 1;
    QTest::newRow("2010-01-03") << QDate(2010, 1, 3) << 53;
    QTest::newRow("2012-12-31") << QDate(2012, 12, 31) << 1;
    QTest::newRow("2020-12-31") << QDate(2020, 12, 31) << 53;
    QTest::newRow("2021-01-01") << QDate(2021, 1, 1) << 53;
    QTest::newRow("2024-06-15") << QDate(2024, 6, 15) << 24;
}

void TestCommon::weekOfDate()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(WeekOfDate(date), week);
    // YearOfDate and MonthOfDate give the calendar year and month, not the week's year: 2008-12-29
    // is in week 1 but in year 2008.
    QCOMPARE(YearOfDate(date), date.year());
    QCOMPARE(MonthOfDate(date), date.month());
}

void TestCommon::programFolder()
{
    // The program folder is the executable's folder with no trailing slash, and ExeDir matches it
    // while no override is set.
    QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    QVERIFY(!ProgramFolder().endsWith(QLatin1Char('/')));
    QCOMPARE(ExeDir(), ProgramFolder());
}

void TestCommon::homeDirRule()
{
    QVERIFY(CommonAppDataFolder().contains(QLatin1String(".qttest"))); // test mode: not the user's
    const QString dir = m_tmp.path() + QStringLiteral("/Program Mappa");
    QVERIFY(QDir().mkpath(dir));
    // The override's trailing slash is dropped, as the next comparison shows.
    SetExeDirForTests(dir + QLatin1Char('/'));

    QCOMPARE(ExeDir(), dir);
    // With no settings file in the program folder, home is the Lerovani folder under common app
    // data, and the settings file lies there.
    QCOMPARE(HomeDir(), CommonAppDataFolder() + QStringLiteral("/Lerovani"));
    QCOMPARE(IniFileName(), CommonAppDataFolder() + QStringLiteral("/Lerovani/Lerovani.ini"));

    // The file appears after HomeDir was read, so the cached answer holds until ResetFolders.
    QVERIFY(writeFile(dir + QStringLiteral("/Lerovani.ini"), "[Defaults]\n"));
    QCOMPARE(HomeDir(), CommonAppDataFolder() + QStringLiteral("/Lerovani")); // fixed until reset
    ResetFolders();
    QCOMPARE(HomeDir(), dir);
    QCOMPARE(IniFileName(), dir + QStringLiteral("/Lerovani.ini"));

    // Once the file is removed and the cache reset, home falls back to the app data folder.
    QVERIFY(QFile::remove(dir + QStringLiteral("/Lerovani.ini")));
    ResetFolders();
    QCOMPARE(HomeDir(), CommonAppDataFolder() + QStringLiteral("/Lerovani"));
}

void TestCommon::workArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // WorkArea is the primary screen's available geometry unless a non-null override is set; a
    // null QRect removes the override.
    QCOMPARE(WorkArea(), screen->availableGeometry());
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    QCOMPARE(WorkArea(), QRect(0, 0, 1280, 1024));
    SetWorkAreaForTests(QRect());
    QCOMPARE(WorkArea(), screen->availableGeometry());
}

void TestCommon::iniRead_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("def");
    QTest::addColumn<QVariant>("expected");

    const QByteArray none;
    QByteArray garbage;
    // A fixed run of bytes, the same every run, that is not settings text.
    for (int i = 0; i < 400; ++i)
        garbage.append(char((i * 37 + 11) % 256));

    // Integer reads trim spaces and fall back to the default for letters, decimals, empty values
    // or an unreadable file.
    QTest::newRow("int, no file") << false << none << "Defaults/FontSize" << QVariant(9) << QVariant(9);
    QTest::newRow("int, missing key")
        << true << QByteArray("[Defaults]\nOther=12\n") << "Defaults/FontSize" << QVariant(9) << QVariant(9);
    QTest::newRow("int") << true << QByteArray("[Defaults]\nFontSize=12\n") << "Defaults/FontSize"
                         << QVariant(9) << QVariant(12);
    QTest::newRow("int with spaces") << true << QByteArray("[Defaults]\nFontSize = 12 \n")
                                     << "Defaults/FontSize" << QVariant(9) << QVariant(12);
    QTest::newRow("negative int") << true << QByteArray("[frm_Main]\nLeft=-3\n") << "frm_Main/Left"
                                  << QVariant(10) << QVariant(-3);
    QTest::newRow("int, letters") << true << QByteArray("[Defaults]\nFontSize=abc\n") << "Defaults/FontSize"
                                  << QVariant(9) << QVariant(9);
    QTest::newRow("int, decimal") << true << QByteArray("[Defaults]\nFontSize=9.5\n") << "Defaults/FontSize"
                                  << QVariant(9) << QVariant(9);
    QTest::newRow("int, empty value")
        << true << QByteArray("[Defaults]\nFontSize=\n") << "Defaults/FontSize" << QVariant(9) << QVariant(9);
    QTest::newRow("int, garbage file")
        << true << garbage << "Defaults/FontSize" << QVariant(9) << QVariant(9);
    QTest::newRow("bool, no file") << false << none << "VisibleTabs/Tab0" << QVariant(true) << QVariant(true);
    // Booleans are read as integers: any nonzero value is true and 0 is false, while text,
    // including true, gives the default.
    QTest::newRow("bool 2") << true << QByteArray("[VisibleTabs]\nTab0=2\n") << "VisibleTabs/Tab0"
                            << QVariant(false) << QVariant(true);
    QTest::newRow("bool -1") << true << QByteArray("[VisibleTabs]\nTab0=-1\n") << "VisibleTabs/Tab0"
                             << QVariant(false) << QVariant(true);
    QTest::newRow("bool 0") << true << QByteArray("[VisibleTabs]\nTab0=0\n") << "VisibleTabs/Tab0"
                            << QVariant(true) << QVariant(false);
    QTest::newRow("bool x, default true") << true << QByteArray("[VisibleTabs]\nTab0=x\n")
                                          << "VisibleTabs/Tab0" << QVariant(true) << QVariant(true);
    QTest::newRow("bool x, default false") << true << QByteArray("[VisibleTabs]\nTab0=x\n")
                                           << "VisibleTabs/Tab0" << QVariant(false) << QVariant(false);
    QTest::newRow("bool true is not an integer") << true << QByteArray("[VisibleTabs]\nTab0=true\n")
                                                 << "VisibleTabs/Tab0" << QVariant(false) << QVariant(false);
    // Strings come back as UTF-8 text, commas included, and an empty value comes back empty rather
    // than as the default.
    QTest::newRow("string, no file") << false << none << "Database/Path" << QVariant("/alap")
                                     << QVariant("/alap");
    QTest::newRow("string UTF-8") << true << QByteArray("[Database]\nPath=/home/anna/Könyvtár ő\n")
                                  << "Database/Path" << QVariant("/alap")
                                  << QVariant("/home/anna/Könyvtár ő");
    QTest::newRow("string empty value") << true << QByteArray("[Defaults]\nHtmlPath=\n")
                                        << "Defaults/HtmlPath" << QVariant("/alap") << QVariant("");
    QTest::newRow("string with comma")
        << true << QByteArray("[Database]\nPath=/home/Könyvek, lemezek\n") << "Database/Path"
        << QVariant("/alap") << QVariant("/home/Könyvek, lemezek");
}

void TestCommon::iniRead()
{
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QVariant, def);
    QFETCH(QVariant, expected);

    // The home folder is fixed while the file exists; then the file goes for the "no file" rows.
    const QString dir = newHome(&content);
    QVERIFY(!dir.isEmpty());
    QCOMPARE(IniFileName(), dir + QStringLiteral("/Lerovani.ini"));
    if (!hasFile)
        QVERIFY(QFile::remove(IniFileName()));
    // key is section/name; section(…, 1) keeps everything after the first slash.
    const QString section = key.section(QLatin1Char('/'), 0, 0);
    const QString name = key.section(QLatin1Char('/'), 1);
    // The default's type decides which reader is tested.
    switch (def.metaType().id()) {
    case QMetaType::Int:
        QCOMPARE(IniReadInt(section, name, def.toInt()), expected.toInt());
        break;
    case QMetaType::Bool:
        QCOMPARE(IniReadBool(section, name, def.toBool()), expected.toBool());
        break;
    default:
        QCOMPARE(IniReadString(section, name, def.toString()), expected.toString());
        break;
    }
}

void TestCommon::iniWriteRoundTrip()
{
    const QByteArray empty;
    const QString dir = newHome(&empty);
    QVERIFY(!dir.isEmpty());

    // Leading spaces, a comma, a backslash, quotes, a semicolon and # must all survive a write
    // followed by a read.
    const QString path = QStringLiteral("  /home/ő/Könyvek, lemezek\\régi \"jó\"; #1");
    QVERIFY(IniWriteString(QStringLiteral("Database"), QStringLiteral("Path"), path));
    QVERIFY(IniWriteBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), true));
    QVERIFY(IniWriteBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab3"), false));
    QVERIFY(IniWriteInt(QStringLiteral("frm_Main"), QStringLiteral("Left"), -7));

    QCOMPARE(IniReadString(QStringLiteral("Database"), QStringLiteral("Path"), QString()), path);
    QCOMPARE(IniReadBool(QStringLiteral("Defaults"), QStringLiteral("FullScreen"), false), true);
    QCOMPARE(IniReadBool(QStringLiteral("VisibleTabs"), QStringLiteral("Tab3"), true), false);
    QCOMPARE(IniReadInt(QStringLiteral("frm_Main"), QStringLiteral("Left"), 10), -7);

    // The raw file must show booleans as 1 and 0, and non-ASCII text as plain UTF-8.
    const QString text = QString::fromUtf8(readFile(dir + QStringLiteral("/Lerovani.ini")));
    QVERIFY2(text.contains(QLatin1String("\nFullScreen=1\n")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("\nTab3=0\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Könyvek")), qPrintable(text)); // readable UTF-8, not escaped
}

void TestCommon::iniWriteRefusesMissingFolder()
{
    const QByteArray empty;
    const QString dir = newHome(&empty);
    QCOMPARE(IniFileName(), dir + QStringLiteral("/Lerovani.ini")); // fixed before the folder goes
    // With the folder gone, writes fail without recreating it, and the error text names the file
    // with the reason on its last line.
    QVERIFY(QDir(dir).removeRecursively());

    QVERIFY(!IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 10));
    QVERIFY(!SaveFormPos(QStringLiteral("frm_Main"), 1, 2));
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(IniWriteErrorText().contains(QStringLiteral("Lerovani.ini")));
    QVERIFY(IniWriteErrorText().endsWith(QStringLiteral("\nA beállítások mappája nem létezik.")));
}

void TestCommon::iniWriteKeepsForeignFile_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray garbage;
    for (int i = 0; i < 400; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    QTest::newRow("binary") << garbage;
    QTest::newRow("text that is no settings")
        << QByteArray("Kedves Anna!\r\nA k\xF6nyvek c\xEDmk\xE9i \xF6sszekeveredtek.\r\n");
    // A NUL byte after otherwise valid lines also makes the file foreign.
    QTest::newRow("NUL inside") << QByteArrayLiteral("[Defaults]\nFontSize=9\n\0\n");
}

void TestCommon::iniWriteKeepsForeignFile()
{
    QFETCH(QByteArray, content);
    const QString dir = newHome(&content);
    // A file that does not parse as settings refuses both writes, and its bytes stay exactly as
    // they were.
    QVERIFY(!IniWriteString(QStringLiteral("Database"), QStringLiteral("Path"), QStringLiteral("/x")));
    QVERIFY(!SaveFormBounds(QStringLiteral("frm_Main"), 1, 2, 3, 4));
    QCOMPARE(readFile(dir + QStringLiteral("/Lerovani.ini")), content);
    QVERIFY(IniWriteErrorText().endsWith(
        QStringLiteral("\nA fájl nem olvasható beállítási fájlként, ezért változatlan marad.")));
}

void TestCommon::iniWriteReadOnlyFile()
{
    const QByteArray content("[Defaults]\nFontSize=9\n");
    const QString dir = newHome(&content);
    const QString file = dir + QStringLiteral("/Lerovani.ini");
    // Write permission is removed; a user who can still write, such as root, makes the case skip
    // rather than fail.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    {
        QFile probe(file);
        if (probe.open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("the file system lets this user write a read-only file");
    }
    // The write fails, the file keeps its bytes, and the error ends with the not-writable line.
    QVERIFY(!IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 12));
    QCOMPARE(readFile(file), content);
    QVERIFY(IniWriteErrorText().endsWith(QStringLiteral("\nA fájl nem írható.")));
}

// A file written in Windows-1250 by an older version: read as such, kept once, then written in UTF-8.
void TestCommon::iniOldCodePage()
{
    const QByteArray old(
        "[Database]\r\nPath=/home/K\xF6nyvt\xE1r \xF5\xFBr\r\n[Defaults]\r\nFontSize=11\r\n");
    const QString dir = newHome(&old);
    QVERIFY(!dir.isEmpty());
    const QString file = dir + QStringLiteral("/Lerovani.ini");
    const QString bak = file + QStringLiteral(".bak");
    const QString path = QStringLiteral("/home/Könyvtár őűr");

    // Reads decode the Windows-1250 bytes and leave the file untouched.
    QCOMPARE(IniReadString(QStringLiteral("Database"), QStringLiteral("Path"), QString()), path);
    QCOMPARE(IniReadInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 9), 11);
    QCOMPARE(readFile(file), old); // reading changes nothing

    // The first write keeps the old bytes in Lerovani.ini.bak and rewrites the file as valid
    // UTF-8.
    QVERIFY(IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 12));
    QCOMPARE(readFile(bak), old);
    const QByteArray now = readFile(file);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(now);
    QVERIFY(!utf8.hasError());
    QVERIFY2(text.contains(path), qPrintable(text));
    QCOMPARE(IniReadString(QStringLiteral("Database"), QStringLiteral("Path"), QString()), path);
    QCOMPARE(IniReadInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 9), 12);

    // The original is kept once: a later conversion does not replace it.
    QVERIFY(IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 13));
    // Another old-code-page file is put in place; converting it again must not replace the .bak
    // from the first conversion, yet its text is still read as Windows-1250.
    const QByteArray older("[Defaults]\r\nHtmlPath=/h\xF5\r\n");
    QVERIFY(writeFile(file, older));
    QVERIFY(IniWriteInt(QStringLiteral("Defaults"), QStringLiteral("FontSize"), 14));
    QCOMPARE(readFile(bak), old);
    QCOMPARE(IniReadString(QStringLiteral("Defaults"), QStringLiteral("HtmlPath"), QString()),
             QStringLiteral("/hő"));
}

void TestCommon::loadFormBounds_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QRect>("given");
    QTest::addColumn<QRect>("expected");

    // Stored bounds are clamped into the area. Left=500 with width 968 would end at 1468, past
    // 1280, so left becomes 1280-968 = 312; a width of 1400 becomes the area's 1280 with left 0.
    const QRect area(0, 0, 1280, 1024);
    const QRect design(10, 10, 968, 762);
    QTest::newRow("left past right edge")
        << area << QByteArray("Left=1500\nTop=10\n") << design << QRect(0, 10, 968, 762);
    QTest::newRow("pulled left") << area << QByteArray("Left=500\nTop=10\n") << design
                                 << QRect(312, 10, 968, 762);
    QTest::newRow("too wide") << area << QByteArray("Left=100\nTop=10\nWidth=1400\n") << design
                              << QRect(0, 10, 1280, 762);
    QTest::newRow("ends on the right edge")
        << area << QByteArray("Left=312\nTop=10\n") << design << QRect(312, 10, 968, 762);
    // Top=500 with height 762 would end at 1262, so top becomes 1024-762 = 262, and a height of
    // 1100 becomes 1024 with top 0.
    QTest::newRow("top past bottom edge")
        << area << QByteArray("Left=10\nTop=1100\n") << design << QRect(10, 0, 968, 762);
    QTest::newRow("pulled up") << area << QByteArray("Left=10\nTop=500\n") << design
                               << QRect(10, 262, 968, 762);
    QTest::newRow("too tall") << area << QByteArray("Top=50\nHeight=1100\n") << design
                              << QRect(10, 0, 968, 1024);
    // With nothing stored, the given design rectangle is used, still clamped to the area.
    QTest::newRow("nothing stored") << area << QByteArray() << design << QRect(10, 10, 968, 762);
    QTest::newRow("nothing stored, design too wide")
        << area << QByteArray() << QRect(10, 10, 1300, 762) << QRect(0, 10, 1280, 762);
    // Non-integer values, and zero or negative sizes, fall back to the design values.
    QTest::newRow("not an integer") << area << QByteArray("Left=abc\nWidth=x\n") << design
                                    << QRect(10, 10, 968, 762);
    QTest::newRow("negative left pulled in")
        << area << QByteArray("Left=-20\n") << design << QRect(0, 10, 968, 762);
    // Values at the int limits must clamp without overflowing.
    QTest::newRow("largest width") << area << QByteArray("Left=10\nWidth=2147483600\n") << design
                                   << QRect(0, 10, 1280, 762);
    QTest::newRow("largest height and top")
        << area << QByteArray("Top=2147483600\nHeight=2147483647\n") << design << QRect(10, 0, 968, 1024);
    QTest::newRow("most negative left")
        << area << QByteArray("Left=-2147483600\nTop=-2147483648\n") << design << QRect(0, 0, 968, 762);
    QTest::newRow("zero and negative sizes")
        << area << QByteArray("Width=0\nHeight=-5\n") << design << QRect(10, 10, 968, 762);
    // With an area from y=40 with height 984, the bottom is 1024; Top=300 plus 762 overruns it, so
    // top becomes 262.
    QTest::newRow("area below a top panel")
        << QRect(0, 40, 1280, 984) << QByteArray("Top=262\n") << design << QRect(10, 262, 968, 762);
    QTest::newRow("area below a top panel, pulled")
        << QRect(0, 40, 1280, 984) << QByteArray("Top=300\n") << design << QRect(10, 262, 968, 762);
}

void TestCommon::loadFormBounds()
{
    QFETCH(QRect, area);
    QFETCH(QByteArray, stored);
    QFETCH(QRect, given);
    QFETCH(QRect, expected);

    const QByteArray content = "[frm_Main]\n" + stored;
    QVERIFY(!newHome(&content).isEmpty());
    SetWorkAreaForTests(area);
    QCOMPARE(LoadFormBounds(QStringLiteral("frm_Main"), given.x(), given.y(), given.width(), given.height()),
             expected);
}

void TestCommon::formPosRoundTrip()
{
    const QByteArray content("[frm_Keres]\nLeft=-20\nTop=3000\n");
    QVERIFY(!newHome(&content).isEmpty());
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));

    QCOMPARE(LoadFormPos(QStringLiteral("frm_Keres")), QPoint(-20, 3000)); // not clamped
    // A form with no stored position gets 10,10.
    QCOMPARE(LoadFormPos(QStringLiteral("frm_Hatarolt")), QPoint(10, 10));

    QVERIFY(SaveFormPos(QStringLiteral("frm_Hatarolt"), 120, 80));
    QCOMPARE(LoadFormPos(QStringLiteral("frm_Hatarolt")), QPoint(120, 80));
    QVERIFY(SaveFormBounds(QStringLiteral("frm_Dymo"), 11, 22, 333, 444));
    // Stored bounds that fit come back unchanged, and the Height key reads back through
    // IniReadInt.
    QCOMPARE(LoadFormBounds(QStringLiteral("frm_Dymo"), 10, 10, 500, 400), QRect(11, 22, 333, 444));
    QCOMPARE(IniReadInt(QStringLiteral("frm_Dymo"), QStringLiteral("Height"), 0), 444);
}

void TestCommon::widgetPlacement()
{
    const QByteArray content;
    QVERIFY(!newHome(&content).isEmpty());
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));

    QWidget first;
    first.setObjectName(QStringLiteral("frm_Teszt"));
    first.setGeometry(33, 44, 300, 200);
    // Positions are keyed by objectName, so a second widget with the same name gets the first
    // one's position.
    QVERIFY(StoreFormPos(&first));
    QWidget second;
    second.setObjectName(QStringLiteral("frm_Teszt"));
    RestoreFormPos(&second);
    QCOMPARE(second.pos(), QPoint(33, 44));

    QVERIFY(SaveFormBounds(QStringLiteral("frm_Lista"), 1200, 40, 400, 300));
    QWidget list;
    list.setObjectName(QStringLiteral("frm_Lista"));
    list.resize(500, 350);
    // The stored 1200+400 overruns 1280, so left becomes 880, and the stored size wins over the
    // widget's own 500x350.
    RestoreFormBounds(&list);
    QCOMPARE(list.pos(), QPoint(880, 40));
    QCOMPARE(list.size(), QSize(400, 300));
    list.move(5, 6);
    QVERIFY(StoreFormBounds(&list));
    QCOMPARE(LoadFormBounds(QStringLiteral("frm_Lista"), 10, 10, 1, 1), QRect(5, 6, 400, 300));

    QWidget unnamed;
    // A widget without an objectName stores nothing and returns false.
    QVERIFY(!StoreFormPos(&unnamed));
}

void TestCommon::fitToArea_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QRect>("expected");

    // Results are the frame's top-left with the client size, and the margins add to the size when
    // fitting. Left 312 and width 968 with sides of 1+1 need 970, so left becomes 1280-970 = 310;
    // top 262 with 762+20+5 becomes 1024-787 = 237.
    const QRect screen(0, 0, 1280, 1024);
    const QRect belowPanel(0, 30, 1280, 994);
    const QMargins none;
    const QMargins openbox(1, 20, 1, 5);
    QTest::newRow("fits") << screen << openbox << 10ll << 10ll << 968ll << 762ll << QRect(10, 10, 968, 762);
    QTest::newRow("frame past the right edge")
        << screen << openbox << 312ll << 10ll << 968ll << 762ll << QRect(310, 10, 968, 762);
    QTest::newRow("frame past the bottom")
        << screen << openbox << 10ll << 262ll << 968ll << 762ll << QRect(10, 237, 968, 762);
    QTest::newRow("as large as the screen with a frame")
        << screen << openbox << 0ll << 0ll << 1280ll << 1024ll << QRect(0, 0, 1278, 999);
    // A negative top is pulled to the area's top, so the title bar stays on screen.
    QTest::newRow("title bar above the screen")
        << screen << openbox << 10ll << -50ll << 400ll << 300ll << QRect(10, 0, 400, 300);
    QTest::newRow("above a top panel")
        << belowPanel << openbox << 10ll << 5ll << 400ll << 300ll << QRect(10, 30, 400, 300);
    QTest::newRow("left of the screen")
        << screen << none << -300ll << 10ll << 400ll << 300ll << QRect(0, 10, 400, 300);
    // The qint64 inputs let int limits and values past 32 bits in: a width of 2^40 clamps to the
    // area, and a negative height becomes 1.
    QTest::newRow("largest int width")
        << screen << openbox << 10ll << 10ll << 2147483600ll << 300ll << QRect(0, 10, 1278, 300);
    QTest::newRow("largest int position")
        << screen << none << 2147483647ll << 2147483647ll << 400ll << 300ll << QRect(0, 0, 400, 300);
    QTest::newRow("most negative position")
        << screen << none << -2147483648ll << -2147483648ll << 400ll << 300ll << QRect(0, 0, 400, 300);
    QTest::newRow("beyond 32 bits") << screen << none << 1ll << 1ll << (qint64(1) << 40) << -(qint64(1) << 40)
                                    << QRect(0, 1, 1280, 1);
    // On a second screen the area's own origin counts, so left 0 moves to 1280.
    QTest::newRow("second screen") << QRect(1280, 0, 1920, 1080) << openbox << 0ll << 100ll << 800ll << 600ll
                                   << QRect(1280, 100, 800, 600);
}

void TestCommon::fitToArea()
{
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(qint64, left);
    QFETCH(qint64, top);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(QRect, expected);
    QCOMPARE(FitToArea(left, top, width, height, area, frame), expected);
}

namespace {

// A window that takes its place when it is shown, as most windows of the program do.
class PlacedOnShow : public QWidget
{
public:
    bool placeOnShow = true;
    bool resizable = true;
    QSize design{400, 300};

    // A resizable window restores its bounds against its design size, and a fixed one only its
    // position.
    void place()
    {
        if (resizable)
            RestoreFormBounds(this, design);
        else
            RestoreFormPos(this);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        // The base showEvent runs first and placement after it, as in a window that places itself
        // when shown.
        QWidget::showEvent(e);
        if (placeOnShow)
            place();
    }
};

} // namespace

void TestCommon::windowRoundTrip_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("onShow");
    QTest::addColumn<QRect>("expected"); // frame position and client size after a round trip

    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("kept, placed before show")
        << screen << QByteArray("Left=100\nTop=50\nWidth=500\nHeight=400\n") << true << false
        << QRect(100, 50, 500, 400);
    QTest::newRow("kept, placed on show") << screen << QByteArray("Left=100\nTop=50\nWidth=500\nHeight=400\n")
                                          << true << true << QRect(100, 50, 500, 400);
    QTest::newRow("position only, on show")
        << screen << QByteArray("Left=30\nTop=40\n") << false << true << QRect(30, 40, 400, 300);
    QTest::newRow("title bar above the screen")
        << screen << QByteArray("Left=10\nTop=-50\n") << false << true << QRect(10, 0, 400, 300);
    // The client width ends up below 1280 because the frame's sides must fit in the area too.
    QTest::newRow("overflowing width") << screen << QByteArray("Left=10\nTop=10\nWidth=2147483600\n") << true
                                       << true << QRect(0, 10, 1276, 300);
    QTest::newRow("far off to the left")
        << screen << QByteArray("Left=-2147483600\nTop=10\n") << true << false << QRect(0, 10, 400, 300);
    // On a 640x480 area, Left=500 and Top=400 are pulled in until the frame fits, below 640-400
    // and 480-300 by the frame's size.
    QTest::newRow("small screen") << QRect(0, 0, 640, 480) << QByteArray("Left=500\nTop=400\n") << true
                                  << true << QRect(236, 176, 400, 300);
}

void TestCommon::windowRoundTrip()
{
    QFETCH(QRect, area);
    QFETCH(QByteArray, stored);
    QFETCH(bool, resizable);
    QFETCH(bool, onShow);
    QFETCH(QRect, expected);

    const QByteArray content = "[frm_Teszt]\n" + stored;
    QVERIFY(!newHome(&content).isEmpty());
    SetWorkAreaForTests(area);
    // Opened and closed three times: the window stays where the first round put it.
    for (int round = 0; round < 3; ++round) {
        // A new widget each round, as reopening a form creates one; it reads what the previous
        // round stored.
        PlacedOnShow w;
        w.setObjectName(QStringLiteral("frm_Teszt"));
        w.setWindowTitle(QStringLiteral("Teszt"));
        w.resize(w.design);
        w.resizable = resizable;
        w.placeOnShow = onShow;
        // Rows with onShow false place the window before show; the others place it in showEvent.
        if (!onShow)
            w.place();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Frame top-left with client size must match the row, and the whole frame must lie inside
        // the area.
        QCOMPARE(QRect(w.frameGeometry().topLeft(), w.size()), expected);
        QVERIFY(area.contains(w.frameGeometry()));
        // The window stores itself back for the next round, through the same pair of functions it
        // used to place itself.
        QVERIFY(resizable ? StoreFormBounds(&w) : StoreFormPos(&w));
    }
}

void TestCommon::applyFontSize()
{
    QWidget form;
    auto* label = new QLabel(QStringLiteral("Cím"), &form);
    auto* own = new QLabel(QStringLiteral("Saját"), &form);
    QFont big = own->font();
    big.setPointSize(20);
    own->setFont(big);

    // The form and its children that inherit the form's font take size 14; a child with a font of
    // its own keeps 20.
    ApplyFontSize(&form, 14);
    QCOMPARE(form.font().pointSize(), 14);
    QCOMPARE(label->font().pointSize(), 14);
    QCOMPARE(own->font().pointSize(), 20);

    // Size 0 leaves the fonts as they were.
    ApplyFontSize(&form, 0);
    QCOMPARE(label->font().pointSize(), 14);
}

void TestCommon::toolBarsFitTheFont()
{
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    QWidget window;
    window.setObjectName(QStringLiteral("frm_Lista"));
    window.setWindowTitle(QStringLiteral("Lista"));
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar(&window);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    layout->addStretch();
    QAction* last = nullptr;
    // Five text-under-icon actions; the last action's button must stay visible at every font size.
    for (const char* caption : {"Új sor", "Szerkeszt", "Sor törlése", "Elfogad", "Bezár"})
        last = bar->addAction(QString::fromUtf8(caption));
    window.resize(260, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (int size : {9, 12, 16}) {
        ApplyFontSize(&window, size);
        // Events are processed so the layout settles after the font change before the checks.
        QCoreApplication::processEvents();
        QVERIFY2(bar->widgetForAction(last)->isVisible(), qPrintable(QString::number(size)));
        // After each size, the window must be at least as wide as ToolBarsWidth reports.
        QVERIFY(window.width() >= ToolBarsWidth(&window));
    }
}

void TestCommon::layoutFontsResolve_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("resolved");
    // After RegisterLayoutFonts, each family must resolve, plain and bold, to the family in the
    // second column; Tahoma resolves to itself.
    QTest::newRow("Tahoma") << "Tahoma"
                            << "Tahoma";
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono";
}

void TestCommon::layoutFontsResolve()
{
    QFETCH(QString, family);
    QFETCH(QString, resolved);
    RegisterLayoutFonts();
    // QFontInfo reports the family actually chosen, not the one requested.
    QCOMPARE(QFontInfo(QFont(family, 9)).family(), resolved);
    QFont bold(family, 9);
    bold.setBold(true);
    QCOMPARE(QFontInfo(bold).family(), resolved);
}

// QTEST_MAIN creates the QApplication that the widgets and boxes need, and the moc include
// supplies the Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(TestCommon)
#include "tst_common.moc"
