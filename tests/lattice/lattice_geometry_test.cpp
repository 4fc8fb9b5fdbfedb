#include "lattice/LatticeGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "lattice/Faces.h"
#include "lattice/Lattice.h"
#include "lattice/Tube.h"
#include "support/BatchTestUtil.h"

namespace quarnel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTight = 1e-9;

using Tiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&);

// A c x n torus layer (torus radius 3, tube radius 1) with the tiling given, or the square net.
MolecularGraph TorusGraph(std::uint16_t c, std::uint16_t n, Tiling tiling = nullptr) {
  NullProgressSink quiet;
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  EmbedTorus(c, n, points, 3, 1, quiet);
  BuildIndexGrid(points, grid, quiet);
  BuildSquareNet(points, grid, bonds, quiet);
  Outcome outcome = Outcome::Ok;
  if (tiling != nullptr) tiling(points, grid, bonds, outcome, quiet);
  EXPECT_EQ(outcome, Outcome::Ok);
  return OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Torus, 3, c, n});
}

// A tube of n rings of c positions (radius 1, length 3) with the tiling given, or its square net.
MolecularGraph TubeGraph(std::uint16_t c, std::uint16_t n, Tiling tiling = nullptr) {
  NullProgressSink quiet;
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  EmbedTube(c, n, 1, 3, points, quiet);
  BuildTubeGrid(points, grid, quiet);
  BuildTubeNet(points, grid, bonds, quiet);
  Outcome outcome = Outcome::Ok;
  if (tiling != nullptr) tiling(points, grid, bonds, outcome, quiet);
  EXPECT_EQ(outcome, Outcome::Ok);
  return OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Tube, 0, n, c});
}

// The shortest image of a flat offset under the net's periods (around along +x, along with y > 0).
Flat2D Shortest(const Flat2D& d, const FlatNet& net) {
  Flat2D best = d;
  const double k2 = net.along.y != 0 ? std::round(d.y / net.along.y) : 0;
  for (double j : {k2 - 1, k2, k2 + 1}) {
    if (net.along.y == 0 && j != 0) continue;
    Flat2D e{d.x - j * net.along.x, d.y - j * net.along.y};
    e.x -= std::round(e.x / net.around.x) * net.around.x;
    if (std::hypot(e.x, e.y) < std::hypot(best.x, best.y)) best = e;
  }
  return best;
}

Flat2D Offset(const FlatNet& net, std::uint32_t a, std::uint32_t b) {
  return Shortest(Flat2D{net.points[b].x - net.points[a].x, net.points[b].y - net.points[a].y}, net);
}

// Every point where the list puts it, up to the periods.
void ExpectPointsModuloPeriods(const FlatNet& net, const std::vector<Flat2D>& expected) {
  ASSERT_EQ(net.points.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const Flat2D d = Shortest(Flat2D{net.points[k].x - expected[k].x, net.points[k].y - expected[k].y}, net);
    EXPECT_NEAR(std::hypot(d.x, d.y), 0, kTight)
        << "atom " << k << " at (" << net.points[k].x << ", " << net.points[k].y << ")";
  }
}

void ExpectPoints3D(const std::vector<Point3D>& got, const std::vector<Point3D>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(got[k].x, expected[k].x, kTight) << "atom " << k;
    EXPECT_NEAR(got[k].y, expected[k].y, kTight) << "atom " << k;
    EXPECT_NEAR(got[k].z, expected[k].z, kTight) << "atom " << k;
  }
}

// The bonds inside the first layer.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FirstLayerBonds(const MolecularGraph& graph) {
  const std::uint32_t atoms =
      graph.layers > 1 ? graph.layer_atoms : static_cast<std::uint32_t>(graph.atoms.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bonds;
  for (const auto& [a, b] : graph.bonds)
    if (a < atoms && b < atoms) bonds.emplace_back(a, b);
  return bonds;
}

