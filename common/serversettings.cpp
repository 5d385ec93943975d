/*
 * Maps the Database section of the settings file onto Engine::ServerSettings through a table of
 * keys. Each ServerKey carries its default, a getter and a setter. Reading fetches the stored
 * value, lets valueOf turn a missing or bad number into the default, and hands the result to set.
 * Writing runs get over the same table. The table is built once, and its order is the order the
 * keys are written in.
 */
#include "common/serversettings.h"

#include "common/settingsfile.h"

#include <QSettings>

namespace {

QString textOf(const QVariant& v)
{
    // An unquoted value with commas (written by hand) comes back as a list.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).trimmed();
    return v.toString().trimmed();
}

std::vector<ServerKey> makeKeys()
{
    std::vector<ServerKey> keys;
    // Server defaults to empty text, so a missing key leaves host empty; its limits are ignored
    // because it is not a number key.
    keys.push_back({QStringLiteral("Server"), false, [] { return QVariant(QString()); },
                    [](const Engine::ServerSettings& s) { return QVariant(s.host); },
                    [](Engine::ServerSettings& s, const QVariant& v) { s.host = textOf(v); }, INT_MIN,
                    INT_MAX, QStringLiteral("Kiszolgáló")});
    // Port is the only number key, and valueOf checks it against 1..65535.
    keys.push_back({QStringLiteral("Port"), true, [] { return QVariant(5432); },
                    [](const Engine::ServerSettings& s) { return QVariant(s.port); },
                    [](Engine::ServerSettings& s, const QVariant& v) { s.port = v.toInt(); }, 1, 65535,
                    QStringLiteral("Port")});
    keys.push_back({QStringLiteral("DatabaseName"), false,
                    [] { return QVariant(DefaultServerDatabaseName()); },
                    [](const Engine::ServerSettings& s) { return QVariant(s.database); },
                    [](Engine::ServerSettings& s, const QVariant& v) {
                        // The value is compared after trimming, so "   " gives the default name
                        // too.
                        s.database = textOf(v).isEmpty() ? DefaultServerDatabaseName() : textOf(v);
                    },
                    INT_MIN, INT_MAX, QStringLiteral("Adatbázis")});
    keys.push_back({QStringLiteral("User"), false, [] { return QVariant(LoginName()); },
                    [](const Engine::ServerSettings& s) { return QVariant(s.user); },
                    [](Engine::ServerSettings& s, const QVariant& v) {
                        s.user = textOf(v).isEmpty() ? LoginName() : textOf(v);
                    },
                    INT_MIN, INT_MAX, QStringLiteral("Felhasználó")});
    return keys;
}

// The value of a key as the settings file rules read it: a number that is not one, or is out of
// range, gives the default.
QVariant valueOf(const ServerKey& k, const QVariant& stored)
{
    // An invalid variant means the key is absent.
    if (!stored.isValid())
        return k.defaultValue();
    if (!k.number)
        return stored;
    bool ok = false;
    // textOf trims first, so " 8080 " parses. "70000" is above the maximum and "abc" fails toInt,
    // and both give the default.
    const int n = textOf(stored).toInt(&ok);
    return ok && n >= k.minimum && n <= k.maximum ? QVariant(n) : k.defaultValue();
}

} // namespace

QString ServerSection()
{
    return QStringLiteral("Database");
}

const std::vector<ServerKey>& ServerKeys()
{
    static const std::vector<ServerKey> keys = makeKeys();
    return keys;
}

QString DefaultServerDatabaseName()
{
    return QStringLiteral("lerovani");
}

QString LoginName()
{
    // Variables are tried in this order and the first non-empty trimmed value wins. When none is
    // set the result is empty, and then so is the default user.
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(name).trimmed();
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

Engine::ServerSettings ReadServerSettings(const QSettings& ini)
{
    Engine::ServerSettings s;
    for (const ServerKey& k : ServerKeys())
        k.set(s, valueOf(k, ini.value(ServerSection() + QLatin1Char('/') + k.key)));
    return s;
}

Engine::ServerSettings ReadServerSettings()
{
    Engine::ServerSettings s;
    for (const ServerKey& k : ServerKeys()) {
        const QString stored = IniReadString(ServerSection(), k.key, QString());
        // IniReadString returns the empty default when the key is absent. Stored empty text is
        // treated as absent too, so both reach valueOf as an invalid variant and become the key's
        // default.
        k.set(s, valueOf(k, stored.isEmpty() ? QVariant() : QVariant(stored)));
    }
    return s;
}

void WriteServerSettings(QSettings& ini, const Engine::ServerSettings& server)
{
    const QString serverKey = ServerSection() + QStringLiteral("/Server");
    // The file's current Server value is read through textOf, so a whitespace-only entry counts as
    // naming no server.
    if (!server.isSet() && textOf(ini.value(serverKey)).isEmpty())
        return;
    for (const ServerKey& k : ServerKeys()) {
        const QVariant v = k.get(server);
        ini.setValue(ServerSection() + QLatin1Char('/') + k.key,
                     k.number ? QString::number(v.toInt()) : v.toString().trimmed());
    }
}
