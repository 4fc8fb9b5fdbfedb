// Rotated toruses: the RH and RV nets, whose 4-rings stand diagonally on the grid, and their C6 and C8
// tilings, made by deleting one bond at every atom of the even rows (RH) or even columns (RV).
#include <algorithm>

#include "lattice/Lattice.h"

namespace quarnel {

namespace {

bool Cleared(const Bond& e) { return e.A == 0 && e.B == 0; }

// Entries 1..Count that the array really holds.
std::size_t LastEntry(const BondTable& bonds) {
  return std::min<std::size_t>(bonds.Count, bonds.Items.empty() ? 0 : bonds.Items.size() - 1);
}

enum class Net { RH, RV };

// The plain grid as the rotated nets and their tilings read it.
struct Lines {
  const IndexGrid& grid;
  std::uint16_t n;
  std::uint16_t c;
  std::uint16_t G(std::uint32_t r, std::uint32_t m) const { return Cell(grid, n, r, m); }
  std::uint32_t Before(std::uint32_t m) const { return m == 1 ? n : m - 1; }  // column m-1, 0 standing for n
  std::uint32_t Above(std::uint32_t r) const { return r == 1 ? c : r - 1; }   // row r-1, 0 standing for c
};

// Builds the RH or RV net. Lines are rows for RH (diagonals into the next row) and columns for RV
// (diagonals into the next column).
void BuildRotatedNet(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     Net net, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  bonds.Count = 0;
  if (n % 2 != 0) {
    outcome = Outcome::OddColumns;
    return;
  }
  if (c % 2 != 0) {
    outcome = Outcome::OddRows;
    return;
  }
  bonds.Items.resize(2 * static_cast<std::size_t>(n) * c + 1);
  ReportStart(sink);
  const Lines g{grid, n, c};
  std::size_t k = 0;
  auto add = [&](std::uint32_t r1, std::uint32_t m1, std::uint32_t r2, std::uint32_t m2) {
    bonds.Items[++k] = Bond{g.G(r1, m1), g.G(r2, m2)};
  };
  // Diagonals, row after row.
  for (std::uint32_t r = 1; r <= c; ++r) {
    for (std::uint32_t m = 1; m <= n; ++m) {
      if (net == Net::RH) {
        if (r % 2 != 0)
          add(r, m, r + 1, m + 1);
        else
          add(r, m, r + 1, g.Before(m));
      } else {
        if (m % 2 != 0)
          add(r, m, r + 1, m + 1);
        else
          add(r, m, g.Above(r), m + 1);
      }
    }
    ReportStep(sink, r, c);
  }
  if (net == Net::RH) {
    // Vertical bonds, column after column.
    for (std::uint32_t m = 1; m <= n; ++m) {
      for (std::uint32_t r = 1; r <= c; ++r) add(r, m, r + 1, m);
      ReportStep(sink, m, n);
    }
  } else {
    // Horizontal bonds, row after row.
    for (std::uint32_t r = 1; r <= c; ++r) {
      for (std::uint32_t m = 1; m <= n; ++m) add(r, m, r, m + 1);
      ReportStep(sink, r, c);
    }
  }
  ReportEnd(sink);
  bonds.Count = static_cast<std::uint16_t>(k);
}

// Clears the first entry joining a and b, if there is one.
void DeleteFirstCopy(BondTable& net, BondPairIndex& index, std::uint16_t a, std::uint16_t b) {
  const std::uint16_t p = index.Find(net, a, b);
  if (p != 0) net.Items[p] = Bond{};
}

// The non-negative remainder of a by 4.
std::uint32_t Mod4(std::int64_t a) { return static_cast<std::uint32_t>(((a % 4) + 4) % 4); }

// The deletion passes. Each gets the net, its pair index, the grid and the variant.
using DeletionPass = void (*)(BondTable& net, BondPairIndex& index, const Lines& g, std::uint8_t i,
                              ProgressSink& sink);

// C6 on the RH net: at every atom of the even rows the bond of kind i, every copy of it.
void DeleteC6RH(BondTable& net, BondPairIndex& index, const Lines& g, std::uint8_t i, ProgressSink& sink) {
  for (std::uint32_t r = 1; r <= g.c; ++r) {
    if (r % 2 == 0) {
      for (std::uint32_t m = 1; m <= g.n; ++m) {
        const std::uint16_t a = g.G(r, m);
        const std::uint16_t b = i == 1   ? g.G(r - 1, m)             // upper vertical bond
                                : i == 2 ? g.G(r + 1, m)             // lower vertical bond
                                : i == 3 ? g.G(r + 1, g.Before(m))   // lower diagonal
                                         : g.G(r - 1, g.Before(m));  // upper diagonal
        // With two rows the net lists each pair twice; both copies go.
        for (std::uint16_t p = index.Find(net, a, b); p != 0; p = index.Find(net, a, b)) {
          ReportStep(sink, 1, p);
          net.Items[p] = Bond{};
        }
      }
    }
    ReportStep(sink, r, g.c);
  }
}

// C6 on the RV net: at every atom of the even columns the first copy of the bond of kind i.
void DeleteC6RV(BondTable& net, BondPairIndex& index, const Lines& g, std::uint8_t i, ProgressSink& sink) {
  for (std::uint32_t m = 1; m <= g.n; ++m) {
    if (m % 2 == 0) {
      for (std::uint32_t r = 1; r <= g.c; ++r) {
        const std::uint16_t b = i == 1   ? g.G(g.Above(r), m + 1)   // next-column diagonal
                                : i == 2 ? g.G(r, m + 1)            // next-column horizontal bond
                                : i == 3 ? g.G(r, m - 1)            // previous-column horizontal bond
                                         : g.G(g.Above(r), m - 1);  // previous-column diagonal
        DeleteFirstCopy(net, index, g.G(r, m), b);
      }
    }
    ReportStep(sink, m, g.n);
  }
}

// C8 on the RH net: two kinds by turns, repeating every four atoms along an even row and shifting by one
// from one even row to the next. Odd rows are skipped without a report.
void DeleteC8RH(BondTable& net, BondPairIndex& index, const Lines& g, std::uint8_t i, ProgressSink& sink) {
  for (std::uint32_t r = 2; r <= g.c; r += 2) {
    ReportStep(sink, r, g.c);
    const std::uint32_t t = (r / 2) % 4;
    for (std::uint32_t m = 1; m <= g.n; ++m) {
      std::uint16_t b = 0;
      if (i == 1) {  // lower diagonal, or upper vertical bond
        b = Mod4(std::int64_t{m} + t) <= 1 ? g.G(r + 1, g.Before(m)) : g.G(r - 1, m);
      } else {  // upper diagonal, or lower vertical bond
        b = Mod4(std::int64_t{m} - t) <= 1 ? g.G(r - 1, g.Before(m)) : g.G(r + 1, m);
      }
      DeleteFirstCopy(net, index, g.G(r, m), b);
    }
  }
}

// C8 on the RV net: the same along the even columns.
void DeleteC8RV(BondTable& net, BondPairIndex& index, const Lines& g, std::uint8_t i, ProgressSink& sink) {
  for (std::uint32_t m = 1; m <= g.n; ++m) {
    if (m % 2 == 0) {
      const std::uint32_t t = (m / 2) % 4;
      for (std::uint32_t r = 1; r <= g.c; ++r) {
        std::uint16_t b = 0;
        if (i == 1) {  // previous-column horizontal bond, or next-column diagonal
          b = Mod4(std::int64_t{r} + t) <= 1 ? g.G(r, m - 1) : g.G(g.Above(r), m + 1);
        } else {  // previous-column diagonal, or next-column horizontal bond
          b = Mod4(std::int64_t{r} - t) <= 1 ? g.G(g.Above(r), m - 1) : g.G(r, m + 1);
        }
        DeleteFirstCopy(net, index, g.G(r, m), b);
      }
    }
    ReportStep(sink, m, g.n);
  }
}

// What the tilings share: the net in a table of the call's own, the refusals, the deletion pass and the
// compaction into the output.
void TileRotated(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                 std::uint8_t i, std::uint8_t variants, Net kind, ProgressSink& sink, DeletionPass pass) {
  BondTable net;  // released on every way out, exceptions included
  BuildRotatedNet(points, grid, net, outcome, kind, sink);
  bonds.Count = 0;
  if (outcome != Outcome::Ok) return;
  if (i == 0 || i > variants) {
    outcome = Outcome::OutOfRange;
    return;
  }
  bonds.Items.resize(2 * static_cast<std::size_t>(points.n) * points.c + 1);
  ReportStart(sink);
  BondPairIndex index(net);
  pass(net, index, Lines{grid, points.n, points.c}, i, sink);
  CompactBonds(net, bonds);
  ReportEnd(sink);
}

}  // namespace

void BuildRotatedNetRH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                       ProgressSink& sink) {
  BuildRotatedNet(points, grid, bonds, outcome, Net::RH, sink);
}

