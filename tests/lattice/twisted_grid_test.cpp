#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "lattice/Lattice.h"
#include "support/LatticeTestUtil.h"
#include "support/PlainLattice.h"
#include "support/RecordingSink.h"
#include "support/RingCount.h"

namespace quarnel {
namespace {

using testing::AtomDegrees;
using testing::BondList;
using testing::CountRings;
using testing::DegreeCounts;
using ::testing::ElementsAre;
using testing::GridRows;
using testing::kPlainC;
using testing::kPlainN;
using testing::Pairs;
using testing::PlainTorus;
using testing::RecordingSink;
using testing::Then;

using Rows = std::vector<std::vector<int>>;
using Builder = void (*)(const AtomPositions&, IndexGrid&, std::int32_t, ProgressSink&);

struct NamedBuilder {
  const char* name;
  Builder build;
};

const NamedBuilder kBuilders[] = {{"HS", &BuildTwistedGridHS},
                                  {"HD", &BuildTwistedGridHD},
                                  {"VS", &BuildTwistedGridVS},
                                  {"VD", &BuildTwistedGridVD}};

IndexGrid Twisted(Builder build, std::uint16_t c, std::uint16_t n, std::int32_t t) {
  IndexGrid g;
  NullProgressSink quiet;
  build(PlainTorus(c, n).points, g, t, quiet);
  return g;
}

TEST(TwistedGrid, NoTwistGivesThePlainGrid) {
  for (auto [c, n] : {std::pair{4, 6}, std::pair{5, 6}, std::pair{3, 1}, std::pair{1, 3}, std::pair{2, 2}}) {
    const auto cc = static_cast<std::uint16_t>(c);
    const auto nn = static_cast<std::uint16_t>(n);
    IndexGrid plain;
    NullProgressSink quiet;
    BuildIndexGrid(PlainTorus(cc, nn).points, plain, quiet);
    for (const NamedBuilder& b : kBuilders) {
      const IndexGrid g = Twisted(b.build, cc, nn, 0);
      EXPECT_EQ(g.Count, plain.Count) << b.name << " " << c << "x" << n;
      EXPECT_EQ(g.Items, plain.Items) << b.name << " " << c << "x" << n;
    }
  }
}

TEST(TwistedGrid, FourBySixTwistedByTwo) {
  const std::map<std::string, Rows> expected = {
      {"HS",
       {{1, 2, 3, 4, 5, 6, 1},
        {8, 9, 10, 11, 12, 7, 8},
        {15, 16, 17, 18, 13, 14, 15},
        {21, 22, 23, 24, 19, 20, 21},
        {3, 4, 5, 6, 1, 2, 3}}},
      {"HD",
       {{1, 2, 3, 4, 5, 6, 1},
        {12, 7, 8, 9, 10, 11, 12},
        {17, 18, 13, 14, 15, 16, 17},
        {23, 24, 19, 20, 21, 22, 23},
        {5, 6, 1, 2, 3, 4, 5}}},
      {"VS",
       {{1, 20, 15, 16, 17, 18, 13},
        {7, 2, 21, 22, 23, 24, 19},
        {13, 8, 3, 4, 5, 6, 1},
        {19, 14, 9, 10, 11, 12, 7},
        {1, 20, 15, 16, 17, 18, 13}}},
      {"VD",
       {{1, 8, 15, 16, 17, 18, 13},
        {7, 14, 21, 22, 23, 24, 19},
        {13, 20, 3, 4, 5, 6, 1},
        {19, 2, 9, 10, 11, 12, 7},
        {1, 8, 15, 16, 17, 18, 13}}},
  };
  for (const NamedBuilder& b : kBuilders) {
    const IndexGrid g = Twisted(b.build, 4, 6, 2);
    EXPECT_EQ(g.Count, 35) << b.name;
    EXPECT_EQ(g.Items.size(), 36u) << b.name;
    EXPECT_EQ(GridRows(g, 5, 7), expected.at(b.name)) << b.name;
  }
}

TEST(TwistedGrid, SquareNetOnTheHsGridLeansItsFirstVerticalBonds) {
  NullProgressSink quiet;
  const AtomPositions p = PlainTorus(4, 6).points;
  IndexGrid g;
  BuildTwistedGridHS(p, g, 2, quiet);
  BondTable bonds;
  BuildSquareNet(p, g, bonds, quiet);
  const Pairs expected = {{1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 1},   {8, 9},   {9, 10},
                          {10, 11}, {11, 12}, {12, 7},  {7, 8},   {15, 16}, {16, 17}, {17, 18}, {18, 13},
                          {13, 14}, {14, 15}, {21, 22}, {22, 23}, {23, 24}, {24, 19}, {19, 20}, {20, 21},
                          {1, 8},   {8, 15},  {15, 21}, {21, 3},  {2, 9},   {9, 16},  {16, 22}, {22, 4},
                          {3, 10},  {10, 17}, {17, 23}, {23, 5},  {4, 11},  {11, 18}, {18, 24}, {24, 6},
                          {5, 12},  {12, 13}, {13, 19}, {19, 1},  {6, 7},   {7, 14},  {14, 20}, {20, 2}};
  EXPECT_EQ(BondList(bonds), expected);
  std::vector<int> degree(25, 0);
  for (auto [a, b] : BondList(bonds)) ++degree[a], ++degree[b];
  for (int atom = 1; atom <= 24; ++atom) EXPECT_EQ(degree[atom], 4) << atom;
}

TEST(TwistedGrid, TwistAsLargeAsCLeansEveryStepAroundTheTube) {
  const Rows expected = {{1, 2, 3, 4, 5, 6, 1},
                         {8, 9, 10, 11, 12, 7, 8},
                         {15, 16, 17, 18, 13, 14, 15},
                         {22, 23, 24, 19, 20, 21, 22},
                         {5, 6, 1, 2, 3, 4, 5}};
  EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridHS, 4, 6, 4), 5, 7), expected);
  // Past c the rows beyond the extra one do not exist: the grid is the one of t = c, and no cell outside
  // the array is touched, however large the count.
  for (std::int32_t t : {5, 100, INT_MAX})
    EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridHS, 4, 6, t), 5, 7), expected) << t;
}

