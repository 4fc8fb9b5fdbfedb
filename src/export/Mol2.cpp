// Tripos MOL2: one molecule, one substructure holding every atom, the atoms typed by the bonds they are on.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/Writers.h"
#include "output/Hin.h"

namespace quarnel {

namespace {

// The bond type field of an order.
const char* Mol2BondType(unsigned char order) {
  switch (order) {
    case kAromatic:
      return "ar";
    case kDouble:
      return "2";
    default:
      return "1";
  }
}

}  // namespace

std::string ComposeMol2(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title) {
  const Adjacency adjacency = SimpleAdjacency(graph);
  const std::uint32_t atoms = adjacency.Atoms();
  if (orders.size() != adjacency.Bonds()) throw std::invalid_argument("one bond order per distinct bond");

  // An atom on an aromatic bond is C.ar, else one on a double bond C.2, else C.3.
  std::vector<unsigned char> strongest(atoms, kSingle);
  std::size_t k = 0;
  for (std::uint32_t v = 0; v < atoms; ++v)
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
      const std::uint32_t w = adjacency.targets[p];
      if (v >= w) continue;
      const unsigned char order = orders[k++];
      for (std::uint32_t end : {v, w})
        if (order == kAromatic || (order == kDouble && strongest[end] == kSingle)) strongest[end] = order;
    }

  std::string out;
  out.reserve(256 + static_cast<std::size_t>(atoms) * 80 + orders.size() * 30);
  char line[128];
  out += "@<TRIPOS>MOLECULE\n";
  out += title.name;
  out += '\n';
  std::snprintf(line, sizeof line, "%u %u 1\n", atoms, adjacency.Bonds());
  out += line;
  out += "SMALL\nNO_CHARGES\n****\n";
  out += title.values;
  out += "\n\n@<TRIPOS>ATOM\n";
  for (std::uint32_t v = 0; v < atoms; ++v) {
    const Point3D& a = graph.atoms[v];
    std::snprintf(line, sizeof line, "%7u C%-7u ", v + 1, v + 1);
    out += line;
    AppendPosition(out, a);
    out += strongest[v] == kAromatic ? " C.ar " : strongest[v] == kDouble ? " C.2  " : " C.3  ";
    out += "    1  TOR1        0.0000\n";
  }
  out += "@<TRIPOS>BOND\n";
  k = 0;
  for (std::uint32_t v = 0; v < atoms; ++v)
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
      const std::uint32_t w = adjacency.targets[p];
      if (v >= w) continue;
      std::snprintf(line, sizeof line, "%6zu %6u %6u %s\n", k + 1, v + 1, w + 1, Mol2BondType(orders[k]));
      out += line;
      ++k;
    }
  out += "@<TRIPOS>SUBSTRUCTURE\n     1 TOR1        1 GROUP\n";
  return out;
}

}  // namespace quarnel
