#include "catalog/settings/folderdialog.h"

#include <QFileDialog>

namespace {

FolderDialogHook& folderDialogHook()
{
    static FolderDialogHook hook;
    return hook;
}

} // namespace

QString AskFolderName(QWidget* owner, const QString& title, const QString& dir)
{
    if (folderDialogHook()) return folderDialogHook()(title, dir);
    return QFileDialog::getExistingDirectory(owner, title, dir);
}

void setFolderDialogHook(FolderDialogHook hook)
{
    folderDialogHook() = std::move(hook);
}
