// The RH and RV rows: the rotated net, then one product for every variant of each ticked tiling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/PlainLattice.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using ::testing::ElementsAre;
using testing::ExpectedProduct;
using testing::kPlainSizes;
using testing::LayerBonds;
using testing::OnPlainGrid;
using testing::WithLayer;

using RotatedTiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, std::uint8_t,
                               ProgressSink&);

LayerBonds Variant(RotatedTiling tile, std::uint8_t i) {
  return OnPlainGrid([tile, i](const AtomPositions& layer, const IndexGrid& grid, BondTable& bonds,
                               Outcome& outcome,
                               ProgressSink& sink) { tile(layer, grid, bonds, outcome, i, sink); });
}

// The products of the RH and RV rows with C6 and C8 on the plain lattice, for a layer number L, in walk
// order.
std::vector<ExpectedProduct> RotatedProducts(int L) {
  const std::string sizes = kPlainSizes + std::to_string(L);
  std::vector<ExpectedProduct> out;
  for (const char* letter : {"H", "V"}) {
    const bool rh = letter[0] == 'H';
    out.push_back({std::string("R") + letter + sizes + ".hin", kSingleBonds,
                   OnPlainGrid(rh ? &BuildRotatedNetRH : &BuildRotatedNetRV), 320});
    for (std::uint8_t i = 1; i <= 4; ++i)
      out.push_back({std::string("R").append(std::to_string(i)) + letter + sizes + "c6.hin", kAromaticBonds,
                     Variant(rh ? &TileRotatedC6RH : &TileRotatedC6RV, i), 240});
    for (std::uint8_t i = 1; i <= 2; ++i)
      out.push_back({std::string("R").append(std::to_string(i)) + letter + sizes + "c8.hin", kAromaticBonds,
                     Variant(rh ? &TileRotatedC8RH : &TileRotatedC8RV, i), 240});
  }
  return out;
}

class RotatedRows : public testing::ProductBatch {
 protected:
  void SetUp() override {
    ProductBatch::SetUp();
    selection.torus[kTorusRH] = selection.torus[kTorusRV] = true;
    selection.tiling[kTilingC6] = selection.tiling[kTilingC8] = true;
  }
};

TEST_F(RotatedRows, EveryVariantIsItsOwnProductInWalkOrderOnEveryLayer) {
  // With two layers every pass builds its second layer with the same variant.
  for (int L : {1, 2}) {
    SCOPED_TRACE(L);
    RunAndCheck(L, RotatedProducts(L));
    const std::vector<std::string> expected = {
        "RH820L.hin",    "R1H820Lc6.hin", "R2H820Lc6.hin", "R3H820Lc6.hin", "R4H820Lc6.hin",
        "R1H820Lc8.hin", "R2H820Lc8.hin", "RV820L.hin",    "R1V820Lc6.hin", "R2V820Lc6.hin",
        "R3V820Lc6.hin", "R4V820Lc6.hin", "R1V820Lc8.hin", "R2V820Lc8.hin"};
    EXPECT_EQ(host.files, WithLayer(expected, L));
  }
}

TEST_F(RotatedRows, TheNetAloneWithoutATilingAndNoC7OrTube) {
  selection.tiling = {false, false, true};
  selection.tube = true;
  Run();
  EXPECT_THAT(host.files, ElementsAre("RH8201.hin", "RV8201.hin"));
  selection.tiling = {false, true, false};
  selection.torus = {false, false, false, true};
  host = {};
  Run();
  EXPECT_THAT(host.files, ElementsAre("RV8201.hin", "R1V8201c8.hin", "R2V8201c8.hin"));
}

TEST_F(RotatedRows, OddSizesWriteNothingAndAnEarlierFailureSuppressesNothing) {
  for (auto [c, n] : {std::pair{7, 20}, std::pair{8, 19}, std::pair{7, 19}}) {
    params.c = c;
    params.n = n;
    flag = Outcome::Ok;
    Run();
    EXPECT_TRUE(host.files.empty()) << c << "x" << n;
    EXPECT_TRUE(Refused(flag));
  }
  EXPECT_TRUE(FilesOnDisk().empty());
  params.c = 4;
  params.n = 4;
  flag = Outcome::OutOfRange;  // as a refused product of an earlier batch leaves it
  Run();
  EXPECT_EQ(host.files.size(), 14u);
  EXPECT_EQ(flag, Outcome::Ok);
}

}  // namespace
}  // namespace quarnel
