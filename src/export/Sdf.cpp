// MDL molfile, as one record of an SD file. A molecule of at most 999 atoms and 999 bonds whose coordinates
// fit the table's ten columns (four decimals) is written in the V2000 connection table, the one every
// molfile reader knows; a larger one, or one with an atom that far out, in the V3000 table, which has no
// columns to outgrow and keeps the six decimals of the other formats.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "export/Writers.h"
#include "output/Hin.h"

namespace quarnel {

namespace {

constexpr std::size_t kLineLimit = 80;
constexpr std::string_view kV30 = "M  V30 ";
// The three columns of the V2000 counts and of its bond block's atom numbers.
constexpr std::uint32_t kV2000Limit = 999;
constexpr std::size_t kV2000CoordinateWidth = 10;

// One line of the header block, cut to the 80 characters a molfile line holds.
void AppendHeaderLine(std::string& out, std::string_view text) {
  out += text.substr(0, std::min(text.size(), kLineLimit));
  out += '\n';
}

// The three lines before the counts line: the product's name, the program, its lattice values.
void AppendHeader(std::string& out, const ExportTitle& title) {
  AppendHeaderLine(out, title.name);
  // Initials (2), program (8), date (10, left blank so that a file does not change from run to run), "3D".
  AppendHeaderLine(out, "  Quarnel           3D");
  AppendHeaderLine(out, title.values);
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

// A V2000 coordinate: four decimals, "." whatever the locale, right-aligned in ten columns. Its text, or
// none where it needs more columns (from -10000 down and from 100000 up).
std::optional<std::string_view> V2000Coordinate(double value, char (&buf)[32]) {
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  const std::size_t length = static_cast<std::size_t>(end - buf);
  if (error != std::errc() || length > kV2000CoordinateWidth) return std::nullopt;
  return std::string_view(buf, length);
}

bool FitsV2000(const MolecularGraph& graph, std::uint32_t bonds) {
  if (graph.atoms.size() > kV2000Limit || bonds > kV2000Limit) return false;
  char buf[32];
  return std::all_of(graph.atoms.begin(), graph.atoms.end(), [&buf](const Point3D& a) {
    return V2000Coordinate(a.x, buf) && V2000Coordinate(a.y, buf) && V2000Coordinate(a.z, buf);
  });
}

// V2000: the counts line "aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv", an atom line
// "xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee" per atom and a bond line
// "111222tttsssxxxrrrccc" per bond, every field not used written 0.
std::string ComposeV2000(const MolecularGraph& graph, const Adjacency& adjacency, const BondOrders& orders,
                         const ExportTitle& title) {
  const std::uint32_t atoms = adjacency.Atoms();
  std::string out;
  out.reserve(256 + static_cast<std::size_t>(atoms) * 70 + orders.size() * 22);
  AppendHeader(out, title);
  char text[96];
  std::snprintf(text, sizeof text, "%3u%3u  0  0  0  0  0  0  0  0999 V2000\n", atoms, adjacency.Bonds());
  out += text;
  char buf[32];
  for (const Point3D& a : graph.atoms) {
    for (const double value : {a.x, a.y, a.z}) {
      const std::string_view coordinate = *V2000Coordinate(value, buf);
      out.append(kV2000CoordinateWidth - coordinate.size(), ' ');
      out += coordinate;
    }
    out += " C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  }
  std::size_t k = 0;
  for (std::uint32_t v = 0; v < atoms; ++v)
    for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
      const std::uint32_t w = adjacency.targets[p];
      if (v >= w) continue;
      std::snprintf(text, sizeof text, "%3u%3u%3u  0  0  0  0\n", v + 1, w + 1,
                    static_cast<unsigned>(orders[k]));
      out += text;
      ++k;
    }
  out += "M  END\n$$$$\n";
  return out;
}

std::string ComposeV3000(const MolecularGraph& graph, const Adjacency& adjacency, const BondOrders& orders,
                         const ExportTitle& title) {
  const std::uint32_t atoms = adjacency.Atoms();
  std::string out;
  out.reserve(512 + static_cast<std::size_t>(atoms) * 60 + orders.size() * 30);
  AppendHeader(out, title);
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

// The molecule's distinct bonds, checked against the orders given.
Adjacency BondsWithOrders(const MolecularGraph& graph, const BondOrders& orders) {
  Adjacency adjacency = SimpleAdjacency(graph);
  if (orders.size() != adjacency.Bonds()) throw std::invalid_argument("one bond order per distinct bond");
  return adjacency;
}

}  // namespace

std::string ComposeSdf(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title) {
  const Adjacency adjacency = BondsWithOrders(graph, orders);
  return FitsV2000(graph, adjacency.Bonds()) ? ComposeV2000(graph, adjacency, orders, title)
                                             : ComposeV3000(graph, adjacency, orders, title);
}

std::string ComposeSdfV3000(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title) {
  return ComposeV3000(graph, BondsWithOrders(graph, orders), orders, title);
}

}  // namespace quarnel
