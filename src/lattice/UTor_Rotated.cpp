// Rotated toruses: the RH and RV nets, whose 4-rings stand diagonally on the grid, and their C6 and C8
// tilings, made by deleting one bond at every atom of the even rows (RH) or even columns (RV).
#include <algorithm>

#include "lattice/UTor.h"

namespace quarnel {

namespace {

bool Cleared(const Bond& e) { return e.A == 0 && e.B == 0; }

// Entries 1..Count that the array really holds.
std::size_t LastEntry(const TabLeg& bonds) {
  return std::min<std::size_t>(bonds.Count, bonds.Items.empty() ? 0 : bonds.Items.size() - 1);
}

enum class Net { RH, RV };

// Builds the RH or RV net. Lines are rows for RH (diagonals into the next row) and columns for RV
// (diagonals into the next column).
void BuildRotatedNet(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     Net net, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  bonds.Count = 0;
  if (n % 2 != 0) {
    Flag = -2;
    return;
  }
  if (c % 2 != 0) {
    Flag = -1;
    return;
  }
  bonds.Items.resize(2 * static_cast<std::size_t>(n) * c + 1);
  ReportStart(sink);
  std::size_t k = 0;
  auto add = [&](std::uint16_t a, std::uint16_t b) { bonds.Items[++k] = Bond{a, b}; };
  auto G = [&](std::uint32_t r, std::uint32_t m) { return Cell(grid, n, r, m); };
  // Diagonals, row after row.
  for (std::uint32_t r = 1; r <= c; ++r) {
    for (std::uint32_t m = 1; m <= n; ++m) {
      if (net == Net::RH) {
        add(G(r, m), r % 2 != 0 ? G(r + 1, m + 1) : G(r + 1, m == 1 ? n : m - 1));
      } else {
        add(G(r, m), m % 2 != 0 ? G(r + 1, m + 1) : G(r == 1 ? c : r - 1, m + 1));
      }
    }
    ReportStep(sink, r, c);
  }
  if (net == Net::RH) {
    // Vertical bonds, column after column.
    for (std::uint32_t m = 1; m <= n; ++m) {
      for (std::uint32_t r = 1; r <= c; ++r) add(G(r, m), G(r + 1, m));
      ReportStep(sink, m, n);
    }
  } else {
    // Horizontal bonds, row after row.
    for (std::uint32_t r = 1; r <= c; ++r) {
      for (std::uint32_t m = 1; m <= n; ++m) add(G(r, m), G(r, m + 1));
      ReportStep(sink, r, c);
    }
  }
  ReportEnd(sink);
  bonds.Count = static_cast<std::uint16_t>(k);
}

// What the tilings share: the net in a table of the call's own, the refusals, the deletion pass and the
// compaction into the output. `pass` gets the net, its pair index and the grid accessor.
template <typename Pass>
void TileRotated(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                 std::uint8_t i, std::uint8_t variants, Net kind, ProgressSink& sink, Pass pass) {
  TabLeg net;  // released on every way out, exceptions included
  BuildRotatedNet(points, grid, net, Flag, kind, sink);
  bonds.Count = 0;
  if (Flag != 0) return;
  if (i == 0 || i > variants) {
    Flag = -3;
    return;
  }
  bonds.Items.resize(2 * static_cast<std::size_t>(points.n) * points.c + 1);
  ReportStart(sink);
  BondPairIndex index(net);
  pass(net, index);
  CompactBonds(net, bonds);
  ReportEnd(sink);
}

// Clears the first entry joining a and b, if there is one.
void DeleteFirstCopy(TabLeg& net, BondPairIndex& index, std::uint16_t a, std::uint16_t b) {
  const std::uint16_t p = index.Find(net, a, b);
  if (p != 0) net.Items[p] = Bond{};
}

// The non-negative remainder of a by 4.
std::uint32_t Mod4(std::int64_t a) { return static_cast<std::uint32_t>(((a % 4) + 4) % 4); }

}  // namespace

void BuildRotatedNetRH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                       std::int32_t& Flag, ProgressSink& sink) {
  BuildRotatedNet(points, grid, bonds, Flag, Net::RH, sink);
}

void BuildRotatedNetRV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds,
                       std::int32_t& Flag, ProgressSink& sink) {
  BuildRotatedNet(points, grid, bonds, Flag, Net::RV, sink);
}

std::uint16_t FindBondEither(const TabLeg& bonds, std::uint16_t a, std::uint16_t b) {
  if (a == 0 && b == 0) return 0;
  const std::size_t last = LastEntry(bonds);
  for (std::size_t p = 1; p <= last; ++p) {
    const Bond& e = bonds.Items[p];
    if ((e.A == a && e.B == b) || (e.A == b && e.B == a)) return static_cast<std::uint16_t>(p);
  }
  return 0;
}

