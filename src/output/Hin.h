// HyperChem HIN structure files: one molecule of carbon atoms, each line listing the atom's neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lattice/Lattice.h"
#include "platform/ProgressSink.h"

namespace quarnel {

// The two header lines show the radius boxes' texts exactly as typed.
struct HinHeader {
  std::string TorusRadiusText;
  std::string TubeRadiusText;
};

// Non-zero: single bonds ("s"); 0: aromatic bonds ("a").
using BondKind = std::uint8_t;
inline constexpr BondKind kSingleBonds = 1;
inline constexpr BondKind kAromaticBonds = 0;

// One neighbour letter per bond-table entry, indexed by the entry's number (letters[k] for Items[k], 1 to
// Count; letters[0] unused): 's' single, 'd' double, 'a' aromatic. A Kekulé structure is written with these.
using BondLetters = std::vector<char>;

// Decimal digits of a 16-bit word: no sign, blank or leading zero.
std::string WordToText(std::uint16_t value);

// Six decimals with "." whatever the locale, the sign taken from the sign bit, right-aligned to nine
// characters at least.
std::string CoordToText(double value);

// The whole file text; the writers below put it on disk in one piece.
std::string ComposeHinOneLayer(const AtomPositions& layer, const BondTable& bonds, BondKind kind,
                               const HinHeader& header, ProgressSink& sink);
// The same with every neighbour's letter taken from its bond-table entry (the atom type stays "CA").
std::string ComposeHinOneLayer(const AtomPositions& layer, const BondTable& bonds, const BondLetters& letters,
                               const HinHeader& header, ProgressSink& sink);
std::string ComposeHinTwoLayers(const AtomPositions& layer1, const BondTable& bonds1,
                                const AtomPositions& layer2, const BondTable& bonds2, const HinHeader& header,
                                ProgressSink& sink);

// Create or replace the file at `path`. A failure throws IoError and leaves an earlier file untouched.
void WriteHinOneLayer(const std::string& path, const AtomPositions& layer, const BondTable& bonds,
                      BondKind kind, const HinHeader& header, ProgressSink& sink);
void WriteHinOneLayer(const std::string& path, const AtomPositions& layer, const BondTable& bonds,
                      const BondLetters& letters, const HinHeader& header, ProgressSink& sink);
void WriteHinTwoLayers(const std::string& path, const AtomPositions& layer1, const BondTable& bonds1,
                       const AtomPositions& layer2, const BondTable& bonds2, const HinHeader& header,
                       ProgressSink& sink);

}  // namespace quarnel
