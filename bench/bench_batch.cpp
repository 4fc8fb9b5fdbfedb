// The whole every-product batch (every torus type, tiling and twisting type, the tubes, twisted faces 2)
// written into a temporary folder, at the largest lattice and at half and a quarter of it, one and two
// layers: what a user waits for after pressing OK.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "batch/Batch.h"

namespace {

using namespace quarnel;

class CountingHost final : public BatchHost {
 public:
  void ShowMessage(const std::string& text) override { message = text; }
  void OpenResults() override {}
  void FileWritten(const std::string&) override { ++files; }
  std::string message;
  int files = 0;
};

void BM_EveryProductBatch(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarnel_bench_batch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  GenParams params;
  params.c = static_cast<std::int32_t>(state.range(0));
  params.n = static_cast<std::int32_t>(state.range(1));
  params.LayerNumber = static_cast<std::int32_t>(state.range(2));
  params.TwistedFaces = 2;
  params.CDiv4 = params.c / 4;
  params.NDiv4 = params.n / 4;
  Selection selection;
  selection.torus.fill(true);
  selection.tiling.fill(true);
  selection.twisting.fill(true);
  selection.tube = true;
  NullProgressSink sink;
  Workspace ws;
  Outcome outcome = Outcome::Ok;
  CountingHost host;
  for (auto _ : state) {
    host.files = 0;
    BatchContext ctx(params, selection, ws, outcome, sink, host, dir.string());
    if (RunBatch(ctx) != BatchOutcome::Completed) state.SkipWithError(host.message.c_str());
  }
  state.counters["files"] = host.files;
  state.SetComplexityN(static_cast<std::int64_t>(params.c) * params.n);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EveryProductBatch)
    ->ArgNames({"c", "n", "layers"})
    ->Args({44, 182, 1})
    ->Args({90, 182, 1})
    ->Args({180, 182, 1})
    ->Args({180, 182, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
