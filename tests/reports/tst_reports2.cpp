/*
 * Tests the grouped list, period and statistics reports end to end against a throwaway catalogue
 * database. Catalogue builds the database, ModalAnswers-based helpers answer each dialog a report
 * opens, and PreviewCatcher keeps the laid-out pages and can also write them to a PDF. For text
 * checks, pdftotext turns that PDF back into plain text; groupedOrder and the bar checks read
 * positions and fonts from the pages themselves. A catcher or answerer only acts while it is
 * alive, so each one is built before the report call it serves.
 */
#include "catalog/reports/groupedlist.h"
#include "catalog/reports/periodreports.h"
#include "catalog/reports/reportmodel.h"
#include "catalog/reports/reportview.h"
#include "engine/database.h"
#include "schema/schema.h"
#include "tests/support/chooseranswer.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Reports;

namespace {

// Connection name shared by Catalogue's open, every insert and close, and by nothing else in this
// file.
const QString kConn = QStringLiteral("Lerovani");

// Runs pdftotext with -layout so columns stay on one line, and "-" so the text goes to stdout.
// Returns an empty string if the process does not finish within 30 s, which includes the case
// where it never starts; callers treat empty as failure.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the first line of text that contains s, or an empty string when none does, so checks on
// a missing line fail rather than crash.
QString lineWith(const QString& text, const QString& s)
{
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(s))
            return l;
    return QString();
}

// Owns a fresh database in a temporary directory for the length of one test function.
struct Catalogue
{
    // Declared before the constructor uses it; the directory and its Data file are removed when
    // the Catalogue is destroyed.
    QTemporaryDir dir;

