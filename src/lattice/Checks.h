// The first numbers a chemist looks at for a product: counts, degrees, bonds that should not be there,
// whether it is one molecule, bond lengths and angles.
#pragma once

#include <cstdint>
#include <map>

#include "lattice/MolecularGraph.h"

namespace quarnel {

struct ProductChecks {
  std::uint32_t atoms = 0;
  std::uint32_t bonds = 0;           // distinct pairs of distinct atoms
  std::uint32_t self_bonds = 0;      // entries (a, a)
  std::uint32_t repeated_bonds = 0;  // entries of a pair already listed, in either order
  std::uint32_t isolated = 0;        // atoms without a bond to another atom
  std::map<std::uint32_t, std::uint32_t>
      degrees;             // distinct neighbours -> how many atoms have that many (0 for isolated atoms)
  bool connected = false;  // every atom reachable from every other (true for one atom; false for none)
  // Over the distinct bonds, in the file's units; 0 when there are none.
  double bond_min = 0, bond_mean = 0, bond_max = 0;
  // Between any two distinct bonds at one atom, in degrees; 0 when no atom has two. A bond of length 0 (two
  // atoms at one place) makes no angle.
  double angle_min = 0, angle_max = 0;
};

// bonds + self_bonds + repeated_bonds is the number of entries in graph.bonds. The angles take every pair of
// bonds at an atom, so the time grows with the sum of the squared degrees: linear for the products, whose
// atoms have at most five neighbours.
ProductChecks CheckProduct(const MolecularGraph& graph);

}  // namespace quarnel
