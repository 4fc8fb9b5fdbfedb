/*
 * Whatever a handler throws is caught and rethrown inside ErrorText, whose catch clauses choose
 * the text shown.
 */
#include "platform/ErrorReport.h"

#include <exception>
#include <new>

#include "platform/Messages.h"

namespace quarnel {

std::string ErrorText(const std::exception_ptr& error) {
  try {
    // Needs a non-null pointer; bad_alloc is itself a std::exception, so its clause comes first.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return kMsgNotEnoughMemory;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return kMsgUnknownError;
  }
}

void RunReportingErrors(Dialogs& dialogs, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // Inside a catch block current_exception() is never null, as ErrorText requires.
    dialogs.ShowError(ErrorText(std::current_exception()));
  }
}

}  // namespace quarnel
