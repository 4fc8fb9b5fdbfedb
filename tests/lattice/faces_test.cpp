#include "lattice/Faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lattice/Lattice.h"
#include "lattice/Tube.h"
#include "support/BatchTestUtil.h"
#include "support/LatticeTestUtil.h"
#include "support/RingCount.h"

namespace quarnel {
namespace {

using testing::BondList;
using testing::CountRings;
using testing::Pairs;
using testing::RingCounts;
using testing::Table;
using Rings = std::map<std::uint32_t, std::uint32_t>;
using Sizes = std::vector<std::uint32_t>;

// One layer of a torus product, built as the batch builds it, and its molecule.
struct TorusLayer {
  using Grid = std::function<void(const AtomPositions&, IndexGrid&, ProgressSink&)>;
  using Tiling =
      std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  Outcome outcome = Outcome::Ok;

  // The square net on the plain grid, or the grid and tiling given; the outcome is the one a tiling starts
  // from.
  TorusLayer(std::uint16_t c, std::uint16_t n, const Tiling& tiling = {}, const Grid& layout = {},
             Outcome start = Outcome::Ok, double R = 3, double r = 1) {
    NullProgressSink quiet;
    EmbedTorus(c, n, points, R, r, quiet);
    if (layout)
      layout(points, grid, quiet);
    else
      BuildIndexGrid(points, grid, quiet);
    BuildSquareNet(points, grid, bonds, quiet);
    outcome = start;
    if (tiling) tiling(points, grid, bonds, outcome, quiet);
  }
  MolecularGraph Graph(double R = 3) const {
    return OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Torus, R, points.c, points.n});
  }
};

// A tube of n rings of c atoms (tube radius 1, length 3): its net, or the tiling given.
struct TubeLayer {
  using Tiling =
      std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  Outcome outcome = Outcome::Ok;
  std::uint16_t c, n;

  TubeLayer(std::uint16_t rings_of, std::uint16_t rings, const Tiling& tiling = {}) : c(rings_of), n(rings) {
    NullProgressSink quiet;
    EmbedTube(c, n, 1, 3, points, quiet);
    BuildTubeGrid(points, grid, quiet);
    BuildTubeNet(points, grid, bonds, quiet);
    if (tiling) tiling(points, grid, bonds, outcome, quiet);
  }
  MolecularGraph Graph() const {
    return OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Tube, 0, n, c});
  }
};

TorusLayer::Tiling C7H(std::int32_t g) {
  return [g](const AtomPositions& p, const IndexGrid& grid, BondTable& b, Outcome& o, ProgressSink& s) {
    TileC7H(g, p, grid, b, o, s);
  };
}
TorusLayer::Tiling C7V(std::int32_t g) {
  return [g](const AtomPositions& p, const IndexGrid& grid, BondTable& b, Outcome& o, ProgressSink& s) {
    TileC7V(g, p, grid, b, o, s);
  };
}
TorusLayer::Tiling RotatedC6H(std::uint8_t i) {
  return [i](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& o, ProgressSink& s) {
    TileRotatedC6RH(p, g, b, o, i, s);
  };
}
TorusLayer::Tiling RotatedC6V(std::uint8_t i) {
  return [i](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& o, ProgressSink& s) {
    TileRotatedC6RV(p, g, b, o, i, s);
  };
}
TorusLayer::Tiling RotatedNet(bool h) {
  return [h](const AtomPositions& p, const IndexGrid& g, BondTable& b, Outcome& o, ProgressSink& s) {
    if (h)
      BuildRotatedNetRH(p, g, b, o, s);
    else
      BuildRotatedNetRV(p, g, b, o, s);
  };
}
TorusLayer::Grid Twisted(void (*build)(const AtomPositions&, IndexGrid&, std::int32_t, ProgressSink&),
                         std::int32_t faces) {
  return [build, faces](const AtomPositions& p, IndexGrid& g, ProgressSink& s) { build(p, g, faces, s); };
}

// The grid drawing's faces in the census's types.
Rings GridRings(const RingCounts& counts) {
  Rings out;
  for (const auto& [size, count] : counts.sizes)
    out[static_cast<std::uint32_t>(size)] = static_cast<std::uint32_t>(count);
  return out;
}

// Every atom of the product on the same faces.
std::vector<Sizes> Everywhere(std::size_t atoms, const Sizes& sizes) {
  return std::vector<Sizes>(atoms, sizes);
}

std::uint32_t FaceTotal(const Rings& rings) {
  std::uint32_t total = 0;
  for (const auto& [size, count] : rings) total += count;
  return total;
}

