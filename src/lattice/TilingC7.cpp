// Tilings of the torus with bands of 5-rings and 7-rings: g bands of four lines each, then hexagons.
#include "lattice/Lattice.h"
#include "lattice/LineTiler.h"

namespace quarnel {

namespace {

using tiling::Lines;
using tiling::LineTiler;

enum class LineKind {
  EveryOther,  // bonds along the line at positions 1, 3, 5, ...
  Complement,  // bonds along the line where the line before has none
  Diagonals,   // a diagonal from every cell of the line into the next line
  Empty,       // no bonds of its own
};

// Line t (from 1) of a tiling with g >= 0 bands: each band is an every-other line, its complement, a line
// of diagonals and the line they reach; after the bands the lines alternate, starting with an every-other
// line. Compared in 64 bits, so that no band count overflows.
LineKind KindOf(std::uint32_t t, std::int32_t g) {
  const std::int64_t band_lines = 4 * static_cast<std::int64_t>(g);
  const std::int64_t line = t;
  if (line <= band_lines) {
    switch (t % 4) {
      case 1:
        return LineKind::EveryOther;
      case 2:
        return LineKind::Complement;
      case 3:
        return LineKind::Diagonals;
      default:
        return LineKind::Empty;
    }
  }
  return line == band_lines + 1 ? LineKind::EveryOther : LineKind::Complement;
}

void TileC7(Lines lines, std::int32_t g, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
            Outcome& outcome, ProgressSink& sink) {
  if (tiling::ParityRefused(points, bonds, outcome, tiling::OddC::Refused)) return;
  // A negative count would make line 1 the complement of a line 0 outside the grid.
  const std::int64_t line_count = lines == Lines::Rows ? points.c : points.n;
  if (g < 0 || line_count < 4 * static_cast<std::int64_t>(g)) {
    outcome = Outcome::OutOfRange;
    return;
  }
  bonds.Items.resize(tiling::TilingArrayLength(points));
  LineTiler tiler(lines, points, grid, bonds);
  ReportStart(sink);
  if (!tiler.NoAtoms()) {
    const std::uint32_t count = tiler.LineCount();
    for (std::uint32_t t = 1; t <= count; ++t) {
      switch (KindOf(t, g)) {
        case LineKind::EveryOther:
          tiler.AddEveryOther(t, false, nullptr);
          break;
        case LineKind::Complement:
          tiler.AddComplement(t, t - 1);
          break;
        case LineKind::Diagonals:
          for (std::uint32_t p = 1; p <= tiler.LineLength(); ++p) tiler.AddDiagonal(t, p);
          break;
        case LineKind::Empty:
          break;
      }
      ReportStep(sink, t, count);
    }
    tiler.AddAcross(sink);
  }
  tiler.Finish(sink);
}

}  // namespace

void TileC7H(std::int32_t G, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
             Outcome& outcome, ProgressSink& sink) {
  TileC7(Lines::Rows, G, points, grid, bonds, outcome, sink);
}

void TileC7V(std::int32_t G, const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
             Outcome& outcome, ProgressSink& sink) {
  TileC7(Lines::Columns, G, points, grid, bonds, outcome, sink);
}

}  // namespace quarnel
