#pragma once

#include <functional>

class QWidget;

// Runs work; a failure is shown to the user in an error box over owner instead of leaving the slot. A
// UserError shows its own text, any other exception a general Hungarian one. True when work finished.
bool Guarded(QWidget* owner, const std::function<void()>& work);

// The text shown for a failure that carries no text of its own.
extern const char* const UnexpectedErrorText;
