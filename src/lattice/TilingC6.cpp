// Hexagonal tilings of the torus: the bonds of one direction kept every other, staggered like the bricks
// of a wall, so that every face is made of two grid squares.
#include "lattice/Lattice.h"
#include "lattice/LineTiler.h"

namespace quarnel {

namespace {

using tiling::Lines;
using tiling::LineTiler;

// Each line gets its bonds where the line before has none.
std::uint32_t LineBefore(std::uint32_t t) { return t - 1; }

void TileC6(Lines lines, bool start_at_second, const AtomPositions& points, const IndexGrid& grid,
            BondTable& bonds, ProgressSink& sink) {
  LineTiler tiler(lines, points, grid, bonds);
  tiling::StaggeredTiling(tiler, start_at_second, &LineBefore, sink);
}

bool C6Refused(const AtomPositions& points, BondTable& bonds, Outcome& outcome) {
  return tiling::ParityRefused(points, bonds, outcome, tiling::OddC::RefusedOnPlainGrid);
}

// The V patterns size their array themselves.
void TileC6Columns(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, bool start_at_second,
                   Outcome& outcome, ProgressSink& sink) {
  if (C6Refused(points, bonds, outcome)) return;
  bonds.Items.resize(tiling::TilingArrayLength(points));
  TileC6(Lines::Columns, start_at_second, points, grid, bonds, sink);
}

}  // namespace

void TileC6H(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink) {
  if (C6Refused(points, bonds, outcome)) return;
  // Written into the square net's array, which LineTiler grows if an earlier step left it short.
  TileC6(Lines::Rows, false, points, grid, bonds, sink);
}

void TileC6V(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
             ProgressSink& sink) {
  TileC6Columns(points, grid, bonds, false, outcome, sink);
}

void TileC6TwistVCut(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
                     std::int32_t TwistedFaces, Outcome& outcome, ProgressSink& sink) {
  TileC6Columns(points, grid, bonds, TwistedFaces % 2 != 0, outcome, sink);
}

}  // namespace quarnel
