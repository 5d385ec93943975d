#pragma once

#include <QString>

#include <stdexcept>

// A failure whose text is ready to be shown to the user as it is (Hungarian, no markup).
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
