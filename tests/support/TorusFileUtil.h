// Torus files built straight from the generators, as a batch step must write them, and a batch whose files
// are checked against them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lattice/Lattice.h"
#include "output/Hin.h"
#include "support/BatchTestUtil.h"
#include "support/OpenBabel.h"
#include "support/PlainLattice.h"

namespace quarnel::testing {

// The grid and bonds of one layer.
using LayerBonds = std::function<void(const AtomPositions& layer, BondTable& bonds)>;

// A generator that bonds a layer on a grid laid already: the square net, a tiling, a rotated net.
using OnGrid =
    std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;

// The layer's plain grid, then `bond` on it with the outcome Ok.
inline LayerBonds OnPlainGrid(OnGrid bond) {
  return [bond](const AtomPositions& layer, BondTable& bonds) {
    NullProgressSink quiet;
    IndexGrid grid;
    Outcome outcome = Outcome::Ok;
    BuildIndexGrid(layer, grid, quiet);
    bond(layer, grid, bonds, outcome, quiet);
  };
}

// The square net on the plain grid: the untiled torus.
inline LayerBonds SquareNetBonds() {
  return OnPlainGrid([](const AtomPositions& layer, const IndexGrid& grid, BondTable& bonds, Outcome&,
                        ProgressSink& sink) { BuildSquareNet(layer, grid, bonds, sink); });
}

// The file of a c x n torus with radii 3 and 1: one layer of the given kind, or two layers, the inner one
// with half the tube radius and its bonds built the same way. The header shows the radius texts given.
inline std::string ExpectedTorusFile(std::uint16_t c, std::uint16_t n, bool two_layers, BondKind kind,
                                     const LayerBonds& bonds, const HinHeader& header = {"3", "1"}) {
  NullProgressSink quiet;
  AtomPositions outer, inner;
  BondTable b1, b2;
  EmbedTorus(c, n, outer, 3, 1, quiet);
  bonds(outer, b1);
  if (!two_layers) return ComposeHinOneLayer(outer, b1, kind, header, quiet);
  EmbedTorus(c, n, inner, 3, 0.5, quiet);
  bonds(inner, b2);
  return ComposeHinTwoLayers(outer, b1, inner, b2, header, quiet);
}

// The untiled torus on the plain lattice, as the H and V rows write it.
inline std::string PlainSquareTorusFile(bool two_layers, const HinHeader& header = {"3", "1"}) {
  return ExpectedTorusFile(kPlainC, kPlainN, two_layers, kSingleBonds, SquareNetBonds(), header);
}

// One product a batch must write: its name, and how the generators build its bonds.
struct ExpectedProduct {
  std::string name;
  BondKind kind;
  LayerBonds bonds;
  int bond_count;  // distinct pairs of one layer
};

// A batch whose torus files are compared with what the generators give.
class ProductBatch : public BatchFixture {
 protected:
  // Runs the batch with that layer number and checks that it completes without a message, that it writes
  // the products in order, that every file holds what the generators give for the c x n torus of the
  // parameters, and that Open Babel, where installed, reads n*c atoms per layer and the bonds of the lattice
  // (with two layers both tables and a link from every atom to its partner).
  void RunAndCheck(int layers, const std::vector<ExpectedProduct>& products) {
    params.LayerNumber = layers;
    host.files.clear();
    ASSERT_EQ(Run(), BatchOutcome::Completed);
    EXPECT_TRUE(host.messages.empty());
    std::vector<std::string> names;
    for (const ExpectedProduct& p : products) names.push_back(p.name);
    EXPECT_EQ(host.files, names);
    const std::uint16_t c = Low16(params.c);
    const std::uint16_t n = Low16(params.n);
    const bool two_layers = layers != 1;
    const int atoms = n * c;
    for (const ExpectedProduct& p : products) {
      // Compared whole; on a difference only the name is shown, the texts run to thousands of lines.
      EXPECT_TRUE(Read(p.name) == ExpectedTorusFile(c, n, two_layers, p.kind, p.bonds)) << p.name;
      if (!OpenBabelInstalled()) continue;
      const auto counts = OpenBabelCounts(dir / p.name);
      ASSERT_TRUE(counts.has_value()) << p.name;
      EXPECT_EQ(*counts, (two_layers ? std::pair{2 * atoms, 2 * p.bond_count + atoms}
                                     : std::pair{atoms, p.bond_count}))
          << p.name;
    }
  }
};

}  // namespace quarnel::testing
