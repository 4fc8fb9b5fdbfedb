// A spin box whose text the user may type freely, like an edit box. Its value is the text read as an
// integer, or the minimum when the text is not a number; a value outside the range reaches the change
// handler as typed, and is brought into the range only when the box loses the focus to another control of
// its window, which raises Changed again. The arrows step within the range.
#pragma once

#include <QAbstractSpinBox>

namespace quarnel {

class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  SpinEdit(int min_value, int max_value, QWidget* parent = nullptr);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Value() const;
  // Shows the value, brought into the range, as decimal text.
  void SetValue(long long value);
  QString Text() const;

  void stepBy(int steps) override;

 signals:
  // The text changed, typed by the user or set by the program.
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  long long Bound(long long value) const;

  int min_;
  int max_;
};

}  // namespace quarnel
