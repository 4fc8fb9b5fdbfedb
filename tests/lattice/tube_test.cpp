#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "lattice/Tube.h"
#include "support/LatticeTestUtil.h"
#include "support/RecordingSink.h"

namespace quarnel {
namespace {

using testing::BondList;
using ::testing::ElementsAre;
using testing::GridRows;
using testing::Pairs;
using testing::RecordingSink;
using testing::Then;

// A tube with its points and grid, and, unless told otherwise, its square net.
struct Tube {
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  RecordingSink sink;
  Tube(std::uint16_t c, std::uint16_t n, bool net = true, std::int32_t r = 1, std::int32_t L = 3) {
    EmbedTube(c, n, r, L, points, sink);
    BuildTubeGrid(points, grid, sink);
    if (net) BuildTubeNet(points, grid, bonds, sink);
  }
  Outcome TileH(Outcome flag = Outcome::Ok) {
    TileTubeC6H(points, grid, bonds, flag, sink);
    return flag;
  }
  Outcome TileV(Outcome flag = Outcome::Ok) {
    TileTubeC6V(points, grid, bonds, flag, sink);
    return flag;
  }
  Outcome TwistHH(std::int32_t t, Outcome flag = Outcome::Ok) {
    TwistTubeHH(points, grid, bonds, t, flag, sink);
    return flag;
  }
  Outcome TwistHV(std::int32_t t, Outcome flag = Outcome::Ok) {
    TwistTubeHV(points, grid, bonds, t, flag, sink);
    return flag;
  }
};

Pairs Sorted(Pairs p) {
  std::sort(p.begin(), p.end());
  return p;
}

// clang-format off
// c = 4 with n = 3 and n = 4: every ring bond, ring after ring.
const Pairs kRings43 = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5},
                        {9, 10}, {10, 11}, {11, 12}, {12, 9}};
const Pairs kRings44 = Then(kRings43, {{13, 14}, {14, 15}, {15, 16}, {16, 13}});
// c = 4, n = 4: every axial bond, position after position.
const Pairs kAxial44 = {{1, 5}, {5, 9}, {9, 13}, {2, 6}, {6, 10}, {10, 14},
                        {3, 7}, {7, 11}, {11, 15}, {4, 8}, {8, 12}, {12, 16}};
// c = 4, n = 4: the ring bonds of the hexagonal V tube, each ring taking what the ring before left out.
const Pairs kC6VRings44 = {{1, 2}, {3, 4}, {6, 7}, {8, 5}, {9, 10}, {11, 12}, {14, 15}, {16, 13}};
// clang-format on

// ---- embedding, grid and net ----

TEST(TubeGrid, FourByThreeRingsCloseOnTheirFirstCell) {
  Tube t(4, 3);
  EXPECT_EQ(t.grid.Count, 15);
  EXPECT_EQ(t.grid.Items.size(), 16u);
  EXPECT_EQ(GridRows(t.grid, 3, 5),
            (std::vector<std::vector<int>>{{1, 2, 3, 4, 1}, {5, 6, 7, 8, 5}, {9, 10, 11, 12, 9}}));
}

TEST(TubeNet, FourByThreeWholeTable) {
  Tube t(4, 3);
  // Axial bonds, position after position; none below the last ring.
  EXPECT_EQ(BondList(t.bonds),
            Then(kRings43, {{1, 5}, {5, 9}, {2, 6}, {6, 10}, {3, 7}, {7, 11}, {4, 8}, {8, 12}}));
  EXPECT_EQ(t.bonds.Items.size(), 25u);
}

TEST(TubeNet, OneRingTwoPositionsAndOnePosition) {
  Tube ring(4, 1);
  EXPECT_EQ(BondList(ring.bonds), (Pairs{{1, 2}, {2, 3}, {3, 4}, {4, 1}}));
  EXPECT_EQ(ring.points.Points[4].z, 0.0);

  Tube one(1, 3);  // every ring bond joins an atom to itself
  EXPECT_EQ(BondList(one.bonds), (Pairs{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}}));
  Tube two(2, 2);  // both atoms of a ring bonded twice, once in each order
  EXPECT_EQ(BondList(two.bonds), (Pairs{{1, 2}, {2, 1}, {3, 4}, {4, 3}, {1, 3}, {2, 4}}));
}

