/*
 * Builds the same folder-only chooser that QFileDialog::getExistingDirectory would, but as a named
 * dialog run through ExecModal, returning the chosen path or an empty string when the user does
 * not accept.
 */
#include "catalog/settings/folderdialog.h"

#include "common/messages.h"
#include "common/modal.h"

#include <QFileDialog>

QString AskFolderName(QWidget* owner, const QString& title, const QString& dir)
{
    // What QFileDialog::getExistingDirectory builds.
    QFileDialog dlg(owner, title, dir);
    dlg.setObjectName(QStringLiteral("FolderDialog"));
    dlg.setProperty(FileDialogDirProperty, dir);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (ExecModal(dlg) != QDialog::Accepted)
        return {};
    return ChosenPath(dlg);
}
