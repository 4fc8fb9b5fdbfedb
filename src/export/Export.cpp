#include "export/Export.h"

#include <stdexcept>

#include "export/Writers.h"

namespace quarnel {

std::string ComposeExport(Format format, const MolecularGraph& graph, const BondOrders& orders,
                          const ExportTitle& title, const ExportOptions& options) {
  switch (format) {
    case Format::Xyz:
      return ComposeXyz(graph, title, options);
    case Format::Pdb:
      return ComposePdb(graph, orders, title);
    case Format::Cml:
      return ComposeCml(graph, orders, title);
    case Format::Lmpdat:
      return ComposeLammps(graph, orders, title, options);
    case Format::Mol2:
      return ComposeMol2(graph, orders, title);
    case Format::Sdf:
      return ComposeSdf(graph, orders, title);
    case Format::Hin:
      break;
  }
  throw std::invalid_argument("HIN files are written by the HIN writer");
}

}  // namespace quarnel
