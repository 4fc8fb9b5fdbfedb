// The About window: four logo pictures, one a second, then the product's name and version.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/Dialogs.h"

class QLabel;
class QTimer;

namespace quarnel {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow(Dialogs& dialogs, QWidget* owner);

  // One step of the slide show: the next logo, or after the fourth the product's name and version. The
  // timer calls it every second.
  void ShowNextSlide();

 private:
  void StartShow();
  // Runs one step of the show with the timer held, so that no second message can open behind a first.
  template <typename Show>
  void WithShowHeld(Show&& show);

  // The logo shown, in the place of the name and version.
  QLabel* picture;
  QLabel* productName;
  QLabel* version;
  QTimer* slideTimer;

  Dialogs& dialogs_;
  // The slides shown so far, counted for every About window together.
  static std::uint8_t slide_counter_;
};

}  // namespace quarnel
