#include "gui/RefusedFrame.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace quarnel {

namespace {

const char* const kRefusedFrame = "RefusedFrame";

class RefusedFrame final : public QWidget {
 public:
  explicit RefusedFrame(QWidget& box) : QWidget(&box) {
    setObjectName(kRefusedFrame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(box.rect());
    box.installEventFilter(this);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xd0, 0x10, 0x10), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
  }
  // Follows the box's size.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
};

}  // namespace

void ShowRefusedFrame(QWidget& box, bool shown) {
  auto* frame = box.findChild<QWidget*>(kRefusedFrame, Qt::FindDirectChildrenOnly);
  if (shown && frame == nullptr) frame = new RefusedFrame(box);
  if (frame != nullptr) frame->setVisible(shown);
}

}  // namespace quarnel