TEST(TwistedGrid, TwistLargerThanNWrapsAroundTheRow) {
  // c = 7, n = 3, t = 5: the shifts of the slanted rows run 0, 1, 2, 0, 1, 2; the rest keep 5 mod 3 = 2.
  const Rows expected = {{1, 2, 3, 1},     {5, 6, 4, 5},     {9, 7, 8, 9},     {10, 11, 12, 10},
                         {14, 15, 13, 14}, {18, 16, 17, 18}, {21, 19, 20, 21}, {3, 1, 2, 3}};
  EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridHS, 7, 3, 5), 8, 4), expected);
}

// Walks the closing line once around: from cell (1, k) along the twisted direction back to the extra
// line, and reports where the path arrives, as a position along row 1 (H) or column 1 (V).
int ArrivalAfterOneTurn(const IndexGrid& g, bool h_twist, int c, int n, int k) {
  const auto width = static_cast<std::uint16_t>(n + 1);
  auto cell = [&](int i, int j) {
    return g.Items[GridIndex(width, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j))];
  };
  const int atom = h_twist ? cell(c + 1, k) : cell(k, n + 1);
  // Atom numbers of the first row are 1..n, of the first column 1, n+1, 2n+1, ...
  return h_twist ? atom : (atom - 1) / n + 1;
}

