#pragma once

#include <QString>

namespace Engine {

// Where a catalogue on a PostgreSQL server lives. The password is never stored with the rest:
// it comes from libpq's password file or is asked once per run.
struct ServerSettings
{
    QString host; // empty: the local database folder is used
    int port = 5432;
    QString database;
    QString user;
    QString password;

    bool isSet() const { return !host.trimmed().isEmpty(); }
    // "kiszolgáló:port/adatbázis", as messages name the server
    QString label() const { return QStringLiteral("%1:%2/%3").arg(host.trimmed()).arg(port).arg(database); }
};

} // namespace Engine
