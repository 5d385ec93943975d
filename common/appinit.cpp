/*
 * Prepares the application before its windows open: Qt's Hungarian translations, the fonts the
 * layouts are drawn with, the icon theme search paths and the window icon. RegisterLayoutFonts
 * loads bundled or system copies of Tahoma and the Liberation families into the application's font
 * database, once per process, and maps the Windows family names to free substitutes.
 * InitApplication sets the program name and runs these steps in turn.
 */
#include "common/appinit.h"

#include "common/folders.h"
#include "common/maker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Folders where Debian and most distributions put the fonts, including those that the font
// configuration does not search (fonts-wine keeps Tahoma in wine's own folder).
QStringList fontFolders()
{
    // The program's own fonts folder comes first, so a bundled file wins over a system copy of the
    // same name.
    return {ExeDir() + QStringLiteral("/fonts"),
            QStringLiteral("/usr/share/wine/fonts"),
            QStringLiteral("/usr/share/fonts/truetype/wine"),
            QStringLiteral("/usr/share/fonts/truetype/liberation2"),
            QStringLiteral("/usr/share/fonts/truetype/liberation"),
            QStringLiteral("/usr/share/fonts/liberation"),
            QStringLiteral("/usr/share/fonts/liberation-sans"),
            QStringLiteral("/usr/share/fonts/liberation-serif"),
            QStringLiteral("/usr/share/fonts/liberation-mono")};
}

const QStringList& fontFiles()
{
    static const QStringList files = {QStringLiteral("tahoma.ttf"),
                                      QStringLiteral("tahomabd.ttf"),
                                      QStringLiteral("LiberationSans-Regular.ttf"),
                                      QStringLiteral("LiberationSans-Bold.ttf"),
                                      QStringLiteral("LiberationSans-Italic.ttf"),
                                      QStringLiteral("LiberationSans-BoldItalic.ttf"),
                                      QStringLiteral("LiberationSerif-Regular.ttf"),
                                      QStringLiteral("LiberationSerif-Bold.ttf"),
                                      QStringLiteral("LiberationSerif-Italic.ttf"),
                                      QStringLiteral("LiberationSerif-BoldItalic.ttf"),
                                      QStringLiteral("LiberationMono-Regular.ttf"),
                                      QStringLiteral("LiberationMono-Bold.ttf"),
                                      QStringLiteral("LiberationMono-Italic.ttf"),
                                      QStringLiteral("LiberationMono-BoldItalic.ttf")};
    return files;
}

} // namespace

QStringList RegisterLayoutFonts()
{
    static QStringList registered;
    static bool done = false;
    // Later calls return the first call's list without touching the font database again.
    if (done)
        return registered;
    done = true;

    QStringList taken; // one file of each name, the first folder that has it
    for (const QString& folder : fontFolders()) {
        for (const QString& name : fontFiles()) {
            // Names compare case-insensitively. A file counts as taken only once it has loaded, so
            // a copy that exists but fails to load can still come from a later folder.
            if (taken.contains(name, Qt::CaseInsensitive))
                continue;
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo::exists(path))
                continue;
            if (QFontDatabase::addApplicationFont(path) >= 0) {
                taken.append(name);
                registered.append(path);
            }
        }
    }
    // The Windows names the layouts use, mapped to their metric-compatible free families.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")});
    // Without Tahoma its closest relative in width.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    // registered holds full paths in load order; it is empty when no listed file was found.
    return registered;
}

void InitApplication(const QString& programName)
{
    QApplication::setApplicationName(programName);

    // The translator is static so it outlives this call once installed. The isEmpty check keeps a
    // second call from loading and installing it again.
    static QTranslator qtbase;
    // load looks for the qtbase files of the Hungarian locale in Qt's translations folder. When
    // none is found, nothing is installed and Qt's own texts stay untranslated.
    if (qtbase.isEmpty() &&
        qtbase.load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    RegisterLayoutFonts();

    // Every platform plugin looks for icon themes where the desktop keeps them.
    QStringList iconPaths = QIcon::themeSearchPaths();
    // An unset XDG_DATA_DIRS falls back to the two usual system folders. Each listed folder adds
    // its icons subfolder when it exists and is not yet searched, e.g. /usr/share gives
    // /usr/share/icons.
    const QString dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
        if (!iconPaths.contains(icons) && QFileInfo(icons).isDir())
            iconPaths.append(icons);
    }
    QIcon::setThemeSearchPaths(iconPaths);
    // An unset theme, or bare hicolor, is replaced by Adwaita. Adwaita is also the fallback for
    // icons the chosen theme lacks.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    QApplication::setWindowIcon(ProgramIcon());
}