TEST(TwistedGrid, KeepsTheInvariantsOfATwistedTorus) {
  struct Case {
    int c, n, t;
  };
  for (const Case& k : {Case{4, 6, 0}, Case{4, 6, 1}, Case{4, 6, 3}, Case{4, 6, 4}, Case{5, 6, 5},
                        Case{7, 3, 7}, Case{6, 8, 6}, Case{3, 5, 2}, Case{1, 1, 1}, Case{2, 9, 2}}) {
    for (const NamedBuilder& b : kBuilders) {
      const bool h = b.name[0] == 'H';
      const bool s = b.name[1] == 'S';
      const int c = h ? k.c : k.n;  // the V builders get the transposed sizes, so t stays within 0..n
      const int n = h ? k.n : k.c;
      const IndexGrid g = Twisted(b.build, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n), k.t);
      const Rows rows = GridRows(g, c + 1, n + 1);
      std::vector<int> seen(static_cast<std::size_t>(c * n + 1), 0);
      for (int i = 1; i <= c; ++i)
        for (int j = 1; j <= n; ++j) {
          const int atom = rows[i - 1][j - 1];
          ASSERT_GE(atom, 1);
          ASSERT_LE(atom, c * n);
          ++seen[static_cast<std::size_t>(atom)];
          // H: row i holds the atoms of row i; V: column j those of column j.
          EXPECT_EQ(h ? (atom - 1) / n + 1 : (atom - 1) % n + 1, h ? i : j);
        }
      for (int atom = 1; atom <= c * n; ++atom) EXPECT_EQ(seen[static_cast<std::size_t>(atom)], 1) << atom;
      // H: the extra column repeats column 1; V: the extra row repeats row 1.
      if (h) {
        for (int i = 1; i <= c + 1; ++i) EXPECT_EQ(rows[i - 1][n], rows[i - 1][0]) << b.name;
      } else {
        for (int j = 1; j <= n + 1; ++j) EXPECT_EQ(rows[c][j - 1], rows[0][j - 1]) << b.name;
      }
      // Once around, the path arrives t further on: towards higher columns (HS) or lower ones (HD), lower
      // rows (VS) or higher ones (VD).
      const int along = h ? n : c;
      const int shift = (s == h) ? k.t : -k.t;
      for (int pos = 1; pos <= along; ++pos) {
        const int arrived = ArrivalAfterOneTurn(g, h, c, n, pos);
        EXPECT_EQ(arrived, ((pos - 1 + shift) % along + along) % along + 1)
            << b.name << " c=" << c << " n=" << n << " t=" << k.t << " at " << pos;
      }
    }
  }
}

// C6 on a twisted grid: the bonds, the rings the drawing on the twisted grid closes, and the bonds on each
// atom.
struct HexagonalOnTwist {
  IndexGrid grid;
  BondTable h_cut;  // TileC6H
  BondTable v_cut;  // TileC6TwistVCut
  HexagonalOnTwist(std::uint16_t c, std::uint16_t n, std::int32_t t) {
    NullProgressSink quiet;
    const AtomPositions p = PlainTorus(c, n).points;
    BuildTwistedGridHS(p, grid, t, quiet);
    BuildSquareNet(p, grid, h_cut, quiet);
    Outcome flag = Outcome::TwistedGrid;
    TileC6H(p, grid, h_cut, flag, quiet);
    EXPECT_EQ(flag, Outcome::TwistedGrid);
    TileC6TwistVCut(p, grid, v_cut, t, flag, quiet);
    EXPECT_EQ(flag, Outcome::TwistedGrid);
  }
};

TEST(TwistedGrid, HexagonsOnFiveRowsTwistedByOne) {
  // c + t even: both cuts close into hexagons with an odd number of rows.
  const HexagonalOnTwist t(5, 6, 1);
  // Every other horizontal bond, staggered from row to row, then every vertical bond column after column.
  const Pairs h_cut = {{1, 2},   {3, 4},   {5, 6},   {9, 10},  {11, 12}, {7, 8},   {14, 15}, {16, 17},
                       {18, 13}, {21, 22}, {23, 24}, {19, 20}, {26, 27}, {28, 29}, {30, 25}, {1, 8},
                       {8, 14},  {14, 20}, {20, 26}, {26, 2},  {2, 9},   {9, 15},  {15, 21}, {21, 27},
                       {27, 3},  {3, 10},  {10, 16}, {16, 22}, {22, 28}, {28, 4},  {4, 11},  {11, 17},
                       {17, 23}, {23, 29}, {29, 5},  {5, 12},  {12, 18}, {18, 24}, {24, 30}, {30, 6},
                       {6, 7},   {7, 13},  {13, 19}, {19, 25}, {25, 1}};
  EXPECT_EQ(BondList(t.h_cut), h_cut);
  // Every other vertical bond, column 1 from row 2 on for the odd count, then every horizontal bond.
  const Pairs v_cut = {{8, 14},  {20, 26}, {2, 9},   {15, 21}, {27, 3},  {10, 16}, {22, 28}, {4, 11},
                       {17, 23}, {29, 5},  {12, 18}, {24, 30}, {6, 7},   {13, 19}, {25, 1},  {1, 2},
                       {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 1},   {8, 9},   {9, 10},  {10, 11},
                       {11, 12}, {12, 7},  {7, 8},   {14, 15}, {15, 16}, {16, 17}, {17, 18}, {18, 13},
                       {13, 14}, {20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 19}, {19, 20}, {26, 27},
                       {27, 28}, {28, 29}, {29, 30}, {30, 25}, {25, 26}};
  EXPECT_EQ(BondList(t.v_cut), v_cut);
  for (const BondTable* bonds : {&t.h_cut, &t.v_cut}) {
    EXPECT_EQ(DegreeCounts(*bonds, 30), (std::map<int, int>{{3, 30}}));
    const auto rings = CountRings(t.grid, 5, 6, *bonds);
    EXPECT_EQ(rings.unplaced, 0);
    EXPECT_EQ(rings.sizes, (std::map<int, int>{{6, 15}}));
  }
}