    Catalogue()
    {
        // The schema must exist before the connection is opened on the same path.
        Schema::createDatabase(dir.path() + QStringLiteral("/Data"));
        Engine::Database::open(kConn, dir.path() + QStringLiteral("/Data"));
    }
    // The destructor body runs before members are destroyed, so the connection closes before the
    // temporary directory is deleted.
    ~Catalogue() { Engine::Database::close(kConn); }
    // Inserts one konyv row from column/value pairs, adding az and tipus. sorszam defaults to az
    // and polcon to true unless the caller gives them.
    void add(int az, int tipus, const QVariantMap& values)
    {
        QVariantMap v = values;
        v.insert(QStringLiteral("az"), az);
        v.insert(QStringLiteral("tipus"), tipus);
        if (!v.contains(QStringLiteral("sorszam")))
            v.insert(QStringLiteral("sorszam"), az);
        if (!v.contains(QStringLiteral("polcon")))
            v.insert(QStringLiteral("polcon"), true);
        // Columns and named parameters come from the same key list, so they pair up in the same
        // order; for example keys {az, cim, tipus} give "(az,cim,tipus)" and "(:az,:cim,:tipus)".
        const QStringList keys = v.keys();
        QStringList params;
        for (const QString& k : keys)
            params.append(QLatin1Char(':') + k);
        Engine::Database::exec(kConn,
                               QStringLiteral("INSERT INTO konyv (%1) VALUES (%2)")
                                   .arg(keys.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
                               v);
    }
    // A row of a master list; tip -1 for the lists without groups.
    void master(const QString& table, int key, const QString& name, int tip)
    {
        // A negative tip selects the two-column insert; otherwise tip is stored too. The table
        // name doubles as its key column, and the name column is the table name plus "_nev".
        if (tip < 0)
            Engine::Database::exec(kConn,
                                   QStringLiteral("INSERT INTO %1 (%1, %1_nev) VALUES (:k, :n)").arg(table),
                                   {{QStringLiteral("k"), key}, {QStringLiteral("n"), name}});
        else
            Engine::Database::exec(
                kConn, QStringLiteral("INSERT INTO %1 (%1, %1_nev, tip) VALUES (:k, :n, :t)").arg(table),
                {{QStringLiteral("k"), key}, {QStringLiteral("n"), name}, {QStringLiteral("t"), tip}});
    }
    // Publisher rows always get tip 1.
    void kiado(int key, const QString& name)
    {
        Engine::Database::exec(kConn,
                               QStringLiteral("INSERT INTO kiado (kiado, kiado_nev, tip) VALUES (:k, :n, 1)"),
                               {{QStringLiteral("k"), key}, {QStringLiteral("n"), name}});
    }
};

// Hands the preview to a function instead of showing it, while it lives.
struct PreviewCatcher
{
    // With a non-empty pdf path, each preview is also written to that file, so a test can read it
    // back with pdfText.
    explicit PreviewCatcher(QString pdf = {})
    {
        answers.on(QStringLiteral("frm_Preview"), [this, pdf](QDialog& d) {
            // The handler is registered for this window name only, so the cast matches the dialog
            // it receives.
            auto& p = static_cast<Tfrm_Preview&>(d);
            pages = p.pages();
            ++shown;
            if (!pdf.isEmpty()) {
                QString error;
                // QVERIFY2 returns from the enclosing function when it fails, and a bare return
                // does not compile in a handler that returns int, so it runs inside its own void
                // lambda. A failure is still recorded by the test framework.
                [&] { QVERIFY2(writePdf(p.pages(), QStringLiteral("x"), pdf, &error), qPrintable(error)); }();
            }
            // Rejecting closes the preview at once, so no window stays open; the pages were
            // already copied.
            return int(QDialog::Rejected);
        });
    }
    // Pages of the most recent preview; a later preview replaces them.
    QList<Page> pages;
    // How many previews reached this catcher, used to check that a report ran once or not at all.
    int shown = 0;
    ModalAnswers answers;
};

// Answers the option window (option, one group only or not, or Bezár) and the chooser.
struct GroupingAnswer
{
    // option and oneGroup are set on the option window before it closes; accept picks Accepted or
    // Rejected. chosen drives the chooser as the comment below describes.
    GroupingAnswer(int option, bool oneGroup, bool accept = true, int chosen = -1)
    {
        answers.onClass<Tfrm_NyomCsop>([=, this](QDialog& d) {
            auto& w = static_cast<Tfrm_NyomCsop&>(d);
            // Records each option window so a test can check that exactly one, with the expected
            // name, was opened.
            dialogs.append(w.objectName());
            // The window's state is captured before it is changed, so tests can check what it
            // opened with.
            initialOption = w.option();
            initialOneGroup = w.oneGroupOnly();
            w.setOption(option);
            w.setOneGroupOnly(oneGroup);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // The chooser: "table start tip caption", the start -1 when it stood on its first row. It
        // chooses the row keyed chosen; 0 takes the row it stands on (0 on an empty list).
        AnswerChoosers(
            answers, [=, this](const ChooserOpening& o, TorzsListWindow&) -> std::optional<QVariant> {
                // For example, a publisher chooser opened on its first row with tip 1 and caption
                // Kiadó records "kiado -1 1 Kiadó".
                chooser = QStringLiteral("%1 %2 %3 %4")
                              .arg(o.table, o.atFirstRow ? QStringLiteral("-1") : o.current.toString())
                              .arg(o.tip)
                              .arg(o.caption);
                // A negative chosen gives no answer at all, which the askGrouping data uses as a
                // cancelled chooser.
                if (chosen < 0)
                    return std::nullopt;
                if (chosen == 0)
                    return QVariant();
                return QVariant(chosen);
            });
    }
    // Kept alive with this object, so the answers stop when it is destroyed.
    ModalAnswers answers;
    QStringList dialogs;
    // Stays empty if no chooser opened, which is how the data rows express "not asked".
    QString chooser;
    int initialOption = -1;
    bool initialOneGroup = true;
};

// The texts of the group headers and the details' titles, in print order; an empty header is "".
QStringList groupedOrder(const QList<Page>& pages)
{
    // Group headers are recognised by the bold Tahoma 10 font and wrapped in brackets. Detail
    // titles are recognised by their left edge at 232 and a top inside the body band.
    QStringList out;
    for (const Page& p : pages) {
        // Reset for each page, so the first detail on a page measures its gap from the body top of
        // 63.
        double lastDetail = -1;
        for (const Placed& it : p.items) {
            if (it.type != Placed::Type::Text)
                continue;
            // Compares against a font built the same way as the report's header font, so the match
            // depends on both using the same font helper.
            if (it.font == font("Tahoma", 10, true)) {
                out.append(QLatin1Char('[') + it.text + QLatin1Char(']'));
            } else if (it.rect.left() == 232 && it.rect.top() > 63 && it.rect.top() < PrintHeight - 40) {
                // A header without a name prints nothing: it shows as a gap of its height.
                const double top = it.rect.top() - 4;
                // A detail right after a bracketed header already has its header and never gets a
                // "[]".
                const bool headed = !out.isEmpty() && out.last().startsWith(QLatin1Char('['));
                // Example: a first detail whose text top is 107 gives a row top of 103, and 103 -
                // 63 = 40 > 19, so "[]" is added. If the next text top is 127, its row top is 123
                // and the gap from 103 + 20 is 0, so no header is added.
                if (!headed && top - (lastDetail < 0 ? 63 : lastDetail) > 19)
                    out.append(QStringLiteral("[]"));
                out.append(it.text);
                // Rows are taken as 20 high, so the next detail's gap is measured from this row's
                // bottom.
                lastDetail = top + 20;
            }
        }
    }
    return out;
}

} // namespace

// Each slot builds its own Catalogue where it needs a database, so slots share no data.
class tst_Reports2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void askGrouping_data();
    void askGrouping();
    void groupBoundaries();
    void groupedListPdf_data();
    void groupedListPdf();
    void groupedFooters();

    void periodPresets_data();
    void periodPresets();
    void periodDialogKeys();
    void askPeriod();
    void acquisitions();
    void itemStatistics();
    void loans();
};

void tst_Reports2::initTestCase()
{
    // Qt's test mode sends standard writable locations to test-only folders, so reports run here
    // do not touch the user's real settings or files.
    QStandardPaths::setTestModeEnabled(true);
}

// Each row gives the media kind, how the option window is answered and what the chooser returns.
// It then gives the chooser string that should be recorded and the key field and SQL tail
// AskGrouping should produce.
void tst_Reports2::askGrouping_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("oneGroup");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("chooser"); // table, start, group, caption as the chooser was asked
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("tail");

