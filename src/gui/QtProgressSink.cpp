#include "gui/QtProgressSink.h"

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
  status_.repaint();
  last_paint_ = clock_();
  // The gauge is brought up to date with the new text.
  PaintNow();
}

void QtProgressSink::SetProgress(int percent) {
  if (percent == gauge_.value()) return;
  // Held, the bar takes the value without painting it before setValue returns.
  if (!held_) {
    gauge_.setUpdatesEnabled(false);
    held_ = true;
  }
  gauge_.setValue(percent);
  if (percent == gauge_.maximum() || percent == gauge_.minimum() || FrameDue()) PaintNow();
}

void QtProgressSink::Repaint() {
  // The writer calls this once an atom: the clock is read every so often only, which still comes many
  // times a frame.
  if (++repaints_ < kRepaintsPerLook) return;
  repaints_ = 0;
  if (gauge_.value() != shown_ && FrameDue()) PaintNow();
}

void QtProgressSink::Flush() {
  PaintNow();
  Release();
}

bool QtProgressSink::FrameDue() const { return clock_() - last_paint_ >= kFrameMs; }

void QtProgressSink::PaintNow() {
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
