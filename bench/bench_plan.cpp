// The plan of the whole every-product batch (every torus type, tiling and twisting type, the tubes, twisted
// faces 2) at the largest lattice and at a quarter of it: what the window pays to count and list the
// products before it runs them.
#include <benchmark/benchmark.h>

#include "EveryProduct.h"
#include "batch/Plan.h"

namespace {

using namespace quarnel;

void BM_EveryProductPlan(benchmark::State& state) {
  const GenParams params = bench::EveryProductParams(static_cast<std::int32_t>(state.range(0)),
                                                     static_cast<std::int32_t>(state.range(1)),
                                                     static_cast<std::int32_t>(state.range(2)));
  const Selection selection = bench::EveryProduct();
  std::size_t written = 0;
  for (auto _ : state) {
    const BatchPlan plan = PlanBatch(params, selection);
    if (!plan.refusal.empty()) state.SkipWithError(plan.refusal.c_str());
    written = plan.FilesWritten();
    benchmark::DoNotOptimize(written);
  }
  state.counters["files"] = static_cast<double>(written);
}
BENCHMARK(BM_EveryProductPlan)
    ->ArgNames({"c", "n", "layers"})
    ->Args({44, 182, 1})
    ->Args({180, 182, 1})
    ->Args({180, 182, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
