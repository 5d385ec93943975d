#pragma once

#include "engine/server.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The engines a catalogue test runs on, as the rows of a data-driven test: "SQLite" always,
// "PostgreSQL" too when a test server is there (the row is skipped otherwise).
void AddEngineRows();

// A new, empty catalogue on the engine of the current test row, open on connection: in a
// temporary folder, or in a fresh database of the test server. QSKIPs the server row without a server.
class TestCatalogue
{
public:
    bool open(const QString& engine, const QString& connection);
    ~TestCatalogue();

    bool isServer() const { return m_server.isSet(); }
    const Engine::ServerSettings& server() const { return m_server; }
    QString folder() const; // the database folder; empty on the server
    // Another connection to the same catalogue, as another copy of the program would have.
    void openAnother(const QString& connection) const;
    QString skipReason() const { return m_skip; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Engine::ServerSettings m_server;
    QString m_connection;
    QString m_skip;
};

// Opens (QSKIP when the row's engine is not there) a new catalogue for the current data row.
#define OPEN_TEST_CATALOGUE(catalogue, connection)                                                           \
    do {                                                                                                     \
        QFETCH(QString, engine);                                                                             \
        if (!(catalogue).open(engine, connection)) {                                                         \
            if (!(catalogue).skipReason().isEmpty())                                                         \
                QSKIP(qPrintable((catalogue).skipReason()));                                                 \
            QFAIL("A teszt katalógus nem nyitható meg.");                                                    \
        }                                                                                                    \
    } while (false)
