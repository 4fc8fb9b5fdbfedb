// The largest tori a batch builds, c = 180 and n = 182, as the benchmarks of the invariants and of the 3-D
// view measure them: one layer, or two, of the H torus, untiled, hexagonal, or hexagonal on the H twisted
// grid with twisted faces 2.
#pragma once

#include <cstdint>

#include "lattice/Lattice.h"
#include "lattice/MolecularGraph.h"

namespace quarnel::bench {

inline constexpr std::uint16_t kLargestC = 180;
inline constexpr std::uint16_t kLargestN = 182;

enum class Net { Square, C6, TwistedC6 };

// One layer as the batch builds it: torus radius 3, the tube radius given (1, and half of it for a second
// layer).
struct TorusLayer {
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  TorusLayer(double tube_radius, Net net, std::uint16_t c = kLargestC, std::uint16_t n = kLargestN) {
    NullProgressSink quiet;
    EmbedTorus(c, n, points, 3, tube_radius, quiet);
    Outcome outcome = Outcome::Ok;
    if (net == Net::TwistedC6) {
      BuildTwistedGridHS(points, grid, 2, quiet);
      outcome = Outcome::TwistedGrid;
    } else {
      BuildIndexGrid(points, grid, quiet);
      BuildSquareNet(points, grid, bonds, quiet);
    }
    if (net != Net::Square) TileC6H(points, grid, bonds, outcome, quiet);
  }
};

inline Surface TorusSurface(std::uint16_t c = kLargestC, std::uint16_t n = kLargestN) {
  return Surface{Surface::Kind::Torus, 3, c, n};
}

// The molecule of one layer (aromatic, as the tiled products are written) or of two.
inline MolecularGraph OneLayerTorus(Net net, std::uint16_t c = kLargestC, std::uint16_t n = kLargestN) {
  const TorusLayer layer(1, net, c, n);
  return OneLayerGraph(layer.points, layer.bonds, net != Net::Square, TorusSurface(c, n));
}

inline MolecularGraph TwoLayerTorus(Net net) {
  const TorusLayer first(1, net);
  const TorusLayer second(0.5, net);
  return TwoLayerGraph(first.points, first.bonds, second.points, second.bonds, TorusSurface());
}

}  // namespace quarnel::bench
