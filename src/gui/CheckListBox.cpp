/*
 * Builds a fixed-size tick list and tells the user's ticks from the program's. Item changes reach
 * one handler, which emits ClickCheck unless setting_ is up, and SetChecked raises that flag
 * around its own change.
 */
#include "gui/CheckListBox.h"

#include <algorithm>

namespace quarnel {

CheckListBox::CheckListBox(const QStringList& items, QWidget* parent) : QListWidget(parent) {
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  SetTag(0);
  // Every item is in view, so the list never scrolls.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setSpacing(1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!setting_) emit ClickCheck(row(item));
  });
}

bool CheckListBox::Checked(int index) const {
  const QListWidgetItem* it = item(index);
  return it != nullptr && it->checkState() == Qt::Checked;
}

void CheckListBox::SetChecked(int index, bool checked) {
  QListWidgetItem* it = item(index);
  if (it == nullptr) return;
  // Put back rather than cleared, so a call made inside another SetChecked leaves the outer one
  // silent.
  const bool was_setting = setting_;
  setting_ = true;
  it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  setting_ = was_setting;
}

int CheckListBox::Tag() const { return property("Tag").toInt(); }

void CheckListBox::SetTag(int tag) { setProperty("Tag", tag); }

QSize CheckListBox::sizeHint() const {
  const int frame = 2 * frameWidth();
  // An empty list has a row hint of -1, so the font's height stands in and one row is kept. Five
  // rows of 16 pixels at spacing 1 ask for 5 * 18 = 90, plus the frame.
  const int row = std::max(sizeHintForRow(0), fontMetrics().height()) + 2 * spacing();
  const int rows = std::max(count(), 1) * row;
  const int width = std::max(123, sizeHintForColumn(0) + frame + 8);
  return {width, rows + frame};
}

}  // namespace quarnel
