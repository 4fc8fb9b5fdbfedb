// One writer per format, each composing the whole file text; ComposeExport picks among them.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "export/Formats.h"
#include "lattice/MolecularGraph.h"
#include "output/Hin.h"

namespace quarnel {

// The three coordinates of an atom as the HIN file writes them (six decimals, right-aligned to nine
// characters), separated by blanks.
inline void AppendPosition(std::string& out, const Point3D& p) {
  out += CoordToText(p.x);
  out += ' ';
  out += CoordToText(p.y);
  out += ' ';
  out += CoordToText(p.z);
}

// A count or a serial number in decimal.
inline void AppendNumber(std::string& out, std::uint64_t value) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// A coordinate with six decimals, as the HIN file writes it, without its alignment blanks.
inline void AppendTrimmedCoord(std::string& out, double value) {
  const std::string text = CoordToText(value);
  out.append(text, text.find_first_not_of(' '));
}

std::string ComposeXyz(const MolecularGraph& graph, const ExportTitle& title, const ExportOptions& options);
std::string ComposePdb(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title);
std::string ComposeCml(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title);
std::string ComposeLammps(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title,
                          const ExportOptions& options);
std::string ComposeMol2(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title);
// The SD record in the V2000 table where the molecule fits it (at most 999 atoms and 999 bonds, every
// coordinate within its ten columns), else in the V3000 table.
std::string ComposeSdf(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title);
// The SD record in the V3000 table, whatever the molecule's size.
std::string ComposeSdfV3000(const MolecularGraph& graph, const BondOrders& orders, const ExportTitle& title);

}  // namespace quarnel