TEST(TubeNet, NoRingsOrNoPositionsGiveNothing) {
  for (auto [c, n] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}}) {
    Tube t(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n));
    EXPECT_EQ(t.points.Points.size(), 2u) << c << "x" << n;
    EXPECT_EQ(t.bonds.Count, 0) << c << "x" << n;
    EXPECT_EQ(t.bonds.Items.size(), 1u) << c << "x" << n;
  }
}

TEST(EmbedTube, FourByThreeRingsAlongTheAxis) {
  Tube t(4, 3, true, 1, 3);
  EXPECT_EQ(t.points.c, 4);
  EXPECT_EQ(t.points.n, 3);
  ASSERT_EQ(t.points.Points.size(), 14u);
  // Every ring: positions at 0, 90, 180 and 270 degrees on the unit circle; ring j at z = j-1.
  const double xy[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 4; ++i) {
      const Point3D& p = t.points.Points[static_cast<std::size_t>((j - 1) * 4 + i)];
      EXPECT_NEAR(p.x, xy[i - 1][0], 1e-15) << j << "," << i;
      EXPECT_NEAR(p.y, xy[i - 1][1], 1e-15) << j << "," << i;
      EXPECT_EQ(p.z, j - 1.0) << j << "," << i;
    }
  }
  // Position 1 lies exactly on the x axis in every ring: the angle starts again at 0.
  EXPECT_EQ(t.points.Points[5].x, 1.0);
  EXPECT_EQ(t.points.Points[5].y, 0.0);
  EXPECT_EQ(t.points.Points[9].y, 0.0);
}

TEST(EmbedTube, RingSpacingIsLengthOverRingCountAndRadiusScales) {
  Tube t(2, 4, true, 2, 3);
  std::vector<double> z;
  for (int j = 0; j < 4; ++j) z.push_back(t.points.Points[static_cast<std::size_t>(2 * j + 1)].z);
  EXPECT_THAT(z, ElementsAre(0, 0.75, 1.5, 2.25));
  EXPECT_EQ(t.points.Points[1].x, 2.0);
  EXPECT_NEAR(t.points.Points[2].x, -2.0, 1e-15);
}

TEST(EmbedTube, AngleAndHeightAreSummedStepByStep) {
  AtomPositions p;
  NullProgressSink quiet;
  // Twelve steps of 2pi/24 overshoot pi, so position 13 lies a hair below the x axis: its height prints
  // as -0.000000. Computed as 12*2pi/24 it would lie a hair above.
  EmbedTube(24, 1, 1, 1, p, quiet);
  EXPECT_TRUE(std::signbit(p.Points[13].y));
  EXPECT_LT(std::fabs(p.Points[13].y), 1e-14);
  // Three steps of 1/10 make 0.30000000000000004, not 0.3.
  EmbedTube(1, 10, 1, 1, p, quiet);
  EXPECT_EQ(p.Points[4].z, 0.1 + 0.1 + 0.1);
  EXPECT_NE(p.Points[4].z, 0.3);
}

TEST(TubeProgress, EmbeddingRunsTheGaugeOncePerRingTheOthersPerOuterLoop) {
  RecordingSink embed;
  AtomPositions p;
  EmbedTube(3, 2, 1, 3, p, embed);
  EXPECT_EQ(embed.calls.front(), "status Working ...");
  EXPECT_THAT(embed.Gauge(), ElementsAre(33, 67, 100, 33, 67, 100, 0));
  EXPECT_EQ(embed.status, "Idle ...");
  EXPECT_EQ(embed.progress, 0);

  RecordingSink grid;
  IndexGrid g;
  BuildTubeGrid(p, g, grid);
  EXPECT_THAT(grid.Gauge(), ElementsAre(50, 100, 50, 100, 0));  // rings, then the closing column
  EXPECT_EQ(grid.status, "Idle ...");

  RecordingSink net;
  BondTable b;
  BuildTubeNet(p, g, b, net);
  EXPECT_THAT(net.Gauge(), ElementsAre(50, 100, 33, 67, 100, 0));  // rings, then positions
  EXPECT_EQ(net.status, "Idle ...");
}

// ---- hexagonal tubes and twisted tubes ----
// c = 4, n = 4: grid rows 1 2 3 4 1 / 5 6 7 8 5 / 9 10 11 12 9 / 13 14 15 16 13.