    // The tail's WHERE and ORDER BY parts are joined by CRLF, so the expected strings must use the
    // same separator.
    const QString crlf = QStringLiteral("\r\n");
    // With oneGroup false no chooser opens, so the chooser column is empty and the tail has no key
    // condition.
    QTest::newRow("books by genre") << 1 << 0 << false << true << -1 << QString() << "mufaj"
                                    << "WHERE (tipus=1)" + crlf + "ORDER BY mufaj_nev, cim";
    QTest::newRow("books, one publisher")
        << 1 << 1 << true << true << 12 << "kiado -1 1 Kiadó"
        << "kiado"
        << "WHERE (tipus=1) and (kiado = 12)" + crlf + "ORDER BY kiado_nev, cim";
    // A tip of -1 with an empty caption: this chooser is recorded with no group and nothing after
    // the last space.
    QTest::newRow("books, one series")
        << 1 << 3 << true << true << 4 << "sorozat -1 -1 "
        << "sorozat"
        << "WHERE (tipus=1) and (sorozat = 4)" + crlf + "ORDER BY sorozat_nev, cim";
    // chosen 0 takes the current row; the expected tail compares the key to 0.
    QTest::newRow("books, one language")
        << 1 << 4 << true << true << 0 << "prgtipus -1 121 Nyelv"
        << "prgtipus"
        << "WHERE (tipus=1) and (prgtipus = 0)" + crlf + "ORDER BY prgtipus_nev, cim";
    QTest::newRow("program CDs by type")
        << 2 << 1 << true << true << 3 << "prgtipus -1 1 Program típus"
        << "prgtipus"
        << "WHERE (tipus=2) and (prgtipus = 3)" + crlf + "ORDER BY prgtipus_nev, cim";
    QTest::newRow("video CDs by format")
        << 4 << 1 << true << true << 5 << "minoseg -1 4 Formátum"
        << "minoseg"
        << "WHERE (tipus=4) and (minoseg = 5)" + crlf + "ORDER BY minoseg_nev, cim";
    QTest::newRow("VHS by quality") << 6 << 1 << true << true << 2 << "minoseg -1 6 Minőség"
                                    << "minoseg"
                                    << "WHERE (tipus=6) and (minoseg = 2)" + crlf +
                                           "ORDER BY minoseg_nev, cim";
    QTest::newRow("VHS by language") << 6 << 3 << true << true << 8 << "prgtipus -1 21 Nyelvi típus"
                                     << "prgtipus"
                                     << "WHERE (tipus=6) and (prgtipus = 8)" + crlf +
                                            "ORDER BY prgtipus_nev, cim";
    QTest::newRow("audio cassettes by quality")
        << 7 << 1 << true << true << 9 << "minoseg -1 3 Minőség"
        << "minoseg"
        << "WHERE (tipus=7) and (minoseg = 9)" + crlf + "ORDER BY minoseg_nev, cim";
    QTest::newRow("DVDs by director") << 8 << 1 << false << true << -1 << QString() << "kiado"
                                      << "WHERE (tipus=8)" + crlf + "ORDER BY kiado_nev, cim";
    QTest::newRow("sheet music by type")
        << 9 << 2 << true << true << 6 << "targykor -1 99 Típus"
        << "targykor"
        << "WHERE (tipus=9) and (targykor = 6)" + crlf + "ORDER BY targykor_nev, cim";
    // A rejected option window ends the report before any chooser opens, so every expected string
    // is empty.
    QTest::newRow("closed with Bezár") << 3 << 1 << true << false << 5 << QString() << QString() << QString();
    // The chooser gives no answer, so the result is empty even though the option window was
    // accepted.
    QTest::newRow("chooser cancelled")
        << 5 << 0 << true << true << -1 << "mufaj -1 3 Műfaj" << QString() << QString();
}

