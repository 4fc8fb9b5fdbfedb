// The H and V rows: the untiled torus, and the torus tiled with hexagons (C6), 4-rings and 8-rings (C8)
// or bands of 5-rings and 7-rings (C7).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "batch/Walk.h"
#include "output/Hin.h"
#include "support/PlainLattice.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using ::testing::ElementsAre;
using testing::ExpectedProduct;
using ::testing::HasSubstr;
using testing::kPlainC;
using testing::kPlainN;
using testing::kPlainSizes;
using testing::OnPlainGrid;
using testing::PlainSquareTorusFile;
using testing::SquareNetBonds;
using testing::WithLayer;

using TorusRows = testing::BatchFixture;

TEST_F(TorusRows, UntiledHAndVToruses) {
  selection.torus[kTorusH] = selection.torus[kTorusV] = true;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_THAT(host.files, ElementsAre("H8201.hin", "V8201.hin"));
  EXPECT_THAT(FilesOnDisk(), ElementsAre("H8201.hin", "V8201.hin"));
  const std::string expected = PlainSquareTorusFile(false);
  EXPECT_EQ(Read("H8201.hin"), expected);
  EXPECT_EQ(Read("V8201.hin"), expected);
  EXPECT_EQ(ws.FileName, "V8201.hin");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.results_opened, 0);
}

TEST_F(TorusRows, TwoLayersUseHalfTheTubeRadiusInside) {
  selection.torus[kTorusH] = true;
  params.LayerNumber = 2;
  params.TubeRadiusText = "1 ";  // the header shows the text as typed
  Run();
  EXPECT_THAT(host.files, ElementsAre("H8202.hin"));
  const std::string text = Read("H8202.hin");
  EXPECT_EQ(text, PlainSquareTorusFile(true, {"3", "1 "}));
  // The inner layer's first atom sits at R + r/2 and links back to atom 1 last.
  EXPECT_THAT(
      text,
      HasSubstr("\r\natom 1 - C CT - 0  4.000000  0.000000  0.000000  5 2 s 20 s 21 s 141 s 161 s \r\n"));
  EXPECT_THAT(
      text,
      HasSubstr("\r\natom 161 - C CT - 0  3.500000  0.000000  0.000000  5 162 s 180 s 181 s 301 s 1 s \r\n"));
}

TEST_F(TorusRows, LayerNumberOtherThanOneMeansTwoLayersAndNamesItsLowWord) {
  selection.torus[kTorusV] = true;
  params.LayerNumber = 0;
  Run();
  params.LayerNumber = 65536 + 7;
  Run();
  EXPECT_THAT(host.files, ElementsAre("V8200.hin", "V8207.hin"));
  EXPECT_EQ(Read("V8200.hin"), PlainSquareTorusFile(true));
}

TEST_F(TorusRows, SizesAreTakenAsTheirLow16Bits) {
  selection.torus[kTorusH] = true;
  params.c = kPlainC + 65536;
  params.n = kPlainN - 65536;
  Run();
  EXPECT_THAT(host.files, ElementsAre("H8201.hin"));
  EXPECT_EQ(Read("H8201.hin"), PlainSquareTorusFile(false));
}

// A batch of the H and V rows with the three tilings ticked on the plain lattice, CDiv4 = 2, NDiv4 = 5.
class TiledTorusRows : public testing::ProductBatch {
 protected:
  void SetUp() override {
    ProductBatch::SetUp();
    params.CDiv4 = 2;
    params.NDiv4 = 5;
    selection.torus[kTorusH] = true;
    selection.torus[kTorusV] = true;
    selection.tiling = {true, true, true};
  }

  // The files one batch writes, in order.
  std::vector<std::string> Files() {
    host.files.clear();
    EXPECT_EQ(Run(), BatchOutcome::Completed);
    EXPECT_TRUE(host.messages.empty());
    return host.files;
  }
};

// The products of the tiled H and V rows with the fixture's band counts, for a layer number L, in walk
// order.
std::vector<ExpectedProduct> TiledProducts(int L) {
  using namespace std::placeholders;
  const std::string sizes = kPlainSizes + std::to_string(L);
  return {
      {"H" + sizes + ".hin", kSingleBonds, SquareNetBonds(), 320},
      {"H" + sizes + "c6.hin", kAromaticBonds, OnPlainGrid(&TileC6H), 240},
      {"H" + sizes + "c8.hin", kAromaticBonds, OnPlainGrid(&TileC8H), 240},
      {"H" + sizes + "c7g2.hin", kAromaticBonds, OnPlainGrid(std::bind(&TileC7H, 2, _1, _2, _3, _4, _5)),
       240},
      {"V" + sizes + ".hin", kSingleBonds, SquareNetBonds(), 320},
      {"V" + sizes + "c6.hin", kAromaticBonds, OnPlainGrid(&TileC6V), 240},
      {"V" + sizes + "c8.hin", kAromaticBonds, OnPlainGrid(&TileC8V), 240},
      {"V" + sizes + "c7g5.hin", kAromaticBonds, OnPlainGrid(std::bind(&TileC7V, 5, _1, _2, _3, _4, _5)),
       240},
  };
}

