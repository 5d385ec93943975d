/*
 * Formats numbers through a picture mask of up to three ';'-separated sections (positive,
 * negative, zero), and hands out inventory identifiers built from a counter through that mask.
 * FormatMask chooses a section. parse splits the section into literal, digit, point and exponent
 * items, and formatSection lays the rounded digits onto them with Hungarian separators.
 * FirstFreeAzonosito probes counter values until the width-cut text is unused. TakeAzonosito and
 * RenumberIfTaken both run that probe and store the next counter in beallit.
 */
#include "catalog/core/numbering.h"

#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Splits at ";" outside quotes.
QStringList sections(const QString& mask)
{
    // A ';' inside quotes stays in its section: "0;'a;b'0" gives "0" and "'a;b'0". An empty mask
    // gives one empty section.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.append(cur);
    return out;
}

struct Item
{
    enum Kind { Literal, Digit, Point, Exponent } kind;
    QString text;      // literal text, or "E+"/"E-"
    bool zero = false; // "0" rather than "#"
};

QList<Item> parse(const QString& section, bool* thousands)
{
    QList<Item> items;
    *thousands = false;
    bool seenPoint = false;
    // Quoted text becomes one literal without its quotes, and an unclosed quote runs to the end.
    // Only the first '.' is a point; later ones are literal. A ',' before the point just sets
    // thousands, and one after it is dropped.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            items.append({Item::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            items.append({Item::Digit, QString(), c == u'0'});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            items.append({Item::Point, QString()});
        } else if (c == u',') {
            if (!seenPoint)
                *thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // E or e counts as an exponent only when a sign follows it, and the item keeps both
            // characters.
            items.append({Item::Exponent, QString(c) + section[i + 1]});
            ++i;
        } else {
            items.append({Item::Literal, QString(c)});
        }
    }
    return items;
}

QString group(const QString& digits, const QString& sep)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

QString formatSection(double value, const QString& section)
{
    const QLocale hu(QLocale::Hungarian);
    bool thousands = false;
    const QList<Item> items = parse(section, &thousands);

    // "#,##0.00" yields intDigits 4, intZeros 1, fracDigits 2 and fracZeros 2, with thousands set.
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0, expZeros = 0;
    int pointAt = -1, expAt = -1;
    for (int i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.kind == Item::Point)
            pointAt = i;
        else if (it.kind == Item::Exponent)
            expAt = i;
        else if (it.kind == Item::Digit) {
            if (expAt >= 0)
                expZeros += it.zero ? 1 : 0;
            else if (pointAt >= 0) {
                ++fracDigits;
                fracZeros += it.zero ? 1 : 0;
            } else {
                ++intDigits;
                intZeros += it.zero ? 1 : 0;
            }
        }
    }
    // A section with no digit and no exponent prints only its literals, whatever the value.
    if (intDigits == 0 && fracDigits == 0 && expAt < 0) {
        QString out;
        for (const Item& it : items)
            out += it.text;
        return out;
    }

    // The sign is never printed here; FormatMask adds '-' or picks the negative section.
    double v = std::fabs(value);
    int exponent = 0;
    // Scales v so that lead integer digits remain: 12345 with one lead digit gives exponent 4 and
    // v 1.2345. If rounding carries into a new digit (9.996 with two decimals rounds to 1000), the
    // exponent is raised once more. Zero keeps exponent 0.
    if (expAt >= 0 && v != 0.0) {
        const int lead = std::max(1, intDigits);
        exponent = static_cast<int>(std::floor(std::log10(v))) - (lead - 1);
        v /= std::pow(10.0, exponent);
        if (std::round(v * std::pow(10.0, fracDigits)) >= std::pow(10.0, lead + fracDigits)) {
            ++exponent;
            v /= 10.0;
        }
    }
    // Rounds once, at the wanted number of decimals. 3.14159 with two places gives 314, split into
    // "3" and "14". The zero padding turns 0.05 into "005", split into "0" and "05".
    const double scaled = std::round(v * std::pow(10.0, fracDigits));
    QString all = QString::number(scaled, 'f', 0);
    while (all.size() <= fracDigits)
        all.prepend(u'0');
    QString intPart = all.left(all.size() - fracDigits);
    QString fracPart = all.right(fracDigits);
    // A lone 0 disappears when the mask has no '0' before the point, so "#.##" prints 0.5 as ",5".
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    // Trailing fraction zeros are dropped down to the number of '0' placeholders, so "0.0#" prints
    // 1.5 as "1,5".
    while (fracPart.size() > fracZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);

    // Digits are laid onto the integer placeholders from the right; the surplus goes to the first one.
    QStringList slot(intDigits);
    {
        int s = intDigits - 1;
        qsizetype d = intPart.size() - 1;
        while (s >= 0 && d >= 0) {
            slot[s--] = QString(intPart[d--]);
        }
        // Mask "0" still prints 1234 in full: the three digits that did not fit are prefixed to
        // slot 0.
        if (d >= 0 && intDigits > 0)
            slot[0] = intPart.left(d + 1) + slot[0];
    }
    // With grouping, all integer digits go into slot 0 and the other slots are emptied, so
    // separators fall across the whole number.
    if (thousands) {
        const QString joined = slot.join(QString());
        slot = QStringList(intDigits > 0 ? intDigits : 1);
        slot[0] = group(joined, hu.groupSeparator());
    }

    QString out;
    int intIndex = 0, fracIndex = 0;
    bool inFrac = false, inExp = false;
    for (int i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        switch (it.kind) {
        case Item::Literal:
            out += it.text;
            break;
        case Item::Point:
            inFrac = true;
            // The decimal comma appears only when a fraction digit survives, so "0.##" prints 2.0
            // as "2".
            if (!fracPart.isEmpty())
                out += hu.decimalPoint();
            break;
        case Item::Exponent: {
            inExp = true;
            // "E-" writes a sign only for a negative exponent, while "E+" always writes one. The
            // exponent digits are padded to the number of '0' placeholders after the E.
            const bool alwaysSign = it.text.endsWith(u'+');
            out += it.text.left(1);
            if (exponent < 0)
                out += u'-';
            else if (alwaysSign)
                out += u'+';
            QString e = QString::number(std::abs(exponent));
            while (e.size() < expZeros)
                e.prepend(u'0');
            out += e;
            break;
        }
        case Item::Digit:
            if (inExp)
                break;
            if (inFrac) {
                if (fracIndex < fracPart.size())
                    out += fracPart[fracIndex];
                ++fracIndex;
            } else {
                if (intIndex < slot.size())
                    out += slot[intIndex];
                ++intIndex;
            }
            break;
        }
    }
    // A mask with a point but no integer placeholder, such as ".00", still shows a non-zero
    // integer part: 12.5 gives "12,50".
    if (intDigits == 0 && !intPart.isEmpty() && pointAt >= 0)
        out.prepend(intPart);
    return out;
}

} // namespace

