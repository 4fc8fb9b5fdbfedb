/*
 * Pins down the square net on a torus and its builders: EmbedTorus places the atoms and records c
 * rows and n columns, BuildIndexGrid numbers the cells from those sizes, and BuildSquareNet turns
 * the grid into bonds. They run in that order because the later ones read what the earlier ones
 * filled. The grid and bond tables skip slot 0, so k entries take k+1 slots. PlainTorus hands a
 * test all the results for one size, while the progress and limit tests call the builders
 * directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "lattice/Lattice.h"
#include "support/LatticeTestUtil.h"
#include "support/RecordingSink.h"

namespace quarnel {
namespace {

using testing::BondList;
using ::testing::ElementsAre;
using testing::GridRows;
using testing::Pairs;
using testing::PlainTorus;
using testing::RecordingSink;

TEST(IndexGrid, FourBySixClosesWithFirstRowAndColumn) {
  PlainTorus t(4, 6);
  EXPECT_EQ(t.grid.Count, 35);
  EXPECT_EQ(t.grid.Items.size(), 36u);
  // Cell (i, j) holds atom (i-1)*6 + j; row 5 repeats row 1 and column 7 repeats column 1, so a
  // step to i+1 or j+1 from the last atom lands on its neighbour across the seam without a modulo.
  EXPECT_EQ(GridRows(t.grid, 5, 7), (std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6, 1},
                                                                   {7, 8, 9, 10, 11, 12, 7},
                                                                   {13, 14, 15, 16, 17, 18, 13},
                                                                   {19, 20, 21, 22, 23, 24, 19},
                                                                   {1, 2, 3, 4, 5, 6, 1}}));
}

TEST(SquareNet, FourBySixWholeTable) {
  PlainTorus t(4, 6);
  const Pairs expected = {// horizontal, row after row
                          {1, 2},
                          {2, 3},
                          {3, 4},
                          {4, 5},
                          {5, 6},
                          {6, 1},
                          {7, 8},
                          {8, 9},
                          {9, 10},
                          {10, 11},
                          {11, 12},
                          {12, 7},
                          {13, 14},
                          {14, 15},
                          {15, 16},
                          {16, 17},
                          {17, 18},
                          {18, 13},
                          {19, 20},
                          {20, 21},
                          {21, 22},
                          {22, 23},
                          {23, 24},
                          {24, 19},
                          // vertical, column after column
                          {1, 7},
                          {7, 13},
                          {13, 19},
                          {19, 1},
                          {2, 8},
                          {8, 14},
                          {14, 20},
                          {20, 2},
                          {3, 9},
                          {9, 15},
                          {15, 21},
                          {21, 3},
                          {4, 10},
                          {10, 16},
                          {16, 22},
                          {22, 4},
                          {5, 11},
                          {11, 17},
                          {17, 23},
                          {23, 5},
                          {6, 12},
                          {12, 18},
                          {18, 24},
                          {24, 6}};
  // The order of the table matters: the tilings are tested against slots that hold the horizontals
  // first and the verticals after them. A bond across the seam keeps its direction, {6, 1} rather
  // than {1, 6}.
  EXPECT_EQ(BondList(t.bonds), expected);
  EXPECT_EQ(t.bonds.Items.size(), 49u);
}

TEST(SquareNet, OneRowBondsAtomsToThemselvesTwoRowsDoubleUp) {
  PlainTorus one(1, 3);
  // With c = 1 the closing row is the same row again, so the step down from atom 1 ends at atom 1.
  EXPECT_EQ(BondList(one.bonds), (Pairs{{1, 2}, {2, 3}, {3, 1}, {1, 1}, {2, 2}, {3, 3}}));
  PlainTorus two(2, 2);
  EXPECT_EQ(BondList(two.bonds), (Pairs{{1, 2}, {2, 1}, {3, 4}, {4, 3}, {1, 3}, {3, 1}, {2, 4}, {4, 2}}));
}

TEST(SquareNet, NoAtomsGiveAnEmptyNet) {
  for (auto [c, n] : {std::pair{0, 6}, std::pair{4, 0}, std::pair{0, 0}}) {
    PlainTorus t(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n));
    EXPECT_EQ(t.bonds.Count, 0) << c << "x" << n;
    // Points is c*n + 2 long, 26 for 24 atoms, so two slots remain when there are none.
    EXPECT_EQ(t.points.Points.size(), 2u);
  }
}

TEST(EmbedTorus, PlacesRowsOverTheTubeAndColumnsAroundTheAxis) {
  PlainTorus t(4, 6);
  auto at = [&](int k) { return t.points.Points[static_cast<std::size_t>(k)]; };
  EXPECT_EQ(t.points.c, 4);
  EXPECT_EQ(t.points.n, 6);
  EXPECT_EQ(t.points.Points.size(), 26u);
  // Radii 3 and 1 give 3 + 1 = 4 on the outer rim; atom 2 is one column on, 60 degrees round the
  // axis: 4*cos 60 = 2 and 4*sin 60 = 3.464.
  EXPECT_DOUBLE_EQ(at(1).x, 4);
  EXPECT_DOUBLE_EQ(at(1).y, 0);
  EXPECT_DOUBLE_EQ(at(1).z, 0);
  EXPECT_NEAR(at(2).x, 2, 1e-12);
  EXPECT_NEAR(at(2).y, 3.4641016151377544, 1e-12);
  // Atom 7 opens row 2, a quarter turn up the tube: x = 3 + cos 90 = 3 and z = 1. Atom 13, half a
  // turn from the start, is on the inner rim, 3 - 1 = 2.
  EXPECT_NEAR(at(7).x, 3, 1e-12);
  EXPECT_NEAR(at(7).y, 0, 1e-12);
  EXPECT_DOUBLE_EQ(at(7).z, 1);
  EXPECT_NEAR(at(13).x, 2, 1e-12);
  EXPECT_NEAR(at(13).z, 0, 1e-12);
  // Row 4 lies underneath.
  EXPECT_DOUBLE_EQ(at(19).z, -1);
  AtomPositions inner;
  NullProgressSink quiet;
  EmbedTorus(4, 6, inner, 3, 0.5, quiet);
  EXPECT_DOUBLE_EQ(inner.Points[1].x, 3.5);
  EXPECT_DOUBLE_EQ(inner.Points[7].z, 0.5);
}

TEST(EmbedTorus, AnglesAreMultipliedBeforeTheyAreDivided) {
  // Row 14 of 26 sits at tube angle (13*2pi)/26, whose sine is a tiny negative number; computed as
  // 13*(2pi/26) it would be a tiny positive one, and the file would print " 0.000000" for its height.
  AtomPositions p;
  NullProgressSink quiet;
  EmbedTorus(26, 1, p, 3, 1, quiet);
  // With n = 1 atom 14 is row 14. The sign bit is read on its own because a tolerance would accept
  // either sign.
  EXPECT_TRUE(std::signbit(p.Points[14].z));
  EXPECT_LT(std::fabs(p.Points[14].z), 1e-15);
  EXPECT_FALSE(std::signbit(p.Points[14].y));  // sin 0 of the only column
}

TEST(Progress, EachOuterLoopRunsTheGaugeUpAndTheCallEndsIdle) {
  RecordingSink sink;
  AtomPositions p;
  EmbedTorus(3, 2, p, 3, 1, sink);
  // Three rows give 1/3, 2/3 and 3/3, rounded to whole percent; the closing 0 is the reset.
  EXPECT_THAT(sink.Gauge(), ElementsAre(33, 67, 100, 0));
  EXPECT_EQ(sink.status, "Idle ...");
  EXPECT_EQ(sink.progress, 0);
  EXPECT_EQ(sink.calls.front(), "status Working ...");

  RecordingSink grid_sink;
  IndexGrid g;
  BuildIndexGrid(p, g, grid_sink);
  // rows (3), the extra row (over n = 2), the extra column (over c+1 = 4)
  EXPECT_THAT(grid_sink.Gauge(), ElementsAre(33, 67, 100, 50, 100, 25, 50, 75, 100, 0));
  RecordingSink net_sink;
  BondTable b;
  BuildSquareNet(p, g, b, net_sink);
  EXPECT_THAT(net_sink.Gauge(), ElementsAre(33, 67, 100, 50, 100, 0));
  EXPECT_EQ(net_sink.status, "Idle ...");
}

TEST(Limits, LargestLatticeFitsEveryWord) {
  PlainTorus t(180, 182);
  EXPECT_EQ(t.grid.Count, 181 * 183);
  // 2*180*182 = 65520, just under the 65535 that 16 bits hold. The last bond leaves row 180,
  // column 182, atom 179*182 + 182 = 32760, for atom 182 in row 1.
  EXPECT_EQ(t.bonds.Count, 65520);
  EXPECT_EQ(t.bonds.Items[65520], (Bond{32760, 182}));
}

TEST(Limits, BeyondTheGridLimitNothingIsWrittenOutOfBounds) {
  // 256 x 256 cells wrap the 16-bit count; the builders stay inside their arrays.
  NullProgressSink quiet;
  AtomPositions p;
  p.c = 255;
  p.n = 256;
  IndexGrid g;
  BuildIndexGrid(p, g, quiet);
  // 256*257 = 65792 wraps to 256.
  EXPECT_EQ(g.Count, static_cast<std::uint16_t>(256 * 257));
  BondTable b;
  BuildSquareNet(p, g, b, quiet);
  // The array length is worked out wider than 16 bits: 130561 slots.
  EXPECT_EQ(b.Items.size(), 2u * 255 * 256 + 1);
}

}  // namespace
}  // namespace quarnel
