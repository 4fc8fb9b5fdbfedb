#include "gui/QtProgressSink.h"

#include <algorithm>

namespace quarnel {

QtProgressSink::QtProgressSink(QLabel& status, QProgressBar& gauge, Clock clock)
    : status_(status), gauge_(gauge), clock_(std::move(clock)), last_paint_(0), shown_(gauge.value()) {
  if (!clock_) {
    elapsed_.start();
    clock_ = [this] { return static_cast<std::int64_t>(elapsed_.elapsed()); };
  }
  last_paint_ = clock_() - kFrameMs;
}

QtProgressSink::~QtProgressSink() { Release(); }

void QtProgressSink::SetStatus(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (shown == status_.text()) return;
  status_.setText(shown);
  // In a batch of files the status changes with every loop, many times a frame, and a loop ends inside
  // the bar: the status line and the gauge keep to the frames, and each paint of the window costs a
  // redraw of the whole window where it holds an OpenGL view.
  if (files_ > 1) {
    status_pending_ = true;
    if (FrameDue()) PaintNow();
    return;
  }
  status_.repaint();
  last_paint_ = clock_();
  // The gauge is brought up to date with the new text.
  PaintNow();
}

void QtProgressSink::SetProgress(int percent) { Show(GaugeValue(percent)); }

int QtProgressSink::GaugeValue(int percent) const {
  // (files done + percent/100) / files of the bar's range, to the nearest step; the loops that run after
  // the last file (products left out) stay at the end.
  const auto files = static_cast<std::int64_t>(files_);
  const auto done = static_cast<std::int64_t>(std::min(files_done_, files_));
  const std::int64_t hundredths = std::min(100 * done + std::clamp(percent, 0, 100), 100 * files);
  const std::int64_t span = static_cast<std::int64_t>(gauge_.maximum()) - gauge_.minimum();
  return gauge_.minimum() + static_cast<int>((hundredths * span + 50 * files) / (100 * files));
}

void QtProgressSink::Show(int value) {
  if (value == gauge_.value()) return;
  // Held, the bar takes the value without painting it before setValue returns.
  if (!held_) {
    gauge_.setUpdatesEnabled(false);
    held_ = true;
  }
  gauge_.setValue(value);
  if (value == gauge_.maximum() || value == gauge_.minimum() || FrameDue()) PaintNow();
}

void QtProgressSink::StartFiles(std::size_t files) {
  files_ = std::max<std::size_t>(files, 1);
  files_done_ = 0;
  Show(gauge_.minimum());
}

void QtProgressSink::FileDone() {
  ++files_done_;
  Show(GaugeValue(0));
}

void QtProgressSink::EndFiles() {
  files_ = 1;
  files_done_ = 0;
  Show(gauge_.minimum());
  Flush();
}

void QtProgressSink::Repaint() {
  // The writer calls this once an atom: the clock is read every so often only, which still comes many
  // times a frame.
  if (++repaints_ < kRepaintsPerLook) return;
  repaints_ = 0;
  if ((gauge_.value() != shown_ || status_pending_) && FrameDue()) PaintNow();
}

void QtProgressSink::Flush() {
  PaintNow();
  Release();
}

bool QtProgressSink::FrameDue() const { return clock_() - last_paint_ >= kFrameMs; }

void QtProgressSink::PaintNow() {
  if (status_pending_) {
    status_pending_ = false;
    status_.repaint();
    last_paint_ = clock_();
  }
  // A gauge back at the value on the screen needs no paint: an inner loop that runs to 100 many times a
  // frame costs one paint.
  if (gauge_.value() == shown_) return;
  Release();
  gauge_.repaint();
  shown_ = gauge_.value();
  last_paint_ = clock_();
}

void QtProgressSink::Release() {
  if (!held_) return;
  gauge_.setUpdatesEnabled(true);
  held_ = false;
}

}  // namespace quarnel
