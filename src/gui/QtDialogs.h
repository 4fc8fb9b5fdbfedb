// The user dialogs of the desktop program: Qt message boxes and our help window.
#pragma once

#include <memory>

#include "platform/Dialogs.h"

namespace quarnel {

class HelpViewer;

class QtDialogs final : public Dialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  Answer Ask(const std::string& text) override;
  void OpenHelp(const std::string& help_file, const std::string& keyword) override;

 private:
  std::unique_ptr<HelpViewer> help_;
};

}  // namespace quarnel
