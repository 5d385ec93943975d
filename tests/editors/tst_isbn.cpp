/*
 * Data-driven tests of the ISBN/ISMN checker and converter. check() runs IsbnCheck on each text
 * and compares three things: the status, the check character it computes and the hint IsbnHintText
 * builds. convert() runs ToIsbn13 and ToIsbn10 on each text and requires every number produced to
 * check as valid. Where the row allows it, the produced number is converted back and must give the
 * typed text again. The rows cover hyphens, spaces, a leading word, lower-case x and m, and texts
 * that are not numbers of any form.
 */
#include "catalog/editors/isbn.h"

#include <QTest>

// Registers the enum with Qt's meta-type system; without it addColumn and QFETCH cannot carry
// IsbnResult::Status values.
Q_DECLARE_METATYPE(IsbnResult::Status)

class tst_Isbn : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void convert_data();
    void convert();
};

// Every form, right and wrong, and texts that only come close to one: the status, the digit the
// number calls for, and what the user is told.
void tst_Isbn::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<IsbnResult::Status>("status");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("hint");
    // Adds one row; expected and hint default to empty, which is what both a NotIsbn row and a
    // correct number give as hint.
    const auto row = [](const char* name, const QString& text, IsbnResult::Status status,
                        const char* expected = "", const char* hint = "") {
        QTest::newRow(name) << text << status << QString::fromUtf8(expected) << QString::fromUtf8(hint);
    };
    const auto V = IsbnResult::Valid;
    const auto W = IsbnResult::Wrong;
    const auto N = IsbnResult::NotIsbn;

    // ISBN-10 rule worked through: weights 10 down to 2 on the first nine digits 030640615 give
    // 130; 130 mod 11 is 9, and 11 - 9 = 2, the last digit.
    row("isbn10 hyphens", QStringLiteral("0-306-40615-2"), V, "2");
    row("isbn10 bare", QStringLiteral("0306406152"), V, "2");
    row("isbn10 spaces, blanks around", QStringLiteral("  963 11 1234 9 "), V, "9");
    row("isbn10 X", QStringLiteral("0-8044-2957-X"), V, "X");
    row("isbn10 small x", QStringLiteral("0-8044-2957-x"), V, "X");
    row("isbn10 wrong", QStringLiteral("0-306-40615-3"), W, "2", "Hibás ISBN ellenőrző jegy (helyesen: 2)");
    // The weighted sum here is 177, 177 mod 11 is 1 and 11 - 1 = 10, which an ISBN-10 writes as X,
    // so a typed 0 is wrong.
    row("isbn10 X expected, 0 typed", QStringLiteral("963-00-0013-0"), W, "X",
        "Hibás ISBN ellenőrző jegy (helyesen: X)");
    row("isbn10 X where a digit is due", QStringLiteral("0-306-40615-X"), W, "2",
        "Hibás ISBN ellenőrző jegy (helyesen: 2)");
    row("isbn10 with word", QStringLiteral("ISBN 963-11-1234-9"), V, "9");
    row("isbn10 with word and colon, wrong", QStringLiteral("isbn: 9631112340"), W, "9",
        "Hibás ISBN ellenőrző jegy (helyesen: 9)");
    // ISBN-13 rule: weights 1 and 3 alternate over the first twelve digits; for 978030640615 the
    // sum is 93, and 10 - 3 = 7.
    row("isbn13", QStringLiteral("978-0-306-40615-7"), V, "7");
    row("isbn13 bare", QStringLiteral("9789631112344"), V, "4");
    row("isbn13 979-10", QStringLiteral("979-10-90636-07-1"), V, "1");
    row("isbn13 wrong", QStringLiteral("978-0-306-40615-8"), W, "7",
        "Hibás ISBN ellenőrző jegy (helyesen: 7)");
    // An old ISMN gets the same check digit as its 979-0 form in the ismn 13 row, and its hint
    // says ISMN rather than ISBN.
    row("ismn old", QStringLiteral("M-2306-7118-7"), V, "7");
    row("ismn old bare, small m", QStringLiteral("m230671187"), V, "7");
    row("ismn old wrong", QStringLiteral("M-2306-7118-6"), W, "7", "Hibás ISMN ellenőrző jegy (helyesen: 7)");
    row("ismn 13", QStringLiteral("979-0-2306-7118-7"), V, "7");
    row("ismn 13 wrong", QStringLiteral("979-0-2306-7118-1"), W, "7",
        "Hibás ISMN ellenőrző jegy (helyesen: 7)");
    // Texts that are not a number of any form are NotIsbn rather than Wrong. Such texts have a
    // wrong length, an X or M out of place, other text after the number, dots, or 13 digits
    // without a 978 or 979 start; they report no check digit and an empty hint.
    row("empty", QStringLiteral(""), N);
    row("free text", QStringLiteral("Kézirat"), N);
    row("short number", QStringLiteral("12345"), N);
    row("nine digits", QStringLiteral("0-306-40615"), N);
    row("eleven digits", QStringLiteral("0-306-40615-22"), N);
    row("13 digits, no book prefix", QStringLiteral("123-4-567-89012-8"), N);
    row("X in an isbn13", QStringLiteral("978-0-306-40615-X"), N);
    row("X in an old ismn", QStringLiteral("M-2306-7118-X"), N);
    row("X inside", QStringLiteral("0-30X-40615-2"), N);
    row("M inside", QStringLiteral("0-306-M0615-2"), N);
    row("more after the number", QStringLiteral("0-306-40615-2 (kötött)"), N);
    row("dots", QStringLiteral("0.306.40615.2"), N);
    row("trailing hyphen", QStringLiteral("0-306-40615-2-"), N);
    row("word only", QStringLiteral("ISBN"), N);
    row("twenty digits", QString(20, u'7'), N);
}

