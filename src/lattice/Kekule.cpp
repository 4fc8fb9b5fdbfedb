#include "lattice/Kekule.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/max_cardinality_matching.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quarnel {

namespace {

constexpr std::uint32_t kUnmatched = std::numeric_limits<std::uint32_t>::max();

// A greedy start: every atom, in order, takes its first neighbour that is still free.
void GreedyMatching(const Adjacency& adjacency, std::vector<std::uint32_t>& mate) {
  for (std::uint32_t v = 0; v < adjacency.Atoms(); ++v) {
    if (mate[v] != kUnmatched) continue;
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
      const std::uint32_t w = adjacency.targets[p];
      if (mate[w] == kUnmatched) {
        mate[v] = w;
        mate[w] = v;
        break;
      }
    }
  }
}

// Grows the matching along short alternating paths: from each free atom, a breadth-first search that labels
// every atom at most once (so it never goes round an odd ring) and gives up after `budget` atoms. What it
// leaves, Edmonds' search below finishes; on a lattice, where the greedy start leaves free atoms close to one
// another, it leaves little or nothing.
void ShortAugmentingPaths(const Adjacency& adjacency, std::vector<std::uint32_t>& mate,
                          std::uint32_t budget) {
  const std::uint32_t atoms = adjacency.Atoms();
  std::vector<std::uint32_t> seen(atoms, kUnmatched);  // the free atom whose search labelled it
  std::vector<std::uint32_t> parent(atoms, kUnmatched);
  std::vector<std::uint32_t> queue;
  for (std::uint32_t root = 0; root < atoms; ++root) {
    if (mate[root] != kUnmatched) continue;
    queue.assign(1, root);
    seen[root] = root;
    std::uint32_t end = kUnmatched;
    for (std::size_t head = 0; head < queue.size() && end == kUnmatched && queue.size() < budget; ++head) {
      const std::uint32_t x = queue[head];  // root, or the mate of an atom reached
      for (std::uint32_t p = adjacency.offsets[x]; p < adjacency.offsets[x + 1]; ++p) {
        const std::uint32_t y = adjacency.targets[p];
        if (seen[y] == root) continue;
        seen[y] = root;
        parent[y] = x;
        if (mate[y] == kUnmatched) {
          end = y;
          break;
        }
        if (seen[mate[y]] == root) continue;
        seen[mate[y]] = root;
        queue.push_back(mate[y]);
      }
    }
    // Flip the path end, parent(end), mate(parent(end)), …, root.
    for (std::uint32_t y = end; y != kUnmatched;) {
      const std::uint32_t x = parent[y];
      const std::uint32_t next = x == root ? kUnmatched : mate[x];
      mate[y] = x;
      mate[x] = y;
      y = next;
    }
  }
}

}  // namespace

std::optional<std::vector<bool>> KekuleDoubleBonds(const MolecularGraph& graph) {
  const Adjacency adjacency = SimpleAdjacency(graph);
  const std::uint32_t atoms = adjacency.Atoms();
  if (atoms % 2 != 0) return std::nullopt;
  for (std::uint32_t v = 0; v < atoms; ++v)
    if (adjacency.Degree(v) == 0) return std::nullopt;

  std::vector<std::uint32_t> start(atoms, kUnmatched);
  GreedyMatching(adjacency, start);
  ShortAugmentingPaths(adjacency, start, 256);

  // Boost's Edmonds search (blossoms and all) from that start, until no augmenting path is left.
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
  Graph g(atoms);
  for (std::uint32_t v = 0; v < atoms; ++v)
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p)
      if (v < adjacency.targets[p]) boost::add_edge(v, adjacency.targets[p], g);
  const Vertex none = boost::graph_traits<Graph>::null_vertex();
  std::vector<Vertex> mate(atoms, none);
  for (std::uint32_t v = 0; v < atoms; ++v)
    if (start[v] != kUnmatched) mate[v] = start[v];
  const auto index = boost::get(boost::vertex_index, g);
  boost::edmonds_augmenting_path_finder<Graph, Vertex*, decltype(index)> finder(g, mate.data(), index);
  while (finder.augment_matching()) {
  }
  finder.get_current_matching(mate.data());

  std::vector<bool> doubles;
  doubles.reserve(adjacency.Bonds());
  for (std::uint32_t v = 0; v < atoms; ++v) {
    if (mate[v] == none) return std::nullopt;
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p)
      if (v < adjacency.targets[p]) doubles.push_back(mate[v] == adjacency.targets[p]);
  }
  return doubles;
}

}  // namespace quarnel
