/*
 * Every message box and file dialog of the programs is built by one of two helpers. The helper
 * builds the Qt dialog, runs it through ExecModal and turns the result into a bool or a path.
 * showBox chooses the icon and buttons from the kind of message. After a confirm or error box,
 * showBox gives focus back to the window that was active before it. The public functions only fix
 * the kind and the Hungarian caption.
 */
#include "common/messages.h"

#include "common/modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

enum class MsgKind { Confirm, Error, Warning, Info };

// True only when Yes was pressed. Boxes with just Ok therefore always return false, which the Show
// functions ignore.
bool showBox(MsgKind kind, const QString& caption, const QString& msg, QWidget* owner, bool defaultYes = true)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    bool keepActive = false;
    switch (kind) {
    case MsgKind::Confirm:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        // Only confirm and error boxes hand focus back; warning and info boxes leave activation to
        // the platform.
        keepActive = true;
        break;
    case MsgKind::Error:
        icon = QMessageBox::Critical;
        keepActive = true;
        break;
    case MsgKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MsgKind::Info:
        icon = QMessageBox::Information;
        break;
    }

    // The active window may be closed while the box is up, hence the guarded pointer.
    QPointer<QWidget> active = keepActive ? QApplication::activeWindow() : nullptr;
    QMessageBox box(icon, caption, msg, buttons, owner);
    // Plain text, so characters such as "<" or "&" in the message are shown as typed.
    box.setTextFormat(Qt::PlainText); // names, titles and paths in the text are never markup
    box.setObjectName(QStringLiteral("MessageBox"));
    if (kind == MsgKind::Confirm)
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    const int result = ExecModal(box);
    if (active) {
        active->raise();
        active->activateWindow();
    }
    return result == QMessageBox::Yes;
}

QString askFileName(bool save, QWidget* owner, const QString& title, const QString& dir,
                    const QString& filter)
{
    // The same dialog the static QFileDialog helpers build, kept in hand so that it runs as a modal window.
    QFileDialog dlg(owner, title, dir, filter);
    dlg.setObjectName(QStringLiteral("FileDialog"));
    // Kept so the asked-for start folder and filter can be read back from the dialog itself.
    dlg.setProperty(FileDialogDirProperty, dir);
    dlg.setProperty(FileDialogFilterProperty, filter);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts a name that does not exist yet; an open dialog accepts only an
    // existing file.
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A dialog closed without acceptance gives an empty string, which callers take as cancelled.
    if (ExecModal(dlg) != QDialog::Accepted)
        return {};
    return ChosenPath(dlg);
}

} // namespace

bool AskConfirm(const QString& msg, const QString& caption, QWidget* owner)
{
    return showBox(MsgKind::Confirm, caption, msg, owner);
}

bool AskConfirmDefaultNo(const QString& msg, const QString& caption, QWidget* owner)
{
    return showBox(MsgKind::Confirm, caption, msg, owner, false);
}

void ShowError(const QString& msg, QWidget* owner)
{
    showBox(MsgKind::Error, QStringLiteral("Hiba"), msg, owner);
}

void ShowWarning(const QString& msg, QWidget* owner)
{
    showBox(MsgKind::Warning, QStringLiteral("Figyelmeztetés"), msg, owner);
}

void ShowInfo(const QString& msg, QWidget* owner)
{
    showBox(MsgKind::Info, QStringLiteral("Üzenet"), msg, owner);
}

QString AskOpenFileName(QWidget* owner, const QString& title, const QString& dir, const QString& filter)
{
    return askFileName(false, owner, title, dir, filter);
}

QString AskSaveFileName(QWidget* owner, const QString& title, const QString& dir, const QString& filter)
{
    return askFileName(true, owner, title, dir, filter);
}