void tst_Isbn::check()
{
    QFETCH(QString, text);
    QFETCH(IsbnResult::Status, status);
    QFETCH(QString, expected);
    QFETCH(QString, hint);
    const IsbnResult r = IsbnCheck(text);
    QCOMPARE(r.status, status);
    // Only texts recognised as numbers carry a computed check character, so NotIsbn rows skip this
    // comparison.
    if (status != IsbnResult::NotIsbn) {
        QCOMPARE(QString(r.expected), expected);
    }
    // Compared for every row, so valid and non-number texts must both give an empty hint.
    QCOMPARE(IsbnHintText(r), hint);
}

// Both ways for every form; "-" marks no conversion. A converted number is itself correct and, unless
// its groups were odd to begin with, converts back to what was typed.
void tst_Isbn::convert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("to13");
    QTest::addColumn<QString>("to10");
    QTest::addColumn<bool>("back");
    const auto row = [](const char* name, const char* text, const char* to13, const char* to10,
                        bool back = true) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(to13) << QString::fromUtf8(to10)
                            << back;
    };

    row("isbn10 hyphens", "0-306-40615-2", "978-0-306-40615-7", "-");
    row("isbn10 bare", "0306406152", "9780306406157", "-");
    // A converted number keeps the typed separators and any leading word; 978 is joined with the
    // same separator and the check digit is recomputed, here 9 becoming 4.
    row("isbn10 spaces", "963 11 1234 9", "978 963 11 1234 4", "-");
    row("isbn10 X", "0-8044-2957-X", "978-0-8044-2957-3", "-");
    row("isbn10 with word", "ISBN 963-11-1234-9", "ISBN 978-963-11-1234-4", "-");
    row("isbn13 hyphens", "978-0-306-40615-7", "-", "0-306-40615-2");
    // The 13-digit check 0 becomes X in the 10-digit form, since the ISBN-10 sum for 963000013
    // leaves 11 - 1 = 10.
    row("isbn13 bare", "9789630000130", "-", "963000013X");
    // back is false because converting 963-11-1234-9 to 13 digits gives 978-963-11-1234-4, with a
    // hyphen after 978 that the typed text lacked.
    row("isbn13 prefix unhyphened", "978963-11-1234-4", "-", "963-11-1234-9", false);
    // Only 978 numbers have an ISBN-10 form; 979-0 numbers are ISMNs and convert to the M form
    // instead, as the ismn 13 row shows.
    row("isbn13 979 has no isbn10", "979-10-90636-07-1", "-", "-");
    row("ismn old", "M-2306-7118-7", "979-0-2306-7118-7", "-");
    row("ismn old bare", "M230671187", "9790230671187", "-");
    row("ismn 13", "979-0-2306-7118-7", "-", "M-2306-7118-7");
    // A number with a wrong check digit is converted in neither direction.
    row("wrong isbn10 stays", "0-306-40615-3", "-", "-");
    row("wrong isbn13 stays", "978-0-306-40615-8", "-", "-");
    row("wrong ismn stays", "M-2306-7118-6", "-", "-");
    row("free text", "Kézirat", "-", "-");
}

void tst_Isbn::convert()
{
    QFETCH(QString, text);
    QFETCH(QString, to13);
    QFETCH(QString, to10);
    QFETCH(bool, back);
    // Maps an empty optional to "-", the marker the data uses for no conversion.
    const auto shown = [](const std::optional<QString>& s) { return s ? *s : QStringLiteral("-"); };
    QCOMPARE(shown(ToIsbn13(text)), to13);
    QCOMPARE(shown(ToIsbn10(text)), to10);
    if (to13 != QLatin1String("-")) {
        QCOMPARE(IsbnCheck(to13).status, IsbnResult::Valid);
        if (back) {
            QCOMPARE(shown(ToIsbn10(to13)), text);
        }
    }
    if (to10 != QLatin1String("-")) {
        QCOMPARE(IsbnCheck(to10).status, IsbnResult::Valid);
        if (back) {
            QCOMPARE(shown(ToIsbn13(to10)), text);
        }
    }
}

// QTEST_APPLESS_MAIN creates no application object; these free functions need no event loop.
QTEST_APPLESS_MAIN(tst_Isbn)
#include "tst_isbn.moc"
