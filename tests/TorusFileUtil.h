// Torus files built straight from the generators, as a batch step must write them, and what Open Babel
// reads from a written file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "lattice/UTor.h"
#include "output/Hin.h"

namespace quarnel::testing {

// The grid and bonds of one layer.
using LayerBonds = std::function<void(const TabPunct3D& layer, TabLeg& bonds)>;

// The file of a c x n torus with radii 3 and 1: one layer of the given kind, or two layers, the inner one
// with half the tube radius and its bonds built the same way.
inline std::string ExpectedTorusFile(std::uint16_t c, std::uint16_t n, bool two_layers, BondKind kind,
                                     const LayerBonds& bonds) {
  NullProgressSink quiet;
  const HinHeader header{"3", "1"};
  TabPunct3D outer, inner;
  TabLeg b1, b2;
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

}  // namespace quarnel::testing
