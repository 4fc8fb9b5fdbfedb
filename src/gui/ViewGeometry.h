// What the 3-D view draws of a product: one instance per atom (its centre and color) and per bond (its two
// ends and its kind), and the legend of the atom colors. Made from the molecule and its faces, without Qt,
// so that it can be built away from the window's thread and timed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lattice/Faces.h"
#include "lattice/MolecularGraph.h"

namespace quarnel {

struct AtomInstance {
  float x, y, z;  // the atom's position, in the file's units
  float r, g, b;  // its color, 0..1
};

enum BondFlags : std::uint32_t {
  kBondAromatic = 1u << 0,      // written "a"; otherwise single ("s")
  kBondSecondLayer = 1u << 1,   // both atoms in the second layer
  kBondBetweenLayers = 1u << 2  // joins an atom of the first layer to its twin in the second
};

struct BondInstance {
  float ax, ay, az;  // one end
  float bx, by, bz;  // the other
  std::uint32_t flags;
  std::uint32_t atom_a = 0, atom_b = 0;  // the atoms at those ends, 0-based, atom_a < atom_b
};

// One color of the legend: the sizes of the rings the atoms of that color sit on, one per ring ("5, 5, 7
// rings"), each set of sizes of that color where there are several ("6 / 6, 6 / 6, 6, 6 rings": the atoms
// of a hexagonal tube, its rims' atoms on one or two hexagons), or why the atoms have no ring color ("no
// ring census: self-bonds").
struct LegendEntry {
  std::string label;
  float r, g, b;
  std::uint32_t atoms;  // how many atoms have this color
};

struct ViewGeometry {
  std::vector<AtomInstance> atoms;  // atom k of the file is atoms[k - 1]
  // The distinct bonds, without self-bonds or repeats: atom by atom, each atom's bonds to higher atoms in
  // the order of SimpleAdjacency.
  std::vector<BondInstance> bonds;
  // One entry per color, in ascending order of ring sizes, compared size by size ("4, 8, 8 rings" before "5,
  // 5, 7 rings"; an entry of several sets where its first one stands), then the atoms on no ring. The color
  // is that of the first layer; the second layer's atoms have it tinted. The counts add up to the atoms.
  // With no ring census, one entry for every atom.
  std::vector<LegendEntry> legend;
  // The box around the atoms, for fitting the view; and the mean bond length, for sizing spheres and
  // cylinders.
  float centre[3] = {0, 0, 0};
  float radius = 1;  // of the smallest sphere around `centre` holding every atom
  float bond_length = 1;
};

// Atoms take the color of the ring size they sit on most often (4, 5, 6, 7, 8 each a color of its own; where
// sizes tie, their mix), so that the bands of a C7 torus (atoms on two pentagons, atoms on two heptagons)
// show; the second layer's atoms are tinted. `faces` is TraceFaces(graph);
// atoms it gives no ring sizes (no bond, or a census with a note) are neutral grey.
ViewGeometry BuildViewGeometry(const MolecularGraph& graph, const FaceCensus& faces);

// The color of ring size `size` (a neutral sand for sizes other than 4 to 8), of atoms on no ring, and the
// second layer's tint of a color: lighter and less saturated.
struct Rgb {
  float r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb RingColor(std::uint32_t size);
Rgb NoRingColor();
Rgb SecondLayerTint(Rgb color);

}  // namespace quarnel