void ExpectBondsAt(const FlatNet& net, const MolecularGraph& graph, double length) {
  for (const auto& [a, b] : FirstLayerBonds(graph)) {
    const Flat2D d = Offset(net, a, b);
    EXPECT_NEAR(std::hypot(d.x, d.y), length, kTight) << a << "-" << b;
  }
}

// Every corner at its ring's angle in the flat net, measured from the points.
void ExpectCornersMeasured(const FlatNet& net, const std::vector<RingCorner>& corners) {
  for (const RingCorner& corner : corners) {
    const Flat2D u = Offset(net, corner.v, corner.a), w = Offset(net, corner.v, corner.b);
    const double angle = std::acos((u.x * w.x + u.y * w.y) / std::hypot(u.x, u.y) / std::hypot(w.x, w.y));
    EXPECT_NEAR(angle * 180 / kPi, corner.degrees, 1e-6) << corner.a << "-" << corner.v << "-" << corner.b;
  }
}

// The H hexagonal tube of 4 rings of 4 positions, by hand. Every ring bond is kept and every other axial
// bond, the turn running on from one position to the next: positions 1 and 3 join rings 1-2 and 3-4,
// positions 2 and 4 join rings 2-3. Each ring is a zigzag chain round the tube, its bonds 30 degrees off
// the circumference: they advance sqrt(3)/2 L each, and go L/2 up or down. An atom whose axial bond goes
// up sits at the top of its zigzag. With u = sqrt(3)/2 L across and L up:
//   ring 1: (0, 0) (u, -L/2) (2u, 0) (3u, -L/2)       ring 2: (0, L) (u, 3L/2) (2u, L) (3u, 3L/2)
//   ring 3: (0, 3L) (u, 5L/2) (2u, 3L) (3u, 5L/2)     ring 4: (0, 4L) (u, 9L/2) (2u, 4L) (3u, 9L/2)
// The circumference is four bonds' worth, 4u = 2 sqrt(3) L, the tube radius 4u / 2pi = sqrt(3) L / pi.
TEST(LatticeGeometry, HexagonalTubeIsLaidOutAndWrappedAsCountedByHand) {
  const double L = 1.42, u = std::sqrt(3.0) / 2 * L;
  const MolecularGraph graph = TubeGraph(4, 4, &TileTubeC6H);
  const std::vector<double> up = {0, -0.5, 0, -0.5, 1, 1.5, 1, 1.5, 3, 2.5, 3, 2.5, 4, 4.5, 4, 4.5};
  std::vector<Flat2D> flat;
  for (std::size_t k = 0; k < up.size(); ++k)
    flat.push_back(Flat2D{static_cast<double>(k % 4) * u, up[k] * L});

  const std::optional<FlatNet> net = LayOutFlatNet(graph, L);
  ASSERT_TRUE(net.has_value());
  EXPECT_TRUE(net->exact);
  EXPECT_NEAR(net->around.x, 4 * u, kTight);
  EXPECT_EQ(net->around.y, 0);
  EXPECT_EQ(net->along.x, 0);
  EXPECT_EQ(net->along.y, 0);
  ExpectPointsModuloPeriods(*net, flat);
  ExpectBondsAt(*net, graph, L);

  // Position i at angle (i - 1) pi / 2 as the tube's own drawing has it, the lowest atoms at z = 0.
  const double r = std::sqrt(3.0) * L / kPi;
  const WrappedNet wrapped = WrapFlatNet(*net, Surface::Kind::Tube);
  EXPECT_NEAR(wrapped.tube_radius, r, kTight);
  EXPECT_EQ(wrapped.torus_radius, 0);
  std::vector<Point3D> expected;
  for (std::size_t k = 0; k < up.size(); ++k) {
    const double angle = static_cast<double>(k % 4) * kPi / 2;
    expected.push_back(Point3D{r * std::cos(angle), r * std::sin(angle), (up[k] + 0.5) * L});
  }
  ExpectPoints3D(wrapped.atoms, expected);
  // A ring bond spans a quarter turn, a chord of r sqrt(2), and rises L/2; an axial bond stays L.
  for (const auto& [a, b] : graph.bonds) {
    const Point3D &p = wrapped.atoms[a], &q = wrapped.atoms[b];
    const double length =
        std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    const bool ring_bond = a / 4 == b / 4;
    EXPECT_NEAR(length, ring_bond ? std::sqrt(2 * r * r + L * L / 4) : L, kTight) << a << "-" << b;
  }

  // Six hexagons, six corners each at 120 degrees; the end atoms have one corner, the open end's angle
  // being no ring's.
  const std::vector<RingCorner> corners = RingCorners(graph);
  EXPECT_EQ(corners.size(), 36u);
  std::map<std::uint32_t, int> per_atom;
  for (const RingCorner& corner : corners) {
    EXPECT_DOUBLE_EQ(corner.degrees, 120);
    ++per_atom[corner.v];
  }
  for (std::uint32_t v : {1u, 3u, 13u, 15u}) EXPECT_EQ(per_atom[v], 1) << v;
  ExpectCornersMeasured(*net, corners);
}

