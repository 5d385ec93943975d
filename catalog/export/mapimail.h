#pragma once

#include <QString>

// Hands a message with one attached file to the desktop's mail program (xdg-email), which shows it
// so the user adds the recipients. 0 when the mail program took it, its exit code when it refused,
// 1 when it could not be started, -1 when there is no xdg-email. Never waits long.
int SendMapiMail(const QString& subject, const QString& body, const QString& attachment);
