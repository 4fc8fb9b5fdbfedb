// The file formats a product can be written in beside HIN, by the names Open Babel gives them (the name is
// also the file's suffix), and the bond orders each one is written with.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lattice/MolecularGraph.h"

namespace quarnel {

enum class Format { Hin, Xyz, Pdb, Mol2, Cml, Sdf, Lmpdat };

inline constexpr std::array<Format, 7> kAllFormats = {Format::Hin, Format::Xyz, Format::Pdb,   Format::Mol2,
                                                      Format::Cml, Format::Sdf, Format::Lmpdat};
inline constexpr std::array<std::string_view, 7> kFormatNames = {"hin", "xyz", "pdb",   "mol2",
                                                                 "cml", "sdf", "lmpdat"};

// "hin", "xyz", "pdb", "mol2", "cml", "sdf", "lmpdat": the name and the file suffix.
inline std::string_view FormatName(Format format) { return kFormatNames[static_cast<std::size_t>(format)]; }
// The format of a name, as typed in --format (lower case); none for an unknown name.
inline std::optional<Format> FormatByName(std::string_view name) {
  for (std::size_t k = 0; k < kFormatNames.size(); ++k)
    if (kFormatNames[k] == name) return kAllFormats[k];
  return std::nullopt;
}

// How the bonds of a product are written: as the structure file says (aromatic "a" or single "s"), or as
// alternating single and double bonds where the lattice has a perfect matching (Kekulé).
enum class BondStyle { Aromatic, Kekule };

// The order of every distinct bond (SimpleAdjacency order: bond k joins atom v to targets[p] for the p-th
// target with v < target): 1 single, 2 double, 4 aromatic — the codes the formats write ("1", "2", "ar").
using BondOrders = std::vector<unsigned char>;
inline constexpr unsigned char kSingle = 1;
inline constexpr unsigned char kDouble = 2;
inline constexpr unsigned char kAromatic = 4;

// What a writer puts into a file's title or comment line.
struct ExportTitle {
  std::string name;    // the product's base name, "H8201c6"
  std::string values;  // the lattice values, "c=8 n=20 layers=1 torus_radius=3 tube_radius=1"
};

// Writer options the formats share.
struct ExportOptions {
  BondStyle bonds = BondStyle::Aromatic;
  bool extended_xyz = false;   // xyz: the extended form (Lattice/Properties comment line)
  double lammps_margin = 5.0;  // lmpdat: the box is the atoms' extent plus this on every side, in Å
  bool lammps_full = true;     // lmpdat: atom style full (molecule id and charge) or bond
  // lmpdat: the title line ends in a note of what a many-body potential needs (the structure's bonds
  // would exclude every bonded pair from it): written for the simulation-ready geometries.
  bool lammps_many_body_note = false;
};

// Composes a product's file in a format other than HIN: ComposeExport of export/Export.h, which the front
// ends hand to the batch so that the core does not depend on the writers.
using ExportComposer = std::function<std::string(Format, const MolecularGraph&, const BondOrders&,
                                                 const ExportTitle&, const ExportOptions&)>;

}  // namespace quarnel