// The C8 H torus of 8 x 8, by hand. Rows 2, 3, 6, 7 keep the row bonds from even columns, rows 1, 4, 5, 8
// from odd ones, and every column bond is kept: the squares are rows {4k+2, 4k+3} x columns {2m, 2m+1} and
// rows {4k, 4k+1} x columns {2m-1, 2m}. Drawn with columns to the right and rows downwards, a square has
// side L and the bond that leaves each corner bisects the outer 270 degrees, so neighbouring squares sit
// s = L (1 + 1/sqrt 2) apart along both diagonals. Square (rows 2-3, columns 2-3) reaches square (rows 4-5,
// columns 1-2) at s (-1, 1) and square (rows 6-7, columns 2-3) at s (1, 1): four rows are (0, 2s), and
// likewise two columns (2s, 0). The square of first row r0 and first column c0 has its corner (r0 + a,
// c0 + b) at ((c0 - 2) s + b L, (r0 - 2) s / 2 + a L). Once round the rows is (0, 4s), round the columns
// (8s, 0); turned so that the rows' loop is +x and the columns' has y > 0, x and y trade places.
TEST(LatticeGeometry, FourEightTorusIsLaidOutAsCountedByHand) {
  const double L = 1.5, s = L * (1 + 1 / std::sqrt(2.0));
  const MolecularGraph graph = TorusGraph(8, 8, &TileC8H);
  auto drawn = [&](int i, int j) {
    const int a = i % 2;                                             // the square's second row
    const int b = ((i % 4 == 2 || i % 4 == 3) ? j % 2 : 1 - j % 2);  // its second column
    return Flat2D{((j - b) - 2) * s + b * L, ((i - a) - 2) * s / 2 + a * L};
  };
  const Flat2D root = drawn(1, 1);
  std::vector<Flat2D> expected;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      const Flat2D p = drawn(i, j);
      expected.push_back(Flat2D{p.y - root.y, p.x - root.x});
    }

  const std::optional<FlatNet> net = LayOutFlatNet(graph, L);
  ASSERT_TRUE(net.has_value());
  EXPECT_TRUE(net->exact);
  EXPECT_NEAR(net->around.x, 4 * s, kTight);
  EXPECT_EQ(net->around.y, 0);
  EXPECT_NEAR(net->along.x, 0, kTight);
  EXPECT_NEAR(net->along.y, 8 * s, kTight);
  ExpectPointsModuloPeriods(*net, expected);
  ExpectBondsAt(*net, graph, L);

  // 16 squares' corners at 90 degrees, 16 octagons' at 135.
  const std::vector<RingCorner> corners = RingCorners(graph);
  std::map<double, int> angles;
  for (const RingCorner& corner : corners) ++angles[corner.degrees];
  EXPECT_EQ(angles, (std::map<double, int>{{90, 64}, {135, 128}}));
  ExpectCornersMeasured(*net, corners);

  const WrappedNet wrapped = WrapFlatNet(*net, Surface::Kind::Torus);
  EXPECT_NEAR(wrapped.tube_radius, 4 * s / (2 * kPi), kTight);
  EXPECT_NEAR(wrapped.torus_radius, 8 * s / (2 * kPi), kTight);
  // The hand-drawn places on the torus: x once round the tube, y once round the z axis.
  const double R = wrapped.torus_radius, r = wrapped.tube_radius;
  std::vector<Point3D> on_torus;
  for (const Flat2D& p : expected) {
    const double theta = 2 * kPi * p.x / (4 * s), phi = 2 * kPi * p.y / (8 * s);
    on_torus.push_back(Point3D{(R + r * std::cos(theta)) * std::cos(phi),
                               (R + r * std::cos(theta)) * std::sin(phi), r * std::sin(theta)});
  }
  ExpectPoints3D(wrapped.atoms, on_torus);
}

