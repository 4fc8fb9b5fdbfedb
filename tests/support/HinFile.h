// A HIN file read back: its atom lines by atom number, and the check that a molecule is what a file lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lattice/MolecularGraph.h"

namespace quarnel::testing {

// One atom line of a HIN file.
struct FileAtom {
  Point3D at;
  std::vector<std::uint32_t> neighbours;  // as listed, numbered from 1
  std::string kinds;                      // the bond letters, one per neighbour
};

// The atom lines of a composed file by atom number.
inline std::map<std::uint32_t, FileAtom> ReadAtoms(const std::string& text) {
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
inline void ExpectGraphIsFile(const MolecularGraph& graph, const std::string& text, std::size_t atoms) {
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

}  // namespace quarnel::testing
