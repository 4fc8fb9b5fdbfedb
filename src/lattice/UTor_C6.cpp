// Hexagonal tilings of the torus: the bonds of one direction kept every other, staggered like the bricks
// of a wall, so that every face is made of two grid squares.
#include "lattice/UTor.h"
#include "lattice/UTor_Lines.h"

namespace quarnel {

namespace {

using tiling::Lines;
using tiling::LineTiler;

// Each line gets its bonds where the line before has none.
std::uint32_t LineBefore(std::uint32_t t) { return t - 1; }

void TileC6(Lines lines, bool start_at_second, const TabPunct3D& points, const TabIndiciPuncte& grid,
            TabLeg& bonds, ProgressSink& sink) {
  LineTiler tiler(lines, points, grid, bonds);
  tiling::StaggeredTiling(tiler, start_at_second, &LineBefore, sink);
}

bool Refused(const TabPunct3D& points, TabLeg& bonds, std::int32_t& Flag) {
  return tiling::ParityRefused(points, bonds, Flag, tiling::OddC::RefusedWhenFlagZero);
}

// The V patterns size their array themselves.
void TileC6Columns(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, bool start_at_second,
                   std::int32_t& Flag, ProgressSink& sink) {
  if (Refused(points, bonds, Flag)) return;
  bonds.Items.resize(tiling::TilingArrayLength(points));
  TileC6(Lines::Columns, start_at_second, points, grid, bonds, sink);
}

}  // namespace

void TileC6H(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink) {
  if (Refused(points, bonds, Flag)) return;
  // Written into the square net's array, which LineTiler grows if an earlier step left it short.
  TileC6(Lines::Rows, false, points, grid, bonds, sink);
}

void TileC6V(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
             ProgressSink& sink) {
  TileC6Columns(points, grid, bonds, false, Flag, sink);
}

void TileC6TwistVCut(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                     std::int32_t TwistedFaces, std::int32_t& Flag, ProgressSink& sink) {
  TileC6Columns(points, grid, bonds, TwistedFaces % 2 != 0, Flag, sink);
}

}  // namespace quarnel
