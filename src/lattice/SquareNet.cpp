// The three generators every torus product starts from: the atoms, the index grid and the square net.
#include <cmath>
#include <numbers>

#include "lattice/Lattice.h"

namespace quarnel {

void EmbedTorus(std::uint16_t c, std::uint16_t n, AtomPositions& points, double R, double r,
                ProgressSink& sink) {
  points.n = n;
  points.c = c;
  // Atoms fill entries 1 to n*c, since k is incremented before each write; the product is widened
  // first so that it cannot wrap.
  points.Points.resize(static_cast<std::size_t>(n) * c + 2);
  ReportStart(sink);
  const double two_pi = 2 * std::numbers::pi;
  std::size_t k = 0;
  for (std::uint32_t i = 1; i <= c; ++i) {
    // Multiply first, divide last: the sign printed for coordinates that round to zero depends on it.
    const double theta = ((i - 1) * two_pi) / c;
    // Distance from the z axis: row 1 (theta 0) lies on the outer rim at R + r, with z = 0.
    const double rho = R + r * std::cos(theta);
    const double z = r * std::sin(theta);
    for (std::uint32_t j = 1; j <= n; ++j) {
      const double phi = ((j - 1) * two_pi) / n;
      points.Points[++k] = Point3D{rho * std::cos(phi), rho * std::sin(phi), z};
    }
    ReportStep(sink, i, c);
  }
  ReportEnd(sink);
}

void BuildIndexGrid(const AtomPositions& points, IndexGrid& grid, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  const std::uint16_t width = static_cast<std::uint16_t>(n + 1u);
  SizeGrid(grid, (c + 1u) * (n + 1u));
  ReportStart(sink);
  NumberAtomsRowByRow(grid, width, c, n, sink);
  for (std::uint32_t j = 1; j <= n; ++j) {
    // Row c+1 repeats row 1 and must be filled before CloseRows, which closes this row too.
    SetCell(grid, width, c + 1u, j, Cell(grid, n, 1, j));
    ReportStep(sink, j, n);
  }
  CloseRows(grid, width, c + 1u, sink);
  ReportEnd(sink);
}

// Only n and c are read from points; atom numbers come from the grid, so the grid decides how the
// net closes.
void BuildSquareNet(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds,
                    ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  const std::size_t length = 2 * static_cast<std::size_t>(n) * c + 1;
  bonds.Items.resize(length);
  ReportStart(sink);
  std::size_t k = 0;
  for (std::uint32_t i = 1; i <= c; ++i) {
    // At j = n the partner is the closing column: on a plain grid with n = 4, row 1 ends with bond
    // (4, 1).
    for (std::uint32_t j = 1; j <= n; ++j)
      bonds.Items[++k] = Bond{Cell(grid, n, i, j), Cell(grid, n, i, j + 1)};
    ReportStep(sink, i, c);
  }
  for (std::uint32_t j = 1; j <= n; ++j) {
    // Here i runs innermost, and i = c reaches the closing row, joining the last row to the first.
    for (std::uint32_t i = 1; i <= c; ++i)
      bonds.Items[++k] = Bond{Cell(grid, n, i, j), Cell(grid, n, i + 1, j)};
    ReportStep(sink, j, n);
  }
  ReportEnd(sink);
  bonds.Count = static_cast<std::uint16_t>(k);
}

}  // namespace quarnel
