// The error report of the desktop program: an error that escapes what the user asked for (a file that
// cannot be written, running out of memory outside a batch) is shown with its text, and the program goes
// on with the next command.
#pragma once

#include <functional>

#include "platform/Dialogs.h"

namespace quarnel {

// Runs one handler; an exception that leaves it is reported through dialogs.ShowError and goes no further.
void RunReportingErrors(Dialogs& dialogs, const std::function<void()>& handler);

}  // namespace quarnel