// The square net is its own grid: wrapped, it is the grid torus (and the grid tube) with the radii its
// periods give, every atom where EmbedTorus (EmbedTube) puts it.
TEST(LatticeGeometry, SquareNetWrapsOntoTheGridDrawing) {
  NullProgressSink quiet;
  const std::uint16_t c = 4, n = 5;
  const std::optional<FlatNet> torus = LayOutFlatNet(TorusGraph(c, n), 1);
  ASSERT_TRUE(torus.has_value());
  EXPECT_TRUE(torus->exact);
  const double r = c / (2 * kPi), R = n / (2 * kPi);
  for (const double offset : {0.0, 0.2}) {
    SCOPED_TRACE(offset);
    AtomPositions grid;
    EmbedTorus(c, n, grid, R, r - offset, quiet);
    const WrappedNet wrapped = WrapFlatNet(*torus, Surface::Kind::Torus, offset);
    EXPECT_NEAR(wrapped.torus_radius, R, kTight);
    EXPECT_NEAR(wrapped.tube_radius, r - offset, kTight);
    ExpectPoints3D(wrapped.atoms, std::vector<Point3D>(grid.Points.begin() + 1, grid.Points.end() - 1));
  }

  const std::optional<FlatNet> tube = LayOutFlatNet(TubeGraph(c, n), 1);
  ASSERT_TRUE(tube.has_value());
  EXPECT_TRUE(tube->exact);
  AtomPositions grid;
  EmbedTube(c, n, r, n, grid, quiet);
  const WrappedNet wrapped = WrapFlatNet(*tube, Surface::Kind::Tube);
  EXPECT_NEAR(wrapped.tube_radius, r, kTight);
  ExpectPoints3D(wrapped.atoms, std::vector<Point3D>(grid.Points.begin() + 1, grid.Points.end() - 1));
}

// The area of a regular polygon of `size` sides of length L.
double RegularArea(int size, double L) { return size * L * L / (4 * std::tan(kPi / size)); }

