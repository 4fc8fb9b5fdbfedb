#include "gui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace quarnel {

namespace {

QRect ScreenAvailable(const QWidget& window, std::optional<QPoint> at) {
  const QScreen* screen = at ? QGuiApplication::screenAt(*at) : nullptr;
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

ScreenArea area_of = &ScreenAvailable;

// The frame the desktop has put around a shown window; none before it has.
QMargins FrameOf(const QWidget& window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// The frame a window will have: its own once it has one, else that of another window of the program, else
// the style's title bar over borders of a few pixels.
QMargins ExpectedFrame(const QWidget& window) {
  if (!FrameOf(window).isNull()) return FrameOf(window);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() && !FrameOf(*other).isNull()) return FrameOf(*other);
  const int border = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return {border, title + border, border, border};
}

QSize Outside(const QMargins& frame) { return {frame.left() + frame.right(), frame.top() + frame.bottom()}; }

// Fits the window again once the desktop has framed it after it is shown, where its own frame does not fit
// as the expected one did; the frame is known by the first move the window is told of.
class FrameWatch final : public QObject {
 public:
  explicit FrameWatch(QWidget& window) : QObject(&window), window_(window) {
    setObjectName("FrameWatch");
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Show) armed_ = true;
    if (armed_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
      QTimer::singleShot(0, this, [this] { Refit(); });
    return false;
  }

 private:
  void Refit() {
    const QMargins frame = FrameOf(window_);
    if (!armed_ || frame.isNull()) return;
    armed_ = false;
    const QRect area = area_of(window_, std::nullopt);
    if (area.isEmpty()) return;
    const QRect fitted =
        FitFrame(area, frame, window_.size(), window_.minimumSize(), window_.frameGeometry().topLeft());
    if (fitted == window_.frameGeometry()) return;
    window_.resize(fitted.size() - Outside(frame));
    window_.move(fitted.topLeft());
  }

  QWidget& window_;
  bool armed_ = false;  // shown, and not fitted with its own frame since
};

}  // namespace

QRect FitFrame(const QRect& area, const QMargins& frame, QSize wanted, QSize minimum,
               std::optional<QPoint> at) {
  const QSize outside = Outside(frame);
  const QSize size = wanted.boundedTo(area.size() - outside).expandedTo(minimum);
  const QSize outer = size + outside;
  const QPoint corner =
      at ? *at
         : area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
  const int x = std::max(area.left(), std::min(corner.x(), area.left() + area.width() - outer.width()));
  const int y = std::max(area.top(), std::min(corner.y(), area.top() + area.height() - outer.height()));
  return {QPoint(x, y), outer};
}

void FitToScreen(QWidget& window, QSize wanted, std::optional<QPoint> at) {
  const QRect area = area_of(window, at);
  if (area.isEmpty()) {
    window.resize(wanted);
    if (at) window.move(*at);
    return;
  }
  const QMargins frame = ExpectedFrame(window);
  const QRect fitted = FitFrame(area, frame, wanted, window.minimumSize(), at);
  window.resize(fitted.size() - Outside(frame));
  // A window's position is that of its frame.
  window.move(fitted.topLeft());
  if (window.findChild<FrameWatch*>(QStringLiteral("FrameWatch"), Qt::FindDirectChildrenOnly) == nullptr)
    new FrameWatch(window);
}

QPoint CentredOver(const QWidget& owner, QSize size) {
  const QRect over = owner.frameGeometry();
  return over.topLeft() + QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
}

QRect AvailableArea(const QWidget& window, std::optional<QPoint> at) { return area_of(window, at); }

void FitWindowsInto(ScreenArea area) { area_of = area != nullptr ? area : &ScreenAvailable; }

}  // namespace quarnel
