/*
 * Exercises the catalogue's export paths end to end against a throwaway database: delimited text
 * and worksheets through the export window, HTML pages built from a grid, mailing that page
 * through a desktop command, and shelf labels through a batch line and an external print command.
 * initTestCase builds the database once in a temporary home and fills it with books whose values
 * carry separators, quotes, line breaks, markup and characters outside the code page. init resets
 * the global settings record before each test, and cleanup closes leftover modals and deletes
 * every table opened through openBooks or openTable. Helpers put fake commands first on PATH and
 * route desktop file opens into a list, so tests check what would have been launched without
 * launching it. Most checks compare exact output bytes, chiefly in Windows-1250 or code page 852.
 */
#include "catalog/export/delimited.h"
#include "catalog/export/dymo.h"
#include "catalog/export/dymobatch.h"
#include "catalog/export/export.h"
#include "catalog/export/gridhtml.h"
#include "catalog/export/mapimail.h"
#include "catalog/export/xlsxexport.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/folders.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/closemodals.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Returns a marker text instead of empty bytes when the file cannot be opened, so a failed
// QCOMPARE shows why rather than a blank value.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs fájl>");
}

// True only when the file opened and every byte was written; an existing file is truncated first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A stand-in for a desktop command: writes its arguments, one a line, to out.
void makeFakeCommand(const QString& dir, const QString& name, const QString& out)
{
    const QString path = dir + QLatin1Char('/') + name;
    // printf '%s\n' "$@" writes each argument on its own line exactly as received, so the test can
    // compare the argument list line by line; a QVERIFY failure here returns only from this
    // helper, though QTest still marks the test failed.
    QVERIFY(writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(out) + "'\n"));
    // The owner execute bit lets the program under test find and run the script through PATH.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Replaces PATH while it lives.
class PathOverride
{
public:
    // Saves the current PATH before replacing it, so every command lookup made while this object
    // lives sees only the given folder.
    explicit PathOverride(const QString& path) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    // Restoring in the destructor also covers a QVERIFY returning early from the test.
    ~PathOverride() { qputenv("PATH", m_old); }

private:
    // Raw PATH bytes as they were before the override.
    QByteArray m_old;
};

// Records the files the desktop is asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Becomes the handler for the file scheme, so QDesktopServices::openUrl on a local file lands
    // in open() instead of starting a viewer; a later handler for the same scheme replaces this
    // one.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unsetting on destruction gives file URLs back to the default desktop behaviour.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Every URL the code asked to open, in request order.
    QList<QUrl> urls;

public slots:
    // Qt calls this slot by the name passed to setUrlHandler, so the name must stay "open".
    void open(const QUrl& url) { urls.append(url); }
};

// Connection name shared by every database call in this file, taken once at static initialization.
const QString kConn = CatalogConnection();

} // namespace

// QTest runs the private slots in declaration order: initTestCase once, then init and cleanup
// around each test, and each _data slot feeds rows to the test of the same name.
class tst_Export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void delimitedWindow_data();
    void delimitedWindow();
    void delimitedMemoAndBlob_data();
    void delimitedMemoAndBlob();
    void delimitedStopKeepsGatheredLines();
    void delimitedCharactersOutsideCodePage();
    void delimitedThroughEntryKeepsCurrentItem();
    void delimitedErrorKeepsOldFile_data();
    void delimitedErrorKeepsOldFile();
    void writerReportsFullDevice();
    void saveDialogAndProposedName();
    void spreadsheet_data();
    void spreadsheet();
    void spreadsheetRefusesEmptyView();
    void htmlPage();
    void htmlEmptyViewAndFolderRemembered();
    void htmlMail();
    void htmlErrorKeepsWindow();
    void dymoBatchLine();
    void dymoWindowPrints();
    void dymoRefusals();
    void dymoWithoutPrintLabel();
    void dymoSettings();

private:
    Engine::Table* openBooks(int tipus);
    Engine::Table* openTable(const QString& name);
    void addBook(const QVariantMap& values);

    // Temporary home holding the database, settings, exports and label files; it is removed with
    // the test object.
    TemporaryHome m_dir;
    // Portable program folder where the settings file and the label batch file end up.
    QString m_home;
    // Owns every table opened by the helpers until cleanup deletes them.
    QList<Engine::Table*> m_tables;
};

void tst_Export::initTestCase()
{
    // Test mode points standard locations at test folders, keeping the run out of the user's real
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // HomeDir must return this folder, since later tests look for the batch and settings files
    // there.
    m_home = m_dir.useAsPortableProgramFolder(QStringLiteral("home"));
    QVERIFY(!m_home.isEmpty());
    QCOMPARE(HomeDir(), m_home);
    // The display name is written as the footer of each HTML page, and expectedPage carries it
    // byte for byte.
    QApplication::setApplicationDisplayName(QStringLiteral("Vemla Lerovani - otthoni célra"));

    Schema::createDatabase(m_dir.filePath(QStringLiteral("Data")));
    Engine::Database::open(kConn, m_dir.filePath(QStringLiteral("Data")));
    // The single shelf row; books with polc 1 resolve to it, and the label test expects its name
    // "A1 polc".
    Engine::Database::exec(kConn, QStringLiteral("INSERT INTO polc (polc_nev) VALUES ('A1 polc')"));
    // Book 1 carries a separator in the author, CRLF and a backslash in the title, a decimal price
    // and a date, so every format's escaping and number and date output are exercised.
    addBook({{"az", 1},
             {"tipus", 1},
             {"sorszam", 1},
             {"szerzo", QStringLiteral("Kovács; Béla")},
             {"cim", QStringLiteral("Első\r\nsor \\ vége")},
             {"kiado_nev", QStringLiteral("Móra")},
             {"ar", 1500.5},
             {"dat_beszerzes", QStringLiteral("2020-03-04")},
             {"polcon", 1},
             {"polc", 1}});
    // Book 2 carries a double quote, pipe and apostrophe in the author and markup in the title,
    // has a zero price, and has no publisher or date, giving empty cells.
    addBook({{"az", 2},
             {"tipus", 1},
             {"sorszam", 42},
             {"szerzo", QStringLiteral("O\"Brien | 'Pat'")},
             {"cim", QStringLiteral("<b>Tom & Jerry</b>")},
             {"ar", 0},
             {"polcon", 0}});
    // Book 3 is tipus 3, so openBooks(1) never sees it and expected outputs hold exactly two
    // records.
    addBook({{"az", 3},
             {"tipus", 3},
             {"sorszam", 1},
             {"szerzo", QStringLiteral("Más fajta")},
             {"cim", QStringLiteral("Nem könyv")}});

    // A dataset of another shape, as the free SQL window hands over: memo and blob fields.
    QSqlQuery q(Engine::Database::handle(kConn));
    // Memo and blob columns on a second table show how non-plain fields are exported.
    QVERIFY(
        q.exec(QStringLiteral("CREATE TABLE jegyzet (id INTEGER PRIMARY KEY, szoveg MEMO TEXT, kep BLOB)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO jegyzet (id, szoveg, kep) VALUES (1, ?, ?)")));
    // The memo holds every separator, a CRLF, a backslash and a double quote at once.
    q.addBindValue(QStringLiteral("a;b|c\r\nd \\ \"e\""));
    // Three raw bytes; only the placeholder text for the blob is ever expected in output.
    q.addBindValue(QByteArray("\x01\x02\x03", 3));
    QVERIFY(q.exec());
    // Names partly outside Windows-1250: the Greek letter and the two CJK characters cannot be
    // encoded, while "jó" can.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE kulfoldi (id INTEGER PRIMARY KEY, nev CHAR(50))")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO kulfoldi VALUES (1, 'Ωmega'), (2, 'jó'), (3, '東京')")));
}

