/*
 * Recognises ISBN and ISMN numbers in their 10- and 13-character forms, checks the check character
 * and converts between the forms, keeping the typed prefix and separators. parse() splits a text
 * into prefix, typed body and bare characters and sets the kind, and expectedCheck() computes the
 * check character from them. IsbnCheck, ToIsbn13 and ToIsbn10 all start from parse(). IsbnField
 * attaches this to a QLineEdit: a red hint after the field is left and two conversion actions in
 * its context menu.
 */
#include "catalog/editors/isbn.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace {

// The result of parse: e.g. "ISBN: 0-306-40615-2" gives prefix "ISBN: ", body "0-306-40615-2",
// chars "0306406152" and kind Isbn10.
struct Parsed
{
    IsbnKind kind = IsbnKind::None;
    QString prefix; // "ISBN " as typed, up to where the number starts
    QString body;   // the number as typed, separators included
    QString chars;  // the number without separators, in capitals
};

bool isSeparator(QChar c)
{
    return c == u'-' || c == u' ';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(const QString& s, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (!isDigit(s[i])) {
            return false;
        }
    return true;
}

Parsed parse(const QString& text)
{
    Parsed p;
    const QString t = text.trimmed();
    qsizetype start = 0;
    // Either word is accepted before either kind of number; the kind comes only from the
    // characters.
    if (t.startsWith(QLatin1String("ISBN"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("ISMN"), Qt::CaseInsensitive)) {
        start = 4;
        // An optional colon after the word, then any spaces, belong to the prefix.
        if (start < t.size() && t[start] == u':') {
            ++start;
        }
        while (start < t.size() && t[start].isSpace())
            ++start;
    }
    p.prefix = t.left(start);
    p.body = t.mid(start);
    // A body that is empty or starts or ends with a separator is no number; this also guarantees
    // that body's last character is the check character, which the converters overwrite.
    if (p.body.isEmpty() || isSeparator(p.body.front()) || isSeparator(p.body.back())) {
        return p;
    }
    for (const QChar c : p.body) {
        if (isSeparator(c)) {
            continue;
        }
        const QChar u = c.toUpper();
        // Any other character, such as a letter or a dot, leaves the kind None.
        if (!isDigit(u) && u != u'X' && u != u'M') {
            return p;
        }
        p.chars.append(u);
    }
    const QString& c = p.chars;
    // M, X and 9790 are only accepted in these positions; e.g. "12X4567890" is None.
    if (c.size() == 10 && c[0] == u'M' && allDigits(c, 1, 10))
        p.kind = IsbnKind::Ismn10;
    else if (c.size() == 10 && allDigits(c, 0, 9) && (isDigit(c[9]) || c[9] == u'X'))
        p.kind = IsbnKind::Isbn10;
    else if (c.size() == 13 && allDigits(c, 0, 13) && c.startsWith(QLatin1String("9790")))
        p.kind = IsbnKind::Ismn13;
    else if (c.size() == 13 && allDigits(c, 0, 13) &&
             (c.startsWith(QLatin1String("978")) || c.startsWith(QLatin1String("979"))))
        p.kind = IsbnKind::Isbn13;
    return p;
}

// Weights 10 down to 2; e.g. "030640615" sums to 130, 130 % 11 = 9, and 11 - 9 gives '2'. A
// remainder of 10 is written X.
QChar isbn10Check(const QString& nine)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * nine[i].digitValue();
    const int r = (11 - sum % 11) % 11;
    return r == 10 ? QChar(u'X') : QChar(u'0' + r);
}

// Weights alternate 1 and 3; e.g. "978030640615" sums to 93, and (10 - 93 % 10) % 10 gives '7'.
QChar ean13Check(const QString& twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QChar expectedCheck(const Parsed& p)
{
    switch (p.kind) {
    case IsbnKind::Isbn10:
        return isbn10Check(p.chars.left(9));
    // E.g. "M230671187" checks "979023067118", whose sum is 103, giving '7'.
    case IsbnKind::Ismn10:
        // The old form's check digit is the one of its 979-0 form, "M" standing for 9790.
        return ean13Check(QStringLiteral("9790") + p.chars.mid(1, 8));
    case IsbnKind::Isbn13:
    case IsbnKind::Ismn13:
        return ean13Check(p.chars.left(12));
    case IsbnKind::None:
        break;
    }
    return {};
}

bool isCorrect(const Parsed& p)
{
    // Checks the kind first, so back() is never called on an empty chars.
    return p.kind != IsbnKind::None && expectedCheck(p) == p.chars.back();
}

// Where the number goes on after its first n digits (and the separators after them, when asked).
qsizetype afterDigits(const QString& body, int n, bool skipSeparators)
{
    // Counts only digits and letters; e.g. in "979-0-2306-7118-7" the first four end at index 5,
    // just past the "0".
    qsizetype i = 0;
    for (int seen = 0; i < body.size() && seen < n; ++i)
        if (!isSeparator(body[i])) {
            ++seen;
        }
    while (skipSeparators && i < body.size() && isSeparator(body[i]))
        ++i;
    return i;
}

// The new 978, 979 or 979-0 head is joined with the text's own first separator, or with none.
QString firstSeparator(const QString& body)
{
    for (const QChar c : body)
        if (isSeparator(c)) {
            return QString(c);
        }
    return {};
}

} // namespace

IsbnResult IsbnCheck(const QString& text)
{
    const Parsed p = parse(text);
    // For text that is no number the default-constructed result is returned.
    if (p.kind == IsbnKind::None) {
        return {};
    }
    const QChar expected = expectedCheck(p);
    return {expected == p.chars.back() ? IsbnResult::Valid : IsbnResult::Wrong, p.kind, expected};
}

std::optional<QString> ToIsbn13(const QString& text)
{
    const Parsed p = parse(text);
    // Only a 10-character form whose check character is right is converted.
    if ((p.kind != IsbnKind::Isbn10 && p.kind != IsbnKind::Ismn10) || !isCorrect(p)) {
        return std::nullopt;
    }
    const QString sep = firstSeparator(p.body);
    if (p.kind == IsbnKind::Ismn10)
        return p.prefix + QStringLiteral("979") + sep + QStringLiteral("0") + p.body.mid(1);
    QString body = p.body;
    // ISBN-10 and EAN use different check characters, so the last one is recomputed:
    // "0-306-40615-2" gives "978-0-306-40615-7".
    body.back() = ean13Check(QStringLiteral("978") + p.chars.left(9));
    return p.prefix + QStringLiteral("978") + sep + body;
}

std::optional<QString> ToIsbn10(const QString& text)
{
    const Parsed p = parse(text);
    if (!isCorrect(p)) {
        return std::nullopt;
    }
    if (p.kind == IsbnKind::Ismn13)
        return p.prefix + QStringLiteral("M") + p.body.mid(afterDigits(p.body, 4, false));
    // An ISBN starting 979 has no 10-character form, so only 978 numbers are converted.
    if (p.kind != IsbnKind::Isbn13 || !p.chars.startsWith(QLatin1String("978"))) {
        return std::nullopt;
    }
    // Drops the 978 and the separators after it before the new check character is set, e.g.
    // "978-0-306-40615-7" gives "0-306-40615-2".
    QString body = p.body.mid(afterDigits(p.body, 3, true));
    body.back() = isbn10Check(p.chars.mid(3, 9));
    return p.prefix + body;
}

QString IsbnHintText(const IsbnResult& r)
{
    // Empty unless the check character is wrong; that empty text hides the hint.
    if (r.status != IsbnResult::Wrong) {
        return {};
    }
    const bool ismn = r.kind == IsbnKind::Ismn10 || r.kind == IsbnKind::Ismn13;
    return QStringLiteral("Hibás %1 ellenőrző jegy (helyesen: %2)")
        .arg(ismn ? QStringLiteral("ISMN") : QStringLiteral("ISBN"), QString(r.expected));
}

namespace {

const QColor kWrongColor(176, 0, 0);

class IsbnField : public QObject
{
public:
    // Parented to the edit, so this object and its actions are deleted with the edit.
    explicit IsbnField(QLineEdit* edit) : QObject(edit), m_edit(edit)
    {
        // The hint belongs to the edit's window, not to the edit, and InstallIsbnField returns it
        // to the caller.
        m_hint = new QLabel(edit->window());
        m_hint->setObjectName(QStringLiteral("lblIsbnHiba"));
        m_hint->setTextFormat(Qt::PlainText);
        // The fixed-size window must not grow or shrink as the hint comes and goes.
        m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette p = m_hint->palette();
        p.setColor(QPalette::WindowText, kWrongColor);
        m_hint->setPalette(p);

        m_to13 = new QAction(edit);
        m_to13->setObjectName(QStringLiteral("aIsbn13"));
        m_to10 = new QAction(edit);
        m_to10->setObjectName(QStringLiteral("aIsbn10"));
        connect(m_to13, &QAction::triggered, this, [this] { convert(ToIsbn13(m_edit->text())); });
        connect(m_to10, &QAction::triggered, this, [this] { convert(ToIsbn10(m_edit->text())); });
        updateActions();

        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QLineEdit::customContextMenuRequested, this, &IsbnField::showMenu);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            updateActions();
            // A shown hint follows the corrections; a new one waits until the field is left.
            if (!m_hint->text().isEmpty()) {
                // A wrong number is flagged only on leaving the field, not while it is typed.
                check();
            }
        });
    }

    QLabel* hint() const { return m_hint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            check();
        }
        // The event is only observed, so the edit still gets its focus-out.
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        const QString text = IsbnHintText(IsbnCheck(m_edit->text()));
        m_hint->setText(text);
        m_edit->setToolTip(text);
        QPalette p = m_edit->palette();
        // A correct or empty text restores the application's text colour for this edit.
        p.setColor(QPalette::Text,
                   text.isEmpty() ? QApplication::palette(m_edit).color(QPalette::Text) : kWrongColor);
        m_edit->setPalette(p);
    }

    void updateActions()
    {
        const QString text = m_edit->text();
        const IsbnKind kind = IsbnCheck(text).kind;
        setUp(m_to13, ToIsbn13(text),
              kind == IsbnKind::Ismn10 ? QStringLiteral("Átalakítás 979-0 kezdetű ISMN-re")
                                       : QStringLiteral("Átalakítás ISBN-13-ra"));
        setUp(m_to10, ToIsbn10(text),
              kind == IsbnKind::Ismn13 ? QStringLiteral("Átalakítás M kezdetű ISMN-re")
                                       : QStringLiteral("Átalakítás ISBN-10-re"));
    }

    void setUp(QAction* a, const std::optional<QString>& result, const QString& caption)
    {
        // A result longer than the field's maxLength is shown, but disabled, with a note.
        if (result && !fits(*result)) {
            a->setText(caption + QStringLiteral(" (nem férne el a mezőben)"));
            a->setEnabled(false);
            return;
        }
        a->setText(caption);
        // Also disabled on read-only fields and when the text has no conversion.
        a->setEnabled(result.has_value() && !m_edit->isReadOnly());
    }

    bool fits(const QString& text) const
    {
        // A maxLength of zero or less counts as no limit.
        return m_edit->maxLength() <= 0 || text.size() <= m_edit->maxLength();
    }

    // Into the field as if typed: undoable, and written to the item when the field is left.
    void convert(const std::optional<QString>& result)
    {
        // Checked again here because the action may be triggered after the text or the field
        // changed.
        if (!result || !fits(*result) || m_edit->isReadOnly()) {
            return;
        }
        // Replacing through selectAll and insert goes on the undo stack and fires textChanged.
        m_edit->selectAll();
        m_edit->insert(*result);
    }

    void showMenu(const QPoint& pos)
    {
        // A new standard menu each time, deleted after exec; the two actions belong to the edit,
        // so they survive.
        std::unique_ptr<QMenu> menu(m_edit->createStandardContextMenu());
        menu->setObjectName(QStringLiteral("IsbnMenu"));
        // Updated just before showing, so the read-only state and the length limit are current.
        updateActions();
        menu->addSeparator()->setObjectName(QStringLiteral("IsbnMenuSeparator"));
        menu->addAction(m_to13);
        menu->addAction(m_to10);
        menu->exec(m_edit->mapToGlobal(pos));
    }

    QLineEdit* m_edit;
    QLabel* m_hint = nullptr;
    QAction* m_to13 = nullptr;
    QAction* m_to10 = nullptr;
};

} // namespace

QLabel* InstallIsbnField(QLineEdit* edit)
{
    // The field object is kept alive by its parent, the edit; only the hint label is returned.
    return (new IsbnField(edit))->hint();
}
