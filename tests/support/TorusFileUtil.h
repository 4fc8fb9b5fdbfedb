// Torus files built straight from the generators, as a batch step must write them, and what Open Babel
// reads from a written file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lattice/Lattice.h"
#include "output/Hin.h"

namespace quarnel::testing {

// The grid and bonds of one layer.
using LayerBonds = std::function<void(const AtomPositions& layer, BondTable& bonds)>;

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

inline bool OpenBabelInstalled() { return std::filesystem::exists("/usr/bin/obabel"); }

// Atoms and bonds that Open Babel reads from a HIN file; nothing when it could not be run.
inline std::optional<std::pair<int, int>> OpenBabelCounts(const std::filesystem::path& file) {
  const std::string command =
      "/usr/bin/obabel -ihin '" + file.string() + "' -otxt --append 'atoms bonds' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  if (::pclose(pipe) != 0) return std::nullopt;
  // "<title> <atoms> <bonds>": the last two words.
  std::istringstream words(out);
  std::string word, before_last, last;
  while (words >> word) {
    before_last = last;
    last = word;
  }
  if (before_last.empty()) return std::nullopt;
  return std::pair{std::stoi(before_last), std::stoi(last)};
}

// One product a batch must write: its name, and how the generators build its bonds.
struct ExpectedProduct {
  std::string name;
  BondKind kind;
  LayerBonds bonds;
  int bond_count;  // distinct pairs of one layer
};

// Checks that `written` lists the products in order, that every file in `dir` holds what the generators
// give for a c x n torus, and that Open Babel, where installed, reads n*c atoms per layer and the bonds of
// the lattice (with two layers both tables and a link from every atom to its partner).
inline void ExpectProductsWritten(const std::vector<std::string>& written, const std::filesystem::path& dir,
                                  std::uint16_t c, std::uint16_t n, bool two_layers,
                                  const std::vector<ExpectedProduct>& products) {
  std::vector<std::string> names;
  for (const ExpectedProduct& p : products) names.push_back(p.name);
  EXPECT_EQ(written, names);
  const int atoms = n * c;
  for (const ExpectedProduct& p : products) {
    std::ifstream in(dir / p.name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Compared whole; on a difference only the name is shown, the texts run to thousands of lines.
    EXPECT_TRUE(text.str() == ExpectedTorusFile(c, n, two_layers, p.kind, p.bonds)) << p.name;
    if (!OpenBabelInstalled()) continue;
    const auto counts = OpenBabelCounts(dir / p.name);
    ASSERT_TRUE(counts.has_value()) << p.name;
    EXPECT_EQ(*counts,
              (two_layers ? std::pair{2 * atoms, 2 * p.bond_count + atoms} : std::pair{atoms, p.bond_count}))
        << p.name;
  }
}

}  // namespace quarnel::testing
