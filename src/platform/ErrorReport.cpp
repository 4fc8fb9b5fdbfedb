#include "platform/ErrorReport.h"

#include <exception>
#include <new>

#include "platform/Messages.h"

namespace quarnel {

void RunReportingErrors(Dialogs& dialogs, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    dialogs.ShowError(kMsgNotEnoughMemory);
  } catch (const std::exception& e) {
    dialogs.ShowError(e.what());
  } catch (...) {
    dialogs.ShowError(kMsgUnknownError);
  }
}

}  // namespace quarnel
