/*
 * Registers answers with a ModalAnswers so that message boxes and file dialogs are recorded and
 * answered without a human while a recorder lives. MessageRecorder turns a box's icon into a kind,
 * appends the record, calls onBox while the box is still up, and for a question takes the next
 * queued answer. FileDialogRecorder records the dialog's mode, title and its dir and filter
 * properties, then takes a file name from answer or the queue and hands it to AnswerFileDialog,
 * where an empty name cancels.
 */
#include "tests/support/messagerecorder.h"

#include "common/messages.h"
#include "common/modal.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

MessageRecorder::MessageRecorder()
{
    m_modal.on(QStringLiteral("MessageBox"), [this](QDialog& dlg) {
        auto& box = static_cast<QMessageBox&>(dlg);
        MsgKind kind = MsgKind::Info;
        // Any other icon, such as Information or none, stays Info.
        switch (box.icon()) {
        case QMessageBox::Question:
            kind = MsgKind::Confirm;
            break;
        case QMessageBox::Critical:
            kind = MsgKind::Error;
            break;
        case QMessageBox::Warning:
            kind = MsgKind::Warning;
            break;
        default:
            break;
        }
        // Only a question has a choice of default button.
        const bool defaultYes =
            kind != MsgKind::Confirm ||
            static_cast<QAbstractButton*>(box.defaultButton()) == box.button(QMessageBox::Yes);
        records.append(MsgRecord{kind, box.windowTitle(), box.text(), defaultYes});
        if (onBox)
            onBox(records.constLast());
        if (kind != MsgKind::Confirm)
            return int(QMessageBox::Ok);
        // Example: with answers {false}, the first question gets No and every later one gets Yes.
        const bool yes = answers.isEmpty() || answers.takeFirst();
        return int(yes ? QMessageBox::Yes : QMessageBox::No);
    });
}

FileDialogRecorder::FileDialogRecorder()
{
    m_modal.on(QStringLiteral("FileDialog"), [this](QDialog& dlg) {
        auto& fd = static_cast<QFileDialog&>(dlg);
        calls.append(FileDialogCall{fd.acceptMode() == QFileDialog::AcceptSave, fd.windowTitle(),
                                    fd.property(FileDialogDirProperty).toString(),
                                    fd.property(FileDialogFilterProperty).toString()});
        // When answer is set, the queue is never touched, even if it still holds names.
        const QString file = answer              ? answer(calls.constLast())
                             : answers.isEmpty() ? QString()
                                                 : answers.takeFirst();
        return AnswerFileDialog(fd, file);
    });
}
