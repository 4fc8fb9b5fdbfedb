#include "gui/QtProgressSink.h"

namespace quarnel {

void QtProgressSink::SetStatus(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (shown == status_.text()) return;
  status_.setText(shown);
  status_.repaint();
}

void QtProgressSink::SetProgress(int percent) {
  if (percent == gauge_.value()) return;
  // A new value that changes the bar's look is painted before setValue returns.
  gauge_.setValue(percent);
}

}  // namespace quarnel
