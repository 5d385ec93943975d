#pragma once

#include "engine/server.h"

#include <QString>
#include <QVariant>

#include <climits>
#include <vector>

class QSettings;

// Where the catalogue lives when it is on a PostgreSQL server: section Database of the settings
// file, beside the folder key Path. An empty Server means the local folder. The password is never
// written: it comes from libpq's password file (~/.pgpass) or is asked once per run.

// One key of the server's settings.
struct ServerKey
{
    QString key;
    bool number = false; // Port; the others are text
    QVariant (*defaultValue)() = nullptr;
    QVariant (*get)(const Engine::ServerSettings&) = nullptr;
    // Takes a value as the file holds it: text trimmed, an empty database or user name gives the default.
    void (*set)(Engine::ServerSettings&, const QVariant&) = nullptr;
    int minimum = INT_MIN; // number keys: a value outside gives the default
    int maximum = INT_MAX;
    QString caption; // what the settings windows call the field
};

QString ServerSection(); // "Database"
// Server, Port, DatabaseName, User, in the order they are written.
const std::vector<ServerKey>& ServerKeys();

QString DefaultServerDatabaseName(); // "lerovani"
QString LoginName();                 // the user's login name, the default database user

// Missing or unreadable keys give their defaults; the password stays empty.
Engine::ServerSettings ReadServerSettings(const QSettings& ini);
// The programs' settings file (IniFileName(), an old code page file included).
Engine::ServerSettings ReadServerSettings();

// Writes the keys only when a server is set or the file names one already, so a file nobody chose a
// server for gains no key. Never the password.
void WriteServerSettings(QSettings& ini, const Engine::ServerSettings& server);
