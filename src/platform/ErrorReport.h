// The error report of the desktop program: an error that escapes what the user asked for (a file that
// cannot be written, running out of memory outside a batch) is shown with its text, and the program goes
// on with the next command.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/Dialogs.h"

namespace quarnel {

// The text an error is shown with: its own for the program's errors, "Not enough memory !" when memory ran
// out, and a general one for anything else.
std::string ErrorText(const std::exception_ptr& error);

// Runs one handler; an exception that leaves it is reported through dialogs.ShowError and goes no further.
void RunReportingErrors(Dialogs& dialogs, const std::function<void()>& handler);

}  // namespace quarnel
