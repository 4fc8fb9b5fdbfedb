#include "lattice/MolecularGraph.h"

#include <algorithm>
#include <vector>

namespace quarnel {

namespace {

// The atoms a layer record holds: n*c in 16-bit arithmetic, never more than its array.
std::uint32_t StoredAtoms(const AtomPositions& layer) {
  const std::uint16_t declared = static_cast<std::uint16_t>(static_cast<std::uint32_t>(layer.n) * layer.c);
  const std::size_t stored = layer.Points.empty() ? 0 : layer.Points.size() - 1;
  return static_cast<std::uint32_t>(std::min<std::size_t>(declared, stored));
}

// Appends the layer's atoms and its table's bonds (shifted by `offset`); the atoms that have a bond are
// marked in `bonded`.
void AddLayer(MolecularGraph& graph, const AtomPositions& layer, const BondTable& table, std::uint32_t offset,
              std::vector<bool>& bonded) {
  const std::uint32_t atoms = StoredAtoms(layer);
  graph.atoms.resize(offset + atoms);
  bonded.resize(offset + atoms, false);
  for (std::uint32_t k = 1; k <= atoms; ++k) graph.atoms[offset + k - 1] = layer.Points[k];
  const std::size_t count =
      std::min<std::size_t>(table.Count, table.Items.empty() ? 0 : table.Items.size() - 1);
  for (std::size_t k = 1; k <= count; ++k) {
    const Bond& e = table.Items[k];
    if (e.A < 1 || e.A > atoms || e.B < 1 || e.B > atoms) continue;
    const std::uint32_t a = offset + e.A - 1;
    const std::uint32_t b = offset + e.B - 1;
    graph.bonds.emplace_back(a, b);
    bonded[a] = bonded[b] = true;
  }
}

}  // namespace

MolecularGraph OneLayerGraph(const AtomPositions& layer, const BondTable& bonds, bool aromatic,
                             const Surface& surface) {
  MolecularGraph graph;
  graph.surface = surface;
  graph.aromatic = aromatic;
  std::vector<bool> bonded;
  AddLayer(graph, layer, bonds, 0, bonded);
  graph.layer_atoms = static_cast<std::uint32_t>(graph.atoms.size());
  return graph;
}

MolecularGraph TwoLayerGraph(const AtomPositions& layer1, const BondTable& bonds1,
                             const AtomPositions& layer2, const BondTable& bonds2, const Surface& surface) {
  MolecularGraph graph;
  graph.surface = surface;
  graph.layers = 2;
  std::vector<bool> bonded;
  AddLayer(graph, layer1, bonds1, 0, bonded);
  const std::uint32_t first = static_cast<std::uint32_t>(graph.atoms.size());
  AddLayer(graph, layer2, bonds2, first, bonded);
  graph.layer_atoms = first;
  // The file lists the twin of every atom that has a bond in its own layer.
  const std::uint32_t twins =
      std::min<std::uint32_t>(first, static_cast<std::uint32_t>(graph.atoms.size()) - first);
  for (std::uint32_t k = 0; k < twins; ++k)
    if (bonded[k] || bonded[first + k]) graph.bonds.emplace_back(k, first + k);
  return graph;
}

Adjacency SimpleAdjacency(const MolecularGraph& graph) {
  const std::uint32_t atoms = static_cast<std::uint32_t>(graph.atoms.size());
  // Every entry but the self-bonds at both its ends, in table order; then each atom's list without the
  // neighbours it already has, which leaves every neighbour where its first bond put it.
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(atoms) + 1, 0);
  for (const auto& [a, b] : graph.bonds) {
    if (a == b) continue;
    ++offsets[a + 1];
    ++offsets[b + 1];
  }
  for (std::size_t v = 1; v < offsets.size(); ++v) offsets[v] += offsets[v - 1];
  std::vector<std::uint32_t> entries(offsets.back());
  std::vector<std::uint32_t> next(offsets.begin(), offsets.end() - 1);
  for (const auto& [a, b] : graph.bonds) {
    if (a == b) continue;
    entries[next[a]++] = b;
    entries[next[b]++] = a;
  }
  Adjacency adjacency;
  adjacency.offsets.assign(static_cast<std::size_t>(atoms) + 1, 0);
  adjacency.targets.reserve(entries.size());
  // last[w] == v + 1 once w is among the neighbours of v.
  std::vector<std::uint32_t> last(atoms, 0);
  for (std::uint32_t v = 0; v < atoms; ++v) {
    for (std::uint32_t k = offsets[v]; k < offsets[v + 1]; ++k) {
      const std::uint32_t w = entries[k];
      if (last[w] == v + 1) continue;
      last[w] = v + 1;
      adjacency.targets.push_back(w);
    }
    adjacency.offsets[v + 1] = static_cast<std::uint32_t>(adjacency.targets.size());
  }
  return adjacency;
}

bool IsConnected(const Adjacency& adjacency) {
  const std::uint32_t atoms = adjacency.Atoms();
  if (atoms == 0) return false;
  std::vector<bool> reached(atoms, false);
  std::vector<std::uint32_t> queue{0};
  queue.reserve(atoms);
  reached[0] = true;
  for (std::size_t head = 0; head < queue.size(); ++head)
    for (std::uint32_t k = adjacency.offsets[queue[head]]; k < adjacency.offsets[queue[head] + 1]; ++k) {
      const std::uint32_t w = adjacency.targets[k];
      if (reached[w]) continue;
      reached[w] = true;
      queue.push_back(w);
    }
  return queue.size() == atoms;
}

}  // namespace quarnel
