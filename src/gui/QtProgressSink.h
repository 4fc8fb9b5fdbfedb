// The batch's progress on the main window: the status text and the gauge. A batch runs on the window's
// own thread and the event loop waits until it ends, so both are painted at once, and only when what they
// show changes: most reports repeat the shown value and cost nothing.
#pragma once

#include <QLabel>
#include <QProgressBar>

#include "platform/ProgressSink.h"

namespace quarnel {

class QtProgressSink final : public ProgressSink {
 public:
  QtProgressSink(QLabel& status, QProgressBar& gauge) : status_(status), gauge_(gauge) {}

  void SetStatus(const std::string& text) override;
  void SetProgress(int percent) override;
  // Nothing is left to paint here: the status line is painted whenever its text changes.
  void Repaint() override {}

 private:
  QLabel& status_;
  QProgressBar& gauge_;
};

}  // namespace quarnel