void tst_Export::init()
{
    // A fresh settings record per test keeps one test's changes, such as the remembered HTML
    // folder, from leaking into the next.
    Beall = TBeall();
    // The HTML window builds its proposed file name from this folder.
    Beall.HtmlPath = m_dir.filePath(QStringLiteral("Html"));
}

void tst_Export::cleanup()
{
    // Closes any dialog a failed test left open before the tables it might still use are deleted.
    CloseAllModals();
    qDeleteAll(m_tables);
    m_tables.clear();
}

// Builds a named-parameter insert from the map keys; names and parameters come from one pass over
// the sorted map, so they stay aligned, e.g. {az, cim} gives INSERT INTO konyv (az,cim) VALUES
// (:az,:cim).
void tst_Export::addBook(const QVariantMap& values)
{
    QStringList names;
    QStringList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(it.key());
        params.append(QLatin1Char(':') + it.key());
    }
    Engine::Database::exec(
        kConn, QStringLiteral("INSERT INTO konyv (%1) VALUES (%2)").arg(names.join(','), params.join(',')),
        values);
}

// The catalogue view of one kind, with a few of its fields, in the order of sorszam.
Engine::Table* tst_Export::openBooks(int tipus)
{
    auto* t = new Engine::Table(kConn);
    // Registered before opening so cleanup deletes it even when opening fails.
    m_tables.append(t);
    t->setTableName(QStringLiteral("konyv.DB"));
    QList<Engine::FieldInfo> defs;
    const QList<Engine::FieldInfo> all = Schema::konyvFields();
    // Columns follow this list, not schema order, giving sorszam, szerzo, cim, kiado_nev, ar,
    // dat_beszerzes, polcon, so index 3 is kiado_nev; a name missing from the schema is skipped
    // without notice.
    for (const char* name : {"sorszam", "szerzo", "cim", "kiado_nev", "ar", "dat_beszerzes", "polcon"})
        for (const Engine::FieldInfo& f : all)
            if (f.name == QLatin1String(name))
                defs.append(f);
    t->setFieldDefs(defs);
    // tipus 1 yields the two books; tipus 5 matches nothing and gives the empty view used by the
    // empty-view tests.
    t->setFilter(QStringLiteral("(tipus=%1)").arg(tipus));
    t->setFiltered(true);
    // Ordering by sorszam puts record 1 before record 42 in every expected output.
    t->setIndexName(QStringLiteral("idx_sorszam"));
    t->open();
    return t;
}

// Opens a whole table with all its fields in table order, as the free SQL window would hand it
// over.
Engine::Table* tst_Export::openTable(const QString& name)
{
    auto* t = new Engine::Table(kConn);
    m_tables.append(t);
    t->setTableName(name);
    t->open();
    return t;
}

// ---------------------------------------------------------------- delimited text

void tst_Export::delimitedWindow_data()
{
    // Index into separatorItems: by the rows below 0 is semicolon, 1 tab, 2 comma and 3 pipe.
    QTest::addColumn<int>("separator");
    // Index into qualifierItems: 0 double quote, 1 apostrophe, 2 none.
    QTest::addColumn<int>("qualifier");
    QTest::addColumn<bool>("realNames");
    QTest::addColumn<bool>("noHeader");
    QTest::addColumn<QStringList>("only"); // fields left checked; empty: all of them
    QTest::addColumn<QByteArray>("expected");

    // Windows-1250: á E1, é E9, ó F3, ő F5.
    const QByteArray r1a = "1;Kov\xE1"
                           "cs; B\xE9"
                           "la;Els\xF5\\nsor \\\\ v\xE9ge;M\xF3ra;1500,5;2020. 03. 04.;True\r\n";
    // Missing publisher and date leave empty fields between separators; zero prints as 0 and the
    // flag as False.
    const QByteArray r2a = "42;O\"Brien | 'Pat';<b>Tom & Jerry</b>;;0;;False\r\n";
    // The header line ends with a separator before CRLF while record lines do not; some titles are
    // display labels (sorszám, kiadó), others raw field names.
    const QByteArray head = "sorsz\xE1m;szerzo;cim;kiad\xF3;ar;dat_beszerzes;polcon;\r\n";

    QTest::newRow("alapbeállítás") << 0 << 2 << false << false << QStringList() << head + r1a + r2a;
    // Derived by replacing every semicolon with a tab, then putting back the one inside the
    // author, since data characters are never turned into the separator.
    QByteArray tab = head + r1a + r2a;
    tab.replace(';', '\t');
    tab.replace("Kov\xE1"
                "cs\t B\xE9",
                "Kov\xE1"
                "cs; B\xE9");
    QTest::newRow("tabulátor") << 1 << 2 << false << false << QStringList() << tab;
    // With comma separation the price "1500,5" reads as two fields; data commas are not escaped.
    QTest::newRow("vessző") << 2 << 2 << false << false << QStringList()
                            << QByteArray(
                                   "sorsz\xE1m,szerzo,cim,kiad\xF3,ar,dat_beszerzes,polcon,\r\n"
                                   "1,Kov\xE1"
                                   "cs; B\xE9"
                                   "la,Els\xF5\\nsor \\\\ v\xE9ge,M\xF3ra,1500,5,2020. 03. 04.,True\r\n"
                                   "42,O\"Brien | 'Pat',<b>Tom & Jerry</b>,,0,,False\r\n");
    QTest::newRow("cső") << 3 << 2 << false << false << QStringList()
                         << QByteArray("sorsz\xE1m|szerzo|cim|kiad\xF3|ar|dat_beszerzes|polcon|\r\n"
                                       "1|Kov\xE1"
                                       "cs; B\xE9"
                                       "la|Els\xF5\\nsor \\\\ v\xE9ge|M\xF3ra|1500,5|2020. 03. 04.|True\r\n"
                                       "42|O\"Brien | 'Pat'|<b>Tom & Jerry</b>||0||False\r\n");
    // Every field, header included, is wrapped in double quotes, and an embedded double quote is
    // doubled: O"Brien becomes "O""Brien | 'Pat'".
    QTest::newRow("idézőjel")
        << 0 << 0 << false << false << QStringList()
        << QByteArray("\"sorsz\xE1m\";\"szerzo\";\"cim\";\"kiad\xF3\";\"ar\";\"dat_beszerzes\";"
                      "\"polcon\";\r\n"
                      "\"1\";\"Kov\xE1"
                      "cs; B\xE9"
                      "la\";\"Els\xF5\\nsor \\\\ v\xE9ge\";\"M\xF3ra\";\"1500,5\";"
                      "\"2020. 03. 04.\";\"True\"\r\n"
                      "\"42\";\"O\"\"Brien | 'Pat'\";\"<b>Tom & Jerry</b>\";\"\";\"0\";\"\";"
                      "\"False\"\r\n");
    // Only the chosen fields appear, in list order; apostrophes in data are doubled ('Pat' becomes
    // ''Pat''), double quotes left alone.
    QTest::newRow("aposztróf") << 0 << 1 << false << false << QStringList{"szerzo", "ar"}
                               << QByteArray("'szerzo';'ar';\r\n"
                                             "'Kov\xE1"
                                             "cs; B\xE9"
                                             "la';'1500,5'\r\n"
                                             "'O\"Brien | ''Pat''';'0'\r\n");
    // Real names switch header titles to field names; the "only" entries are matched against list
    // texts, which are field names.
    QTest::newRow("eredeti mezőnevek") << 0 << 2 << true << false << QStringList{"sorszam", "kiado_nev"}
                                       << QByteArray("sorszam;kiado_nev;\r\n1;M\xF3ra\r\n42;\r\n");
    // Without a header an empty line still takes its place, so records start on the second line.
    QTest::newRow("fejléc nem kell") << 0 << 2 << false << true << QStringList() << "\r\n" + r1a + r2a;
    // A list holding one empty string counts as non-empty, so Button5 is clicked yet no item
    // matches; the export then runs with no field and still writes one empty line for the header
    // and each record.
    QTest::newRow("egy mező sem") << 0 << 2 << false << false << QStringList{QString()}
                                  << QByteArray("\r\n\r\n\r\n");
}