struct TorusCase {
  std::string label;
  std::uint16_t c, n;
  TorusLayer::Tiling tiling;
  TorusLayer::Grid grid;
  Outcome start;
  Rings rings;     // counted by hand
  Sizes per_atom;  // the faces at every atom, when they are the same everywhere; empty otherwise
};

// Faces counted by hand: a c x n torus of four-bonded atoms has c*n squares; three-bonded atoms give c*n/2
// faces (V - E + F = 0 with E = 3V/2): all hexagons for C6, half squares and half octagons for C8; a C7
// band of four lines holds a pentagon and a heptagon for every atom of a line, hexagons fill the rest.
std::vector<TorusCase> TorusCases() {
  auto cn = [](int c, int n) { return static_cast<std::uint32_t>(c * n); };
  std::vector<TorusCase> cases = {
      {"square 3x3", 3, 3, {}, {}, Outcome::Ok, {{4, 9}}, {4, 4, 4, 4}},
      {"square 4x5", 4, 5, {}, {}, Outcome::Ok, {{4, 20}}, {4, 4, 4, 4}},
      {"square 8x20", 8, 20, {}, {}, Outcome::Ok, {{4, cn(8, 20)}}, {4, 4, 4, 4}},
      {"C6H 4x6", 4, 6, &TileC6H, {}, Outcome::Ok, {{6, 12}}, {6, 6, 6}},
      {"C6H 8x20", 8, 20, &TileC6H, {}, Outcome::Ok, {{6, 80}}, {6, 6, 6}},
      {"C6V 6x4", 6, 4, &TileC6V, {}, Outcome::Ok, {{6, 12}}, {6, 6, 6}},
      {"C6V 8x20", 8, 20, &TileC6V, {}, Outcome::Ok, {{6, 80}}, {6, 6, 6}},
      {"C8H 8x8", 8, 8, &TileC8H, {}, Outcome::Ok, {{4, 16}, {8, 16}}, {4, 8, 8}},
      {"C8H 8x20", 8, 20, &TileC8H, {}, Outcome::Ok, {{4, 40}, {8, 40}}, {4, 8, 8}},
      {"C8V 12x12", 12, 12, &TileC8V, {}, Outcome::Ok, {{4, 36}, {8, 36}}, {4, 8, 8}},
      {"C8V 8x20", 8, 20, &TileC8V, {}, Outcome::Ok, {{4, 40}, {8, 40}}, {4, 8, 8}},
      {"C7H 8x20 G=1", 8, 20, C7H(1), {}, Outcome::Ok, {{5, 20}, {6, 40}, {7, 20}}, {}},
      {"C7H 8x20 G=2", 8, 20, C7H(2), {}, Outcome::Ok, {{5, 40}, {7, 40}}, {}},
      {"C7H 12x6 G=2", 12, 6, C7H(2), {}, Outcome::Ok, {{5, 12}, {6, 12}, {7, 12}}, {}},
      {"C7V 8x20 G=1", 8, 20, C7V(1), {}, Outcome::Ok, {{5, 8}, {6, 64}, {7, 8}}, {}},
      {"C7V 8x20 G=5", 8, 20, C7V(5), {}, Outcome::Ok, {{5, 40}, {7, 40}}, {}},
      {"RH 8x20", 8, 20, RotatedNet(true), {}, Outcome::Ok, {{4, 160}}, {4, 4, 4, 4}},
      {"RV 6x6", 6, 6, RotatedNet(false), {}, Outcome::Ok, {{4, 36}}, {4, 4, 4, 4}},
      {"twisted HS 2, square 8x20",
       8,
       20,
       {},
       Twisted(&BuildTwistedGridHS, 2),
       Outcome::Ok,
       {{4, 160}},
       {4, 4, 4, 4}},
      {"twisted VD 3, square 5x7",
       5,
       7,
       {},
       Twisted(&BuildTwistedGridVD, 3),
       Outcome::Ok,
       {{4, 35}},
       {4, 4, 4, 4}},
      {"twisted HD 3, C6H 5x8",
       5,
       8,
       &TileC6H,
       Twisted(&BuildTwistedGridHD, 3),
       Outcome::TwistedGrid,
       {{6, 20}},
       {6, 6, 6}},
      {"twisted HS 2, C6H 8x20",
       8,
       20,
       &TileC6H,
       Twisted(&BuildTwistedGridHS, 2),
       Outcome::TwistedGrid,
       {{6, 80}},
       {6, 6, 6}},
  };
  for (std::uint8_t i = 1; i <= 4; ++i) {
    // Appended piece by piece: GCC 12 warns falsely about concatenations with temporaries when optimizing.
    std::string variant = "R";
    variant += std::to_string(i);
    cases.push_back({variant + "H C6 8x20", 8, 20, RotatedC6H(i), {}, Outcome::Ok, {{6, 80}}, {6, 6, 6}});
    cases.push_back({variant + "V C6 8x20", 8, 20, RotatedC6V(i), {}, Outcome::Ok, {{6, 80}}, {6, 6, 6}});
  }
  return cases;
}

