// A product written in one of the other formats, from its molecule in memory (no HIN round trip).
#pragma once

#include <string>

#include "export/Formats.h"
#include "lattice/MolecularGraph.h"

namespace quarnel {

// The whole file text of the molecule in `format` (not Hin: the HIN writer has its own records), with the
// bond orders given (one per distinct bond, SimpleAdjacency order; see BondOrders).
std::string ComposeExport(Format format, const MolecularGraph& graph, const BondOrders& orders,
                          const ExportTitle& title, const ExportOptions& options);

}  // namespace quarnel