void tst_Export::delimitedWindow()
{
    QFETCH(int, separator);
    QFETCH(int, qualifier);
    QFETCH(bool, realNames);
    QFETCH(bool, noHeader);
    QFETCH(QStringList, only);
    QFETCH(QByteArray, expected);

    // Captures the program's messages instead of showing message boxes.
    MessageRecorder messages;
    Engine::Table* books = openBooks(1);
    // The window takes ownership of the source; the target path is preset in Edit1.
    Tfrm_Hatarolt w(std::make_unique<TableSource>(books), m_dir.filePath(QStringLiteral("tetelek.csv")));
    w.show();
    // The window opens as the format expects it.
    QCOMPARE(w.windowTitle(), QStringLiteral("Határolt szöveg export"));
    // Seven fields come from openBooks, listed by field name.
    QCOMPARE(w.CheckListBox1->count(), 7);
    QCOMPARE(w.CheckListBox1->item(3)->text(), QStringLiteral("kiado_nev"));
    // Defaults: separator 0, qualifier 2, only CheckBox1 on, and Button3 (the stop button) off
    // while no export runs.
    QVERIFY(w.separatorItems[0]->isChecked());
    QVERIFY(w.qualifierItems[2]->isChecked());
    QVERIFY(w.CheckBox1->isChecked() && !w.CheckBox2->isChecked() && !w.CheckBox3->isChecked() &&
            !w.CheckBox4->isChecked());
    QVERIFY(!w.Button3->isEnabled());

    w.separatorItems[separator]->setChecked(true);
    w.qualifierItems[qualifier]->setChecked(true);
    w.CheckBox2->setChecked(realNames);
    w.CheckBox3->setChecked(noHeader);
    // Button5 comes first, then only the listed fields are checked.
    if (!only.isEmpty()) {
        QTest::mouseClick(w.Button5, Qt::LeftButton);
        for (int i = 0; i < w.CheckListBox1->count(); ++i)
            if (only.contains(w.CheckListBox1->item(i)->text()))
                w.CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
    // The export runs within the click, so the file is complete when mouseClick returns.
    QTest::mouseClick(w.Button1, Qt::LeftButton);

    QCOMPARE(readAll(w.Edit1->text()), expected);
    // Exactly one message: the completion notice naming the file.
    QCOMPARE(messages.texts(), QStringList{w.Edit1->text() + QStringLiteral(" file kész.")});
    // After success the window stays open, stop is off again and the progress bar is back at 0.
    QVERIFY(w.isVisible());
    QVERIFY(!w.Button3->isEnabled());
    QCOMPARE(w.ProgressBar1->value(), 0);
}

void tst_Export::delimitedMemoAndBlob_data()
{
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("qualifier");
    QTest::addColumn<bool>("memos");
    QTest::addColumn<QByteArray>("expected");

    // In memo text the current separator becomes a comma (semicolon here, pipe in the next row)
    // and the usual \n and backslash escapes apply; the blob always prints as BLOB.
    QTest::newRow("memo szövege") << 0 << 2 << true
                                  << QByteArray("id;szoveg;kep;\r\n1;a,b|c\\nd \\\\ \"e\";BLOB\r\n");
    QTest::newRow("memo cső határolóval")
        << 3 << 2 << true << QByteArray("id|szoveg|kep|\r\n1|a;b,c\\nd \\\\ \"e\"|BLOB\r\n");
    // With the double-quote qualifier the memo's embedded quotes are doubled like any other field.
    QTest::newRow("memo idézőjellel") << 0 << 0 << true
                                      << QByteArray("\"id\";\"szoveg\";\"kep\";\r\n"
                                                    "\"1\";\"a,b|c\\nd \\\\ \"\"e\"\"\";\"BLOB\"\r\n");
    // With CheckBox1 off the memo is written as the BLOB placeholder as well.
    QTest::newRow("memo nélkül") << 0 << 2 << false << QByteArray("id;szoveg;kep;\r\n1;BLOB;BLOB\r\n");
}

void tst_Export::delimitedMemoAndBlob()
{
    QFETCH(int, separator);
    QFETCH(int, qualifier);
    QFETCH(bool, memos);
    QFETCH(QByteArray, expected);

    MessageRecorder messages;
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openTable(QStringLiteral("jegyzet"))),
                    m_dir.filePath(QStringLiteral("jegyzet.txt")));
    w.separatorItems[separator]->setChecked(true);
    w.qualifierItems[qualifier]->setChecked(true);
    w.CheckBox1->setChecked(memos);
    // Button1Click runs the export directly, without showing the window.
    w.Button1Click();
    QCOMPARE(readAll(w.Edit1->text()), expected);
}