void CompactBonds(const TabLeg& source, TabLeg& target) {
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

BondPairIndex::BondPairIndex(const TabLeg& bonds) {
  const std::size_t last = LastEntry(bonds);
  next_.assign(last + 1, 0);
  first_.reserve(last);
  // From the end, so that every pair's chain runs in table order.
  for (std::size_t p = last; p >= 1; --p) {
    const Bond& e = bonds.Items[p];
    if (Cleared(e)) continue;
    auto [it, inserted] = first_.try_emplace(Key(e.A, e.B), static_cast<std::uint32_t>(p));
    if (!inserted) {
      next_[p] = it->second;
      it->second = static_cast<std::uint32_t>(p);
    }
  }
}

std::uint16_t BondPairIndex::Find(const TabLeg& bonds, std::uint16_t a, std::uint16_t b) {
  if (a == 0 && b == 0) return 0;
  const auto it = first_.find(Key(a, b));
  if (it == first_.end()) return 0;
  std::uint32_t p = it->second;
  // Entries cleared since the last look are dropped from the front of the chain for good.
  while (p != 0 && (p >= bonds.Items.size() || Cleared(bonds.Items[p]))) p = next_[p];
  it->second = p;
  return static_cast<std::uint16_t>(p);
}

void TileRotatedC6RH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  TileRotated(points, grid, bonds, Flag, i, 4, Net::RH, sink, [&](TabLeg& net, BondPairIndex& index) {
    auto G = [&](std::uint32_t r, std::uint32_t m) { return Cell(grid, n, r, m); };
    for (std::uint32_t r = 1; r <= c; ++r) {
      if (r % 2 == 0) {
        for (std::uint32_t m = 1; m <= n; ++m) {
          const std::uint32_t before = m == 1 ? n : m - 1;
          const std::uint16_t a = G(r, m);
          const std::uint16_t b = i == 1   ? G(r - 1, m)        // upper vertical bond
                                  : i == 2 ? G(r + 1, m)        // lower vertical bond
                                  : i == 3 ? G(r + 1, before)   // lower diagonal
                                           : G(r - 1, before);  // upper diagonal
          // Every copy goes: with two rows the net lists each pair twice.
          for (std::uint16_t p = index.Find(net, a, b); p != 0; p = index.Find(net, a, b)) {
            ReportStep(sink, 1, p);
            net.Items[p] = Bond{};
          }
        }
      }
      ReportStep(sink, r, c);
    }
  });
}

void TileRotatedC6RV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  TileRotated(points, grid, bonds, Flag, i, 4, Net::RV, sink, [&](TabLeg& net, BondPairIndex& index) {
    auto G = [&](std::uint32_t r, std::uint32_t m) { return Cell(grid, n, r, m); };
    for (std::uint32_t m = 1; m <= n; ++m) {
      if (m % 2 == 0) {
        for (std::uint32_t r = 1; r <= c; ++r) {
          const std::uint32_t above = r == 1 ? c : r - 1;
          const std::uint16_t b = i == 1   ? G(above, m + 1)   // next-column diagonal
                                  : i == 2 ? G(r, m + 1)       // next-column horizontal bond
                                  : i == 3 ? G(r, m - 1)       // previous-column horizontal bond
                                           : G(above, m - 1);  // previous-column diagonal
          DeleteFirstCopy(net, index, G(r, m), b);
        }
      }
      ReportStep(sink, m, n);
    }
  });
}

void TileRotatedC8RH(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  TileRotated(points, grid, bonds, Flag, i, 2, Net::RH, sink, [&](TabLeg& net, BondPairIndex& index) {
    auto G = [&](std::uint32_t r, std::uint32_t m) { return Cell(grid, n, r, m); };
    for (std::uint32_t r = 2; r <= c; r += 2) {  // odd rows are skipped, without a report
      ReportStep(sink, r, c);
      const std::uint32_t t = (r / 2) % 4;
      for (std::uint32_t m = 1; m <= n; ++m) {
        const std::uint32_t before = m == 1 ? n : m - 1;
        std::uint16_t b = 0;
        if (i == 1) {
          b = Mod4(std::int64_t{m} + t) <= 1 ? G(r + 1, before)
                                             : G(r - 1, m);  // lower diagonal, upper vertical
        } else {
          b = Mod4(std::int64_t{m} - t) <= 1 ? G(r - 1, before)
                                             : G(r + 1, m);  // upper diagonal, lower vertical
        }
        DeleteFirstCopy(net, index, G(r, m), b);
      }
    }
  });
}

void TileRotatedC8RV(const TabPunct3D& points, const TabIndiciPuncte& grid, TabLeg& bonds, std::int32_t& Flag,
                     std::uint8_t i, ProgressSink& sink) {
  const std::uint16_t n = points.n;
  const std::uint16_t c = points.c;
  TileRotated(points, grid, bonds, Flag, i, 2, Net::RV, sink, [&](TabLeg& net, BondPairIndex& index) {
    auto G = [&](std::uint32_t r, std::uint32_t m) { return Cell(grid, n, r, m); };
    for (std::uint32_t m = 1; m <= n; ++m) {
      if (m % 2 == 0) {
        const std::uint32_t t = (m / 2) % 4;
        for (std::uint32_t r = 1; r <= c; ++r) {
          const std::uint32_t above = r == 1 ? c : r - 1;
          std::uint16_t b = 0;
          if (i == 1) {
            // previous-column horizontal bond, or next-column diagonal
            b = Mod4(std::int64_t{r} + t) <= 1 ? G(r, m - 1) : G(above, m + 1);
          } else {
            // previous-column diagonal, or next-column horizontal bond
            b = Mod4(std::int64_t{r} - t) <= 1 ? G(above, m - 1) : G(r, m + 1);
          }
          DeleteFirstCopy(net, index, G(r, m), b);
        }
      }
      ReportStep(sink, m, n);
    }
  });
}

}  // namespace quarnel
