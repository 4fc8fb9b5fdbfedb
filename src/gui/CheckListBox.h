// A list of items with a tick box each. Only ticks the user makes raise ClickCheck; ticks set by the
// program through SetChecked do not. The list keeps one integer of the window's own in its "Tag"
// property (the main window keeps its select-all state there).
#pragma once

#include <QListWidget>
#include <QStringList>

namespace quarnel {

class CheckListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CheckListBox(const QStringList& items, QWidget* parent = nullptr);

  int Count() const { return count(); }
  bool Checked(int index) const;
  // Ticks or unticks an item without raising ClickCheck.
  void SetChecked(int index, bool checked);

  int Tag() const;
  void SetTag(int tag);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The user ticked or unticked the item.
  void ClickCheck(int index);

 private:
  bool setting_ = false;
};

}  // namespace quarnel