void tst_Export::delimitedStopKeepsGatheredLines()
{
    MessageRecorder messages;
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openBooks(1)), m_dir.filePath(QStringLiteral("stop.csv")));
    // Real names give a header made of field names, matching the expected bytes below.
    w.CheckBox2->setChecked(true);
    w.show();
    bool enabledWhileRunning = false;
    // The handler runs inside the export loop, so the stop click lands while the export is still
    // going; it must be connected before Button1 is clicked.
    connect(w.ProgressBar1, &QProgressBar::valueChanged, &w, [&w, &enabledWhileRunning](int v) {
        // Progress reaches 1 after the first record, so exactly the header and record 1 remain in
        // the file.
        if (v == 1) {
            enabledWhileRunning = w.Button3->isEnabled();
            QTest::mouseClick(w.Button3, Qt::LeftButton);
        }
    });
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(enabledWhileRunning);
    QCOMPARE(readAll(w.Edit1->text()),
             QByteArray("sorszam;szerzo;cim;kiado_nev;ar;dat_beszerzes;polcon;\r\n"
                        "1;Kov\xE1"
                        "cs; B\xE9"
                        "la;Els\xF5\\nsor \\\\ v\xE9ge;M\xF3ra;1500,5;2020. 03. 04.;True\r\n"));
    // A stopped export still ends with the completion notice and keeps what it wrote.
    QCOMPARE(messages.texts(), QStringList{w.Edit1->text() + QStringLiteral(" file kész.")});
    QVERIFY(!w.Button3->isEnabled());
}

void tst_Export::delimitedCharactersOutsideCodePage()
{
    MessageRecorder messages;
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openTable(QStringLiteral("kulfoldi"))),
                    m_dir.filePath(QStringLiteral("kulfoldi.csv")));
    w.Button1Click();
    QCOMPARE(readAll(w.Edit1->text()), QByteArray("id;nev;\r\n1;?mega\r\n2;j\xF3\r\n3;??\r\n"));
    // One completion notice plus one warning counting the two affected values.
    QCOMPARE(messages.count(MsgKind::Info), 1);
    QCOMPARE(messages.count(MsgKind::Warning), 1);
    QVERIFY(messages.records.last().text.startsWith(QStringLiteral("2 névben vagy értékben")));
}

void tst_Export::delimitedThroughEntryKeepsCurrentItem()
{
    MessageRecorder messages;
    OpenedUrls opened;
    Engine::Table* books = openBooks(1);
    // The current record is moved to the last book so the check below shows the export restores
    // it.
    books->last();
    const QString file = m_dir.filePath(QStringLiteral("entry.csv"));
    // ExportDelimited shows its window modally, so the settings are filled in and export is
    // clicked from this callback once the window appears.
    whenShown(QStringLiteral("frm_Hatarolt"), [file](QWidget* w) {
        auto* frm = static_cast<Tfrm_Hatarolt*>(w);
        frm->Edit1->setText(file);
        // CheckBox4 asks for the finished file to be opened, which OpenedUrls records.
        frm->CheckBox4->setChecked(true);
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
    });
    // The proposed name is replaced in the callback by the path under the temporary folder.
    ExportDelimited(books, QStringLiteral("Tételek.csv"));
    // Still on record 2 (sorszam 42) after the export walked every record.
    QCOMPARE(books->recNo(), 2);
    QCOMPARE(books->value(QStringLiteral("sorszam")).toInt(), 42);
    QVERIFY(readAll(file).startsWith("sorsz\xE1m;"));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
}

void tst_Export::delimitedErrorKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // A path under folders that do not exist.
    QTest::newRow("nem létező mappa")
        << QStringLiteral("nincs/ilyen/mappa/x.csv") << QStringLiteral("mappa nem létezik");
    // Existing read-only targets, for text and for worksheet output.
    QTest::newRow("írásvédett fájl") << QStringLiteral("vedett.csv") << QStringLiteral("fájl írásvédett");
    QTest::newRow("írásvédett munkalap")
        << QStringLiteral("vedett.xlsx") << QStringLiteral("fájl írásvédett");
}

void tst_Export::delimitedErrorKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(target);
    // Targets without a slash are created beforehand, read-only, with old content.
    const bool exists = !target.contains(QLatin1Char('/'));
    if (exists) {
        QVERIFY(writeFile(path, "régi tartalom"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    }
    MessageRecorder messages;
    OpenedUrls opened;
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openBooks(1)), path);
    w.CheckBox4->setChecked(true);
    w.show();
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // Exactly one error, starting "Hiba: " and naming the row's reason.
    QCOMPARE(messages.count(MsgKind::Error), 1);
    QVERIFY2(messages.records[0].text.startsWith(QStringLiteral("Hiba: ")) &&
                 messages.records[0].text.contains(reason),
             qPrintable(messages.records[0].text));
    QVERIFY(w.isVisible());
    // Nothing is opened after a failure even though CheckBox4 is on.
    QVERIFY(opened.urls.isEmpty());
    if (exists) {
        QCOMPARE(readAll(path), QByteArray("régi tartalom"));
        // Puts the owner write bit back on the file once its old content has been checked.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    // No file whose name adds another suffix to a .csv or .xlsx target is left behind.
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral("*.csv.*"), QStringLiteral("*.xlsx.*")}, QDir::Files),
        QStringList());
}

