// Dialogs that show nothing: every message, error report, question and help request is recorded as one
// line ("message: …", "error: …", "ask: …", "help: FILE KEYWORD"), and questions get the answers queued.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace quarnel::testing {

class FakeDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override { shown.push_back("message: " + text); }
  void ShowError(const std::string& text) override { shown.push_back("error: " + text); }
  Answer Ask(const std::string& text) override {
    shown.push_back("ask: " + text);
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void OpenHelp(const std::string& help_file, const std::string& keyword) override {
    shown.push_back("help: " + help_file + " " + keyword);
  }

  // What was shown since the last call, in order; clears the record.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(shown);
    return out;
  }

  std::vector<std::string> shown;
  std::deque<Answer> answers;
};

}  // namespace quarnel::testing
