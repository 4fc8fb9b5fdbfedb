#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "lattice/Lattice.h"
#include "support/LatticeTestUtil.h"
#include "support/RecordingSink.h"
#include "support/RingCount.h"

namespace quarnel {
namespace {

using testing::AtomDegrees;
using testing::BondList;
using testing::CountRings;
using testing::DegreeCounts;
using ::testing::ElementsAre;
using testing::Pairs;
using testing::PlainTorus;
using testing::RecordingSink;
using testing::Table;
using testing::Then;

using Tiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, std::uint8_t,
                        ProgressSink&);
using NetBuilder = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&);

BondTable Net(NetBuilder build, std::uint16_t c, std::uint16_t n, Outcome& flag) {
  PlainTorus p(c, n);
  BondTable bonds;
  NullProgressSink quiet;
  build(p.points, p.grid, bonds, flag, quiet);
  return bonds;
}

BondTable Tiled(Tiling tile, std::uint16_t c, std::uint16_t n, std::uint8_t i, Outcome& flag) {
  PlainTorus p(c, n);
  BondTable bonds;
  NullProgressSink quiet;
  tile(p.points, p.grid, bonds, flag, i, quiet);
  return bonds;
}

// The rings of a table drawn on the plain c x n grid; every bond must join neighbouring cells.
std::map<int, int> Rings(std::uint16_t c, std::uint16_t n, const BondTable& bonds) {
  PlainTorus p(c, n);
  const auto r = CountRings(p.grid, c, n, bonds);
  EXPECT_EQ(r.unplaced, 0);
  EXPECT_EQ(r.EulerCharacteristic(), 0);
  return r.sizes;
}

TEST(RotatedNet, FourByFourWholeTables) {
  const struct {
    const char* name;
    NetBuilder build;
    Pairs bonds;
  } cases[] = {
      {"RH", &BuildRotatedNetRH, {{1, 6},  {2, 7},   {3, 8},   {4, 5},   {5, 12},  {6, 9},   {7, 10},
                                  {8, 11}, {9, 14},  {10, 15}, {11, 16}, {12, 13}, {13, 4},  {14, 1},
                                  {15, 2}, {16, 3},  {1, 5},   {5, 9},   {9, 13},  {13, 1},  {2, 6},
                                  {6, 10}, {10, 14}, {14, 2},  {3, 7},   {7, 11},  {11, 15}, {15, 3},
                                  {4, 8},  {8, 12},  {12, 16}, {16, 4}}},
      {"RV", &BuildRotatedNetRV, {{1, 6},   {2, 15},  {3, 8},   {4, 13},  {5, 10},  {6, 3},   {7, 12},
                                  {8, 1},   {9, 14},  {10, 7},  {11, 16}, {12, 5},  {13, 2},  {14, 11},
                                  {15, 4},  {16, 9},  {1, 2},   {2, 3},   {3, 4},   {4, 1},   {5, 6},
                                  {6, 7},   {7, 8},   {8, 5},   {9, 10},  {10, 11}, {11, 12}, {12, 9},
                                  {13, 14}, {14, 15}, {15, 16}, {16, 13}}},
  };
  for (const auto& k : cases) {
    Outcome flag = Outcome::Ok;
    const BondTable net = Net(k.build, 4, 4, flag);
    EXPECT_EQ(BondList(net), k.bonds) << k.name;
    EXPECT_EQ(net.Items.size(), 33u) << k.name;
    EXPECT_EQ(flag, Outcome::Ok) << k.name;
  }
}

TEST(RotatedNet, EightByEightHasFourBondsOnEveryAtomAndNoPairTwice) {
  for (NetBuilder build : {&BuildRotatedNetRH, &BuildRotatedNetRV}) {
    Outcome flag = Outcome::Ok;
    const BondTable net = Net(build, 8, 8, flag);
    EXPECT_EQ(net.Count, 128);
    EXPECT_EQ(DegreeCounts(net, 64), (std::map<int, int>{{4, 64}}));
    EXPECT_EQ(Rings(8, 8, net), (std::map<int, int>{{4, 64}}));
    std::set<std::pair<int, int>> pairs;
    for (auto [a, b] : BondList(net)) pairs.insert({std::min(a, b), std::max(a, b)});
    EXPECT_EQ(pairs.size(), 128u);
  }
}

