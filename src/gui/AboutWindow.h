// The About window: four logo pictures, one a second, then the product's name and version.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/Dialogs.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace quarnel {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow(Dialogs& dialogs, QWidget* owner);

  // One step of the slide show; the timer calls it every second.
  void Timer1Timer();

  // The slide counter, shared by every About window.
  static std::uint8_t SlideCounter() { return slide_counter_; }

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QPushButton* OKButton;
  QTimer* Timer1;

 private:
  void FormCreate();
  // Runs one step of the show with the timer held, so that no second message can open behind a first.
  template <typename Show>
  void WithShowHeld(Show&& show);

  Dialogs& dialogs_;
  static std::uint8_t slide_counter_;
};

}  // namespace quarnel