void tst_Reports2::askGrouping()
{
    QFETCH(int, kind);
    QFETCH(int, option);
    QFETCH(bool, oneGroup);
    QFETCH(bool, accept);
    QFETCH(int, chosen);
    QFETCH(QString, chooser);
    QFETCH(QString, keyField);
    QFETCH(QString, tail);

    // The row to choose, after one that the list shows first.
    Catalogue cat;
    // Rows are only seeded when the chooser should return a real key; the "A legelső" row uses key
    // chosen + 100 so it is a different row.
    if (chosen > 0 && !chooser.isEmpty()) {
        const QString table = chooser.section(QLatin1Char(' '), 0, 0);
        const int tip = chooser.section(QLatin1Char(' '), 2, 2).toInt();
        // The tip comes from the expected chooser string itself, so the master row lands in the
        // group the chooser is opened on.
        cat.master(table, chosen, QStringLiteral("x"), tip);
        cat.master(table, chosen + 100, QStringLiteral("A legelső"), tip);
    }
    GroupingAnswer answer(option, oneGroup, accept, chosen);
    const Grouping g = AskGrouping(kind);
    // Exactly one option window is expected, named after the kind.
    QCOMPARE(answer.dialogs, QStringList{groupedKind(kind).windowName});
    // Whatever a row answers, the option window must open on option 0 with "one group only" off.
    QCOMPARE(answer.initialOption, 0);
    QVERIFY(!answer.initialOneGroup);
    QCOMPARE(answer.chooser, chooser);
    QCOMPARE(g.tail, tail);
    QCOMPARE(g.keyField, keyField);
    // The name field is derived from the key field, or empty whenever the grouping was cancelled.
    QCOMPARE(g.nameField, keyField.isEmpty() ? QString() : keyField + QStringLiteral("_nev"));

    // Nothing is asked or previewed after a cancel; the report runs otherwise.
    PreviewCatcher catcher;
    MessageRecorder msgs;
    // A fresh answerer for the second AskGrouping call made inside ShowGroupedList.
    GroupingAnswer again(option, oneGroup, accept, chosen);
    ShowGroupedList(kind);
    QVERIFY2(msgs.records.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    // A preview appears only when grouping produced a tail, that is, when it was not cancelled.
    QCOMPARE(catcher.shown, tail.isEmpty() ? 0 : 1);
}

// Publishers 1 and 3 share a name, publisher 7 does not exist, and 0 is no publisher. Each book
// also stores a kiado_nev of its own, which must not be printed.
void tst_Reports2::groupBoundaries()
{
    Catalogue cat;
    cat.kiado(1, QStringLiteral("Alfa"));
    cat.kiado(2, QStringLiteral("Béta"));
    cat.kiado(3, QStringLiteral("Alfa"));
    cat.kiado(4, QStringLiteral("Ágnes"));
    const auto book = [&](int az, int kiado, const char* cim) {
        cat.add(az, 1,
                {{QStringLiteral("kiado"), kiado},
                 {QStringLiteral("kiado_nev"), QStringLiteral("Régi név")},
                 {QStringLiteral("cim"), QString::fromLatin1(cim)}});
    };
    book(1, 0, "A0");
    book(2, 7, "B7"); // no publisher 7
    book(3, 1, "C1");
    book(4, 3, "D3");
    book(5, 1, "E1");
    book(6, 2, "F2");
    book(7, 2, "G2");
    book(8, 0, "H0");
    book(10, 4, "I4");
    // Kind 3, so it must be left out of this kind 1 report even though it points to publisher 1.
    cat.add(9, 3, {{QStringLiteral("kiado"), 1}, {QStringLiteral("cim"), QStringLiteral("Z1")}});

    PreviewCatcher catcher;
    GroupingAnswer answer(1, false);
    ShowGroupedList(1);
    // Expected order: books without a publisher name come first and are sorted by title, so A0, B7
    // and H0 have keys 0, 7 and 0. Each key change starts a new nameless header.
    QCOMPARE(catcher.shown, 1);
    // Same name, other key: a new header wherever the key changes; no name for key 0 nor for 7.
    // Names in the Hungarian order: Á beside A.
    QCOMPARE(groupedOrder(catcher.pages),
             (QStringList{"[]", "A0", "[]", "B7", "[]", "H0", "[Ágnes]", "I4", "[Alfa]", "C1", "[Alfa]", "D3",
                          "[Alfa]", "E1", "[Béta]", "F2", "G2"}));
    // Only the first page is checked; this small catalogue fits on one page.
    for (const Placed& p : catcher.pages[0].items)
        QVERIFY(!p.text.contains(QStringLiteral("Régi")));
}

// Each row sets "one group only" and the chosen publisher, then lists the texts that must and must
// not appear and the expected row count.
void tst_Reports2::groupedListPdf_data()
{
    QTest::addColumn<bool>("oneGroup");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("count");

    QTest::newRow("every publisher") << false << -1
                                     << QStringList{"Alfa", "Béta", "Egri csillagok", "Tüskevár"}
                                     << QStringList{"Zenei"} << "sorok száma: 3";
    QTest::newRow("one publisher") << true << 2 << QStringList{"Béta", "Tüskevár"}
                                   << QStringList{"Alfa", "Egri csillagok"} << "sorok száma: 1";
    // Publisher 5 exists but has no books, so the report still runs and prints a count of 0.
    QTest::newRow("a publisher without books")
        << true << 5 << QStringList{} << QStringList{"Alfa", "Béta", "Egri csillagok", "Tüskevár"}
        << "sorok száma: 0";
}

void tst_Reports2::groupedListPdf()
{
    QFETCH(bool, oneGroup);
    QFETCH(int, chosen);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, count);

    Catalogue cat;
    cat.kiado(1, QStringLiteral("Alfa"));
    cat.kiado(2, QStringLiteral("Béta"));
    cat.kiado(5, QStringLiteral("Könyv nélküli"));
    cat.add(1, 1,
            {{QStringLiteral("kiado"), 1},
             {QStringLiteral("cim"), QStringLiteral("Egri csillagok")},
             {QStringLiteral("szerzo"), QStringLiteral("Gárdonyi Géza")},
             {QStringLiteral("sorszam"), 12},
             {QStringLiteral("ar"), 1990.0}});
    cat.add(2, 1,
            {{QStringLiteral("kiado"), 1}, {QStringLiteral("cim"), QStringLiteral("A Pál utcai fiúk")}});
    cat.add(3, 1, {{QStringLiteral("kiado"), 2}, {QStringLiteral("cim"), QStringLiteral("Tüskevár")}});
    // Kind 3 with publisher 1; "Zenei" must never appear in this kind 1 list.
    cat.add(4, 3, {{QStringLiteral("kiado"), 1}, {QStringLiteral("cim"), QStringLiteral("Zenei tétel")}});

    const QString pdf = cat.dir.path() + QStringLiteral("/csop.pdf");
    PreviewCatcher catcher(pdf);
    GroupingAnswer answer(1, oneGroup, true, chosen);
    ShowGroupedList(1);
    QCOMPARE(catcher.shown, 1);
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext");
    QVERIFY(
        lineWith(text, QStringLiteral("Könyvek listája")).trimmed().startsWith(QStringLiteral("Könyvek")));
    const QString headings = lineWith(text, QStringLiteral("azon."));
    // In the column heading line, the author column comes before the title column and the price
    // column is last.
    QVERIFY(headings.indexOf(QStringLiteral("szerző")) < headings.indexOf(QStringLiteral("cím")));
    QVERIFY(headings.trimmed().endsWith(QStringLiteral("ár")));
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(s));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s));
    if (!oneGroup) {
        const QString first = lineWith(text, QStringLiteral("Egri csillagok"));
        // sorszam 12 is expected to be printed zero-padded to five digits.
        QVERIFY(first.contains(QStringLiteral("00012")));
        QVERIFY(first.contains(QStringLiteral("Gárdonyi Géza")));
        QVERIFY(first.trimmed().endsWith(QStringLiteral("1990")));
        // Within a publisher by title.
        QVERIFY(text.indexOf(QStringLiteral("A Pál utcai fiúk")) <
                text.indexOf(QStringLiteral("Egri csillagok")));
        // The whole Alfa group comes before the Béta header.
        QVERIFY(text.indexOf(QStringLiteral("Egri csillagok")) < text.indexOf(QStringLiteral("Béta")));
    }
    QVERIFY(lineWith(text, QStringLiteral("sorok száma: ")).contains(count));
    // The printed-by footer ends with the report's code.
    QVERIFY(lineWith(text, QStringLiteral("nyomtatva: ")).trimmed().endsWith(QStringLiteral("qrKonyv3")));
    // The page footer on page 1 ends with the same footer text that groupedFooters expects for
    // every kind except 5.
    QVERIFY(lineWith(text, QStringLiteral("oldal: 1")).trimmed().endsWith(QStringLiteral("Vemla Lerovani")));
}