TEST(RotatedNet, TwoLinesListEveryPairTwice) {
  Outcome flag = Outcome::Ok;
  // RH with two rows: the diagonals and vertical bonds from row 2 come back to row 1.
  EXPECT_EQ(BondList(Net(&BuildRotatedNetRH, 2, 4, flag)), (Pairs{{1, 6},
                                                                  {2, 7},
                                                                  {3, 8},
                                                                  {4, 5},
                                                                  {5, 4},
                                                                  {6, 1},
                                                                  {7, 2},
                                                                  {8, 3},
                                                                  {1, 5},
                                                                  {5, 1},
                                                                  {2, 6},
                                                                  {6, 2},
                                                                  {3, 7},
                                                                  {7, 3},
                                                                  {4, 8},
                                                                  {8, 4}}));
  // RV with two columns: likewise from column 2 back to column 1.
  EXPECT_EQ(BondList(Net(&BuildRotatedNetRV, 4, 2, flag)), (Pairs{{1, 4},
                                                                  {2, 7},
                                                                  {3, 6},
                                                                  {4, 1},
                                                                  {5, 8},
                                                                  {6, 3},
                                                                  {7, 2},
                                                                  {8, 5},
                                                                  {1, 2},
                                                                  {2, 1},
                                                                  {3, 4},
                                                                  {4, 3},
                                                                  {5, 6},
                                                                  {6, 5},
                                                                  {7, 8},
                                                                  {8, 7}}));
  EXPECT_EQ(flag, Outcome::Ok);
}

TEST(RotatedNet, RefusesOddNFirstThenOddCAndTouchesNothingElse) {
  struct Case {
    std::uint16_t c, n;
    Outcome flag;
  };
  for (NetBuilder build : {&BuildRotatedNetRH, &BuildRotatedNetRV}) {
    for (const Case& k :
         {Case{4, 5, Outcome::OddColumns}, Case{3, 5, Outcome::OddColumns}, Case{0, 1, Outcome::OddColumns},
          Case{3, 4, Outcome::OddRows}, Case{5, 0, Outcome::OddRows}}) {
      PlainTorus p(k.c, k.n);
      BondTable bonds = Table({{7, 7}, {8, 8}});
      RecordingSink sink;
      Outcome flag = Outcome::Ok;
      build(p.points, p.grid, bonds, flag, sink);
      EXPECT_EQ(flag, k.flag) << k.c << "x" << k.n;
      EXPECT_EQ(bonds.Count, 0);
      EXPECT_EQ(bonds.Items.size(), 3u);
      EXPECT_EQ(bonds.Items[2], (Bond{8, 8}));
      EXPECT_TRUE(sink.calls.empty());
    }
  }
  // Flag is not read: any incoming value is kept on success.
  Outcome flag = Outcome::OutOfRange;
  EXPECT_EQ(Net(&BuildRotatedNetRV, 4, 4, flag).Count, 32);
  EXPECT_EQ(flag, Outcome::OutOfRange);
  flag = Outcome::Ok;
  EXPECT_EQ(Net(&BuildRotatedNetRH, 0, 4, flag).Count, 0);
  EXPECT_EQ(flag, Outcome::Ok);
}

TEST(RotatedNet, ReportsDiagonalsThenItsSecondFamily) {
  PlainTorus p(2, 4);
  BondTable bonds;
  Outcome flag = Outcome::Ok;
  RecordingSink rh;
  BuildRotatedNetRH(p.points, p.grid, bonds, flag, rh);
  EXPECT_EQ(rh.Gauge(), (std::vector<int>{50, 100, 25, 50, 75, 100, 0}));  // rows, then columns
  RecordingSink rv;
  BuildRotatedNetRV(p.points, p.grid, bonds, flag, rv);
  EXPECT_EQ(rv.Gauge(), (std::vector<int>{50, 100, 50, 100, 0}));  // rows, then rows again
  EXPECT_EQ(rv.calls.front(), "status Working ...");
  EXPECT_EQ(rv.status, "Idle ...");
}