// A device that takes only some bytes, as a full disk does.
class FullDevice : public QIODevice
{
public:
    // Opens itself write-only at once so callers can write without opening it.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    // Reads always fail; the device is only written to.
    qint64 readData(char*, qint64) override { return -1; }
    // All or nothing: a write longer than the room left fails with -1 and takes no bytes, e.g.
    // room 60 and a 70-byte write leaves the room at 60.
    qint64 writeData(const char*, qint64 len) override
    {
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

void tst_Export::writerReportsFullDevice()
{
    Engine::Table* books = openBooks(1);
    DelimitedOptions o;
    // One flag per field; all seven are chosen.
    o.chosen = QList<bool>(7, true);
    // Sixty bytes are fewer than the header and the first record need, so the result must report
    // failure with no record counted.
    FullDevice full(60);
    const DelimitedResult r = WriteDelimited(TableSource(books), o, &full);
    QVERIFY(!r.ok);
    QCOMPARE(r.records, 0);

    // A hundred bytes cannot take the page head, so the page writer must report failure too.
    FullDevice fullPage(100);
    QCOMPARE(
        WriteGridHtmlTo(&fullPage, QStringLiteral("Könyvek"), {}, TableSource(books), QDateTime(), QString())
            .ok,
        false);
}

void tst_Export::saveDialogAndProposedName()
{
    // Without a given name the proposal is File001.csv in the documents folder; a given name comes
    // back unchanged.
    QCOMPARE(ProposedExportName(QString()), DocumentsFolder() + QStringLiteral("/File001.csv"));
    QCOMPARE(ProposedExportName(QStringLiteral("Tételek.csv")), QStringLiteral("Tételek.csv"));

    MessageRecorder messages;
    FileDialogRecorder dialogs;
    const QString chosen = m_dir.filePath(QStringLiteral("valasztott"));
    // The recorder answers the save dialogs in order: first cancelled (empty), then a name without
    // extension.
    dialogs.answers = {QString(), chosen};
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openBooks(1)), QString());
    w.Edit1->clear();
    w.Button1Click(); // the dialog is cancelled: nothing happens
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY(dialogs.calls[0].save);
    // Four filter entries, the CSV one first.
    QCOMPARE(dialogs.calls[0].filter.split(QStringLiteral(";;")).size(), 4);
    QVERIFY(dialogs.calls[0].filter.startsWith(QStringLiteral("CSV állományok (*.csv)")));
    QVERIFY(messages.records.isEmpty());
    // The second answer has no extension, so .csv is appended and the export goes to that file.
    w.Button1Click(); // the chosen name gets the default extension and is exported to
    QCOMPARE(w.Edit1->text(), chosen + QStringLiteral(".csv"));
    QVERIFY(readAll(chosen + QStringLiteral(".csv")).startsWith("sorsz\xE1m;"));
}

// ---------------------------------------------------------------- spreadsheet

void tst_Export::spreadsheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << QStringLiteral("konyvek.xlsx");
    // The extension picks the worksheet writer without regard to case, so an upper-case .XLS takes
    // this path as well.
    QTest::newRow("XLS nagybetűvel") << QStringLiteral("KONYVEK.XLS");
}

void tst_Export::spreadsheet()
{
    QFETCH(QString, name);
    // The workbook is read back with unzip; without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is needed to read the workbook back (scripts/deps.sh installs it)");
    MessageRecorder messages;
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openBooks(1)), m_dir.filePath(name));
    // The text options do not apply to a worksheet.
    w.separatorItems[3]->setChecked(true);
    w.qualifierItems[0]->setChecked(true);
    w.CheckBox3->setChecked(true);
    QTest::mouseClick(w.Button5, Qt::LeftButton);
    // Fields 0, 2, 4 and 5 are sorszam, cim, ar and dat_beszerzes, giving columns A to D.
    for (int i : {0, 2, 4, 5})
        w.CheckListBox1->item(i)->setCheckState(Qt::Checked);
    w.Button1Click();
    QVERIFY2(messages.records.isEmpty(), qPrintable(messages.texts().join('\n')));

    // unzip -p prints a single archive member to standard output; the wait is capped at ten
    // seconds.
    const auto unzip = [&](const QString& part) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), w.Edit1->text(), part});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString sheet = unzip(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Three rows (titles and two records), four columns.
    QVERIFY(sheet.contains(QStringLiteral("<row r=\"3\"")));
    QVERIFY(!sheet.contains(QStringLiteral("<row r=\"4\"")));
    QVERIFY(!sheet.contains(QStringLiteral("r=\"E")));
    QVERIFY(sheet.contains(QStringLiteral("<t>sorszám</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>cim</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>ar</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>dat_beszerzes</t>")));
    QVERIFY(!sheet.contains(QStringLiteral("szerzo")));
    // Numbers are stored as values, the price with a decimal point, while the markup title is
    // XML-escaped text.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A3\"><v>42</v></c>")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C2\"><v>1500.5</v></c>")));
    QVERIFY(sheet.contains(QStringLiteral("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;")));
    QVERIFY(sheet.contains(QStringLiteral("Első")));
    // 2020-03-04 is day 43894 of the spreadsheet calendar, written with a date format.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>43894</v></c>"))
                .match(sheet)
                .hasMatch());
    const QString styles = unzip(QStringLiteral("xl/styles.xml"));
    // The title row font is bold size 10, the font is Arial and dates use the yyyy.mm.dd format.
    QVERIFY(styles.contains(QStringLiteral("<b/><sz val=\"10\"/>")));
    QVERIFY(styles.contains(QStringLiteral("<name val=\"Arial\"/>")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"yyyy.mm.dd\"")));
}

void tst_Export::spreadsheetRefusesEmptyView()
{
    MessageRecorder messages;
    const QString path = m_dir.filePath(QStringLiteral("ures.xlsx"));
    // tipus 5 matches no book, so the view is empty.
    Tfrm_Hatarolt w(std::make_unique<TableSource>(openBooks(5)), path);
    w.Button1Click();
    QCOMPARE(messages.count(MsgKind::Error), 1);
    QVERIFY(messages.records[0].text.startsWith(QStringLiteral("Hiba: Nincs egyetlen sor")));
    // The refused worksheet leaves no file behind.
    QVERIFY(!QFileInfo::exists(path));

    // The delimited export of an empty view is its header line.
    const QString csv = m_dir.filePath(QStringLiteral("ures.csv"));
    w.Edit1->setText(csv);
    // Real names give the field-name header expected below.
    w.CheckBox2->setChecked(true);
    w.Button1Click();
    QCOMPARE(readAll(csv), QByteArray("sorszam;szerzo;cim;kiado_nev;ar;dat_beszerzes;polcon;\r\n"));
}

// ---------------------------------------------------------------- HTML

