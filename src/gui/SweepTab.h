// The Sweep tab of the results window: the batch's values and ticks run again over ranges of c and n, every
// product reported, a column of the report plotted against n with the formulas fitted to it, as
// quarnel-batch does with a sweep and --plot. The sweep runs on a thread of its own, so that the windows
// stay responsive; Cancel stops it within a moment, and so does closing the window. A range that is not
// valid is framed in red and says why, as the main window's boxes do, and starts nothing.
#pragma once

#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/Params.h"
#include "sweep/Plot.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quarnel {

class PlotPicture;

class SweepTab final : public QWidget {
  Q_OBJECT

 public:
  // The values and ticks every size pair is run with (c and n, and the C7 band counts they give, are each
  // pair's own); the ranges start at the batch's c alone and its n onwards.
  SweepTab(const GenParams& params, const Selection& selection, QWidget* parent = nullptr);
  // Cancels a sweep still running and waits for it.
  ~SweepTab() override;

  SweepTab(const SweepTab&) = delete;
  SweepTab& operator=(const SweepTab&) = delete;

  // Stops a sweep still running as soon as it notices (within a second); its end is shown as cancelled.
  void Cancel();
  // Whether a sweep is running.
  bool Running() const { return running_; }

  // None: the results window opens at the size its other tabs ask for, and makes room for this one the
  // first time it is shown (ResultsWindow::FitSweep).
  QSize sizeHint() const override { return {}; }

  // Puts other drawing tools in the place of those FindPlotTools finds (tests give a Python without
  // matplotlib).
  void SetPlotTools(PlotTools tools) { tools_ = std::move(tools); }

 private:
  // How a sweep ended, handed from its thread to the window's.
  struct Ending {
    enum class How { Done, Cancelled, Failed } how = How::Done;
    std::size_t done = 0;  // size pairs
    std::size_t products = 0;
    std::string formulas;  // the fitted formulas' text
    std::string picture;   // the plot's file; empty when none was drawn
    std::string no_plot;   // why not
    std::string error;     // what stopped a failed sweep
  };

  // The texts of both boxes checked: the sizes, or the reason shown on the box and in the status line.
  void CheckRanges();
  std::optional<std::vector<std::int32_t>> CheckRange(QLineEdit& box);
  void Run();
  // The sweep's thread.
  void Sweep(const std::vector<std::int32_t>& cs, const std::vector<std::int32_t>& ns,
             const std::string& column, const std::string& png, const std::optional<PlotTools>& tools);
  void OnProgress(std::size_t done);
  void OnEnded(const Ending& ending);
  void ShowStatus(const QString& text);

  QLineEdit* cBox;
  QLineEdit* nBox;
  QComboBox* columnBox;
  QPushButton* runButton;
  QPushButton* cancelButton;
  QProgressBar* gauge;
  QLabel* status;
  PlotPicture* picture;
  QPlainTextEdit* formulas;

  GenParams params_;
  Selection selection_;
  std::optional<PlotTools> tools_;
  // The sizes of the boxes while both are valid, and how many pairs the sweep running has.
  std::optional<std::vector<std::int32_t>> cs_;
  std::optional<std::vector<std::int32_t>> ns_;
  std::size_t pairs_ = 0;
  // What the status line says when no box is refused: how the last sweep ended, or how sizes are written.
  QString outcome_;
  // Where the plot is drawn: a folder of this tab's own, removed with it.
  std::unique_ptr<QTemporaryDir> folder_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  std::thread thread_;
};

}  // namespace quarnel
