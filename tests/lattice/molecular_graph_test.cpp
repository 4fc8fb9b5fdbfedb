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
#include "support/HinFile.h"
#include "support/LatticeTestUtil.h"

namespace quarnel {
namespace {

using testing::ExpectGraphIsFile;
using testing::PlainTorus;
using testing::Table;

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
