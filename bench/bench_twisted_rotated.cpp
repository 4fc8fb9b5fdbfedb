// The rotated tilings and the twisted hexagonal toruses at the largest lattice the limits allow (c = 180,
// n = 182) and at about half and a quarter of it, so that the growth with n*c can be read off. c stays even
// for the rotated nets, which refuse an odd c.
#include <benchmark/benchmark.h>

#include "lattice/Lattice.h"

namespace {

using namespace quarnel;

using RotatedTiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, std::uint8_t,
                               ProgressSink&);

void RotatedTilingAt(benchmark::State& state, RotatedTiling tile, std::uint8_t variant) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  NullProgressSink sink;
  AtomPositions layer;
  IndexGrid grid;
  BondTable bonds;
  EmbedTorus(c, n, layer, 3, 1, sink);
  for (auto _ : state) {
    Outcome flag = Outcome::Ok;
    BuildIndexGrid(layer, grid, sink);
    tile(layer, grid, bonds, flag, variant, sink);
    if (flag != Outcome::Ok) state.SkipWithError("tiling refused the sizes");
    benchmark::DoNotOptimize(bonds.Items.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(c) * n);
}

void BM_RotatedC6RH(benchmark::State& state) { RotatedTilingAt(state, &TileRotatedC6RH, 3); }
void BM_RotatedC8RH(benchmark::State& state) { RotatedTilingAt(state, &TileRotatedC8RH, 1); }
void BM_RotatedC6RV(benchmark::State& state) { RotatedTilingAt(state, &TileRotatedC6RV, 1); }
void BM_RotatedC8RV(benchmark::State& state) { RotatedTilingAt(state, &TileRotatedC8RV, 2); }

// The hexagonal torus of "H twist, H cut" (twisted grid, square net, then the tiling into the same table) and
// of "H twist, V cut", twisted by two faces.
void BM_TwistedHexagonal(benchmark::State& state) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  NullProgressSink sink;
  AtomPositions layer;
  IndexGrid grid;
  BondTable bonds;
  EmbedTorus(c, n, layer, 3, 1, sink);
  for (auto _ : state) {
    Outcome flag = Outcome::TwistedGrid;
    BuildTwistedGridHS(layer, grid, 2, sink);
    BuildSquareNet(layer, grid, bonds, sink);
    TileC6H(layer, grid, bonds, flag, sink);
    BuildTwistedGridHD(layer, grid, 2, sink);
    TileC6TwistVCut(layer, grid, bonds, 2, flag, sink);
    if (flag != Outcome::TwistedGrid) state.SkipWithError("tiling refused the sizes");
    benchmark::DoNotOptimize(bonds.Items.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(c) * n);
}

#define QUARNEL_SIZES ->Args({46, 182})->Args({90, 182})->Args({180, 182})->Complexity(benchmark::oN)
BENCHMARK(BM_TwistedHexagonal) QUARNEL_SIZES;
BENCHMARK(BM_RotatedC6RH) QUARNEL_SIZES;
BENCHMARK(BM_RotatedC8RH) QUARNEL_SIZES;
BENCHMARK(BM_RotatedC6RV) QUARNEL_SIZES;
BENCHMARK(BM_RotatedC8RV) QUARNEL_SIZES;

}  // namespace
