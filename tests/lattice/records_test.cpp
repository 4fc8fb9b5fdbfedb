// The records' helpers: grid arithmetic, bond lookups, and laying atom numbers on an index grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lattice/Records.h"
#include "support/LatticeTestUtil.h"
#include "support/RecordingSink.h"

namespace quarnel {
namespace {

using testing::PlainTorus;
using testing::RecordingSink;

TEST(GridIndex, ServesAtomsAndCellsAndWraps) {
  EXPECT_EQ(GridIndex(7, 5, 7), 35);
  EXPECT_EQ(GridIndex(6, 4, 6), 24);
  EXPECT_EQ(GridIndex(1, 1, 1), 1);
  EXPECT_EQ(GridIndex(256, 257, 1), 1);  // 256*256 + 1 modulo 65536
}

TEST(FindBond, LooksOnlyAtTheFirstCountEntriesInOrder) {
  PlainTorus t(4, 6);
  EXPECT_TRUE(FindBond(t.bonds, 1, 1, 2));
  EXPECT_FALSE(FindBond(t.bonds, 0, 1, 2));
  for (std::uint16_t count : {0, 1, 6, 48}) EXPECT_FALSE(FindBond(t.bonds, count, 2, 1));
  EXPECT_TRUE(FindBond(t.bonds, 6, 6, 1));
  EXPECT_FALSE(FindBond(t.bonds, 5, 6, 1));
  // A count past the array stops at its end.
  EXPECT_TRUE(FindBond(t.bonds, 60000, 24, 6));
  EXPECT_FALSE(FindBond(BondTable{}, 10, 0, 0));
}

TEST(BondIndex, AnswersAsFindBondOverTheEntriesAdded) {
  PlainTorus t(4, 6);
  BondIndex index;
  for (std::uint16_t k = 1; k <= 12; ++k) index.Add(t.bonds.Items[k].A, t.bonds.Items[k].B);
  for (std::uint16_t a = 0; a <= 25; ++a)
    for (std::uint16_t b = 0; b <= 25; ++b) EXPECT_EQ(index.Contains(a, b), FindBond(t.bonds, 12, a, b));
}

TEST(SizeGrid, CountsTheCellsModulo65536AndHoldsOneMore) {
  const struct {
    std::uint32_t cells;
    std::uint16_t count;
  } cases[] = {{0, 0}, {35, 35}, {65535, 65535}, {65536, 0}, {2 * 65536 + 7, 7}};
  for (const auto& k : cases) {
    IndexGrid grid;
    SizeGrid(grid, k.cells);
    EXPECT_EQ(grid.Count, k.count) << k.cells;
    EXPECT_EQ(grid.Items, std::vector<std::uint16_t>(std::size_t{k.count} + 1, 0)) << k.cells;
  }
}

TEST(SetCell, WritesTheCellWhereItsWrappedIndexLiesInsideTheArray) {
  IndexGrid grid;
  SizeGrid(grid, 11);  // rows of four cells: two whole rows and three cells of the third
  const struct {
    std::uint32_t row, column;
    std::uint16_t value;
  } writes[] = {
      {1, 1, 5},         {2, 4, 6}, {3, 3, 7}, {3, 4, 8},  // cell 12: past the array, dropped
      {16385, 2, 9},                                       // 16384*4 + 2 wraps to cell 2
      {1, 65536 + 3, 4},                                   // the column is taken as its low 16 bits: cell 3
      {1, 70000, 1},                                       // column 4464: past the array, dropped
  };
  for (const auto& w : writes) SetCell(grid, 4, w.row, w.column, w.value);
  EXPECT_EQ(grid.Items, (std::vector<std::uint16_t>{0, 5, 9, 4, 0, 0, 0, 0, 6, 0, 0, 7}));
}

TEST(NumberAtomsRowByRow, NumbersTheRowsThenCloseRowsRepeatsTheirFirstCell) {
  struct Case {
    const char* what;
    std::uint16_t width;
    std::uint32_t rows, columns, cells;
    std::vector<std::uint16_t> numbered, closed;
    std::vector<std::string> gauge;  // of each of the two calls
  };
  const std::vector<std::string> halves = {"progress 50", "repaint", "progress 100", "repaint"};
  const Case cases[] = {
      {"a 2 x 3 torus layer, its extra row left to the torus grid",
       4,
       2,
       3,
       12,
       {0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0},
       {0, 1, 2, 3, 1, 4, 5, 6, 4, 0, 0, 0, 0},
       halves},
      {"a tube of three rings of four",
       5,
       3,
       4,
       15,
       {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 0},
       {0, 1, 2, 3, 4, 1, 5, 6, 7, 8, 5, 9, 10, 11, 12, 9},
       {"progress 33", "repaint", "progress 67", "repaint", "progress 100", "repaint"}},
      {"a grid too short for its rows: the cells past its end are dropped",
       4,
       2,
       3,
       5,
       {0, 1, 2, 3, 0, 4},
       {0, 1, 2, 3, 1, 4},
       halves},
      {"no rows", 4, 0, 3, 4, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    IndexGrid grid;
    SizeGrid(grid, k.cells);
    RecordingSink numbering;
    NumberAtomsRowByRow(grid, k.width, k.rows, k.columns, numbering);
    EXPECT_EQ(grid.Items, k.numbered);
    EXPECT_EQ(numbering.calls, k.gauge);
    RecordingSink closing;
    CloseRows(grid, k.width, k.rows, closing);
    EXPECT_EQ(grid.Items, k.closed);
    EXPECT_EQ(closing.calls, k.gauge);
  }
}

}  // namespace
}  // namespace quarnel