TEST(TraceFaces, TorusCensusIsCountedByHandAndByTheGridDrawing) {
  for (const TorusCase& t : TorusCases()) {
    SCOPED_TRACE(t.label);
    const TorusLayer layer(t.c, t.n, t.tiling, t.grid, t.start);
    ASSERT_EQ(layer.outcome, t.start);
    const FaceCensus census = TraceFaces(layer.Graph());
    EXPECT_EQ(census.degenerate, "");
    EXPECT_EQ(census.rings, t.rings);
    EXPECT_EQ(census.faces, FaceTotal(t.rings));
    EXPECT_EQ(census.euler, 0);
    const RingCounts grid = CountRings(layer.grid, t.c, t.n, layer.bonds);
    EXPECT_EQ(grid.unplaced, 0);
    EXPECT_EQ(census.rings, GridRings(grid));
    if (!t.per_atom.empty()) {
      EXPECT_EQ(census.atom_rings, Everywhere(static_cast<std::size_t>(t.c) * t.n, t.per_atom));
    } else {
      // Every atom sits on one face per bond, and every face has as many corners as atoms.
      ASSERT_EQ(census.atom_rings.size(), static_cast<std::size_t>(t.c) * t.n);
      Rings corners;
      for (const Sizes& sizes : census.atom_rings) {
        EXPECT_EQ(sizes.size(), 3u);
        for (std::uint32_t size : sizes) ++corners[size];
      }
      for (auto& [size, count] : corners) count /= size;
      EXPECT_EQ(corners, t.rings);
    }
  }
}

struct TubeCase {
  std::string label;
  std::uint16_t c, n;
  TubeLayer::Tiling tiling;
  Rings rings;  // counted by hand
};

TEST(TraceFaces, TubeCensusLeavesOutTheOpenEnds) {
  // The net has c squares between two neighbouring rings; the H hexagons take every other axial bond, c/2
  // hexagons between two rings; the V hexagons need two rings each, c/2 of them on every ring but the ends.
  const std::vector<TubeCase> cases = {
      {"net 3x3", 3, 3, {}, {{4, 6}}},
      {"net 8x20", 8, 20, {}, {{4, 152}}},
      {"net 5x7", 5, 7, {}, {{4, 30}}},
      {"C6H 4x4", 4, 4, &TileTubeC6H, {{6, 6}}},
      {"C6H 8x20", 8, 20, &TileTubeC6H, {{6, 76}}},
      {"C6V 6x10", 6, 10, &TileTubeC6V, {{6, 24}}},
      {"C6V 8x20", 8, 20, &TileTubeC6V, {{6, 72}}},
  };
  for (const TubeCase& t : cases) {
    SCOPED_TRACE(t.label);
    const TubeLayer tube(t.c, t.n, t.tiling);
    ASSERT_EQ(tube.outcome, Outcome::Ok);
    const FaceCensus census = TraceFaces(tube.Graph());
    EXPECT_EQ(census.degenerate, "");
    EXPECT_EQ(census.rings, t.rings);
    EXPECT_EQ(census.faces, FaceTotal(t.rings));
    EXPECT_EQ(census.euler, 0);
    // The grid drawing closes the tube with its two ends: the same faces and two more.
    const RingCounts grid = CountRings(tube.grid, t.n, t.c, tube.bonds);
    EXPECT_EQ(grid.unplaced, 0);
    EXPECT_EQ(grid.EulerCharacteristic(), 2);
    Rings ends = GridRings(grid);
    for (const auto& [size, count] : census.rings) {
      ASSERT_GE(ends[size], count) << size;
      if ((ends[size] -= count) == 0) ends.erase(size);
    }
    EXPECT_EQ(FaceTotal(ends), 2u);
  }
}