// clang-format off
// c = 4, n = 4, one twisted face.
const Pairs kTwistHH44 = {
    // twist bonds between every pair of rings
    {1, 6}, {5, 10}, {9, 14},
    // ring bonds outside the twisted part
    {2, 3}, {3, 4}, {4, 1}, {6, 7}, {7, 8}, {8, 5}, {10, 11}, {11, 12}, {12, 9}, {14, 15}, {15, 16}, {16, 13},
    // axial bonds gap after gap
    {1, 5}, {2, 6}, {4, 8}, {7, 11}, {9, 13}, {10, 14}, {12, 16}};
// c = 4, n = 4, as many twisted faces as positions.
const Pairs kTwistHHWholeRing44 = {
    // twist bonds only: no ring bond is left outside the twisted part
    {1, 6}, {2, 7}, {3, 8}, {4, 5}, {5, 10}, {6, 11}, {7, 12}, {8, 9}, {9, 14}, {10, 15}, {11, 16}, {12, 13},
    // every position of the gaps 1 and 3
    {1, 5}, {2, 6}, {3, 7}, {4, 8}, {9, 13}, {10, 14}, {11, 15}, {12, 16}};
// c = 5, n = 4, one twisted face: rows 1..5 / 6..10 / 11..15 / 16..20.
const Pairs kTwistHH54 = {
    {1, 7}, {6, 12}, {11, 17},
    {2, 3}, {3, 4}, {4, 5}, {5, 1}, {7, 8}, {8, 9}, {9, 10}, {10, 6},
    {12, 13}, {13, 14}, {14, 15}, {15, 11}, {17, 18}, {18, 19}, {19, 20}, {20, 16},
    {1, 6}, {2, 7}, {4, 9}, {8, 13}, {10, 15}, {11, 16}, {12, 17}, {14, 19}};
// clang-format on

using Pattern = std::function<Outcome(Tube&)>;

Pattern TileH() {
  return [](Tube& t) { return t.TileH(); };
}
Pattern TileV() {
  return [](Tube& t) { return t.TileV(); };
}
Pattern TwistHH(std::int32_t faces) {
  return [faces](Tube& t) { return t.TwistHH(faces); };
}
Pattern TwistHV(std::int32_t faces) {
  return [faces](Tube& t) { return t.TwistHV(faces); };
}

