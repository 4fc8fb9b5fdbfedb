// The lattice's own geometry: a product's net laid out flat with its bonds at the bond length and its
// angles at those of its rings, periodic in the grid's two directions, then wrapped on the tube or the
// torus with the radii its periods give; and the chiral indices of the hexagonal products.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lattice/MolecularGraph.h"

namespace quarnel {

struct Flat2D {
  double x = 0;
  double y = 0;
};

// One layer's net in the plane. A point's position is only defined up to the periods: the net repeats by
// `around` (once around the tube: the c direction of a torus, the rings of a tube), which lies along the x
// axis, and by `along` (once around the torus's centre circle, y > 0; zero for a tube).
// The first atom with a bond lies at the origin. A torus's net is drawn with x round the tube (the rows) and
// y round the z axis (the columns); a tube's with x round it (the ring positions) and y along it (the rings).
struct FlatNet {
  std::vector<Flat2D> points;  // per atom of the layer, 0-based
  Flat2D around;
  Flat2D along;
  // Every bond at the bond length and every angle at its ring's: the regular polygons of the rings fit
  // together in the plane (hexagons; squares and octagons; squares). False: a start that the
  // topology-keeping stage must still bring to shape; on a torus the drawing its bonds' springs give
  // (every atom at the mean of its neighbours, no bond crossing another) in periods that hold its rings'
  // area as regular polygons, on a tube its grid in proportion, the mean bond at the bond length.
  bool exact = false;
};

// A corner of a ring: the angle a-v-b between two bonds of atom v that bound one face, and the interior
// angle of that face as a regular polygon (120 in a hexagon, 90 in a square, 135 in an octagon).
struct RingCorner {
  std::uint32_t a = 0;
  std::uint32_t v = 0;
  std::uint32_t b = 0;
  double degrees = 0;
};

// The first layer of `graph` laid out flat at `bond_length`; none when its faces cannot be traced (the
// census is degenerate: self-bonds, repeats, crossings) or the layer has no bond.
std::optional<FlatNet> LayOutFlatNet(const MolecularGraph& graph, double bond_length);

// Every corner of every face of the first layer, for the topology-keeping stage.
std::vector<RingCorner> RingCorners(const MolecularGraph& graph);

// A flat net on its surface. A tube: the x axis goes around the z axis at radius |around| / 2pi, y along
// it. A torus: fractional coordinates of the two periods become the angle around the tube (tube radius
// |around| / 2pi) and around the z axis (torus radius along.y / 2pi, so the centre circle keeps the
// flat length; the inner side is shorter by the factor 1 - r/R, the outer longer by 1 + r/R).
// `tube_radius_offset` is taken off the tube radius: a second layer inside the first.
struct WrappedNet {
  std::vector<Point3D> atoms;
  double torus_radius = 0;  // 0 for a tube
  double tube_radius = 0;
};
WrappedNet WrapFlatNet(const FlatNet& net, Surface::Kind kind, double tube_radius_offset = 0);

// The chiral indices (n, m), n >= m >= 0, of the lattice vector once around the tube, for a product whose
// atoms all sit on hexagons; found from the bonds (each labelled with one of the honeycomb's three
// directions, summed around a loop). None for every other product, among them those whose faces are all
// hexagons but whose atoms do not all have three bonds (the odd twists).
struct ChiralIndices {
  int n = 0;
  int m = 0;
};
std::optional<ChiralIndices> Chirality(const MolecularGraph& graph);
// "(8,0)".
std::string ChiralityText(const ChiralIndices& indices);

}  // namespace quarnel
