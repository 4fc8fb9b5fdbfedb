// The records' helpers and the three generators every torus product starts from.
#include <cmath>
#include <numbers>

#include "lattice/UTor.h"

namespace quarnel {

// Order matters: a bond stored as (b, a) does not match (a, b). The scan starts at 1 because entry
// 0 is unused, and a count beyond the array is cut to its last entry.
bool FindBond(const TabLeg& bonds, std::uint16_t count, std::uint16_t a, std::uint16_t b) {
  const std::size_t last = std::min<std::size_t>(count, bonds.Items.empty() ? 0 : bonds.Items.size() - 1);
  for (std::size_t k = 1; k <= last; ++k) {
    if (bonds.Items[k].A == a && bonds.Items[k].B == b) return true;
  }
  return false;
}

// Only ever grows the array, keeping the entries and Count; length includes the unused entry 0, so
// 48 bonds need 49.
void EnsureBondCapacity(TabLeg& bonds, std::size_t length) {
  if (bonds.Items.size() < length) bonds.Items.resize(length);
}

void EmbedTorus(std::uint16_t c, std::uint16_t n, TabPunct3D& points, double R, double r,
                ProgressSink& sink) {
  points.n = n;
  points.c = c;
  points.Points.resize(static_cast<std::size_t>(n) * c + 2);
  ReportStart(sink);
  const double two_pi = 2 * std::numbers::pi;
  // Atoms are numbered from 1, row after row, so (i, j) becomes (i - 1) * n + j: with n = 6, i = 2
  // and j = 3 give atom 9.
  std::size_t k = 0;
  for (std::uint32_t i = 1; i <= c; ++i) {
    // Multiply first, divide last: the sign printed for coordinates that round to zero depends on it.
    const double theta = ((i - 1) * two_pi) / c;
    const double rho = R + r * std::cos(theta);
    const double z = r * std::sin(theta);
    for (std::uint32_t j = 1; j <= n; ++j) {
      const double phi = ((j - 1) * two_pi) / n;
      points.Points[++k] = Punct3D{rho * std::cos(phi), rho * std::sin(phi), z};
    }
    ReportStep(sink, i, c);
  }
  ReportEnd(sink);
}

void BuildIndexGrid(const TabPunct3D& points, TabIndiciPuncte& grid, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  const std::uint16_t width = static_cast<std::uint16_t>(n + 1u);
  grid.Count = static_cast<std::uint16_t>((c + 1u) * (n + 1u));
  grid.Items.resize(static_cast<std::size_t>(grid.Count) + 1);
  // Past the 16-bit limits the cell numbers wrap; such cells are dropped rather than written out of bounds.
  auto set = [&](std::uint32_t i, std::uint32_t j, std::uint16_t value) {
    const std::uint16_t k = GridIndex(width, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j));
    if (k < grid.Items.size()) grid.Items[k] = value;
  };
  ReportStart(sink);
  std::uint16_t k = 0;
  for (std::uint32_t i = 1; i <= c; ++i) {
    for (std::uint32_t j = 1; j <= n; ++j) set(i, j, ++k);
    ReportStep(sink, i, c);
  }
  // Row c + 1 repeats row 1, so a step down from the last row lands on the first without a modulo.
  for (std::uint32_t j = 1; j <= n; ++j) {
    set(c + 1u, j, Cell(grid, n, 1, j));
    ReportStep(sink, j, n);
  }
  // Must follow the row copy: running to c + 1, it fills the corner from cell (c + 1, 1), which
  // that copy has just set to atom 1.
  for (std::uint32_t i = 1; i <= c + 1u; ++i) {
    set(i, n + 1u, Cell(grid, n, i, 1));
    ReportStep(sink, i, c + 1u);
  }
  ReportEnd(sink);
}

void BuildSquareNet(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                    ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  // Two bonds per atom plus entry 0: c = 4 and n = 6 give 49.
  const std::size_t length = 2 * static_cast<std::size_t>(n) * c + 1;
  bonds.Items.resize(length);
  ReportStart(sink);
  std::size_t k = 0;
  // At j = n the repeated column closes the ring: with n = 6, atom 6 is joined to atom 1.
  for (std::uint32_t i = 1; i <= c; ++i) {
    for (std::uint32_t j = 1; j <= n; ++j)
      bonds.Items[++k] = Bond{Cell(grid, n, i, j), Cell(grid, n, i, j + 1)};
    ReportStep(sink, i, c);
  }
  for (std::uint32_t j = 1; j <= n; ++j) {
    for (std::uint32_t i = 1; i <= c; ++i)
      bonds.Items[++k] = Bond{Cell(grid, n, i, j), Cell(grid, n, i + 1, j)};
    ReportStep(sink, j, n);
  }
  ReportEnd(sink);
  // Equals the number of bonds written only while 2 * n * c fits in 16 bits.
  bonds.Count = static_cast<std::uint16_t>(k);
}

}  // namespace quarnel