TEST(TwistedGrid, HexagonsOnFourRowsTwistedByOneBreakAlongTheSeam) {
  // c + t odd: the pattern does not close.
  const HexagonalOnTwist t(4, 6, 1);
  EXPECT_EQ(BondList(t.h_cut),
            (Pairs{{1, 2},   {3, 4},   {5, 6},   {9, 10},  {11, 12}, {7, 8},   {14, 15}, {16, 17}, {18, 13},
                   {21, 22}, {23, 24}, {19, 20}, {1, 8},   {8, 14},  {14, 20}, {20, 2},  {2, 9},   {9, 15},
                   {15, 21}, {21, 3},  {3, 10},  {10, 16}, {16, 22}, {22, 4},  {4, 11},  {11, 17}, {17, 23},
                   {23, 5},  {5, 12},  {12, 18}, {18, 24}, {24, 6},  {6, 7},   {7, 13},  {13, 19}, {19, 1}}));
  // H cut: three bonds on every atom, but 4-rings and 8-rings beside the hexagons.
  EXPECT_EQ(DegreeCounts(t.h_cut, 24), (std::map<int, int>{{3, 24}}));
  const auto h_rings = CountRings(t.grid, 4, 6, t.h_cut);
  EXPECT_EQ(h_rings.unplaced, 0);
  EXPECT_EQ(h_rings.sizes, (std::map<int, int>{{4, 3}, {6, 6}, {8, 3}}));
  EXPECT_EQ(
      BondList(t.v_cut),
      (Pairs{{8, 14},  {20, 2},  {2, 9},   {15, 21}, {10, 16}, {22, 4},  {4, 11},  {17, 23}, {12, 18},
             {24, 6},  {6, 7},   {13, 19}, {1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 1},
             {8, 9},   {9, 10},  {10, 11}, {11, 12}, {12, 7},  {7, 8},   {14, 15}, {15, 16}, {16, 17},
             {17, 18}, {18, 13}, {13, 14}, {20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 19}, {19, 20}}));
  // V cut: twelve hexagons, but atoms 1, 3, 5 keep two bonds and 2, 4, 6 get four.
  const std::vector<int> d = AtomDegrees(t.v_cut, 24);
  for (int atom : {1, 3, 5}) EXPECT_EQ(d[static_cast<std::size_t>(atom)], 2) << atom;
  for (int atom : {2, 4, 6}) EXPECT_EQ(d[static_cast<std::size_t>(atom)], 4) << atom;
  EXPECT_EQ(DegreeCounts(t.v_cut, 24), (std::map<int, int>{{2, 3}, {3, 18}, {4, 3}}));
  const auto v_rings = CountRings(t.grid, 4, 6, t.v_cut);
  EXPECT_EQ(v_rings.unplaced, 0);
  EXPECT_EQ(v_rings.sizes, (std::map<int, int>{{6, 12}}));
}

