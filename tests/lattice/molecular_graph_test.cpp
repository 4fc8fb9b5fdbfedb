#include "lattice/MolecularGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lattice/Lattice.h"
#include "lattice/Tube.h"
#include "output/Hin.h"
#include "support/LatticeTestUtil.h"

namespace quarnel {
namespace {

using testing::PlainTorus;
using testing::Table;

// One atom line of a HIN file.
struct FileAtom {
  Point3D at;
  std::vector<std::uint32_t> neighbours;  // as listed, numbered from 1
  std::string kinds;                      // the bond letters, one per neighbour
};

// The atom lines of a composed file by atom number.
std::map<std::uint32_t, FileAtom> ReadAtoms(const std::string& text) {
  std::map<std::uint32_t, FileAtom> atoms;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("atom ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string word, dash1, element, type, dash2, zero;
    std::uint32_t number = 0, count = 0;
    FileAtom atom;
    fields >> word >> number >> dash1 >> element >> type >> dash2 >> zero >> atom.at.x >> atom.at.y >>
        atom.at.z >> count;
    for (std::uint32_t k = 0; k < count; ++k) {
      std::uint32_t other = 0;
      std::string kind;
      fields >> other >> kind;
      atom.neighbours.push_back(other);
      atom.kinds += kind;
    }
    EXPECT_TRUE(fields) << line;
    atoms[number] = atom;
  }
  return atoms;
}

// What the graph says the file lists: each atom that has a bond entry, its position and its neighbours in
// entry order (entry (a, b) gives b to a, and a to b unless a = b).
void ExpectGraphIsFile(const MolecularGraph& graph, const std::string& text, std::size_t atoms) {
  const std::map<std::uint32_t, FileAtom> file = ReadAtoms(text);
  ASSERT_EQ(graph.atoms.size(), atoms);
  std::vector<std::vector<std::uint32_t>> lists(atoms);
  for (const auto& [a, b] : graph.bonds) {
    ASSERT_LT(a, atoms);
    ASSERT_LT(b, atoms);
    lists[a].push_back(b + 1);
    if (a != b) lists[b].push_back(a + 1);
  }
  std::size_t listed = 0;
  for (std::uint32_t v = 0; v < atoms; ++v) {
    SCOPED_TRACE("atom " + std::to_string(v + 1));
    const auto it = file.find(v + 1);
    if (lists[v].empty()) {
      EXPECT_EQ(it, file.end());
      continue;
    }
    ++listed;
    ASSERT_NE(it, file.end());
    EXPECT_EQ(lists[v], it->second.neighbours);
    EXPECT_NEAR(graph.atoms[v].x, it->second.at.x, 5e-7);
    EXPECT_NEAR(graph.atoms[v].y, it->second.at.y, 5e-7);
    EXPECT_NEAR(graph.atoms[v].z, it->second.at.z, 5e-7);
    EXPECT_EQ(it->second.kinds, std::string(lists[v].size(), graph.aromatic ? 'a' : 's'));
  }
  EXPECT_EQ(listed, file.size());

  // The distinct neighbours: the file's lists without the atom itself and without repeats, in order.
  const Adjacency adjacency = SimpleAdjacency(graph);
  ASSERT_EQ(adjacency.Atoms(), atoms);
  std::size_t targets = 0;
  for (std::uint32_t v = 0; v < atoms; ++v) {
    std::vector<std::uint32_t> distinct;
    for (std::uint32_t other : lists[v])
      if (other != v + 1 && std::find(distinct.begin(), distinct.end(), other) == distinct.end())
        distinct.push_back(other);
    std::vector<std::uint32_t> got;
    for (std::uint32_t k = adjacency.offsets[v]; k < adjacency.offsets[v + 1]; ++k)
      got.push_back(adjacency.targets[k] + 1);
    EXPECT_EQ(got, distinct) << "atom " << v + 1;
    targets += distinct.size();
  }
  EXPECT_EQ(adjacency.Bonds(), targets / 2);
}

const HinHeader kHeader{"3", "1"};
const Surface kTorus84{Surface::Kind::Torus, 3, 8, 4};

TEST(MolecularGraph, OneLayerIsTheFileOfThatLayer) {
  NullProgressSink quiet;
  struct Case {
    std::string label;
    std::function<void(PlainTorus&, Outcome&)> build;
    BondKind kind;
  };
  const std::vector<Case> cases = {
      {"square net", [](PlainTorus&, Outcome&) {}, kSingleBonds},
      {"C6H", [&](PlainTorus& t, Outcome& o) { TileC6H(t.points, t.grid, t.bonds, o, quiet); },
       kAromaticBonds},
      {"C8V", [&](PlainTorus& t, Outcome& o) { TileC8V(t.points, t.grid, t.bonds, o, quiet); },
       kAromaticBonds},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.label);
    PlainTorus torus(8, 4);
    Outcome outcome = Outcome::Ok;
    t.build(torus, outcome);
    ASSERT_EQ(outcome, Outcome::Ok);
    const MolecularGraph graph = OneLayerGraph(torus.points, torus.bonds, t.kind == kAromaticBonds, kTorus84);
    EXPECT_EQ(graph.layers, 1u);
    EXPECT_EQ(graph.layer_atoms, 32u);
    EXPECT_EQ(graph.bonds.size(), torus.bonds.Count);
    ExpectGraphIsFile(graph, ComposeHinOneLayer(torus.points, torus.bonds, t.kind, kHeader, quiet), 32);
  }
}

TEST(MolecularGraph, TableWithSelfBondsRepeatsAndLoneAtoms) {
  // Atoms 5..32 have no bond and are not in the file; (3, 3) lists atom 3 once, (2, 1) repeats (1, 2).
  NullProgressSink quiet;
  const PlainTorus torus(8, 4);
  const BondTable table = Table({{1, 2}, {2, 3}, {3, 3}, {2, 1}, {4, 1}});
  const MolecularGraph graph = OneLayerGraph(torus.points, table, false, kTorus84);
  ExpectGraphIsFile(graph, ComposeHinOneLayer(torus.points, table, kSingleBonds, kHeader, quiet), 32);
  const Adjacency adjacency = SimpleAdjacency(graph);
  EXPECT_EQ(adjacency.Bonds(), 3u);
  EXPECT_EQ(adjacency.Degree(0), 2u);
  EXPECT_EQ(adjacency.Degree(2), 1u);
  EXPECT_EQ(adjacency.Degree(4), 0u);
}

TEST(MolecularGraph, TwoLayersAreTheFileOfBoth) {
  NullProgressSink quiet;
  PlainTorus outer(8, 4);
  Outcome outcome = Outcome::Ok;
  TileC6V(outer.points, outer.grid, outer.bonds, outcome, quiet);
  ASSERT_EQ(outcome, Outcome::Ok);
  AtomPositions inner;
  EmbedTorus(8, 4, inner, 3, 0.5, quiet);
  const MolecularGraph graph = TwoLayerGraph(outer.points, outer.bonds, inner, outer.bonds, kTorus84);
  EXPECT_EQ(graph.layers, 2u);
  EXPECT_EQ(graph.layer_atoms, 32u);
  EXPECT_FALSE(graph.aromatic);
  EXPECT_EQ(graph.LayerOf(31), 0u);
  EXPECT_EQ(graph.LayerOf(32), 1u);
  EXPECT_EQ(graph.bonds.size(), 2u * outer.bonds.Count + 32);
  ExpectGraphIsFile(graph, ComposeHinTwoLayers(outer.points, outer.bonds, inner, outer.bonds, kHeader, quiet),
                    64);
}

TEST(MolecularGraph, TubeIsItsFile) {
  NullProgressSink quiet;
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  EmbedTube(6, 4, 1, 3, points, quiet);
  BuildTubeGrid(points, grid, quiet);
  BuildTubeNet(points, grid, bonds, quiet);
  Outcome outcome = Outcome::Ok;
  TileTubeC6V(points, grid, bonds, outcome, quiet);
  ASSERT_EQ(outcome, Outcome::Ok);
  const MolecularGraph graph = OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Tube, 0, 4, 6});
  EXPECT_EQ(graph.surface.kind, Surface::Kind::Tube);
  ExpectGraphIsFile(graph, ComposeHinOneLayer(points, bonds, kAromaticBonds, kHeader, quiet), 24);
}

}  // namespace
}  // namespace quarnel
