/*
 * Paints a progress bar, answering from a stored pixmap when the value is at either end.
 * paintEvent collects the current Look, redraws the matching entry of ends_ if its Look differs or
 * it has no pixmap yet, then copies it to the widget.
 */
#include "gui/Gauge.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace quarnel {

Gauge::Gauge(QWidget* parent) : QProgressBar(parent) {
  // The bar fills its own background with the window's colour, so that a copy stands for all of it.
  setAutoFillBackground(true);
}

Gauge::Look Gauge::LookOf(const QStyleOptionProgressBar& option) const {
  return Look{style(),
              option.rect.size(),
              devicePixelRatioF(),
              static_cast<int>(option.state),
              option.palette.cacheKey(),
              font().key(),
              static_cast<int>(option.textAlignment),
              option.textVisible,
              option.invertedAppearance,
              option.text};
}

void Gauge::paintEvent(QPaintEvent* event) {
  if (value() != minimum() && value() != maximum()) {
    QProgressBar::paintEvent(event);
    return;
  }
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  Picture& picture = ends_[value() == maximum() ? 1 : 0];
  const Look look = LookOf(option);
  if (picture.pixmap.isNull() || !(picture.look == look)) {
    // Sized in device pixels to stay sharp on a scaled screen: a 400 by 31 bar at ratio 2 gets 800
    // by 62, and the ratio set next lets the drawing go on in widget units.
    picture.pixmap = QPixmap(size() * look.ratio);
    picture.pixmap.setDevicePixelRatio(look.ratio);
    picture.pixmap.fill(palette().color(backgroundRole()));
    QPainter painter(&picture.pixmap);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    picture.look = look;
  }
  QPainter(this).drawPixmap(0, 0, picture.pixmap);
}

}  // namespace quarnel