namespace {

// Five grid columns, one bound to a field that does not exist; the page keeps the other four, with
// the sorszam column formatted as 00000 and a title holding <&> to test escaping.
DBGrid* makeGrid(Engine::Table* table)
{
    auto* grid = new DBGrid;
    grid->setTable(table,
                   {{QStringLiteral("sorszam"), QStringLiteral("sorszám"), 0.1, QStringLiteral("00000")},
                    {QStringLiteral("cim"), QStringLiteral("cím <&>"), 0.3, QString()},
                    {QStringLiteral("nincs_ilyen"), QStringLiteral("kötetlen"), 0.1, QString()},
                    {QStringLiteral("ar"), QStringLiteral("ár"), 0.2, QString()},
                    {QStringLiteral("szerzo"), QStringLiteral("szerző"), 0.3, QString()}});
    grid->resize(400, 200);
    // Page widths are column width over the 400-pixel grid: 40 gives 10%, 128 32%, 52 13%, 92 23%;
    // the unbound column's 30 is dropped.
    for (auto [column, width] : {std::pair{0, 40}, {1, 128}, {2, 30}, {3, 52}, {4, 92}})
        grid->setColumnWidth(column, width);
    return grid;
}

// Swaps the timestamp paragraph (yyyy.mm.dd hh:mm:ss) for DATE_LINE so pages compare byte for
// byte; the Latin-1 round trip keeps every byte unchanged.
QByteArray withoutDate(QByteArray page)
{
    static const QRegularExpression date(QStringLiteral(
        "<p><font face=\"Verdana\" size=\"1\">\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d</font></p>"));
    QString text = QString::fromLatin1(page);
    text.replace(date, QStringLiteral("DATE_LINE"));
    return text.toLatin1();
}

// The full page: the title twice, a grey header row where numeric columns are right-aligned and
// titles escaped, the rows, the "Összesen N sor." count, the date placeholder and the application
// footer.
QByteArray expectedPage(const QByteArray& title, const QByteArray& rows, int count)
{
    return "<html>\r\n\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
           "<title>" +
           title +
           "</title>\r\n"
           "<meta name=\"GENERATOR\" content=\"Ferolin Bt. Grid2Html\">\r\n"
           "</head>\r\n\r\n<body>\r\n"
           "<p><strong><font face=\"Verdana\" size=\"2\">" +
           title +
           "</font></strong></p>\r\n"
           "<p><strong><font face=\"Verdana\" size=\"1\"></font></strong></p>\r\n"
           "<div align=\"center\"><center>\r\n\r\n"
           "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"90%\">\r\n"
           "  <tr>\r\n"
           "    <td width=\"10%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong><p "
           "align=\"right\">"
           "sorsz\xE1m</strong></font></td>\r\n"
           "    <td width=\"32%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong>"
           "c\xEDm &lt;&amp;&gt;</strong></font></td>\r\n"
           "    <td width=\"13%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong><p "
           "align=\"right\">"
           "\xE1r</strong></font></td>\r\n"
           "    <td width=\"23%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong>"
           "szerz\xF5</strong></font></td>\r\n"
           "  </tr>\r\n" +
           rows +
           "</table>\r\n</center></div>\r\n\r\n"
           "<p><font face=\"Verdana\" size=\"1\">\xD6sszesen " +
           QByteArray::number(count) +
           " sor.</font></p>\r\n\r\n"
           "DATE_LINE\r\n\r\n"
           "<p><font face=\"Courier New\" size=\"1\">Vemla Lerovani - otthoni c\xE9lra</font></p>\r\n\r\n"
           "</body>\r\n</html>\r\n";
}

// One data row in column order; the sorszam and price cells are right-aligned.
QByteArray htmlRow(const QByteArray& sorszam, const QByteArray& cim, const QByteArray& ar,
                   const QByteArray& szerzo)
{
    return "  <tr>\r\n"
           "    <td width=\"10%\"><font face=\"Verdana\" size=\"1\"><p align=\"right\">" +
           sorszam +
           "</font></td>\r\n"
           "    <td width=\"32%\"><font face=\"Verdana\" size=\"1\">" +
           cim +
           "</font></td>\r\n"
           "    <td width=\"13%\"><font face=\"Verdana\" size=\"1\"><p align=\"right\">" +
           ar +
           "</font></td>\r\n"
           "    <td width=\"23%\"><font face=\"Verdana\" size=\"1\">" +
           szerzo +
           "</font></td>\r\n"
           "  </tr>\r\n";
}

} // namespace

void tst_Export::htmlPage()
{
    MessageRecorder messages;
    OpenedUrls opened;
    Engine::Table* books = openBooks(1);
    books->first();
    std::unique_ptr<DBGrid> grid(makeGrid(books));
    // The target folder does not exist yet and its name holds a space; the writer must create it.
    const QString file = m_dir.filePath(QStringLiteral("uj/html mappa/lap.htm"));
    Tfrm_Grid2Html w(grid.get(), QStringLiteral("Könyvek & <társai>"));
    QCOMPARE(w.windowTitle(), QStringLiteral("HTML export"));
    // CheckBox1, on by default, opens the written page, which OpenedUrls records.
    QVERIFY(w.CheckBox1->isChecked());
    w.show();
    w.Edit1->setText(file);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY2(messages.records.isEmpty(), qPrintable(messages.texts().join('\n')));
    // A successful export closes the window as accepted.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    // The grid's table is back on its first record.
    QCOMPARE(books->recNo(), 1);

    // Cell text is written raw except for markup characters: CRLF and the backslash stay, quotes
    // and apostrophes are not escaped, and sorszam is padded to five digits.
    const QByteArray rows = htmlRow("00001", "Els\xF5\r\nsor \\ v\xE9ge", "1500,5",
                                    "Kov\xE1"
                                    "cs; B\xE9"
                                    "la") +
                            htmlRow("00042", "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;", "0", "O\"Brien | 'Pat'");
    QCOMPARE(withoutDate(readAll(file)), expectedPage("K\xF6nyvek &amp; &lt;t\xE1rsai&gt;", rows, 2));
}

