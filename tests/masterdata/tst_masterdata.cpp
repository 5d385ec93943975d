/*
 * Drives the master-data list windows, their editors and the chooser functions through real Qt
 * widgets, against a new SQLite catalog database for every test row. Each test seeds rows with
 * addRow and items with addItem. It then registers a whenShown callback, keyed by window object
 * name, that works on the modal window once it appears. Next it calls a chooser, which opens that
 * modal and returns only after the window closes. Values captured inside the callback are checked
 * afterwards, together with the database contents. initTestCase fixes a portable settings folder
 * and a 1280×1024 work area. init empties the settings file and opens a fresh numbered database.
 * cleanup closes leftover dialogs and the connection.
 */
#include "catalog/masterdata/choosers.h"
#include "catalog/masterdata/lookupmerge.h"
#include "catalog/masterdata/torzsadat.h"
#include "catalog/masterdata/torzseditor.h"
#include "catalog/masterdata/torzslist.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "common/folders.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"
#include "tests/support/chooseranswer.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalwatch.h"
#include "tests/support/testhome.h"
#include "tests/support/windowtitles.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

// Lets TorzsKind be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TorzsKind)

namespace {

// Key presses with any text, Hungarian letters outside Latin-1 included.
void typeText(QWidget* w, const QString& text)
{
    // Sends one key event per character instead of a whole string, so widgets see real key
    // presses. The key code is always the upper-case code point, and Shift is added only for
    // capitals. The event text carries the character itself. For example, "ő" goes as key U+0150
    // with text "ő" and no modifier, while "Ő" goes as the same key with Shift.
    for (const QChar c : text) {
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), mods);
    }
}

// Display text of a model cell. With the default column 0 this is the code for classification-code
// lists, as sharedLayout expects "A1" there, and the name for the other lists.
QString cell(DBGrid* grid, int row, int column = 0)
{
    return grid->model()->index(row, column).data().toString();
}

// Walks every row the model holds in grid order, so the tests use the result to check both
// filtering and sort order.
QStringList columnTexts(DBGrid* grid, int column = 0)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out.append(cell(grid, r, column));
    return out;
}

// Separators come out as "-", which lets the expected menu lists in sharedLayout mark them.
QStringList menuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Gives nullptr when the dialog is not a TorzsListWindow; sharedLayout checks that before using
// the window.
TorzsListWindow* asList(QDialog* d)
{
    return qobject_cast<TorzsListWindow*>(d);
}

// The public choose operation of a member; key as the caller gets it (the name for authors).
QVariant choose(TorzsKind kind, const QVariant& start, int tip, const QString& caption, QString& name)
{
    // The author chooser returns the chosen name, not a key, and writes name only when that name
    // is non-empty. A cancelled author choice therefore leaves the caller's name as it was. The
    // series, shelf and code choosers take neither group nor caption, and the code chooser starts
    // from a string code. For the other kinds, start.toInt() turns a non-numeric start into 0.
    switch (kind) {
    case TorzsKind::Szerzo: {
        const QString n = ChooseSzerzo(start.toInt(), tip, caption);
        if (!n.isEmpty())
            name = n;
        return n;
    }
    case TorzsKind::Kiado:
        return ChooseKiado(start.toInt(), tip, caption, name);
    case TorzsKind::Targykor:
        return ChooseTargykor(start.toInt(), tip, caption, name);
    case TorzsKind::Mufaj:
        return ChooseMufaj(start.toInt(), tip, caption, name);
    case TorzsKind::PrgTipus:
        return ChoosePrgtipus(start.toInt(), tip, caption, name);
    case TorzsKind::Minoseg:
        return ChooseMinoseg(start.toInt(), tip, caption, name);
    case TorzsKind::Sorozat:
        return ChooseSorozat(start.toInt(), name);
    case TorzsKind::Polc:
        return ChoosePolc(start.toInt(), name);
    case TorzsKind::Szakjel:
        return ChooseSzakjel(start.toString(), name);
    }
    // Reached only when kind holds a value outside the enumerators handled above.
    return {};
}

// From now on every chooser picks the row row. Set once a list is open, so that only the chooser
// that list opens is answered.
void chooserPicks(ModalAnswers& answers, const QString& row)
{
    // The answer names the row by what its search field holds: the name, or the code for
    // classification codes. chooserFunctions shows that an empty optional cancels instead.
    AnswerChoosers(answers,
                   [row](const ChooserOpening&, TorzsListWindow&) { return std::optional<QVariant>(row); });
}

} // namespace

// Each private slot is one Qt Test function; every helper below works on the catalog connection
// that init opens.
class TestMasterData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around every test function. For
    // data-driven tests they run around every data row, so each row gets its own database and an
    // empty settings file.
    void initTestCase();
    void init();
    void cleanup();

    // Each *_data slot fills the table that the slot of the same name reads with QFETCH, one run
    // per newRow.
    void sharedLayout_data();
    void sharedLayout();
    void startKey_data();
    void startKey();
    void doubleClickAccepts();
    void search_data();
    void search();
    void gridKeyStartsSearch_data();
    void gridKeyStartsSearch();
    void searchBoxArrowGoesToGrid();
    void multiLineEntry();
    void multiLineEntryWindow();
    void longLines_data();
    void longLines();
    void lockedSaveKeepsLines();
    void deleteAsks();
    void emptyList_data();
    void emptyList();
    void editorEditsRow();
    void editorRefusedPost_data();
    void editorRefusedPost();
    void storedBounds();
    void listWindowKeepsItsPlaceAtEveryFontSize_data();
    void listWindowKeepsItsPlaceAtEveryFontSize();
    void chooserFunctions();
    void renameCarriesToItems_data();
    void renameCarriesToItems();
    void renameIsOneTransaction();
    void merge_data();
    void merge();
    void mergeIsOneTransaction();
    void mergeTakesItemsAddedMeanwhile();
    void mergeRefusals();
    void deleteTellsUsers();

private:
    // Adds a master row and gives its key (the code for classification codes).
    QVariant addRow(TorzsKind kind, const QString& name, int tip = 0, const QString& code = QString());
    // Runs a single-value query through the catalog connection and gives it as int, with 0 passed
    // as the default. addItem also uses it to compute the next item number.
    int count(const QString& sql);
    // Adds an item that uses the row key of the member's list, its copy field holding copy.
    int addItem(const TorzsMember& m, const QVariant& key, const QString& copy);
    // The item's key and copy fields, "key|copy".
    QString itemUse(const TorzsMember& m, int az);
    // Opens the member's list on group tip, makes the row whose search field holds at current and
    // runs fn on the window.
    void inList(const TorzsMember& m, int tip, const QString& at,
                const std::function<void(TorzsListWindow*)>& fn);

    // Holds both the settings file and the numbered database folders, so nothing is written
    // outside it.
    TemporaryHome m_dir;
    // Raised by init before each run, giving folders db1, db2 and so on, so no rows carry over
    // between test rows.
    int m_dbNo = 0;
};

void TestMasterData::initTestCase()
{
    // Points QStandardPaths at its test locations, so standard paths resolved during the run are
    // not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Every path below is taken from m_dir, so it must exist first.
    QVERIFY(m_dir.isValid());
    // The settings file lives beside the "program", in the temporary folder.
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
    // IniFileName must resolve to Lerovani.ini in the temporary folder. Every IniRead/IniWrite
    // check in the tests relies on that file.
    QVERIFY(!m_dir.useAsPortableProgramFolder().isEmpty());
    QCOMPARE(IniFileName(), m_dir.filePath(QStringLiteral("Lerovani.ini")));
}

void TestMasterData::init()
{
    // Opened only to truncate it. Bounds written by one test, such as the Left of 1500 in
    // storedBounds, must not shape the windows of the next.
    QFile ini(IniFileName());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.close();
    const QString folder = m_dir.filePath(QStringLiteral("db%1").arg(++m_dbNo));
    // The schema is created in the new folder before the shared catalog connection is opened on
    // it.
    Schema::createDatabase(folder);
    Engine::Database::open(CatalogConnection(), folder);
    // Beall.FontSize is global state that several tests change (to 8, 12 or 14), so it is reset to
    // 9 for each run.
    Beall.FontSize = 9;
}

void TestMasterData::cleanup()
{
    // Closes any dialog still open. This happens when a check inside a whenShown callback failed
    // and returned before closing its window. It runs before the connection is closed.
    CloseAllModals();
    Engine::Database::close(CatalogConnection());
}

// Three ways of inserting. A classification code gets the given code as key and the name as its
// description, and tip is ignored. A partitioned table also gets the group tip. The rest get the
// name alone, so addRow(Polc, "A polc") ignores its default tip 0. The returned key is read back
// as MAX of the key field, so the newest row must hold the largest key.
QVariant TestMasterData::addRow(TorzsKind kind, const QString& name, int tip, const QString& code)
{
    const TorzsMember& m = TorzsMemberOf(kind);
    // Code rows are keyed by the code text itself, so the given code is returned rather than read
    // back.
    if (m.isSzakjel()) {
        Engine::Database::exec(CatalogConnection(),
                               QStringLiteral("INSERT INTO szakjel (szakjel, szakjel_nev) VALUES (:c, :n)"),
                               {{QStringLiteral(":c"), code}, {QStringLiteral(":n"), name}});
        return code;
    }
    if (m.partitioned)
        Engine::Database::exec(
            CatalogConnection(),
            QStringLiteral("INSERT INTO %1 (%2, tip) VALUES (:n, :t)").arg(m.table, m.nameField),
            {{QStringLiteral(":n"), name}, {QStringLiteral(":t"), tip}});
    else
        Engine::Database::exec(CatalogConnection(),
                               QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)").arg(m.table, m.nameField),
                               {{QStringLiteral(":n"), name}});
    return Engine::Database::scalar(CatalogConnection(),
                                    QStringLiteral("SELECT MAX(%1) FROM %2").arg(m.keyField, m.table));
}

