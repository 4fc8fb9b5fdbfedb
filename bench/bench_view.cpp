// The 3-D view of the largest product a batch builds, the two-layer hexagonal H torus c = 180, n = 182
// (65,520 atoms, 163,800 bonds): its faces and view geometry, the upload of that geometry to the GPU, and one
// frame drawn at several sizes. The GPU parts need a display with OpenGL 3.3; under Xvfb that is Mesa's
// software renderer:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./quarnel_view_bench
// Without a context they are skipped with a message.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <cstdint>
#include <memory>

#include "LargestTorus.h"
#include "gui/MoleculeView.h"
#include "gui/ViewGeometry.h"
#include "lattice/Faces.h"

namespace {

using namespace quarnel;

MolecularGraph Build(bool tiled) { return bench::TwoLayerTorus(tiled ? bench::Net::C6 : bench::Net::Square); }

// The hexagonal torus (131,040 bonds) and the untiled one (every atom on four bonds: 163,800).
const MolecularGraph& TwoLayers(bool tiled) {
  static const MolecularGraph hexagonal = Build(true);
  static const MolecularGraph square = Build(false);
  return tiled ? hexagonal : square;
}

std::shared_ptr<const ViewGeometry> Geometry(bool tiled) {
  static const auto hexagonal =
      std::make_shared<const ViewGeometry>(BuildViewGeometry(TwoLayers(true), TraceFaces(TwoLayers(true))));
  static const auto square =
      std::make_shared<const ViewGeometry>(BuildViewGeometry(TwoLayers(false), TraceFaces(TwoLayers(false))));
  return tiled ? hexagonal : square;
}

// The faces and the geometry, as the preview makes them from a built product.
void BM_ViewGeometryWithFaces(benchmark::State& state) {
  const MolecularGraph& graph = TwoLayers(state.range(0) != 0);
  ViewGeometry geometry;
  for (auto _ : state) {
    geometry = BuildViewGeometry(graph, TraceFaces(graph));
    benchmark::DoNotOptimize(geometry);
  }
  state.counters["atoms"] = static_cast<double>(geometry.atoms.size());
  state.counters["bonds"] = static_cast<double>(geometry.bonds.size());
}
BENCHMARK(BM_ViewGeometryWithFaces)
    ->ArgName("hexagonal")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ViewGeometry(benchmark::State& state) {
  const MolecularGraph& graph = TwoLayers(state.range(0) != 0);
  const FaceCensus faces = TraceFaces(graph);
  ViewGeometry geometry;
  for (auto _ : state) {
    geometry = BuildViewGeometry(graph, faces);
    benchmark::DoNotOptimize(geometry);
  }
  state.counters["legend"] = static_cast<double>(geometry.legend.size());
}
BENCHMARK(BM_ViewGeometry)
    ->ArgName("hexagonal")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One hidden view for every GPU benchmark: its context is made once. It goes before the application.
std::unique_ptr<MoleculeView> the_view;
MoleculeView& View() {
  if (the_view == nullptr) the_view = std::make_unique<MoleculeView>();
  return *the_view;
}

bool HaveGl(benchmark::State& state) {
  static QString why;
  static const bool available = [] {
    QObject::connect(&View(), &MoleculeView::GlUnavailable, [](const QString& text) { why = text; });
    View().Render(QSize(16, 16));
    return View().GlAvailable();
  }();
  if (!available) state.SkipWithError(("no OpenGL: " + why).toStdString().c_str());
  return available;
}

// Packing the primitives and handing them to the GPU, until it has them.
void BM_ViewUpload(benchmark::State& state) {
  if (!HaveGl(state)) return;
  const auto geometry = Geometry(state.range(0) != 0);
  for (auto _ : state) {
    View().SetModel(geometry);
    View().Render(QSize(8, 8));
    state.SetIterationTime(View().LastUploadMilliseconds() / 1000);
  }
  state.counters["atoms"] = static_cast<double>(geometry->atoms.size());
}
BENCHMARK(BM_ViewUpload)
    ->ArgName("hexagonal")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The still frame: the fitted view in full, as the window draws it once the user has let go (and as "Save
// image..." renders it), until the GPU has finished it. The whole Render, with the framebuffer and the image
// read back, is the real time. frame_ms is the frame; bonds says whether it drew them (1) or the atoms only.
void BM_ViewFrame(benchmark::State& state) {
  if (!HaveGl(state)) return;
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  View().SetModel(Geometry(state.range(3) != 0));
  View().SetOrthographic(state.range(2) != 0);
  View().Render(size);
  double total = 0;
  for (auto _ : state) {
    const QImage image = View().Render(size);
    benchmark::DoNotOptimize(image);
    state.SetIterationTime(View().LastFrameMilliseconds() / 1000);
    total += View().LastFrameMilliseconds();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
  state.counters["bonds"] = View().LastFrameDetailed() ? 1 : 0;
  View().SetOrthographic(false);
}
BENCHMARK(BM_ViewFrame)
    ->ArgNames({"w", "h", "ortho", "hexagonal"})
    ->Args({320, 240, 0, 1})
    ->Args({640, 480, 0, 1})
    ->Args({1024, 768, 0, 1})
    ->Args({1024, 768, 1, 1})
    ->Args({1024, 768, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The frame while the user turns the molecule: the view shown as a window of w x h, a drag of the left button
// moving a few pixels before each frame, the frame it asks for painted at once. The manual time is the frame
// as the view draws it (the molecule at reduced size and stretched over the window, until the GPU has
// finished); the counter paint_ms is the whole repaint, with Qt putting the widget's image on the window.
// zoom > 0 turns the wheel that many steps first: the molecule near enough for its bonds. drawn_w is the
// width drawn at.
void BM_ViewDragFrame(benchmark::State& state) {
  if (!HaveGl(state)) return;
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  MoleculeView window;
  window.resize(size);
  window.show();
  QElapsedTimer waited;
  waited.start();
  while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed() || !window.GlAvailable()) &&
         waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (!window.GlAvailable()) {
    state.SkipWithError("the view's window cannot be shown");
    return;
  }
  window.SetModel(Geometry(true));
  const QPointF middle(size.width() / 2.0, size.height() / 2.0);
  for (int k = 0; k < state.range(2); ++k) {
    QWheelEvent wheel(middle, middle, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &wheel);
  }
  for (int k = 0; k < 5; ++k) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QMouseEvent press(QEvent::MouseButtonPress, middle, middle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  double total = 0, paint = 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    const QPointF to = middle + QPointF(3.0 * (step % 40), 2.0 * (step % 25));
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QElapsedTimer timer;
    timer.start();
    QApplication::processEvents();  // the update the move asked for: one frame
    paint += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.SetIterationTime(window.LastFrameMilliseconds() / 1000);
    total += window.LastFrameMilliseconds();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = total / n;
  state.counters["paint_ms"] = paint / n;
  state.counters["drawn_w"] = window.LastFramePixels().width();
  state.counters["bonds"] = window.LastFrameDetailed() ? 1 : 0;
  QMouseEvent release(QEvent::MouseButtonRelease, middle, middle, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
}
BENCHMARK(BM_ViewDragFrame)
    ->ArgNames({"w", "h", "zoom"})
    ->Args({640, 480, 0})
    ->Args({1024, 768, 0})
    ->Args({640, 480, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  the_view.reset();
  return 0;
}