void tst_Reports2::groupedFooters()
{
    // Lays out each kind's report over an empty row source with no dialogs or database. This
    // checks the fixed texts alone.
    for (int kind = 1; kind <= 9; ++kind) {
        const ReportDef def = buildGroupedList(kind, QStringLiteral("kiado"), QStringLiteral("kiado_nev"));
        ListRowSource none({});
        // first() relies on the layout giving at least one page even when there are no rows.
        const Page page = layoutReport(def, none, QDateTime::currentDateTime()).first();
        QStringList texts;
        for (const Placed& p : page.items)
            texts.append(p.text);
        // Kind 5 has its own footer: a shorter text, no report code and no text starting with
        // "qr".
        const bool vinyl = kind == 5;
        QCOMPARE(texts.contains(QStringLiteral("Vemla Lerovani")), !vinyl);
        QCOMPARE(texts.contains(QStringLiteral("Lerovani")), vinyl);
        if (!vinyl)
            QVERIFY(texts.contains(groupedKind(kind).code));
        QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^qr"))).isEmpty(), vinyl);
        QCOMPARE(texts.contains(QStringLiteral("sorok száma: 0")), true);
        QVERIFY(texts.contains(groupedKind(kind).title));
    }
    // This confirms from the kind table that kind 5 has no code at all.
    QVERIFY(groupedKind(5).code.isEmpty());
}

void tst_Reports2::periodPresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    // Presets are passed through the data as ints and cast back in periodPresets.
    const int week = int(PeriodPreset::ThisWeek), month = int(PeriodPreset::ThisMonth),
              last = int(PeriodPreset::LastMonth), year = int(PeriodPreset::ThisYear);
    // Weeks run Monday to Sunday: 10 March 2024 is a Sunday, so its week starts on Monday 4 March.
    QTest::newRow("week on a Sunday")
        << QDate(2024, 3, 10) << week << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("week on a Monday") << QDate(2024, 3, 4) << week << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    // 1 January 2021 is a Friday, so its week starts in the previous year on Monday 28 December
    // 2020.
    QTest::newRow("week of 1 January 2021")
        << QDate(2021, 1, 1) << week << QDate(2020, 12, 28) << QDate(2021, 1, 3);
    QTest::newRow("week of 30 December 2024")
        << QDate(2024, 12, 30) << week << QDate(2024, 12, 30) << QDate(2025, 1, 5);
    QTest::newRow("month of February, leap year")
        << QDate(2024, 2, 10) << month << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("month of December")
        << QDate(2023, 12, 31) << month << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    // Last month taken from the last day of March lands on the whole of February, 29 days in 2024.
    QTest::newRow("last month in March, leap year")
        << QDate(2024, 3, 31) << last << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("last month in March")
        << QDate(2023, 3, 1) << last << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("last month in January")
        << QDate(2025, 1, 15) << last << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("this year") << QDate(2024, 7, 1) << year << QDate(2024, 1, 1) << QDate(2024, 12, 31);
}

void tst_Reports2::periodPresets()
{
    QFETCH(QDate, today);
    QFETCH(int, preset);
    QFETCH(QDate, first);
    QFETCH(QDate, last);

    // Checks the pure date function first, then the dialog built on it.
    const auto [from, to] = periodOf(PeriodPreset(preset), today);
    QCOMPARE(from, first);
    QCOMPARE(to, last);

    // The buttons of the dialog set both pickers in the same way.
    Tfrm_Idoszak w;
    w.setToday(today);
    // Starts the pickers on unrelated dates, so the asserts prove the button set both of them.
    w.setPeriod(QDate(2000, 1, 1), QDate(2000, 1, 2));
    // The preset buttons are expected to be named from Button3 upward in preset order, since the
    // name is 3 plus the preset value.
    w.findChild<QPushButton*>(QStringLiteral("Button%1").arg(3 + preset))->click();
    QCOMPARE(w.from(), first);
    QCOMPARE(w.to(), last);
}