TEST(TubePatterns, WorkedExamplesWholeTables) {
  struct Case {
    const char* what;
    std::uint16_t c, n;
    Pattern pattern;
    Pairs bonds;
  };
  const Case cases[] = {
      {"C6V: each ring takes what the ring before left out", 4, 4, TileV(), Then(kC6VRings44, kAxial44)},
      // c = 2: ring 1 holds (1,2); ring 2 asks for (1,2) (found) and for (2,1) (not found: the closing bond
      // of ring 1 was skipped), so it takes only its closing bond (4,3).
      {"C6V: ring bonds looked up in the order written",
       2,
       4,
       TileV(),
       {{1, 2}, {4, 3}, {5, 6}, {8, 7}, {1, 3}, {3, 5}, {5, 7}, {2, 4}, {4, 6}, {6, 8}}},
      {"C6H: the turn runs on across positions", 4, 4, TileH(),
       Then(kRings44, {{1, 5}, {9, 13}, {6, 10}, {3, 7}, {11, 15}, {8, 12}})},
      {"HH, one twisted face", 4, 4, TwistHH(1), kTwistHH44},
      // Twisted faces beyond the ring act as the ring.
      {"HH, as many twisted faces as positions", 4, 4, TwistHH(4), kTwistHHWholeRing44},
      {"HH, one twisted face more", 4, 4, TwistHH(5), kTwistHHWholeRing44},
      {"HH, 40000 twisted faces", 4, 4, TwistHH(40000), kTwistHHWholeRing44},
      {"HH: odd positions are accepted", 5, 4, TwistHH(1), kTwistHH54},
      {"HV, two twisted faces", 4, 4, TwistHV(2),
       Then({{1, 6}, {2, 7}, {3, 4}, {8, 5}, {9, 14}, {10, 15}, {11, 12}, {16, 13}}, kAxial44)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Tube t(k.c, k.n);
    EXPECT_EQ(k.pattern(t), Outcome::Ok);
    EXPECT_EQ(BondList(t.bonds), k.bonds);
    EXPECT_EQ(t.bonds.Items.size(), 2u * k.c * k.n + 1);  // the net's array, kept or sized again
  }
}

TEST(TwistTubeHV, OneTwistedFaceTakesTheSameRingPositionsOnEveryRing) {
  Tube t(4, 4);
  EXPECT_EQ(t.TwistHV(1), Outcome::Ok);
  const Pairs list = BondList(t.bonds);
  EXPECT_EQ(list,
            Then({{1, 6}, {2, 3}, {4, 1}, {6, 7}, {8, 5}, {9, 14}, {10, 11}, {12, 9}, {14, 15}, {16, 13}},
                 kAxial44));
  Pairs of6;
  for (auto [a, b] : list)
    if (a == 6 || b == 6) of6.emplace_back(a, b);
  EXPECT_EQ(of6, (Pairs{{1, 6}, {6, 7}, {2, 6}, {6, 10}}));
}

TEST(TwistedTubes, NoTwistGivesThePlainTilingsBonds) {
  Tube hv(4, 4), v(4, 4), hh(4, 4), h(4, 4);
  EXPECT_EQ(hv.TwistHV(0), Outcome::Ok);
  EXPECT_EQ(v.TileV(), Outcome::Ok);
  EXPECT_EQ(BondList(hv.bonds), BondList(v.bonds));  // the same order, too
  EXPECT_EQ(hh.TwistHH(0), Outcome::Ok);
  EXPECT_EQ(h.TileH(), Outcome::Ok);
  EXPECT_NE(BondList(hh.bonds), BondList(h.bonds));  // axial bonds listed gap after gap
  EXPECT_EQ(Sorted(BondList(hh.bonds)), Sorted(BondList(h.bonds)));
}

// ---- refusals ----

TEST(TubeRefusals, OddSizesAsEachPatternTestsThem) {
  struct Case {
    std::uint16_t c, n;
    Outcome tile_h, tile_v, hh, hv_t0, hv_t1;
  };
  // Ok on entry. HV refuses an odd n only when there are twist bonds.
  for (const Case& k :
       {Case{5, 4, Outcome::OddColumns, Outcome::OddColumns, Outcome::Ok, Outcome::OddRows, Outcome::OddRows},
        Case{4, 5, Outcome::OddRows, Outcome::OddRows, Outcome::OddRows, Outcome::Ok, Outcome::OddRows},
        Case{5, 5, Outcome::OddColumns, Outcome::OddColumns, Outcome::OddRows, Outcome::OddRows,
             Outcome::OddRows},
        Case{4, 4, Outcome::Ok, Outcome::Ok, Outcome::Ok, Outcome::Ok, Outcome::Ok}}) {
    Tube t(k.c, k.n);
    EXPECT_EQ(t.TileH(), k.tile_h) << k.c << "x" << k.n;
    EXPECT_EQ(t.TileV(), k.tile_v) << k.c << "x" << k.n;
    EXPECT_EQ(t.TwistHH(1), k.hh) << k.c << "x" << k.n;
    EXPECT_EQ(t.TwistHV(0), k.hv_t0) << k.c << "x" << k.n;
    EXPECT_EQ(t.TwistHV(1), k.hv_t1) << k.c << "x" << k.n;
    EXPECT_EQ(t.TwistHV(9), k.hv_t1) << k.c << "x" << k.n;
  }
}

TEST(TubeRefusals, TilingsClearTheTableAndLeaveTheGaugeAlone) {
  Tube t(5, 4);
  t.sink.calls.clear();
  EXPECT_EQ(t.TileH(), Outcome::OddColumns);
  EXPECT_EQ(t.bonds.Count, 0);
  t.bonds.Count = 7;
  EXPECT_EQ(t.TileV(), Outcome::OddColumns);
  EXPECT_EQ(t.bonds.Count, 0);
  EXPECT_TRUE(t.sink.calls.empty());
}

TEST(TubeRefusals, TilingsInModeOneSkipTheRingCountTest) {
  Tube v(4, 5), hv(4, 5);
  EXPECT_EQ(v.TileV(Outcome::TwistedGrid), Outcome::TwistedGrid);  // left as it came in
  EXPECT_EQ(hv.TwistHV(0), Outcome::Ok);
  EXPECT_EQ(BondList(v.bonds), BondList(hv.bonds));
  EXPECT_EQ(v.bonds.Count, 10 + 16);

  Tube h(4, 3);
  EXPECT_EQ(h.TileH(Outcome::TwistedGrid), Outcome::TwistedGrid);
  // Two gaps per position: position 1 takes gap 1, position 2 gap 1 again, and so on.
  EXPECT_EQ(BondList(h.bonds), Then(kRings43, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}));
}

