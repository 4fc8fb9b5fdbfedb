/*
 * Runs the batch with twisting types ticked and compares its files with ones built directly from
 * the twisted grid builders. SquareOn joins such a grid with the ordinary square net,
 * TwistedProducts lists the expected files, and RunAndCheck runs and compares. The other tests
 * cover twist counts that do not fit the lattice and a twist of zero. The fixture's recorded names
 * add up over runs unless host is reset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BatchTestUtil.h"
#include "TorusFileUtil.h"

namespace quarnel {
namespace {

using testing::BatchFixture;
using ::testing::ElementsAre;
using testing::ExpectedProduct;
using testing::ExpectedTorusFile;
using testing::LayerBonds;

using TwistedGridBuilder = void (*)(const TabPunct3D&, TabIndiciPuncte&, std::int32_t, ProgressSink&);

// The twist lies entirely in the grid: every product uses the same BuildSquareNet, and the bonds
// differ only because the grid sends it to other neighbours. The builder and t are captured by
// value, so the callback can outlive this call.
LayerBonds SquareOn(TwistedGridBuilder grid, std::int32_t t) {
  return [grid, t](const TabPunct3D& layer, TabLeg& bonds) {
    NullProgressSink quiet;
    TabIndiciPuncte g;
    grid(layer, g, t, quiet);
    BuildSquareNet(layer, g, bonds, quiet);
  };
}

// The products of the four twisting rows at c = 8, n = 20, tt = 2, in walk order.
std::vector<ExpectedProduct> TwistedProducts(int L) {
  const std::string tail = "820" + std::to_string(L);
  const ExpectedProduct hs{"TWH2S" + tail + ".hin", kSingleBonds, SquareOn(&BuildTwistedGridHS, 2), 320};
  const ExpectedProduct hd{"TWH2D" + tail + ".hin", kSingleBonds, SquareOn(&BuildTwistedGridHD, 2), 320};
  const ExpectedProduct vs{"TWV2S" + tail + ".hin", kSingleBonds, SquareOn(&BuildTwistedGridVS, 2), 320};
  const ExpectedProduct vd{"TWV2D" + tail + ".hin", kSingleBonds, SquareOn(&BuildTwistedGridVD, 2), 320};
  // Eight entries for four names: each ticked type writes an S and a D file, the first two types
  // both use the H names and the last two the V names. The second pass of a pair therefore writes
  // to the same files again.
  return {hs, hd, hs, hd, vs, vd, vs, vd};
}

class TwistedRows : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    params.c = 8;
    params.n = 20;
    params.TwistedFaces = 2;
    selection.Twisting = {true, true, true, true};
  }

  void RunAndCheck(int L) {
    params.LayerNumber = L;
    ASSERT_EQ(Run(), BatchOutcome::Completed);
    testing::ExpectProductsWritten(host.files, dir, 8, 20, L != 1, TwistedProducts(L));
  }
};

TEST_F(TwistedRows, AllFourTypesInWalkOrder) {
  RunAndCheck(1);
  EXPECT_THAT(host.files, ElementsAre("TWH2S8201.hin", "TWH2D8201.hin", "TWH2S8201.hin", "TWH2D8201.hin",
                                      "TWV2S8201.hin", "TWV2D8201.hin", "TWV2S8201.hin", "TWV2D8201.hin"));
}

TEST_F(TwistedRows, WithTwoLayersTheSecondIsBuiltOnTheSameTwistedGrid) {
  RunAndCheck(2);
  EXPECT_THAT(host.files, ElementsAre("TWH2S8202.hin", "TWH2D8202.hin", "TWH2S8202.hin", "TWH2D8202.hin",
                                      "TWV2S8202.hin", "TWV2D8202.hin", "TWV2S8202.hin", "TWV2D8202.hin"));
}

// A count that does not fit is no error here: the batch still reports Completed, sends no message
// and simply leaves those files out. An H twist may not exceed c and a V twist may not exceed n,
// so with c = 8 and n = 20 a count of 9 keeps the V files alone. Cut to 16 bits, 65538 would
// become 2 and wrongly pass.
TEST_F(TwistedRows, CountsTheGridCannotCloseWithWriteNoneOfTheRowsFiles) {
  struct Case {
    std::int32_t n, tt;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {20, -1, {}},
      {20, 9, {"TWV9S8201.hin", "TWV9D8201.hin", "TWV9S8201.hin", "TWV9D8201.hin"}},  // c + 1: only H is out
      {20, 21, {}},                                                                   // n + 1
      {20, 65536 + 2, {}},  // the count is not cut to 16 bits
      {0, 2, {}},           // no columns for an H twist, and 2 > n for a V one
      // no columns: the V twist of 0 closes on an empty lattice, as the plain V torus does
      {0, 0, {"TWV0S801.hin", "TWV0D801.hin", "TWV0S801.hin", "TWV0D801.hin"}},
  };
  for (const Case& k : cases) {
    for (int L : {1, 2}) {
      host = {};
      params.n = k.n;
      params.TwistedFaces = k.tt;
      params.LayerNumber = L;
      EXPECT_EQ(Run(), BatchOutcome::Completed);
      // A copy, since the table is used for both layer numbers. The character five from the end,
      // just before ".hin", is the layer digit, so TWV9S8201.hin becomes TWV9S8202.hin.
      std::vector<std::string> expected = k.files;
      if (L == 2)
        for (std::string& f : expected) f[f.size() - 5] = '2';
      EXPECT_EQ(host.files, expected) << "n=" << k.n << " tt=" << k.tt << " L=" << L;
      EXPECT_TRUE(host.messages.empty());
    }
  }
  // A later batch with a count that fits writes everything again.
  host = {};
  params.n = 20;
  params.TwistedFaces = 2;
  params.LayerNumber = 1;
  Run();
  EXPECT_EQ(host.files.size(), 8u);
}

TEST_F(TwistedRows, NoTwistGivesThePlainTorusFiles) {
  params.TwistedFaces = 0;
  // Ticks one H type and one V type, which gives each of the four names once.
  selection.Twisting = {true, false, true, false};
  Run();
  EXPECT_THAT(host.files, ElementsAre("TWH0S8201.hin", "TWH0D8201.hin", "TWV0S8201.hin", "TWV0D8201.hin"));
  // With a count of 0 the twisted grids must equal the plain index grid, so a single expected
  // content serves for H and V, S and D alike.
  const std::string plain =
      ExpectedTorusFile(8, 20, false, kSingleBonds, [](const TabPunct3D& layer, TabLeg& b) {
        NullProgressSink quiet;
        TabIndiciPuncte g;
        BuildIndexGrid(layer, g, quiet);
        BuildSquareNet(layer, g, b, quiet);
      });
  for (const std::string& f : host.files) EXPECT_EQ(Read(f), plain) << f;
}

}  // namespace
}  // namespace quarnel
