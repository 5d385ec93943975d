/*
 * Runs a piece of work and turns the exceptions it throws into an error box, returning whether the
 * work completed.
 */
#include "common/guarded.h"

#include "common/messages.h"
#include "engine/usererror.h"

#include <QString>

const char* const UnexpectedErrorText = "Váratlan hiba történt, a művelet nem fejeződött be.";

bool Guarded(QWidget* owner, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const UserError& e) {
        ShowError(e.message(), owner);
    } catch (const std::exception&) {
        ShowError(QString::fromUtf8(UnexpectedErrorText), owner);
    }
    return false;
}
