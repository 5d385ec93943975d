#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh, empty home folder for one test: HOME points at it, XDG_DATA_HOME is cleared so that
// the data folders follow HOME, and the program's folders are looked up again. The folder goes
// with the object; HOME is left pointing at it, as the next test sets its own.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return m_dir.path(); }
    // Where an installed program keeps its settings file and Data folder inside this home.
    static QString userDataFolder();
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

    // The program runs from relative inside the home (the home itself when empty); the folder is
    // not made. Returns its path. Forgotten again with the home, so that no later test looks for
    // the program in a folder that is gone.
    QString useAsProgramFolder(const QString& relative = QString());
    // The same, made, with an empty Lerovani.ini beside the program: the program keeps its
    // settings there instead of the user's data folder. Empty when the file could not be made.
    QString useAsPortableProgramFolder(const QString& relative = QString());

private:
    QTemporaryDir m_dir;
    bool m_programFolder = false;
};

// A file or folder of the fixtures shared by the test programs (Paradox tables and the like).
QString SharedFixture(const QString& relative);
// A file or folder kept with the tests, relative to the tests folder ("paradox/data/...").
QString TestData(const QString& relative);

// The application set up as the catalogue program sets itself up, with Qt's test paths and a fixed
// 1280 x 1024 work area, so windows are placed the same on every machine.
void StartCatalogueTests();