void BuildRotatedNetRV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                       ProgressSink& sink) {
  BuildRotatedNet(points, grid, bonds, outcome, Net::RV, sink);
}

std::uint16_t FindBondEither(const BondTable& bonds, std::uint16_t a, std::uint16_t b) {
  if (a == 0 && b == 0) return 0;
  const std::size_t last = LastEntry(bonds);
  for (std::size_t p = 1; p <= last; ++p) {
    const Bond& e = bonds.Items[p];
    if ((e.A == a && e.B == b) || (e.A == b && e.B == a)) return static_cast<std::uint16_t>(p);
  }
  return 0;
}

void CompactBonds(const BondTable& source, BondTable& target) {
  const std::size_t last = LastEntry(source);
  std::vector<Bond> kept(static_cast<std::size_t>(source.Count) + 1);
  std::size_t k = 0;
  for (std::size_t p = 1; p <= last; ++p) {
    const Bond& e = source.Items[p];
    if (e.A != 0 && e.B != 0) kept[++k] = e;
  }
  target.Items = std::move(kept);  // the source may be the target itself
  target.Count = static_cast<std::uint16_t>(k);
}

BondPairIndex::BondPairIndex(const BondTable& bonds) {
  const std::size_t last = LastEntry(bonds);
  next_.assign(last + 1, 0);
  std::size_t slots = 16;
  while (slots < 2 * last) slots *= 2;  // at most half full
  keys_.assign(slots, 0);
  first_.assign(slots, 0);
  // From the end, so that every pair's chain runs in table order.
  for (std::size_t p = last; p >= 1; --p) {
    const Bond& e = bonds.Items[p];
    if (Cleared(e)) continue;
    const std::uint32_t key = Key(e.A, e.B);
    const std::size_t s = Slot(key);
    keys_[s] = key;
    next_[p] = first_[s];
    first_[s] = static_cast<std::uint32_t>(p);
  }
}

