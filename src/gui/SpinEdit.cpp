/*
 * Keeps the number solely as the line edit's text: reads parse it afresh, while SetValue, the
 * arrows and a lost focus rewrite it, and a changed text raises Changed.
 */
#include "gui/SpinEdit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>

#include "platform/IntParse.h"

namespace quarnel {

SpinEdit::SpinEdit(int min_value, int max_value, QWidget* parent)
    : QAbstractSpinBox(parent), min_(min_value), max_(max_value) {
  // Set before the connection below, so construction raises no Changed.
  lineEdit()->setText(QString::number(min_));
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Changed(); });
}

int SpinEdit::Value() const { return ParseInt(Text().toStdString()).value_or(min_); }

QString SpinEdit::Text() const { return lineEdit()->text(); }

long long SpinEdit::Bound(long long value) const { return std::clamp<long long>(value, min_, max_); }

void SpinEdit::SetValue(long long value) { lineEdit()->setText(QString::number(Bound(value))); }

// Widened before adding, so a value near the int limits cannot overflow; in a range of 1 to 10, a
// typed 50 stepped down once gives 49, bounded to 10.
void SpinEdit::stepBy(int steps) { SetValue(static_cast<long long>(Value()) + steps); }

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  const int v = Value();
  if (v < max_) enabled |= StepUpEnabled;
  if (v > min_) enabled |= StepDownEnabled;
  return enabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // A message box or another window taking the focus is not the user leaving the box.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  const int v = Value();
  // Text that is not a number reads as the minimum, which is in range, so it stays as typed.
  if (Bound(v) != v) SetValue(v);
}

}  // namespace quarnel