TEST(TubeRefusals, TwistedTubesStartFromZeroAndKeepTheTableWhenTheyRefuse) {
  Tube t(4, 4);
  const Pairs net = BondList(t.bonds);
  EXPECT_EQ(t.TwistHH(2, static_cast<Outcome>(-5)), Outcome::Ok);
  EXPECT_EQ(t.TwistHV(2, Outcome::TwistedGrid), Outcome::Ok);

  Tube odd_n(4, 5), odd_c(5, 4);
  const Pairs odd_n_net = BondList(odd_n.bonds);
  const Pairs odd_c_net = BondList(odd_c.bonds);
  EXPECT_EQ(odd_n.TwistHH(1, Outcome::TwistedGrid), Outcome::OddRows);
  EXPECT_EQ(odd_c.TwistHV(1, Outcome::TwistedGrid), Outcome::OddRows);
  EXPECT_EQ(odd_n.TwistHV(2, Outcome::TwistedGrid), Outcome::OddRows);
  EXPECT_EQ(BondList(odd_n.bonds), odd_n_net);
  EXPECT_EQ(BondList(odd_c.bonds), odd_c_net);
}

TEST(TubeRefusals, NegativeTwistedFacesAfterTheParityTest) {
  Tube t(4, 4);
  const Pairs net = BondList(t.bonds);
  for (std::int32_t tt : {-1, -40000}) {
    EXPECT_EQ(t.TwistHH(tt), Outcome::OutOfRange) << tt;
    EXPECT_EQ(t.TwistHV(tt), Outcome::OutOfRange) << tt;
    EXPECT_EQ(BondList(t.bonds), net) << tt;
  }
  Tube odd_n(4, 5), odd_c(5, 4);
  EXPECT_EQ(odd_n.TwistHH(-1), Outcome::OddRows);
  EXPECT_EQ(odd_c.TwistHV(-1), Outcome::OddRows);
  EXPECT_EQ(odd_n.TwistHV(-1), Outcome::OutOfRange);  // its own parity test is on c
}

TEST(TwistedTubes, ReportNoProgress) {
  Tube t(4, 4);
  t.sink.calls.clear();
  t.TwistHH(2);
  t.TwistHV(2);
  t.TwistHH(1, Outcome::Ok);
  EXPECT_TRUE(t.sink.calls.empty());
}

TEST(TubeProgress, TilingsFollowTheirLoops) {
  Tube v(4, 4);
  v.sink.calls.clear();
  v.TileV();
  // ring 1 after each bond taken (positions 1 and 3), then once per later ring; the axial pass is silent
  EXPECT_THAT(v.sink.Gauge(), ElementsAre(25, 75, 50, 75, 100, 0));
  EXPECT_EQ(v.sink.calls.front(), "status Working ...");
  EXPECT_EQ(v.sink.status, "Idle ...");

  Tube h(4, 2);
  h.sink.calls.clear();
  h.TileH();
  // after every ring bond, by ring; then after every axial bond taken, by position
  EXPECT_THAT(h.sink.Gauge(), ElementsAre(50, 50, 50, 50, 100, 100, 100, 100, 25, 75, 0));
  EXPECT_EQ(h.sink.status, "Idle ...");
}

// ---- sizes at and beyond the edges ----

TEST(TubePatterns, NoRingsOrNoPositionsLeaveTheTableEmpty) {
  struct Case {
    std::uint16_t c, n;
    Outcome tile;  // both tilings, Ok on entry
    Outcome hh;
  };
  for (const Case& k :
       {Case{4, 0, Outcome::Ok, Outcome::Ok}, Case{0, 4, Outcome::Ok, Outcome::Ok},
        Case{0, 0, Outcome::Ok, Outcome::Ok}, Case{0, 3, Outcome::OddRows, Outcome::OddRows}}) {
    Tube t(k.c, k.n);
    t.bonds.Count = 5;
    t.bonds.Items.assign(12, Bond{9, 9});
    EXPECT_EQ(t.TileV(), k.tile) << k.c << "x" << k.n;
    EXPECT_EQ(t.bonds.Count, 0) << k.c << "x" << k.n;
    EXPECT_EQ(t.TileH(), k.tile) << k.c << "x" << k.n;
    EXPECT_EQ(t.bonds.Count, 0) << k.c << "x" << k.n;
    t.bonds.Count = 5;
    const Outcome hh = t.TwistHH(2);
    EXPECT_EQ(hh, k.hh) << k.c << "x" << k.n;
    EXPECT_EQ(t.bonds.Count, hh == Outcome::Ok ? 0 : 5) << k.c << "x" << k.n;
    t.bonds.Count = 5;
    EXPECT_EQ(t.TwistHV(2), Outcome::Ok) << k.c << "x" << k.n;  // with c = 0, t = 2 becomes 0
    EXPECT_EQ(t.bonds.Count, 0) << k.c << "x" << k.n;
  }
}

