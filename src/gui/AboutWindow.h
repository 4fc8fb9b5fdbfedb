// The About window: four logo pictures, one a second, then the product's name and version.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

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

  // The folders a logo is looked for in, first to last: the first one holding the logo's file gives it, and
  // "" stands for the current folder. Until the program names its own (the desktop program: beside
  // itself, its installed data folder, the current folder), the current folder alone.
  using LogoFolders = std::vector<std::string> (*)();
  static void LookForLogosIn(LogoFolders folders);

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
  static LogoFolders logo_folders_;
};

}  // namespace quarnel
