// The index formulas against the lattices the tilings build: breadth-first search over the bonds gives every
// atom's distance distribution and the Wiener number of the whole lattice, and the graph invariants of the
// product report give the same distances.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "indices/GraphInvariants.h"
#include "indices/WienerHosoya.h"
#include "lattice/Lattice.h"
#include "support/LatticeTestUtil.h"
#include "support/PolynomialText.h"

namespace quarnel {
namespace {

using Tiling = void (*)(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&);
using Operation = void (*)(std::int32_t, std::int32_t, IndexResult&);

// The tilings the formulas answer for.
struct Family {
  const char* name;
  Operation op;
  Tiling tiling;
};
const Family kFamilies[] = {{"C6 H", &HosoyaTHC6, &TileC6H},
                            {"C6 V", &HosoyaTVC6, &TileC6V},
                            {"C8 H", &HosoyaTHC8, &TileC8H},
                            {"C8 V", &HosoyaTVC8, &TileC8V}};

// The neighbours of every atom 1..c*n of the torus tiled as the batch tiles it (the square net first, so
// that the table is sized as the batch leaves it), each neighbour once.
std::vector<std::vector<int>> TiledNeighbours(Tiling tiling, std::uint16_t c, std::uint16_t n) {
  NullProgressSink quiet;
  testing::PlainTorus torus(c, n);
  BondTable& bonds = torus.bonds;
  Outcome flag = Outcome::Ok;
  tiling(torus.points, torus.grid, bonds, flag, quiet);
  EXPECT_EQ(flag, Outcome::Ok);
  const std::size_t atoms = std::size_t{c} * n;
  std::vector<std::vector<int>> out(atoms + 1);
  auto link = [&](int from, int to) {
    for (int k : out[static_cast<std::size_t>(from)])
      if (k == to) return;
    out[static_cast<std::size_t>(from)].push_back(to);
  };
  for (std::size_t k = 1; k <= bonds.Count; ++k) {
    const Bond& b = bonds.Items[k];
    EXPECT_TRUE(b.A >= 1 && b.A <= atoms && b.B >= 1 && b.B <= atoms && b.A != b.B);
    if (b.A < 1 || b.A > atoms || b.B < 1 || b.B > atoms) continue;
    link(b.A, b.B);
    link(b.B, b.A);
  }
  return out;
}

// How many atoms lie at each distance from `start`; element 0 is the atom itself.
std::vector<std::int64_t> Distribution(const std::vector<std::vector<int>>& neighbours, int start) {
  std::vector<int> distance(neighbours.size(), -1);
  std::vector<std::int64_t> counts;
  std::deque<int> queue{start};
  distance[static_cast<std::size_t>(start)] = 0;
  while (!queue.empty()) {
    const int atom = queue.front();
    queue.pop_front();
    const auto d = static_cast<std::size_t>(distance[static_cast<std::size_t>(atom)]);
    if (counts.size() <= d) counts.resize(d + 1, 0);
    ++counts[d];
    for (int next : neighbours[static_cast<std::size_t>(atom)])
      if (distance[static_cast<std::size_t>(next)] < 0) {
        distance[static_cast<std::size_t>(next)] = static_cast<int>(d) + 1;
        queue.push_back(next);
      }
  }
  return counts;
}

TEST(HosoyaAgainstLattices, EveryPolynomialIsTheDistanceDistributionOfEveryAtom) {
  for (const Family& f : kFamilies)
    for (std::uint16_t c = 2; c <= 24; c += 2)
      for (std::uint16_t n = 2; n <= 24; n += 2) {
        IndexResult r;
        f.op(c, n, r);
        if (r.hosoya == kNotDefined) continue;
        const auto polynomial = testing::Coefficients(r.hosoya);
        ASSERT_TRUE(polynomial.has_value()) << f.name << " " << c << " x " << n << ": " << r.hosoya;
        const auto neighbours = TiledNeighbours(f.tiling, c, n);
        WienerInt distances = 0;  // over ordered pairs of atoms
        for (int atom = 1; atom <= c * n; ++atom) {
          const std::vector<std::int64_t> counts = Distribution(neighbours, atom);
          ASSERT_EQ(counts, *polynomial) << f.name << " " << c << " x " << n << ", atom " << atom;
          for (std::size_t d = 1; d < counts.size(); ++d) distances += static_cast<WienerInt>(d) * counts[d];
        }
        EXPECT_TRUE(r.wiener == distances / 2)
            << f.name << " " << c << " x " << n << ": W " << WienerToText(r.wiener) << ", lattice "
            << WienerToText(distances / 2);
      }
}

// The report's invariants count unordered pairs: pairs[d] = atoms * coefficient[d] / 2 beyond distance 0.
TEST(HosoyaAgainstLattices, TheReportsInvariantsAgreeWithTheClosedFormulas) {
  int compared = 0;
  for (const Family& f : kFamilies)
    for (std::uint16_t c = 2; c <= 16; c += 2)
      for (std::uint16_t n = 2; n <= 20; n += 2) {
        IndexResult formula;
        f.op(c, n, formula);
        if (formula.hosoya == kNotDefined) continue;
        const auto coefficients = testing::Coefficients(formula.hosoya);
        ASSERT_TRUE(coefficients.has_value()) << formula.hosoya;
        NullProgressSink quiet;
        testing::PlainTorus torus(c, n);
        Outcome outcome = Outcome::Ok;
        f.tiling(torus.points, torus.grid, torus.bonds, outcome, quiet);
        ASSERT_EQ(outcome, Outcome::Ok);
        const MolecularGraph graph =
            OneLayerGraph(torus.points, torus.bonds, true, Surface{Surface::Kind::Torus, 3, c, n});
        const std::uint64_t atoms = std::uint64_t{c} * n;
        std::vector<std::uint64_t> expected{atoms};
        for (std::size_t d = 1; d < coefficients->size(); ++d)
          expected.push_back(atoms * static_cast<std::uint64_t>((*coefficients)[d]) / 2);
        const std::optional<GraphInvariants> r = ComputeInvariants(graph);
        ASSERT_TRUE(r.has_value());
        const std::string where = std::string(f.name) + " " + std::to_string(c) + " x " + std::to_string(n);
        EXPECT_EQ(r->hosoya, expected) << where;
        ASSERT_TRUE(r->wiener.has_value()) << where;
        EXPECT_EQ(WienerToText(*r->wiener), WienerToText(formula.wiener)) << where;
        ++compared;
      }
  EXPECT_GT(compared, 100);  // the formulas cover most of the grid
}

}  // namespace
}  // namespace quarnel
