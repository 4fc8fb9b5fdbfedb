// MDL molfile, V3000 connection table (the V2000 counts line cannot hold more than 999 atoms), as one record
// of an SD file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "export/Writers.h"
#include "output/Hin.h"

namespace quarnel {

namespace {

constexpr std::size_t kLineLimit = 80;
constexpr std::string_view kV30 = "M  V30 ";

// One line of the header block, cut to the 80 characters a molfile line holds.
void AppendHeaderLine(std::string& out, std::string_view text) {
  out += text.substr(0, std::min(text.size(), kLineLimit));
  out += '\n';
}

// A V3000 line: "M  V30 " and the body. A line longer than 80 characters ends in "-" after a blank and goes
// on in the next "M  V30 " line; the reader joins the parts.
void AppendV30(std::string& out, std::string_view body) {
  while (kV30.size() + body.size() > kLineLimit) {
    // Room for the body's part and the "-": cut after the last blank that fits, or anywhere if none does.
    const std::size_t room = kLineLimit - kV30.size() - 1;
    std::size_t cut = body.rfind(' ', room - 1);
    cut = cut == std::string_view::npos || cut == 0 ? room : cut + 1;
    out += kV30;
    out += body.substr(0, cut);
    out += "-\n";
    body.remove_prefix(cut);
  }
  out += kV30;
  out += body;
  out += '\n';
}

// A blank, then a coordinate without the blanks CoordToText aligns it with.
void AppendCoordinate(std::string& body, double value) {
  body += ' ';
  AppendTrimmedCoord(body, value);
}

}  // namespace

std::string ComposeSdf(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title) {
  const Adjacency adjacency = SimpleAdjacency(graph);
  const std::uint32_t atoms = adjacency.Atoms();
  if (orders.size() != adjacency.Bonds()) throw std::invalid_argument("one bond order per distinct bond");

  std::string out;
  out.reserve(512 + static_cast<std::size_t>(atoms) * 60 + orders.size() * 30);
  AppendHeaderLine(out, title.name);
  // Initials (2), program (8), date (10, left blank so that a file does not change from run to run), "3D".
  AppendHeaderLine(out, "  Quarnel           3D");
  AppendHeaderLine(out, title.values);
  out += "  0  0  0     0  0            999 V3000\n";
  AppendV30(out, "BEGIN CTAB");
  char text[96];
  std::snprintf(text, sizeof text, "COUNTS %u %u 0 0 0", atoms, adjacency.Bonds());
  AppendV30(out, text);
  AppendV30(out, "BEGIN ATOM");
  std::string body;
  for (std::uint32_t v = 0; v < atoms; ++v) {
    const Point3D& a = graph.atoms[v];
    std::snprintf(text, sizeof text, "%u C", v + 1);
    body = text;
    AppendCoordinate(body, a.x);
    AppendCoordinate(body, a.y);
    AppendCoordinate(body, a.z);
    body += " 0";
    AppendV30(out, body);
  }
  AppendV30(out, "END ATOM");
  AppendV30(out, "BEGIN BOND");
  std::size_t k = 0;
  for (std::uint32_t v = 0; v < atoms; ++v)
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
      const std::uint32_t w = adjacency.targets[p];
      if (v >= w) continue;
      std::snprintf(text, sizeof text, "%zu %u %u %u", k + 1, static_cast<unsigned>(orders[k]), v + 1, w + 1);
      AppendV30(out, text);
      ++k;
    }
  AppendV30(out, "END BOND");
  AppendV30(out, "END CTAB");
  out += "M  END\n$$$$\n";
  return out;
}

}  // namespace quarnel