int TestMasterData::count(const QString& sql)
{
    return Engine::Database::scalar(CatalogConnection(), sql, 0).toInt();
}

// The item number is the next free az, and COALESCE makes the first item in an empty konyv get 1.
// Every item gets tipus 1 and the title 'Cím'. When the member's key field and copy field are the
// same column, as for classification codes, only the key is written and copy is not used. This is
// why deleteTellsUsers can pass an empty copy.
int TestMasterData::addItem(const TorzsMember& m, const QVariant& key, const QString& copy)
{
    const int az = count(QStringLiteral("SELECT COALESCE(MAX(az), 0) + 1 FROM konyv"));
    const bool keyIsCopy = m.itemKeyField == m.itemCopyField;
    const QString sql =
        keyIsCopy ? QStringLiteral("INSERT INTO konyv (az, tipus, cim, %1) VALUES (:az, 1, 'Cím', :k)")
                        .arg(m.itemKeyField)
                  : QStringLiteral("INSERT INTO konyv (az, tipus, cim, %1, %2) VALUES (:az, 1, 'Cím', "
                                   ":k, :c)")
                        .arg(m.itemKeyField, m.itemCopyField);
    // The :c parameter is added only when the SQL contains it, since the key-only statement has no
    // such placeholder.
    QVariantMap params{{QStringLiteral(":az"), az}, {QStringLiteral(":k"), key}};
    if (!keyIsCopy)
        params.insert(QStringLiteral(":c"), copy);
    Engine::Database::exec(CatalogConnection(), sql, params);
    return az;
}

// Gives an empty string when no item has that az. For classification codes both halves come from
// the same column, so a moved item reads "Q9|Q9".
QString TestMasterData::itemUse(const TorzsMember& m, int az)
{
    QSqlQuery q = Engine::Database::exec(
        CatalogConnection(),
        QStringLiteral("SELECT %1, %2 FROM konyv WHERE az = :az").arg(m.itemKeyField, m.itemCopyField),
        {{QStringLiteral(":az"), az}});
    return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() : QString();
}

// The callback is registered before choose, because choose blocks until the list closes. ran
// catches a window that never appeared. If locate fails, the QVERIFY returns from the lambda, so
// fn does not run and the test fails there. Start -1 gives no starting row; for the code list it
// becomes the string "-1", which matches no code.
void TestMasterData::inList(const TorzsMember& m, int tip, const QString& at,
                            const std::function<void(TorzsListWindow*)>& fn)
{
    bool ran = false;
    whenShown(m.windowName(), [&](QDialog* dlg) {
        ran = true;
        TorzsListWindow* w = asList(dlg);
        QVERIFY(w->Tbl->locate(m.searchField(), at));
        fn(w);
    });
    QString name;
    // "Lista" reaches the window as its caption for kinds that take one. merge expects the same
    // caption on the chooser it opens from the list.
    choose(m.kind, -1, tip, QStringLiteral("Lista"), name);
    QVERIFY(ran);
}

// What the nine lists share, and where they differ, checked through their real windows.
void TestMasterData::sharedLayout_data()
{
    // className keeps a leading "T", and the window is found by className.mid(1); for example,
    // "Tfrm_TorzsSzerzo" gives "frm_TorzsSzerzo". design is the size the window opens at and also
    // the size stored when it closes. panelText is the expected Panel1Caption text. kereso says
    // whether the Kereső menu item and the aKeres action exist.
    QTest::addColumn<TorzsKind>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QSize>("design");
    QTest::addColumn<QString>("panelText");
    QTest::addColumn<bool>("kereso");

    // Must equal the caption passed to choose below. For kinds whose chooser takes a caption, it
    // becomes both the window title and the single column header. The series, shelf and code lists
    // have fixed titles instead.
    const QString cap = QStringLiteral("Próba felirat");
    const QStringList capCol{cap};
    QTest::newRow("szerzo") << TorzsKind::Szerzo << "Tfrm_TorzsSzerzo" << cap << capCol << QSize(405, 410)
                            << "" << true;
    // The publisher row is the one list without Kereső.
    QTest::newRow("kiado") << TorzsKind::Kiado << "Tfrm_TorzsKiado" << cap << capCol << QSize(405, 382) << ""
                           << false;
    // Only the subject list shows the caption in its panel, followed by two spaces.
    QTest::newRow("targykor") << TorzsKind::Targykor << "Tfrm_TorzsTargykor" << cap << capCol
                              << QSize(374, 378) << (cap + QStringLiteral("  ")) << true;
    QTest::newRow("mufaj") << TorzsKind::Mufaj << "Tfrm_TorzsMufaj" << cap << capCol << QSize(414, 390) << ""
                           << true;
    QTest::newRow("sorozat") << TorzsKind::Sorozat << "Tfrm_TorzsSorozat"
                             << "Sorozatok" << QStringList{"sorozat"} << QSize(376, 364) << "" << true;
    QTest::newRow("prgtipus") << TorzsKind::PrgTipus << "Tfrm_TorzsPrgTipus" << cap << capCol
                              << QSize(380, 395) << "" << true;
    QTest::newRow("polc") << TorzsKind::Polc << "Tfrm_TorzsPolc"
                          << "Polcok" << QStringList{"Polc"} << QSize(400, 368) << "" << true;
    QTest::newRow("szakjel") << TorzsKind::Szakjel << "Tfrm_TorzsSzakjel"
                             << "Szakjelek" << QStringList{"szakjel", "megnevezés"} << QSize(393, 445) << ""
                             << true;
    QTest::newRow("minoseg") << TorzsKind::Minoseg << "Tfrm_TorzsMinoseg" << cap << capCol << QSize(398, 368)
                             << "" << true;
}

void TestMasterData::sharedLayout()
{
    QFETCH(TorzsKind, kind);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(QStringList, columns);
    QFETCH(QSize, design);
    QFETCH(QString, panelText);
    QFETCH(bool, kereso);
    const TorzsMember& m = TorzsMemberOf(kind);

    // Two rows of group 3 and, for the lists with groups, one of group 4 that must stay out of sight.
    const QVariant bravo = addRow(kind, QStringLiteral("Bravó"), 3, QStringLiteral("B1"));
    // Bravó is inserted before Alfa, so Alfa can be first only if the list sorts by name or code
    // rather than by insertion order. For lists without groups, tip 3 is ignored.
    addRow(kind, QStringLiteral("Alfa"), 3, QStringLiteral("A1"));
    if (m.partitioned)
        addRow(kind, QStringLiteral("Más csoport"), 4);

    bool ran = false;
    whenShown(className.mid(1), [&](QDialog* dlg) {
        ran = true;
        TorzsListWindow* w = asList(dlg);
        QVERIFY(w);
        // Checks the concrete subclass name through the meta-object, not just the object name used
        // to find the window.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->size(), design);
        auto* grid = w->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QVERIFY(grid && edit);
        QCOMPARE(edit->width(), 121);
        QCOMPARE(grid->model()->columnCount(), columns.size());
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), columns[c]);
        // The first column is the sorted one, and its cells carry SortColumnColor() as their
        // background.
        QCOMPARE(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), SortColumnColor());
        // The width rule: the grid's width less 40, split 33 : 67 for the two columns of codes.
        const int usable = grid->width() - 40;
        // Worked example: a grid 365 wide leaves 325. The code column gets int(107.25) = 107 and
        // the name column int(217.75) = 217. Truncation can leave the two one pixel short of
        // usable.
        if (m.isSzakjel()) {
            QCOMPARE(grid->columnWidth(0), int(usable * 0.33));
            QCOMPARE(grid->columnWidth(1), int(usable * 0.67));
        } else {
            QCOMPARE(grid->columnWidth(0), usable);
        }
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Panel1Caption"))->text(), panelText);

        // Only the list's own group, in name order (codes in code order).
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0), m.isSzakjel() ? QStringLiteral("A1") : QStringLiteral("Alfa"));
        // The status panel reads "row count: current row", counting rows from 1; after the search
        // below it reads "2: 2".
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("2: 1"));

        edit->setFocus();
        // One letter is enough to move to the first match. currentName reports the name even for a
        // code row.
        typeText(edit, QStringLiteral("b"));
        QCOMPARE(edit->text(), QStringLiteral("b"));
        QCOMPARE(w->currentName(), QStringLiteral("Bravó"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("2: 2"));
        // The other group's "Más csoport" is not searched: the current row stays.
        edit->selectAll();
        typeText(edit, QStringLiteral("m"));
        QCOMPARE(w->currentName(), QStringLiteral("Bravó"));

        auto* menu = w->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        // Összevonás stands beside Sor törlése where items point to the list's rows (not authors).
        QStringList expectedMenu =
            kereso ? QStringList{"Új sor", "Szerkeszt", "Sor törlése", "-", "Kereső", "-", "Elfogad", "Bezár"}
                   : QStringList{"Új sor", "Szerkeszt", "Sor törlése", "-", "Elfogad", "Bezár"};
        // Index 3 places Összevonás right after Sor törlése and before the first separator.
        if (kind != TorzsKind::Szerzo)
            expectedMenu.insert(3, QStringLiteral("Összevonás"));
        QCOMPARE(menuTexts(menu), expectedMenu);
        QAction* elfogad = w->findChild<QAction*>(QStringLiteral("aElfogad"));
        QVERIFY(elfogad && elfogad->isVisible() && elfogad->isEnabled());

        // Ctrl+F goes to the search box, except in the publisher list, which has no Kereső.
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("aKeres")) != nullptr, kereso);
        grid->setFocus();
        // Focus changes arrive through the event loop, so the check retries until the grid holds
        // it.
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(edit->hasFocus(), kereso);
        QCOMPARE(grid->hasFocus(), !kereso);

        // Return in the grid accepts the current row, Bravó, which ends the modal and lets choose
        // return.
        QTest::keyClick(grid, Qt::Key_Return);
    });
    // Pre-filled so the check below proves the chooser overwrote it.
    QString name = QStringLiteral("régi");
    const QVariant key = choose(kind, -1, 3, QStringLiteral("Próba felirat"), name);
    QVERIFY(ran);
    QCOMPARE(name, QStringLiteral("Bravó"));
    // The author chooser gives the name, the code chooser the code, and the rest the integer key
    // that addRow returned.
    if (kind == TorzsKind::Szerzo)
        QCOMPARE(key.toString(), QStringLiteral("Bravó"));
    else if (m.isSzakjel())
        QCOMPARE(key.toString(), QStringLiteral("B1"));
    else
        QCOMPARE(key.toInt(), bravo.toInt());
    // Closing stored the bounds under the window's name.
    QCOMPARE(IniReadInt(m.windowName(), QStringLiteral("Width"), -1), design.width());
    QCOMPARE(IniReadInt(m.windowName(), QStringLiteral("Height"), -1), design.height());
}

