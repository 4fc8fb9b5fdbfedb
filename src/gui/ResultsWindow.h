// The results window: the Hosoya polynomial and Wiener number lines of one batch, editable, offered for
// saving as a text file when the user closes it. It opens large enough for all its lines, titled with the
// batch's c and n, and the user may resize it. With "Product report" ticked it has a second tab, the report
// of every product the batch wrote, one row each, computed while the user goes on working; a batch with the
// report alone opens a window without the lines. A window the main window opens ends with the Sweep tab,
// where the same batch runs over ranges of c and n and a column of its report is plotted.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/Params.h"
#include "gui/ReportRunner.h"
#include "indices/Results.h"
#include "platform/Dialogs.h"
#include "report/ProductReport.h"

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quarnel {

class SweepTab;

class ResultsWindow : public QWidget {
  Q_OBJECT

 public:
  // Runs the save dialog and gives the chosen file name, or nothing when the user cancels it.
  using SaveChooser = std::function<std::optional<std::string>(QFileDialog& dialog)>;

  // Computes the lines from c and n, the values in force in the main window, and the ticks; the title shows
  // the same values. Without ticks the window has no lines, only the report ShowReport fills.
  ResultsWindow(Dialogs& dialogs, std::int32_t c, std::int32_t n, const std::optional<ResultsTicks>& ticks);
  // Cancels a report still being computed and waits for it.
  ~ResultsWindow() override;

  // Puts another way of choosing the file in the place of the save dialogs, of the lines and of the report
  // (tests answer it themselves).
  void SetSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

  // The batch's layer number, before the window is shown: with two layers the status line over the lines,
  // and their tab's title, say that the closed formulas are those of one layer. The lines stay as they are
  // (and so does their file).
  void ShowLayerNumber(int layers);

  // Adds the "Product report" tab, shows it, and starts computing the report of the products, in their
  // order; each row appears as its report is finished. Once per window.
  void ShowReport(std::vector<WrittenProduct> products);

  // Adds the "Sweep" tab, last: the batch of these values and ticks run over ranges of c and n, a column of
  // its report plotted against n with the formulas fitted to it. Once per window, before it is shown.
  void OfferSweep(const GenParams& params, const Selection& selection);

  // Where a results window opens when no other is open, and how far each next one opens from the one
  // before it.
  static constexpr QPoint kFirstPosition{198, 194};
  static constexpr QPoint kCascade{30, 30};

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowLines(std::int32_t c, std::int32_t n, const ResultsTicks& ticks);
  // Sizes the window to show every line without scrolling, within the screen.
  void FitLines();
  // The smallest size it opens at, for few lines or none.
  static constexpr QSize kSmallest{533, 137};
  // The room the sweep's tab asks for: its controls in one row and a plot of a size to read.
  static constexpr QSize kSweepRoom{900, 720};
  // The status line over the lines: that they count one layer of a two-layer batch, that a line "Not
  // defined" has no formula, and where the computed values are. Hidden when there is nothing to say.
  void ShowLinesStatus();
  // The save question; true when the window may close.
  bool AskToSave();

  void BuildReportTab();
  // Sizes the window for the report's columns and the rows of that many products as well, within the
  // screen.
  void FitReport(std::size_t products);
  // What the computing thread reports, on the window's thread.
  void OnProductStarted(std::size_t index);
  void OnProductReported(ProductReport report);
  void OnReportEnded(ReportRunner::Ending ending, const std::exception_ptr& error);
  void CancelReport();
  // The line over the report's table: what is computed, or how the computation ended.
  void ShowReportStatus(const QString& text);
  // "Save as CSV…": the rows finished so far, in the products' order, whatever the table's order.
  void SaveReport();
  // Room for the sweep's controls and its plot, as far as the screen allows; the window does not shrink.
  void FitSweep();

  QTabWidget* tabs;
  // The lines, which the user may edit before saving them, in their tab under its status line; none in a
  // window of the report alone.
  QWidget* linesTab = nullptr;
  QLabel* linesStatus = nullptr;
  QPlainTextEdit* lines = nullptr;
  int layers_ = 1;
  QFileDialog* saveDialog;
  // The report tab, once ShowReport has added it: where the computation is, the table and its save.
  QWidget* reportTab = nullptr;
  QLabel* reportStatus = nullptr;
  QProgressBar* reportGauge = nullptr;
  QPushButton* cancelButton = nullptr;
  QTableView* reportTable = nullptr;
  QStandardItemModel* reportRows = nullptr;
  QPushButton* saveCsvButton = nullptr;
  QFileDialog* csvDialog = nullptr;
  // The sweep tab, once OfferSweep has added it; the window grows for it the first time it is shown.
  SweepTab* sweepTab = nullptr;
  bool sweep_fitted_ = false;

  Dialogs& dialogs_;
  SaveChooser chooser_;
  // The reports finished so far, in the products' order.
  std::vector<ProductReport> reports_;
  std::unique_ptr<ReportRunner> runner_;
};

}  // namespace quarnel
