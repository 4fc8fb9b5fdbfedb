// The records every lattice is built in: atom positions, the index grid, bond tables, and the index
// arithmetic and bond lookups over them.
//
// Every array of these records is 1-based: element 0 is allocated and never used. Atom numbers, counts,
// grid positions and loop counters are 16-bit words, as the files and the batch expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace quarnel {

// One atom position.
struct Point3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

// The atoms of one layer (or of the tube): c rows of n columns; atom (i-1)*n + j is Points[(i-1)*n + j].
struct AtomPositions {
  std::uint16_t n = 0;
  std::uint16_t c = 0;
  std::vector<Point3D> Points;  // length n*c+2
};

// The index grid: cell (i, j) is Items[GridIndex(n+1, i, j)].
struct IndexGrid {
  std::uint16_t Count = 0;
  std::vector<std::uint16_t> Items;  // length Count+1
};

// One bond, as the generator wrote it: (A, B) and (B, A) are different entries.
struct Bond {
  std::uint16_t A = 0;
  std::uint16_t B = 0;
  friend bool operator==(const Bond&, const Bond&) = default;
};

// A bond table: entries 1..Count are the bonds in the order built; entries beyond Count mean nothing.
struct BondTable {
  std::uint16_t Count = 0;
  std::vector<Bond> Items;
};

// (row - 1) * width + col, modulo 65536.
inline std::uint16_t GridIndex(std::uint16_t width, std::uint16_t row, std::uint16_t col) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(row) - 1u) * width + col);
}

// True when one of entries 1..count of the table is (a, b), in that order. Reads no further than the array.
bool FindBond(const BondTable& bonds, std::uint16_t count, std::uint16_t a, std::uint16_t b);

// The ordered pairs a generator has added so far in one call. It answers exactly what FindBond over the
// entries built so far answers, in constant time, for generators that look up every candidate bond.
class BondIndex {
 public:
  void Add(std::uint16_t a, std::uint16_t b) { pairs_.insert(Key(a, b)); }
  bool Contains(std::uint16_t a, std::uint16_t b) const { return pairs_.count(Key(a, b)) != 0; }
  void Reserve(std::size_t n) { pairs_.reserve(n); }

 private:
  static std::uint32_t Key(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::uint32_t>(a) | (static_cast<std::uint32_t>(b) << 16);
  }
  std::unordered_set<std::uint32_t> pairs_;
};

// Makes sure the table's array holds at least `length` entries; it never shrinks it.
void EnsureBondCapacity(BondTable& bonds, std::size_t length);

// The cell (i, j) of a grid n+1 cells wide; 0 when the cell lies outside the array.
inline std::uint16_t Cell(const IndexGrid& grid, std::uint16_t n, std::uint32_t i, std::uint32_t j) {
  const std::uint16_t k = GridIndex(static_cast<std::uint16_t>(n + 1u), static_cast<std::uint16_t>(i),
                                    static_cast<std::uint16_t>(j));
  return k < grid.Items.size() ? grid.Items[k] : 0;
}

class ProgressSink;

// Laying atom numbers on an index grid `width` cells wide, shared by the torus and the tube grids. Past the
// 16-bit limits the cell numbers wrap; such cells are dropped rather than written out of bounds.
//
// Count := cells (modulo 65536), and the array Count+1 long.
void SizeGrid(IndexGrid& grid, std::uint32_t cells);
// Cell (row, column) := value, when it lies inside the array.
void SetCell(IndexGrid& grid, std::uint16_t width, std::uint32_t row, std::uint32_t column,
             std::uint16_t value);
// Atoms 1, 2, … row after row into columns 1..columns of rows 1..rows; the gauge follows the rows.
void NumberAtomsRowByRow(IndexGrid& grid, std::uint16_t width, std::uint32_t rows, std::uint32_t columns,
                         ProgressSink& sink);
// The closing column (the last one) of rows 1..rows repeats their first cell; the gauge follows the rows.
void CloseRows(IndexGrid& grid, std::uint16_t width, std::uint32_t rows, ProgressSink& sink);

}  // namespace quarnel
