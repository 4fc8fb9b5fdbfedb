// The torus tilings at the largest lattice the limits allow and at half and quarter size: the work must
// grow linearly with n*c, lookups included.
#include <benchmark/benchmark.h>

#include <functional>

#include "lattice/Lattice.h"

namespace {

using namespace quarnel;

using Tiling =
    std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

// c = 180, n = 182 is the largest; the arguments scale n*c by 1, 1/2 and about 1/4 (c must be even).
void BM_Tiling(benchmark::State& state, const Tiling& tiling) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  NullProgressSink sink;
  AtomPositions layer;
  IndexGrid grid;
  BondTable bonds;
  EmbedTorus(c, n, layer, 3, 1, sink);
  BuildIndexGrid(layer, grid, sink);
  BuildSquareNet(layer, grid, bonds, sink);
  for (auto _ : state) {
    Outcome flag = Outcome::Ok;
    tiling(layer, grid, bonds, flag, sink);
    benchmark::DoNotOptimize(bonds.Items.data());
    if (flag != Outcome::Ok || bonds.Count != 3 * static_cast<std::size_t>(n) * c / 2)
      state.SkipWithError("not tiled");
  }
  state.SetComplexityN(static_cast<std::int64_t>(c) * n);
}

// Bands over half the rows (columns) of the largest lattice, or of its smaller sizes.
void C7H(const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& f, ProgressSink& s) {
  TileC7H(p.c / 8, p, g, b, f, s);
}
void C7V(const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& f, ProgressSink& s) {
  TileC7V(p.n / 8, p, g, b, f, s);
}

#define QUARNEL_TILING_BENCH(name, fn)           \
  BENCHMARK_CAPTURE(BM_Tiling, name, Tiling(fn)) \
      ->Args({44, 182})                          \
      ->Args({90, 182})                          \
      ->Args({180, 182})                         \
      ->Complexity(benchmark::oN)

QUARNEL_TILING_BENCH(C6H, &TileC6H);
QUARNEL_TILING_BENCH(C6V, &TileC6V);
QUARNEL_TILING_BENCH(C8H, &TileC8H);
QUARNEL_TILING_BENCH(C8V, &TileC8V);
QUARNEL_TILING_BENCH(C7H, &C7H);
QUARNEL_TILING_BENCH(C7V, &C7V);

}  // namespace