TEST(FindBondEither, FirstPositionInEitherOrder) {
  BondTable t = Table({{1, 2}, {2, 3}, {7, 1}, {3, 8}, {3, 7}, {8, 7}, {5, 4}, {4, 5}});
  EXPECT_EQ(FindBondEither(t, 3, 7), 5);
  EXPECT_EQ(FindBondEither(t, 7, 3), 5);
  EXPECT_EQ(FindBondEither(t, 3, 9), 0);
  EXPECT_EQ(FindBondEither(t, 4, 5), 7);
  t.Items[5] = Bond{};
  EXPECT_EQ(FindBondEither(t, 3, 7), 0);
  EXPECT_EQ(FindBondEither(t, 7, 3), 0);
  EXPECT_EQ(FindBondEither(t, 0, 0), 0);  // a cleared entry never matches
  t.Items[7] = Bond{};
  EXPECT_EQ(FindBondEither(t, 5, 4), 8);
  // Only entries 1..Count count, and never past the array.
  t.Count = 7;
  EXPECT_EQ(FindBondEither(t, 4, 5), 0);
  t.Count = 60000;
  EXPECT_EQ(FindBondEither(t, 4, 5), 8);
  EXPECT_EQ(FindBondEither(BondTable{}, 1, 2), 0);
}

TEST(BondPairIndex, AnswersAsFindBondEitherWhileEntriesAreCleared) {
  Outcome flag = Outcome::Ok;
  for (BondTable net : {Net(&BuildRotatedNetRH, 4, 4, flag), Net(&BuildRotatedNetRV, 4, 2, flag),
                        Table({{3, 4}, {0, 0}, {4, 3}, {0, 5}, {3, 4}, {5, 0}})}) {
    BondPairIndex index(net);
    auto same = [&](const char* when) {
      for (std::uint16_t a = 0; a <= 17; ++a)
        for (std::uint16_t b = 0; b <= 17; ++b)
          ASSERT_EQ(index.Find(net, a, b), FindBondEither(net, a, b)) << when << " " << a << "-" << b;
    };
    same("before");
    // Clear entries in a scattered order, first copies and later ones alike.
    for (std::size_t step = 0, p = 1; step < net.Count; ++step, p = (p * 7 + 3) % net.Count + 1) {
      net.Items[p] = Bond{};
      same("after a clearing");
    }
  }
}

TEST(CompactBonds, DropsClearedEntriesAndKeepsTheOrder) {
  const BondTable source = Table({{1, 6}, {0, 0}, {2, 7}});
  BondTable target = Table({{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}});
  CompactBonds(source, target);
  EXPECT_EQ(BondList(target), (Pairs{{1, 6}, {2, 7}}));
  EXPECT_EQ(target.Items.size(), 4u);
  EXPECT_EQ(BondList(source), (Pairs{{1, 6}, {0, 0}, {2, 7}}));
  // An entry with one atom 0 goes as well; entries beyond Count are not looked at.
  BondTable partly = Table({{0, 3}, {4, 0}, {5, 6}, {7, 8}});
  partly.Count = 3;
  CompactBonds(partly, target);
  EXPECT_EQ(BondList(target), (Pairs{{5, 6}}));
  EXPECT_EQ(target.Items.size(), 4u);
  // A table compacted into itself.
  BondTable self = Table({{0, 0}, {1, 2}, {0, 0}, {3, 4}});
  CompactBonds(self, self);
  EXPECT_EQ(BondList(self), (Pairs{{1, 2}, {3, 4}}));
  CompactBonds(BondTable{}, target);
  EXPECT_EQ(target.Count, 0);
  EXPECT_EQ(target.Items.size(), 1u);
}

