/*
 * Builds and runs the one-line text dialog behind AskString and AskStringCompleting. The
 * constructor lays out the icon, the prompt, the edit and the OK and Mégsem buttons, and restores
 * the saved position. OK first asks the optional save callback. askString sets the callback and
 * the completions, runs the dialog through ExecModal and copies the text out only after OK.
 */
#include "catalog/editors/inpstr.h"

#include "catalog/editors/editors.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/formpos.h"
#include "common/modal.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QValidator>

namespace {

// Turns every letter into a capital as it is typed or pasted.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Rewrites the text in place and never refuses it, so typed and pasted text is kept but
        // capitalised.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

Tfrm_InpStr::Tfrm_InpStr(const QString& caption, const QString& prompt, const QString& value, bool normalCase,
                         int maxLength, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_InpStr"));
    setWindowTitle(caption);
    setModal(true);
    ApplyFontSize(this, Beall.FontSize);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-question"),
                                       style()->standardIcon(QStyle::SP_MessageBoxQuestion))
                          .pixmap(48, 48));
    Label1 = new QLabel(prompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(353);
    Label1->setBuddy(Edit1);
    // A negative value, such as -1, keeps QLineEdit's own default limit.
    if (maxLength >= 0)
        Edit1->setMaxLength(maxLength);
    if (!normalCase)
        Edit1->setValidator(new UpperCaseValidator(Edit1));
    // QLineEdit does not run the validator on setText, so the starting value is capitalised here
    // by hand.
    Edit1->setText(normalCase ? value : value.toUpper());
    // Selected so the first keystroke replaces the given value.
    Edit1->selectAll();

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Mégsem must not become the default when it takes focus, so Enter keeps meaning OK.
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Without a save callback OK accepts at once; with one, the dialog closes only when the
        // callback returns true.
        if (save && !save(Edit1->text())) {
            Edit1->setFocus(Qt::OtherFocusReason);
            return;
        }
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    // The dialog takes the layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Edit1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 1);

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    InstallFocusHighlight(Edit1);
    RestoreFormPos(this);
}

QString Tfrm_InpStr::text() const
{
    return Edit1->text();
}

void Tfrm_InpStr::setCompletions(const QStringList& entries)
{
    // An empty list removes any completer set before.
    if (entries.isEmpty()) {
        Edit1->setCompleter(nullptr);
        return;
    }
    // Parented to the edit, so it is deleted together with the edit.
    auto* completer = new QCompleter(entries, Edit1);
    completer->setObjectName(QStringLiteral("Completer1"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    Edit1->setCompleter(completer);
}

void Tfrm_InpStr::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs after the base handler so the edit, not a button, has focus when the dialog appears.
    Edit1->setFocus(Qt::OtherFocusReason);
}

void Tfrm_InpStr::done(int r)
{
    // OK and Mégsem both end in done, so the position is stored on every close.
    StoreFormPos(this);
    QDialog::done(r);
}

namespace {

bool askString(const QString& caption, const QString& prompt, QString& value, bool normalCase, int maxLength,
               QWidget* parent, const AskStringSave& save, const QStringList& completions)
{
    Tfrm_InpStr dlg(caption, prompt, value, normalCase, maxLength, parent);
    dlg.save = save;
    dlg.setCompletions(completions);
    // On Mégsem, value keeps what the caller passed in.
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    value = dlg.text();
    return true;
}

} // namespace

bool AskString(const QString& caption, const QString& prompt, QString& value, bool normalCase, int maxLength,
               QWidget* parent, const AskStringSave& save)
{
    return askString(caption, prompt, value, normalCase, maxLength, parent, save, {});
}

bool AskStringCompleting(const QString& caption, const QString& prompt, QString& value, bool normalCase,
                         int maxLength, const QStringList& completions, QWidget* parent)
{
    return askString(caption, prompt, value, normalCase, maxLength, parent, {}, completions);
}