void tst_Export::htmlEmptyViewAndFolderRemembered()
{
    MessageRecorder messages;
    OpenedUrls opened;
    Engine::Table* empty = openBooks(5);
    std::unique_ptr<DBGrid> grid(makeGrid(empty));
    // The proposed name lower-cases the title; here ö became '_' and the space '-'.
    QCOMPARE(ProposedHtmlName(QStringLiteral("/x"), QStringLiteral("Könyvek")),
             QStringLiteral("/x/k_nyvek.htm"));
    QCOMPARE(ProposedHtmlName(QStringLiteral("/x"), QStringLiteral("Zene CD-k")),
             QStringLiteral("/x/zene-cd-k.htm"));

    const QString other = m_dir.filePath(QStringLiteral("masik"));
    QString proposed;
    // The first run accepts a file in a folder that does not exist yet; the proposal seen comes
    // from HtmlPath.
    whenShown(QStringLiteral("frm_Grid2Html"), [&](QWidget* w) {
        auto* frm = static_cast<Tfrm_Grid2Html*>(w);
        proposed = frm->Edit1->text();
        frm->Edit1->setText(other + QStringLiteral("/ures.htm"));
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
    });
    ExportGridToHtml(grid.get(), QStringLiteral("Könyvek"));
    QCOMPARE(proposed, m_dir.filePath(QStringLiteral("Html/k_nyvek.htm")));
    // After success HtmlPath becomes the folder of the chosen file.
    QCOMPARE(Beall.HtmlPath, other);
    // An empty view still gives the header row and "Összesen 0 sor.".
    QCOMPARE(withoutDate(readAll(other + QStringLiteral("/ures.htm"))),
             expectedPage("K\xF6nyvek", QByteArray(), 0));

    // Mégsem writes nothing and leaves the folder as it was.
    whenShown(QStringLiteral("frm_Grid2Html"), [&](QWidget* w) {
        // The proposal now builds on the folder remembered by the first run.
        auto* frm = static_cast<Tfrm_Grid2Html*>(w);
        proposed = frm->Edit1->text();
        frm->Edit1->setText(m_dir.filePath(QStringLiteral("harmadik/x.htm")));
        QTest::mouseClick(frm->Button2, Qt::LeftButton);
    });
    ExportGridToHtml(grid.get(), QStringLiteral("Zene CD-k"));
    QCOMPARE(proposed, other + QStringLiteral("/zene-cd-k.htm"));
    QCOMPARE(Beall.HtmlPath, other);
    // Cancelling creates no folder, even for the typed path.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("harmadik"))));
}

void tst_Export::htmlMail()
{
    MessageRecorder messages;
    OpenedUrls opened;
    QTemporaryDir bin;
    const QString args = m_dir.filePath(QStringLiteral("xdg-email.args"));
    // A fake mail command records the arguments it is started with.
    makeFakeCommand(bin.path(), QStringLiteral("xdg-email"), args);
    Engine::Table* books = openBooks(1);
    std::unique_ptr<DBGrid> grid(makeGrid(books));
    // The file name holds shell syntax; the absent HACKED marker below shows it reached the
    // command as a plain argument.
    const QString file = m_dir.filePath(QStringLiteral("level $(touch HACKED); x.htm"));
    {
        // PATH is overridden only for this block and restored before the later checks.
        PathOverride path(bin.path());
        Tfrm_Grid2Html w(grid.get(), QStringLiteral("Könyvek"));
        w.show();
        w.Edit1->setText(file);
        QTest::mouseClick(w.Button3, Qt::LeftButton);
        QVERIFY(w.isVisible());
        // Mailing leaves the window open and clears CheckBox1, so nothing is opened on the
        // desktop.
        QVERIFY(!w.CheckBox1->isChecked());
    }
    QVERIFY(opened.urls.isEmpty());
    QVERIFY(readAll(file).startsWith("<html>\r\n"));
    // The command gets subject, body and the page as attachment, each argument on its own line.
    QCOMPARE(QString::fromUtf8(readAll(args)),
             QStringLiteral("--subject\nHtml küldés\n--body\nHtml küldés\n--attach\n") + file +
                 QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("HACKED"))));
    QVERIFY(messages.records.isEmpty());

    QTemporaryDir nothing;
    // With only an empty folder on PATH the mail command cannot be found and SendMapiMail returns
    // -1.
    PathOverride path(nothing.path());
    QCOMPARE(SendMapiMail(QStringLiteral("a"), QStringLiteral("b"), file), -1);
}