// Return on the lower date editor moves focus to the upper one without closing the dialog;
// Ctrl+Return accepts it. The focused editor is expected to get the (166, 202, 240) background.
void tst_Reports2::periodDialogKeys()
{
    Tfrm_Idoszak w;
    w.setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31));
    w.show();
    // Keyboard focus and key clicks need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* eAlso = w.findChild<QDateEdit*>(QStringLiteral("eAlso"));
    auto* eFelso = w.findChild<QDateEdit*>(QStringLiteral("eFelso"));
    eAlso->setFocus();
    QTRY_VERIFY(eAlso->hasFocus());
    QCOMPARE(eAlso->palette().color(QPalette::Base), QColor(166, 202, 240));
    QTest::keyClick(eAlso, Qt::Key_Return);
    QVERIFY(eFelso->hasFocus());
    QVERIFY(w.isVisible());
    QCOMPARE(eFelso->palette().color(QPalette::Base), QColor(166, 202, 240));
    // The highlight follows focus, so the editor just left loses it.
    QVERIFY(eAlso->palette().color(QPalette::Base) != QColor(166, 202, 240));
    QTest::keyClick(eFelso, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    // Neither key changes the dates themselves.
    QCOMPARE(w.from(), QDate(2024, 1, 1));
    QCOMPARE(w.to(), QDate(2024, 1, 31));
}

void tst_Reports2::askPeriod()
{
    QDate from(2024, 5, 1), to(2024, 5, 31);
    QDate shownFrom, shownTo;
    ModalAnswers answers;
    // This first answer records what the dialog showed and then changes the dates, but rejects.
    answers.on(QStringLiteral("frm_Idoszak"), [&](QDialog& d) {
        auto& w = static_cast<Tfrm_Idoszak&>(d);
        shownFrom = w.from();
        shownTo = w.to();
        w.setPeriod(QDate(2023, 1, 2), QDate(2023, 2, 3));
        return int(QDialog::Rejected);
    });
    // A rejected dialog returns false and leaves both references unchanged even though the pickers
    // were edited.
    QVERIFY(!AskPeriod(from, to));
    QCOMPARE(shownFrom, QDate(2024, 5, 1));
    QCOMPARE(shownTo, QDate(2024, 5, 31));
    QCOMPARE(from, QDate(2024, 5, 1));
    QCOMPARE(to, QDate(2024, 5, 31));

    // The second answer accepts, so the dialog's dates are copied back into from and to.
    answers.on(QStringLiteral("frm_Idoszak"), [](QDialog& d) {
        auto& w = static_cast<Tfrm_Idoszak&>(d);
        w.setPeriod(QDate(2023, 1, 2), QDate(2023, 2, 3));
        return int(QDialog::Accepted);
    });
    QVERIFY(AskPeriod(from, to));
    QCOMPARE(from, QDate(2023, 1, 2));
    QCOMPARE(to, QDate(2023, 2, 3));
}

