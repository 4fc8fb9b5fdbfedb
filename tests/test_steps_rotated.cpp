/*
 * Runs the batch for the RH and RV rows and compares the files it writes with ones built directly
 * from the generator functions. RotatedProducts lists the expected products in order, each with a
 * callback that makes its bonds, and RunAndCheck runs the batch and checks the files against that
 * list. The remaining tests look at file names for other selections and sizes. Settings, the
 * recorded file names and the outcome flag live in the fixture, so a test with several runs resets
 * what the next one depends on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BatchTestUtil.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using testing::BatchFixture;
using ::testing::ElementsAre;
using testing::ExpectedProduct;
using testing::ExpectedTorusFile;
using testing::LayerBonds;

using NetBuilder = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&);
using RotatedTiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, std::uint8_t,
                               ProgressSink&);

// Wraps a net builder as a bond callback. The index grid is rebuilt from the layer passed in,
// because the builder looks up atoms through it, and the outcome flag is local, so making the
// expected files leaves the fixture's flag alone.
LayerBonds NetBonds(NetBuilder net) {
  return [net](const AtomPositions& layer, BondTable& bonds) {
    NullProgressSink quiet;
    IndexGrid grid;
    Outcome flag = Outcome::Ok;
    BuildIndexGrid(layer, grid, quiet);
    net(layer, grid, bonds, flag, quiet);
  };
}

// Same steps as NetBonds with a variant number added. It is captured by value, so each callback
// made in a loop keeps its own i.
LayerBonds TiledBonds(RotatedTiling tile, std::uint8_t i) {
  return [tile, i](const AtomPositions& layer, BondTable& bonds) {
    NullProgressSink quiet;
    IndexGrid grid;
    Outcome flag = Outcome::Ok;
    BuildIndexGrid(layer, grid, quiet);
    tile(layer, grid, bonds, flag, i, quiet);
  };
}

// The products of the RH and RV rows with C6 and C8 at c = 8, n = 20, for a layer number L, in walk order.
std::vector<ExpectedProduct> RotatedProducts(int L) {
  const std::string sizes = "820" + std::to_string(L);
  std::vector<ExpectedProduct> out;
  for (const char* letter : {"H", "V"}) {
    // The letter picks both the name and the builders. A tiling's variant number goes between the
    // R and the letter, so variant 3 of C6 at one layer is R3H8201c6.hin.
    const bool rh = letter[0] == 'H';
    out.push_back({std::string("R") + letter + sizes + ".hin", kSingleBonds,
                   NetBonds(rh ? &BuildRotatedNetRH : &BuildRotatedNetRV), 320});
    for (std::uint8_t i = 1; i <= 4; ++i)
      out.push_back({std::string("R").append(std::to_string(i)) + letter + sizes + "c6.hin", kAromaticBonds,
                     TiledBonds(rh ? &TileRotatedC6RH : &TileRotatedC6RV, i), 240});
    for (std::uint8_t i = 1; i <= 2; ++i)
      out.push_back({std::string("R").append(std::to_string(i)) + letter + sizes + "c8.hin", kAromaticBonds,
                     TiledBonds(rh ? &TileRotatedC8RH : &TileRotatedC8RV, i), 240});
  }
  return out;
}

class RotatedRows : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    params.c = 8;
    params.n = 20;
    selection.torus[kTorusRH] = selection.torus[kTorusRV] = true;
    selection.tiling[kTilingC6] = selection.tiling[kTilingC8] = true;
  }

  // Runs the batch and checks every file, in walk order, against the generators and Open Babel.
  void RunAndCheck(int L) {
    params.LayerNumber = L;
    ASSERT_EQ(Run(), BatchOutcome::Completed);
    testing::ExpectProductsWritten(host.files, dir, 8, 20, L != 1, RotatedProducts(L));
  }
};

TEST_F(RotatedRows, EveryVariantIsItsOwnProductInWalkOrder) {
  RunAndCheck(1);
  EXPECT_THAT(host.files,
              ElementsAre("RH8201.hin", "R1H8201c6.hin", "R2H8201c6.hin", "R3H8201c6.hin", "R4H8201c6.hin",
                          "R1H8201c8.hin", "R2H8201c8.hin", "RV8201.hin", "R1V8201c6.hin", "R2V8201c6.hin",
                          "R3V8201c6.hin", "R4V8201c6.hin", "R1V8201c8.hin", "R2V8201c8.hin"));
}

TEST_F(RotatedRows, WithTwoLayersEveryPassBuildsItsSecondLayerWithTheSameVariant) {
  RunAndCheck(2);
  EXPECT_THAT(host.files,
              ElementsAre("RH8202.hin", "R1H8202c6.hin", "R2H8202c6.hin", "R3H8202c6.hin", "R4H8202c6.hin",
                          "R1H8202c8.hin", "R2H8202c8.hin", "RV8202.hin", "R1V8202c6.hin", "R2V8202c6.hin",
                          "R3V8202c6.hin", "R4V8202c6.hin", "R1V8202c8.hin", "R2V8202c8.hin"));
}

TEST_F(RotatedRows, TheNetAloneWithoutATilingAndNoC7OrTube) {
  // The slots are C6, C8, C7, so only C7 is ticked here. Neither it nor the tube adds a file to
  // these rows, and just the two nets remain.
  selection.tiling = {false, false, true};
  selection.tube = true;
  Run();
  EXPECT_THAT(host.files, ElementsAre("RH8201.hin", "RV8201.hin"));
  selection.tiling = {false, true, false};
  selection.torus = {false, false, false, true};
  // Drops the names recorded by the first run, so the list below holds those of the second alone.
  host = {};
  Run();
  EXPECT_THAT(host.files, ElementsAre("RV8201.hin", "R1V8201c8.hin", "R2V8201c8.hin"));
}

TEST_F(RotatedRows, OddSizesWriteNothingAndAnEarlierFailureSuppressesNothing) {
  // Tries an odd c, an odd n and both. The flag is set back to Ok each time, so a refusal seen
  // afterwards comes from this run and not from the one before.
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
  // Two rows with one net, four C6 variants and two C8 variants each: 2 * (1 + 4 + 2) = 14. The
  // flag left by the earlier refusal must neither hold these back nor remain set.
  EXPECT_EQ(host.files.size(), 14u);
  EXPECT_EQ(flag, Outcome::Ok);
}

}  // namespace
}  // namespace quarnel
