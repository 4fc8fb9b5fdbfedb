/*
 * Runs batches with the twisting rows ticked and checks which torus files come out, in which order
 * and with which bonds, and which twist counts write nothing. The expected bonds come from calling
 * the grid builders and tilers directly: SquareOn and HexagonalOn wrap them into functions of a
 * layer, and TwistedProducts pairs those with file names. The fixture sets two twisted faces on
 * all four rows; each test then adjusts params or selection before it runs a batch and looks at
 * host.files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/PlainLattice.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using ::testing::ElementsAre;
using testing::ExpectedProduct;
using testing::ExpectedTorusFile;
using testing::kPlainC;
using testing::kPlainN;
using testing::kPlainSizes;
using testing::LayerBonds;
using testing::OnPlainGrid;
using testing::PlainSquareTorusFile;
using testing::WithLayer;

using TwistedGridBuilder = void (*)(const AtomPositions&, IndexGrid&, std::int32_t, ProgressSink&);

// Gives a function that builds a fresh grid with twist t for the layer it is handed, then the
// square net on that grid. The builder and t are captured by value, so the function may outlive
// this call.
LayerBonds SquareOn(TwistedGridBuilder grid, std::int32_t t) {
  return [grid, t](const AtomPositions& layer, BondTable& bonds) {
    NullProgressSink quiet;
    IndexGrid g;
    grid(layer, g, t, quiet);
    BuildSquareNet(layer, g, bonds, quiet);
  };
}

enum class Cut { H, V };

// Like SquareOn, but tiled with hexagons. The twist reaches the H cut through the grid alone,
// while the V cut's tiler also needs t itself.
LayerBonds HexagonalOn(TwistedGridBuilder grid, Cut cut, std::int32_t t) {
  return [grid, cut, t](const AtomPositions& layer, BondTable& bonds) {
    NullProgressSink quiet;
    IndexGrid g;
    Outcome flag = Outcome::TwistedGrid;
    grid(layer, g, t, quiet);
    if (cut == Cut::H) {
      TileC6H(layer, g, bonds, flag, quiet);
    } else {
      TileC6TwistVCut(layer, g, bonds, t, flag, quiet);
    }
  };
}

// The products of the four twisting rows on the plain lattice with two twisted faces, in walk order.
std::vector<ExpectedProduct> TwistedProducts(int L) {
  const std::string tail = kPlainSizes + std::to_string(L);
  // The 2 in the name and the 2 given to the grid are the same twist count and must change
  // together. The plain lattice has 8 x 20 = 160 atoms: two bonds per atom make 320, and three per
  // atom, each shared by two, make the 240 of the hexagonal products.
  auto square = [&](const char* prefix, char sense, TwistedGridBuilder grid) {
    return ExpectedProduct{prefix + std::string("2") + sense + tail + ".hin", kSingleBonds, SquareOn(grid, 2),
                           320};
  };
  auto hexagonal = [&](const char* prefix, char sense, TwistedGridBuilder grid, Cut cut) {
    return ExpectedProduct{prefix + std::string("2") + sense + tail + "c6.hin", kAromaticBonds,
                           HexagonalOn(grid, cut, 2), 240};
  };
  // Rows with the same twist direction share their square names, so these 16 products carry only
  // 12 different names.
  return {
      square("TWH", 'S', &BuildTwistedGridHS), hexagonal("TWHH", 'S', &BuildTwistedGridHS, Cut::H),
      square("TWH", 'D', &BuildTwistedGridHD), hexagonal("TWHH", 'D', &BuildTwistedGridHD, Cut::H),
      square("TWH", 'S', &BuildTwistedGridHS), hexagonal("TWHV", 'S', &BuildTwistedGridHS, Cut::V),
      square("TWH", 'D', &BuildTwistedGridHD), hexagonal("TWHV", 'D', &BuildTwistedGridHD, Cut::V),
      square("TWV", 'S', &BuildTwistedGridVS), hexagonal("TWVH", 'S', &BuildTwistedGridVS, Cut::H),
      square("TWV", 'D', &BuildTwistedGridVD), hexagonal("TWVH", 'D', &BuildTwistedGridVD, Cut::H),
      square("TWV", 'S', &BuildTwistedGridVS), hexagonal("TWVV", 'S', &BuildTwistedGridVS, Cut::V),
      square("TWV", 'D', &BuildTwistedGridVD), hexagonal("TWVV", 'D', &BuildTwistedGridVD, Cut::V),
  };
}

class TwistedRows : public testing::ProductBatch {
 protected:
  void SetUp() override {
    ProductBatch::SetUp();
    params.TwistedFaces = 2;
    selection.twisting = {true, true, true, true};
  }
};

TEST_F(TwistedRows, AllFourTypesInWalkOrderOnEveryLayer) {
  // With two layers the second is built on the same twisted grid.
  for (int L : {1, 2}) {
    SCOPED_TRACE(L);
    RunAndCheck(L, TwistedProducts(L));
    const std::vector<std::string> expected = {
        "TWH2S820L.hin", "TWHH2S820Lc6.hin", "TWH2D820L.hin", "TWHH2D820Lc6.hin",
        "TWH2S820L.hin", "TWHV2S820Lc6.hin", "TWH2D820L.hin", "TWHV2D820Lc6.hin",
        "TWV2S820L.hin", "TWVH2S820Lc6.hin", "TWV2D820L.hin", "TWVH2D820Lc6.hin",
        "TWV2S820L.hin", "TWVV2S820Lc6.hin", "TWV2D820L.hin", "TWVV2D820Lc6.hin"};
    EXPECT_EQ(host.files, WithLayer(expected, L));
  }
  // The twisting rows ignore the tiling list, which is empty here.
  EXPECT_EQ(selection.tiling, (std::array<bool, 3>{}));
}

TEST_F(TwistedRows, CountsTheGridCannotCloseWithWriteNoneOfTheRowsFiles) {
  struct Case {
    std::int32_t n, tt;
    std::vector<std::string> files;
  };
  // With c = 8 and n = 20, a twist of 9 is too large for the H rows (9 > 8) but fits the V rows (9
  // <= 20), which leaves these eight files.
  const std::vector<std::string> v9 = {"TWV9S820L.hin",    "TWVH9S820Lc6.hin", "TWV9D820L.hin",
                                       "TWVH9D820Lc6.hin", "TWV9S820L.hin",    "TWVV9S820Lc6.hin",
                                       "TWV9D820L.hin",    "TWVV9D820Lc6.hin"};
  // L stands for the layer number. No columns: the V twist of 0 closes on an empty lattice, as the plain V
  // torus does.
  const std::vector<std::string> v0 = {"TWV0S80L.hin", "TWVH0S80Lc6.hin", "TWV0D80L.hin", "TWVH0D80Lc6.hin",
                                       "TWV0S80L.hin", "TWVV0S80Lc6.hin", "TWV0D80L.hin", "TWVV0D80Lc6.hin"};
  const Case cases[] = {
      {20, -1, {}},        {20, 9, v9},  // c + 1: only the H twist is out
      {20, 21, {}},                      // n + 1
      {20, 65536 + 2, {}},               // the count is not cut to 16 bits
      {0, 2, {}},                        // no columns for an H twist, and 2 > n for a V one
      {0, 0, v0},
  };
  for (const Case& k : cases) {
    for (int L : {1, 2}) {
      // Names pile up in host.files from one run to the next, so each case starts with a fresh
      // host.
      host = {};
      params.n = k.n;
      params.TwistedFaces = k.tt;
      params.LayerNumber = L;
      EXPECT_EQ(Run(), BatchOutcome::Completed);
      EXPECT_EQ(host.files, WithLayer(k.files, L)) << "n=" << k.n << " tt=" << k.tt << " L=" << L;
      EXPECT_TRUE(host.messages.empty());
    }
  }
  // A later batch with a count that fits writes everything again.
  host = {};
  // The last case left no columns, no twist and two layers, so all three are set back.
  params.n = kPlainN;
  params.TwistedFaces = 2;
  params.LayerNumber = 1;
  Run();
  EXPECT_EQ(host.files.size(), 16u);
}

TEST_F(TwistedRows, TheTwistedTubeComesFirstInTheHRows) {
  selection.twisting = {true, true, false, false};
  selection.tube = true;
  Run();
  ASSERT_EQ(host.files.size(), 10u);
  for (std::size_t k : {0u, 5u}) EXPECT_EQ(host.files[k].rfind("TUTWH", 0), 0u) << host.files[k];
  std::vector<std::string> torus = host.files;
  // The later tube goes first: erasing the front would move it from 5 to 4.
  torus.erase(torus.begin() + 5);
  torus.erase(torus.begin());
  EXPECT_THAT(torus, ElementsAre("TWH2S8201.hin", "TWHH2S8201c6.hin", "TWH2D8201.hin", "TWHH2D8201c6.hin",
                                 "TWH2S8201.hin", "TWHV2S8201c6.hin", "TWH2D8201.hin", "TWHV2D8201c6.hin"));
}

// A twist of 0 must make the S and D grids both equal to the plain one. Only the two rows with the
// H cut are ticked, so one hexagonal file, built with TileC6H, serves for both.
TEST_F(TwistedRows, NoTwistGivesThePlainTorusFiles) {
  params.TwistedFaces = 0;
  selection.twisting = {true, false, true, false};
  Run();
  EXPECT_THAT(host.files,
              ElementsAre("TWH0S8201.hin", "TWHH0S8201c6.hin", "TWH0D8201.hin", "TWHH0D8201c6.hin",
                          "TWV0S8201.hin", "TWVH0S8201c6.hin", "TWV0D8201.hin", "TWVH0D8201c6.hin"));
  const std::string square = PlainSquareTorusFile(false);
  const std::string hexagonal =
      ExpectedTorusFile(kPlainC, kPlainN, false, kAromaticBonds, OnPlainGrid(&TileC6H));
  for (const std::string& f : host.files)
    EXPECT_TRUE(Read(f) == (f.find("c6") == std::string::npos ? square : hexagonal)) << f;
}

}  // namespace
}  // namespace quarnel
