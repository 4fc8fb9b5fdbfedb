// The batch's progress on the main window: the status text and the gauge. A batch runs on the window's
// own thread and the event loop waits until it ends, so the sink paints them itself. The widgets take
// every new value at once, but the screen is redrawn at most once a display frame: a generator that
// reports from its inner loop changes the gauge far more often than anyone can see, and painting each
// change made the window's batch fifty times slower than the headless one. A new status text, a gauge
// at its end (100) and a gauge back at 0 are painted at once, so the last picture of every loop is seen.
//
// The percentages are those of each loop of a generator or writer. Outside a batch of files the gauge
// shows them as they are; in a batch (StartFiles) it shows the batch: a file's loops fill the file's share
// of the bar, (files done + percent/100) / files, so that the bar runs once from 0 to 100 over the batch
// and its ends are the batch's. A loop then ends inside the bar, and a new status (every loop starts and
// ends with one) no longer paints the gauge along: in a batch the gauge is painted once a frame and at
// the batch's ends only.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <cstddef>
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

  // A batch that writes `files` files starts: the gauge shows its progress, from its start. A batch
  // without a file shows every loop on the whole bar.
  void StartFiles(std::size_t files);
  // A file of the batch is written: the loops after it fill the next share.
  void FileDone();
  // The batch has ended: the gauge is back at its start, on the screen at once, and shows the loops as
  // they are again.
  void EndFiles();

 private:
  // The gauge value for a loop's percentage, in the share of the file being written.
  int GaugeValue(int percent) const;
  // Gives the gauge a new value, painted at once at the gauge's ends and otherwise once its frame has come.
  void Show(int value);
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
  // A status text of a batch of files that the screen does not show yet: it is painted with the next
  // frame.
  bool status_pending_ = false;
  // The files of the batch, 1 outside a batch, and how many of them are written.
  std::size_t files_ = 1;
  std::size_t files_done_ = 0;
  // Repaint calls since the clock was last looked at.
  static constexpr int kRepaintsPerLook = 64;
  int repaints_ = 0;
};

}  // namespace quarnel
