// Small helpers for comparing lattice records with expected data.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "lattice/Lattice.h"
#include "platform/ProgressSink.h"

namespace quarnel {

// Outcomes print as their number in test failures.
inline void PrintTo(Outcome outcome, std::ostream* out) { *out << static_cast<std::int32_t>(outcome); }

}  // namespace quarnel

namespace quarnel::testing {

using Pairs = std::vector<std::pair<int, int>>;

// A plain c x n torus as the batch leaves it before a tiling: its points (torus radius 3, tube radius 1), the
// grid, and the square net in the table.
struct PlainTorus {
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  PlainTorus(std::uint16_t c, std::uint16_t n) {
    NullProgressSink quiet;
    EmbedTorus(c, n, points, 3, 1, quiet);
    BuildIndexGrid(points, grid, quiet);
    BuildSquareNet(points, grid, bonds, quiet);
  }
};

// A table whose entries 1..Count are the pairs given, and no more.
inline BondTable Table(const Pairs& entries) {
  BondTable t;
  t.Items.push_back({});
  for (auto [a, b] : entries)
    t.Items.push_back(Bond{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)});
  t.Count = static_cast<std::uint16_t>(entries.size());
  return t;
}

// The head followed by the tail: bond lists built in parts, gauges that follow one another.
template <typename T>
std::vector<T> Then(std::vector<T> head, const std::vector<T>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Entries 1..Count of a bond table.
inline Pairs BondList(const BondTable& t) {
  Pairs out;
  for (std::size_t k = 1; k <= t.Count; ++k) out.emplace_back(t.Items[k].A, t.Items[k].B);
  return out;
}

// How many of the atoms 1..atoms have each number of bonds (a bond (a, a) counts twice).
inline std::map<int, int> DegreeCounts(const BondTable& t, int atoms) {
  std::vector<int> degree(static_cast<std::size_t>(atoms) + 1, 0);
  for (auto [a, b] : BondList(t))
    for (int end : {a, b})
      if (end >= 1 && end <= atoms) ++degree[static_cast<std::size_t>(end)];
  std::map<int, int> out;
  for (int k = 1; k <= atoms; ++k) ++out[degree[static_cast<std::size_t>(k)]];
  return out;
}

// Grid cells row by row, each row n+1 cells.
inline std::vector<std::vector<int>> GridRows(const IndexGrid& g, int rows, int width) {
  std::vector<std::vector<int>> out(static_cast<std::size_t>(rows));
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= width; ++j)
      out[static_cast<std::size_t>(i - 1)].push_back(g.Items[GridIndex(
          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j))]);
  return out;
}

}  // namespace quarnel::testing
