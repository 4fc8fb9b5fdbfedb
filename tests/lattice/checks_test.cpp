#include "lattice/Checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lattice/Lattice.h"
#include "support/LatticeTestUtil.h"

namespace quarnel {
namespace {

using testing::PlainTorus;
using Degrees = std::map<std::uint32_t, std::uint32_t>;

void ExpectChecks(const ProductChecks& got, const ProductChecks& want, double tolerance = 1e-12) {
  EXPECT_EQ(got.atoms, want.atoms);
  EXPECT_EQ(got.bonds, want.bonds);
  EXPECT_EQ(got.self_bonds, want.self_bonds);
  EXPECT_EQ(got.repeated_bonds, want.repeated_bonds);
  EXPECT_EQ(got.isolated, want.isolated);
  EXPECT_EQ(got.degrees, want.degrees);
  EXPECT_EQ(got.connected, want.connected);
  EXPECT_NEAR(got.bond_min, want.bond_min, tolerance);
  EXPECT_NEAR(got.bond_mean, want.bond_mean, tolerance);
  EXPECT_NEAR(got.bond_max, want.bond_max, tolerance);
  EXPECT_NEAR(got.angle_min, want.angle_min, tolerance * 1e3);
  EXPECT_NEAR(got.angle_max, want.angle_max, tolerance * 1e3);
}

MolecularGraph Graph(std::vector<Point3D> atoms, std::vector<std::pair<std::uint32_t, std::uint32_t>> bonds) {
  MolecularGraph graph;
  graph.atoms = std::move(atoms);
  graph.bonds = std::move(bonds);
  graph.layer_atoms = static_cast<std::uint32_t>(graph.atoms.size());
  return graph;
}

struct Case {
  std::string label;
  MolecularGraph graph;
  ProductChecks want;
};

ProductChecks Want(std::uint32_t atoms, std::uint32_t bonds, std::uint32_t self, std::uint32_t repeated,
                   std::uint32_t isolated, Degrees degrees, bool connected, double bmin, double bmean,
                   double bmax, double amin, double amax) {
  ProductChecks c;
  c.atoms = atoms;
  c.bonds = bonds;
  c.self_bonds = self;
  c.repeated_bonds = repeated;
  c.isolated = isolated;
  c.degrees = std::move(degrees);
  c.connected = connected;
  c.bond_min = bmin;
  c.bond_mean = bmean;
  c.bond_max = bmax;
  c.angle_min = amin;
  c.angle_max = amax;
  return c;
}

TEST(CheckProduct, SmallMoleculesByHand) {
  const double h = std::sqrt(3.0) / 2;
  const std::vector<Case> cases = {
      {"nothing", Graph({}, {}), Want(0, 0, 0, 0, 0, {}, false, 0, 0, 0, 0, 0)},
      {"one atom", Graph({{1, 2, 3}}, {}), Want(1, 0, 0, 0, 1, {{0, 1}}, true, 0, 0, 0, 0, 0)},
      {"one atom bonded to itself", Graph({{1, 2, 3}}, {{0, 0}, {0, 0}}),
       Want(1, 0, 2, 0, 1, {{0, 1}}, true, 0, 0, 0, 0, 0)},
      // Three bonds of lengths 1, 2 and 3 along the axes from atom 0, listed again in both orders, a
      // self-bond, and an atom of its own.
      {"a corner and a lone atom",
       Graph({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {5, 5, 5}},
             {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {0, 3}, {3, 3}, {0, 1}}),
       Want(5, 3, 1, 3, 1, {{0, 1}, {1, 3}, {3, 1}}, false, 1, 2, 3, 90, 90)},
      {"an equilateral triangle", Graph({{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}}, {{0, 1}, {1, 2}, {2, 0}}),
       Want(3, 3, 0, 0, 0, {{2, 3}}, true, 1, 1, 1, 60, 60)},
      {"a straight chain", Graph({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1}, {1, 2}}),
       Want(3, 2, 0, 0, 0, {{1, 2}, {2, 1}}, true, 1, 1.5, 2, 180, 180)},
      // Atoms 0 and 1 at one place: their bond has length 0 and no direction, so atom 0 has one angle
      // fewer; the others are 90 degrees (at 0, between 2 and 3) and 45 degrees (at 2, 3 seen from 2).
      {"two atoms at one place",
       Graph({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1}, {0, 2}, {0, 3}, {2, 3}}),
       Want(4, 4, 0, 0, 0, {{1, 1}, {2, 2}, {3, 1}}, true, 0, (0 + 1 + 1 + std::sqrt(2.0)) / 4,
            std::sqrt(2.0), 45, 90)},
      {"two pieces", Graph({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {5, 1, 0}}, {{0, 1}, {2, 3}}),
       Want(4, 2, 0, 0, 0, {{1, 4}}, false, 1, 1, 1, 0, 0)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.label);
    ExpectChecks(CheckProduct(t.graph), t.want);
  }
}

