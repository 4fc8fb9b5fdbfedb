// Where the program's windows open: each one inside the available area of its screen (the screen without
// the desktop's panels and docks), frame and all, and no larger than that area, as far as the window's
// smallest size allows.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace quarnel {

// The frame of a window of `wanted` size (without its frame `frame`), its frame's top left corner at `at`, or
// centred in `area` when there is none: no larger than `area` holds with the frame around it, nor smaller
// than `minimum`, and moved as little as it takes to lie inside `area` (a window larger than the area, for
// its minimum, stands at the area's top left corner).
QRect FitFrame(const QRect& area, const QMargins& frame, QSize wanted, QSize minimum,
               std::optional<QPoint> at);

// Sizes and places a top-level window by FitFrame in the available area of its screen (of the screen `at`
// is on, when it is on one). Before the window is first shown, its frame is taken to be that of the
// program's windows already shown, or the style's title bar and borders; once the desktop has framed it, it
// is fitted again with its own frame, where that one does not fit.
void FitToScreen(QWidget& window, QSize wanted, std::optional<QPoint> at = std::nullopt);

// The available area a window opens in: that of its screen (of the screen `at` is on, when it is on one).
QRect AvailableArea(const QWidget& window, std::optional<QPoint> at = std::nullopt);

// The top left corner of the frame of a window of `size` centred over the frame of `owner`.
QPoint CentredOver(const QWidget& owner, QSize size);

// The available area FitToScreen puts a window in: its screen's, until a test gives a screen of its own.
using ScreenArea = QRect (*)(const QWidget& window, std::optional<QPoint> at);
void FitWindowsInto(ScreenArea area);

}  // namespace quarnel