void tst_Export::htmlErrorKeepsWindow()
{
    MessageRecorder messages;
    Engine::Table* books = openBooks(1);
    std::unique_ptr<DBGrid> grid(makeGrid(books));
    const QString file = m_dir.filePath(QStringLiteral("vedett.htm"));
    QVERIFY(writeFile(file, "régi"));
    // A read-only page with old content makes the write fail.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    Tfrm_Grid2Html w(grid.get(), QStringLiteral("Könyvek"));
    w.show();
    w.Edit1->setText(file);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(messages.count(MsgKind::Error), 1);
    QVERIFY(messages.records[0].text.startsWith(QStringLiteral("Hiba: ")));
    // The old content survives the failed export, and the window stays open.
    QCOMPARE(readAll(file), QByteArray("régi"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// ---------------------------------------------------------------- shelf labels

void tst_Export::dymoBatchLine()
{
    // Code page 852: Á B5, é 82, ó A2, á A0, ő 8B, Ű EB. Windows-1250 for the printer and the path: ő F5.
    const LabelValues v{QStringLiteral("Pince; \"A\""), QStringLiteral("Kiss Ő."),
                        QStringLiteral("Álom és\r\nvalóság Ű"), QStringLiteral("42")};
    // Printer and path are in Windows-1250, label values in code page 852; CRLF in the title
    // becomes two spaces, quotes inside values are not escaped, and fields come in the order
    // polc_nev, szerzo, cim, sorszam.
    QCOMPARE(DymoBatchLine(QStringLiteral("Címkéző"), v, QStringLiteral("/cimke/ügyfél.lwl")),
             QByteArray("printlabel /printer \"C\xEDmk\xE9z\xF5\" /tray 0 /copies 1 "
                        "/objdata \"polc_nev=Pince; \"A\"\" "
                        "/objdata \"szerzo=Kiss \x8A.\" "
                        "/objdata \"cim=\xB5lom \x82s  val\xA2s\xA0g \xEB\" "
                        "/objdata \"sorszam=42\" "
                        "\"/cimke/\xFCgyf\xE9l.lwl\"\r\n"));
    // Empty values leave the field names with nothing after '='; tray 0 and one copy are fixed.
    QCOMPARE(
        DymoBatchLine(QStringLiteral("P"), LabelValues(), QStringLiteral("/c.lwl")),
        QByteArray("printlabel /printer \"P\" /tray 0 /copies 1 /objdata \"polc_nev=\" /objdata \"szerzo=\" "
                   "/objdata \"cim=\" /objdata \"sorszam=\" \"/c.lwl\"\r\n"));
}

void tst_Export::dymoWindowPrints()
{
    // Book id 10 on shelf 1 has shell syntax in the author, so the label command must receive it
    // as plain text.
    addBook({{"az", 10},
             {"tipus", 1},
             {"sorszam", 42},
             {"szerzo", QStringLiteral("Kiss $(touch HACKED); `id`")},
             {"cim", QStringLiteral("Álom és\r\nvalóság")},
             {"polc", 1}});
    MessageRecorder messages;
    QTemporaryDir bin;
    const QString args = m_dir.filePath(QStringLiteral("printlabel.args"));
    makeFakeCommand(bin.path(), QStringLiteral("printlabel"), args);
    const QString label = m_dir.filePath(QStringLiteral("polc.lwl"));
    QVERIFY(writeFile(label, "<címke/>"));
    // The override lasts to the end of the test, covering the command started by the print click.
    PathOverride path(bin.path());
    {
        // The window loads the book by id: shelf name via polc 1, sorszam padded to eight digits,
        // title shown raw.
        Tfrm_Dymo w(10);
        QCOMPARE(w.windowTitle(), QStringLiteral("DYMO etikett nyomtatás"));
        QCOMPARE(w.lblPolc->text(), QStringLiteral("A1 polc"));
        QCOMPARE(w.lblSorszam->text(), QStringLiteral("00000042"));
        QCOMPARE(w.lblCim->text(), QStringLiteral("Álom és\r\nvalóság"));
        QVERIFY(w.Label4->text().startsWith(QStringLiteral("Az azonosító mezőben")));
        w.show();
        // A printer name not in the list is accepted as typed.
        w.ComboBox1->setEditText(QStringLiteral("Nem listázott nyomtató"));
        w.Edit2->setText(label);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QVERIFY2(messages.records.isEmpty(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // The batch file lands in the home folder with the same line DymoBatchLine builds.
    QCOMPARE(readAll(m_home + QStringLiteral("/Dymo.bat")),
             "printlabel /printer \"Nem list\xE1zott nyomtat\xF3\" /tray 0 /copies 1 "
             "/objdata \"polc_nev=A1 polc\" /objdata \"szerzo=Kiss $(touch HACKED); `id`\" "
             "/objdata \"cim=\xB5lom \x82s  val\xA2s\xA0g\" /objdata \"sorszam=42\" \"" +
                 QFile::encodeName(label) + "\"\r\n");
    // The command may finish after the dialog closes, so these checks poll while the event loop
    // runs.
    QTRY_VERIFY(QFileInfo::exists(args));
    // Arguments arrive separately and as UTF-8 text, the title's CRLF again turned into two
    // spaces.
    QTRY_COMPARE(
        QString::fromUtf8(readAll(args)),
        QStringLiteral("/printer\nNem listázott nyomtató\n/tray\n0\n/copies\n1\n/objdata\npolc_nev=A1 polc\n"
                       "/objdata\nszerzo=Kiss $(touch HACKED); `id`\n/objdata\ncim=Álom és  valóság\n"
                       "/objdata\nsorszam=42\n") +
            label + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/HACKED")));
    // The printer and label file are saved to settings after printing.
    QCOMPARE(IniReadString(QStringLiteral("Dymo"), QStringLiteral("Printer"), QString()),
             QStringLiteral("Nem listázott nyomtató"));
    QCOMPARE(IniReadString(QStringLiteral("Dymo"), QStringLiteral("UgyfFile"), QString()), label);
}

void tst_Export::dymoRefusals()
{
    MessageRecorder messages;
    // An earlier test may have left the batch file, so it is removed to make the last check
    // meaningful.
    QFile::remove(m_home + QStringLiteral("/Dymo.bat"));
    // Id 0 finds no book, so the label fields stay empty.
    Tfrm_Dymo w(0);
    w.show();
    QCOMPARE(w.lblSorszam->text(), QString());
    w.ComboBox1->setEditText(QString());
    w.Edit2->setText(m_dir.filePath(QStringLiteral("nincs.lwl")));
    // Three clicks: no printer, a missing label file, then an empty label path; each is refused
    // before anything is written.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    w.ComboBox1->setEditText(QStringLiteral("DYMO"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    w.Edit2->clear();
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("Válassz nyomtatót!"), QStringLiteral("Válassz címke file-t!"),
                          QStringLiteral("Válassz címke file-t!")}));
    // The first refusal is an error message.
    QVERIFY(messages.records[0].kind == MsgKind::Error);
    QVERIFY(w.isVisible());
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/Dymo.bat")));
}

void tst_Export::dymoWithoutPrintLabel()
{
    MessageRecorder messages;
    const QString label = m_dir.filePath(QStringLiteral("ures.lwl"));
    QVERIFY(writeFile(label, "x"));
    QTemporaryDir nothing;
    // Only an empty folder is on PATH, so the print command cannot be found.
    PathOverride path(nothing.path());
    Tfrm_Dymo w(0);
    w.show();
    w.ComboBox1->setEditText(QStringLiteral("DYMO"));
    w.Edit2->setText(label);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // One error naming printlabel follows, yet the batch file below was already written.
    QCOMPARE(messages.count(MsgKind::Error), 1);
    QVERIFY(messages.records[0].text.contains(QStringLiteral("printlabel")));
    QCOMPARE(readAll(m_home + QStringLiteral("/Dymo.bat")),
             "printlabel /printer \"DYMO\" /tray 0 /copies 1 /objdata \"polc_nev=\" /objdata \"szerzo=\" "
             "/objdata \"cim=\" /objdata \"sorszam=\" \"" +
                 QFile::encodeName(label) + "\"\r\n");
}

void tst_Export::dymoSettings()
{
    MessageRecorder messages;
    // An empty settings file keeps earlier tests' saved printer and label from prefilling the
    // window.
    QVERIFY(writeFile(m_home + QStringLiteral("/Lerovani.ini"), QByteArray()));
    const QString standard = m_home + QStringLiteral("/ugyfcimke.lwl");
    QFile::remove(standard);
    {
        Tfrm_Dymo w(0);
        // Without ugyfcimke.lwl in the home folder no label file is proposed.
        QCOMPARE(w.Edit2->text(), QString());
    }
    QVERIFY(writeFile(standard, "x"));
    whenShown(QStringLiteral("frm_Dymo"), [&](QWidget* w) {
        auto* frm = static_cast<Tfrm_Dymo*>(w);
        // Once the standard file exists it is proposed.
        QCOMPARE(frm->Edit2->text(), standard);
        frm->ComboBox1->setEditText(QStringLiteral("Másik nyomtató"));
        // Escape closes the window, yet the changed printer is saved, as the checks below show.
        QTest::keyClick(frm, Qt::Key_Escape);
    });
    // PrintShelfLabel shows the window modally; the callback above runs when it appears.
    PrintShelfLabel(0);
    QCOMPARE(IniReadString(QStringLiteral("Dymo"), QStringLiteral("Printer"), QString()),
             QStringLiteral("Másik nyomtató"));
    QCOMPARE(IniReadString(QStringLiteral("Dymo"), QStringLiteral("UgyfFile"), QString()), standard);
    {
        Tfrm_Dymo w(0);
        // A new window reads the saved printer back.
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("Másik nyomtató"));
    }
    QVERIFY(messages.records.isEmpty());
}

// QTEST_MAIN creates the application and runs the slots; the moc include supplies meta-objects for
// the Q_OBJECT classes defined in this file.
QTEST_MAIN(tst_Export)
#include "tst_export.moc"
