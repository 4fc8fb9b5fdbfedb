// The main window's progress gauge: a progress bar that keeps copies of its two end pictures, empty and
// full. Every batch starts and ends on one of them, and so does every loop shown on the whole bar; the
// window paints them at once, and the style takes about a third of a millisecond to draw a bar; the copy
// costs a few microseconds. Other values are drawn
// as any progress bar draws them, and a copy is drawn again once anything the style draws from changes.
#pragma once

#include <QPixmap>
#include <QProgressBar>
#include <QSize>
#include <QString>
#include <array>

class QStyle;
class QStyleOptionProgressBar;

namespace quarnel {

class Gauge : public QProgressBar {
  Q_OBJECT

 public:
  explicit Gauge(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Everything an end picture is drawn from.
  struct Look {
    const QStyle* style = nullptr;
    QSize size;
    qreal ratio = 0;
    int state = 0;
    qint64 palette = 0;
    QString font;
    int alignment = 0;
    bool text_visible = false;
    bool inverted = false;
    QString text;
    bool operator==(const Look&) const = default;
  };
  struct Picture {
    Look look;
    QPixmap pixmap;
  };

  Look LookOf(const QStyleOptionProgressBar& option) const;

  std::array<Picture, 2> ends_;  // empty, full
};

}  // namespace quarnel
