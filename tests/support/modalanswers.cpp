#include "tests/support/modalanswers.h"

#include "common/modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Built on first use; objects are appended as they are constructed, so the last one in the list is
// the newest.
QList<ModalAnswers*>& living()
{
    static QList<ModalAnswers*> list;
    return list;
}

} // namespace

ModalAnswers::ModalAnswers()
{
    if (living().isEmpty())
        setModalStandIn(AnswerModal);
    living().append(this);
}

ModalAnswers::~ModalAnswers()
{
    living().removeOne(this);
    if (living().isEmpty())
        setModalStandIn({});
}

ModalAnswers& ModalAnswers::on(const QString& name, Answer answer)
{
    // Keeps one entry per name; the new answer moves to the end of this object's entries.
    remove(name);
    m_answers.append({name, [name](const QDialog& d) { return d.objectName() == name; }, std::move(answer)});
    return *this;
}

ModalAnswers& ModalAnswers::when(std::function<bool(const QDialog&)> match, Answer answer)
{
    m_answers.append({QString(), std::move(match), std::move(answer)});
    return *this;
}

void ModalAnswers::remove(const QString& name)
{
    // An empty name matches nothing, so entries added by when are never removed here.
    m_answers.removeIf([&name](const Entry& e) { return !name.isEmpty() && e.name == name; });
}

int AnswerFileDialog(QDialog& dlg, const QString& path)
{
    // An empty path cancels; otherwise the caller reads the chosen path from ChosenPathProperty.
    if (path.isEmpty())
        return QDialog::Rejected;
    dlg.setProperty(ChosenPathProperty, path);
    return QDialog::Accepted;
}

int AnswerTextWindow(QDialog& dlg, const QString& editName, const QString& okName, const TextAsk& ask)
{
    auto* line = dlg.findChild<QLineEdit*>(editName);
    auto* plain = dlg.findChild<QPlainTextEdit*>(editName);
    auto* ok = dlg.findChild<QAbstractButton*>(okName);
    if ((!line && !plain) || !ok) {
        QTest::qFail(qPrintable(QStringLiteral("%1 has no %2 or %3").arg(dlg.objectName(), editName, okName)),
                     __FILE__, __LINE__);
        return QDialog::Rejected;
    }
    // Reset so that a click the window refuses leaves Rejected; only an accepted click ends the
    // loop.
    dlg.setResult(QDialog::Rejected);
    // A window that refuses every text would ask for ever.
    for (int round = 0; round < 100; ++round) {
        // ask sees the text shown now and returns nullopt to give up.
        const std::optional<QString> text = ask(line ? line->text() : plain->toPlainText());
        if (!text)
            return QDialog::Rejected;
        if (line) {
            // Inserting over the selection replaces the whole text.
            line->selectAll();
            line->insert(*text);
        } else {
            plain->setPlainText(*text);
        }
        ok->click();
        if (dlg.result() == QDialog::Accepted)
            return QDialog::Accepted;
    }
    QTest::qFail("the window refused every text", __FILE__, __LINE__);
    return QDialog::Rejected;
}

void AnswerInputBox(ModalAnswers& answers, InputAsk ask)
{
    answers.on(QStringLiteral("frm_InpStr"), [ask = std::move(ask)](QDialog& dlg) {
        const auto* label = dlg.findChild<QLabel*>(QStringLiteral("Label1"));
        const auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        const QString prompt = label ? label->text() : QString();
        // False when the edit has a validator.
        const bool normalCase = edit && !edit->validator();
        return AnswerTextWindow(
            dlg, QStringLiteral("Edit1"), QStringLiteral("Button1"),
            [&](const QString& shown) { return ask(dlg.windowTitle(), prompt, shown, normalCase); });
    });
}

int AnswerModal(QDialog& dlg)
{
    const QString name = dlg.objectName();
    // Newest first, so an inner ModalAnswers overrides outer ones for the same dialog.
    for (auto it = living().crbegin(); it != living().crend(); ++it) {
        ModalAnswers* answers = *it;
        for (const ModalAnswers::Entry& e : answers->m_answers) {
            if (!e.match(dlg))
                continue;
            answers->answered.append(name);
            // Copied: the answer may replace itself while it runs.
            const ModalAnswers::Answer run = e.answer;
            return run(dlg);
        }
    }
    // No entry matched, so the dialog runs modally as usual.
    return dlg.exec();
}
