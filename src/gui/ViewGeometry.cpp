#include "gui/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/Messages.h"

namespace quarnel {

namespace {

// The sizes of the rings an atom sits on, one per ring, ascending ({5, 5, 7}): what its color and legend
// entry are made of. Atoms of one C7 band differ by how many pentagons they touch, so the bands show.
using Signature = std::vector<std::uint32_t>;

// "5, 5, 7", or "no" for no rings: the legend's label without its " rings".
std::string Sizes(const Signature& sizes) {
  if (sizes.empty()) return "no";
  std::string text;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(sizes[k]);
  }
  return text;
}

// The color of the ring size the atom touches most often; where sizes tie, the mix of their colors.
Rgb Mix(const Signature& sizes) {
  if (sizes.empty()) return NoRingColor();
  std::map<std::uint32_t, std::size_t> times;
  for (std::uint32_t size : sizes) ++times[size];
  std::size_t most = 0;
  for (const auto& [size, count] : times) most = std::max(most, count);
  Rgb sum{0, 0, 0};
  float tied = 0;
  for (const auto& [size, count] : times) {
    if (count != most) continue;
    const Rgb c = RingColor(size);
    sum.r += c.r;
    sum.g += c.g;
    sum.b += c.b;
    tied += 1;
  }
  return {sum.r / tied, sum.g / tied, sum.b / tied};
}

// One color of the legend while the atoms are counted.
struct Entry {
  Rgb first_layer;
  Rgb second_layer;
  std::uint32_t atoms = 0;
};

}  // namespace

Rgb RingColor(std::uint32_t size) {
  switch (size) {
    case 4:
      return {0.86f, 0.26f, 0.24f};  // red
    case 5:
      return {0.96f, 0.58f, 0.16f};  // orange
    case 6:
      return {0.52f, 0.68f, 0.56f};  // grey-green
    case 7:
      return {0.25f, 0.48f, 0.86f};  // blue
    case 8:
      return {0.62f, 0.38f, 0.80f};  // violet
    default:
      return {0.76f, 0.70f, 0.56f};  // sand
  }
}

Rgb NoRingColor() { return {0.62f, 0.63f, 0.66f}; }

Rgb SecondLayerTint(Rgb c) {
  // Halfway to its own grey, then a third of the way to white.
  const float grey = 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
  auto tint = [grey](float v) {
    const float desaturated = v + (grey - v) * 0.5f;
    return desaturated + (1.0f - desaturated) * 0.35f;
  };
  return {tint(c.r), tint(c.g), tint(c.b)};
}

ViewGeometry BuildViewGeometry(const MolecularGraph& graph, const FaceCensus& faces) {
  ViewGeometry view;
  const std::size_t atoms = graph.atoms.size();
  const bool census = faces.degenerate.empty();

  // Every atom's signature, numbered in the order met; the legend sorts them afterwards.
  std::map<Signature, std::uint32_t> numbers;
  std::vector<std::uint32_t> number_of(atoms, 0);
  if (census) {
    Signature sizes;
    for (std::size_t v = 0; v < atoms; ++v) {
      sizes.clear();
      if (v < faces.atom_rings.size()) {
        sizes = faces.atom_rings[v];
        std::sort(sizes.begin(), sizes.end());
      }
      const auto [it, added] = numbers.try_emplace(sizes, static_cast<std::uint32_t>(numbers.size()));
      number_of[v] = it->second;
    }
  }

  std::vector<Entry> entries;
  std::vector<std::string> labels;
  if (census) {
    entries.resize(numbers.size());
    labels.resize(numbers.size());
    for (const auto& [sizes, number] : numbers) {
      entries[number].first_layer = Mix(sizes);
      entries[number].second_layer = SecondLayerTint(entries[number].first_layer);
      labels[number] = Sizes(sizes);
    }
  } else {
    entries.push_back({NoRingColor(), SecondLayerTint(NoRingColor()), 0});
    labels.push_back(kViewNoRingCensus + faces.degenerate);
  }

  // The atoms, their colors and the box around them.
  view.atoms.resize(atoms);
  float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
  float hi[3] = {-lo[0], -lo[1], -lo[2]};
  for (std::size_t v = 0; v < atoms; ++v) {
    const Point3D& p = graph.atoms[v];
    Entry& entry = entries[number_of[v]];
    ++entry.atoms;
    const Rgb c = graph.LayerOf(static_cast<std::uint32_t>(v)) == 0 ? entry.first_layer : entry.second_layer;
    AtomInstance& a = view.atoms[v];
    a = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), c.r, c.g, c.b};
    const float xyz[3] = {a.x, a.y, a.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], xyz[k]);
      hi[k] = std::max(hi[k], xyz[k]);
    }
  }
  if (atoms > 0) {
    for (int k = 0; k < 3; ++k) view.centre[k] = 0.5f * (lo[k] + hi[k]);
    double far = 0;
    for (const AtomInstance& a : view.atoms) {
      const double dx = a.x - view.centre[0], dy = a.y - view.centre[1], dz = a.z - view.centre[2];
      far = std::max(far, dx * dx + dy * dy + dz * dz);
    }
    view.radius = static_cast<float>(std::sqrt(far));
  }

  // The distinct bonds, each from its lower atom, and their mean length.
  const Adjacency adjacency = SimpleAdjacency(graph);
  view.bonds.reserve(adjacency.Bonds());
  double length = 0;
  for (std::uint32_t v = 0; v < adjacency.Atoms(); ++v) {
    for (std::uint32_t k = adjacency.offsets[v]; k < adjacency.offsets[v + 1]; ++k) {
      const std::uint32_t w = adjacency.targets[k];
      if (w < v) continue;
      const AtomInstance& a = view.atoms[v];
      const AtomInstance& b = view.atoms[w];
      std::uint32_t flags = graph.aromatic ? kBondAromatic : 0u;
      const std::uint32_t la = graph.LayerOf(v), lb = graph.LayerOf(w);
      if (la != lb)
        flags |= kBondBetweenLayers;
      else if (la == 1)
        flags |= kBondSecondLayer;
      view.bonds.push_back({a.x, a.y, a.z, b.x, b.y, b.z, flags, v, w});
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  if (!view.bonds.empty() && length > 0) view.bond_length = static_cast<float>(length / view.bonds.size());
  // Without bonds the spheres are sized on the molecule itself.
  else if (view.radius > 0)
    view.bond_length = view.radius / 8;

  // The legend, by ring sizes; the atoms on no ring last. Ring sizes of one color share its row, where the
  // first of them stands: the atoms of a tube's rims, on one or two hexagons, are those of its hexagons.
  if (census) {
    const auto add = [&](std::uint32_t number) {
      const Entry& entry = entries[number];
      if (entry.atoms == 0) return;
      for (LegendEntry& row : view.legend)
        if (Rgb{row.r, row.g, row.b} == entry.first_layer) {
          row.label += " / " + labels[number];
          row.atoms += entry.atoms;
          return;
        }
      view.legend.push_back(
          {labels[number], entry.first_layer.r, entry.first_layer.g, entry.first_layer.b, entry.atoms});
    };
    for (const auto& [sizes, number] : numbers)
      if (!sizes.empty()) add(number);
    const auto none = numbers.find(Signature{});
    if (none != numbers.end()) add(none->second);
    for (LegendEntry& row : view.legend) row.label += " rings";
  } else {
    view.legend.push_back({labels[0], entries[0].first_layer.r, entries[0].first_layer.g,
                           entries[0].first_layer.b, entries[0].atoms});
  }
  return view;
}

}  // namespace quarnel
