// The results window: the Hosoya polynomial and Wiener number lines of one batch, editable, offered for
// saving as a text file when the user closes it. It opens large enough for all its lines, titled with the
// batch's c and n, and the user may resize it.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "indices/Results.h"
#include "platform/Dialogs.h"

class QFileDialog;
class QPlainTextEdit;

namespace quarnel {

class ResultsWindow : public QWidget {
  Q_OBJECT

 public:
  // Runs the save dialog and gives the chosen file name, or nothing when the user cancels it.
  using SaveChooser = std::function<std::optional<std::string>(QFileDialog& dialog)>;

  // Computes the lines from the c and n texts as they stand in the main window and the ticks; a text that
  // is not an integer goes to the error report and the window opens empty.
  ResultsWindow(Dialogs& dialogs, const std::string& c_text, const std::string& n_text,
                const ResultsTicks& ticks);

  // Puts another way of choosing the file in the place of the save dialog (tests answer it themselves).
  void SetSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

  // Where a results window opens when no other is open, and how far each next one opens from the one
  // before it.
  static constexpr QPoint kFirstPosition{198, 194};
  static constexpr QPoint kCascade{30, 30};

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowLines(const std::string& c_text, const std::string& n_text, const ResultsTicks& ticks);
  // Sizes the window to show every line without scrolling, within the screen.
  void FitLines();
  // The smallest size it opens at, for few lines or none.
  static constexpr QSize kSmallest{533, 137};
  // The save question; true when the window may close.
  bool AskToSave();

  // The lines, which the user may edit before saving them.
  QPlainTextEdit* lines;
  QFileDialog* saveDialog;

  Dialogs& dialogs_;
  SaveChooser chooser_;
};

}  // namespace quarnel
