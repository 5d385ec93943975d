/*
 * Works out and caches the program's folders and the screen work area for the rest of the program.
 * The folder set is computed once, on first use. The program folder comes from Qt or from a test
 * override. The home folder is that same folder when a settings file lies beside the program, and
 * otherwise a subfolder of the shared data location. ResetFolders drops both caches, the test
 * setters override the values, and overrides are kept across resets.
 */
#include "common/folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <optional>

namespace {

// Computed together in one pass, because the home folder and the settings path depend on the
// program folder.
struct Folders
{
    QString exeDir;
    QString homeDir;
    QString iniFileName;
};

struct State
{
    // The optionals mark "not yet computed", which stays distinct from an empty value.
    std::optional<Folders> folders;
    std::optional<QRect> workArea;
    QString exeDirOverride;
    QRect workAreaOverride;
};

State& state()
{
    static State s;
    return s;
}

// Removes a single trailing slash, so callers can append "/name" without doubling the separator.
QString withoutTrailingSeparator(QString path)
{
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

const Folders& folders()
{
    State& s = state();
    if (!s.folders) {
        Folders f;
        f.exeDir = s.exeDirOverride.isEmpty() ? ProgramFolder() : withoutTrailingSeparator(s.exeDirOverride);
        // A settings file beside the program makes that folder the home, as in a portable setup.
        if (QFileInfo::exists(f.exeDir + QStringLiteral("/Lerovani.ini")))
            f.homeDir = f.exeDir;
        else
            f.homeDir = CommonAppDataFolder() + QStringLiteral("/Lerovani");
        f.iniFileName = f.homeDir + QStringLiteral("/Lerovani.ini");
        s.folders = f;
    }
    return *s.folders;
}

} // namespace

QString ProgramFolder()
{
    return withoutTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString CommonAppDataFolder()
{
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString DocumentsFolder()
{
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString ExeDir()
{
    return folders().exeDir;
}

QString HomeDir()
{
    return folders().homeDir;
}

QString IniFileName()
{
    return folders().iniFileName;
}

QColor SortColumnColor()
{
    return QColor(255, 255, 185);
}

QRect WorkArea()
{
    State& s = state();
    // The default QRect() is null, so it means no override; setting QRect() clears the override
    // again.
    if (!s.workAreaOverride.isNull())
        return s.workAreaOverride;
    if (!s.workArea) {
        // Without a QGuiApplication, for example in console tests, or without a screen, a fixed
        // 1280 × 1024 area at the origin is used.
        const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        s.workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    }
    return *s.workArea;
}

void ResetFolders()
{
    state().folders.reset();
    // Test overrides are left in place; only the cached values are recomputed on the next call.
    state().workArea.reset();
}

void SetExeDirForTests(const QString& dir)
{
    state().exeDirOverride = dir;
    // Drops the folder cache so the next lookup uses the new folder; the work area cache is not
    // touched.
    state().folders.reset();
}

void SetWorkAreaForTests(const QRect& rect)
{
    state().workAreaOverride = rect;
}