TEST(TileRotatedC6RH, FourByFourEveryVariant) {
  const Pairs diagonals = {{1, 6},  {2, 7},   {3, 8},   {4, 5},   {5, 12}, {6, 9},  {7, 10}, {8, 11},
                           {9, 14}, {10, 15}, {11, 16}, {12, 13}, {13, 4}, {14, 1}, {15, 2}, {16, 3}};
  const Pairs verticals = {{1, 5}, {5, 9},  {9, 13},  {13, 1}, {2, 6}, {6, 10}, {10, 14}, {14, 2},
                           {3, 7}, {7, 11}, {11, 15}, {15, 3}, {4, 8}, {8, 12}, {12, 16}, {16, 4}};
  const std::map<int, Pairs> expected = {
      {1, Then(diagonals, {{5, 9}, {13, 1}, {6, 10}, {14, 2}, {7, 11}, {15, 3}, {8, 12}, {16, 4}})},
      {2, Then(diagonals, {{1, 5}, {9, 13}, {2, 6}, {10, 14}, {3, 7}, {11, 15}, {4, 8}, {12, 16}})},
      {3, Then({{1, 6}, {2, 7}, {3, 8}, {4, 5}, {9, 14}, {10, 15}, {11, 16}, {12, 13}}, verticals)},
      {4, Then({{5, 12}, {6, 9}, {7, 10}, {8, 11}, {13, 4}, {14, 1}, {15, 2}, {16, 3}}, verticals)},
  };
  for (const auto& [i, bonds] : expected) {
    Outcome flag = Outcome::Ok;
    const BondTable t = Tiled(&TileRotatedC6RH, 4, 4, static_cast<std::uint8_t>(i), flag);
    EXPECT_EQ(BondList(t), bonds) << "i=" << i;
    EXPECT_EQ(t.Items.size(), 33u);
    EXPECT_EQ(flag, Outcome::Ok);
    EXPECT_EQ(DegreeCounts(t, 16), (std::map<int, int>{{3, 16}})) << "i=" << i;
    EXPECT_EQ(Rings(4, 4, t), (std::map<int, int>{{6, 8}})) << "i=" << i;
  }
}

TEST(TileRotatedC6RV, FourByFourFirstVariant) {
  Outcome flag = Outcome::Ok;
  const BondTable t = Tiled(&TileRotatedC6RV, 4, 4, 1, flag);
  EXPECT_EQ(BondList(t),
            (Pairs{{1, 6},  {3, 8},   {5, 10},  {7, 12}, {9, 14},  {11, 16}, {13, 2},  {15, 4},
                   {1, 2},  {2, 3},   {3, 4},   {4, 1},  {5, 6},   {6, 7},   {7, 8},   {8, 5},
                   {9, 10}, {10, 11}, {11, 12}, {12, 9}, {13, 14}, {14, 15}, {15, 16}, {16, 13}}));
  EXPECT_EQ(t.Items.size(), 33u);
  EXPECT_EQ(flag, Outcome::Ok);
}

// Atom of row r, column m, rows and columns counted cyclically (row c+1 is row 1, column 0 is column n).
int At(int r, int m, int c, int n) { return (((r - 1) % c + c) % c) * n + ((m - 1) % n + n) % n + 1; }

// The other end of a bond kind at the atom of (row, column) = (r, m) of an even RH row, or at (r, m) of an
// even RV column: "UV" upper vertical, "LV" lower vertical, "LD" lower diagonal, "UD" upper diagonal; "ND"
// next-column diagonal, "NH" next-column horizontal, "PH" previous-column horizontal, "PD" previous-column
// diagonal.
int OtherEnd(const std::string& kind, int r, int m, int c, int n) {
  if (kind == "UV") return At(r - 1, m, c, n);
  if (kind == "LV") return At(r + 1, m, c, n);
  if (kind == "LD") return At(r + 1, m - 1, c, n);
  if (kind == "UD") return At(r - 1, m - 1, c, n);
  if (kind == "ND") return At(r - 1, m + 1, c, n);
  if (kind == "NH") return At(r, m + 1, c, n);
  if (kind == "PH") return At(r, m - 1, c, n);
  if (kind == "PD") return At(r - 1, m - 1, c, n);
  ADD_FAILURE() << kind;
  return 0;
}