std::size_t BondPairIndex::Slot(std::uint32_t key) const {
  const std::size_t mask = keys_.size() - 1;
  std::uint32_t h = key * 0x9E3779B1u;
  h ^= h >> 15;
  std::size_t s = h & mask;
  while (keys_[s] != 0 && keys_[s] != key) s = (s + 1) & mask;
  return s;
}

std::uint16_t BondPairIndex::Find(const BondTable& bonds, std::uint16_t a, std::uint16_t b) {
  if (a == 0 && b == 0) return 0;
  const std::size_t s = Slot(Key(a, b));
  std::uint32_t p = first_[s];  // 0 for an empty slot
  // Entries cleared since the last look are dropped from the front of the chain for good.
  while (p != 0 && (p >= bonds.Items.size() || Cleared(bonds.Items[p]))) p = next_[p];
  first_[s] = p;
  return static_cast<std::uint16_t>(p);
}

void TileRotatedC6RH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink) {
  TileRotated(points, grid, bonds, outcome, i, 4, Net::RH, sink, &DeleteC6RH);
}

void TileRotatedC8RH(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink) {
  TileRotated(points, grid, bonds, outcome, i, 2, Net::RH, sink, &DeleteC8RH);
}

void TileRotatedC6RV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink) {
  TileRotated(points, grid, bonds, outcome, i, 4, Net::RV, sink, &DeleteC6RV);
}

void TileRotatedC8RV(const AtomPositions& points, const IndexGrid& grid, BondTable& bonds, Outcome& outcome,
                     std::uint8_t i, ProgressSink& sink) {
  TileRotated(points, grid, bonds, outcome, i, 2, Net::RV, sink, &DeleteC8RV);
}

}  // namespace quarnel
