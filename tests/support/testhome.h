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
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// A file or folder of the fixtures shared by the test programs (Paradox tables and the like).
QString SharedFixture(const QString& relative);
