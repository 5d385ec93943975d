#pragma once

#include <QString>

#include <functional>

class QWidget;

// The folder chooser; empty result = cancelled. Tests answer it through the hook.
QString AskFolderName(QWidget* owner, const QString& title, const QString& dir);

using FolderDialogHook = std::function<QString(const QString& title, const QString& dir)>;
void setFolderDialogHook(FolderDialogHook hook);
