// Tilings of the torus with 4-rings and 8-rings: the bonds of one direction kept every other, with a phase
// that repeats every four lines (lines 1, 4, 5, 8, 9, ... start at position 1, the others at position 2).
#include "lattice/Lattice.h"
#include "lattice/LineTiler.h"

namespace quarnel {

namespace {

using tiling::Lines;
using tiling::LineTiler;

// Line 2 gets its bonds where line 1 has none; every later line t where line t-2 has none.
std::uint32_t TwoLinesBefore(std::uint32_t t) { return t == 2 ? 1 : t - 2; }

void TileC8(Lines lines, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
            Outcome& outcome, ProgressSink& sink) {
  if (tiling::ParityRefused(points, bonds, outcome, tiling::OddC::Refused)) return;
  bonds.Items.resize(tiling::TilingArrayLength(points));
  LineTiler tiler(lines, points, grid, bonds);
  tiling::StaggeredTiling(tiler, false, &TwoLinesBefore, sink);
}

}  // namespace

void TileC8H(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink) {
  TileC8(Lines::Rows, points, grid, bonds, outcome, sink);
}

void TileC8V(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink) {
  TileC8(Lines::Columns, points, grid, bonds, outcome, sink);
}

}  // namespace quarnel
