// Inside the torus tilings: the walk they share. A tiling patterns the lines of one grid direction (the rows
// of an H pattern, the columns of a V pattern) and then adds every bond of the other direction.
//
// Cells are named by line t and position p along it: for rows, cell (t, p) is grid cell (row t, column p);
// for columns it is grid cell (row p, column t). A bond along line t at position p joins (t, p) to (t, p+1);
// a bond across joins (t, p) to (t+1, p); a diagonal joins (t, p) to (t+1, p+1), which is grid cell
// (row+1, column+1) in both directions. The grid's extra row and column close every line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lattice/Lattice.h"

namespace quarnel::tiling {

enum class Lines { Rows, Columns };

// When an odd c is refused: always, or only when the outcome comes in as Ok (a twisted grid may have odd c).
enum class OddC { Refused, RefusedOnPlainGrid };

// Sets Count to 0, then: n odd gives OddColumns; c odd gives OddRows under `rule`. True when refused; nothing
// else is touched.
bool ParityRefused(const AtomPositions& points, BondTable& bonds, Outcome& outcome, OddC rule);

// 2*n*c+1, the length of a bond array that holds any tiling of the lattice.
std::size_t TilingArrayLength(const AtomPositions& points);

// Adds bonds to a table from entry 1 on, and answers for the bonds along lines built so far in this call
// as FindBond over them would, in constant time. The array is grown to TilingArrayLength when shorter,
// which is room for every bond a tiling adds (at most one along or diagonal and one across per cell).
class LineTiler {
 public:
  LineTiler(Lines lines, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds);

  std::uint32_t LineCount() const { return line_count_; }
  std::uint32_t LineLength() const { return line_length_; }
  bool NoAtoms() const { return line_count_ == 0 || line_length_ == 0; }

  void AddAlong(std::uint32_t t, std::uint32_t p) { AddIndexed(CellAt(t, p), CellAt(t, p + 1)); }
  void AddDiagonal(std::uint32_t t, std::uint32_t p) { AddIndexed(CellAt(t, p), CellAt(t + 1, p + 1)); }
  // Line t gets the bonds along it at every other position, from position 1, or from 2 when
  // `start_at_second`; the gauge follows the positions when `per_position` is given.
  void AddEveryOther(std::uint32_t t, bool start_at_second, ProgressSink* per_position);
  // Line t gets the bonds along it at the positions where line `looked_at` has none built.
  void AddComplement(std::uint32_t t, std::uint32_t looked_at);
  // Every bond across, position after position, each over all lines; the gauge follows the positions.
  // Nothing is looked up afterwards, so these bonds are not indexed.
  void AddAcross(ProgressSink& sink);
  // The end of the call: Idle, gauge 0, Count := the bonds added.
  void Finish(ProgressSink& sink);

 private:
  std::uint16_t CellAt(std::uint32_t t, std::uint32_t p) const;
  // Whether the bond along line t at position p, as an ordered pair, is among the bonds added so far.
  bool Built(std::uint32_t t, std::uint32_t p) const {
    return index_.Contains(CellAt(t, p), CellAt(t, p + 1));
  }
  void AddIndexed(std::uint16_t a, std::uint16_t b) {
    Add(a, b);
    index_.Add(a, b);
  }
  void Add(std::uint16_t a, std::uint16_t b) { bonds_.Items[++k_] = Bond{a, b}; }

  Lines lines_;
  const IndexGrid& grid_;
  BondTable& bonds_;
  std::uint16_t n_;
  std::uint32_t line_count_;
  std::uint32_t line_length_;
  std::size_t k_ = 0;
  BondIndex index_;
};

// The staggered tilings (C6, C8): line 1 gets the bonds along it at every other position, starting at
// position 1, or at 2 when `start_at_second` (gauge per position); each further line t gets them where line
// reference(t) has none (gauge per line); then every bond across. Starts with "Working ..."; with no atoms
// it adds nothing and only reports the start and the end.
void StaggeredTiling(LineTiler& tiler, bool start_at_second, std::uint32_t (*reference)(std::uint32_t t),
                     ProgressSink& sink);

}  // namespace quarnel::tiling
