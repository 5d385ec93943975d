/*
 * Builds the catalogue a data-driven test works on. AddEngineRows gives each test an engine
 * column, and TestCatalogue::open makes an empty catalogue for the row's engine, either in a fresh
 * database of the test server or in a temporary folder. It opens that catalogue under the
 * connection name that the destructor closes again.
 */
#include "tests/support/testengines.h"

#include "tests/support/testserver.h"

#include "engine/database.h"
#include "schema/schema.h"

#include <QTest>

void AddEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("SQLite") << QStringLiteral("sqlite");
    QTest::newRow("PostgreSQL") << QStringLiteral("postgres");
}

bool TestCatalogue::open(const QString& engine, const QString& connection)
{
    m_connection = connection;
    // Any Engine::DbError from making or opening the catalogue turns into false with a warning, so
    // the test fails instead of the exception escaping it.
    try {
        if (engine == QLatin1String("postgres")) {
            // Only this case sets m_skip. Every other false leaves it empty, so
            // OPEN_TEST_CATALOGUE fails the row rather than skipping it.
            if (!TestServer()) {
                m_skip = QStringLiteral("LEROVANI_TEST_PG is not set: no test server");
                return false;
            }
            m_server = FreshServerDatabase(connection);
            if (!m_server.isSet())
                return false;
            Schema::ensureServerDatabase(m_server);
            Schema::openServerCatalogue(connection, m_server);
            return true;
        }
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
        Schema::createDatabase(m_dir->path());
        Schema::openCatalogue(connection, m_dir->path());
        return true;
    } catch (const Engine::DbError& e) {
        qWarning("%s", qPrintable(e.message()));
        return false;
    }
}

TestCatalogue::~TestCatalogue()
{
    // Runs whatever open returned, with the name open stored.
    Engine::Database::close(m_connection);
}

QString TestCatalogue::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

void TestCatalogue::openAnother(const QString& connection) const
{
    // A server catalogue is told apart by m_server being set, and only the postgres branch of open
    // sets it.
    if (isServer())
        Schema::openServerCatalogue(connection, m_server);
    else
        Schema::openCatalogue(connection, folder());
}
