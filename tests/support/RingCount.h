// Ring (face) counts of a lattice drawn on the torus by its index grid, and the bonds on each atom.
//
// How a bond is drawn: atom A sits in the atom cell (i, j), 1 <= i <= c, 1 <= j <= n, that holds it (the
// first such cell, row by row). The bond (A, B) leaves A east when B is in cell (i, j+1), south for
// (i+1, j), south-east for (i+1, j+1), south-west for (i+1, j-1); or, when A is in that neighbour cell of B,
// west, north, north-west or north-east. The neighbours are read from the grid, its extra row and column
// included, so a twisted grid is drawn as it closes. Only south-west from column 1 has no cell to read: it
// goes to column n of the next row, which holds where the columns close plainly. A bond that fits none of
// these is counted in `unplaced` and left out of the drawing. Directions are tried in the order above, so on
// a grid where two neighbour cells hold the same atom (a line of one or two atoms) the first one wins.
//
// Around each atom the bonds are taken counter-clockwise, rows running down the page (ties in the order of
// the table); every face of that drawing is traced once, and `sizes` maps a face length to how many faces
// have it. A lattice that really lies on the torus has no unplaced bond and V - E + F = 0.
//
//   RingCounts r = CountRings(grid, c, n, bonds);
//   EXPECT_EQ(r.unplaced, 0);
//   EXPECT_EQ(r.sizes, (std::map<int, int>{{4, 16}, {8, 16}}));
//   EXPECT_EQ(r.EulerCharacteristic(), 0);
//
// AtomDegrees(bonds, atoms) counts the bonds on every atom 1..atoms (a bond (a, a) counts twice).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "lattice/Lattice.h"

namespace quarnel::testing {

struct RingCounts {
  std::map<int, int> sizes;  // face length -> number of faces
  int unplaced = 0;          // bonds that join no neighbouring cells
  int atoms = 0;             // atoms on which at least one placed bond ends
  int bonds = 0;             // placed bonds
  int EulerCharacteristic() const {
    int faces = 0;
    for (const auto& [length, count] : sizes) faces += count;
    return atoms - bonds + faces;
  }
};

inline std::vector<int> AtomDegrees(const BondTable& bonds, int atoms) {
  std::vector<int> degree(static_cast<std::size_t>(atoms) + 1, 0);
  for (std::size_t k = 1; k <= bonds.Count && k < bonds.Items.size(); ++k)
    for (const std::uint16_t end : {bonds.Items[k].A, bonds.Items[k].B})
      if (end >= 1 && end <= atoms) ++degree[end];
  return degree;
}

inline RingCounts CountRings(const IndexGrid& grid, std::uint16_t c, std::uint16_t n,
                             const BondTable& bonds) {
  auto cell = [&](std::uint32_t i, std::uint32_t j) { return Cell(grid, n, i, j); };
  // Directions, counter-clockwise from east, with rows running down the page.
  enum Dir { E, NE, N, NW, W, SW, S, SE };
  struct Step {
    int di, dj;
    Dir forward, backward;
  };
  const Step steps[] = {{0, 1, E, W}, {1, 0, S, N}, {1, 1, SE, NW}, {1, -1, SW, NE}};

  std::vector<std::pair<std::uint32_t, std::uint32_t>> where(65536, {0, 0});
  for (std::uint32_t i = c; i >= 1; --i)
    for (std::uint32_t j = n; j >= 1; --j) where[cell(i, j)] = {i, j};
  auto neighbour = [&](std::uint16_t atom, const Step& s) -> int {
    const auto [i, j] = where[atom];
    if (i == 0) return -1;
    const std::uint32_t jj = s.dj > 0 ? j + 1 : s.dj == 0 ? j : (j == 1 ? n : j - 1);
    return cell(i + static_cast<std::uint32_t>(s.di), jj);
  };

  // Darts, two for each placed bond: the even one leaves A, the odd one right after it leaves B.
  struct Dart {
    std::uint16_t from;
    Dir dir;
  };
  std::vector<Dart> darts;
  RingCounts out;
  for (std::size_t k = 1; k <= bonds.Count && k < bonds.Items.size(); ++k) {
    const Bond b = bonds.Items[k];
    bool placed = false;
    for (const Step& s : steps) {
      if (neighbour(b.A, s) == b.B) {
        darts.push_back({b.A, s.forward});
        darts.push_back({b.B, s.backward});
        placed = true;
      } else if (neighbour(b.B, s) == b.A) {
        darts.push_back({b.A, s.backward});
        darts.push_back({b.B, s.forward});
        placed = true;
      }
      if (placed) break;
    }
    if (!placed) ++out.unplaced;
  }
  out.bonds = static_cast<int>(darts.size() / 2);

  // The rotation at each atom: its darts counter-clockwise.
  std::map<std::uint16_t, std::vector<std::size_t>> around;
  for (std::size_t d = 0; d < darts.size(); ++d) around[darts[d].from].push_back(d);
  std::vector<std::size_t> position(darts.size());
  for (auto& [atom, list] : around) {
    std::stable_sort(list.begin(), list.end(),
                     [&](std::size_t x, std::size_t y) { return darts[x].dir < darts[y].dir; });
    for (std::size_t p = 0; p < list.size(); ++p) position[list[p]] = p;
  }
  out.atoms = static_cast<int>(around.size());

  // A face: arrive at an atom along a dart, leave along the bond that follows the way back, clockwise.
  std::vector<bool> seen(darts.size(), false);
  for (std::size_t start = 0; start < darts.size(); ++start) {
    if (seen[start]) continue;
    int length = 0;
    std::size_t d = start;
    while (!seen[d]) {
      seen[d] = true;
      ++length;
      const std::size_t back = d ^ 1u;
      const std::vector<std::size_t>& list = around[darts[back].from];
      d = list[(position[back] + list.size() - 1) % list.size()];
    }
    ++out.sizes[length];
  }
  return out;
}

}  // namespace quarnel::testing
