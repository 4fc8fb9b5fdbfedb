#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/BatchTestUtil.h"
#include "support/LatticeTestUtil.h"
#include "batch/Walk.h"
#include "output/Hin.h"

namespace quarnel {
namespace {

using testing::BatchFixture;

// A batch of the H and V rows with the three tilings ticked, c = 8, n = 20, CDiv4 = 2, NDiv4 = 5.
class TiledBatch : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    params.c = 8;
    params.n = 20;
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

using Tiling =
    std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

// One layer of c = 8, n = 20 with its grid and a table built by `tiling` straight from the generators.
struct Built : testing::PlainTorus {
  Built(double tube_radius, const Tiling& tiling) : PlainTorus(8, 20, tube_radius) {
    NullProgressSink quiet;
    Outcome f = Outcome::Ok;
    tiling(points, grid, bonds, f, quiet);
  }
};

struct TiledFile {
  std::string one_layer;  // name with L = 1; with two layers the same with 2
  Tiling tiling;
};

const std::vector<TiledFile>& TiledFiles() {
  using namespace std::placeholders;
  static const std::vector<TiledFile> files = {
      {"H8201c6.hin", &TileC6H},
      {"H8201c8.hin", &TileC8H},
      {"H8201c7g2.hin", std::bind(&TileC7H, 2, _1, _2, _3, _4, _5)},
      {"V8201c6.hin", &TileC6V},
      {"V8201c8.hin", &TileC8V},
      {"V8201c7g5.hin", std::bind(&TileC7V, 5, _1, _2, _3, _4, _5)},
  };
  return files;
}

TEST_F(TiledBatch, WritesTheEightFilesInOrderEachWithItsTiling) {
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8201.hin", "H8201c6.hin", "H8201c8.hin", "H8201c7g2.hin",
                                               "V8201.hin", "V8201c6.hin", "V8201c8.hin", "V8201c7g5.hin"}));
  EXPECT_EQ(params.G, 5);  // the last C7 step was the V row's
  const HinHeader header{"3", "1"};
  NullProgressSink quiet;
  for (const TiledFile& f : TiledFiles()) {
    const Built b(1, f.tiling);
    EXPECT_EQ(Read(f.one_layer), ComposeHinOneLayer(b.points, b.bonds, kAromaticBonds, header, quiet))
        << f.one_layer;
  }
}

TEST_F(TiledBatch, TwoLayersGiveTheSameNamesWithTwoAndBothLayersTiled) {
  params.LayerNumber = 2;
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8202.hin", "H8202c6.hin", "H8202c8.hin", "H8202c7g2.hin",
                                               "V8202.hin", "V8202c6.hin", "V8202c8.hin", "V8202c7g5.hin"}));
  const HinHeader header{"3", "1"};
  NullProgressSink quiet;
  for (const TiledFile& f : TiledFiles()) {
    std::string name = f.one_layer;
    name[4] = '2';
    const Built outer(1, f.tiling);
    const Built inner(0.5, f.tiling);
    EXPECT_EQ(Read(name),
              ComposeHinTwoLayers(outer.points, outer.bonds, inner.points, inner.bonds, header, quiet))
        << name;
  }
}

TEST_F(TiledBatch, ARefusedProductStopsNeitherItsRowNorTheNextBatch) {
  params.CDiv4 = 3;  // 12 rows of bands do not fit in 8
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8201.hin", "H8201c6.hin", "H8201c8.hin", "V8201.hin",
                                               "V8201c6.hin", "V8201c8.hin", "V8201c7g5.hin"}));
  params.c = 7;  // odd: only the untiled toruses
  EXPECT_EQ(Files(), (std::vector<std::string>{"H7201.hin", "V7201.hin"}));
  EXPECT_TRUE(Refused(flag));
  params.c = 8;
  params.n = 21;  // odd n
  EXPECT_EQ(Files(), (std::vector<std::string>{"H8211.hin", "V8211.hin"}));
  EXPECT_EQ(flag, Outcome::OddColumns);
  // Flag is left negative from the last batch; every step sets it again.
  params.n = 20;
  params.CDiv4 = 2;
  EXPECT_EQ(Files().size(), 8u);
}

TEST_F(TiledBatch, NoAtomsGiveTiledFilesWithNothingButHeaderAndEnd) {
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

TEST_F(TiledBatch, TheC6StepLeavesFlagToTheHexagonalTubeStepBeforeIt) {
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
