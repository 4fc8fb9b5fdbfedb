// The whole every-product batch (every torus type, tiling and twisting type, the tubes, twisted faces 2)
// written into a temporary folder, at the largest lattice and at half and a quarter of it, one and two
// layers: what a user waits for after pressing OK.
#include "EveryProduct.h"

namespace {

using namespace quarnel;

void BM_EveryProductBatch(benchmark::State& state) {
  const bench::TempFolder dir("quarnel_bench_batch_");
  const GenParams params = bench::EveryProductParams(static_cast<std::int32_t>(state.range(0)),
                                                     static_cast<std::int32_t>(state.range(1)),
                                                     static_cast<std::int32_t>(state.range(2)));
  NullProgressSink sink;
  bench::RunEveryProductBatch(state, params, sink, dir.Path());
  state.SetComplexityN(static_cast<std::int64_t>(params.c) * params.n);
}
BENCHMARK(BM_EveryProductBatch)
    ->ArgNames({"c", "n", "layers"})
    ->Args({44, 182, 1})
    ->Args({90, 182, 1})
    ->Args({180, 182, 1})
    ->Args({180, 182, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
