// Helpers for driving the windows as a user does: finding a control by its object name, typing into boxes,
// clicking the tick boxes of a list, answering a modal window, reading the files a batch wrote.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Lists of shown dialogs print as their lines when a comparison fails.
namespace QTest {
template <>
inline char* toString(const std::vector<std::string>& lines) {
  QByteArray text = "{";
  for (const std::string& line : lines) text += "\n  \"" + QByteArray::fromStdString(line) + "\"";
  return qstrdup(text + "}");
}
}  // namespace QTest

namespace quarnel::testing {

// The control of that object name in the window. A window without it is broken: the run stops, naming
// the control.
template <class T>
T* Child(const QObject& window, const QString& name) {
  T* child = window.findChild<T*>(name);
  if (child == nullptr)
    qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), T::staticMetaObject.className(),
           qPrintable(name));
  return child;
}

// While it lives, hands every modal window that opens to `act`, which closes it. A modal window's exec()
// runs the event loop, and that lets the watch see the window.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget& modal)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [act = std::move(act)] {
      if (QWidget* modal = QApplication::activeModalWidget()) act(*modal);
    });
    timer_.start(0);
  }

 private:
  QTimer timer_;
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Removes every file in the folder.
inline void RemoveFilesIn(const QString& folder) {
  for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + name);
}

// Selects the whole text of the box and types the new text over it, one key at a time.
inline void TypeOver(QWidget* box, const QString& text) {
  box->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
}

// Clicks the tick box of a list item with the mouse.
inline void ClickTick(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.rect = list->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  option.checkState = item->checkState();
  const QRect tick = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, tick.center());
}

// Clicks a check box on its tick.
inline void ClickBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect tick = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, tick.center());
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(cannot read " + path.toUtf8() + ")";
  return file.readAll();
}

// The names in a folder, sorted.
inline QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace quarnel::testing
