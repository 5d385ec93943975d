#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Everything the catalogue opens outside itself goes through here: programs are started
// directly (no shell), with their own folder as the working folder, without waiting; web and
// mail addresses and files go to the desktop.
enum class ShellKind { Program, Url };

struct ShellRequest
{
    ShellKind kind;
    QString target;     // program path, or the URL as text
    QString workingDir; // programs only
};

// A hook takes the request in place of the desktop (tests); its result tells whether the start
// succeeded. An empty function brings the real starting back.
using ShellHook = std::function<bool(const ShellRequest&)>;
void setShellHook(ShellHook hook);

bool StartProgram(const QString& path);
bool OpenUrl(const QUrl& url);

// Fixed places below the program folder.
QString MaintenanceProgramPath(); // ExeDir()/Lerovani_Upd
QString NewsProgramPath();        // ExeDir()/Ujdonsag
// The help start page: ExeDir()/Help/index.htm, else the installed one in ../share/lerovani/Help;
// empty when neither exists.
QString HelpStartPage();
QStringList HelpStartPageCandidates();

QUrl MakerMailUrl(); // mailto: with the subject "Vemla Lerovani program"

// The commands. Each tells the user in Hungarian when it cannot do what was asked.
// The maintenance hand-off only warns and starts; the caller closes the catalogue afterwards.
void StartMaintenance(QWidget* parent = nullptr);
void OpenHelp(QWidget* parent = nullptr);
void OpenMakerHomePage(QWidget* parent = nullptr);
void MailToMaker(QWidget* parent = nullptr);
// The news program when it is there, otherwise the news window, shown without waiting.
void ShowNews(QWidget* parent = nullptr);
