/*
 * Drives the catalogue's main window through its information actions and checks the windows,
 * messages and desktop requests each one produces: about, important information, maintenance
 * hand-off, help, mail and web addresses, and news. It also checks the splash window's fade.
 * ShellRecorder replaces the desktop hook, so programs and addresses are captured instead of
 * started, and its succeeds flag decides how each request is answered. MessageRecorder captures
 * message boxes. Before each test, init makes a fresh temporary home with a bin program folder and
 * resets the shared Beall record. Modal windows are examined from whenShown handlers, which run
 * while the action's trigger call is still in progress.
 */
#include "catalog/main/mainwindow.h"
#include "catalog/settings/infocommands.h"
#include "catalog/settings/infowindows.h"
#include "catalog/ui/beall.h"
#include "common/appinit.h"
#include "common/folders.h"
#include "common/maker.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {

// Takes what would be started or opened, in place of the desktop.
struct ShellRecorder
{
    ShellRecorder()
    {
        // succeeds is read at each request rather than copied when the hook is installed, so a
        // test can change it between actions. makerAddresses does this to reach the error path on
        // its last mail request.
        setShellHook([this](const ShellRequest& r) {
            requests.append(r);
            return succeeds;
        });
    }
    // An empty function clears the hook, so the lambda, which captures this, is not called after
    // the recorder is gone.
    ~ShellRecorder() { setShellHook({}); }
    QList<ShellRequest> requests;
    bool succeeds = true;
};

// Creates the parent folders first, so nested paths like bin/Help/index.htm can be written into a
// fresh home. Returns false when the open fails or fewer bytes are written than given.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    // Executable bits are added after close; the helper programs that the catalogue is expected to
    // start are written this way.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

} // namespace

// Each test slot builds its own main window on the stack, so the window is closed and destroyed
// before the next test starts.
class TestInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    // The program folder that init registers through useAsProgramFolder; helper programs and the
    // Help folder are placed here.
    QString bin() const { return m_home->path() + "/bin"; }
    // Where the catalogue's window positions are expected to be saved; tests read it after closing
    // the main window.
    QString ini() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/Lerovani/Lerovani.ini";
    }