// The net without the bonds named by `kind_at` at the atoms of the even lines, in the net's order; for
// lattices where the net lists no pair twice.
Pairs NetWithout(const BondTable& net, bool rh, int c, int n,
                 const std::function<std::string(int, int)>& kind_at) {
  std::set<std::pair<int, int>> gone;
  for (int r = 1; r <= c; ++r)
    for (int m = 1; m <= n; ++m) {
      if ((rh ? r : m) % 2 != 0) continue;
      const int a = At(r, m, c, n);
      const int b = OtherEnd(kind_at(r, m), r, m, c, n);
      gone.insert({std::min(a, b), std::max(a, b)});
    }
  Pairs out;
  for (auto [a, b] : BondList(net))
    if (!gone.count({std::min(a, b), std::max(a, b)})) out.emplace_back(a, b);
  return out;
}

TEST(TileRotated, C6VariantsDeleteOneKindAtEveryAtomOfTheEvenLines) {
  const char* const rh_kinds[] = {"UV", "LV", "LD", "UD"};
  const char* const rv_kinds[] = {"ND", "NH", "PH", "PD"};
  for (auto [c, n] : {std::pair{6, 8}, std::pair{4, 10}, std::pair{8, 4}}) {
    Outcome flag = Outcome::Ok;
    const BondTable rh_net =
        Net(&BuildRotatedNetRH, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n), flag);
    const BondTable rv_net =
        Net(&BuildRotatedNetRV, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n), flag);
    for (int i = 1; i <= 4; ++i) {
      const auto cc = static_cast<std::uint16_t>(c);
      const auto nn = static_cast<std::uint16_t>(n);
      const BondTable rh = Tiled(&TileRotatedC6RH, cc, nn, static_cast<std::uint8_t>(i), flag);
      EXPECT_EQ(BondList(rh), NetWithout(rh_net, true, c, n, [&](int, int) { return rh_kinds[i - 1]; }))
          << c << "x" << n << " i=" << i;
      const BondTable rv = Tiled(&TileRotatedC6RV, cc, nn, static_cast<std::uint8_t>(i), flag);
      EXPECT_EQ(BondList(rv), NetWithout(rv_net, false, c, n, [&](int, int) { return rv_kinds[i - 1]; }))
          << c << "x" << n << " i=" << i;
      EXPECT_EQ(rh.Count, 3 * n * c / 2);
      EXPECT_EQ(DegreeCounts(rh, n * c), (std::map<int, int>{{3, n * c}}));
      EXPECT_EQ(DegreeCounts(rv, n * c), (std::map<int, int>{{3, n * c}}));
      EXPECT_EQ(Rings(cc, nn, rh), (std::map<int, int>{{6, n * c / 2}}));
      EXPECT_EQ(Rings(cc, nn, rv), (std::map<int, int>{{6, n * c / 2}}));
    }
  }
}

// The C8 deletion patterns, by the number of the even line modulo 8 (2, 4, 6, 0) and the position along it
// modulo 4 (1, 2, 3, 0).
const std::map<std::string, std::vector<std::vector<std::string>>> kC8Patterns = {
    {"RH1",
     {{"UV", "UV", "LD", "LD"},
      {"UV", "LD", "LD", "UV"},
      {"LD", "LD", "UV", "UV"},
      {"LD", "UV", "UV", "LD"}}},
    {"RH2",
     {{"UD", "UD", "LV", "LV"},
      {"LV", "UD", "UD", "LV"},
      {"LV", "LV", "UD", "UD"},
      {"UD", "LV", "LV", "UD"}}},
    {"RV1",
     {{"ND", "ND", "PH", "PH"},
      {"ND", "PH", "PH", "ND"},
      {"PH", "PH", "ND", "ND"},
      {"PH", "ND", "ND", "PH"}}},
    {"RV2",
     {{"PD", "PD", "NH", "NH"},
      {"NH", "PD", "PD", "NH"},
      {"NH", "NH", "PD", "PD"},
      {"PD", "NH", "NH", "PD"}}},
};

