// A progress sink that remembers every call, for tests of the progress convention.
#pragma once

#include <string>
#include <vector>

#include "platform/ProgressSink.h"

namespace quarnel::testing {

class RecordingSink final : public ProgressSink {
 public:
  void SetStatus(const std::string& text) override {
    status = text;
    calls.push_back("status " + text);
  }
  void SetProgress(int percent) override {
    progress = percent;
    calls.push_back("progress " + std::to_string(percent));
  }
  void Repaint() override { calls.push_back("repaint"); }

  // The gauge values in the order set.
  std::vector<int> Gauge() const {
    std::vector<int> out;
    for (const std::string& c : calls)
      if (c.rfind("progress ", 0) == 0) out.push_back(std::stoi(c.substr(9)));
    return out;
  }

  std::string status = "untouched";
  int progress = -1;
  std::vector<std::string> calls;
};

}  // namespace quarnel::testing
