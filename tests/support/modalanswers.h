#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <QDialog>

// Answers modal windows by their objectName while it lives. Several may live at once; the newest
// one that knows a window's name answers it. A window no living one knows runs for real (exec()),
// so a test can still drive it through whenShown.
class ModalAnswers
{
public:
    using Answer = std::function<int(QDialog& dlg)>;

    ModalAnswers();
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // Replaces the answer given for windows called name.
    ModalAnswers& on(const QString& name, Answer answer);
    // Answers the windows of class T, whatever their name.
    template <class T> ModalAnswers& onClass(Answer answer)
    {
        return when([](const QDialog& d) { return qobject_cast<const T*>(&d) != nullptr; },
                    std::move(answer));
    }
    ModalAnswers& when(std::function<bool(const QDialog&)> match, Answer answer);
    void remove(const QString& name);

    // The names of the windows answered so far, in turn.
    QStringList answered;

private:
    friend int AnswerModal(QDialog& dlg);
    struct Entry
    {
        QString name; // empty: match decides
        std::function<bool(const QDialog&)> match;
        Answer answer;
    };
    QList<Entry> m_answers;
};

// Answers a file or folder dialog with path (cancels it when path is empty).
int AnswerFileDialog(QDialog& dlg, const QString& path);

// Answers a window whose answer is one text: ask gets the text the box named editName shows (a
// line edit or a plain text edit) and returns the text to type there, or nullopt to cancel. The
// text is typed as a user types it (a line edit's validator and maximum length apply) and the
// button okName pressed; while the window refuses it and stays open, ask is asked again.
using TextAsk = std::function<std::optional<QString>(const QString& shown)>;
int AnswerTextWindow(QDialog& dlg, const QString& editName, const QString& okName, const TextAsk& ask);

// Answers the one-line input box (frm_InpStr) through AnswerTextWindow; ask also gets the box's
// caption and prompt and whether it keeps the case of letters.
using InputAsk = std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                                      const QString& shown, bool normalCase)>;
void AnswerInputBox(ModalAnswers& answers, InputAsk ask);

// The stand-in the living ModalAnswers install; exec() when none knows the window.
int AnswerModal(QDialog& dlg);
