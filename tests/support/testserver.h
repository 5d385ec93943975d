#pragma once

#include "engine/server.h"

#include <QString>

#include <optional>

// The PostgreSQL server the tests may use besides SQLite. scripts/test starts a throw-away cluster
// and sets LEROVANI_TEST_PG to its libpq connection string ("host=127.0.0.1 port=... user=...
// password=..."); scripts/testserver.sh start does the same for running a single test by hand.

// The server of LEROVANI_TEST_PG with the role the tests act as; nothing when it is unset or empty,
// and the tests leave their server cases out. A value libpq would not read stops the test program.
std::optional<Engine::ServerSettings> TestServer();

// A new, empty UTF-8 database on the test server, named lerovani_t_<stem>_<pid>_<counter>, and the
// settings that point at it. On failure (no server, refused) a warning says why and the settings
// come back without a host (isSet() is false). The first call of a process also drops the databases
// processes that are gone left on a server of this machine.
Engine::ServerSettings FreshServerDatabase(const QString& stem);

// Drops every database FreshServerDatabase made in this process, ending the sessions still on them
// (tests call it in cleanupTestCase). False, with a warning, when one could not be dropped.
bool DropServerDatabases();