private slots:
    void initTestCase() { StartCatalogueTests(); }

    void init()
    {
        // Replacing the pointer destroys the previous home, so each test works in its own home and
        // bin folder.
        m_home = std::make_unique<TemporaryHome>();
        QDir().mkpath(m_home->useAsProgramFolder("bin"));
        // Resets the shared Beall record, so settings changed by an earlier test are not seen
        // here.
        Beall = TBeall();
    }

    void programIconIsSet()
    {
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(BannerPicture().size(), QSize(600, 200));
    }

    void splashFadesAndClosesItself()
    {
        // QPointer becomes null when the splash deletes itself, which lets the test wait for its
        // end without holding a dangling pointer.
        QPointer<Tfrm_Logo> logo = new Tfrm_Logo;
        QVERIFY(logo->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(logo->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(logo->size(), QSize(600, 200));
        QCOMPARE(logo->frameGeometry().center(), QRect(0, 0, 1280, 1024).center());
        QCOMPARE(logo->windowOpacity(), 1.0);
        // Each Timer2 tick is sampled: the test's slot records alpha and opacity as they stand
        // when it runs.
        auto* fade = logo->findChild<QTimer*>("Timer2");
        QVERIFY(fade);
        QList<int> alphas;
        QList<double> opacities;
        connect(fade, &QTimer::timeout, this, [&] {
            alphas.append(logo->alpha());
            opacities.append(logo->windowOpacity());
        });
        logo->show();
        // Waits up to ten seconds for the splash to fade out and delete itself; the samples are
        // checked only after that.
        QTRY_VERIFY_WITH_TIMEOUT(logo.isNull(), 10000);

        QList<int> expected;
        // Expected alphas fall by 10 from 245 to 25, which is 23 samples, so any change of step or
        // end point shows as a list mismatch.
        for (int a = 245; a >= 25; a -= 10)
            expected.append(a);
        QCOMPARE(alphas, expected);
        // Opacity must equal alpha over 255; for example, alpha 245 gives about 0.961. The last
        // sample is left out of this check.
        for (int i = 0; i + 1 < alphas.size(); ++i)
            QCOMPARE(opacities[i], alphas[i] / 255.0);
    }

    void aboutWindow()
    {
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        bool seen = false;
        // The handler runs while the about window is open, during trigger below; seen proves that
        // it ran at all.
        whenShown("frm_Nevjegy", [&](QDialog* d) {
            seen = true;
            QCOMPARE(d->windowTitle(), QString("Névjegy"));
            QCOMPARE(d->findChild<QLabel*>("ProductName")->text(), QString("Vemla Lerovani\nV8.0.0.233"));
            QCOMPARE(d->findChild<QLabel*>("Image1")->pixmap().size(), QSize(600, 200));
            QVERIFY(d->width() >= 600 && d->height() >= 444);
            QVERIFY(d->findChild<QLabel*>("lblElerhetoseg")->text().contains(MakerMailAddress()));
            auto* ok = d->findChild<QPushButton*>("OKButton");
            QVERIFY(ok->isDefault());
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        w.action("aNevjegy")->trigger();
        QVERIFY(seen);
        QCOMPARE(w.action("aNevjegy")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F1));
        w.close();
    }

    void importantInformation()
    {
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        bool seen = false;
        whenShown("frm_Readme", [&](QDialog* d) {
            seen = true;
            QCOMPARE(d->windowTitle(), QString("Fontos információk"));
            auto* memo = d->findChild<QPlainTextEdit*>("Memo1");
            QVERIFY(memo->isReadOnly());
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            const QString text = memo->toPlainText();
            QVERIFY(text.startsWith("Vemla Lerovani"));
            // Each heading is searched from where the previous one was found, so the headings must
            // appear in this order, not merely somewhere in the text.
            int at = 0;
            for (const char* heading :
                 {"Fontos információk", "1. Jogállás", "2. Hardware / Software igény", "Linux", "Qt 6",
                  "ugyanazon az adatbázis mappán", "3. Elérés", "vemla.example.org"}) {
                const int next = text.indexOf(QString::fromUtf8(heading), at);
                QVERIFY2(next >= 0, heading);
                at = next;
            }
            QVERIFY(!text.contains("Windows"));
            d->accept();
        });
        w.action("aFontos")->trigger();
        QVERIFY(seen);
        w.close();
        // Closing the main window must also have saved the readme window's position under its own
        // group.
        QSettings s(ini(), QSettings::IniFormat);
        QVERIFY(s.contains("frm_Readme/Left"));
        QVERIFY(s.contains("frm_Readme/Top"));
    }

    // Three outcomes: helper started, helper missing, and helper present but refused by the shell.
    // The error column holds a fragment of the second message and is empty when no second message
    // is expected.
    void maintenanceHandOff_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<QString>("error");
        QTest::newRow("started") << true << true << QString();
        QTest::newRow("missing") << false << true << "nem található";
        QTest::newRow("start fails") << true << false << "nem indítható el";
    }
    void maintenanceHandOff()
    {
        QFETCH(bool, present);
        QFETCH(bool, startWorks);
        QFETCH(QString, error);
        // Only rows with present set create the helper, as an executable shell script in the
        // program folder.
        const QString program = bin() + "/Lerovani_Upd";
        if (present)
            QVERIFY(writeFile(program, "#!/bin/sh\n", true));
        MessageRecorder boxes;
        ShellRecorder shell;
        shell.succeeds = startWorks;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.action("aKarbantart")->trigger();

        // The closing warning comes first in every row, before the helper is looked for or
        // started.
        QVERIFY(boxes.records.size() >= 1);
        QCOMPARE(boxes.records[0].kind, MsgKind::Warning);
        QCOMPARE(boxes.records[0].text,
                 QString("Az adatbázis karbantartó indításához a programot be kell zárni."));
        if (error.isEmpty()) {
            QCOMPARE(boxes.records.size(), 1);
        } else {
            QCOMPARE(boxes.records.size(), 2);
            QCOMPARE(boxes.records[1].kind, MsgKind::Error);
            QVERIFY2(boxes.records[1].text.contains(error), qPrintable(boxes.records[1].text));
            // Both error messages must contain the helper's full path.
            QVERIFY(boxes.records[1].text.contains(program));
        }
        // A request is made whenever the file exists, even when the start then fails; a missing
        // file gives no request.
        if (present) {
            QCOMPARE(shell.requests.size(), 1);
            QCOMPARE(shell.requests[0].kind, ShellKind::Program);
            QCOMPARE(shell.requests[0].target, program);
            QCOMPARE(shell.requests[0].workingDir, bin());
        } else {
            QVERIFY(shell.requests.isEmpty());
        }
        // The catalogue closed through its normal close: connection gone, settings written.
        QVERIFY(!w.isVisible());
        // This holds for the error rows too: a helper that is missing or will not start still
        // leaves the catalogue closed.
        QVERIFY(!w.Database1.Connected());
        QVERIFY(QSettings(ini(), QSettings::IniFormat).contains("frm_Main/Left"));
    }

    // The page beside the program is preferred, then the one under share/lerovani in the home.
    // With neither, an error is expected and no request is made.
    void help_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected"); // relative to the temporary home; empty = message
        QTest::newRow("beside the program") << true << false << "bin/Help/index.htm";
        QTest::newRow("installed") << false << true << "share/lerovani/Help/index.htm";
        QTest::newRow("both: the program's own") << true << true << "bin/Help/index.htm";
        QTest::newRow("none") << false << false << QString();
    }
    void help()
    {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        if (beside)
            QVERIFY(writeFile(bin() + "/Help/index.htm", "<html></html>"));
        if (installed)
            QVERIFY(writeFile(m_home->path() + "/share/lerovani/Help/index.htm", "<html></html>"));
        MessageRecorder boxes;
        ShellRecorder shell;
        Tfrm_Main w;
        QVERIFY(w.created());
        QCOMPARE(w.action("aSugo")->shortcut(), QKeySequence(Qt::Key_F1));
        w.action("aSugo")->trigger();
        if (expected.isEmpty()) {
            QVERIFY(shell.requests.isEmpty());
            QCOMPARE(boxes.count(MsgKind::Error), 1);
            QVERIFY(boxes.records[0].text.contains("súgó"));
            // With no page found, the message names the path beside the program.
            QVERIFY(boxes.records[0].text.contains(bin() + "/Help/index.htm"));
        } else {
            QVERIFY2(boxes.records.isEmpty(), qPrintable(boxes.texts().join('|')));
            QCOMPARE(shell.requests.size(), 1);
            QCOMPARE(shell.requests[0].kind, ShellKind::Url);
            // The target is parsed and compared as a file URL, not as an exact string.
            QCOMPARE(QUrl(shell.requests[0].target), QUrl::fromLocalFile(m_home->path() + "/" + expected));
        }
        w.close();
    }

    void makerAddresses()
    {
        MessageRecorder boxes;
        ShellRecorder shell;
        Tfrm_Main w;
        QVERIFY(w.created());
        // aLevel triggers first, so requests[0] is the mail address and requests[1] the web
        // address.
        w.action("aLevel")->trigger();
        w.action("aHonlap")->trigger();
        QCOMPARE(shell.requests.size(), 2);
        const QUrl mail(shell.requests[0].target);
        QCOMPARE(mail.scheme(), QString("mailto"));
        QCOMPARE(mail.path(), MakerMailAddress());
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
                 QString("Vemla Lerovani program"));
        // The raw string fixes the encoding: the spaces in the subject must appear as %20.
        QCOMPARE(shell.requests[0].target,
                 "mailto:" + MakerMailAddress() + "?subject=Vemla%20Lerovani%20program");
        QCOMPARE(QUrl(shell.requests[1].target).host(), MakerWebAddress());

        // Without a program for the address the user is told so.
        shell.succeeds = false;
        w.action("aLevel")->trigger();
        // One error in total also shows that the first two requests raised none.
        QCOMPARE(boxes.count(MsgKind::Error), 1);
        w.close();
    }

    void newsWindow()
    {
        MessageRecorder boxes;
        ShellRecorder shell;
        Tfrm_Main w;
        QVERIFY(w.created());
        w.show();
        w.action("aUjdonsag")->trigger();
        // The news window is found by object name as a child of the main window; QPointer lets the
        // test wait for its deletion.
        QPointer<QWidget> news = w.findChild<QWidget*>("frm_Reklam");
        QVERIFY(news && news->isVisible());
        QVERIFY(news->isWindow());
        QCOMPARE(news->windowTitle(), QString("Újdonságok honlapomon"));
        QVERIFY(!news->isModal());
        auto* browser = news->findChild<QTextBrowser*>("WebBrowser1");
        const QString text = browser->toPlainText();
        QVERIFY(text.contains(MakerWebAddress()));
        QVERIFY(!text.contains('{'));

        // The first link, reached with Tab and opened with Enter, goes to the desktop.
        browser->setFocus();
        // Tab moves focus to the first link and Return activates it. The link must reach the shell
        // hook as a URL.
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(shell.requests.size(), 1);
        QCOMPARE(shell.requests[0].kind, ShellKind::Url);
        QCOMPARE(shell.requests[0].target, MakerHomePage());
        news->close();
        // The window deletes itself on close; QTRY_VERIFY polls until the pointer is null.
        QTRY_VERIFY(news.isNull());

        // With the news program beside the catalogue that program starts instead of the window.
        QVERIFY(writeFile(bin() + "/Ujdonsag", "#!/bin/sh\n", true));
        // With Ujdonsag now in the program folder, the same action starts it as a program and
        // creates no news window.
        w.action("aUjdonsag")->trigger();
        QCOMPARE(shell.requests.size(), 2);
        QCOMPARE(shell.requests[1].kind, ShellKind::Program);
        QCOMPARE(shell.requests[1].target, bin() + "/Ujdonsag");
        QVERIFY(!w.findChild<QWidget*>("frm_Reklam"));
        QVERIFY(boxes.records.isEmpty());
        w.close();
    }
};

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
