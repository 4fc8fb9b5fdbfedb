// The four index operations at growing sizes up to the largest accepted one, so that the linear growth of
// the work with the size can be read off.
#include <benchmark/benchmark.h>

#include "indices/WienerHosoya.h"

namespace {

using namespace quarnel;

template <void (*Operation)(std::int32_t, std::int32_t, IndexResult&)>
void BM_SquareTorus(benchmark::State& state) {
  const auto a = static_cast<std::int32_t>(state.range(0));
  IndexResult record;
  for (auto _ : state) {
    Operation(a, a, record);
    benchmark::DoNotOptimize(record.hosoya.data());
  }
  state.SetComplexityN(a);
}
BENCHMARK(BM_SquareTorus<HosoyaTHC6>)->RangeMultiplier(4)->Range(1024, 65532)->Complexity(benchmark::oN);
BENCHMARK(BM_SquareTorus<HosoyaTHC8>)->RangeMultiplier(4)->Range(1024, 65532)->Complexity(benchmark::oN);

void BM_C8Coefficient(benchmark::State& state) {
  const auto k = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(C8Coefficient(k));
  state.SetComplexityN(k);
}
BENCHMARK(BM_C8Coefficient)->RangeMultiplier(64)->Range(64, 1 << 30)->Complexity(benchmark::oLogN);

}  // namespace
