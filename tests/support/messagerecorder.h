#pragma once

#include "common/messages.h"
#include "tests/support/modalanswers.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>

// Test helpers: answer the message boxes and file dialogs without a human while they live.

enum class MsgKind { Confirm, Error, Warning, Info };

struct MsgRecord
{
    MsgKind kind;
    QString caption;
    QString text;
    bool defaultYes = true; // Confirm: the button Enter presses
};

// Records every message box; a Confirm box takes the next of answers (Yes when none is left).
class MessageRecorder
{
public:
    MessageRecorder();

    int count(MsgKind kind) const
    {
        return int(std::count_if(records.cbegin(), records.cend(),
                                 [kind](const MsgRecord& r) { return r.kind == kind; }));
    }
    QStringList texts() const
    {
        QStringList list;
        for (const MsgRecord& r : records)
            list.append(r.text);
        return list;
    }

    QList<MsgRecord> records;
    QList<bool> answers; // consumed by Confirm boxes in turn; Yes when empty
    // Called with each box as it is recorded, while the box is up.
    std::function<void(const MsgRecord&)> onBox;

private:
    ModalAnswers m_modal;
};

struct FileDialogCall
{
    bool save;
    QString title;
    QString dir;
    QString filter;
};

// Records every file dialog and selects the next of answers in it (cancelled when none is left).
class FileDialogRecorder
{
public:
    FileDialogRecorder();

    QList<FileDialogCall> calls;
    QStringList answers;
    // When set, gives the file name for each call instead of answers (empty = cancelled).
    std::function<QString(const FileDialogCall&)> answer;

private:
    ModalAnswers m_modal;
};
