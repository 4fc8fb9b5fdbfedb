// Torus lattices: the shared records, the index arithmetic, the bond lookup and the generators that
// place the atoms of a torus layer, lay its index grid and bond it.
//
// Every array of these records is 1-based: element 0 is allocated and never used. Atom numbers, counts,
// grid positions and loop counters are 16-bit words, as the files and the batch expect.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/ProgressSink.h"

namespace quarnel {

// One atom position.
struct Punct3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

// The atoms of one layer (or of the tube): c rows of n columns; atom (i-1)*n + j is Points[(i-1)*n + j].
struct TabPunct3D {
  std::uint16_t n = 0;
  std::uint16_t c = 0;
  std::vector<Punct3D> Points;  // length n*c+2
};

// The index grid: cell (i, j) is Items[GridIndex(n+1, i, j)].
struct TabIndiciPuncte {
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
struct TabLeg {
  std::uint16_t Count = 0;
  std::vector<Bond> Items;
};

// (row - 1) * width + col, modulo 65536.
inline std::uint16_t GridIndex(std::uint16_t width, std::uint16_t row, std::uint16_t col) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(row) - 1u) * width + col);
}

// True when one of entries 1..count of the table is (a, b), in that order. Reads no further than the array.
bool FindBond(const TabLeg& bonds, std::uint16_t count, std::uint16_t a, std::uint16_t b);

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
void EnsureBondCapacity(TabLeg& bonds, std::size_t length);

// The cell (i, j) of a grid n+1 cells wide; 0 when the cell lies outside the array.
inline std::uint16_t Cell(const TabIndiciPuncte& grid, std::uint16_t n, std::uint32_t i, std::uint32_t j) {
  const std::uint16_t k = GridIndex(static_cast<std::uint16_t>(n + 1u), static_cast<std::uint16_t>(i),
                                    static_cast<std::uint16_t>(j));
  return k < grid.Items.size() ? grid.Items[k] : 0;
}

// Places the atoms of one torus layer: row i at tube angle ((i-1)*2pi)/c, column j at torus angle
// ((j-1)*2pi)/n; torus radius R, tube radius r.
void EmbedTorus(std::uint16_t c, std::uint16_t n, TabPunct3D& points, double R, double r, ProgressSink& sink);

// Lays atom numbers on a grid of c+1 rows and n+1 columns; the extra row and column repeat the first ones.
void BuildIndexGrid(const TabPunct3D& points, TabIndiciPuncte& grid, ProgressSink& sink);

// Bonds every atom to its right and lower grid neighbours: horizontal bonds row by row, then vertical
// bonds column by column; 2*n*c bonds.
void BuildSquareNet(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, ProgressSink& sink);

// ---------------------------------------------------------------------------------------------------------
// Tilings of the torus: every atom ends with three bonds.
//
// Each tiling keeps every bond of one grid direction and some bonds of the other, line by line. Flag is the
// mode on entry and the outcome on exit: n odd gives -2 (tested first); c odd gives -1 (the C6 tilings make
// this test only when Flag comes in as 0, since 1 marks a twisted grid, on which c may be odd); the C7
// tilings then refuse a band count that is negative or does not fit with -3. A refused call sets Count to 0
// and touches neither Items nor the sink; a successful one leaves Flag as it came in. With no atoms (c = 0 or
// n = 0) the table comes out empty. The bonds are listed in the order built: the patterned direction line by
// line, then the complete direction. Every C6 and C8 bond is a bond of the square net on the same grid, A
// first; the C7 bands add diagonals from cell (i, j) to cell (i+1, j+1).
// ---------------------------------------------------------------------------------------------------------

// Hexagons, H pattern: every vertical bond, every other horizontal bond, staggered from row to row. Writes
// into the array the square net sized (growing it when shorter than 2*n*c+1).
void TileC6H(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink);
// Hexagons, V pattern: every horizontal bond, every other vertical bond, staggered from column to column.
void TileC6V(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink);
// TileC6V for the twisted grids cut across the columns: an odd TwistedFaces starts column 1 at row 2.
void TileC6TwistVCut(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                     std::int32_t TwistedFaces, std::int32_t& Flag, ProgressSink& sink);

// 4-rings and 8-rings: the staggering of the C6 tilings with a phase that repeats every four lines.
void TileC8H(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink);
void TileC8V(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink);

