// A product in the lattice's own geometry: the square net's atoms on the torus or tube its periods give,
// computed here from the grid (row, column) of every atom, and what is said of a product it cannot lay out,
// of a torus through its axis and of a product a carbon potential does not describe.
#include "batch/ProductGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "batch/Batch.h"
#include "lattice/LatticeGeometry.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "support/BatchTestUtil.h"
#include "support/RecordingSink.h"
#include "support/RelaxFixture.h"

namespace quarnel {
namespace {

constexpr double kPi = std::numbers::pi;

// Every product of a c x n batch of the selection, by name, on its grid, as the files get it.
std::map<std::string, MolecularGraph> BatchProducts(std::int32_t c, std::int32_t n, std::int32_t layers,
                                                    const Selection& selection) {
  GenParams params;
  params.c = c;
  params.n = n;
  params.LayerNumber = layers;
  Workspace ws;
  Outcome outcome = Outcome::Ok;
  NullProgressSink quiet;
  testing::ProductCollector host;
  BatchContext ctx(params, selection, ws, outcome, quiet, host);
  ctx.output.write_files = false;
  RunBatch(ctx);
  return std::map<std::string, MolecularGraph>(host.products.begin(), host.products.end());
}

// The molecule of the product `name` of a batch of the square net.
MolecularGraph SquareProduct(std::int32_t c, std::int32_t n, std::int32_t layers, bool tube,
                             const std::string& name) {
  Selection selection;
  selection.torus[kTorusH] = true;
  selection.tube = tube;
  const std::map<std::string, MolecularGraph> products = BatchProducts(c, n, layers, selection);
  if (const auto it = products.find(name); it != products.end()) return it->second;
  ADD_FAILURE() << name << " was not built";
  return {};
}

struct Shaped {
  std::optional<ShapedProduct> product;
  std::vector<std::string> warnings;
  testing::RecordingSink sink;
};

Shaped Shape(const MolecularGraph& graph, const OutputChoice& output, const std::string& file) {
  Shaped shaped;
  shaped.product = ShapeProduct(graph, output, file, shaped.sink,
                                [&](const std::string& text) { shaped.warnings.push_back(text); });
  return shaped;
}

// Whether the atoms are the points `expected(k, flip_a, flip_b)` for one of the four orientations of the
// net's two directions; the first atom sits where both angles are 0.
bool MatchesOneOrientation(const std::vector<Point3D>& atoms,
                           const std::function<Point3D(std::size_t, int, int)>& expected, double tolerance) {
  int matches = 0;
  for (const int a : {1, -1})
    for (const int b : {1, -1}) {
      bool all = true;
      for (std::size_t k = 0; k < atoms.size() && all; ++k) {
        const Point3D e = expected(k, a, b);
        all = std::fabs(atoms[k].x - e.x) < tolerance && std::fabs(atoms[k].y - e.y) < tolerance &&
              std::fabs(atoms[k].z - e.z) < tolerance;
      }
      if (all) ++matches;
    }
  return matches == 1;
}

// The square torus of c rows round the tube and n columns round the z axis, bonds b long: the periods are
// c·b and n·b, so the tube radius is c·b/2π and the torus radius n·b/2π; atom (row i, column j) sits at the
// angles 2πi/c round the tube and 2πj/n round the z axis. A second layer lies inside the first, its tube
// radius one bond less (half the first layer's tube radius where that is less than two bonds).
TEST(ProductGeometry, SquareTorusOnTheRadiiOfItsPeriods) {
  struct Case {
    std::int32_t c, n, layers;
    std::optional<double> bond_length;
    const char* name;
  };
  for (const Case& t : {Case{4, 8, 1, std::nullopt, "H481.hin"}, Case{6, 10, 1, 1.0, "H6101.hin"},
                        Case{4, 8, 2, std::nullopt, "H482.hin"}, Case{10, 16, 2, 1.25, "H10162.hin"}}) {
    SCOPED_TRACE(t.name);
    const MolecularGraph graph = SquareProduct(t.c, t.n, t.layers, false, t.name);
    OutputChoice output;
    output.bond_length = t.bond_length;
    Shaped shaped = Shape(graph, output, t.name);
    ASSERT_TRUE(shaped.product.has_value());
    EXPECT_TRUE(shaped.warnings.empty());
    EXPECT_EQ(shaped.sink.calls, std::vector<std::string>{});  // nothing to lay out, nothing relaxed
    const double b = t.bond_length.value_or(1.42);
    const double r = t.c * b / (2 * kPi);
    const double big_r = t.n * b / (2 * kPi);
    EXPECT_NEAR(shaped.product->tube_radius, r, 1e-12);
    EXPECT_NEAR(shaped.product->torus_radius, big_r, 1e-12);
    EXPECT_FALSE(shaped.product->relaxed.has_value());
    const std::size_t per_layer = static_cast<std::size_t>(t.c * t.n);
    ASSERT_EQ(shaped.product->atoms.size(), per_layer * static_cast<std::size_t>(t.layers));
    const double inner = r - std::min(b, r / 2);
    const auto expected = [&](std::size_t k, int a, int s) {
      const std::size_t atom = k % per_layer;
      const double radius = k < per_layer ? r : inner;
      const double theta = a * 2 * kPi * static_cast<double>(atom / t.n) / t.c;
      const double phi = s * 2 * kPi * static_cast<double>(atom % t.n) / t.n;
      const double rho = big_r + radius * std::cos(theta);
      return Point3D{rho * std::cos(phi), rho * std::sin(phi), radius * std::sin(theta)};
    };
    EXPECT_TRUE(MatchesOneOrientation(shaped.product->atoms, expected, 1e-9));
  }
}

// The square tube of n rings of c positions: radius c·b/2π, the rings b apart from z = 0, and the length
// (n − 1)·b in place of a torus radius.
TEST(ProductGeometry, SquareTubeOnTheRadiusOfItsRing) {
  for (const auto& [c, n, name] : {std::tuple{4, 3, "TU43.hin"}, std::tuple{7, 5, "TU75.hin"}}) {
    SCOPED_TRACE(name);
    const MolecularGraph graph = SquareProduct(c, n, 1, true, name);
    Shaped shaped = Shape(graph, OutputChoice{}, name);
    ASSERT_TRUE(shaped.product.has_value());
    EXPECT_TRUE(shaped.warnings.empty());
    const double b = 1.42;
    const double r = c * b / (2 * kPi);
    EXPECT_NEAR(shaped.product->tube_radius, r, 1e-12);
    EXPECT_NEAR(shaped.product->torus_radius, (n - 1) * b, 1e-12);
    ASSERT_EQ(shaped.product->atoms.size(), static_cast<std::size_t>(c * n));
    const auto expected = [&](std::size_t k, int a, int s) {
      const double angle = a * 2 * kPi * static_cast<double>(k % c) / c;
      const double ring = static_cast<double>(k / c);
      return Point3D{r * std::cos(angle), r * std::sin(angle), (s > 0 ? ring : (n - 1) - ring) * b};
    };
    EXPECT_TRUE(MatchesOneOrientation(shaped.product->atoms, expected, 1e-9));
  }
}

// What the user is told: a torus whose tube radius is not below its torus radius (8 rows round the tube
// and 4 columns round the axis, 10 and 6), a product asked to relax that a carbon potential does not
// describe (every atom of the square net has four bonds; two layers are joined atom to atom), which keeps
// the lattice's geometry and is not relaxed, and a molecule whose rings cannot be traced.
TEST(ProductGeometry, WarningsNameTheFile) {
  OutputChoice relax;
  relax.relax = RelaxChoice{};
  struct Case {
    std::int32_t c, n, layers;
    bool relax;
    const char* name;
    std::string warning;
  };
  for (const Case& t :
       {Case{8, 4, 1, false, "H841.hin", Concat({"H841.hin", kMsgTorusThroughAxis})},
        Case{10, 6, 1, false, "H1061.hin", Concat({"H1061.hin", kMsgTorusThroughAxis})},
        Case{4, 8, 1, true, "H481.hin", Concat({"H481.hin", kMsgNotRelaxed, "REBO", kMsgFourBonds})},
        Case{4, 8, 2, true, "H482.hin", Concat({"H482.hin", kMsgNotRelaxed, "REBO", kMsgLayersJoined})}}) {
    SCOPED_TRACE(t.name);
    const MolecularGraph graph = SquareProduct(t.c, t.n, t.layers, false, t.name);
    Shaped shaped = Shape(graph, t.relax ? relax : OutputChoice{}, t.name);
    ASSERT_TRUE(shaped.product.has_value());
    EXPECT_EQ(shaped.warnings, std::vector<std::string>{t.warning});
    EXPECT_FALSE(shaped.product->relaxed.has_value());
    EXPECT_EQ(shaped.sink.calls, std::vector<std::string>{});  // LAMMPS was not run
    // The same atoms as without the relaxation.
    const Shaped plain = Shape(graph, OutputChoice{}, t.name);
    ASSERT_TRUE(plain.product.has_value());
    EXPECT_EQ(shaped.product->atoms.size(), plain.product->atoms.size());
    for (std::size_t k = 0; k < plain.product->atoms.size(); ++k) {
      EXPECT_EQ(shaped.product->atoms[k].x, plain.product->atoms[k].x);
      EXPECT_EQ(shaped.product->atoms[k].y, plain.product->atoms[k].y);
      EXPECT_EQ(shaped.product->atoms[k].z, plain.product->atoms[k].z);
    }
  }

  MolecularGraph loose;  // three atoms and no bond: no ring to trace
  loose.atoms = {Point3D{1, 0, 0}, Point3D{0, 1, 0}, Point3D{0, 0, 1}};
  loose.layer_atoms = 3;
  const Shaped none = Shape(loose, OutputChoice{}, "X.hin");
  EXPECT_FALSE(none.product.has_value());
  EXPECT_EQ(none.warnings, std::vector<std::string>{Concat({"X.hin", kMsgNoLatticeGeometry})});
}

// Every tiled product of a one-layer c x n batch of the torus kinds given, by name.
std::map<std::string, MolecularGraph> TiledProducts(std::int32_t c, std::int32_t n,
                                                    std::initializer_list<std::size_t> tori,
                                                    std::size_t tiling) {
  Selection selection;
  for (const std::size_t t : tori) selection.torus[t] = true;
  selection.tiling[tiling] = true;
  std::map<std::string, MolecularGraph> products;
  for (auto& [name, graph] : BatchProducts(c, n, 1, selection))
    if (name.find(tiling == kTilingC8 ? "c8" : "c7") != std::string::npos) products[name] = graph;
  return products;
}

double Distance(const Point3D& a, const Point3D& b) {
  return std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z);
}

// The closest two atoms, by every pair.
double ClosestPair(const std::vector<Point3D>& atoms) {
  double closest = 1e300;
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      closest = std::min(closest, Distance(atoms[i], atoms[j]));
  return closest;
}

class ProductGeometryLaidOut : public testing::RelaxTest {};

// The rotated 4-8 tilings of the H kinds hold 6- and 12-rings where the rotated grid closes: not exact,
// they are brought to shape flat, which from a start on the grid put atoms 0.02 to 0.22 Å apart. From the
// springs' drawing no two atoms come within 1 Å, at every size of the table; nor on the V kinds (exact
// 4-8 nets) where their torus is not tight (r/R at most 0.25: tighter, the inner side of the lattice's
// own torus brings atoms closer, as its radii say).
TEST_F(ProductGeometryLaidOut, RotatedFourEightTilingsHaveNoAtomsCloserThanAnAngstrom) {
  NeedLammps();
  OutputChoice lattice;
  lattice.geometry = Geometry::Lattice;
  struct Size {
    std::int32_t c, n;
    std::size_t torus;
  };
  std::vector<std::string> names;
  for (const Size size : {Size{8, 32, kTorusRH}, Size{12, 48, kTorusRH}, Size{12, 96, kTorusRH},
                          Size{16, 64, kTorusRH}, Size{12, 144, kTorusRV}, Size{16, 160, kTorusRV}}) {
    for (const auto& [name, graph] : TiledProducts(size.c, size.n, {size.torus}, kTilingC8)) {
      SCOPED_TRACE(name);
      names.push_back(name);
      const Shaped shaped = Shape(graph, lattice, name);
      ASSERT_TRUE(shaped.product.has_value());
      EXPECT_EQ(shaped.warnings, std::vector<std::string>{});
      EXPECT_GT(ClosestPair(shaped.product->atoms), 1.0);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"R1H8321c8.hin", "R2H8321c8.hin", "R1H12481c8.hin",
                                             "R2H12481c8.hin", "R1H12961c8.hin", "R2H12961c8.hin",
                                             "R1H16641c8.hin", "R2H16641c8.hin", "R1V121441c8.hin",
                                             "R2V121441c8.hin", "R1V161601c8.hin", "R2V161601c8.hin"}));
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// A gentle 5-7 torus (r/R = 0.05) in both orientations relaxed end to end on REBO: its flat layout keeps
// every bond near the bond length and every angle near its ring's, and the relaxation breaks and forms no
// bond and converges.
TEST_F(ProductGeometryLaidOut, FiveSevenTorusRelaxesWithItsBondsKept) {
  NeedLammps();
  OutputChoice relax;
  relax.geometry = Geometry::Lattice;
  relax.relax = RelaxChoice{Potential::Rebo, 1};
  const std::map<std::string, MolecularGraph> products = TiledProducts(8, 80, {kTorusH}, kTilingC7);
  ASSERT_EQ(products.size(), 1u);
  for (const auto& [name, graph] : products) {
    SCOPED_TRACE(name);
    const Shaped shaped = Shape(graph, relax, name);
    ASSERT_TRUE(shaped.product.has_value());
    EXPECT_EQ(shaped.warnings, std::vector<std::string>{});
    ASSERT_TRUE(shaped.product->relaxed.has_value());
    const RelaxFigures& figures = *shaped.product->relaxed;
    EXPECT_TRUE(figures.converged);
    EXPECT_EQ(figures.bonds_broken, 0u);
    EXPECT_EQ(figures.bonds_formed, 0u);
    // Pentaheptite is about 0.3 eV/atom above graphene on REBO; a tube radius of 1.5 Å adds its bending.
    EXPECT_GT(figures.strain_per_atom, 0.2);
    EXPECT_LT(figures.strain_per_atom, 1.5);
    for (const auto& [a, b] : graph.bonds) {
      const double length = Distance(shaped.product->atoms[a], shaped.product->atoms[b]);
      EXPECT_GT(length, 1.3) << a << "-" << b;
      EXPECT_LT(length, 1.6) << a << "-" << b;
    }
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace quarnel