// A C7 band does not fit regular polygons (108 + 128.6 + 120 degrees at an atom): the net starts as its
// bonds' springs draw it on the torus, every atom at the mean of its bonded neighbours, its periods
// holding the area of its rings as regular polygons. Among them the 16 x 160 H torus of four bands, whose
// diagonals shear the net so that a start on its grid had bonds 63 grid steps long.
TEST(LatticeGeometry, FiveSevenNetStartsAsItsSpringsDrawIt) {
  struct Case {
    std::uint16_t c, n;
    std::int32_t bands;
    bool h;
  };
  for (const Case k : {Case{8, 20, 1, true}, Case{16, 160, 4, true}, Case{16, 160, 40, false}}) {
    SCOPED_TRACE(::testing::Message() << k.c << " x " << k.n << (k.h ? " H" : " V"));
    NullProgressSink quiet;
    AtomPositions points;
    IndexGrid grid;
    BondTable bonds;
    EmbedTorus(k.c, k.n, points, 3, 1, quiet);
    BuildIndexGrid(points, grid, quiet);
    BuildSquareNet(points, grid, bonds, quiet);
    Outcome outcome = Outcome::Ok;
    (k.h ? TileC7H : TileC7V)(k.bands, points, grid, bonds, outcome, quiet);
    ASSERT_EQ(outcome, Outcome::Ok);
    const MolecularGraph graph =
        OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Torus, 3, k.c, k.n});
    const double L = 1.42;
    const std::optional<FlatNet> net = LayOutFlatNet(graph, L);
    ASSERT_TRUE(net.has_value());
    EXPECT_FALSE(net->exact);
    const FaceCensus census = TraceFaces(graph);
    double area = 0;
    for (const auto& [size, count] : census.rings) area += count * RegularArea(static_cast<int>(size), L);
    EXPECT_NEAR(net->around.x * net->along.y - net->around.y * net->along.x, area, 1e-6 * area);
    // Every atom at the mean of its neighbours, and no bond longer than the longest diagonal of a ring.
    std::vector<Flat2D> sum(graph.atoms.size());
    std::vector<int> degree(graph.atoms.size(), 0);
    double longest = 0;
    for (const auto& [a, b] : graph.bonds) {
      const Flat2D d = Offset(*net, a, b);
      sum[a] = Flat2D{sum[a].x + d.x, sum[a].y + d.y};
      sum[b] = Flat2D{sum[b].x - d.x, sum[b].y - d.y};
      ++degree[a], ++degree[b];
      longest = std::max(longest, std::hypot(d.x, d.y));
    }
    for (std::size_t v = 0; v < sum.size(); ++v) {
      EXPECT_NEAR(sum[v].x / degree[v], 0, 1e-6) << v;
      EXPECT_NEAR(sum[v].y / degree[v], 0, 1e-6) << v;
    }
    EXPECT_LT(longest, 2 * L);
  }
}

TEST(LatticeGeometry, TwoLayersAreLaidOutByTheFirst) {
  NullProgressSink quiet;
  AtomPositions outer, inner;
  IndexGrid grid;
  BondTable bonds;
  EmbedTorus(8, 20, outer, 3, 1, quiet);
  EmbedTorus(8, 20, inner, 3, 0.5, quiet);
  BuildIndexGrid(outer, grid, quiet);
  BuildSquareNet(outer, grid, bonds, quiet);
  Outcome outcome = Outcome::Ok;
  TileC6H(outer, grid, bonds, outcome, quiet);
  const Surface surface{Surface::Kind::Torus, 3, 8, 20};
  const std::optional<FlatNet> one = LayOutFlatNet(OneLayerGraph(outer, bonds, true, surface), 1);
  const std::optional<FlatNet> two = LayOutFlatNet(TwoLayerGraph(outer, bonds, inner, bonds, surface), 1);
  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(two.has_value());
  EXPECT_TRUE(two->exact);
  ASSERT_EQ(two->points.size(), 160u);
  for (std::size_t k = 0; k < 160; ++k) {
    EXPECT_NEAR(two->points[k].x, one->points[k].x, kTight);
    EXPECT_NEAR(two->points[k].y, one->points[k].y, kTight);
  }
}

TEST(LatticeGeometry, NoNetWithoutFacesOrBonds) {
  MolecularGraph self_bond = TorusGraph(4, 4);
  self_bond.bonds.emplace_back(6, 6);
  MolecularGraph no_bonds = TorusGraph(4, 4);
  no_bonds.bonds.clear();
  for (const MolecularGraph* graph : {&self_bond, &no_bonds}) {
    EXPECT_FALSE(LayOutFlatNet(*graph, 1).has_value());
    EXPECT_TRUE(RingCorners(*graph).empty());
    EXPECT_FALSE(Chirality(*graph).has_value());
  }
}

