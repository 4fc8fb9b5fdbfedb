// What the program asks of the desktop to talk to the user: modal messages, the error report, the one
// question it ever asks, and the help viewer. The desktop program shows them with the window toolkit;
// tests put a fake in their place that records what was shown and answers the question.
#pragma once

#include <string>

namespace quarnel {

enum class Answer { Yes, No, Cancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message with one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error report for an error that ended a user's command: a critical message with the error's text.
  virtual void ShowError(const std::string& text) = 0;
  // A modal question with Yes, No and Cancel; closing it or pressing Escape answers Cancel.
  virtual Answer Ask(const std::string& text) = 0;
  // Opens the help file at the section named by the keyword.
  virtual void OpenHelp(const std::string& help_file, const std::string& keyword) = 0;
};

inline const char* const kHelpFile = "Quarnel.hlp";
inline const char* const kHelpIndex = "index";

}  // namespace quarnel