TEST(TraceFaces, TubeNetAtomsOnTheEndRingsSitOnTwoSquares) {
  const std::uint16_t c = 5, n = 4;
  const TubeLayer tube(c, n);
  std::vector<Sizes> expected;
  for (std::uint16_t ring = 1; ring <= n; ++ring)
    for (std::uint16_t position = 1; position <= c; ++position)
      expected.push_back(ring == 1 || ring == n ? Sizes{4, 4} : Sizes{4, 4, 4, 4});
  EXPECT_EQ(TraceFaces(tube.Graph()).atom_rings, expected);
}

TEST(TraceFaces, TwoLayersAreCountedEachOnItsOwnTorus) {
  NullProgressSink quiet;
  const TorusLayer first(8, 20, &TileC6H);
  AtomPositions inner;
  EmbedTorus(8, 20, inner, 3, 0.5, quiet);
  const MolecularGraph graph =
      TwoLayerGraph(first.points, first.bonds, inner, first.bonds, Surface{Surface::Kind::Torus, 3, 8, 20});
  ASSERT_EQ(graph.bonds.size(), 2u * 240 + 160);  // the twins are joined
  const FaceCensus census = TraceFaces(graph);
  EXPECT_EQ(census.degenerate, "");
  EXPECT_EQ(census.rings, (Rings{{6, 160}}));
  EXPECT_EQ(census.faces, 160u);
  EXPECT_EQ(census.euler, 0);
  EXPECT_EQ(census.atom_rings, Everywhere(320, {6, 6, 6}));
}

// The faces of every product a batch writes, against the grid drawing of the product's own grid and table.
class Faces : public testing::RecordingHost {
 public:
  explicit Faces(const Workspace& ws, const GenParams& p) : ws_(ws), params_(p) {}
  bool WantsProducts() const override { return true; }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    SCOPED_TRACE(name);
    ++products;
    const FaceCensus census = TraceFaces(graph);
    EXPECT_EQ(census.degenerate, "");
    EXPECT_EQ(census.euler, 0);
    const std::uint16_t c = Low16(params_.c), n = Low16(params_.n);
    const bool tube = name.rfind("TU", 0) == 0;
    const RingCounts grid =
        tube ? CountRings(ws_.TubeGrid, n, c, ws_.TubeBonds) : CountRings(ws_.Grid, c, n, ws_.Bonds1);
    EXPECT_EQ(grid.unplaced, 0);
    Rings expected = GridRings(grid);
    if (tube) {
      // The ends are the two faces the tube's census lacks.
      std::uint32_t end_corners = static_cast<std::uint32_t>(2 * graph.bonds.size());
      for (const Sizes& sizes : census.atom_rings) end_corners -= static_cast<std::uint32_t>(sizes.size());
      std::uint32_t left_out = 0, left_out_corners = 0;
      for (auto& [size, count] : expected) {
        const std::uint32_t kept = census.rings.count(size) ? census.rings.at(size) : 0;
        ASSERT_GE(count, kept) << size;
        left_out += count - kept;
        left_out_corners += (count - kept) * size;
        count = kept;
      }
      std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
      EXPECT_EQ(left_out, 2u);
      EXPECT_EQ(left_out_corners, end_corners);
    } else if (graph.layers == 2) {
      for (auto& [size, count] : expected) count *= 2;
    }
    EXPECT_EQ(census.rings, expected);
  }
  int products = 0;

 private:
  const Workspace& ws_;
  const GenParams& params_;
};

class TraceFacesOfBatch : public testing::TempFolderTest {};

TEST_F(TraceFacesOfBatch, EveryProductMatchesItsGridDrawing) {
  struct Run {
    int c, n, layers, twisted;
  };
  for (const Run s : {Run{3, 3, 1, 1}, Run{5, 7, 1, 3}, Run{8, 8, 2, 4}}) {
    SCOPED_TRACE(std::to_string(s.c) + " x " + std::to_string(s.n) + ", layers " + std::to_string(s.layers));
    GenParams params = testing::EveryProductParams(s.c, s.n, s.layers, s.twisted);
    const Selection selection = testing::EveryProductSelection();
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    Faces host(ws, params);
    NullProgressSink quiet;
    BatchContext ctx(params, selection, ws, outcome, quiet, host, dir.string());
    ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    EXPECT_GT(host.products, 10);
  }
}

// A census that does not stand: the note, and nothing else.
FaceCensus Note(const std::string& why) {
  FaceCensus census;
  census.degenerate = why;
  return census;
}