TEST_F(TiledTorusRows, WritesTheEightFilesInOrderEachWithItsTilingOnEveryLayer) {
  // With two layers the names carry 2, and both layers are tiled.
  for (int L : {1, 2}) {
    SCOPED_TRACE(L);
    RunAndCheck(L, TiledProducts(L));
    EXPECT_EQ(host.files, WithLayer({"H820L.hin", "H820Lc6.hin", "H820Lc8.hin", "H820Lc7g2.hin", "V820L.hin",
                                     "V820Lc6.hin", "V820Lc8.hin", "V820Lc7g5.hin"},
                                    L));
    EXPECT_EQ(params.G, 5);  // the last C7 step was the V row's
  }
}

TEST_F(TiledTorusRows, ARefusedProductStopsNeitherItsRowNorTheNextBatch) {
  params.CDiv4 = 3;  // 12 rows of bands do not fit in 8
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8201.hin", "H8201c6.hin", "H8201c8.hin", "V8201.hin",
                                               "V8201c6.hin", "V8201c8.hin", "V8201c7g5.hin"}));
  params.c = 7;  // odd: only the untiled toruses
  EXPECT_EQ(Files(), (std::vector<std::string>{"H7201.hin", "V7201.hin"}));
  EXPECT_TRUE(Refused(flag));
  params.c = kPlainC;
  params.n = 21;  // odd n
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8211.hin", "V8211.hin"}));
  EXPECT_EQ(flag, Outcome::OddColumns);
  // Flag is left negative from the last batch; every step sets it again.
  params.n = kPlainN;
  params.CDiv4 = 2;
  EXPECT_EQ(Files().size(), 8u);
}

TEST_F(TiledTorusRows, NoAtomsGiveTiledFilesWithNothingButHeaderAndEnd) {
  params.c = 0;
  params.n = 6;
  params.CDiv4 = 0;
  params.NDiv4 = 1;
  flag = Outcome::TwistedGrid;
  EXPECT_EQ(Files(), (std::vector<std::string>{"H061.hin", "H061c6.hin", "H061c8.hin", "H061c7g0.hin",
                                               "V061.hin", "V061c6.hin", "V061c8.hin", "V061c7g1.hin"}));
  NullProgressSink quiet;
  const std::string empty =
      ComposeHinOneLayer(AtomPositions{}, BondTable{}, kAromaticBonds, HinHeader{"3", "1"}, quiet);
  EXPECT_THAT(empty, ::testing::EndsWith("mol 1\r\nendmol 1\r\n"));
  for (const char* name :
       {"H061c6.hin", "H061c8.hin", "H061c7g0.hin", "V061c6.hin", "V061c8.hin", "V061c7g1.hin"})
    EXPECT_EQ(Read(name), empty) << name;
  EXPECT_EQ(flag, Outcome::Ok);
}

TEST_F(TiledTorusRows, TheC6StepLeavesFlagToTheHexagonalTubeStepBeforeIt) {
  NullProgressSink quiet;
  BatchContext ctx(params, selection, ws, flag, quiet, host, dir.string());
  StepById("H2").run(ctx);
  // The tube step failed (Flag -1) and said it set Flag: no C6 torus, and the mark is used up.
  ctx.outcome = Outcome::OddRows;
  ctx.outcome_set_by_tube_c6 = true;
  StepById("H4").run(ctx);
  EXPECT_EQ(host.files, (std::vector<std::string>{"H8201.hin"}));
  EXPECT_FALSE(ctx.outcome_set_by_tube_c6);
  EXPECT_EQ(ctx.outcome, Outcome::OddRows);
  // Without the mark the step sets Flag to 0 itself.
  StepById("H4").run(ctx);
  EXPECT_EQ(host.files, (std::vector<std::string>{"H8201.hin", "H8201c6.hin"}));
  EXPECT_EQ(ctx.outcome, Outcome::Ok);
  // The V row the same way; the tube step that succeeded left Flag 0.
  StepById("V2").run(ctx);
  ctx.outcome_set_by_tube_c6 = true;
  StepById("V4").run(ctx);
  EXPECT_EQ(host.files.back(), "V8201c6.hin");
  EXPECT_FALSE(ctx.outcome_set_by_tube_c6);
  // The other tilings always set Flag to 0.
  ctx.outcome = Outcome::OddRows;
  StepById("H5").run(ctx);
  EXPECT_EQ(host.files.back(), "H8201c8.hin");
}

}  // namespace
}  // namespace quarnel
