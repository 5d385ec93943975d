#include "common/serverpassword.h"

#include "common/modal.h"
#include "engine/database.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QString cacheKey(const Engine::ServerSettings& s)
{
    // Host is trimmed so "srv " and "srv" share one entry, and the newlines keep the four fields
    // apart; database and user fill %3 and %4 in one arg call, so a "%" in the database name is
    // not substituted again.
    return QStringLiteral("%1\n%2\n%3\n%4").arg(s.host.trimmed()).arg(s.port).arg(s.database, s.user);
}

QHash<QString, QString>& passwords()
{
    static QHash<QString, QString> map;
    return map;
}

} // namespace

Tfrm_Jelszo::Tfrm_Jelszo(const Engine::ServerSettings& server, const QString& why, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Jelszo"));
    setWindowTitle(QStringLiteral("Kiszolgáló jelszava"));
    setModal(true);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-password"),
                                      style()->standardIcon(QStyle::SP_MessageBoxQuestion))
                         .pixmap(48, 48));
    Label1 = new QLabel(why, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so markup in the server's message is shown as typed and not rendered.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(360);
    Label2 = new QLabel(QStringLiteral("A(z) %1 felhasználó jelszava (%2):").arg(server.user, server.label()),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(Edit1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in Edit1 accepts; Button2 loses auto-default so focusing it does not take Enter over
    // from OK.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    // The dialog takes the layout's size hint and cannot be resized; the minimum width on Label1
    // keeps a wrapped reason readable.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(image, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Edit1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    // Focus starts in the password field, so the user can type at once.
    Edit1->setFocus(Qt::OtherFocusReason);
}

QString Tfrm_Jelszo::password() const
{
    return Edit1->text();
}

std::optional<QString> AskServerPassword(const Engine::ServerSettings& server, const QString& why,
                                         QWidget* parent)
{
    Tfrm_Jelszo dlg(server, why, parent);
    if (ExecModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}

QString RememberedServerPassword(const Engine::ServerSettings& server)
{
    return passwords().value(cacheKey(server));
}

void RememberServerPassword(const Engine::ServerSettings& server, const QString& password)
{
    passwords().insert(cacheKey(server), password);
}

void ForgetServerPasswords()
{
    passwords().clear();
}

Engine::ServerSettings OpenServerWithPassword(const Engine::ServerSettings& server,
                                              const std::function<void(const Engine::ServerSettings&)>& open,
                                              QWidget* parent)
{
    Engine::ServerSettings tried = server;
    if (tried.password.isEmpty())
        tried.password = RememberedServerPassword(server);
    // Leaves only by returning after a successful open or by an exception escaping the catch.
    while (true) {
        try {
            open(tried);
            // An empty password is not stored, so a server that needed none leaves no entry.
            if (!tried.password.isEmpty())
                RememberServerPassword(server, tried.password);
            return tried;
        } catch (const Engine::PasswordError& e) {
            // A password kept from earlier in the run is no longer taken: it is asked again.
            passwords().remove(cacheKey(server));
            const std::optional<QString> typed = AskServerPassword(server, e.message(), parent);
            // A bare throw rethrows the PasswordError being handled, so the caller still gets the
            // server's reason.
            if (!typed)
                throw;
            tried.password = *typed;
        }
    }
}