void ExpectCensus(const FaceCensus& got, const FaceCensus& want) {
  EXPECT_EQ(got.degenerate, want.degenerate);
  EXPECT_EQ(got.rings, want.rings);
  EXPECT_EQ(got.atom_rings, want.atom_rings);
  EXPECT_EQ(got.faces, want.faces);
  EXPECT_EQ(got.euler, want.euler);
}

// The square net of a plain torus with its table replaced.
MolecularGraph WithTable(const TorusLayer& layer, const Pairs& entries, double R = 3) {
  return OneLayerGraph(layer.points, Table(entries), false,
                       Surface{Surface::Kind::Torus, R, layer.points.c, layer.points.n});
}

TEST(TraceFaces, DegenerateProductsGetANoteInstead) {
  const TorusLayer square(4, 4);
  const Pairs net = BondList(square.bonds);
  Pairs vertical;  // the columns only: four rings around the tube that never meet
  for (auto [a, b] : net)
    if (b - a == 4 || a - b == 12) vertical.emplace_back(a, b);
  ASSERT_EQ(vertical.size(), 16u);
  const Pairs crossed = testing::Then(net, {{1, 6}, {2, 5}});  // both diagonals of one square

  struct Case {
    std::string label;
    MolecularGraph graph;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"c = 1", TorusLayer(1, 5).Graph(), "c or n below 3"},
      {"c = 2", TorusLayer(2, 5).Graph(), "c or n below 3"},
      {"n = 2", TorusLayer(6, 2).Graph(), "c or n below 3"},
      {"tube of 2 rings", TubeLayer(6, 2).Graph(), "c or n below 3"},
      {"tube of 2 positions", TubeLayer(2, 6).Graph(), "c or n below 3"},
      {"a self-bond", WithTable(square, testing::Then(net, {{7, 7}})), "self-bonds"},
      {"a pair listed twice", WithTable(square, testing::Then(net, {{2, 1}})), "repeated bonds"},
      {"the same pair twice", WithTable(square, testing::Then(net, {{1, 2}})), "repeated bonds"},
      {"torus radius below the tube radius", TorusLayer(8, 20, {}, {}, Outcome::Ok, 1, 3).Graph(1),
       "the bonds cross on the surface"},
      {"both diagonals of a square", WithTable(square, crossed), "the bonds cross on the surface"},
      {"torus radius equal to the tube radius", TorusLayer(8, 20, {}, {}, Outcome::Ok, 1, 1).Graph(1),
       "an atom lies on the axis"},
      {"tube radius 0", TorusLayer(8, 20, {}, {}, Outcome::Ok, 3, 0).Graph(),
       "an atom lies on the centre circle"},
      {"rings that never meet", WithTable(square, vertical), "the lattice is not connected"},
      {"a chain", WithTable(square, {{1, 2}, {2, 3}, {3, 7}}), "the bonds leave the surface open"},
      {"one ring around the tube", WithTable(square, {{1, 5}, {5, 9}, {9, 13}, {13, 1}}),
       "the bonds leave the surface open"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.label);
    ExpectCensus(TraceFaces(t.graph), Note(t.note));
  }
}

TEST(TraceFaces, OneDiagonalSplitsASquareIntoTwoTriangles) {
  const TorusLayer square(4, 4);
  FaceCensus want;
  want.rings = {{3, 2}, {4, 15}};
  want.faces = 17;
  want.euler = 0;
  want.atom_rings = Everywhere(16, {4, 4, 4, 4});
  want.atom_rings[0] = want.atom_rings[5] = {3, 3, 4, 4, 4};  // atoms 1 and 6 hold the diagonal
  want.atom_rings[1] = want.atom_rings[4] = {3, 4, 4, 4};
  ExpectCensus(TraceFaces(WithTable(square, testing::Then(BondList(square.bonds), {{1, 6}}))), want);
}

TEST(TraceFaces, AtomsWithoutBondsBelongToNoFace) {
  // A plain 4 x 4 net without the bonds of atom 16: the four squares around it merge into one face of the
  // eight atoms around it, and atom 16 is on none.
  const TorusLayer square(4, 4);
  Pairs rest;
  for (auto [a, b] : BondList(square.bonds))
    if (a != 16 && b != 16) rest.emplace_back(a, b);
  const FaceCensus census = TraceFaces(WithTable(square, rest));
  EXPECT_EQ(census.degenerate, "");
  EXPECT_EQ(census.rings, (Rings{{4, 12}, {8, 1}}));
  EXPECT_EQ(census.atom_rings[15], Sizes{});
  EXPECT_EQ(census.euler, 0);  // 15 atoms - 28 bonds + 13 faces
}

}  // namespace
}  // namespace quarnel