// Whether an atom's ring corners, as the census gives them, close a full turn as regular polygons (and
// leave room for the open end on a tube's end): what makes a net exact.
bool CensusFitsRegularPolygons(const MolecularGraph& graph, const FaceCensus& census) {
  const std::uint32_t atoms =
      graph.layers > 1 ? graph.layer_atoms : static_cast<std::uint32_t>(graph.atoms.size());
  std::vector<std::uint32_t> degree(atoms, 0);
  for (const auto& [a, b] : FirstLayerBonds(graph)) ++degree[a], ++degree[b];
  for (std::uint32_t v = 0; v < atoms; ++v) {
    if (degree[v] == 0) return false;
    double sum = 0;
    for (std::uint32_t size : census.atom_rings[v]) sum += 180.0 * (size - 2) / size;
    if (census.atom_rings[v].size() == degree[v] ? std::fabs(sum - 360) > 1e-9 : sum >= 360 - 1e-9)
      return false;
  }
  return true;
}

// Every product of a batch: laid out exactly when its census fits regular polygons, then every bond at the
// bond length (and on a tube at the chord of its flat bond); wrapped, both layers trace the faces the
// grid product traces.
class LatticeGeometryOfBatch : public testing::TempFolderTest {};

TEST_F(LatticeGeometryOfBatch, WrappedProductsTraceTheFacesOfTheGridProducts) {
  struct Run {
    int c, n, layers, twisted;
  };
  const double L = 1.42;
  int exact = 0, started = 0;
  for (const Run s : {Run{8, 24, 1, 2}, Run{8, 24, 2, 3}}) {
    GenParams params = testing::EveryProductParams(s.c, s.n, s.layers, s.twisted);
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    testing::ProductCollector host;
    NullProgressSink quiet;
    const Selection selection = testing::EveryProductSelection();  // the context keeps a reference
    BatchContext ctx(params, selection, ws, outcome, quiet, host, dir.string());
    ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    ASSERT_GT(host.products.size(), 20u);
    for (const auto& [name, graph] : host.products) {
      SCOPED_TRACE(name);
      const FaceCensus census = TraceFaces(graph);
      const std::optional<FlatNet> net = LayOutFlatNet(graph, L);
      ASSERT_EQ(net.has_value(), census.degenerate.empty());
      if (!net) continue;
      EXPECT_EQ(net->exact, CensusFitsRegularPolygons(graph, census));
      ++(net->exact ? exact : started);
      const bool tube = graph.surface.kind == Surface::Kind::Tube;
      WrappedNet outer = WrapFlatNet(*net, graph.surface.kind);
      if (net->exact) {
        ExpectBondsAt(*net, graph, L);
        if (tube) {
          const double r = outer.tube_radius;
          for (const auto& [a, b] : graph.bonds) {
            const Flat2D d = Offset(*net, a, b);
            const double chord = 2 * r * std::sin(d.x / (2 * r));
            const Point3D &p = outer.atoms[a], &q = outer.atoms[b];
            EXPECT_NEAR(std::hypot(std::hypot(p.x - q.x, p.y - q.y), p.z - q.z), std::hypot(chord, d.y),
                        kTight);
          }
        }
      }
      MolecularGraph wrapped = graph;
      wrapped.atoms = outer.atoms;
      wrapped.surface.torus_radius = outer.torus_radius;
      if (graph.layers > 1) {
        const WrappedNet inner = WrapFlatNet(*net, graph.surface.kind, outer.tube_radius / 2);
        wrapped.atoms.insert(wrapped.atoms.end(), inner.atoms.begin(), inner.atoms.end());
      }
      ASSERT_EQ(wrapped.atoms.size(), graph.atoms.size());
      const FaceCensus again = TraceFaces(wrapped);
      EXPECT_EQ(again.degenerate, "");
      EXPECT_EQ(again.rings, census.rings);
      EXPECT_EQ(again.atom_rings, census.atom_rings);
      EXPECT_EQ(again.faces, census.faces);
    }
  }
  EXPECT_GT(exact, 40);
  EXPECT_GT(started, 10);
}

