/*
 * Tests the generators that lay patterns with three bonds per atom on a torus, giving rings of
 * four to eight atoms. Each is wrapped in a Generator so that one loop can drive them with the
 * same arguments: positions and grid are read, the bond table is rewritten, the Outcome is both
 * read and set. The first tests compare whole tables, progress calls and refusals with
 * hand-written ones; later ones check bounds, table shape and ring counts; the last rebuilds the
 * tables from row rules through FindBond. A case needs its own PlainTorus, since a run overwrites
 * the bonds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <unordered_set>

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
using testing::kPlainC;
using testing::kPlainN;
using testing::Pairs;
using testing::PlainTorus;
using testing::RecordingSink;
using testing::Then;
using Rings = std::map<int, int>;

using Run = std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

struct Generator {
  std::string name;
  Run run;
};

Generator C6H() { return {"TileC6H", &TileC6H}; }
Generator C6V() { return {"TileC6V", &TileC6V}; }
Generator C8H() { return {"TileC8H", &TileC8H}; }
Generator C8V() { return {"TileC8V", &TileC8V}; }
// tf is captured by value, because the returned function outlives this call. Its parity decides
// the pattern in the examples below: 2 starts column 1 at row 1, while 1 and -3 start it at row 2.
Generator C6TwistVCut(std::int32_t tf) {
  return {"TileC6TwistVCut tf=" + std::to_string(tf),
          [tf](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& f, ProgressSink& s) {
            TileC6TwistVCut(p, g, b, tf, f, s);
          }};
}
// A band takes four rows, so band counts fit while 4*band <= c; 0 leaves the plain hexagons.
Generator C7H(std::int32_t band) {
  return {"TileC7H g=" + std::to_string(band),
          [band](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& f, ProgressSink& s) {
            TileC7H(band, p, g, b, f, s);
          }};
}
// Here a band takes four columns, so the limit is 4*band <= n.
Generator C7V(std::int32_t band) {
  return {"TileC7V g=" + std::to_string(band),
          [band](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& f, ProgressSink& s) {
            TileC7V(band, p, g, b, f, s);
          }};
}

// The complete directions of the 4 x 4 and 4 x 6 lattices (G(i, j) = (i-1)*n + j), as the square net lists
// them.
const Pairs kVertical4x4 = {{1, 5}, {5, 9},  {9, 13},  {13, 1}, {2, 6}, {6, 10}, {10, 14}, {14, 2},
                            {3, 7}, {7, 11}, {11, 15}, {15, 3}, {4, 8}, {8, 12}, {12, 16}, {16, 4}};
const Pairs kHorizontal4x4 = {{1, 2},  {2, 3},   {3, 4},   {4, 1},  {5, 6},   {6, 7},   {7, 8},   {8, 5},
                              {9, 10}, {10, 11}, {11, 12}, {12, 9}, {13, 14}, {14, 15}, {15, 16}, {16, 13}};
const Pairs kVertical4x6 = {{1, 7},  {7, 13},  {13, 19}, {19, 1}, {2, 8},  {8, 14},  {14, 20}, {20, 2},
                            {3, 9},  {9, 15},  {15, 21}, {21, 3}, {4, 10}, {10, 16}, {16, 22}, {22, 4},
                            {5, 11}, {11, 17}, {17, 23}, {23, 5}, {6, 12}, {12, 18}, {18, 24}, {24, 6}};
const Pairs kHorizontal4x6 = {{1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 1},   {7, 8},   {8, 9},
                              {9, 10},  {10, 11}, {11, 12}, {12, 7},  {13, 14}, {14, 15}, {15, 16}, {16, 17},
                              {17, 18}, {18, 13}, {19, 20}, {20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 19}};

// The sink calls of a successful tiling whose outer loops set the gauge to `gauge`.
std::vector<std::string> ProgressCalls(const std::vector<int>& gauge) {
  // Each loop step sets the gauge and then repaints; the end sets the status first and clears the
  // gauge without a repaint. An empty gauge list leaves the three calls that a lattice without
  // atoms makes.
  std::vector<std::string> calls = {"status Working ..."};
  for (int g : gauge) {
    calls.push_back("progress " + std::to_string(g));
    calls.push_back("repaint");
  }
  calls.push_back("status Idle ...");
  calls.push_back("progress 0");
  return calls;
}

struct WorkedExample {
  Generator gen;
  std::uint16_t c, n;
  Outcome flag;
  Pairs bonds;
  std::vector<int> gauge;
};

// The patterned directions of the worked examples, line by line.
const Pairs kC6HRows4x6 = {{1, 2},   {3, 4},   {5, 6},   {8, 9},   {10, 11}, {12, 7},
                           {13, 14}, {15, 16}, {17, 18}, {20, 21}, {22, 23}, {24, 19}};
// Column 1 takes the bonds from rows 1 and 3, column 2 those from rows 2 and 4, and so on in turn.
// Each atom gets one bond here and two from the whole horizontal direction.
const Pairs kC6VColumns4x6 = {{1, 7},   {13, 19}, {8, 14}, {20, 2},  {3, 9},   {15, 21},
                              {10, 16}, {22, 4},  {5, 11}, {17, 23}, {12, 18}, {24, 6}};
// Column 1 from row 2 on.
const Pairs kC6VColumns4x6Shifted = {{7, 13}, {19, 1},  {2, 8},   {14, 20}, {9, 15}, {21, 3},
                                     {4, 10}, {16, 22}, {11, 17}, {23, 5},  {6, 12}, {18, 24}};
// Rows 2 and 3 bond the same columns, as do rows 4 and 1, which closes 4-rings between them; the
// rings that span the other three steps have 8 atoms.
const Pairs kC8HRows4x4 = {{1, 2}, {3, 4}, {6, 7}, {8, 5}, {10, 11}, {12, 9}, {13, 14}, {15, 16}};
const Pairs kC8HWhole2x4 = {{1, 2}, {3, 4}, {6, 7}, {8, 5}, {1, 5}, {5, 1},
                            {2, 6}, {6, 2}, {3, 7}, {7, 3}, {4, 8}, {8, 4}};
const Pairs kC8VColumns4x4 = {{1, 5}, {9, 13}, {6, 10}, {14, 2}, {7, 11}, {15, 3}, {4, 8}, {12, 16}};
// Row 3 of the band runs diagonally into row 4, with 12 closing on 13, and row 4 adds no bonds
// along itself. That is 2 + 2 + 4 + 0 = 8 bonds, as many as four hexagon rows of two.
const Pairs kC7HRows4x4Band = {{1, 2}, {3, 4}, {6, 7}, {8, 5}, {9, 14}, {10, 15}, {11, 16}, {12, 13}};
const Pairs kC7HRows4x4NoBand = {{1, 2}, {3, 4}, {6, 7}, {8, 5}, {9, 10}, {11, 12}, {14, 15}, {16, 13}};
const Pairs kC7VColumns4x4Band = {{1, 5}, {9, 13}, {6, 10}, {14, 2}, {3, 8}, {7, 12}, {11, 16}, {15, 4}};
const Pairs kC7VColumns4x4NoBand = {{1, 5}, {9, 13}, {6, 10}, {14, 2}, {3, 7}, {11, 15}, {8, 12}, {16, 4}};

TEST(Tilings, WorkedExamplesWholeTablesAndProgress) {
  const std::vector<int> six = {17, 33, 50, 67, 83, 100};
  const std::vector<int> four = {25, 50, 75, 100};
  auto cat = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Row 1 is laid over the 6 columns, then rows 2 to 4 report 2/4, 3/4 and 4/4, then the verticals
  // run over the 6 columns again.
  const std::vector<int> h4x6 = cat({six, {50, 75, 100}, six});
  const std::vector<int> v4x6 = cat({four, {33, 50, 67, 83, 100}, four});
  const std::vector<int> staggered4x4 = cat({four, {50, 75, 100}, four});
  const std::vector<int> banded4x4 = cat({four, four});
  const WorkedExample cases[] = {
      {C6H(), 4, 6, Outcome::Ok, Then(kC6HRows4x6, kVertical4x6), h4x6},
      // Flag 1 (a twisted grid) changes nothing on a plain one, and stays 1.
      {C6H(), 4, 6, Outcome::TwistedGrid, Then(kC6HRows4x6, kVertical4x6), h4x6},
      {C6V(), 4, 6, Outcome::Ok, Then(kC6VColumns4x6, kHorizontal4x6), v4x6},
      {C6TwistVCut(2), 4, 6, Outcome::Ok, Then(kC6VColumns4x6, kHorizontal4x6), v4x6},
      // An odd count starts column 1 at row 2; a negative odd one too.
      {C6TwistVCut(1), 4, 6, Outcome::TwistedGrid, Then(kC6VColumns4x6Shifted, kHorizontal4x6), v4x6},
      {C6TwistVCut(-3), 4, 6, Outcome::Ok, Then(kC6VColumns4x6Shifted, kHorizontal4x6), v4x6},
      {C8H(), 4, 4, Outcome::Ok, Then(kC8HRows4x4, kVertical4x4), staggered4x4},
      {C8V(), 4, 4, Outcome::Ok, Then(kC8VColumns4x4, kHorizontal4x4), staggered4x4},
      // Two rows: every vertical bond twice, once in each order.
      {C8H(), 2, 4, Outcome::Ok, kC8HWhole2x4, cat({four, {100}, four})},
      {C7H(1), 4, 4, Outcome::Ok, Then(kC7HRows4x4Band, kVertical4x4), banded4x4},
      {C7H(0), 4, 4, Outcome::Ok, Then(kC7HRows4x4NoBand, kVertical4x4), banded4x4},
      {C7V(1), 4, 4, Outcome::Ok, Then(kC7VColumns4x4Band, kHorizontal4x4), banded4x4},
      {C7V(0), 4, 4, Outcome::Ok, Then(kC7VColumns4x4NoBand, kHorizontal4x4), banded4x4},
  };
  for (const WorkedExample& e : cases) {
    SCOPED_TRACE(e.gen.name + " c=" + std::to_string(e.c) + " n=" + std::to_string(e.n));
    PlainTorus t(e.c, e.n);
    RecordingSink sink;
    Outcome flag = e.flag;
    e.gen.run(t.points, t.grid, t.bonds, flag, sink);
    EXPECT_EQ(flag, e.flag);
    EXPECT_EQ(BondList(t.bonds), e.bonds);
    // Items keeps the square net's length, 49 for 4 x 6, although Count falls to 36.
    EXPECT_EQ(t.bonds.Items.size(), 2u * e.c * e.n + 1);
    EXPECT_EQ(sink.calls, ProgressCalls(e.gauge));
  }
}

TEST(Tilings, BandProgressFollowsPatternedLinesThenTheOthers) {
  // c = 4, n = 6: the H bands walk 4 rows then 6 columns, the V bands 6 columns then 4 rows.
  const std::vector<int> rows_then_columns = {25, 50, 75, 100, 17, 33, 50, 67, 83, 100};
  const std::vector<int> columns_then_rows = {17, 33, 50, 67, 83, 100, 25, 50, 75, 100};
  for (const auto& [gen, gauge] :
       {std::pair{C7H(1), rows_then_columns}, std::pair{C7V(1), columns_then_rows}}) {
    PlainTorus t(4, 6);
    RecordingSink sink;
    Outcome flag = Outcome::Ok;
    gen.run(t.points, t.grid, t.bonds, flag, sink);
    EXPECT_EQ(sink.calls, ProgressCalls(gauge)) << gen.name;
    EXPECT_EQ(t.bonds.Count, 36) << gen.name;
  }
}

struct Refusal {
  Generator gen;
  std::uint16_t c, n;
  Outcome flag_in;
  Outcome flag_out;
};

TEST(Tilings, RefusalsSetFlagAndTouchNeitherItemsNorTheSink) {
  // Both extremes and 0x40000000 are too much for a 32-bit 4*g: 4*0x40000000 is 2^32, which wraps
  // to 0 and would seem to fit in 8 rows.
  const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  // The cases follow the order of the checks: n even, then c even, then the band count. The last
  // row shows that one band is refused even on a lattice without rows, since 4 > 0.
  const Refusal cases[] = {
      // n odd comes first, whatever c and the incoming Flag.
      {C6H(), 4, 5, Outcome::Ok, Outcome::OddColumns},
      {C6H(), 5, 5, Outcome::TwistedGrid, Outcome::OddColumns},
      {C6H(), 4, 5, Outcome::OddRows, Outcome::OddColumns},
      {C6V(), 5, 5, Outcome::Ok, Outcome::OddColumns},
      {C6TwistVCut(1), 5, 5, Outcome::TwistedGrid, Outcome::OddColumns},
      {C8H(), 5, 7, Outcome::Ok, Outcome::OddColumns},
      {C8V(), 4, 3, Outcome::TwistedGrid, Outcome::OddColumns},
      {C7H(0), 5, 5, Outcome::Ok, Outcome::OddColumns},
      {C7V(9), 5, 5, Outcome::Ok, Outcome::OddColumns},
      // c odd: the C6 tilings only with Flag 0, the others whatever Flag is.
      {C6H(), 5, 6, Outcome::Ok, Outcome::OddRows},
      {C6V(), 5, 6, Outcome::Ok, Outcome::OddRows},
      {C6TwistVCut(1), 5, 6, Outcome::Ok, Outcome::OddRows},
      {C8H(), 5, 6, Outcome::Ok, Outcome::OddRows},
      {C8H(), 5, 6, Outcome::TwistedGrid, Outcome::OddRows},
      {C8V(), 5, 6, Outcome::TwistedGrid, Outcome::OddRows},
      {C7H(0), 5, 6, Outcome::TwistedGrid, Outcome::OddRows},
      {C7V(0), 5, 6, Outcome::Ok, Outcome::OddRows},
      // c odd even when the band count is too large too.
      {C7H(9), 5, 4, Outcome::Ok, Outcome::OddRows},
      // Band counts that do not fit, negative ones, and ones whose 4*g would wrap in 32 bits.
      {C7H(2), 4, 4, Outcome::Ok, Outcome::OutOfRange},
      {C7H(3), 8, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7V(3), 12, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7H(-1), 4, 4, Outcome::Ok, Outcome::OutOfRange},
      {C7V(-1), 4, 4, Outcome::Ok, Outcome::OutOfRange},
      {C7H(lowest), 8, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7V(huge), 8, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7H(0x40000000), 8, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7V(0x40000000), 8, 8, Outcome::Ok, Outcome::OutOfRange},
      {C7H(1), 0, 6, Outcome::Ok, Outcome::OutOfRange},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.gen.name + " c=" + std::to_string(r.c) + " n=" + std::to_string(r.n) +
                 " Flag=" + std::to_string(static_cast<std::int32_t>(r.flag_in)));
    PlainTorus t(r.c, r.n);
    const std::vector<Bond> before = t.bonds.Items;
    RecordingSink sink;
    Outcome flag = r.flag_in;
    r.gen.run(t.points, t.grid, t.bonds, flag, sink);
    EXPECT_EQ(flag, r.flag_out);
    // Count drops to 0 even though the old bonds stay in Items, so a caller that reads up to Count
    // sees an empty table.
    EXPECT_EQ(t.bonds.Count, 0);
    EXPECT_EQ(t.bonds.Items, before);
    EXPECT_TRUE(sink.calls.empty());
  }
}

TEST(Tilings, HexagonsTakeAnOddRowCountOnlyWhenFlagIsNotZero) {
  // Flag 1 (twisted grid) or an earlier failure (-1) skips the c test; Flag stays as it came.
  for (const Generator& gen : {C6H(), C6V(), C6TwistVCut(1)}) {
    for (Outcome flag_in : {Outcome::TwistedGrid, Outcome::OddRows}) {
      PlainTorus t(5, 6);
      NullProgressSink quiet;
      Outcome flag = flag_in;
      gen.run(t.points, t.grid, t.bonds, flag, quiet);
      EXPECT_EQ(flag, flag_in) << gen.name;
      // 3*30/2 = 45. In the V patterns five rows split into 3 and 2: the columns take three and
      // two bonds in turn, 15 in all, beside 30 horizontals.
      EXPECT_EQ(t.bonds.Count, 45) << gen.name;
    }
  }
}

TEST(Tilings, NoAtomsGiveAnEmptyTableAndLeaveFlag) {
  // Zero bands, because 4*1 would not fit in zero rows or columns and the call would be refused.
  const Generator gens[] = {C6H(), C6V(), C6TwistVCut(1), C8H(), C8V(), C7H(0), C7V(0)};
  for (const Generator& gen : gens) {
    for (auto [c, n] : {std::pair{0, 6}, std::pair{4, 0}, std::pair{0, 0}}) {
      for (Outcome flag_in : {Outcome::Ok, Outcome::TwistedGrid, Outcome::OddRows}) {
        SCOPED_TRACE(gen.name + " c=" + std::to_string(c) + " n=" + std::to_string(n));
        PlainTorus t(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n));
        t.bonds.Count = 7;  // whatever came before
        RecordingSink sink;
        Outcome flag = flag_in;
        gen.run(t.points, t.grid, t.bonds, flag, sink);
        EXPECT_EQ(flag, flag_in);
        EXPECT_EQ(t.bonds.Count, 0);
        // Slot 0 is there even without bonds. The bound is loose because the tilings do not all
        // set the length the same way.
        EXPECT_GE(t.bonds.Items.size(), 1u);
        EXPECT_EQ(sink.calls, ProgressCalls({}));
      }
    }
  }
}

TEST(Tilings, TheHexagonalHPatternGrowsAShortArrayAndNeverShrinksOne) {
  PlainTorus t(4, 6);
  NullProgressSink quiet;
  Outcome flag = Outcome::Ok;
  BondTable fresh;  // never sized by a square net
  TileC6H(t.points, t.grid, fresh, flag, quiet);
  EXPECT_EQ(fresh.Items.size(), 49u);
  // The second table starts as a copy of the square net, so old contents and a ready length must
  // make no difference to the bonds.
  EXPECT_EQ(BondList(fresh), BondList([&] {
              BondTable b = t.bonds;
              TileC6H(t.points, t.grid, b, flag, quiet);
              return b;
            }()));
  BondTable longer;
  longer.Items.resize(100);
  TileC6H(t.points, t.grid, longer, flag, quiet);
  EXPECT_EQ(longer.Items.size(), 100u);
  EXPECT_EQ(longer.Count, 36);
  // The V patterns and the other tilings set the length themselves.
  TileC6V(t.points, t.grid, longer, flag, quiet);
  EXPECT_EQ(longer.Items.size(), 49u);
}

TEST(Tilings, NoSizeOrGridReadsOrWritesOutsideTheArrays) {
  const Generator gens[] = {C6H(), C6V(), C6TwistVCut(1), C8H(), C8V(), C7H(1), C7V(1)};
  NullProgressSink quiet;
  // 256 x 256 atoms: past the 16-bit limits, cell numbers and counts wrap.
  AtomPositions big;
  // Both products pass 65535: 256*256 atoms and 257*257 = 66049 cells, whose count wraps to 513.
  big.c = 256;
  big.n = 256;
  IndexGrid big_grid;
  BuildIndexGrid(big, big_grid, quiet);
  // A grid built for other sizes, or never built.
  AtomPositions small;
  small.c = 4;
  small.n = 6;
  // A 2 x 2 grid has 9 cells where 4 x 6 needs 35, so many lookups fall outside it.
  const PlainTorus tiny(2, 2);
  for (const Generator& gen : gens) {
    SCOPED_TRACE(gen.name);
    BondTable bonds;
    Outcome flag = Outcome::Ok;
    gen.run(big, big_grid, bonds, flag, quiet);
    EXPECT_EQ(flag, Outcome::Ok);
    EXPECT_EQ(bonds.Items.size(), 2u * 256 * 256 + 1);
    // The null pointer stands for a grid that was never built. The cast gives both list elements
    // one type, without which the loop's list could not be deduced.
    for (const IndexGrid* grid : {&tiny.grid, static_cast<const IndexGrid*>(nullptr)}) {
      const IndexGrid none;
      BondTable b;
      flag = Outcome::Ok;
      gen.run(small, grid != nullptr ? *grid : none, b, flag, quiet);
      // The length follows c and n of the positions, not the grid. Which atoms the bonds name is
      // left unchecked.
      EXPECT_EQ(b.Items.size(), 49u);
    }
  }
}

// --- Larger sizes: the shape of the table rather than its bytes --------------------------------------

struct Shape {
  Generator gen;
  bool rows_patterned;  // H pattern: the vertical bonds are kept whole
  std::uint16_t c, n;
  std::size_t diagonals;  // C7: one line of diagonals per band
};

// Packs the ordered pair, so {1, 2} gives 0x20001 and {2, 1} gives 0x10002. B is widened before
// the shift, as values from 32768 up would not fit in an int after it.
std::uint32_t Key(Bond b) { return b.A | (static_cast<std::uint32_t>(b.B) << 16); }

TEST(Tilings, LargerTablesHaveTheShapeOfATiling) {
  const Shape cases[] = {
      {C6H(), true, kPlainC, kPlainN, 0},
      {C6V(), false, kPlainC, kPlainN, 0},
      {C6TwistVCut(1), false, 12, 10, 0},
      {C8H(), true, kPlainC, kPlainN, 0},
      {C8V(), false, kPlainC, kPlainN, 0},
      {C8H(), true, 10, 6, 0},
      {C7H(2), true, kPlainC, kPlainN, 2 * kPlainN},
      {C7V(5), false, kPlainC, kPlainN, 5 * kPlainC},
      {C7H(3), true, 14, 10, 3 * 10},
      {C6H(), true, 180, 182, 0},
      {C6V(), false, 180, 182, 0},
      {C8H(), true, 180, 182, 0},
      {C8V(), false, 180, 182, 0},
      {C7H(45), true, 180, 182, 45 * 182},
      {C7V(20), false, 180, 182, 20 * 180},
  };
  for (const Shape& s : cases) {
    SCOPED_TRACE(s.gen.name + " c=" + std::to_string(s.c) + " n=" + std::to_string(s.n));
    PlainTorus t(s.c, s.n);
    const BondTable square = t.bonds;
    NullProgressSink quiet;
    Outcome flag = Outcome::Ok;
    s.gen.run(t.points, t.grid, t.bonds, flag, quiet);
    ASSERT_EQ(flag, Outcome::Ok);
    const std::size_t nc = static_cast<std::size_t>(s.n) * s.c;
    ASSERT_EQ(t.bonds.Count, 3 * nc / 2);
    // Each atom keeps its two bonds in the whole direction and gains one from the patterned half.
    // Slot 0 is skipped in the count.
    const std::vector<int> degree = AtomDegrees(t.bonds, static_cast<int>(nc));
    EXPECT_EQ(static_cast<std::size_t>(std::count(degree.begin() + 1, degree.end(), 3)), nc);

    // The kept direction last, exactly as the square net lists it (its horizontals come first).
    const std::size_t kept_from = s.rows_patterned ? nc + 1 : 1;
    const std::size_t other_from = s.rows_patterned ? 1 : nc + 1;
    // The patterned half fills slots 1..nc/2 and the whole direction the nc slots after it. For
    // C6H on 180 x 182, nc = 32760, so slots 16381..49140 must repeat the net's 32761..65520.
    for (std::size_t k = 1; k <= nc; ++k)
      ASSERT_EQ(t.bonds.Items[nc / 2 + k], square.Items[kept_from + k - 1]) << k;
    // Before it, bonds of the square net's other direction, A first, and the diagonals of the C7 bands.
    std::unordered_set<std::uint32_t> net;
    for (std::size_t k = other_from; k < other_from + nc; ++k) net.insert(Key(square.Items[k]));
    std::unordered_set<std::uint32_t> diagonal;
    // Steps to i+1 and j+1 read the closing row and column, so the diagonals across the seams are
    // included.
    for (std::uint32_t i = 1; i <= s.c; ++i)
      for (std::uint32_t j = 1; j <= s.n; ++j)
        diagonal.insert(Key(Bond{Cell(t.grid, s.n, i, j), Cell(t.grid, s.n, i + 1, j + 1)}));
    std::size_t diagonals = 0;
    for (std::size_t k = 1; k <= nc / 2; ++k) {
      const Bond b = t.bonds.Items[k];
      if (net.count(Key(b)) == 1) continue;
      ASSERT_EQ(diagonal.count(Key(b)), 1u) << "bond " << k << " (" << b.A << "," << b.B << ")";
      ++diagonals;
    }
    // A band has one diagonal per column in H and one per row in V; 45 bands over 182 columns make
    // 8190.
    EXPECT_EQ(diagonals, s.diagonals);
  }
}

struct RingCase {
  Generator gen;
  std::uint16_t c, n;
  Rings rings;
};

TEST(Tilings, FacesAreTheRingsOfEachPattern) {
  // Along one strip between neighbouring columns, a ring that spans h rows has 2*h + 2 atoms. For
  // C8H on 6 x 6 the strip of columns 1 and 2 has bonds in rows 1, 4 and 5, so it is cut into
  // spans of 3, 1 and 2: an 8-ring, a 4-ring and a 6-ring. Six strips give six of each.
  const RingCase cases[] = {
      {C6H(), 4, 6, {{6, 12}}},
      {C6V(), 4, 6, {{6, 12}}},
      {C6TwistVCut(1), 4, 6, {{6, 12}}},
      {C6H(), kPlainC, kPlainN, {{6, 80}}},
      {C6V(), kPlainC, kPlainN, {{6, 80}}},
      {C8H(), 8, 8, {{4, 16}, {8, 16}}},
      {C8V(), 8, 8, {{4, 16}, {8, 16}}},
      {C8H(), 4, 4, {{4, 4}, {8, 4}}},
      {C8H(), 6, 6, {{4, 6}, {6, 6}, {8, 6}}},
      {C8V(), 6, 6, {{4, 6}, {6, 6}, {8, 6}}},
      {C8H(), 10, 8, {{4, 16}, {6, 8}, {8, 16}}},  // c = 2 mod 4: n 6-rings along the seam
      {C8V(), 8, 10, {{4, 16}, {6, 8}, {8, 16}}},  // n = 2 mod 4: c 6-rings
      {C7H(1), 4, 4, {{5, 4}, {7, 4}}},
      {C7H(0), 4, 4, {{6, 8}}},
      {C7V(1), 4, 4, {{5, 4}, {7, 4}}},
      {C7H(0), 8, 8, {{6, 32}}},
      {C7H(1), 8, 8, {{5, 8}, {6, 16}, {7, 8}}},
      {C7H(2), 8, 8, {{5, 16}, {7, 16}}},
      {C7H(3), 12, 8, {{5, 24}, {7, 24}}},
      {C7V(1), 8, 8, {{5, 8}, {6, 16}, {7, 8}}},
      {C7V(2), 6, 12, {{5, 12}, {6, 12}, {7, 12}}},
      {C7H(2), kPlainC, kPlainN, {{5, 40}, {7, 40}}},
      {C7V(5), kPlainC, kPlainN, {{5, 40}, {7, 40}}},
  };
  for (const RingCase& r : cases) {
    SCOPED_TRACE(r.gen.name + " c=" + std::to_string(r.c) + " n=" + std::to_string(r.n));
    PlainTorus t(r.c, r.n);
    NullProgressSink quiet;
    Outcome flag = Outcome::Ok;
    r.gen.run(t.points, t.grid, t.bonds, flag, quiet);
    const testing::RingCounts found = CountRings(t.grid, r.c, r.n, t.bonds);
    EXPECT_EQ(found.unplaced, 0);
    // Atoms less bonds plus faces: for 4 x 6, 24 - 36 + 12 = 0, the value for a torus.
    EXPECT_EQ(found.EulerCharacteristic(), 0);
    EXPECT_EQ(found.sizes, r.rings);
  }
}

// --- The lookups: exactly FindBond over the bonds built so far ------------------------------------

// How an H tiling treats row r, as its rules read.
struct RowRule {
  // Odd and Even name the columns where a bond starts, Complement fills the places that row
  // looked_at leaves free, Diagonals steps to the next row and Empty adds nothing.
  enum Kind { Odd, Even, Complement, Diagonals, Empty } kind;
  // Read for Complement only; the other kinds may carry any value here.
  std::uint32_t looked_at = 0;
};

// The H tilings as their rules are written, every lookup a FindBond over the bonds built so far in the call.
BondTable ReferenceH(const IndexGrid& grid, std::uint16_t c, std::uint16_t n,
                     const std::function<RowRule(std::uint32_t)>& rule) {
  BondTable t;
  t.Items.resize(2u * n * c + 1);
  std::uint16_t k = 0;
  auto G = [&](std::uint32_t i, std::uint32_t j) { return Cell(grid, n, i, j); };
  // k is raised first, so the first bond lands in slot 1 and k is the number of bonds so far.
  auto add = [&](std::uint16_t a, std::uint16_t b) { t.Items[++k] = Bond{a, b}; };
  for (std::uint32_t r = 1; r <= c; ++r) {
    const RowRule row = rule(r);
    for (std::uint32_t m = 1; m <= n; ++m) {
      switch (row.kind) {
        case RowRule::Odd:
          if (m % 2 == 1) add(G(r, m), G(r, m + 1));
          break;
        case RowRule::Even:
          if (m % 2 == 0) add(G(r, m), G(r, m + 1));
          break;
        case RowRule::Complement:
          // The search covers the bonds up to k, those of other rows and of this one included, so
          // a repeated pair found in another line also blocks the bond.
          if (!FindBond(t, k, G(row.looked_at, m), G(row.looked_at, m + 1))) add(G(r, m), G(r, m + 1));
          break;
        case RowRule::Diagonals:
          add(G(r, m), G(r + 1, m + 1));
          break;
        case RowRule::Empty:
          break;
      }
    }
  }
  // The whole direction comes last, so the lookups above never search the bonds written here.
  for (std::uint32_t m = 1; m <= n; ++m)
    for (std::uint32_t r = 1; r <= c; ++r) add(G(r, m), G(r + 1, m));
  t.Count = k;
  return t;
}

// Row 1 sets the pattern and the others alternate by looking one row back; first_even is the shift
// of an odd tf.
RowRule C6Rule(std::uint32_t r, bool first_even) {
  if (r == 1) return {first_even ? RowRule::Even : RowRule::Odd};
  return {RowRule::Complement, r - 1};
}
RowRule C8Rule(std::uint32_t r) {
  // Row 2 answers row 1, row 3 also looks at row 1, row 4 at row 2: odd, even, even, odd, then odd
  // again, the pairs of equal rows that make 4-rings.
  if (r == 1) return {RowRule::Odd};
  return {RowRule::Complement, r == 2 ? 1 : r - 2};
}
RowRule C7Rule(std::uint32_t r, std::uint32_t g) {
  if (r <= 4 * g) {
    // Indexed by r % 4, so slot 0 is the fourth row of a band. It is Empty because the diagonals
    // of the third row already reach its atoms.
    const RowRule::Kind band[] = {RowRule::Empty, RowRule::Odd, RowRule::Complement, RowRule::Diagonals};
    return {band[r % 4], r - 1};
  }
  // The row after the last band starts afresh: row 4*g is empty, and on a plain grid its
  // complement would bond all n places. With g = 0 this is the C6 rule.
  return {r == 4 * g + 1 ? RowRule::Odd : RowRule::Complement, r - 1};
}

// A grid of c+1 rows and n+1 columns filled with atom numbers 1..4, so that the same ordered pairs turn up
// again and again, in lines other than the one looked at and in both orders.
IndexGrid CrowdedGrid(std::uint16_t c, std::uint16_t n, std::mt19937& random) {
  IndexGrid g;
  g.Count = static_cast<std::uint16_t>((c + 1) * (n + 1));
  g.Items.resize(g.Count + 1u);
  std::uniform_int_distribution<int> atom(1, 4);
  // The closing row and column are random too and do not copy the first, so code that wraps round
  // instead of reading them can get other atoms.
  for (std::size_t k = 1; k < g.Items.size(); ++k) g.Items[k] = static_cast<std::uint16_t>(atom(random));
  return g;
}

// The same grid read with rows and columns exchanged: a V tiling of the grid is the H tiling of this one.
IndexGrid Transposed(const IndexGrid& g, std::uint16_t c, std::uint16_t n) {
  IndexGrid t;
  t.Count = g.Count;
  t.Items.resize(g.Items.size());
  // Cell (i, j) moves to row j, column i, with c+1 as the new row length, so the result is read
  // with n rows and c columns.
  for (std::uint32_t i = 1; i <= c + 1u; ++i)
    for (std::uint32_t j = 1; j <= n + 1u; ++j)
      t.Items[GridIndex(static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(j),
                        static_cast<std::uint16_t>(i))] = Cell(g, n, i, j);
  return t;
}

TEST(Tilings, LookupsAnswerAsFindBondOverEveryBondBuiltSoFar) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 random(20261218);
  // The 3 is there for the hexagons; n stays even because all of the tilings refuse an odd one.
  for (std::uint16_t c : {2, 3, 4, 6, 8, 12}) {
    for (std::uint16_t n : {2, 4, 6, 8}) {
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("c=" + std::to_string(c) + " n=" + std::to_string(n) + " round " +
                     std::to_string(round));
        const IndexGrid grid = CrowdedGrid(c, n, random);
        const IndexGrid across = Transposed(grid, c, n);
        AtomPositions points;
        points.c = c;
        points.n = n;
        NullProgressSink quiet;
        auto built = [&](const Generator& gen) {
          BondTable b;
          Outcome flag = Outcome::TwistedGrid;  // lets the hexagons take an odd c
          gen.run(points, grid, b, flag, quiet);
          return BondList(b);
        };
        EXPECT_EQ(built(C6H()),
                  BondList(ReferenceH(grid, c, n, [](std::uint32_t r) { return C6Rule(r, false); })));
        // A V tiling walks columns, so the reference gets the transposed grid with n and c
        // swapped.
        EXPECT_EQ(built(C6V()),
                  BondList(ReferenceH(across, n, c, [](std::uint32_t r) { return C6Rule(r, false); })));
        EXPECT_EQ(built(C6TwistVCut(1)),
                  BondList(ReferenceH(across, n, c, [](std::uint32_t r) { return C6Rule(r, true); })));
        if (c % 2 != 0) continue;
        EXPECT_EQ(built(C8H()), BondList(ReferenceH(grid, c, n, &C8Rule)));
        EXPECT_EQ(built(C8V()), BondList(ReferenceH(across, n, c, &C8Rule)));
        // Every band count that fits: 0 to 3 for c = 12, and 0 alone for c = 2.
        for (std::uint32_t g = 0; 4 * g <= c; ++g)
          EXPECT_EQ(built(C7H(static_cast<std::int32_t>(g))),
                    BondList(ReferenceH(grid, c, n, [g](std::uint32_t r) { return C7Rule(r, g); })));
        for (std::uint32_t g = 0; 4 * g <= n; ++g)
          EXPECT_EQ(built(C7V(static_cast<std::int32_t>(g))),
                    BondList(ReferenceH(across, n, c, [g](std::uint32_t r) { return C7Rule(r, g); })));
      }
    }
  }
}

}  // namespace
}  // namespace quarnel
