/*
 * Starts outside programs and opens help, web and mail addresses, sending every start through one
 * replaceable hook. StartProgram and OpenUrl ask the shared hook first, and use QProcess or
 * QDesktopServices only when it is empty. The commands build paths under ExeDir(), check that the
 * target exists, and report each failure in a Hungarian message box.
 */
#include "catalog/settings/infocommands.h"

#include "catalog/settings/infowindows.h"
#include "common/folders.h"
#include "common/maker.h"
#include "common/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>

namespace {

ShellHook& shellHook()
{
    // A function-local static shared by every caller; it starts empty, which means real starting.
    static ShellHook hook;
    return hook;
}

bool isProgram(const QString& path)
{
    const QFileInfo fi(path);
    // A folder or a non-executable file counts as missing, so the commands say "not found" rather
    // than reporting a failed start.
    return fi.isFile() && fi.isExecutable();
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void openOrTell(const QUrl& url, const QString& what, QWidget* parent)
{
    if (!OpenUrl(url))
        ShowError(QStringLiteral("%1 nem nyitható meg: a gépen nincs hozzá beállított program.").arg(what),
                  parent);
}

} // namespace

void setShellHook(ShellHook hook)
{
    shellHook() = std::move(hook);
}

bool StartProgram(const QString& path)
{
    // The program's own folder becomes the working folder: for "/opt/x/Ujdonsag" it is "/opt/x".
    const ShellRequest request{ShellKind::Program, path, QFileInfo(path).absolutePath()};
    if (shellHook())
        return shellHook()(request);
    // Detached start with no arguments; the call returns once the process is launched, without
    // waiting for it to end.
    return QProcess::startDetached(request.target, {}, request.workingDir);
}

bool OpenUrl(const QUrl& url)
{
    if (shellHook())
        return shellHook()({ShellKind::Url, url.toString(QUrl::FullyEncoded), QString()});
    return QDesktopServices::openUrl(url);
}

QString MaintenanceProgramPath()
{
    return ExeDir() + QStringLiteral("/Lerovani_Upd");
}

QString NewsProgramPath()
{
    return ExeDir() + QStringLiteral("/Ujdonsag");
}

QStringList HelpStartPageCandidates()
{
    // The help beside the executable comes first, then the installed share folder; cleanPath
    // removes the ".." so the path reads plainly in messages.
    return {ExeDir() + QStringLiteral("/Help/index.htm"),
            QDir::cleanPath(ExeDir() + QStringLiteral("/../share/lerovani/Help/index.htm"))};
}

QString HelpStartPage()
{
    for (const QString& page : HelpStartPageCandidates())
        if (QFileInfo(page).isFile())
            return page;
    return QString();
}

QUrl MakerMailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(MakerMailAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Vemla Lerovani program"));
    url.setQuery(query);
    return url;
}

void StartMaintenance(QWidget* parent)
{
    // The warning comes first and is shown even when the program then turns out to be missing,
    // because the catalogue closes in every case.
    ShowWarning(QStringLiteral("Az adatbázis karbantartó indításához a programot be kell zárni."), parent);
    const QString program = MaintenanceProgramPath();
    if (!isProgram(program))
        ShowError(QStringLiteral("Az adatbázis karbantartó program nem található:\n%1\n"
                                 "A katalógus program ennek ellenére bezárul.")
                      .arg(shown(program)),
                  parent);
    else if (!StartProgram(program))
        ShowError(QStringLiteral("Az adatbázis karbantartó program nem indítható el:\n%1\n"
                                 "A katalógus program ennek ellenére bezárul.")
                      .arg(shown(program)),
                  parent);
}

void OpenHelp(QWidget* parent)
{
    const QString page = HelpStartPage();
    if (page.isEmpty()) {
        QStringList places;
        for (const QString& p : HelpStartPageCandidates())
            places.append(shown(p));
        ShowError(QStringLiteral("A súgó oldalai nem találhatók. A program itt kereste őket:\n%1")
                      .arg(places.join(QLatin1Char('\n'))),
                  parent);
        return;
    }
    // Any false result from OpenUrl, including one from the hook, gives the "no program set up"
    // message.
    openOrTell(QUrl::fromLocalFile(page), QStringLiteral("A súgó"), parent);
}

void OpenMakerHomePage(QWidget* parent)
{
    openOrTell(QUrl(MakerHomePage()), QStringLiteral("A honlap (%1)").arg(MakerWebAddress()), parent);
}

void MailToMaker(QWidget* parent)
{
    openOrTell(MakerMailUrl(), QStringLiteral("Az új levél (%1)").arg(MakerMailAddress()), parent);
}

void ShowNews(QWidget* parent)
{
    const QString program = NewsProgramPath();
    if (isProgram(program)) {
        if (!StartProgram(program))
            ShowError(
                QStringLiteral("Az újdonságokat mutató program nem indítható el:\n%1").arg(shown(program)),
                parent);
        return;
    }
    // The window frees itself when closed, since its constructor sets WA_DeleteOnClose; show()
    // returns without waiting.
    auto* news = new Tfrm_Reklam(parent);
    news->show();
}