QString FormatMask(double value, const QString& mask)
{
    // Without a mask, whole values print with no decimals and others with six fixed decimals and a
    // dot: 2.5 gives "2.500000".
    if (mask.isEmpty())
        return QString::number(value, 'f', value == std::floor(value) ? 0 : 6);
    const QStringList sec = sections(mask);
    // A negative value uses the second section, with no sign added, when that section exists and
    // is non-empty; otherwise it uses the first section with a leading '-'. Zero uses the third
    // section only when one is given.
    if (value < 0) {
        if (sec.size() >= 2 && !sec[1].isEmpty())
            return formatSection(value, sec[1]);
        return QStringLiteral("-") + formatSection(value, sec[0]);
    }
    if (value == 0 && sec.size() >= 3 && !sec[2].isEmpty())
        return formatSection(value, sec[2]);
    return formatSection(value, sec[0]);
}

namespace {

QString cut(int n, const QString& mask, int width)
{
    // Keeping only the left part of the text is what lets several numbers share one identifier.
    return FormatMask(n, mask).left(width);
}

int azonositoWidth(const QString& connection)
{
    for (const Engine::FieldInfo& f : Engine::Database::fields(connection, QStringLiteral("konyv")))
        if (f.name.compare(QLatin1String("azonosito"), Qt::CaseInsensitive) == 0 && f.size > 0)
            return f.size;
    return 10;
}

// One query for every identifier in use, however many numbers the probe tries.
QSet<QString> takenAzonositok(const QString& connection)
{
    QSqlQuery q = Engine::Database::exec(
        connection, QStringLiteral("SELECT azonosito FROM konyv WHERE azonosito IS NOT NULL"));
    QSet<QString> taken;
    while (q.next())
        taken.insert(q.value(0).toString());
    return taken;
}

// Overwrites leltszam in every beallit row, and so can lower it, unlike WriteCounterBack. A row,
// carrying the mask too, is inserted only when no row exists.
void storeCounter(const QString& connection, int counter, const QString& mask)
{
    const QVariantMap n{{QStringLiteral("n"), counter}};
    if (Engine::Database::exec(connection, QStringLiteral("UPDATE beallit SET leltszam = :n"), n)
            .numRowsAffected() > 0)
        return;
    Engine::Database::exec(connection,
                           QStringLiteral("INSERT INTO beallit (leltszam, leltszammaszk) VALUES (:n, :m)"),
                           {{QStringLiteral("n"), counter}, {QStringLiteral("m"), mask}});
}

} // namespace