// The chiral indices counted by hand. A zigzag chain of c atoms round the tube is c/2 lattice vectors:
// (c/2, 0). The H tilings keep whole zigzag lines round the tube (the tube's rings, the torus's columns):
// (c/2, 0). The V tilings keep whole zigzag lines along the axis; the loop round is armchair, c grid steps
// that are each a lattice vector (1, 1) of the brick wall less half a zigzag period: (c/2, c/2).
// A twist of t closes the loop round the tube t grid lines further on (HH and HV tubes, H-twisted tori);
// in the brick wall's grid, lattice vectors are two steps along its zigzag lines and (1, 1):
//   zigzag lines round the tube (HH tube, TWHH torus): c steps round and t across =
//     ((c - t)/2) zigzag periods + t (1, 1)              -> ((c - t)/2, t) = (3, 2) for c = 8, t = 2;
//   zigzag lines across it (HV tube, TWHV torus): c (1, 1) + ((t - c)/2) zigzag periods
//                                                      -> (8, -3), the mirror of (5, 3);
// a V twist shifts the loop round the z axis only, leaving the loop round the tube as untwisted. The R1H
// net keeps the diagonals into the next row from every atom and the column bonds from even rows down: the
// diagonals alone make a zigzag path down the c rows and back to its column, (c/2, 0).
TEST_F(LatticeGeometryOfBatch, ChiralityOfTheHexagonalProducts) {
  using Indices = std::pair<int, int>;
  struct Run {
    int layers, twisted;
    std::map<std::string, Indices> expected;  // by product name; every other product has none
  };
  const std::vector<Run> runs = {
      {1,
       2,
       {{"TUH824.hin", {4, 0}},
        {"TUV824.hin", {4, 4}},
        {"H8241c6.hin", {4, 0}},
        {"V8241c6.hin", {4, 4}},
        {"R1H8241c6.hin", {4, 0}},
        {"TUTWHH2D824.hin", {3, 2}},
        {"TUTWHV2D824.hin", {5, 3}},
        {"TWHH2S8241c6.hin", {3, 2}},
        {"TWHH2D8241c6.hin", {3, 2}},
        {"TWHV2S8241c6.hin", {5, 3}},
        {"TWHV2D8241c6.hin", {5, 3}},
        {"TWVH2S8241c6.hin", {4, 0}},
        {"TWVH2D8241c6.hin", {4, 0}},
        {"TWVV2S8241c6.hin", {4, 4}},
        {"TWVV2D8241c6.hin", {4, 4}}}},
      // An odd twist leaves no honeycomb (atoms of two and four bonds, or 4- and 8-rings): none.
      {2,
       3,
       {{"TUH824.hin", {4, 0}},
        {"TUV824.hin", {4, 4}},
        {"H8242c6.hin", {4, 0}},
        {"V8242c6.hin", {4, 4}},
        {"R1H8242c6.hin", {4, 0}}}},
  };
  for (const Run& run : runs) {
    GenParams params = testing::EveryProductParams(8, 24, run.layers, run.twisted);
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    testing::ProductCollector host;
    NullProgressSink quiet;
    const Selection selection = testing::EveryProductSelection();  // the context keeps a reference
    BatchContext ctx(params, selection, ws, outcome, quiet, host, dir.string());
    ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    std::map<std::string, Indices> got;
    for (const auto& [name, graph] : host.products) {
      // The other rotated C6 nets are not counted here.
      if (name[0] == 'R' && name.rfind("R1H", 0) != 0 && name.find("c6") != std::string::npos) continue;
      if (const std::optional<ChiralIndices> indices = Chirality(graph)) got[name] = {indices->n, indices->m};
    }
    EXPECT_EQ(got, run.expected);
  }
}

TEST(LatticeGeometry, ChiralityText) {
  EXPECT_EQ(ChiralityText(ChiralIndices{8, 0}), "(8,0)");
  EXPECT_EQ(ChiralityText(ChiralIndices{12, 11}), "(12,11)");
}

}  // namespace
}  // namespace quarnel