TEST(TubePatterns, TilingsGrowAnArrayThatIsTooShortAndNeverShrinkIt) {
  Tube t(4, 4, false);
  EXPECT_EQ(t.TileH(), Outcome::Ok);
  EXPECT_EQ(t.bonds.Count, 22);
  EXPECT_EQ(t.bonds.Items.size(), 33u);
  t.bonds.Items.resize(5);
  EXPECT_EQ(t.TileV(), Outcome::Ok);
  EXPECT_EQ(BondList(t.bonds), Then(kC6VRings44, kAxial44));
  t.bonds.Items.resize(100);
  EXPECT_EQ(t.TileH(), Outcome::Ok);
  EXPECT_EQ(t.bonds.Items.size(), 100u);
  // The twisted tubes size it themselves.
  EXPECT_EQ(t.TwistHH(1), Outcome::Ok);
  EXPECT_EQ(t.bonds.Items.size(), 33u);
  t.bonds.Items.clear();
  EXPECT_EQ(t.TwistHV(1), Outcome::Ok);
  EXPECT_EQ(t.bonds.Items.size(), 33u);
}

TEST(TubePatterns, LargestTubeFitsEveryWord) {
  // c = 178, n = 184: n*c = 32752, the largest even pair within the batch's limits that halves twice.
  Tube t(178, 184);
  const int c = 178, n = 184;
  EXPECT_EQ(t.grid.Count, n * (c + 1));
  EXPECT_EQ(t.bonds.Count, 2 * n * c - c);
  EXPECT_EQ(t.bonds.Items[t.bonds.Count], (Bond{(n - 1) * c, n * c}));
  EXPECT_EQ(t.TileV(), Outcome::Ok);
  EXPECT_EQ(t.bonds.Count, n * c / 2 + c * (n - 1));
  EXPECT_EQ(t.bonds.Items[t.bonds.Count], (Bond{(n - 1) * c, n * c}));
  EXPECT_EQ(t.TileH(), Outcome::Ok);
  EXPECT_EQ(t.bonds.Count, n * c + c * (n - 1) / 2);
  // Position c's gaps take 2, 4, ..., n-2: its last bond leaves ring n-2.
  EXPECT_EQ(t.bonds.Items[t.bonds.Count], (Bond{(n - 2) * c, (n - 1) * c}));
  EXPECT_EQ(t.TwistHH(2), Outcome::Ok);
  EXPECT_EQ(t.bonds.Count,
            (n - 1) * 2 + n * (c - 2) + (n / 2) * (3 + (c - 3) / 2) + (n / 2 - 1) * ((c - 2) / 2));
  EXPECT_EQ(t.TwistHV(2), Outcome::Ok);
  EXPECT_EQ(t.bonds.Count, (n / 2) * 2 + n * (c - 2) / 2 + c * (n - 1));
}

TEST(TubePatterns, BeyondTheWordLimitsNothingIsReadOrWrittenOutOfBounds) {
  // 256 rings of 256: the grid's cell count wraps to 256 and the bond counts wrap too; every generator
  // stays inside its arrays.
  NullProgressSink quiet;
  AtomPositions p;
  EmbedTube(256, 256, 1, 3, p, quiet);
  EXPECT_EQ(p.Points.size(), 256u * 256 + 2);
  IndexGrid g;
  BuildTubeGrid(p, g, quiet);
  EXPECT_EQ(g.Count, static_cast<std::uint16_t>(256 * 257));
  BondTable b;
  BuildTubeNet(p, g, b, quiet);
  EXPECT_EQ(b.Items.size(), 2u * 256 * 256 + 1);
  Outcome flag = Outcome::Ok;
  TileTubeC6H(p, g, b, flag, quiet);
  TileTubeC6V(p, g, b, flag, quiet);
  TwistTubeHH(p, g, b, 300, flag, quiet);
  TwistTubeHV(p, g, b, 300, flag, quiet);
  EXPECT_EQ(flag, Outcome::Ok);
  EXPECT_EQ(b.Items.size(), 2u * 256 * 256 + 1);
}

}  // namespace
}  // namespace quarnel