void TestMasterData::startKey_data()
{
    QTest::addColumn<TorzsKind>("kind");
    QTest::addColumn<QString>("start"); // a row's name, or a key that is not there
    QTest::addColumn<QString>("expected");

    // Rows are inserted as Európa, Corvina, Akadémiai, so a fallback to Akadémiai shows the list
    // opens on the first row in name order. The code rows C3, B2 and A1 sort the same way.
    QTest::newRow("publisher found") << TorzsKind::Kiado << "Corvina"
                                     << "Corvina";
    // "9999" and "ZZ9" are not names in keys, so they pass through unchanged as keys that match no
    // row.
    QTest::newRow("publisher missing") << TorzsKind::Kiado << "9999"
                                       << "Akadémiai";
    // Only the publisher list has groups. This row lives in group 2 while the list opens on group
    // 1, so its key is not found there.
    QTest::newRow("publisher of another group") << TorzsKind::Kiado << "Másik csoport"
                                                << "Akadémiai";
    QTest::newRow("series found") << TorzsKind::Sorozat << "Corvina"
                                  << "Corvina";
    QTest::newRow("series missing") << TorzsKind::Sorozat << "9999"
                                    << "Akadémiai";
    QTest::newRow("code found") << TorzsKind::Szakjel << "Corvina"
                                << "Corvina";
    QTest::newRow("code missing") << TorzsKind::Szakjel << "ZZ9"
                                  << "Akadémiai";
}

