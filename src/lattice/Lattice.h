// The torus generators: they place the atoms of a torus layer, lay its index grid and bond it, as the
// square net, the C6, C8 and C7 tilings, the twisted grids and the rotated nets and tilings.
#pragma once

#include <cstdint>

#include "lattice/Outcome.h"
#include "lattice/Records.h"
#include "platform/ProgressSink.h"

namespace quarnel {

// Places the atoms of one torus layer: row i at tube angle ((i-1)*2pi)/c, column j at torus angle
// ((j-1)*2pi)/n; torus radius R, tube radius r.
void EmbedTorus(std::uint16_t c, std::uint16_t n, AtomPositions& points, double R, double r,
                ProgressSink& sink);

// Lays atom numbers on a grid of c+1 rows and n+1 columns; the extra row and column repeat the first ones.
void BuildIndexGrid(const AtomPositions& points, IndexGrid& grid, ProgressSink& sink);

// Bonds every atom to its right and lower grid neighbours: horizontal bonds row by row, then vertical
// bonds column by column; 2*n*c bonds.
void BuildSquareNet(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, ProgressSink& sink);

// ---------------------------------------------------------------------------------------------------------
// Tilings of the torus: every atom ends with three bonds.
//
// Each tiling keeps every bond of one grid direction and some bonds of the other, line by line. The outcome
// is the mode on entry and the answer on exit: n odd gives OddColumns (tested first); c odd gives OddRows
// (the C6 tilings make this test only on a plain grid, Ok, since on a TwistedGrid c may be odd); the C7
// tilings then refuse a band count that is negative or does not fit with OutOfRange. A refused call sets
// Count to 0 and touches neither Items nor the sink; a successful one leaves the outcome as it came in. With
// no atoms (c = 0 or n = 0) the table comes out empty. The bonds are listed in the order built: the patterned
// direction line by line, then the complete direction. Every C6 and C8 bond is a bond of the square net on
// the same grid, A first; the C7 bands add diagonals from cell (i, j) to cell (i+1, j+1).
// ---------------------------------------------------------------------------------------------------------

// Hexagons, H pattern: every vertical bond, every other horizontal bond, staggered from row to row. Writes
// into the array the square net sized (growing it when shorter than 2*n*c+1).
void TileC6H(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink);
// Hexagons, V pattern: every horizontal bond, every other vertical bond, staggered from column to column.
void TileC6V(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink);
// TileC6V for the twisted grids cut across the columns: an odd TwistedFaces starts column 1 at row 2.
void TileC6TwistVCut(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
                     std::int32_t TwistedFaces, Outcome& outcome, ProgressSink& sink);

// 4-rings and 8-rings: the staggering of the C6 tilings with a phase that repeats every four lines.
void TileC8H(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink);
void TileC8V(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink);

// G bands of 5-rings and 7-rings, four lines each (rows 1..4G for H, columns 1..4G for V), and hexagons
// over the rest.
void TileC7H(std::int32_t G, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
             Outcome& outcome, ProgressSink& sink);
void TileC7V(std::int32_t G, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
             Outcome& outcome, ProgressSink& sink);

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
void BuildTwistedGridHS(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridHD(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridVS(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink);
void BuildTwistedGridVD(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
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
// columns. Both have 2*n*c bonds, four on every atom, and refuse an odd n (OddColumns), then an odd c
// (OddRows); the outcome is not read otherwise. The grid is the plain one of BuildIndexGrid.
// ---------------------------------------------------------------------------------------------------------
void BuildRotatedNetRH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                       ProgressSink& sink);
void BuildRotatedNetRV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                       ProgressSink& sink);

// The first of entries 1..Count that joins a and b, in either order; 0 when none does. A cleared entry,
// (0, 0), never matches.
std::uint16_t FindBondEither(const BondTable& bonds, std::uint16_t a, std::uint16_t b);

// The target gets the entries of the source that have both atoms nonzero, in order; its array is
// source.Count+1 long. The source is not changed.
void CompactBonds(const BondTable& source, BondTable& target);

// The entries of one table by unordered pair, in table order. While the table changes only by entries being
// cleared, Find answers exactly what FindBondEither answers, in constant time on average.
class BondPairIndex {
 public:
  explicit BondPairIndex(const BondTable& bonds);
  std::uint16_t Find(const BondTable& bonds, std::uint16_t a, std::uint16_t b);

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
// i = 1..4 give hexagons; C8 variants i = 1, 2 give 4- and 8-rings. They work only when the outcome is Ok
// after the net is built: the net's refusals stand, any other value is kept, and a variant out of range gives
// OutOfRange.
void TileRotatedC6RH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC8RH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC6RV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink);
void TileRotatedC8RV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink);

}  // namespace quarnel