// G bands of 5-rings and 7-rings, four lines each (rows 1..4G for H, columns 1..4G for V), and hexagons
// over the rest.
void TileC7H(std::int32_t G, const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
             std::int32_t& Flag, ProgressSink& sink);
void TileC7V(std::int32_t G, const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
             std::int32_t& Flag, ProgressSink& sink);

// ---------------------------------------------------------------------------------------------------------
// Twisted index grids.
//
// A twisted grid holds the atoms of the plain grid, but closes with a shift: going once around the tube (H
// twist) or around the torus axis (V twist), a path comes back TwistedFaces positions further along the other
// direction. The first TwistedFaces steps lean by one position each: towards higher columns (HS), lower
// columns (HD), lower rows (VS) or higher rows (VD). TwistedFaces 0 gives the plain grid.
//
// The lattice they model needs 0 <= TwistedFaces <= c and n >= 1 for an H twist, 0 <= TwistedFaces <= n and
// c >= 1 for a V twist; outside that the grid is still filled without leaving its arrays, but it is not a
// twisted torus (rows or columns past the extra one are not visited).
// ---------------------------------------------------------------------------------------------------------
void BuildTwistedGridHS(const TabPunct3D& points, TabIndiciPuncte& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridHD(const TabPunct3D& points, TabIndiciPuncte& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridVS(const TabPunct3D& points, TabIndiciPuncte& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridVD(const TabPunct3D& points, TabIndiciPuncte& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);

// True when TwistedFaces and the sizes describe a twisted torus the grid builders can close.
bool HTwistFits(std::uint16_t c, std::uint16_t n, std::int32_t TwistedFaces);
bool VTwistFits(std::uint16_t c, std::uint16_t n, std::int32_t TwistedFaces);

// ---------------------------------------------------------------------------------------------------------
// Rotated torus nets and tilings.
//
// The RH net holds every vertical bond and a diagonal from every atom into the next row: towards the next
// column from odd rows, towards the previous column from even rows. The RV net holds every horizontal bond
// and a diagonal from every atom into the next column: one row down from odd columns, one row up from even
// columns. Both have 2*n*c bonds, four on every atom, and refuse an odd n (Flag -2), then an odd c (Flag
// -1); Flag is not read otherwise. The grid is the plain one of BuildIndexGrid.
// ---------------------------------------------------------------------------------------------------------
void BuildRotatedNetRH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                       std::int32_t& Flag, ProgressSink& sink);
void BuildRotatedNetRV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                       std::int32_t& Flag, ProgressSink& sink);

// The first of entries 1..Count that joins a and b, in either order; 0 when none does. A cleared entry,
// (0, 0), never matches.
std::uint16_t FindBondEither(const TabLeg& bonds, std::uint16_t a, std::uint16_t b);

// The target gets the entries of the source that have both atoms nonzero, in order; its array is
// source.Count+1 long. The source is not changed.
void CompactBonds(const TabLeg& source, TabLeg& target);

// The entries of one table by unordered pair, in table order. While the table changes only by entries being
// cleared, Find answers exactly what FindBondEither answers, in constant time on average.
class BondPairIndex {
 public:
  explicit BondPairIndex(const TabLeg& bonds);
  std::uint16_t Find(const TabLeg& bonds, std::uint16_t a, std::uint16_t b);

 private:
  static std::uint32_t Key(std::uint16_t a, std::uint16_t b) {
    const std::uint16_t lo = a < b ? a : b;
    const std::uint16_t hi = a < b ? b : a;
    return static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16);
  }
  // The slot of a pair in an open-addressed table, or the empty slot where it would go.
  std::size_t Slot(std::uint32_t key) const;
  std::vector<std::uint32_t> keys_;   // per slot: the pair, 0 for an empty slot ((0, 0) is never indexed)
  std::vector<std::uint32_t> first_;  // per slot: the pair's first entry not known to be cleared
  std::vector<std::uint32_t> next_;   // per entry: the next entry of the same pair, 0 at the end
};

// Tilings of the rotated nets: the net is built in a table of the call's own, one bond is deleted at every
// atom of the even rows (RH) or even columns (RV), and what is left is compacted into `bonds`. C6 variants
// i = 1..4 give hexagons; C8 variants i = 1, 2 give 4- and 8-rings. They work only when Flag is 0 after the
// net is built: the net's refusals stand, any other value is kept, and a variant out of range gives -3.
void TileRotatedC6RH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC8RH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC6RV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC8RV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink);

}  // namespace quarnel