TEST(TwistedGrid, HBuildersReportOverRowsVBuildersOverColumns) {
  const AtomPositions p = PlainTorus(3, 2).points;
  // The plain grid's own report: rows (3), the extra row (over n = 2), the extra column (over c+1 = 4).
  const std::vector<int> plain = {33, 67, 100, 50, 100, 25, 50, 75, 100, 0};
  RecordingSink h;
  IndexGrid g;
  BuildTwistedGridHD(p, g, 1, h);
  // slanted rows 1..2 of 2, rows 3..4 of 4, the extra column over rows 1..4, then the gauge back at 0
  EXPECT_EQ(h.Gauge(), Then(plain, {50, 100, 75, 100, 25, 50, 75, 100, 0}));
  EXPECT_EQ(h.status, "Idle ...");
  RecordingSink v;
  BuildTwistedGridVS(p, g, 1, v);
  // slanted columns 1..2 of 2, column 3 of 3, the extra row over columns 1..3
  EXPECT_EQ(v.Gauge(), Then(plain, {50, 100, 100, 33, 67, 100, 0}));
  EXPECT_EQ(v.calls.back(), "progress 0");
  // The own part begins with "Working ..." after the plain grid has ended idle.
  const auto own = std::find(v.calls.begin() + 1, v.calls.end(), "status Working ...");
  ASSERT_NE(own, v.calls.end());
  EXPECT_EQ(*(own - 1), "progress 0");
}

TEST(TwistedGrid, CountsOutsideTheModelStayInsideTheGrid) {
  // A negative count has no slanted rows: every row keeps the shift t mod n = n - 1.
  EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridHS, 2, 3, -1), 3, 4),
            (Rows{{3, 1, 2, 3}, {6, 4, 5, 6}, {3, 1, 2, 3}}));
  EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridVD, 2, 3, -1), 3, 4),
            (Rows{{4, 5, 6, 4}, {1, 2, 3, 1}, {4, 5, 6, 4}}));
  // Past n with a V twist: the grid of t = n.
  EXPECT_EQ(GridRows(Twisted(&BuildTwistedGridVS, 4, 6, 7), 5, 7),
            GridRows(Twisted(&BuildTwistedGridVS, 4, 6, 6), 5, 7));
  for (const NamedBuilder& b : kBuilders) {
    for (std::int32_t t : {INT_MIN, -7, 0, 3, INT_MAX}) {
      // No columns for an H twist, no rows for a V twist: nothing to rotate, no remainder by zero.
      const IndexGrid h0 = Twisted(b.build, 3, 0, t);
      EXPECT_EQ(h0.Count, 4) << b.name;
      EXPECT_EQ(h0.Items, std::vector<std::uint16_t>(5, 0)) << b.name;
      const IndexGrid v0 = Twisted(b.build, 0, 4, t);
      EXPECT_EQ(v0.Count, 5) << b.name;
      EXPECT_EQ(v0.Items, std::vector<std::uint16_t>(6, 0)) << b.name;
    }
  }
}

TEST(TwistedGrid, BeyondTheGridLimitNothingIsWrittenOutOfBounds) {
  AtomPositions p;
  p.c = 255;
  p.n = 256;
  NullProgressSink quiet;
  for (const NamedBuilder& b : kBuilders) {
    IndexGrid g;
    b.build(p, g, 3, quiet);
    EXPECT_EQ(g.Items.size(), static_cast<std::size_t>(static_cast<std::uint16_t>(256 * 257)) + 1) << b.name;
  }
}

TEST(TwistFits, HNeedsColumnsAndACountUpToCVNeedsRowsAndACountUpToN) {
  EXPECT_TRUE(HTwistFits(kPlainC, kPlainN, 0));
  EXPECT_TRUE(HTwistFits(kPlainC, kPlainN, kPlainC));
  EXPECT_FALSE(HTwistFits(kPlainC, kPlainN, kPlainC + 1));
  EXPECT_FALSE(HTwistFits(kPlainC, kPlainN, -1));
  EXPECT_FALSE(HTwistFits(kPlainC, 0, 2));
  EXPECT_TRUE(HTwistFits(0, 1, 0));
  EXPECT_TRUE(VTwistFits(kPlainC, kPlainN, kPlainN));
  EXPECT_FALSE(VTwistFits(kPlainC, kPlainN, kPlainN + 1));
  EXPECT_FALSE(VTwistFits(kPlainC, kPlainN, -1));
  EXPECT_FALSE(VTwistFits(0, kPlainN, 2));
  EXPECT_TRUE(VTwistFits(1, 0, 0));
}

}  // namespace
}  // namespace quarnel
