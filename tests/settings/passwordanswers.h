#pragma once

#include "tests/support/modalanswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTest>

#include <optional>

// Answers the server password window (frm_Jelszo) with the next of typed, Mégsem when none is left,
// and records the reason each window showed.
class PasswordAnswers
{
public:
    PasswordAnswers()
    {
        m_modal.on(QStringLiteral("frm_Jelszo"), [this](QDialog& dlg) {
            const auto* why = dlg.findChild<QLabel*>(QStringLiteral("Label1"));
            const auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            reasons.append(why ? why->text() : QString());
            // What is typed is never shown.
            if (!edit || edit->echoMode() != QLineEdit::Password)
                QTest::qFail("the password is not typed in a password box", __FILE__, __LINE__);
            const std::optional<QString> next = typed.isEmpty() ? std::nullopt : typed.takeFirst();
            return AnswerTextWindow(dlg, QStringLiteral("Edit1"), QStringLiteral("Button1"),
                                    [next](const QString&) { return next; });
        });
    }

    QList<std::optional<QString>> typed;
    QStringList reasons; // one per window asked

private:
    ModalAnswers m_modal;
};
