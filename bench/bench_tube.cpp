// The tube products at the largest tube the batch's limits allow, and at half and quarter size, so that
// the growth with n*c can be read off: atoms, grid and bonds of each product, alone and with its file text.
#include <benchmark/benchmark.h>

#include "lattice/Tube.h"
#include "output/Hin.h"

namespace {

using namespace quarnel;

enum class Product { Plain, HexagonsH, HexagonsV, TwistHH, TwistHV };

template <Product kProduct, bool kWithFile>
void BM_TubeProduct(benchmark::State& state) {
  const auto c = static_cast<std::uint16_t>(state.range(0));
  const auto n = static_cast<std::uint16_t>(state.range(1));
  const std::int32_t twisted = 2;
  NullProgressSink sink;
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  const HinHeader header{"3", "1"};
  Outcome flag = Outcome::Ok;
  for (auto _ : state) {
    EmbedTube(c, n, 1, 3, points, sink);
    BuildTubeGrid(points, grid, sink);
    BondKind kind = kAromaticBonds;
    switch (kProduct) {
      case Product::Plain:
        BuildTubeNet(points, grid, bonds, sink);
        kind = kSingleBonds;
        break;
      case Product::HexagonsH:
        BuildTubeNet(points, grid, bonds, sink);
        flag = Outcome::Ok;
        TileTubeC6H(points, grid, bonds, flag, sink);
        break;
      case Product::HexagonsV:
        BuildTubeNet(points, grid, bonds, sink);
        flag = Outcome::Ok;
        TileTubeC6V(points, grid, bonds, flag, sink);
        break;
      case Product::TwistHH:
        TwistTubeHH(points, grid, bonds, twisted, flag, sink);
        break;
      case Product::TwistHV:
        TwistTubeHV(points, grid, bonds, twisted, flag, sink);
        break;
    }
    if (Refused(flag)) state.SkipWithError("the pattern refused the sizes");
    if (kWithFile) {
      std::string text = ComposeHinOneLayer(points, bonds, kind, header, sink);
      benchmark::DoNotOptimize(text.data());
    }
    benchmark::DoNotOptimize(bonds.Items.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(c) * n);
}

// c = 178, n = 184 (n*c = 32752) is the largest even pair within the limits whose n halves twice to an
// even ring count; the arguments scale n*c by 1/4, 1/2 and 1.
#define TUBE_SIZES Args({178, 46})->Args({178, 92})->Args({178, 184})->Complexity(benchmark::oN)

BENCHMARK_TEMPLATE(BM_TubeProduct, Product::Plain, false)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::Plain, true)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::HexagonsH, false)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::HexagonsH, true)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::HexagonsV, false)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::HexagonsV, true)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::TwistHH, false)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::TwistHH, true)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::TwistHV, false)->TUBE_SIZES;
BENCHMARK_TEMPLATE(BM_TubeProduct, Product::TwistHV, true)->TUBE_SIZES;

}  // namespace