// The lengths and angles of a product worked out plainly from its records: the distinct pairs in a set,
// every atom's neighbours in a map, every angle by acos. `atoms` are numbered from 1, as the tables number
// them.
struct Measures {
  std::size_t bonds = 0;
  double bond_min = 1e300, bond_mean = 0, bond_max = 0;
  double angle_min = 1e300, angle_max = 0;
};

Measures Measure(const std::vector<Point3D>& atoms, const std::vector<std::pair<int, int>>& entries) {
  auto between = [&](int a, int b) {
    const Point3D& p = atoms[static_cast<std::size_t>(a)];
    const Point3D& q = atoms[static_cast<std::size_t>(b)];
    return std::vector<double>{q.x - p.x, q.y - p.y, q.z - p.z};
  };
  auto length = [](const std::vector<double>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  std::set<std::pair<int, int>> pairs;
  std::map<int, std::set<int>> neighbours;
  for (auto [a, b] : entries) {
    pairs.insert({std::min(a, b), std::max(a, b)});
    neighbours[a].insert(b);
    neighbours[b].insert(a);
  }
  Measures m;
  m.bonds = pairs.size();
  double sum = 0;
  for (auto [a, b] : pairs) {
    const double l = length(between(a, b));
    sum += l;
    m.bond_min = std::min(m.bond_min, l);
    m.bond_max = std::max(m.bond_max, l);
  }
  m.bond_mean = sum / static_cast<double>(pairs.size());
  for (const auto& [atom, others] : neighbours)
    for (int b : others)
      for (int c : others) {
        if (b >= c) continue;
        const std::vector<double> u = between(atom, b), v = between(atom, c);
        const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (length(u) * length(v));
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / std::numbers::pi;
        m.angle_min = std::min(m.angle_min, angle);
        m.angle_max = std::max(m.angle_max, angle);
      }
  return m;
}

std::vector<std::pair<int, int>> Entries(const BondTable& table, int shift = 0) {
  std::vector<std::pair<int, int>> out;
  for (auto [a, b] : testing::BondList(table)) out.emplace_back(a + shift, b + shift);
  return out;
}

// The points of a layer, 1-based, after `atoms` (which holds element 0 unused).
void Append(std::vector<Point3D>& atoms, const AtomPositions& layer) {
  for (std::size_t k = 1; k <= static_cast<std::size_t>(layer.c) * layer.n; ++k)
    atoms.push_back(layer.Points[k]);
}

void ExpectMeasures(const ProductChecks& got, const Measures& want) {
  EXPECT_EQ(got.bonds, want.bonds);
  EXPECT_NEAR(got.bond_min, want.bond_min, 1e-12);
  EXPECT_NEAR(got.bond_mean, want.bond_mean, 1e-12);
  EXPECT_NEAR(got.bond_max, want.bond_max, 1e-12);
  EXPECT_NEAR(got.angle_min, want.angle_min, 1e-6);
  EXPECT_NEAR(got.angle_max, want.angle_max, 1e-6);
}

TEST(CheckProduct, HexagonalTorusLayer) {
  PlainTorus torus(8, 20);
  NullProgressSink quiet;
  Outcome outcome = Outcome::Ok;
  TileC6H(torus.points, torus.grid, torus.bonds, outcome, quiet);
  ASSERT_EQ(outcome, Outcome::Ok);
  const ProductChecks checks =
      CheckProduct(OneLayerGraph(torus.points, torus.bonds, true, Surface{Surface::Kind::Torus, 3, 8, 20}));
  // 160 atoms of three bonds each: 240 bonds, one molecule.
  EXPECT_EQ(checks.atoms, 160u);
  EXPECT_EQ(checks.self_bonds, 0u);
  EXPECT_EQ(checks.repeated_bonds, 0u);
  EXPECT_EQ(checks.isolated, 0u);
  EXPECT_EQ(checks.degrees, (Degrees{{3, 160}}));
  EXPECT_TRUE(checks.connected);
  std::vector<Point3D> atoms(1);
  Append(atoms, torus.points);
  const Measures plain = Measure(atoms, Entries(torus.bonds));
  EXPECT_EQ(plain.bonds, 240u);
  ExpectMeasures(checks, plain);
}

TEST(CheckProduct, TwoLayersJoinedAtomByAtom) {
  PlainTorus outer(8, 20);
  NullProgressSink quiet;
  Outcome outcome = Outcome::Ok;
  TileC8H(outer.points, outer.grid, outer.bonds, outcome, quiet);
  ASSERT_EQ(outcome, Outcome::Ok);
  AtomPositions inner;
  EmbedTorus(8, 20, inner, 3, 0.5, quiet);
  const ProductChecks checks = CheckProduct(
      TwoLayerGraph(outer.points, outer.bonds, inner, outer.bonds, Surface{Surface::Kind::Torus, 3, 8, 20}));
  EXPECT_EQ(checks.atoms, 320u);
  EXPECT_EQ(checks.degrees, (Degrees{{4, 320}}));  // three in the layer and the twin
  EXPECT_TRUE(checks.connected);
  std::vector<Point3D> atoms(1);
  Append(atoms, outer.points);
  Append(atoms, inner);
  std::vector<std::pair<int, int>> entries = testing::Then(Entries(outer.bonds), Entries(outer.bonds, 160));
  for (int k = 1; k <= 160; ++k) entries.emplace_back(k, k + 160);
  const Measures plain = Measure(atoms, entries);
  EXPECT_EQ(plain.bonds, 2u * 240 + 160);
  // The shortest are the inner layer's bonds around its tube: chords of 1/8 of a circle of radius 0.5.
  EXPECT_NEAR(plain.bond_min, std::sin(std::numbers::pi / 8), 1e-12);
  ExpectMeasures(checks, plain);
}

TEST(CheckProduct, NetsTooNarrowToCloseRepeatTheirBonds) {
  // c = 2: the two rows are joined twice in every column, (1, j) to (2, j) and back. c = 1: every vertical
  // bond is an atom bonded to itself.
  const double side4 =
      2 * 4 * std::sin(std::numbers::pi / 4);  // a chord of the circle of radius 4: row 1, n = 4
  struct Case {
    std::uint16_t c, n;
    ProductChecks want;
  };
  const std::vector<Case> cases = {
      {2, 4, Want(8, 12, 0, 4, 0, {{3, 8}}, true, 0, 0, 0, 0, 0)},
      {1, 4, Want(4, 4, 4, 0, 0, {{2, 4}}, true, side4, side4, side4, 90, 90)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.c) + " x " + std::to_string(t.n));
    const PlainTorus torus(t.c, t.n);
    const ProductChecks got = CheckProduct(
        OneLayerGraph(torus.points, torus.bonds, false, Surface{Surface::Kind::Torus, 3, t.c, t.n}));
    ProductChecks want = t.want;
    if (t.c == 2) {  // lengths and angles worked out plainly
      std::vector<Point3D> atoms(1);
      Append(atoms, torus.points);
      const Measures plain = Measure(atoms, Entries(torus.bonds));
      want.bond_min = plain.bond_min;
      want.bond_mean = plain.bond_mean;
      want.bond_max = plain.bond_max;
      want.angle_min = plain.angle_min;
      want.angle_max = plain.angle_max;
    }
    ExpectChecks(got, want, 1e-9);
  }
}

}  // namespace
}  // namespace quarnel
