#pragma once

#include <QString>

class QWidget;

// The folder chooser, a modal window named "FolderDialog"; empty result = cancelled. It keeps the
// start folder it was asked with in the FileDialogDirProperty of common/messages.h.
QString AskFolderName(QWidget* owner, const QString& title, const QString& dir);
