/*
 * Ties each key of the settings file to a field of the settings record, and reads and writes the
 * whole record through that table. makeKeys builds the table once, and SettingsKeys hands out the
 * static copy. Each row carries its type, its default, a getter and a setter. The four
 * window-bound rows instead carry a windowBound index and have no field in the record.
 * ReadSettingsRecord walks the rows to fill the record, resets out-of-range Int values and then
 * repairs the two folders. WriteSettingsRecord walks the rows again and lists the keys it could
 * not store, with readKey and writeKey choosing the typed INI call from each row's type.
 */
#include "catalog/ui/settingskeys.h"

#include "common/folders.h"
#include "common/serversettings.h"
#include "common/settingsfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Rows come out in this order, which is also the order of writing: FullScreen, Tab0..Tab8, the
// four bounds, the database path, FontSize, HtmlPath, KolcsonNapok, then the server's keys.
std::vector<SettingsKey> makeKeys()
{
    using T = SettingsKey::Type;
    const QString defaults = QStringLiteral("Defaults");
    std::vector<SettingsKey> keys;
    keys.push_back({defaults, QStringLiteral("FullScreen"), T::Bool, [] { return QVariant(true); },
                    [](const TBeall& b) { return QVariant(b.FullScreen); },
                    [](TBeall& b, const QVariant& v) { b.FullScreen = v.toBool(); }, -1,
                    QStringLiteral("Megnyitáskor teljes képernyő")});
    const QString kinds[9] = {
        QStringLiteral("Könyv"),       QStringLiteral("Program CD"), QStringLiteral("Zenei CD"),
        QStringLiteral("Video CD"),    QStringLiteral("Bakelit"),    QStringLiteral("Videokazetta"),
        QStringLiteral("Hangkazetta"), QStringLiteral("DVD"),        QStringLiteral("Kotta")};
    // Row TabN fills VisibleTabs[N] and takes kinds[N] as its caption; every tab defaults to
    // visible.
    for (int i = 0; i < 9; ++i)
        keys.push_back({QStringLiteral("VisibleTabs"), QStringLiteral("Tab%1").arg(i), T::Bool,
                        [] { return QVariant(true); },
                        [i](const TBeall& b) { return QVariant(b.VisibleTabs[i]); },
                        [i](TBeall& b, const QVariant& v) { b.VisibleTabs[i] = v.toBool(); }, -1, kinds[i]});
    const QString bounds[4] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                               QStringLiteral("Height")};
    // Bound rows have no default, getter or setter. Their index picks left, top, width or height
    // through boundOf.
    for (int i = 0; i < 4; ++i)
        keys.push_back({defaults, bounds[i], T::Int, {}, {}, {}, i, {}});
    keys.push_back({QStringLiteral("Database"), QStringLiteral("Path"), T::Text,
                    [] { return QVariant(DefaultDatabasePath()); },
                    [](const TBeall& b) { return QVariant(b.DatabasePath); },
                    [](TBeall& b, const QVariant& v) { b.DatabasePath = v.toString(); }, -1,
                    QStringLiteral("Adatbázis elérési útvonala")});
    keys.push_back({defaults,
                    QStringLiteral("FontSize"),
                    T::Int,
                    [] { return QVariant(9); },
                    [](const TBeall& b) { return QVariant(b.FontSize); },
                    [](TBeall& b, const QVariant& v) { b.FontSize = v.toInt(); },
                    -1,
                    {}});
    keys.push_back({defaults, QStringLiteral("HtmlPath"), T::Text, [] { return QVariant(DefaultHtmlPath()); },
                    [](const TBeall& b) { return QVariant(b.HtmlPath); },
                    [](TBeall& b, const QVariant& v) { b.HtmlPath = v.toString(); }, -1,
                    QStringLiteral("Html exportok mappája")});
    SettingsKey loanDays{defaults,
                         QStringLiteral("KolcsonNapok"),
                         T::Int,
                         [] { return QVariant(kDefaultLoanDays); },
                         [](const TBeall& b) { return QVariant(b.LoanDays); },
                         [](TBeall& b, const QVariant& v) { b.LoanDays = v.toInt(); },
                         -1,
                         QStringLiteral("Kölcsönzési idő (nap)")};
    // When read, a stored loan period below 0 or above kMaxLoanDays is replaced by
    // kDefaultLoanDays.
    loanDays.minimum = 0;
    loanDays.maximum = kMaxLoanDays;
    loanDays.writtenWhenSet = true;
    keys.push_back(loanDays);
    // The server's keys are common to both programs; the record holds them in Server.
    for (const ServerKey& s : ServerKeys()) {
        SettingsKey k{ServerSection(),
                      s.key,
                      s.number ? T::Int : T::Text,
                      s.defaultValue,
                      [&s](const TBeall& b) { return s.get(b.Server); },
                      [&s](TBeall& b, const QVariant& v) { s.set(b.Server, v); },
                      -1,
                      s.caption};
        k.minimum = s.minimum;
        k.maximum = s.maximum;
        k.writtenWhenSet = true;
        // For server keys, whether the record's Server is set decides the write, not a comparison
        // with the default.
        k.chosen = [](const TBeall& b) { return b.Server.isSet(); };
        keys.push_back(k);
    }
    return keys;
}

