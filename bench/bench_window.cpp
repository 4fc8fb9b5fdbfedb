// The every-product batch at the largest square lattice as the window runs it: its progress reported
// through the Qt sink to a status line and a gauge on a window that is shown, against the same batch
// reporting to nobody, as quarnel-batch --quiet runs it. Both write into a temporary folder of their own.
// The window's batch should cost no more than a fifth more than the headless one. The last benchmarks
// press OK on the main window itself, which plans the batch before it runs it and keeps its summary
// line up to date: as the values leave it (the preview still showing the plan of the start values), with
// the preview hidden, and with the preview showing the first product of the batch, as it does once it has
// followed the values typed in. On a display with OpenGL the preview's view is drawn with it, and the
// window's every paint is then composed with the view's picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EveryProduct.h"
#include "batch/Batch.h"
#include "gui/CheckListBox.h"
#include "gui/Gauge.h"
#include "gui/MainWindow.h"
#include "gui/PreviewPane.h"
#include "gui/QtProgressSink.h"
#include "platform/Dialogs.h"
#include "platform/ProgressSink.h"

namespace {

using namespace quarnel;

// Waits until a shown window is on the screen (a display maps a window in its own time), for a second at
// most.
void ShowOnScreen(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) && waited.elapsed() < 1000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
}

// Counts the paints of the widgets it watches.
class PaintCounter final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A window with the main window's status line and gauge, shown on the offscreen platform, and the sink that
// drives them.
class ProgressWindow {
 public:
  ProgressWindow() {
    auto* status = new QLabel(QString::fromLatin1(kStatusIdle), &window_);
    status->setObjectName("stStatus");
    status->setMinimumWidth(160);
    auto* gauge = new Gauge(&window_);
    gauge->setObjectName("Gauge1");
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setAlignment(Qt::AlignCenter);
    gauge->setFixedHeight(31);
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(status);
    layout->addWidget(gauge);
    window_.resize(560, 120);
    window_.show();
    ShowOnScreen(window_);
    status->installEventFilter(&paints);
    gauge->installEventFilter(&paints);
    QObject::connect(gauge, &QProgressBar::valueChanged, [this] { ++changes; });
    sink_ = std::make_unique<QtProgressSink>(*status, *gauge);
  }
  ProgressSink& Sink() { return *sink_; }

  PaintCounter paints;
  int changes = 0;

 private:
  QWidget window_;
  std::unique_ptr<QtProgressSink> sink_;
};

constexpr int kC = 180;
constexpr int kN = 182;
constexpr int kTwistedFaces = 2;

void RunEveryProductBatch(benchmark::State& state, ProgressSink& sink, const char* folder) {
  const bench::TempFolder dir(folder);
  bench::RunEveryProductBatch(state, bench::EveryProductParams(kC, kN, 1), sink, dir.Path());
}

void BM_EveryProductBatchHeadless(benchmark::State& state) {
  NullProgressSink sink;
  RunEveryProductBatch(state, sink, "quarnel_bench_window_null_");
}
BENCHMARK(BM_EveryProductBatchHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EveryProductBatchInTheWindow(benchmark::State& state) {
  ProgressWindow window;
  RunEveryProductBatch(state, window.Sink(), "quarnel_bench_window_qt_");
  // Per batch: the gauge values shown and the paints of the status line and the gauge.
  state.counters["changes"] = benchmark::Counter(window.changes, benchmark::Counter::kAvgIterations);
  state.counters["paints"] = benchmark::Counter(window.paints.count, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EveryProductBatchInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dialogs that show nothing; a message would mean the batch did not run as it should.
class QuietDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override { shown = text; }
  void ShowError(const std::string& text) override { shown = text; }
  Answer Ask(const std::string&) override { return Answer::No; }
  void OpenHelp(const std::string&, const std::string&) override {}
  std::string shown;
};

// What the preview shows when OK is pressed.
enum class PreviewState { AsLeft, Hidden, Drawn };

void RunOnTheMainWindow(benchmark::State& state, PreviewState preview) {
  const bench::TempFolder dir("quarnel_bench_window_main_");
  QuietDialogs dialogs;
  MainWindow window(dialogs);
  window.show();
  ShowOnScreen(window);
  if (preview == PreviewState::Hidden) window.findChild<QPushButton*>("btPreview")->click();
  const auto box = [&](const char* name, int value) {
    window.findChild<QLineEdit*>(name)->setText(QString::number(value));
  };
  box("e_c", kC);
  box("e_n", kN);
  box("e_tt", kTwistedFaces);
  for (const char* name : {"cblTorusType", "cblTwistingType", "cblTillingType"}) {
    auto* list = window.findChild<CheckListBox*>(name);
    for (int i = 0; i + 1 < list->Count(); ++i) list->SetChecked(i, true);
  }
  box("e_c_div_4", kC / 4);
  box("e_n_div_4", kN / 4);
  window.findChild<QCheckBox*>("chbTube")->setChecked(true);
  window.findChild<QLineEdit*>("e_dir")->setText(QString::fromStdString(dir.Path()));
  if (preview == PreviewState::Drawn) {
    // The preview follows the values after its pause and draws the first product of the batch.
    auto* pane = window.findChild<PreviewPane*>();
    bool shown = false;
    QObject::connect(pane, &PreviewPane::ModelShown, [&shown] { shown = true; });
    QElapsedTimer waited;
    waited.start();
    while (!shown && waited.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!shown) state.SkipWithError("the preview showed no model");
    QApplication::processEvents();
  }
  // Per batch: the paints of the status line, the gauge and the summary line, and where the 3-D view is
  // drawn, the times the window's picture is composed with the view's (once a flush to the screen).
  PaintCounter paints;
  for (const char* name : {"stStatus", "Gauge1", "stSummary"})
    window.findChild<QWidget*>(name)->installEventFilter(&paints);
  int composed = 0;
  if (auto* view = window.findChild<QOpenGLWidget*>("mvPreview"))
    QObject::connect(view, &QOpenGLWidget::aboutToCompose, [&composed] { ++composed; });
  auto* ok = window.findChild<QPushButton*>("btOK");
  for (auto _ : state) {
    ok->click();
    if (!dialogs.shown.empty()) state.SkipWithError(dialogs.shown.c_str());
  }
  state.counters["names"] =
      static_cast<double>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
  state.counters["paints"] = benchmark::Counter(paints.count, benchmark::Counter::kAvgIterations);
  state.counters["composed"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
  window.close();
}

void BM_EveryProductBatchOnTheMainWindow(benchmark::State& state) {
  RunOnTheMainWindow(state, PreviewState::AsLeft);
}
BENCHMARK(BM_EveryProductBatchOnTheMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EveryProductBatchOnTheMainWindowPreviewHidden(benchmark::State& state) {
  RunOnTheMainWindow(state, PreviewState::Hidden);
}
BENCHMARK(BM_EveryProductBatchOnTheMainWindowPreviewHidden)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EveryProductBatchOnTheMainWindowPreviewDrawn(benchmark::State& state) {
  RunOnTheMainWindow(state, PreviewState::Drawn);
}
BENCHMARK(BM_EveryProductBatchOnTheMainWindowPreviewDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The window is drawn off the screen, so the benchmark runs where no display is; QUARNEL_BENCH_PLATFORM
  // names another platform to draw on ("xcb" with a DISPLAY, to count what a real display costs).
  const char* platform = std::getenv("QUARNEL_BENCH_PLATFORM");
  setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