void TestMasterData::startKey()
{
    QFETCH(TorzsKind, kind);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    const TorzsMember& m = TorzsMemberOf(kind);

    QHash<QString, QVariant> keys;
    keys.insert(QStringLiteral("Európa"), addRow(kind, QStringLiteral("Európa"), 1, QStringLiteral("C3")));
    keys.insert(QStringLiteral("Corvina"), addRow(kind, QStringLiteral("Corvina"), 1, QStringLiteral("B2")));
    keys.insert(QStringLiteral("Akadémiai"),
                addRow(kind, QStringLiteral("Akadémiai"), 1, QStringLiteral("A1")));
    if (m.partitioned)
        keys.insert(QStringLiteral("Másik csoport"), addRow(kind, QStringLiteral("Másik csoport"), 2));
    // keys.value(start, start) turns a known name into its row key and passes any other text
    // through as the start itself. The publisher chooser then gets 9999 from toInt; the code
    // chooser gets the string.
    const QVariant startKey = keys.value(start, start);

    QString shownName;
    whenShown(m.windowName(), [&](QDialog* dlg) {
        shownName = asList(dlg)->currentName();
        // Enter in the search box accepts.
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // The search box holds the focus as soon as the list opens.
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString name;
    // The "Kiadó" caption is ignored by the series and code choosers.
    const QVariant key = choose(kind, startKey, 1, QStringLiteral("Kiadó"), name);
    QCOMPARE(shownName, expected);
    QCOMPARE(name, expected);
    if (m.isSzakjel())
        QCOMPARE(key.toString(), keys.value(expected).toString());
    else
        QCOMPARE(key.toInt(), keys.value(expected).toInt());
}

void TestMasterData::doubleClickAccepts()
{
    addRow(TorzsKind::Polc, QStringLiteral("A polc"));
    const int second = addRow(TorzsKind::Polc, QStringLiteral("B polc")).toInt();
    whenShown(QStringLiteral("frm_TorzsPolc"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        // Targets the second row, "B polc", which is second in name order.
        const QRect r = grid->visualRect(grid->model()->index(1, 0));
        // The single click makes that row current; the double click on the same point then accepts
        // it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    });
    QString name;
    QCOMPARE(ChoosePolc(-1, name), second);
    QCOMPARE(name, QStringLiteral("B polc"));
}

void TestMasterData::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // The search ignores letter case, accented capitals included: "ÁRK" finds Árkádia.
    QTest::newRow("lower case") << "akad"
                                << "Akadémiai";
    QTest::newRow("upper case accent") << "ÁRK"
                                       << "Árkádia";
    QTest::newRow("mixed case") << "éG"
                                << "Égtáj";
    // "eu" must land on Európa and not on Égtáj, so e and é are not treated as the same letter.
    QTest::newRow("e, not é") << "eu"
                              << "Európa";
    QTest::newRow("ő") << "ő"
                       << "Őrség";
    QTest::newRow("ö") << "Ö"
                       << "Öböl";
    QTest::newRow("ű") << "ű"
                       << "Űrhajó";
    // "c" lands on Corvina, the earlier of Corvina and Cser, and "cS" reaches Cser.
    QTest::newRow("c before cs") << "c"
                                 << "Corvina";
    QTest::newRow("cs") << "cS"
                        << "Cser";
    // Both Szabadság and Szabó start with "szab"; the first of them in the list's order wins.
    QTest::newRow("first in name order") << "SZAB"
                                         << "Szabadság";
    // With no match, the row current on opening stays: the first row, Akadémiai.
    QTest::newRow("no match keeps the row") << "xyz"
                                            << "Akadémiai";
}

void TestMasterData::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Names are inserted out of order, so the first match depends on the list's sorting.
    for (const char* n : {"Szabó", "Szabadság", "Öböl", "Őrség", "Űrhajó", "Cser", "Corvina", "Égtáj",
                          "Európa", "Árkádia", "Akadémiai", "Ulpius"})
        addRow(TorzsKind::Kiado, QString::fromUtf8(n), 1);
    QString current;
    whenShown(QStringLiteral("frm_TorzsKiado"), [&](QDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        typeText(edit, typed);
        // Typed characters must reach the box exactly, Shift-made capitals included.
        QCOMPARE(edit->text(), typed);
        current = asList(dlg)->currentName();
        // Escape cancels, so ChooseKiado returns -1 and leaves name as "régi". current is captured
        // before that.
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    QString name = QStringLiteral("régi");
    QCOMPARE(ChooseKiado(-1, 1, QStringLiteral("Kiadó"), name), -1);
    QCOMPARE(name, QStringLiteral("régi"));
    QCOMPARE(current, expected);
}

void TestMasterData::gridKeyStartsSearch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("expected");

    // A letter typed in the grid goes to the search box lower-cased, with the focus and the cursor
    // moved to the end of the box.
    QTest::newRow("Ő typed") << "Ő"
                             << "ő"
                             << "Őrség";
    QTest::newRow("É typed") << "É"
                             << "é"
                             << "Égtáj";
    QTest::newRow("ű typed") << "ű"
                             << "ű"
                             << "Űrhajó";
    QTest::newRow("digit") << "4"
                           << "4"
                           << "4 évszak";
    // "+" is not carried to the search box. The box stays empty and unfocused, and the current row
    // stays the first one, "4 évszak".
    QTest::newRow("plus is left to the grid") << "+"
                                              << ""
                                              << "4 évszak";
}

void TestMasterData::gridKeyStartsSearch()
{
    QFETCH(QString, key);
    QFETCH(QString, searchText);
    QFETCH(QString, expected);
    for (const char* n : {"Őrség", "Öböl", "Égtáj", "Európa", "Űrhajó", "4 évszak"})
        addRow(TorzsKind::Mufaj, QString::fromUtf8(n), 2);
    QString current;
    QString text;
    bool searchFocused = false;
    whenShown(QStringLiteral("frm_TorzsMufaj"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // Types into the grid, not into the box, to test the hand-over from grid to search box.
        typeText(grid, key);
        text = edit->text();
        searchFocused = edit->hasFocus();
        // The cursor is after the carried text, so further typing extends it.
        QCOMPARE(edit->cursorPosition(), text.size());
        current = asList(dlg)->currentName();
        // Rejecting closes the list without accepting a row.
        dlg->reject();
    });
    QString name;
    ChooseMufaj(-1, 2, QStringLiteral("Műfaj"), name);
    QCOMPARE(text, searchText);
    // The focus moves to the search box exactly when a character was carried over.
    QCOMPARE(searchFocused, !searchText.isEmpty());
    QCOMPARE(current, expected);
}

void TestMasterData::searchBoxArrowGoesToGrid()
{
    for (const char* n : {"Első", "Második", "Harmadik"})
        addRow(TorzsKind::Minoseg, QString::fromUtf8(n), 1);
    whenShown(QStringLiteral("frm_TorzsMinoseg"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // The search box has the focus on opening, so typing goes straight into it.
        QTRY_VERIFY(edit->hasFocus());
        typeText(edit, QStringLiteral("h"));
        QCOMPARE(asList(dlg)->currentName(), QStringLiteral("Harmadik"));
        // The key takes the focus to the grid but does not move its row.
        QTest::keyClick(edit, Qt::Key_Down);
        QVERIFY(grid->hasFocus());
        QCOMPARE(asList(dlg)->currentName(), QStringLiteral("Harmadik"));
        dlg->reject();
    });
    QString name;
    ChooseMinoseg(-1, 1, QStringLiteral("Minőség"), name);
}

// Six lines typed into "Törzsadatok hozzáadása", one of them empty, add five rows of the list's group.
void TestMasterData::multiLineEntry()
{
    // Dió is in group 5 and shows in the list; Mák is in group 6 and must stay out of it.
    addRow(TorzsKind::Targykor, QStringLiteral("Dió"), 5);
    addRow(TorzsKind::Targykor, QStringLiteral("Mák"), 6);
    QStringList shown;
    whenShown(QStringLiteral("frm_TorzsTargykor"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        // The entry window is modal too, so its callback is registered before the Insert key that
        // opens it.
        whenShown(QStringLiteral("frm_Torzsadat"), [&](QDialog* entry) {
            auto* memo = entry->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            QVERIFY(memo);
            // The empty third line must not make a row.
            const QStringList lines{"Zene", "Alma", "", "Körte", "Banán", "Csiga"};
            for (int i = 0; i < lines.size(); ++i) {
                // Return between lines adds a new line in the memo.
                if (i > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                typeText(memo, lines[i]);
            }
            QVERIFY(entry->isVisible()); // Enter made new lines, it did not close the window
            QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        // Insert in the grid opens the multi-line entry window. The grid is read after it closes.
        QTest::keyClick(grid, Qt::Key_Insert);
        // Reads the grid after the save: the five new rows plus Dió, in name order.
        shown = columnTexts(grid);
        dlg->reject();
    });
    QString name;
    ChooseTargykor(-1, 5, QStringLiteral("Tárgykör"), name);
    QCOMPARE(shown, (QStringList{"Alma", "Banán", "Csiga", "Dió", "Körte", "Zene"}));
    // Six rows in group 5 means the five new rows took the list's group. Seven in all means the
    // empty line added nothing.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM targykor WHERE tip = 5")), 6);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM targykor")), 7);
}

void TestMasterData::multiLineEntryWindow()
{
    // The memo's point size follows Beall.FontSize, 12 here.
    Beall.FontSize = 12;
    bool ran = false;
    whenShown(QStringLiteral("frm_Torzsadat"), [&](QDialog* entry) {
        ran = true;
        QCOMPARE(entry->windowTitle(), QStringLiteral("Törzsadatok hozzáadása"));
        auto* memo = entry->findChild<LineNumberEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(memo->font().pointSize(), 12);
        QVERIFY(memo->lineNumberArea()->isVisible());
        QVERIFY(memo->lineNumberArea()->width() > 0);
        // The text area starts right where the line-number gutter ends.
        QCOMPARE(memo->viewport()->x(), memo->lineNumberArea()->x() + memo->lineNumberArea()->width());
        const int narrow = memo->lineNumberAreaWidth();
        // 120 Returns give 121 lines. The gutter must widen for three-digit numbers.
        for (int i = 0; i < 120; ++i)
            QTest::keyClick(memo, Qt::Key_Return);
        QVERIFY(memo->lineNumberAreaWidth() > narrow); // room for three digits
        typeText(memo, QStringLiteral("x"));
        // One extra selection marks the current line, block 120 where "x" was typed, with the
        // background colour checked below.
        const QList<QTextEdit::ExtraSelection> sel = memo->extraSelections();
        QCOMPARE(sel.size(), 1);
        QCOMPARE(sel.first().format.background().color(), QColor(255, 255, 204));
        QCOMPARE(sel.first().cursor.blockNumber(), 120);
        // Escape closes the entry window.
        QTest::keyClick(memo, Qt::Key_Escape);
        QVERIFY(!entry->isVisible());
    });
    // Called directly, without a list window. AskMasterLines gives an empty string when the window
    // is closed with Escape.
    QCOMPARE(AskMasterLines(), QString());
    QVERIFY(ran);
    // Closing stored the window's left edge under frm_Torzsadat.
    QCOMPARE(IniReadInt(QStringLiteral("frm_Torzsadat"), QStringLiteral("Left"), -1), 10);
}

void TestMasterData::longLines_data()
{
    // answers feeds the yes/no boxes. typedEachTime is the text put in the entry window at each
    // opening. stored is the shelf names afterwards, in name order.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("typedEachTime");
    QTest::addColumn<QStringList>("stored");

    const QString longLine = QStringLiteral("Harmadik emelet, bal oldali szekrény"); // 36 characters
    const QString fixed = QStringLiteral("Harmadik emelet, bal");
    // Yes keeps the long line cut to 25 characters, "Harmadik emelet, bal olda". It sorts before
    // "Lenti".
    QTest::newRow("cut on yes") << QList<bool>{true} << QStringList{"Lenti\n" + longLine}
                                << QStringList{longLine.left(25), "Lenti"};
    // No brings the window back with the typed text. The second opening then gets a 20-character
    // line, and both lines are saved.
    QTest::newRow("no gives the text back")
        << QList<bool>{false} << QStringList{"Lenti\n" + longLine, "Lenti\n" + fixed}
        << QStringList{fixed, "Lenti"};
    // The second opening is answered with an empty text, after which no shelf is saved at all.
    QTest::newRow("no, then Mégsem") << QList<bool>{false} << QStringList{"Lenti\n" + longLine, ""}
                                     << QStringList{};
}

void TestMasterData::longLines()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, typedEachTime);
    QFETCH(QStringList, stored);

    MessageRecorder rec;
    rec.answers = answers;
    QStringList initialTexts;
    ModalAnswers lines;
    // Every opening of the entry window records the text it opened with and answers with the entry
    // of typedEachTime for that opening. value() gives an empty string past the end.
    lines.on(QStringLiteral("frm_Torzsadat"), [&](QDialog& d) {
        return AnswerTextWindow(
            d, QStringLiteral("Memo1"), QStringLiteral("btnOK"), [&](const QString& initial) {
                initialTexts.append(initial);
                return std::optional<QString>(typedEachTime.value(initialTexts.size() - 1));
            });
    });
    whenShown(QStringLiteral("frm_TorzsPolc"), [&](QDialog* dlg) {
        QTest::keyClick(dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1")), Qt::Key_Insert);
        dlg->reject();
    });
    QString name;
    ChoosePolc(-1, name);

    // Only the first text holds a line over 25 characters, so exactly one question is asked in
    // every row.
    QCOMPARE(rec.count(MsgKind::Confirm), 1);
    QVERIFY(rec.records.first().text.startsWith(QStringLiteral("1 sor hosszabb 25 karakternél")));
    QCOMPARE(initialTexts.size(), typedEachTime.size());
    if (initialTexts.size() > 1)
        QCOMPARE(initialTexts[1], typedEachTime[0]); // what was typed comes back to be corrected
    QStringList names;
    QSqlQuery q = Engine::Database::exec(CatalogConnection(),
                                         QStringLiteral("SELECT polc_nev FROM polc ORDER BY polc_nev"));
    while (q.next())
        names.append(q.value(0).toString());
    QCOMPARE(names, stored);
}

// Another program holds the database: the lines stay in the open window until the save goes through.
void TestMasterData::lockedSaveKeepsLines()
{
    const QString holder = QStringLiteral("holder");
    {
        // A second connection, named holder, on the same SQLite file. The block lets the local
        // QSqlDatabase copy go before removeDatabase, which Qt expects to find no copies in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        db.setDatabaseName(Engine::Database::filePath(Engine::Database::folder(CatalogConnection())));
        QVERIFY(db.open());
    }
    // A 50 ms busy timeout makes the catalog's write give up quickly while holder keeps the lock.
    QSqlQuery(Engine::Database::handle(CatalogConnection())).exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    // BEGIN IMMEDIATE takes the write lock on holder, so the first save must fail.
    QVERIFY(QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("BEGIN IMMEDIATE")));

    MessageRecorder rec;
    bool stayedOpen = false;
    QString kept;
    const QString typed = QStringLiteral("Lenti\nFenti\nKözépső");
    whenShown(QStringLiteral("frm_TorzsPolc"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        whenShown(QStringLiteral("frm_Torzsadat"), [&](QDialog* entry) {
            auto* memo = entry->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            const QStringList lines = typed.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                typeText(memo, lines[i]);
            }
            auto* ok = entry->findChild<QPushButton*>(QStringLiteral("btnOK"));
            // This OK runs while the lock is held. The save fails, one error is shown, and the
            // window stays with the text.
            QTest::mouseClick(ok, Qt::LeftButton);
            stayedOpen = entry->isVisible();
            kept = memo->toPlainText();
            // Releasing the lock lets the second OK save the same lines.
            QVERIFY(QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("ROLLBACK")));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        dlg->reject();
    });
    QString name;
    ChoosePolc(-1, name);
    // Runs after choose has returned, when no query on holder is still in use.
    QSqlDatabase::removeDatabase(holder);

    QVERIFY(stayedOpen);
    QCOMPARE(kept, typed);
    QCOMPARE(rec.count(MsgKind::Error), 1);
    // Three rows means the lines were saved once, by the second OK, with nothing left from the
    // failed attempt.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM polc")), 3);
}

void TestMasterData::deleteAsks()
{
    addRow(TorzsKind::Sorozat, QStringLiteral("Első"));
    addRow(TorzsKind::Sorozat, QStringLiteral("Második"));
    MessageRecorder rec;
    // The first question is answered No and the second Yes.
    rec.answers = {false, true};
    whenShown(QStringLiteral("frm_TorzsSorozat"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        // Ctrl+Delete asks first; the No leaves both rows.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(grid->model()->rowCount(), 2);
        // From the search box too: Ctrl+Delete is the command there, not the editing key.
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        edit->setFocus();
        // The Yes deletes the current row, Első, first in name order, leaving Második.
        QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(columnTexts(grid), QStringList{"Második"});
        dlg->reject();
    });
    QString name;
    ChooseSorozat(-1, name);
    QCOMPARE(rec.count(MsgKind::Confirm), 2);
    QCOMPARE(rec.records[0].text, QStringLiteral("Valóban töröljem a sort?"));
    QCOMPARE(rec.records[0].caption, QStringLiteral("Megerősítés"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sorozat")), 1);
}

void TestMasterData::emptyList_data()
{
    QTest::addColumn<TorzsKind>("kind");
    QTest::newRow("publisher") << TorzsKind::Kiado;
    QTest::newRow("author") << TorzsKind::Szerzo;
    QTest::newRow("code") << TorzsKind::Szakjel;
}

// Szerkeszt and Sor törlése do nothing on an empty list; Elfogad gives key 0 and an empty name.
void TestMasterData::emptyList()
{
    QFETCH(TorzsKind, kind);
    const TorzsMember& m = TorzsMemberOf(kind);
    // The row of group 7 leaves the group-1 list empty while the table is not. For the code list
    // the table itself is empty.
    if (m.partitioned)
        addRow(kind, QStringLiteral("Más csoport"), 7);

    MessageRecorder rec;
    bool editorShown = false;
    bool accepted = false;
    whenShown(m.windowName(), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        QCOMPARE(grid->model()->rowCount(), 0);
        // A second watch, given 300 and false, only records whether the editor window appears.
        whenShown(
            m.editorWindowName(), [&](QDialog*) { editorShown = true; }, 300, false);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // Waits longer than the 300 given to that watch, so a late editor would still be noticed.
        QTest::qWait(400);
        // Return accepts even with no row.
        QTest::keyClick(grid, Qt::Key_Return);
        accepted = dlg->result() == QDialog::Accepted;
    });
    QString name = QStringLiteral("régi");
    const QVariant key = choose(kind, -1, 1, QStringLiteral("Lista"), name);
    QVERIFY(accepted);
    // The publisher chooser gives key 0; the author and code choosers give an empty string.
    if (kind == TorzsKind::Kiado)
        QCOMPARE(key.toInt(), 0);
    else
        QCOMPARE(key.toString(), QString());
    // The author chooser writes name only for a non-empty result, so "régi" stays there.
    if (kind != TorzsKind::Szerzo)
        QCOMPARE(name, QString());
    QVERIFY(!editorShown);
    // No box at all, so Ctrl+Delete on an empty list does not even ask.
    QCOMPARE(rec.records.size(), 0);
    // Only the row of the other group is left, and the code table stays empty.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m.table)), m.isSzakjel() ? 0 : 1);
}

void TestMasterData::editorEditsRow()
{
    addRow(TorzsKind::Kiado, QStringLiteral("Európa"), 1);
    addRow(TorzsKind::Kiado, QStringLiteral("Gondolat"), 1);
    QString caption, label;
    whenShown(QStringLiteral("frm_TorzsKiado"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        // Mégsem leaves the row as it was.
        whenShown(QStringLiteral("frm_TorzsKiado_Szerkeszt"), [&](QDialog* ed) {
            // The editor opens on the current row, Európa, first in name order.
            auto* field = ed->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
            QCOMPARE(field->text(), QStringLiteral("Európa"));
            field->selectAll();
            typeText(field, QStringLiteral("Elveszett"));
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("btnMegsem")), Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(columnTexts(grid), (QStringList{"Európa", "Gondolat"}));
        // Mégsem must also take the table out of its editing state.
        QVERIFY(!asList(dlg)->Tbl->isEditing());
        // The list window is made active again before the next key reaches its grid.
        activate(dlg);

        whenShown(QStringLiteral("frm_TorzsKiado_Szerkeszt"), [&](QDialog* ed) {
            caption = ed->windowTitle();
            label = ed->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            auto* field = ed->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
            // The name field accepts at most 50 characters.
            QCOMPARE(field->maxLength(), 50);
            field->selectAll();
            typeText(field, QStringLiteral("Helikon"));
            QTest::keyClick(field, Qt::Key_Return); // to OK
            QVERIFY(ed->findChild<QPushButton*>(QStringLiteral("btnOK"))->hasFocus());
            // Return on the focused OK button saves.
            QTest::keyClick(ed->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::Key_Return);
        });
        QTest::keyClick(grid, Qt::Key_F2);
        // After the save the grid is sorted again, Helikon now after Gondolat, and the current row
        // follows the edited one.
        QCOMPARE(columnTexts(grid), (QStringList{"Gondolat", "Helikon"}));
        QCOMPARE(asList(dlg)->currentName(), QStringLiteral("Helikon"));
        dlg->reject();
    });
    QString name;
    // The caption passed to the chooser becomes the editor's title and the label of its field.
    ChooseKiado(-1, 1, QStringLiteral("Hanglemezkiadó"), name);
    QCOMPARE(caption, QStringLiteral("Hanglemezkiadó"));
    QCOMPARE(label, QStringLiteral("Hanglemezkiadó"));
    // The edited row keeps group 1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kiado WHERE kiado_nev = 'Helikon' AND tip = 1")), 1);
}

void TestMasterData::editorRefusedPost_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    // A1 already exists. An empty reason means only that the detail line is non-empty is checked,
    // not its text.
    QTest::newRow("code already there") << "A1"
                                        << "";
    QTest::newRow("no code") << ""
                             << "A szakjel megadása kötelező.";
}

// A refused save keeps the editor open with what was typed; it can then be corrected.
void TestMasterData::editorRefusedPost()
{
    QFETCH(QString, code);
    QFETCH(QString, reason);
    // The existing A1 row that the first data row collides with.
    addRow(TorzsKind::Szakjel, QStringLiteral("Általános"), 0, QStringLiteral("A1"));
    MessageRecorder rec;
    bool stayedOpen = false;
    bool stillInserting = false;
    QString typedName;
    QString caption;
    whenShown(QStringLiteral("frm_TorzsSzakjel"), [&](QDialog* dlg) {
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        whenShown(QStringLiteral("frm_TorzsSzakjel_Szerkeszt"), [&](QDialog* ed) {
            caption = ed->windowTitle();
            auto* codeEdit = ed->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
            auto* nameEdit = ed->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
            QVERIFY(codeEdit->font().bold());
            QCOMPARE(codeEdit->maxLength(), 10);
            codeEdit->setFocus();
            // In the "no code" row this types nothing, leaving the code empty.
            typeText(codeEdit, code);
            nameEdit->setFocus();
            typeText(nameEdit, QStringLiteral("Művészet"));
            auto* ok = ed->findChild<QPushButton*>(QStringLiteral("btnOK"));
            // The first OK is refused, but the editor stays open.
            QTest::mouseClick(ok, Qt::LeftButton);
            stayedOpen = ed->isVisible();
            // The table is still inserting the new row, so the correction below saves that same
            // row.
            stillInserting = asList(dlg)->Tbl->state() == Engine::Table::State::Insert;
            typedName = nameEdit->text();
            // After the refusal, the focus is back on the code field.
            QVERIFY(codeEdit->hasFocus());
            QCOMPARE(codeEdit->text(), code);
            codeEdit->selectAll();
            // Replaces the refused code with M7; the second OK saves it.
            typeText(codeEdit, QStringLiteral("M7"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(columnTexts(grid), (QStringList{"A1", "M7"}));
        // For a code row, currentName gives the description.
        QCOMPARE(asList(dlg)->currentName(), QStringLiteral("Művészet"));
        dlg->reject();
    });
    QString description;
    // An empty start code makes the list open on its first row.
    ChooseSzakjel(QString(), description);
    QCOMPARE(caption, QStringLiteral("Szakjel szerkesztés"));
    QVERIFY(stayedOpen);
    QVERIFY(stillInserting);
    QCOMPARE(typedName, QStringLiteral("Művészet"));
    QCOMPARE(rec.count(MsgKind::Error), 1);
    const QString msg = rec.records.first().text;
    QVERIFY2(msg.startsWith(QStringLiteral("Hiányos, vagy hibás adatmegadás\n")), qPrintable(msg));
    // section(…, 1) takes everything after the first newline, the reason given under the fixed
    // first line.
    const QString detail = msg.section(QLatin1Char('\n'), 1);
    QVERIFY(!detail.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(detail, reason);
    // Two rows, A1 and M7: the refused attempt added nothing.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM szakjel")), 2);
}

void TestMasterData::storedBounds()
{
    IniWriteInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Left"), 1500);
    IniWriteInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Top"), 40);
    IniWriteInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Width"), 500);
    IniWriteInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Height"), 450);
    // The search box font follows Beall.FontSize, 14 here.
    Beall.FontSize = 14;
    QRect geometry;
    int editFont = 0;
    int gridWidth = 0, columnWidth = 0;
    whenShown(QStringLiteral("frm_TorzsSorozat"), [&](QDialog* dlg) {
        geometry = QRect(dlg->pos(), dlg->size());
        editFont = dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"))->font().pointSize();
        // A resize after opening; QTRY_COMPARE waits for it to take effect.
        dlg->resize(600, 500);
        auto* grid = dlg->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        QTRY_COMPARE(dlg->width(), 600);
        gridWidth = grid->width();
        // The single column again fills the grid's width less 40 after the resize.
        columnWidth = grid->columnWidth(0);
        dlg->reject();
    });
    QString name;
    ChooseSorozat(-1, name);
    // The work area set in initTestCase is 1280 wide, so a stored Left of 1500 lies outside it.
    QCOMPARE(geometry, QRect(0, 40, 500, 450)); // a left edge beyond the work area comes back to 0
    QCOMPARE(editFont, 14);
    QCOMPARE(columnWidth, gridWidth - 40);
    // Closing stores the size the window had, not the size it opened with.
    QCOMPARE(IniReadInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Width"), -1), 600);
    QCOMPARE(IniReadInt(QStringLiteral("frm_TorzsSorozat"), QStringLiteral("Height"), -1), 500);
}

void TestMasterData::listWindowKeepsItsPlaceAtEveryFontSize_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::newRow("8") << 8;
    QTest::newRow("9") << 9;
    QTest::newRow("12") << 12;
}

void TestMasterData::listWindowKeepsItsPlaceAtEveryFontSize()
{
    QFETCH(int, fontSize);
    Beall.FontSize = fontSize;
    // The same stored place is used for every font size.
    IniWriteInt(QStringLiteral("frm_TorzsPolc"), QStringLiteral("Left"), 10);
    IniWriteInt(QStringLiteral("frm_TorzsPolc"), QStringLiteral("Top"), 10);
    // Collects window-title mismatches during the runs; none may be found.
    WindowTitleWatcher titles;
    // Three open-and-close cycles: each close stores the place again, and the window must not
    // drift.
    for (int run = 0; run < 3; ++run) {
        QPoint frame;
        bool closeShown = false;
        whenShown(QStringLiteral("frm_TorzsPolc"), [&](QDialog* dlg) {
            // Waits until the frame has been placed away from the origin before reading it.
            QTRY_VERIFY(dlg->frameGeometry().topLeft() != QPoint());
            frame = dlg->frameGeometry().topLeft();
            auto* bar = dlg->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
            QAction* bezar = dlg->findChild<QAction*>(QStringLiteral("aBezar"));
            // The Bezár button must be visible on the toolbar at this font size.
            closeShown =
                bar && bezar && bar->widgetForAction(bezar) && bar->widgetForAction(bezar)->isVisible();
            dlg->reject();
        });
        QString name;
        ChoosePolc(-1, name);
        // The frame's top-left corner, not the client area, matches the stored 10, 10.
        QCOMPARE(frame, QPoint(10, 10));
        QVERIFY(closeShown);
        QCOMPARE(IniReadInt(QStringLiteral("frm_TorzsPolc"), QStringLiteral("Left"), -1), 10);
        QCOMPARE(IniReadInt(QStringLiteral("frm_TorzsPolc"), QStringLiteral("Top"), -1), 10);
    }
    QCOMPARE(titles.mismatches(), QStringList());
}

void TestMasterData::chooserFunctions()
{
    const QVariant start = addRow(TorzsKind::Kiado, QStringLiteral("Kezdő"), 2);
    const QVariant chosen = addRow(TorzsKind::Kiado, QStringLiteral("Válasz"), 2);
    // An author with the same name as the publisher row. The publisher answer must still come from
    // the kiado table.
    addRow(TorzsKind::Szerzo, QStringLiteral("Válasz"), 1);
    addRow(TorzsKind::Szakjel, QStringLiteral("Kezdő"), 0, QStringLiteral("K1"));
    addRow(TorzsKind::Szakjel, QStringLiteral("Zene"), 0, QStringLiteral("Z9"));
    const QVariant shelf = addRow(TorzsKind::Polc, QStringLiteral("Negyedik"));
    addRow(TorzsKind::Polc, QStringLiteral("Ötödik"));

    QList<ChooserOpening> calls;
    // Captured by reference, so changing it between calls changes the answer for the next chooser.
    std::optional<QVariant> answer = QStringLiteral("Válasz");
    ModalAnswers choosers;
    // Answers every chooser opening and records what the chooser was opened with.
    AnswerChoosers(choosers, [&](const ChooserOpening& opening, TorzsListWindow&) {
        calls.append(opening);
        return answer;
    });
    QString name = QStringLiteral("régi");
    // Picking "Válasz" gives that publisher's key and name, and the caption, group and start reach
    // the opening.
    QCOMPARE(ChooseKiado(start.toInt(), 2, QStringLiteral("Kiadó"), name), chosen.toInt());
    QCOMPARE(name, QStringLiteral("Válasz"));
    QCOMPARE(ChooseSzerzo(-1, 1, QStringLiteral("Szerző")), QStringLiteral("Válasz"));
    answer = QStringLiteral("Z9");
    QString description;
    // The code chooser gives the code and fills in the description.
    QCOMPARE(ChooseSzakjel(QStringLiteral("K1"), description), QStringLiteral("Z9"));
    QCOMPARE(description, QStringLiteral("Zene"));
    // An empty answer cancels. The shelf chooser then gives -1 and leaves name alone.
    answer.reset();
    name = QStringLiteral("régi");
    QCOMPARE(ChoosePolc(shelf.toInt(), name), -1);
    QCOMPARE(name, QStringLiteral("régi"));

    // Four openings in call order. Choosers without groups report tip -1, and the start value
    // comes through as given.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0].table, QStringLiteral("kiado"));
    QCOMPARE(calls[0].current, start);
    QCOMPARE(calls[0].tip, 2);
    QCOMPARE(calls[0].caption, QStringLiteral("Kiadó"));
    QCOMPARE(calls[1].table, QStringLiteral("szerzo"));
    QCOMPARE(calls[2].table, QStringLiteral("szakjel"));
    QCOMPARE(calls[2].current, QVariant(QStringLiteral("K1")));
    QCOMPARE(calls[2].tip, -1);
    QCOMPARE(calls[3].table, QStringLiteral("polc"));
    QCOMPARE(calls[3].current, shelf);
    QCOMPARE(calls[3].tip, -1);

    ModalAnswers lines;
    // The answer appends "sor" to the text the window opens with. The result "sor" shows that
    // AskMasterLines opens it empty and returns the memo's text at OK.
    lines.on(QStringLiteral("frm_Torzsadat"), [](QDialog& d) {
        return AnswerTextWindow(
            d, QStringLiteral("Memo1"), QStringLiteral("btnOK"),
            [](const QString& initial) { return std::optional<QString>(initial + QStringLiteral("sor")); });
    });
    QCOMPARE(AskMasterLines(), QStringLiteral("sor"));
}

void TestMasterData::renameCarriesToItems_data()
{
    QTest::addColumn<TorzsKind>("kind");
    // field is the editor control to change. withItems adds two items using the row and one using
    // another row. answer replies to the question. itemsAfter is the copy the two items should
    // hold afterwards.
    QTest::addColumn<QString>("field"); // the editor's field that is changed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withItems");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question"); // empty: none is asked
    QTest::addColumn<QString>("itemsAfter");

    // Two items use the name, hence the "2" in the question.
    const QString asks = QStringLiteral("2 tétel használja ezt a nevet. Frissítsem a tételekben is?");
    QTest::newRow("publisher, yes") << TorzsKind::Kiado << "DBEdit1"
                                    << "Új név" << true << true << asks << "Új név";
    // No still renames the row but leaves the items' copies as they were.
    QTest::newRow("publisher, no keeps the copies") << TorzsKind::Kiado << "DBEdit1"
                                                    << "Új név" << true << false << asks << "Régi";
    QTest::newRow("shelf, yes") << TorzsKind::Polc << "DBEdit1"
                                << "Felső polc" << true << true << asks << "Felső polc";
    QTest::newRow("quality, yes") << TorzsKind::Minoseg << "DBEdit1"
                                  << "Karcos" << true << true << asks << "Karcos";
    // A change of letter case alone still counts as a rename and asks.
    QTest::newRow("letter case alone is a change") << TorzsKind::Mufaj << "DBEdit1"
                                                   << "RÉGI" << true << true << asks << "RÉGI";
    // Nothing uses the row, so no question is asked. The test returns before itemsAfter is read.
    QTest::newRow("unused publisher asks nothing") << TorzsKind::Kiado << "DBEdit1"
                                                   << "Új név" << false << true << ""
                                                   << "";
    // A classification code is its own copy in the items, so changing it moves the items to the
    // new code.
    QTest::newRow("code moves its items")
        << TorzsKind::Szakjel << "DBEdit1"
        << "Q9" << true << true
        << QStringLiteral("2 tétel használja ezt a szakjelet. Frissítsem a tételekben is?") << "Q9";
    // The description of a code is not copied into items: no question, and the items keep R1.
    QTest::newRow("code description asks nothing") << TorzsKind::Szakjel << "DBEdit2"
                                                   << "Új leírás" << true << true << ""
                                                   << "R1";
    // Author names are not linked to items here, so no question is asked.
    QTest::newRow("authors are free text") << TorzsKind::Szerzo << "DBEdit1"
                                           << "Új név" << false << true << ""
                                           << "";
}

// A name that items copy changes: the items follow when the user says so, in the save of the row.
void TestMasterData::renameCarriesToItems()
{
    QFETCH(TorzsKind, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, withItems);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, itemsAfter);
    const TorzsMember& m = TorzsMemberOf(kind);

    const QVariant old = addRow(kind, QStringLiteral("Régi"), 1, QStringLiteral("R1"));
    const QVariant other = addRow(kind, QStringLiteral("Másik"), 1, QStringLiteral("M1"));
    // The text the items hold: the code for classification codes, the name otherwise.
    const QString oldCopy = m.isSzakjel() ? QStringLiteral("R1") : QStringLiteral("Régi");
    QList<int> users;
    int bystander = 0;
    if (withItems) {
        // Two items use the row being renamed. The third, on the other row, must not be touched.
        users = {addItem(m, old, oldCopy), addItem(m, old, oldCopy)};
        bystander = addItem(m, other, m.isSzakjel() ? QStringLiteral("M1") : QStringLiteral("Másik"));
    }
    const QString bystanderBefore = withItems ? itemUse(m, bystander) : QString();

    MessageRecorder rec;
    rec.answers = {answer};
    // Opens the list on group 1 with the renamed row current, so F2 edits that row.
    inList(m, 1, m.isSzakjel() ? QStringLiteral("R1") : QStringLiteral("Régi"), [&](TorzsListWindow* w) {
        whenShown(m.editorWindowName(), [&](QDialog* ed) {
            auto* edit = ed->findChild<QLineEdit*>(field);
            edit->setFocus();
            edit->selectAll();
            typeText(edit, typed);
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::keyClick(w->findChild<DBGrid*>(QStringLiteral("DBGrid1")), Qt::Key_F2);
        // The save must leave the table out of its editing state.
        QVERIFY(!w->Tbl->isEditing());
    });

    QCOMPARE(rec.count(MsgKind::Error), 0);
    QCOMPARE(rec.count(MsgKind::Confirm), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(rec.records[0].text, question);
        QCOMPARE(rec.records[0].caption, QStringLiteral("Megerősítés"));
    }
    // The row is renamed whatever the answer.
    const QString stored = m.isSzakjel() && field == QLatin1String("DBEdit1") ? m.keyField : m.nameField;
    // Exactly one row now holds the typed value in the stored column: the code column when a code
    // itself was changed, otherwise the name column.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(m.table, stored, typed)), 1);
    if (!withItems)
        return;
    for (int az : users) {
        const QString use = itemUse(m, az);
        // Keys stay, except a classification code, which is its own copy.
        if (m.isSzakjel())
            QCOMPARE(use, itemsAfter + QLatin1Char('|') + itemsAfter);
        else
            QCOMPARE(use, old.toString() + QLatin1Char('|') + itemsAfter);
    }
    // The item on the other row is exactly as before.
    QCOMPARE(itemUse(m, bystander), bystanderBefore);
}

// The copies and the row are saved in one transaction: when the row's own save fails after the
// copies were written, the copies are back as they were and the editor keeps what was typed.
void TestMasterData::renameIsOneTransaction()
{
    const TorzsMember& m = TorzsMemberOf(TorzsKind::Kiado);
    const QVariant old = addRow(TorzsKind::Kiado, QStringLiteral("Régi"), 1);
    const int item = addItem(m, old, QStringLiteral("Régi"));
    // The trigger aborts every UPDATE on kiado, so the row's own save fails after the copies were
    // written.
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("CREATE TRIGGER no_rename BEFORE UPDATE ON kiado "
                                          "BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
    MessageRecorder rec;
    // Yes to carrying the name, so the copies are written before the failing update.
    rec.answers = {true};
    bool stayedOpen = false;
    QString kept;
    inList(m, 1, QStringLiteral("Régi"), [&](TorzsListWindow* w) {
        whenShown(m.editorWindowName(), [&](QDialog* ed) {
            auto* edit = ed->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
            edit->selectAll();
            typeText(edit, QStringLiteral("Új név"));
            // The first OK asks, writes the copies, then fails on the row: one error, and the
            // editor stays.
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            stayedOpen = ed->isVisible();
            kept = edit->text();
            // Without the trigger the same OK goes through, and asks again.
            Engine::Database::exec(CatalogConnection(), QStringLiteral("DROP TRIGGER no_rename"));
            // The item still reads "Régi", so the copies written in the failed save did not
            // remain.
            QCOMPARE(itemUse(m, item), old.toString() + QStringLiteral("|Régi"));
            // The first yes was used by the first question; the second OK asks again and needs its
            // own answer.
            rec.answers = {true};
            QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::keyClick(w->findChild<DBGrid*>(QStringLiteral("DBGrid1")), Qt::Key_F2);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(kept, QStringLiteral("Új név"));
    QCOMPARE(rec.count(MsgKind::Error), 1);
    // One question for each OK, and one error from the failed save.
    QCOMPARE(rec.count(MsgKind::Confirm), 2);
    QCOMPARE(itemUse(m, item), old.toString() + QStringLiteral("|Új név"));
}

void TestMasterData::merge_data()
{
    QTest::addColumn<TorzsKind>("kind");
    QTest::addColumn<bool>("answer");

    QTest::newRow("publisher") << TorzsKind::Kiado << true;
    // No must leave every item and all three rows as they were.
    QTest::newRow("publisher, no keeps all") << TorzsKind::Kiado << false;
    QTest::newRow("shelf") << TorzsKind::Polc << true;
    QTest::newRow("program type") << TorzsKind::PrgTipus << true;
    QTest::newRow("classification code") << TorzsKind::Szakjel << true;
}

// Összevonás: the items of the current row move to the row the user picks, with its name, and the
// current row is deleted.
void TestMasterData::merge()
{
    QFETCH(TorzsKind, kind);
    QFETCH(bool, answer);
    const TorzsMember& m = TorzsMemberOf(kind);
    const bool code = m.isSzakjel();

    // Three rows of group 3. Items of Régi move to Megmarad; the Harmadik row and its item are
    // bystanders.
    const QVariant old = addRow(kind, QStringLiteral("Régi"), 3, QStringLiteral("R1"));
    const QVariant keptKey = addRow(kind, QStringLiteral("Megmarad"), 3, QStringLiteral("K1"));
    const QVariant third = addRow(kind, QStringLiteral("Harmadik"), 3, QStringLiteral("H1"));
    const QString oldCopy = code ? QStringLiteral("R1") : QStringLiteral("Régi");
    const QString keptCopy = code ? QStringLiteral("K1") : QStringLiteral("Megmarad");
    // Two items move. One item already on the kept row and one on Harmadik must not change.
    const QList<int> movers{addItem(m, old, oldCopy), addItem(m, old, oldCopy)};
    const int stayer = addItem(m, keptKey, keptCopy);
    const int bystander = addItem(m, third, code ? QStringLiteral("H1") : QStringLiteral("Harmadik"));
    const QString stayerBefore = itemUse(m, stayer);
    const QString bystanderBefore = itemUse(m, bystander);

    QStringList chooserCalls;
    MessageRecorder rec;
    rec.answers = {answer};
    ModalAnswers choosers;
    QStringList rowsAfter;
    QString currentAfter;
    QString chooserTitle;
    // Opens the list with the row that goes, Régi or R1, as current.
    inList(m, 3, oldCopy, [&](TorzsListWindow* w) {
        // Set once the list is open: from then on the chooser that picks the kept row answers.
        AnswerChoosers(choosers, [&](const ChooserOpening& o, TorzsListWindow& chooser) {
            // Records each chooser opening as "table start tip caption" so it can be compared as
            // one string.
            chooserCalls.append(
                QStringLiteral("%1 %2 %3 %4").arg(o.table, o.current.toString()).arg(o.tip).arg(o.caption));
            // Not to be taken for the list below it, which shows the same rows.
            chooserTitle = chooser.windowTitle();
            // Picks the kept row by its search value: the code K1, or the name Megmarad.
            return std::optional<QVariant>(keptCopy);
        });
        auto* grid = w->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        // Enabled because the list holds more than one row.
        QVERIFY(w->findChild<QAction*>(QStringLiteral("aOsszevon"))->isEnabled());
        grid->setFocus();
        // Ctrl+M runs Összevonás from the grid.
        QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
        rowsAfter = columnTexts(grid);
        currentAfter = w->currentName();
    });

    // Code rows are labelled "code (name)" both in the chooser title and in the question.
    QCOMPARE(chooserTitle, MergeChooserTitle(code ? QStringLiteral("R1 (Régi)") : QStringLiteral("Régi")));
    // The chooser is the same list, on the same group, opened at the row that goes.
    const QString expectedCall = code ? QStringLiteral("szakjel R1 -1 ")
                                      : QStringLiteral("%1 %2 %3 %4")
                                            .arg(m.table)
                                            .arg(old.toInt())
                                            .arg(m.partitioned ? 3 : -1)
                                            .arg(m.partitioned ? QStringLiteral("Lista") : QString());
    QCOMPARE(chooserCalls, QStringList{expectedCall});
    QCOMPARE(rec.count(MsgKind::Confirm), 1);
    const QString keptLabel = code ? QStringLiteral("K1 (Megmarad)") : QStringLiteral("Megmarad");
    const QString oldLabel = code ? QStringLiteral("R1 (Régi)") : QStringLiteral("Régi");
    // The count in the question is the two items that move, followed by the labels of the kept and
    // the removed row.
    QCOMPARE(rec.records[0].text,
             QStringLiteral("2 tétel kerül át ide: „%1”.\n„%2” ezután törlődik a listából.\n"
                            "Összevonjam?")
                 .arg(keptLabel, oldLabel));
    // The question defaults to No.
    QVERIFY(!rec.records[0].defaultYes);
    QCOMPARE(rec.records.size(), 1);

    if (answer) {
        // Moved items take the kept row's key and copy; for codes, both halves read K1.
        for (int az : movers)
            QCOMPARE(itemUse(m, az),
                     code ? QStringLiteral("K1|K1") : keptKey.toString() + QStringLiteral("|Megmarad"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m.table)), 2);
        // The list drops the merged row and makes the kept row current.
        QCOMPARE(rowsAfter, code ? QStringList({"H1", "K1"}) : QStringList({"Harmadik", "Megmarad"}));
        QCOMPARE(currentAfter, QStringLiteral("Megmarad"));
    } else {
        for (int az : movers)
            QCOMPARE(itemUse(m, az), old.toString() + QLatin1Char('|') + oldCopy);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m.table)), 3);
        // With No, the current row stays on Régi.
        QCOMPARE(currentAfter, QStringLiteral("Régi"));
    }
    QCOMPARE(itemUse(m, stayer), stayerBefore);
    QCOMPARE(itemUse(m, bystander), bystanderBefore);
}

// A merge whose deletion of the old row fails leaves the moved items where they were.
void TestMasterData::mergeIsOneTransaction()
{
    const TorzsMember& m = TorzsMemberOf(TorzsKind::Kiado);
    const QVariant old = addRow(TorzsKind::Kiado, QStringLiteral("Régi"), 1);
    const QVariant kept = addRow(TorzsKind::Kiado, QStringLiteral("Megmarad"), 1);
    const int item = addItem(m, old, QStringLiteral("Régi"));
    // The trigger aborts every DELETE on kiado, so the last step of the merge fails after the
    // items moved.
    Engine::Database::exec(CatalogConnection(),
                           QStringLiteral("CREATE TRIGGER keep_old BEFORE DELETE ON kiado "
                                          "BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
    MessageRecorder rec;
    rec.answers = {true};
    QStringList rowsAfter;
    ModalAnswers choosers;
    inList(m, 1, QStringLiteral("Régi"), [&](TorzsListWindow* w) {
        // Set after the list opened, so only the merge's own chooser gets this answer.
        chooserPicks(choosers, QStringLiteral("Megmarad"));
        // Triggers the action directly instead of through its key.
        w->findChild<QAction*>(QStringLiteral("aOsszevon"))->trigger();
        rowsAfter = columnTexts(w->findChild<DBGrid*>(QStringLiteral("DBGrid1")));
    });
    QCOMPARE(rec.count(MsgKind::Error), 1);
    QVERIFY(!rec.records.last().text.isEmpty());
    // The item is back on the old row with its old copy.
    QCOMPARE(itemUse(m, item), old.toString() + QStringLiteral("|Régi"));
    // The list still shows both rows.
    QCOMPARE(rowsAfter, QStringList({"Megmarad", "Régi"}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kiado")), 2);
}

// Items that another copy points to the old row while the question is open move too, and the user
// learns the real number.
void TestMasterData::mergeTakesItemsAddedMeanwhile()
{
    const TorzsMember& m = TorzsMemberOf(TorzsKind::Sorozat);
    const QVariant old = addRow(TorzsKind::Sorozat, QStringLiteral("Régi"));
    const QVariant kept = addRow(TorzsKind::Sorozat, QStringLiteral("Megmarad"));
    QList<int> items{addItem(m, old, QStringLiteral("Régi"))};
    // Copied out of the recorder before it goes out of scope.
    QList<MsgRecord> records;
    {
        MessageRecorder boxes;
        // Runs as each box is shown. While the merge question is open, two more items are made to
        // use the old row, giving three in all.
        boxes.onBox = [&](const MsgRecord& r) {
            if (r.kind == MsgKind::Confirm) {
                items.append(addItem(m, old, QStringLiteral("Régi")));
                items.append(addItem(m, old, QStringLiteral("Régi")));
            }
        };
        ModalAnswers choosers;
        // The series list has no groups, so tip -1.
        inList(m, -1, QStringLiteral("Régi"), [&](TorzsListWindow* w) {
            chooserPicks(choosers, QStringLiteral("Megmarad"));
            w->findChild<QAction*>(QStringLiteral("aOsszevon"))->trigger();
        });
        records = boxes.records;
    }
    QCOMPARE(records.size(), 2);
    // The question counts the single item that existed when it was asked.
    QVERIFY(records[0].text.startsWith(QStringLiteral("1 tétel kerül át")));
    // A following info box reports the real count of three.
    QCOMPARE(records[1].kind, MsgKind::Info);
    QCOMPARE(records[1].text,
             QStringLiteral("A tételek időközben változtak: 3 tétel került át ide: „Megmarad”."));
    // All three items moved, the two added during the question included.
    for (int az : items)
        QCOMPARE(itemUse(m, az), kept.toString() + QStringLiteral("|Megmarad"));
}

void TestMasterData::mergeRefusals()
{
    const TorzsMember& m = TorzsMemberOf(TorzsKind::Mufaj);
    const QVariant only = addRow(TorzsKind::Mufaj, QStringLiteral("Egyetlen"), 1);
    const QVariant elsewhere = addRow(TorzsKind::Mufaj, QStringLiteral("Másik csoport"), 2);
    const int item = addItem(m, only, QStringLiteral("Egyetlen"));

    // A row of another group, or one that is gone, is no place to merge into; nothing changes.
    for (const QVariant& target : {elsewhere, QVariant(9999), only}) {
        bool refused = false;
        try {
            LookupMerge::MergeInto(CatalogConnection(), m, only, target);
        } catch (const Engine::DbError& e) {
            refused = !e.message().isEmpty();
        }
        QVERIFY(refused);
        QCOMPARE(itemUse(m, item), only.toString() + QStringLiteral("|Egyetlen"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM mufaj")), 2);
    }

    // The command needs a second row in the list; the row itself is refused before any question.
    MessageRecorder rec;
    ModalAnswers choosers;
    bool enabledAlone = true;
    bool enabledWithTwo = false;
    inList(m, 1, QStringLiteral("Egyetlen"), [&](TorzsListWindow* w) {
        QAction* a = w->findChild<QAction*>(QStringLiteral("aOsszevon"));
        // Disabled while group 1 holds only Egyetlen; the row in group 2 does not count.
        enabledAlone = a->isEnabled();
        addRow(TorzsKind::Mufaj, QStringLiteral("Második"), 1);
        // refresh re-reads the table so the new row of group 1 counts, which enables the action.
        w->Tbl->refresh();
        enabledWithTwo = a->isEnabled();
        // Makes Egyetlen current again, so picking Egyetlen in the chooser means merging the row
        // into itself. That gives the first refusal message.
        QVERIFY(w->Tbl->locate(m.nameField, QStringLiteral("Egyetlen")));
        chooserPicks(choosers, QStringLiteral("Egyetlen"));
        a->trigger();

        // The row that was to go is deleted while the chooser is open: nothing is asked or merged.
        QVERIFY(w->Tbl->locate(m.nameField, QStringLiteral("Második")));
        ModalAnswers deleting;
        // This handler deletes Második behind the list's back and then picks Egyetlen, giving the
        // second refusal message.
        AnswerChoosers(deleting, [&](const ChooserOpening&, TorzsListWindow&) {
            Engine::Database::exec(CatalogConnection(),
                                   QStringLiteral("DELETE FROM mufaj WHERE mufaj_nev = 'Második'"));
            return std::optional<QVariant>(QStringLiteral("Egyetlen"));
        });
        a->trigger();
    });
    QVERIFY(!enabledAlone);
    QVERIFY(enabledWithTwo);
    // Both refusals come before any question.
    QCOMPARE(rec.count(MsgKind::Confirm), 0);
    QCOMPARE(rec.texts(), QStringList({"Egy sort önmagával nem lehet összevonni, válasszon egy másik sort.",
                                       "Az összevonandó sor már nincs a listában."}));
    QCOMPARE(itemUse(m, item), only.toString() + QStringLiteral("|Egyetlen"));
    // Egyetlen and the row of group 2 are both still there.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM mufaj")), 2);
}

// Sor törlése on a row that items use says how many before the usual question.
void TestMasterData::deleteTellsUsers()
{
    const TorzsMember& m = TorzsMemberOf(TorzsKind::Szakjel);
    const QVariant used = addRow(TorzsKind::Szakjel, QStringLiteral("Irodalom"), 0, QStringLiteral("I8"));
    // Three items hold the code I8. Since the code is its own copy, the empty copy argument is not
    // used.
    for (int i = 0; i < 3; ++i)
        addItem(m, used, QString());
    MessageRecorder rec;
    // The first Ctrl+Delete is answered No and the second Yes.
    rec.answers = {false, true};
    inList(m, -1, QStringLiteral("I8"), [&](TorzsListWindow* w) {
        auto* grid = w->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    });
    QCOMPARE(rec.count(MsgKind::Confirm), 2);
    // The item count comes on a line of its own, before the usual question.
    QCOMPARE(rec.records[0].text, QStringLiteral("3 tétel használja ezt a sort.\nValóban töröljem a sort?"));
    QCOMPARE(rec.records[0].caption, QStringLiteral("Megerősítés"));
    // Unlike the merge question, this one defaults to Yes.
    QVERIFY(rec.records[0].defaultYes);
    // The items keep their code, as a deleted row always left them.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM szakjel")), 0);
    // The three items still hold I8 after the row is gone.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM konyv WHERE szakjel = 'I8'")), 3);
}

// Makes a QApplication and runs every private slot. The class is declared in this .cpp file, so
// its moc output is included right after.
QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
