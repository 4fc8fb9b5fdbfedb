// Relaxing a product on LAMMPS: the input it is given (atoms, bonds, the corners of its rings), the two
// stages it runs (a topology-keeping stage of harmonic bonds and angles, then a carbon potential), and
// what it found. Nothing outside this folder knows LAMMPS.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lattice/LatticeGeometry.h"
#include "lattice/Records.h"
#include "platform/Error.h"

namespace quarnel {

enum class Potential { Rebo, Airebo, Tersoff };

// "REBO", "AIREBO", "Tersoff": the name the messages and the report use.
std::string_view PotentialName(Potential potential);
// "rebo", "airebo", "tersoff", in any case; none for any other text.
std::optional<Potential> PotentialFromText(std::string_view text);

struct RelaxInput {
  std::vector<Point3D> atoms;                                  // Å
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bonds;  // distinct, 0-based
  std::vector<RingCorner> corners;                             // the harmonic angles' targets
  double bond_length = 1.42;                                   // the harmonic bonds' target, Å
  // A flat net in the plane z = 0, periodic by `around` (along x) and, unless it is zero, `along`: the
  // atoms keep z = 0. None: a product in space, with boundaries that follow the atoms.
  std::optional<std::pair<Flat2D, Flat2D>> periods;
  // A flat net's periods relax with its atoms in both stages (the box at zero stress in the plane), and
  // the result gives them back.
  bool relax_periods = false;
};

struct RelaxSettings {
  Potential potential = Potential::Rebo;
  // False: the carbon potential straight from the atoms given (a net laid out exactly, or already brought
  // to shape): no topology-keeping stage.
  bool shape_stage = true;
  // False: the topology-keeping stage alone (the lattice's own geometry of a net that is not exact).
  bool carbon_stage = true;
  unsigned processes = 0;  // MPI processes; 0: the machine's cores (fewer for a small product)
};

// Polled by the run while LAMMPS works, at least every 100 ms.
class RelaxWatch {
 public:
  virtual ~RelaxWatch() = default;
  virtual void Progress(int percent) = 0;  // 0..100, the minimizer's steps of the running stage
  virtual bool Cancelled() = 0;
};

struct RelaxResult {
  std::vector<Point3D> atoms;
  double energy_per_atom = 0;  // eV, under the carbon potential (0 without its stage)
  bool converged = false;      // the last stage stopped on its force tolerance
  std::uint32_t steps = 0;     // the minimizer's iterations over both stages
  std::uint32_t last_cap = 0;  // the last stage's cap on its iterations
  // A flat net's periods (around, along) as the stages relaxed them with the atoms; none when they were
  // kept.
  std::optional<std::pair<Flat2D, Flat2D>> periods;
};

// The caps on the topology-keeping stage's iterations and force evaluations: they grow with the atoms, as
// the steps a harmonic net needs to settle do.
std::uint32_t ShapeStageIterations(std::size_t atoms);

// LAMMPS (its program, or the potential's file) is not installed. Its what() is the user's message.
class LammpsMissing : public Error {
 public:
  using Error::Error;
};
// LAMMPS failed: what() holds its own ERROR line.
class RelaxFailed : public Error {
 public:
  using Error::Error;
};
// The watch asked to stop; LAMMPS has ended and its folder is gone.
class RelaxCancelled : public Error {
 public:
  using Error::Error;
};

// Throws LammpsMissing unless the program and the potential's file are there.
void RequireLammps(Potential potential);

// Runs both stages (or either alone) in a temporary folder of its own, removed on every path, on
// settings.processes MPI processes; never through a shell.
RelaxResult Relax(const RelaxInput& input, const RelaxSettings& settings, RelaxWatch* watch = nullptr);

// The energy per atom of flat periodic graphene relaxed under `potential` with the same tolerance, found
// once per potential in a program and kept.
double GrapheneEnergyPerAtom(Potential potential, unsigned processes = 1);

// The bonds of the graph longer than `cutoff` (Å) and the pairs of atoms not bonded that are closer.
struct BondChanges {
  std::uint32_t broken = 0;
  std::uint32_t formed = 0;
};
BondChanges CountBondChanges(const std::vector<Point3D>& atoms,
                             const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bonds,
                             double cutoff = 1.8);

}  // namespace quarnel