Azonosito FirstFreeAzonosito(int from, const QString& mask, int width,
                             const std::function<bool(const QString&)>& isTaken)
{
    // The stored counter is one above the number handed out, so that one must fit too.
    constexpr qint64 kLast = std::numeric_limits<int>::max() - 1;
    if (from > kLast)
        throw Engine::DbError(
            QStringLiteral("Nem adható új leltári azonosító: a leltári számláló (%1) elérte a "
                           "legnagyobb értéket. Állítsa be a Beállítások ablakban.")
                .arg(from));
    qint64 n = std::max(0, from);
    QString t = cut(static_cast<int>(n), mask, width);
    while (isTaken(t)) {
        // The cut hides the low digits: the text changes only where a higher digit does, so the
        // probe jumps to the next round number instead of trying every number in between.
        bool moved = false;
        // Tries the next multiple of 1, 10, 100 and so on above n. With width 4 and mask "000000",
        // 123456 cuts to "1234"; steps 1 and 10 give the same text, and step 100 reaches 123500,
        // which cuts to "1235".
        for (qint64 step = 1; step <= kLast; step *= 10) {
            const qint64 m = (n / step + 1) * step;
            // When the next round number would pass kLast, widening stops; if the text never
            // changed, the "all taken" error follows.
            if (m > kLast)
                break;
            const QString u = cut(static_cast<int>(m), mask, width);
            if (u != t) {
                n = m;
                t = u;
                moved = true;
                break;
            }
        }
        if (!moved)
            throw Engine::DbError(
                QStringLiteral(
                    "Nem adható új leltári azonosító: a(z) „%1” maszk szerinti azonosítók %2 karakterre "
                    "vágva innentől mind foglaltak (például „%3”). Adjon meg rövidebb maszkot a "
                    "Beállítások ablakban.")
                    .arg(mask)
                    .arg(width)
                    .arg(t));
    }
    return {static_cast<int>(n), t};
}

QString TakeAzonosito(const QString& connection, int& counter, const QString& mask)
{
    Azonosito a;
    // Reading the used identifiers, probing and storing the counter share one write transaction,
    // so no other copy can take the same identifier between the read and the store.
    Engine::Database::inTransaction(connection, [&] {
        const QSet<QString> taken = takenAzonositok(connection);
        a = FirstFreeAzonosito(counter, mask, azonositoWidth(connection),
                               [&taken](const QString& t) { return taken.contains(t); });
        storeCounter(connection, a.number + 1, mask);
    });
    // counter changes only after the transaction returns, so an error leaves the caller's counter
    // as it was.
    counter = a.number + 1;
    return a.text;
}

QString RenumberIfTaken(Engine::Table& item, int& counter, const QString& mask)
{
    // Only a row still being inserted is checked; a row being edited keeps its identifier.
    if (item.state() != Engine::Table::State::Insert)
        return QString();
    const QString connection = item.connectionName();
    const int width = azonositoWidth(connection);
    // The identifier is cut to the column width first, so it is compared in the form it would be
    // stored.
    const QString own = item.value(QStringLiteral("azonosito")).toString().left(width);
    if (own.isEmpty())
        return QString();
    QSqlQuery q(Engine::Database::handle(connection));
    // COLLATE BINARY makes the match exact, so identifiers that differ only in case or accents do
    // not clash.
    if (!q.prepare(Engine::Database::translate(
            connection, QStringLiteral("SELECT 1 FROM konyv WHERE azonosito = ? COLLATE BINARY LIMIT 1"))))
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), connection));
    q.addBindValue(own);
    if (!q.exec())
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), connection));
    if (!q.next())
        return QString();
    // The probe starts from the higher of the session's counter and the stored maximum, so a
    // number another copy has moved past is not reused. A NULL maximum becomes 0 through toInt.
    const int stored =
        Engine::Database::scalar(connection, QStringLiteral("SELECT MAX(leltszam) FROM beallit"), 0).toInt();
    const QSet<QString> taken = takenAzonositok(connection);
    const Azonosito a = FirstFreeAzonosito(std::max(counter, stored), mask, width,
                                           [&taken](const QString& t) { return taken.contains(t); });
    item.setValue(QStringLiteral("azonosito"), a.text);
    storeCounter(connection, a.number + 1, mask);
    counter = a.number + 1;
    return a.text;
}
