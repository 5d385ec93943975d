/*
 * Gives each test a throw-away home folder, plus the paths and application setup that tests share.
 * The constructor points HOME at the folder before ResetFolders, so the folders are looked up
 * against it. The program-folder methods record whether the destructor must clear the test program
 * folder again.
 */
#include "tests/support/testhome.h"

#include "common/appinit.h"
#include "common/folders.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QStandardPaths>

TemporaryHome::TemporaryHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    // By the XDG base-directory rule, an empty XDG_DATA_HOME falls back to HOME's .local/share, so
    // data folders land inside this home.
    qputenv("XDG_DATA_HOME", QByteArray());
    ResetFolders();
}

TemporaryHome::~TemporaryHome()
{
    // Clears only when this home set a program folder, so a home that never did leaves any other
    // setting alone.
    if (m_programFolder)
        SetExeDirForTests(QString());
}

QString TemporaryHome::useAsProgramFolder(const QString& relative)
{
    const QString folder = relative.isEmpty() ? path() : filePath(relative);
    SetExeDirForTests(folder);
    m_programFolder = true;
    return folder;
}

QString TemporaryHome::useAsPortableProgramFolder(const QString& relative)
{
    const QString folder = useAsProgramFolder(relative);
    QFile ini(folder + QStringLiteral("/Lerovani.ini"));
    // useAsProgramFolder does not make the folder, so mkpath must come first. Opening for writing
    // creates the empty Lerovani.ini. On failure the program folder stays set, and the destructor
    // still clears it.
    if (!QDir().mkpath(folder) || !ini.open(QIODevice::WriteOnly))
        return QString();
    return folder;
}

QString SharedFixture(const QString& relative)
{
    return QStringLiteral(LEROVANI_SHARED_FIXTURES "/") + relative;
}

QString TestData(const QString& relative)
{
    return QStringLiteral(LEROVANI_TESTS_FOLDER "/") + relative;
}

void StartCatalogueTests()
{
    QStandardPaths::setTestModeEnabled(true);
    InitApplication(QStringLiteral("Lerovani"));
    SetWorkAreaForTests(QRect(0, 0, 1280, 1024));
}

QString TemporaryHome::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Lerovani");
}
