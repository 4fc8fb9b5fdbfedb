// Alternating single and double bonds for a lattice written as aromatic: a perfect matching of its bonds
// (every atom in exactly one double bond), which every bridgeless lattice with three bonds at each atom and
// an even atom count has.
#pragma once

#include <optional>
#include <vector>

#include "lattice/MolecularGraph.h"

namespace quarnel {

// For every distinct bond, in SimpleAdjacency order (bond k: the k-th pair (v, w) with v < w met walking v
// upwards through its targets), whether it is double. None when the lattice has no perfect matching (then
// it stays aromatic) or has an atom without a bond.
std::optional<std::vector<bool>> KekuleDoubleBonds(const MolecularGraph& graph);

}  // namespace quarnel
