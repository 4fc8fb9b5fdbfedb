// Twisted index grids: the plain grid with every row (H twist) or every column (V twist) rotated, so that
// the torus closes with a shift.
#include <algorithm>

#include "lattice/Lattice.h"

namespace quarnel {

namespace {

enum class Axis { H, V };

// The non-negative remainder of a by m, for m > 0.
std::uint32_t Mod(std::int64_t a, std::uint32_t m) {
  const std::int64_t r = a % static_cast<std::int64_t>(m);
  return static_cast<std::uint32_t>(r < 0 ? r + m : r);
}

// H twist: row i of the output is row i of the plain grid read from column 1 + sign*s on, s being i-1 for
// the first t+1 rows and t for the rest. V twist: the same for columns, read from row 1 - sign*s on (the S
// sense reads upwards, the D sense downwards). Then the extra column (H) or extra row (V) repeats the first.
void BuildTwistedGrid(const AtomPositions& points, IndexGrid& grid, std::int32_t t, Axis axis, int sign,
                      ProgressSink& sink) {
  IndexGrid plain;  // released on every way out, exceptions included
  BuildIndexGrid(points, plain, sink);
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  grid.Count = plain.Count;
  grid.Items.resize(static_cast<std::size_t>(grid.Count) + 1);
  auto set = [&](std::uint32_t i, std::uint32_t j, std::uint16_t value) {
    const std::uint16_t k = GridIndex(static_cast<std::uint16_t>(n + 1u), static_cast<std::uint16_t>(i),
                                      static_cast<std::uint16_t>(j));
    if (k < grid.Items.size()) grid.Items[k] = value;
  };

  // The lines rotated: rows 1..c+1 (H) or columns 1..n+1 (V); inside each, the c or n atoms along it.
  const std::uint32_t lines = (axis == Axis::H ? c : n) + 1u;
  const std::uint32_t along = axis == Axis::H ? n : c;
  auto rotate = [&](std::uint32_t line, std::uint32_t s) {
    for (std::uint32_t k = 1; k <= along; ++k) {
      if (axis == Axis::H) {
        set(line, k,
            Cell(plain, n, line, Mod(static_cast<std::int64_t>(k) - 1 + sign * std::int64_t{s}, n) + 1));
      } else {
        set(k, line,
            Cell(plain, n, Mod(static_cast<std::int64_t>(k) - 1 - sign * std::int64_t{s}, c) + 1, line));
      }
    }
  };

  ReportStart(sink);
  const std::int64_t slanted_end = static_cast<std::int64_t>(t) + 1;  // the first t+1 lines lean
  const std::int64_t slanted_last = std::min<std::int64_t>(slanted_end, lines);
  for (std::int64_t line = 1; line <= slanted_last; ++line) {
    const auto l = static_cast<std::uint32_t>(line);
    rotate(l, along == 0 ? 0 : Mod(line - 1, along));
    ReportStep(sink, l, static_cast<std::uint32_t>(slanted_end));
  }
  const std::uint32_t total = along == 0 ? 0 : Mod(t, along);
  for (std::int64_t line = std::max<std::int64_t>(slanted_end + 1, 1); line <= lines; ++line) {
    const auto l = static_cast<std::uint32_t>(line);
    rotate(l, total);
    ReportStep(sink, l, lines);
  }
  for (std::uint32_t line = 1; line <= lines; ++line) {
    if (axis == Axis::H) {
      set(line, n + 1u, Cell(grid, n, line, 1));
    } else {
      set(c + 1u, line, Cell(grid, n, 1, line));
    }
    ReportStep(sink, line, lines);
  }
  ReportEnd(sink);
}

}  // namespace

void BuildTwistedGridHS(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink) {
  BuildTwistedGrid(points, grid, TwistedFaces, Axis::H, +1, sink);
}

void BuildTwistedGridHD(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink) {
  BuildTwistedGrid(points, grid, TwistedFaces, Axis::H, -1, sink);
}

void BuildTwistedGridVS(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink) {
  BuildTwistedGrid(points, grid, TwistedFaces, Axis::V, +1, sink);
}

void BuildTwistedGridVD(const AtomPositions& points, IndexGrid& grid, std::int32_t TwistedFaces,
                        ProgressSink& sink) {
  BuildTwistedGrid(points, grid, TwistedFaces, Axis::V, -1, sink);
}

bool HTwistFits(std::uint16_t c, std::uint16_t n, std::int32_t TwistedFaces) {
  return n >= 1 && TwistedFaces >= 0 && TwistedFaces <= c;
}

bool VTwistFits(std::uint16_t c, std::uint16_t n, std::int32_t TwistedFaces) {
  return c >= 1 && TwistedFaces >= 0 && TwistedFaces <= n;
}

}  // namespace quarnel
