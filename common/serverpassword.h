#pragma once

#include "engine/server.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The password of a server catalogue is asked when the server wants one and libpq's password file
// gives none; what the user types is kept in memory for the rest of the run and never written.

class Tfrm_Jelszo : public QDialog
{
    Q_OBJECT

public:
    // why: the server's reason, in Hungarian.
    Tfrm_Jelszo(const Engine::ServerSettings& server, const QString& why, QWidget* parent = nullptr);
    QString password() const;

private:
    QLabel* Label1 = nullptr; // why
    QLabel* Label2 = nullptr; // whose password
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// The password typed, or nothing on Mégsem.
std::optional<QString> AskServerPassword(const Engine::ServerSettings& server, const QString& why,
                                         QWidget* parent = nullptr);

// The password given in this run for the same server, port, database and user; empty when none.
QString RememberedServerPassword(const Engine::ServerSettings& server);
void RememberServerPassword(const Engine::ServerSettings& server, const QString& password);
void ForgetServerPasswords();

// Runs open with server (given the password remembered in this run when it has none). When the
// server wants a password (Engine::PasswordError), asks it with the server's reason and runs open
// again, until open succeeds or the user chooses Mégsem; then the last PasswordError goes on. Other
// errors go on at once. Returns the settings open succeeded with, password included, and keeps that
// password for the run.
Engine::ServerSettings OpenServerWithPassword(const Engine::ServerSettings& server,
                                              const std::function<void(const Engine::ServerSettings&)>& open,
                                              QWidget* parent = nullptr);
