// The records' helpers: bond lookup, array sizes and the cells of an index grid.
#include "lattice/Records.h"

#include <algorithm>

#include "platform/ProgressSink.h"

namespace quarnel {

bool FindBond(const BondTable& bonds, std::uint16_t count, std::uint16_t a, std::uint16_t b) {
  // The empty case is tested first because size() - 1 would wrap to a huge value; a count beyond
  // the array is cut to its last entry.
  const std::size_t last = std::min<std::size_t>(count, bonds.Items.empty() ? 0 : bonds.Items.size() - 1);
  for (std::size_t k = 1; k <= last; ++k) {
    if (bonds.Items[k].A == a && bonds.Items[k].B == b) return true;
  }
  return false;
}

// Entries already there keep their values, new ones are (0, 0), and Count is left alone.
void EnsureBondCapacity(BondTable& bonds, std::size_t length) {
  if (bonds.Items.size() < length) bonds.Items.resize(length);
}

void SizeGrid(IndexGrid& grid, std::uint32_t cells) {
  grid.Count = static_cast<std::uint16_t>(cells);
  // Sized from the truncated Count, so the two agree: 65536 cells give Count 0 and one unused
  // element.
  grid.Items.resize(static_cast<std::size_t>(grid.Count) + 1);
}

void SetCell(IndexGrid& grid, std::uint16_t width, std::uint32_t row, std::uint32_t column,
             std::uint16_t value) {
  const std::uint16_t k =
      GridIndex(width, static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column));
  if (k < grid.Items.size()) grid.Items[k] = value;
}

void NumberAtomsRowByRow(IndexGrid& grid, std::uint16_t width, std::uint32_t rows, std::uint32_t columns,
                         ProgressSink& sink) {
  std::uint16_t k = 0;
  for (std::uint32_t row = 1; row <= rows; ++row) {
    // With width 4 and 3 columns, row 2 puts atoms 4 to 6 in cells 5 to 7; cell 8 stays for
    // CloseRows.
    for (std::uint32_t column = 1; column <= columns; ++column) SetCell(grid, width, row, column, ++k);
    ReportStep(sink, row, rows);
  }
}

void CloseRows(IndexGrid& grid, std::uint16_t width, std::uint32_t rows, ProgressSink& sink) {
  // Cell adds 1 to the width it is given, so it gets width - 1.
  const std::uint16_t last = static_cast<std::uint16_t>(width - 1u);
  for (std::uint32_t row = 1; row <= rows; ++row) {
    // Column 1 must already be numbered. With width 4, row 2 copies cell 5 to cell 8.
    SetCell(grid, width, row, width, Cell(grid, last, row, 1));
    ReportStep(sink, row, rows);
  }
}

}  // namespace quarnel
