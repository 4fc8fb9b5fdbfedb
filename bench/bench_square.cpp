// Square net and writing at the largest lattice the limits allow, and at half and quarter size, so that
// the growth with n*c can be read off.
#include <benchmark/benchmark.h>

#include "lattice/Lattice.h"
#include "output/Hin.h"

namespace {

using namespace quarnel;

// c = 180, n = 182 is the largest; the arguments scale n*c by 1, 1/2 and 1/4.
void BM_SquareNetAndFile(benchmark::State& state) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  NullProgressSink sink;
  AtomPositions layer;
  IndexGrid grid;
  BondTable bonds;
  const HinHeader header{"3", "1"};
  for (auto _ : state) {
    EmbedTorus(c, n, layer, 3, 1, sink);
    BuildIndexGrid(layer, grid, sink);
    BuildSquareNet(layer, grid, bonds, sink);
    std::string text = ComposeHinOneLayer(layer, bonds, kSingleBonds, header, sink);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(c) * n);
}
BENCHMARK(BM_SquareNetAndFile)->Args({45, 182})->Args({90, 182})->Args({180, 182})->Complexity(benchmark::oN);

}  // namespace
