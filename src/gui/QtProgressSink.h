// The batch's progress on the main window: the status text and the gauge. A batch runs on the window's
// own thread and the event loop waits until it ends, so the sink paints them itself. The widgets take
// every new value at once, but the screen is redrawn at most once a display frame: a generator that
// reports from its inner loop changes the gauge far more often than anyone can see, and painting each
// change made the window's batch fifty times slower than the headless one. A new status text, a gauge
// at its end (100) and a gauge back at 0 are painted at once, so the last picture of every loop is seen.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <cstdint>
#include <functional>

#include "platform/ProgressSink.h"

namespace quarnel {

class QtProgressSink final : public ProgressSink {
 public:
  // Milliseconds since some fixed moment; tests drive the frames with a clock of their own.
  using Clock = std::function<std::int64_t()>;

  // The shortest time between two paints of a changing gauge: one frame of a 60 Hz display.
  static constexpr std::int64_t kFrameMs = 16;

  // The screen shows the gauge's value of now; the first change is painted at once.
  QtProgressSink(QLabel& status, QProgressBar& gauge, Clock clock = {});
  ~QtProgressSink() override;

  void SetStatus(const std::string& text) override;
  void SetProgress(int percent) override;
  // Paints a gauge value that waited for its frame, once the frame has come.
  void Repaint() override;

  // After a batch: the screen shows what the widgets hold, and the gauge paints itself again.
  void Flush();

 private:
  // Paints the gauge now if the screen does not show its value.
  void PaintNow();
  bool FrameDue() const;
  // Lets the gauge paint itself again.
  void Release();

  QLabel& status_;
  QProgressBar& gauge_;
  Clock clock_;
  QElapsedTimer elapsed_;
  // When the screen was last brought up to date, and the gauge value it shows.
  std::int64_t last_paint_;
  int shown_;
  // The gauge's own painting is held while it holds a value the screen does not show: a held gauge is not
  // marked for painting, so painting the status line does not paint it along.
  bool held_ = false;
  // Repaint calls since the clock was last looked at.
  static constexpr int kRepaintsPerLook = 64;
  int repaints_ = 0;
};

}  // namespace quarnel
