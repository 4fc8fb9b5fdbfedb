// A screen of a test's own for the windows to open on, of any size and with panels anywhere (the offscreen
// platform has one screen of 800 x 600 without panels). Its windows have a frame of two pixels: a window
// opened inside the screen has its frameGeometry() inside the screen's area.
#pragma once

#include <QRect>
#include <QWidget>
#include <optional>

#include "gui/ScreenFit.h"

namespace quarnel::testing {

// While it lives, every window the program fits to its screen opens on a screen whose available area is
// `area`.
class TestScreen {
 public:
  explicit TestScreen(const QRect& area) {
    area_ = area;
    FitWindowsInto([](const QWidget&, std::optional<QPoint>) { return area_; });
  }
  ~TestScreen() { FitWindowsInto(nullptr); }
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;

 private:
  static inline QRect area_;
};

}  // namespace quarnel::testing