int boundOf(const QRect& r, int which)
{
    // Any value outside 0..2 gives the height.
    switch (which) {
    case 0:
        return r.x();
    case 1:
        return r.y();
    case 2:
        return r.width();
    default:
        return r.height();
    }
}

QVariant readKey(const SettingsKey& k, const QVariant& def)
{
    // def is converted to the row's type and passed as the fallback for an absent key. Text rows,
    // and any unlisted type, read as strings.
    switch (k.type) {
    case SettingsKey::Type::Bool:
        return IniReadBool(k.section, k.key, def.toBool());
    case SettingsKey::Type::Int:
        return IniReadInt(k.section, k.key, def.toInt());
    case SettingsKey::Type::Text:
        break;
    }
    return IniReadString(k.section, k.key, def.toString());
}

bool writeKey(const SettingsKey& k, const QVariant& value)
{
    // Each call's success is returned, so WriteSettingsRecord can list the keys that were not
    // stored.
    switch (k.type) {
    case SettingsKey::Type::Bool:
        return IniWriteBool(k.section, k.key, value.toBool());
    case SettingsKey::Type::Int:
        return IniWriteInt(k.section, k.key, value.toInt());
    case SettingsKey::Type::Text:
        break;
    }
    return IniWriteString(k.section, k.key, value.toString());
}

} // namespace

QString DefaultDatabasePath()
{
    return HomeDir() + QStringLiteral("/Data");
}

QString DefaultHtmlPath()
{
    return HomeDir() + QStringLiteral("/Html");
}

const std::vector<SettingsKey>& SettingsKeys()
{
    static const std::vector<SettingsKey> keys = makeKeys();
    return keys;
}

const SettingsKey& SettingsKeyOf(const QString& section, const QString& key)
{
    for (const SettingsKey& k : SettingsKeys())
        if (k.section == section && k.key == key)
            return k;
    // An unknown section/key stops debug builds. Other builds get the first row, FullScreen, back.
    Q_ASSERT_X(false, "SettingsKeyOf", "not a key of the settings record");
    return SettingsKeys().front();
}

std::vector<const SettingsKey*> VisibleTabKeys()
{
    std::vector<const SettingsKey*> tabs;
    // Pointers come back in table order, Tab0 first, and point into the static table.
    for (const SettingsKey& k : SettingsKeys())
        if (k.section == QLatin1String("VisibleTabs"))
            tabs.push_back(&k);
    return tabs;
}

SettingsReadResult ReadSettingsRecord(TBeall& record, const QRect& windowBounds)
{
    record.TabOf.fill(99);
    for (const SettingsKey& k : SettingsKeys()) {
        // The window's bounds are read as the file has them; the window's place comes from its own section.
        if (k.windowBound >= 0)
            readKey(k, boundOf(windowBounds, k.windowBound));
        else
            k.set(record, readKey(k, k.defaultValue()));
        // Only Int rows with a setter are range-checked, which leaves out the window bounds; rows
        // that keep INT_MIN..INT_MAX are never reset. E.g. KolcsonNapok stored as -3 is below its
        // minimum of 0 and becomes kDefaultLoanDays.
        if (k.type == SettingsKey::Type::Int && k.set) {
            const int v = k.get(record).toInt();
            if (v < k.minimum || v > k.maximum)
                k.set(record, k.defaultValue());
        }
    }
    SettingsReadResult result;
    // The database folder is checked only without a server. databasePathReplaced is true only when
    // a different folder was stored. A stored "<home>/Data/" equals the default after cleanPath,
    // so the default folder is simply created and the flag stays false.
    if (!record.Server.isSet() && !QFileInfo(record.DatabasePath).isDir()) {
        result.databasePathReplaced =
            QDir::cleanPath(record.DatabasePath) != QDir::cleanPath(DefaultDatabasePath());
        record.DatabasePath = DefaultDatabasePath();
        QDir().mkpath(record.DatabasePath);
    }
    // An empty or missing HTML folder falls back to the default, which is not created here.
    if (record.HtmlPath.isEmpty() || !QFileInfo(record.HtmlPath).isDir())
        record.HtmlPath = DefaultHtmlPath();
    return result;
}

QStringList WriteSettingsRecord(const TBeall& record, const QRect& windowBounds)
{
    QStringList failed;
    for (const SettingsKey& k : SettingsKeys()) {
        const QVariant value =
            k.windowBound >= 0 ? QVariant(boundOf(windowBounds, k.windowBound)) : k.get(record);
        // A writtenWhenSet row is skipped only when it is not chosen (or equals its default) and
        // the file has no non-empty value for it. E.g. a loan period left at its default, in a
        // file without KolcsonNapok, stays unwritten; once the key is in the file, it is rewritten
        // on every save.
        if (k.writtenWhenSet && !(k.chosen ? k.chosen(record) : value != k.defaultValue()) &&
            IniReadString(k.section, k.key, QString()).isEmpty())
            continue;
        // A failed write does not stop the loop; each failing key is listed as section/key.
        if (!writeKey(k, value))
            failed << k.path();
    }
    return failed;
}