// Items on the day before, the first day, mid-month, the last day, the day after and with no date
// check that both ends of the period are inclusive.
void tst_Reports2::acquisitions()
{
    Catalogue cat;
    const auto item = [&](int az, int tipus, const QVariant& day, const QVariant& ar, const char* cim) {
        cat.add(az, tipus,
                {{QStringLiteral("dat_beszerzes"), day},
                 {QStringLiteral("ar"), ar},
                 {QStringLiteral("cim"), QString::fromUtf8(cim)},
                 {QStringLiteral("azonosito"), QStringLiteral("%1").arg(az, 7, 10, QLatin1Char('0'))}});
    };
    // A null double, stored as a missing price rather than 0.
    const QVariant noPrice(QMetaType(QMetaType::Double));
    item(1, 1, QDate(2024, 2, 29), 100.0, "Előtte");
    item(2, 1, QDate(2024, 3, 1), 1234000.0, "Első nap");
    item(3, 3, QDate(2024, 3, 15), noPrice, "Közepe");
    item(4, 8, QDate(2024, 3, 31), 500.0, "Utolsó nap");
    item(5, 1, QDate(2024, 4, 1), 100.0, "Utána");
    item(6, 1, QVariant(QMetaType(QMetaType::QDate)), 100.0, "Dátum nélkül");

    const QString pdf = cat.dir.path() + QStringLiteral("/besz.pdf");
    {
        PreviewCatcher catcher(pdf);
        ShowAcquisitions(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(catcher.shown, 1);
    }
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext");
    QVERIFY(text.contains(QStringLiteral("Beszerzések időszakra")));
    QVERIFY(text.contains(QStringLiteral("2024.03.01 - 2024.03.31")));
    for (const char* s : {"dátum", "azonosító", "tétel megnevezés", "médiatípus"})
        QVERIFY(lineWith(text, QStringLiteral("médiatípus")).contains(QString::fromUtf8(s)));
    for (const char* s : {"Első nap", "Közepe", "Utolsó nap"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    for (const char* s : {"Előtte", "Utána", "Dátum nélkül"})
        QVERIFY2(!text.contains(QString::fromUtf8(s)), s);
    QVERIFY(lineWith(text, QStringLiteral("Első nap")).contains(QStringLiteral("Könyvek")));
    // The price is printed without grouping in the row but grouped in the sum below.
    QVERIFY(lineWith(text, QStringLiteral("Első nap")).trimmed().endsWith(QStringLiteral("1234000")));
    QVERIFY(lineWith(text, QStringLiteral("Első nap"))
                .contains(QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat)));
    QVERIFY(lineWith(text, QStringLiteral("Utolsó nap")).contains(QStringLiteral("DVD")));
    // In order of the inventory identifier.
    QVERIFY(text.indexOf(QStringLiteral("Első nap")) < text.indexOf(QStringLiteral("Utolsó nap")));
    const QString sums = lineWith(text, QStringLiteral("tételek száma"));
    // 3 items are counted although one has no price; the value is 1234000 + 500 = 1234500, printed
    // with spaces between thousands.
    QVERIFY2(sums.contains(
                 QRegularExpression(QStringLiteral("tételek száma\\s+3\\s+beszerzési érték\\s+1 234 500$"))),
             qPrintable(sums));
    QVERIFY(lineWith(text, QStringLiteral("nyomtatva: "))
                .trimmed()
                .endsWith(QStringLiteral("nyomtatva: Beszerzések időszakra")));

    // The first day after the last selects nothing; no prices at all sum to 0.
    PreviewCatcher reversed(pdf);
    ShowAcquisitions(QDate(2024, 3, 31), QDate(2024, 3, 1));
    const QString empty = pdfText(pdf);
    QVERIFY(empty.contains(QStringLiteral("2024.03.31 - 2024.03.01")));
    QVERIFY(
        lineWith(empty, QStringLiteral("tételek száma"))
            .contains(QRegularExpression(QStringLiteral("tételek száma\\s+0\\s+beszerzési érték\\s+0$"))));
    QVERIFY(lineWith(empty, QStringLiteral("sorok száma: ")).contains(QStringLiteral("sorok száma: 0")));
    // Reuses the same catcher and PDF path; the file is overwritten. The one item that day has no
    // price, so the count is 1 and the value is 0.
    ShowAcquisitions(QDate(2024, 3, 15), QDate(2024, 3, 15));
    QVERIFY(
        lineWith(pdfText(pdf), QStringLiteral("tételek száma"))
            .contains(QRegularExpression(QStringLiteral("tételek száma\\s+1\\s+beszerzési érték\\s+0$"))));
}

void tst_Reports2::itemStatistics()
{
    Catalogue cat;
    // Books: 1500000 + 2500 + no price = 1502500 over 3 items. The kind 3 item has no price, so
    // its value is 0.
    cat.add(1, 1, {{QStringLiteral("ar"), 1500000.0}});
    cat.add(2, 1, {{QStringLiteral("ar"), 2500.0}});
    cat.add(3, 1, {{QStringLiteral("ar"), QVariant(QMetaType(QMetaType::Double))}});
    cat.add(4, 3, {{QStringLiteral("ar"), QVariant(QMetaType(QMetaType::Double))}});
    cat.add(5, 9, {{QStringLiteral("ar"), 1000.0}});

    const QString pdf = cat.dir.path() + QStringLiteral("/stat.pdf");
    PreviewCatcher catcher(pdf);
    ShowItemStatistics();
    QCOMPARE(catcher.shown, 1);
    const QString text = pdfText(pdf);
    // Setting REPORTS_DUMP prints the extracted text, to help see why a pattern did not match.
    if (qEnvironmentVariableIsSet("REPORTS_DUMP"))
        qWarning().noquote() << text;
    QVERIFY(text.contains(QStringLiteral("Tételek statisztika")));
    const QString headings = lineWith(text, QStringLiteral("tételszám"));
    QVERIFY(headings.contains(QRegularExpression(QStringLiteral("típus\\s+tételszám\\s+össz érték"))));
    // Matches a pattern that fills a whole line, apart from surrounding spaces.
    const auto row = [&](const QString& pattern) {
        return text.contains(
            QRegularExpression(QStringLiteral("\\n\\s*") + pattern + QStringLiteral("\\s*\\n")));
    };
    QVERIFY(row(QStringLiteral("Könyvek\\s+3\\s+1 502 500")));
    QVERIFY(row(QStringLiteral("CD-Zene\\s+1\\s+0")));
    QVERIFY(row(QStringLiteral("Kotta\\s+1\\s+1 000")));
    // The total row adds every kind: 5 items, 1502500 + 0 + 1000 = 1503500.
    QVERIFY(row(QStringLiteral("összesen\\s+5\\s+1 503 500")));
    // A kind with no items, such as DVD here, gets no row.
    QVERIFY(!text.contains(QStringLiteral("DVD")));
    QVERIFY(text.indexOf(QStringLiteral("Könyvek")) < text.indexOf(QStringLiteral("CD-Zene")));
    QVERIFY(text.indexOf(QStringLiteral("CD-Zene")) < text.indexOf(QStringLiteral("Kotta")));
    QVERIFY(lineWith(text, QStringLiteral("nyomtatva: ")).trimmed().endsWith(QStringLiteral("qrErtek")));

    // Below the sums a bar per kind, as long as its count against the largest one.
    QVERIFY(text.contains(QStringLiteral("Tételek száma típusonként")));
    QList<double> bars;
    // The bars are taken as the 10-high lines on the last page, since the chart follows the sums.
    for (const Placed& p : catcher.pages.last().items)
        if (p.type == Placed::Type::Line && p.rect.height() == 10)
            bars.append(p.rect.width());
    // Counts 3, 1 and 1 against the largest, 3, give full, one third and one third of ChartBarMax.
    QCOMPARE(bars, (QList<double>{ChartBarMax, ChartBarMax / 3, ChartBarMax / 3}));
}

void tst_Reports2::loans()
{
    Catalogue cat;
    // datum becomes 2024-06-az and the identifier "A" plus az. A missing due date is stored as a
    // null date.
    const auto item = [&](int az, int tipus, bool polcon, const char* cim, const char* kinek,
                          const QDate& due = QDate()) {
        cat.add(az, tipus,
                {{QStringLiteral("polcon"), polcon},
                 {QStringLiteral("dat_visszakell"),
                  due.isValid() ? QVariant(due) : QVariant(QMetaType(QMetaType::QDate))},
                 {QStringLiteral("cim"), QString::fromUtf8(cim)},
                 {QStringLiteral("kolcsonadva"), QString::fromUtf8(kinek)},
                 {QStringLiteral("datum"), QDate(2024, 6, az)},
                 {QStringLiteral("azonosito"), QStringLiteral("A%1").arg(az)}});
    };
    item(1, 3, false, "Lemez kint", "Kovács Éva");
    item(2, 1, false, "Könyv kint", "Nagy Péter", QDate(2999, 1, 1));
    // Items on the shelf are not listed even if they once were lent; item 5 is also the only DVD,
    // so "DVD" must not appear.
    item(3, 1, true, "Visszahozott", "");
    item(4, 1, false, "Másik könyv", "Kiss Anna", QDate(2001, 2, 3));
    item(5, 8, true, "Polcon", "");

    const QString pdf = cat.dir.path() + QStringLiteral("/lejart.pdf");
    PreviewCatcher catcher(pdf);
    ShowLoans();
    QCOMPARE(catcher.shown, 1);
    const QString text = pdfText(pdf);
    if (qEnvironmentVariableIsSet("REPORTS_DUMP"))
        qWarning().noquote() << text;
    QVERIFY(text.contains(QStringLiteral("Kölcsönadott tételek")));
    QVERIFY(!text.contains(QStringLiteral("Visszahozott")));
    QVERIFY(!text.contains(QStringLiteral("Polcon")));
    QVERIFY(!text.contains(QStringLiteral("DVD")));
    // A heading line under each kind's name; books first.
    QCOMPARE(text.count(
                 QRegularExpression(QStringLiteral("azonosító\\s+tétel megnevezés\\s+kölcs.dátum\\s+kinek"))),
             2);
    const qsizetype books = text.indexOf(QStringLiteral("Könyvek")),
                    music = text.indexOf(QStringLiteral("CD-Zene"));
    // books > 0 also requires that the kind name is not at the very start of the text.
    QVERIFY(books > 0 && books < music);
    QVERIFY(text.indexOf(QStringLiteral("Könyv kint")) < text.indexOf(QStringLiteral("Másik könyv")));
    QVERIFY(text.indexOf(QStringLiteral("Másik könyv")) < music);
    QVERIFY(text.indexOf(QStringLiteral("Lemez kint")) > music);
    const QString line = lineWith(text, QStringLiteral("Könyv kint"));
    QVERIFY(line.trimmed().startsWith(QStringLiteral("A2")));
    QVERIFY(line.contains(QLocale().toString(QDate(2024, 6, 2), QLocale::ShortFormat)));
    QVERIFY(line.contains(QStringLiteral("Nagy Péter")));
    // The due date where one is stored; the overdue one in bold red.
    const QString future = QLocale().toString(QDate(2999, 1, 1), QLocale::ShortFormat);
    const QString past = QLocale().toString(QDate(2001, 2, 3), QLocale::ShortFormat);
    QVERIFY(line.trimmed().endsWith(future));
    QVERIFY(lineWith(text, QStringLiteral("Másik könyv")).trimmed().endsWith(past));
    // With no due date stored, the row ends at the borrower column.
    QVERIFY(lineWith(text, QStringLiteral("Lemez kint")).trimmed().endsWith(QStringLiteral("Kovács Éva")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("kinek\\s+határidő"))));
    // Counts the placed due-date texts and checks their style: the date in the past uses
    // OverdueColor and bold, while the future one is plain black.
    int dues = 0;
    for (const Placed& p : catcher.pages[0].items) {
        dues += p.text == past || p.text == future;
        if (p.text == past) {
            QCOMPARE(p.color, OverdueColor);
            QVERIFY(p.font.bold);
        } else if (p.text == future) {
            QCOMPARE(p.color, QColor(Qt::black));
            QVERIFY(!p.font.bold);
        }
    }
    // Exactly the two stored due dates are printed; nothing is printed for the item without one.
    QCOMPARE(dues, 2);
    QVERIFY(lineWith(text, QStringLiteral("sorok száma: ")).contains(QStringLiteral("sorok száma: 3")));
    QVERIFY(lineWith(text, QStringLiteral("nyomtatva: ")).trimmed().endsWith(QStringLiteral("qrLejart")));
}

// Builds a main that starts a QApplication, which the dialogs and window focus in these tests
// need.
QTEST_MAIN(tst_Reports2)
#include "tst_reports2.moc"