std::string C8Kind(const std::string& pattern, int line, int along) {
  const int row = (line % 8 == 0 ? 8 : line % 8) / 2 - 1;  // 2 -> 0, 4 -> 1, 6 -> 2, 0 -> 3
  const int col = (along % 4 == 0 ? 4 : along % 4) - 1;    // 1 -> 0, ..., 0 -> 3
  return kC8Patterns.at(pattern)[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

TEST(TileRotated, C8VariantsFollowTheirPatterns) {
  for (auto [c, n] : {std::pair{8, 8}, std::pair{12, 8}, std::pair{16, 12}, std::pair{6, 10}}) {
    const auto cc = static_cast<std::uint16_t>(c);
    const auto nn = static_cast<std::uint16_t>(n);
    Outcome flag = Outcome::Ok;
    const BondTable rh_net = Net(&BuildRotatedNetRH, cc, nn, flag);
    const BondTable rv_net = Net(&BuildRotatedNetRV, cc, nn, flag);
    for (int i = 1; i <= 2; ++i) {
      const std::string rh_name = "RH" + std::to_string(i);
      const std::string rv_name = "RV" + std::to_string(i);
      const BondTable rh = Tiled(&TileRotatedC8RH, cc, nn, static_cast<std::uint8_t>(i), flag);
      EXPECT_EQ(BondList(rh),
                NetWithout(rh_net, true, c, n, [&](int r, int m) { return C8Kind(rh_name, r, m); }))
          << c << "x" << n << " " << rh_name;
      const BondTable rv = Tiled(&TileRotatedC8RV, cc, nn, static_cast<std::uint8_t>(i), flag);
      EXPECT_EQ(BondList(rv),
                NetWithout(rv_net, false, c, n, [&](int r, int m) { return C8Kind(rv_name, m, r); }))
          << c << "x" << n << " " << rv_name;
      EXPECT_EQ(flag, Outcome::Ok);
    }
  }
}

TEST(TileRotated, C8DegreesOnSizesThatCloseAndOnOnesThatDoNot) {
  Outcome flag = Outcome::Ok;
  for (std::uint8_t i : {1, 2}) {
    for (Tiling tile : {&TileRotatedC8RH, &TileRotatedC8RV}) {
      const BondTable t = Tiled(tile, 8, 8, i, flag);
      EXPECT_EQ(t.Count, 96);
      EXPECT_EQ(DegreeCounts(t, 64), (std::map<int, int>{{3, 64}}));
      EXPECT_EQ(Rings(8, 8, t), (std::map<int, int>{{4, 16}, {8, 16}}));
    }
    // c = 12 is a multiple of 4 but not of 8: fine for RV, not for RH.
    const BondTable rv = Tiled(&TileRotatedC8RV, 12, 8, i, flag);
    EXPECT_EQ(rv.Count, 144);
    EXPECT_EQ(DegreeCounts(rv, 96), (std::map<int, int>{{3, 96}}));
    EXPECT_EQ(Rings(12, 8, rv), (std::map<int, int>{{4, 24}, {8, 24}}));
    const BondTable rh = Tiled(&TileRotatedC8RH, 12, 8, i, flag);
    EXPECT_EQ(rh.Count, 144);
    EXPECT_EQ(DegreeCounts(rh, 96), (std::map<int, int>{{2, 4}, {3, 88}, {4, 4}})) << int{i};
    // The atoms of the even rows always end with three bonds.
    const std::vector<int> d = AtomDegrees(rh, 96);
    for (int r = 2; r <= 12; r += 2)
      for (int m = 1; m <= 8; ++m) EXPECT_EQ(d[static_cast<std::size_t>(At(r, m, 12, 8))], 3);
  }
  EXPECT_EQ(flag, Outcome::Ok);
}

TEST(TileRotated, TwoLinesDeleteEveryCopyOnlyInTheC6RhTiling) {
  Outcome flag = Outcome::Ok;
  // Upper vertical bonds of row 2: both (1,5) and (5,1) go, and so on; n*c entries stay.
  EXPECT_EQ(BondList(Tiled(&TileRotatedC6RH, 2, 4, 1, flag)),
            (Pairs{{1, 6}, {2, 7}, {3, 8}, {4, 5}, {5, 4}, {6, 1}, {7, 2}, {8, 3}}));
  // Lower diagonals of row 2: every diagonal pair, both copies.
  EXPECT_EQ(BondList(Tiled(&TileRotatedC6RH, 2, 4, 3, flag)),
            (Pairs{{1, 5}, {5, 1}, {2, 6}, {6, 2}, {3, 7}, {7, 3}, {4, 8}, {8, 4}}));
  // The others delete the first copy only: 3*n*c/2 entries, pairs still repeated.
  EXPECT_EQ(
      BondList(Tiled(&TileRotatedC8RH, 2, 4, 1, flag)),
      (Pairs{
          {1, 6}, {4, 5}, {5, 4}, {6, 1}, {7, 2}, {8, 3}, {5, 1}, {6, 2}, {3, 7}, {7, 3}, {4, 8}, {8, 4}}));
  EXPECT_EQ(
      BondList(Tiled(&TileRotatedC6RV, 4, 2, 1, flag)),
      (Pairs{
          {4, 1}, {6, 3}, {7, 2}, {8, 5}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {7, 8}, {8, 7}}));
  EXPECT_EQ(
      BondList(Tiled(&TileRotatedC8RV, 4, 2, 1, flag)),
      (Pairs{
          {3, 6}, {4, 1}, {5, 8}, {6, 3}, {7, 2}, {8, 5}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {6, 5}, {8, 7}}));
  EXPECT_EQ(flag, Outcome::Ok);
}

TEST(TileRotated, RefusalsInTheirOrderLeaveTheOutputEmpty) {
  struct Case {
    Tiling tile;
    std::uint16_t c, n;
    Outcome flag_in;
    std::uint8_t i;
    Outcome flag_out;
  };
  const Case cases[] = {
      {&TileRotatedC6RH, 4, 4, Outcome::Ok, 0, Outcome::OutOfRange},
      {&TileRotatedC6RH, 4, 4, Outcome::Ok, 5, Outcome::OutOfRange},
      {&TileRotatedC6RV, 4, 4, Outcome::Ok, 5, Outcome::OutOfRange},
      {&TileRotatedC6RV, 4, 4, Outcome::Ok, 255, Outcome::OutOfRange},
      {&TileRotatedC8RH, 4, 4, Outcome::Ok, 3, Outcome::OutOfRange},
      {&TileRotatedC8RV, 8, 8, Outcome::Ok, 3, Outcome::OutOfRange},
      {&TileRotatedC8RV, 8, 8, Outcome::Ok, 0, Outcome::OutOfRange},
      // the net's refusals come first, whatever the variant
      {&TileRotatedC6RH, 4, 5, Outcome::Ok, 9, Outcome::OddColumns},
      {&TileRotatedC8RV, 3, 4, Outcome::Ok, 0, Outcome::OddRows},
      {&TileRotatedC6RV, 3, 5, Outcome::Ok, 1, Outcome::OddColumns},
      // a Flag other than 0 on entry stays, before the variant is looked at
      {&TileRotatedC6RH, 4, 4, Outcome::OutOfRange, 1, Outcome::OutOfRange},
      {&TileRotatedC8RH, 8, 8, Outcome::OutOfRange, 7, Outcome::OutOfRange},
      {&TileRotatedC6RV, 4, 4, Outcome::TwistedGrid, 2, Outcome::TwistedGrid},
      {&TileRotatedC8RV, 8, 8, Outcome::OddRows, 1, Outcome::OddRows},
      // but the net's refusal overrides it
      {&TileRotatedC8RH, 3, 4, Outcome::OutOfRange, 1, Outcome::OddRows},
  };
  for (const Case& k : cases) {
    PlainTorus p(k.c, k.n);
    BondTable bonds = Table({{7, 7}, {8, 8}});
    Outcome flag = k.flag_in;
    NullProgressSink quiet;
    k.tile(p.points, p.grid, bonds, flag, k.i, quiet);
    EXPECT_EQ(flag, k.flag_out) << k.c << "x" << k.n << " i=" << int{k.i} << " flag "
                                << static_cast<std::int32_t>(k.flag_in);
    EXPECT_EQ(bonds.Count, 0);
    EXPECT_EQ(bonds.Items.size(), 3u);
    EXPECT_EQ(bonds.Items[1], (Bond{7, 7}));
  }
}

TEST(TileRotated, ReportsAsEachTilingWalksItsLines) {
  PlainTorus p(4, 4);
  BondTable bonds;
  Outcome flag = Outcome::Ok;
  const std::vector<int> net = {25, 50, 75, 100, 25, 50, 75, 100, 0};
  RecordingSink c6rh;
  TileRotatedC6RH(p.points, p.grid, bonds, flag, 1, c6rh);
  // Every row reports; each deletion in an even row first reports "1 of" the position it clears:
  // row 2 clears (1,5), (2,6), (3,7), (4,8) at 17, 21, 25, 29; row 4 clears 19, 23, 27, 31.
  EXPECT_EQ(c6rh.Gauge(), Then(net, {25, 6, 5, 4, 3, 50, 75, 5, 4, 4, 3, 100, 0}));
  EXPECT_EQ(c6rh.status, "Idle ...");
  RecordingSink c8rh;
  TileRotatedC8RH(p.points, p.grid, bonds, flag, 2, c8rh);
  EXPECT_EQ(c8rh.Gauge(), Then(net, {50, 100, 0}));  // even rows only
  RecordingSink c6rv;
  TileRotatedC6RV(p.points, p.grid, bonds, flag, 4, c6rv);
  EXPECT_EQ(c6rv.Gauge(), (std::vector<int>{25, 50, 75, 100, 25, 50, 75, 100, 0, 25, 50, 75, 100, 0}));
  RecordingSink c8rv;
  TileRotatedC8RV(p.points, p.grid, bonds, flag, 1, c8rv);
  EXPECT_EQ(c8rv.Gauge(), c6rv.Gauge());  // every column
  EXPECT_EQ(flag, Outcome::Ok);
  // A refused variant stops after the net, before its own "Working ...".
  RecordingSink refused;
  TileRotatedC8RV(p.points, p.grid, bonds, flag, 3, refused);
  EXPECT_EQ(refused.Gauge(), net);
  EXPECT_EQ(std::count(refused.calls.begin(), refused.calls.end(), "status Working ..."), 1);
}

TEST(TileRotated, NoAtomsGiveAnEmptyTable) {
  for (Tiling tile : {&TileRotatedC6RH, &TileRotatedC8RH, &TileRotatedC6RV, &TileRotatedC8RV}) {
    for (auto [c, n] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}}) {
      Outcome flag = Outcome::Ok;
      const BondTable t = Tiled(tile, static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n), 1, flag);
      EXPECT_EQ(t.Count, 0);
      EXPECT_EQ(t.Items.size(), 1u);
      EXPECT_EQ(flag, Outcome::Ok);
    }
  }
}

TEST(TileRotated, LargestLatticeStaysWithinItsArrays) {
  Outcome flag = Outcome::Ok;
  const BondTable rh = Tiled(&TileRotatedC6RH, 180, 182, 2, flag);
  EXPECT_EQ(rh.Count, 3 * 180 * 182 / 2);
  EXPECT_EQ(rh.Items.size(), 2u * 180 * 182 + 1);
  const BondTable rv = Tiled(&TileRotatedC8RV, 180, 182, 1, flag);
  EXPECT_EQ(rv.Count, 3 * 180 * 182 / 2);
  EXPECT_EQ(flag, Outcome::Ok);
}

}  // namespace
}  // namespace quarnel
