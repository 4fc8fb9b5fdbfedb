#include "relax/Relax.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lattice/Faces.h"
#include "lattice/Lattice.h"
#include "lattice/LatticeGeometry.h"
#include "platform/Programs.h"
#include "relax/LammpsRun.h"
#include "support/RelaxFixture.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using Bonds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kA = 1.42;

double Distance(const Point3D& p, const Point3D& q) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z); }

using testing::RelaxTest;
using testing::ScopedEnv;

// An ideal zigzag (n,0) tube of `rings` rings of n atoms, open at both ends, from its own coordinates: ring r
// at height z_r (0, a/2, 3a/2, 2a, then again 3a higher), turned by pi/n on the rings 1 and 2 of every 4;
// each atom bonded to two of the next ring (zigzag) or to one (along the axis), every pair of an atom's
// bonds a 120° corner of a hexagon.
RelaxInput ZigzagTube(int n, int rings) {
  RelaxInput input;
  const double radius = n * std::sqrt(3.0) * kA / (2 * kPi);
  const std::array<double, 4> heights{0, kA / 2, 1.5 * kA, 2 * kA};
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < n; ++k) {
      const bool turned = r % 4 == 1 || r % 4 == 2;
      const double angle = 2 * kPi * (k + (turned ? 0.5 : 0.0)) / n;
      input.atoms.push_back(
          {radius * std::cos(angle), radius * std::sin(angle), 3 * kA * (r / 4) + heights[r % 4]});
    }
  auto at = [n](int r, int k) { return static_cast<std::uint32_t>(r * n + ((k % n) + n) % n); };
  for (int r = 0; r + 1 < rings; ++r)
    for (int k = 0; k < n; ++k) switch (r % 4) {
        case 0:  // ring 0 to the turned ring 1: k to k and k - 1
          input.bonds.emplace_back(at(r, k), at(r + 1, k));
          input.bonds.emplace_back(at(r, k), at(r + 1, k - 1));
          break;
        case 2:  // turned ring 2 to ring 3: k to k and k + 1
          input.bonds.emplace_back(at(r, k), at(r + 1, k));
          input.bonds.emplace_back(at(r, k), at(r + 1, k + 1));
          break;
        default:  // straight along the axis
          input.bonds.emplace_back(at(r, k), at(r + 1, k));
      }
  std::vector<std::vector<std::uint32_t>> neighbours(input.atoms.size());
  for (const auto& [i, j] : input.bonds) {
    neighbours[i].push_back(j);
    neighbours[j].push_back(i);
  }
  for (std::uint32_t v = 0; v < neighbours.size(); ++v)
    for (std::size_t x = 0; x < neighbours[v].size(); ++x)
      for (std::size_t y = x + 1; y < neighbours[v].size(); ++y)
        input.corners.push_back({neighbours[v][x], v, neighbours[v][y], 120});
  return input;
}

TEST(RelaxTube, TheHandBuiltTubeIsTheRolledHoneycomb) {
  // The fixture itself: the bonds along the axis at 1.42 Å, the zigzag ones over the chord of half a
  // hexagon's width (pi/8 of the circle) and half a bond up.
  const RelaxInput tube = ZigzagTube(8, 8);
  ASSERT_EQ(tube.atoms.size(), 64u);
  EXPECT_EQ(tube.bonds.size(), 8u * (2 + 1 + 2 + 1 + 2 + 1 + 2));
  const double radius = 8 * std::sqrt(3.0) * kA / (2 * kPi);
  const double zigzag = std::hypot(2 * radius * std::sin(kPi / 16), kA / 2);
  std::size_t axial = 0;
  for (const auto& [i, j] : tube.bonds) {
    const double length = Distance(tube.atoms[i], tube.atoms[j]);
    const bool along_axis = std::abs(tube.atoms[i].z - tube.atoms[j].z) > 1;
    axial += along_axis;
    EXPECT_NEAR(length, along_axis ? kA : zigzag, 1e-12) << i << "-" << j;
  }
  EXPECT_EQ(axial, 8u * 3);
  EXPECT_EQ(CountBondChanges(tube.atoms, tube.bonds).formed, 0u);
}

TEST_F(RelaxTest, AnIdealTubeRelaxesOnReboWithItsTopologyKept) {
  NeedLammps();
  const RelaxInput tube = ZigzagTube(8, 12);
  const RelaxResult result = Relax(tube, RelaxSettings{});
  ASSERT_EQ(result.atoms.size(), tube.atoms.size());
  EXPECT_TRUE(result.converged);
  EXPECT_GT(result.steps, 0u);
  for (const auto& [i, j] : tube.bonds) {
    const double length = Distance(result.atoms[i], result.atoms[j]);
    EXPECT_GE(length, 1.38) << i << "-" << j;
    EXPECT_LE(length, 1.48) << i << "-" << j;
  }
  const BondChanges changes = CountBondChanges(result.atoms, tube.bonds);
  EXPECT_EQ(changes.broken, 0u);
  EXPECT_EQ(changes.formed, 0u);
  // The tube keeps its 8-fold symmetry: every atom of a ring at one radius.
  for (int r = 0; r < 12; ++r)
    for (int k = 1; k < 8; ++k) {
      const Point3D& first = result.atoms[r * 8];
      const Point3D& p = result.atoms[r * 8 + k];
      EXPECT_NEAR(std::hypot(p.x, p.y), std::hypot(first.x, first.y), 1e-3) << "ring " << r;
      EXPECT_NEAR(p.z, first.z, 1e-3) << "ring " << r;
    }
  // Above flat graphene: the curvature of a 3.1 Å radius (over 0.1 eV per atom) and the dangling bonds of
  // the 16 atoms of the open ends (at most about 3 eV each, 0.5 eV per atom of 96).
  const double graphene = GrapheneRelaxed(Potential::Rebo).energy_per_atom;
  EXPECT_GT(result.energy_per_atom, graphene + 0.1);
  EXPECT_LT(result.energy_per_atom, graphene + 0.8);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// Each potential's graphene at its own lattice constant: the bond it relaxes to, and the energy there,
// below that of graphene held at 1.42 Å (which a fault that kept the periods would give).
struct GrapheneCase {
  const char* name;
  Potential potential;
  double bond;    // Å
  double energy;  // eV per atom
};

class RelaxedGrapheneTest : public RelaxTest, public ::testing::WithParamInterface<GrapheneCase> {};

// Graphene of 64 atoms at `bond`, its periods held: the energy per atom there.
double GrapheneHeldAt(Potential potential, double bond) {
  RelaxSettings settings;
  settings.potential = potential;
  return Relax(FlatGraphene(bond), settings).energy_per_atom;
}

TEST_P(RelaxedGrapheneTest, FindsItsOwnLatticeConstantAndIsKept) {
  const GrapheneCase& c = GetParam();
  NeedLammps(c.potential);
  const RelaxedGraphene graphene = GrapheneRelaxed(c.potential);
  EXPECT_NEAR(graphene.bond_length, c.bond, 2e-3);
  EXPECT_NEAR(graphene.energy_per_atom, c.energy, 2e-3);
  const RelaxedGraphene again = GrapheneRelaxed(c.potential);
  EXPECT_EQ(again.energy_per_atom, graphene.energy_per_atom);
  EXPECT_EQ(again.bond_length, graphene.bond_length);
  // Held at 1.42 Å the sheet is strained (AIREBO and Tersoff by 11 to 18 meV per atom); at its own bond it
  // is not.
  const double held = GrapheneHeldAt(c.potential, 1.42);
  EXPECT_LE(graphene.energy_per_atom, held + 1e-6);
  EXPECT_NEAR(GrapheneHeldAt(c.potential, graphene.bond_length), graphene.energy_per_atom, 2e-5);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// REBO's graphene: -7.395 eV per atom at 1.4204 Å (Brenner et al., 2002); AIREBO's and Tersoff's lattice
// constants measured here (1.397 and 1.439 Å).
INSTANTIATE_TEST_SUITE_P(Potentials, RelaxedGrapheneTest,
                         ::testing::Values(GrapheneCase{"Rebo", Potential::Rebo, 1.4204, -7.3950},
                                           GrapheneCase{"Airebo", Potential::Airebo, 1.3968, -7.4266},
                                           GrapheneCase{"Tersoff", Potential::Tersoff, 1.4388, -7.9777}),
                         [](const ::testing::TestParamInfo<GrapheneCase>& info) { return info.param.name; });

// A honeycomb net of rectangular cells (4 atoms, sqrt(3) a by 3a), `cx` by `cy` of them, periodic by
// `around` and `along` (cell units of the rectangle), turned by `turn`: the atoms, and for each atom its
// three neighbours as (atom, image offset in periods) found from the ideal positions.
struct Net {
  RelaxInput input;
  struct Neighbour {
    std::uint32_t atom;
    int s, t;
  };
  std::vector<std::vector<Neighbour>> neighbours;
  Flat2D around, along;
};

Net Honeycomb(int cx, int cy, Flat2D around_cells, Flat2D along_cells, double turn) {
  Net net;
  const double wx = std::sqrt(3.0) * kA, wy = 3 * kA;
  const double c = std::cos(turn), s = std::sin(turn);
  auto turned = [&](double x, double y) { return Flat2D{c * x - s * y, s * x + c * y}; };
  net.around = turned(around_cells.x * wx, around_cells.y * wy);
  net.along = turned(along_cells.x * wx, along_cells.y * wy);
  const std::array<Flat2D, 4> basis{{{0, 0}, {wx / 2, kA / 2}, {wx / 2, 1.5 * kA}, {0, 2 * kA}}};
  for (int j = 0; j < cy; ++j)
    for (int i = 0; i < cx; ++i)
      for (const Flat2D& b : basis) {
        const Flat2D p = turned(b.x + i * wx, b.y + j * wy);
        net.input.atoms.push_back({p.x, p.y, 0});
      }
  const bool two = along_cells.x != 0 || along_cells.y != 0;
  const std::size_t n = net.input.atoms.size();
  net.neighbours.resize(n);
  std::set<std::pair<std::uint32_t, std::uint32_t>> bonds;
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < n; ++j)
      for (int si = -2; si <= 2; ++si)
        for (int ti = two ? -2 : 0; ti <= (two ? 2 : 0); ++ti) {
          const Point3D q{net.input.atoms[j].x + si * net.around.x + ti * net.along.x,
                          net.input.atoms[j].y + si * net.around.y + ti * net.along.y, 0};
          if (std::abs(Distance(net.input.atoms[i], q) - kA) > 1e-9) continue;
          net.neighbours[i].push_back({j, si, ti});
          bonds.emplace(std::min(i, j), std::max(i, j));
        }
  net.input.bonds.assign(bonds.begin(), bonds.end());
  for (std::uint32_t v = 0; v < n; ++v)
    for (std::size_t x = 0; x < net.neighbours[v].size(); ++x)
      for (std::size_t y = x + 1; y < net.neighbours[v].size(); ++y)
        net.input.corners.push_back({net.neighbours[v][x].atom, v, net.neighbours[v][y].atom, 120});
  net.input.periods = std::make_pair(net.around, net.along);
  return net;
}

Point3D Image(const Net& net, const std::vector<Point3D>& atoms, const Net::Neighbour& nb) {
  const Point3D& p = atoms[nb.atom];
  return {p.x + nb.s * net.around.x + nb.t * net.along.x, p.y + nb.s * net.around.y + nb.t * net.along.y,
          p.z};
}

struct NetCase {
  const char* name;
  int cx, cy;
  Flat2D around, along;  // in cells
  double turn;
  std::size_t inner;  // atoms with three neighbours
};

class RelaxShape : public RelaxTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(RelaxShape, TheTopologyKeepingStageBringsADistortedNetBackToShape) {
  NeedLammps();
  const NetCase& c = GetParam();
  Net net = Honeycomb(c.cx, c.cy, c.around, c.along, c.turn);
  std::size_t inner = 0;
  for (const auto& nb : net.neighbours) inner += nb.size() == 3;
  ASSERT_EQ(inner, c.inner);
  // Every atom pushed off its place by up to 0.2 Å, the periods kept.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> push(-0.2, 0.2);
  for (Point3D& p : net.input.atoms) {
    p.x += push(random);
    p.y += push(random);
  }
  RelaxSettings settings;
  settings.carbon_stage = false;
  const RelaxResult result = Relax(net.input, settings);
  ASSERT_EQ(result.atoms.size(), net.input.atoms.size());
  EXPECT_TRUE(result.converged);
  EXPECT_GT(result.steps, 0u);
  EXPECT_EQ(result.energy_per_atom, 0);
  for (std::uint32_t v = 0; v < net.neighbours.size(); ++v) {
    const Point3D& pv = result.atoms[v];
    EXPECT_EQ(pv.z, 0);
    const auto& nbs = net.neighbours[v];
    for (const auto& nb : nbs) EXPECT_NEAR(Distance(pv, Image(net, result.atoms, nb)), kA, 1e-4) << v;
    for (std::size_t x = 0; x < nbs.size(); ++x)
      for (std::size_t y = x + 1; y < nbs.size(); ++y) {
        const Point3D a = Image(net, result.atoms, nbs[x]), b = Image(net, result.atoms, nbs[y]);
        const double dot = (a.x - pv.x) * (b.x - pv.x) + (a.y - pv.y) * (b.y - pv.y);
        EXPECT_NEAR(std::acos(dot / (Distance(a, pv) * Distance(b, pv))) * 180 / kPi, 120, 0.01) << v;
      }
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    RelaxNets, RelaxShape,
    ::testing::Values(
        // Turned by 30°, with a tilted second period: 16 atoms.
        NetCase{"TiltedTorusNet", 2, 2, {2, 0}, {1, 2}, kPi / 6, 16},
        // One cell around: atom 0's two upper bonds go to the same atom 1, and its corner 1-0-1 is listed.
        NetCase{"OneCellAround", 1, 1, {1, 0}, {0, 1}, 0, 4},
        // A tube's net, periodic around only: the atoms of the two rims keep two bonds.
        NetCase{"TubeNet", 3, 2, {3, 0}, {0, 0}, 0.4, 18}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return info.param.name; });

TEST(RelaxBondChanges, CountsBrokenAndFormedBondsOfAHandBuiltCase) {
  const std::vector<Point3D> atoms{
      {0, 0, 0},          // 0
      {1.4, 0, 0},        // 1: bonded to 0 at 1.4
      {3.4, 0, 0},        // 2: bonded to 1 at 2.0: broken
      {0, 1.5, 0},        // 3: bonded to 2 at 3.71: broken; 1.5 from 0, unbonded: formed
      {-0.1, -1.7, 0},    // 4: 1.703 from 0, in the cell below and to the left: formed
      {100, 100, 100},    // 5
      {100, 100, 101.79}  // 6: 1.79 from 5: formed
  };
  const Bonds bonds{{0, 1}, {2, 1}, {2, 3}};
  const BondChanges changes = CountBondChanges(atoms, bonds);
  EXPECT_EQ(changes.broken, 2u);
  EXPECT_EQ(changes.formed, 3u);
  // A larger cutoff: 1-2 (2.0) no longer broken; 1-3 (2.05) and 0-4 stay, 1-4 (2.27) not yet.
  const BondChanges wider = CountBondChanges(atoms, bonds, 2.1);
  EXPECT_EQ(wider.broken, 1u);
  EXPECT_EQ(wider.formed, 4u);
}

TEST(RelaxBondChanges, AgreesWithEveryPairCompared) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-12, 12);
  std::vector<Point3D> atoms(1500);
  for (Point3D& p : atoms) p = {coordinate(random), coordinate(random), coordinate(random) / 3};
  std::uniform_int_distribution<std::uint32_t> pick(0, atoms.size() - 1);
  std::set<std::pair<std::uint32_t, std::uint32_t>> chosen;
  while (chosen.size() < 3000) {
    const std::uint32_t i = pick(random), j = pick(random);
    if (i != j) chosen.emplace(std::min(i, j), std::max(i, j));
  }
  // Pairs closer than the cutoff bonded too, so that both counts are exercised.
  for (std::uint32_t i = 0; i < atoms.size(); i += 3)
    for (std::uint32_t j = i + 1; j < atoms.size(); ++j)
      if (Distance(atoms[i], atoms[j]) < 1.8) chosen.emplace(i, j);
  const Bonds bonds(chosen.begin(), chosen.end());
  BondChanges expected;
  for (const auto& [i, j] : bonds) expected.broken += Distance(atoms[i], atoms[j]) > 1.8;
  for (std::uint32_t i = 0; i < atoms.size(); ++i)
    for (std::uint32_t j = i + 1; j < atoms.size(); ++j)
      expected.formed += Distance(atoms[i], atoms[j]) < 1.8 && chosen.count({i, j}) == 0;
  ASSERT_GT(expected.formed, 10u);
  const BondChanges got = CountBondChanges(atoms, bonds);
  EXPECT_EQ(got.broken, expected.broken);
  EXPECT_EQ(got.formed, expected.formed);
}

// The process group LAMMPS was started in: the child of this process found when the watch is first asked.
pid_t ChildGroup() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0, group = 0;
    rest >> state >> parent >> group;
    if (parent == ::getpid()) found = group;
  }
  ::closedir(proc);
  return found;
}

class CancellingWatch : public RelaxWatch {
 public:
  explicit CancellingWatch(bool after_progress) : after_progress_(after_progress) {}
  void Progress(int percent) override {
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    progressed_ = true;
  }
  bool Cancelled() override {
    if (group == 0) group = ChildGroup();
    ++polls;
    return !after_progress_ || progressed_;
  }
  pid_t group = 0;
  int polls = 0;

 private:
  bool after_progress_;
  bool progressed_ = false;
};

struct CancelCase {
  const char* name;
  bool after_progress;
  unsigned processes;
};

class RelaxCancel : public RelaxTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(RelaxCancel, CancellingEndsLammpsAndRemovesItsFolder) {
  NeedLammps();
  const CancelCase& c = GetParam();
  if (c.processes > 1 && FindOnPath("mpirun").empty()) GTEST_SKIP() << "mpirun is not installed here";
  CancellingWatch watch(c.after_progress);
  RelaxSettings settings;
  settings.processes = c.processes;
  try {
    Relax(ZigzagTube(8, 140), settings, &watch);
    ADD_FAILURE() << "not cancelled";
  } catch (const RelaxCancelled& e) {
    EXPECT_STREQ(e.what(), "Relaxation cancelled");
  }
  ASSERT_GT(watch.group, 0);
  EXPECT_EQ(::kill(-watch.group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(RelaxMoments, RelaxCancel,
                         ::testing::Values(CancelCase{"OnTheFirstPoll", false, 1},
                                           CancelCase{"WhileMinimizing", true, 1},
                                           CancelCase{"WhileMinimizingOnTwoProcesses", true, 2}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(RelaxTest, WithoutLammpsTheUserIsToldWhatToInstall) {
  const std::string message = "--relax needs LAMMPS: install the lammps and lammps-data packages";
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  {
    const ScopedEnv path("PATH", empty.string());
    try {
      Relax(ZigzagTube(8, 4), RelaxSettings{});
      ADD_FAILURE() << "no LammpsMissing";
    } catch (const LammpsMissing& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_THROW(RequireLammps(Potential::Rebo), LammpsMissing);
  }
  NeedLammps();
  // The program is there; the potentials folder, or the potential's file in it, is not: said so, by name.
  const fs::path gone = dir / "gone";
  const struct {
    fs::path folder;
    Potential potential;
    std::string message;
  } cases[] = {
      {gone, Potential::Rebo,
       "--relax needs the LAMMPS potentials folder \"" + gone.string() +
           "\", which is not there: install the lammps-data package, or set LAMMPS_POTENTIALS to the folder "
           "that holds the potentials"},
      {empty, Potential::Tersoff,
       "--relax needs the potential file \"" + (empty / "BNC.tersoff").string() +
           "\" for Tersoff, which is not there: install the lammps-data package, or set LAMMPS_POTENTIALS to "
           "the folder that holds it"},
      {empty, Potential::Airebo,
       "--relax needs the potential file \"" + (empty / "CH.airebo").string() +
           "\" for AIREBO, which is not there: install the lammps-data package, or set LAMMPS_POTENTIALS to "
           "the folder that holds it"},
  };
  for (const auto& c : cases) {
    const ScopedEnv potentials("LAMMPS_POTENTIALS", c.folder.string());
    try {
      RequireLammps(c.potential);
      ADD_FAILURE() << "no LammpsMissing for " << c.folder;
    } catch (const LammpsMissing& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// The harmonic stage alone at any bond length: laid out at carbon's scale and scaled back, so that the
// shape is that of the same net at 1.42 Å times the scale (LAMMPS's lengths are in Å: a net at 0.001 Å
// would otherwise need a box of millions of copies, and one at 1000 Å bonds longer than its cutoffs).
TEST_F(RelaxTest, TheHarmonicStageGivesTheSameShapeAtEveryBondLength) {
  NeedLammps();
  RelaxSettings harmonic;
  harmonic.carbon_stage = false;
  const RelaxInput tube = ZigzagTube(8, 4);
  const RelaxResult at_carbon = Relax(tube, harmonic);
  for (const double bond : {0.001, 0.05, 1000.0}) {
    const double scale = bond / tube.bond_length;
    RelaxInput scaled = tube;
    for (Point3D& p : scaled.atoms) p = {p.x * scale, p.y * scale, p.z * scale};
    scaled.bond_length = bond;
    const RelaxResult result = Relax(scaled, harmonic);
    ASSERT_EQ(result.atoms.size(), at_carbon.atoms.size()) << bond;
    for (std::size_t k = 0; k < result.atoms.size(); ++k) {
      const Point3D& p = result.atoms[k];
      const Point3D& q = at_carbon.atoms[k];
      EXPECT_NEAR(p.x / scale, q.x, 1e-6) << bond << " atom " << k;
      EXPECT_NEAR(p.y / scale, q.y, 1e-6) << bond << " atom " << k;
      EXPECT_NEAR(p.z / scale, q.z, 1e-6) << bond << " atom " << k;
    }
  }
  // A carbon potential is given no lattice far from carbon's bonds.
  RelaxInput far = tube;
  far.bond_length = 1.8;
  EXPECT_THROW(Relax(far, RelaxSettings{}), std::invalid_argument);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// A potential file LAMMPS cannot read, through the whole relaxation: LAMMPS's own error line is the message.
TEST_F(RelaxTest, APotentialLammpsCannotReadFailsWithItsErrorLine) {
  NeedLammps();
  const fs::path potentials = dir / "potentials";
  fs::create_directories(potentials);
  std::ofstream(potentials / "BNC.tersoff") << "# six of seventeen\nC C C 1 2 3\n";
  const ScopedEnv env("LAMMPS_POTENTIALS", potentials.string());
  RelaxSettings settings;
  settings.potential = Potential::Tersoff;
  try {
    Relax(ZigzagTube(8, 4), settings);
    ADD_FAILURE() << "no RelaxFailed";
  } catch (const RelaxFailed& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("LAMMPS failed: ERROR on proc 0: Incorrect format in tersoff "
                                                "potential file! 6/17 parameters"));
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

TEST_F(RelaxTest, TwoProcessesFindTheSameEnergyAsOne) {
  NeedLammps();
  if (FindOnPath("mpirun").empty()) GTEST_SKIP() << "mpirun is not installed here";
  // 1,024 atoms: enough for two processes.
  const RelaxInput tube = ZigzagTube(8, 128);
  RelaxSettings one;
  one.processes = 1;
  RelaxSettings two;
  two.processes = 2;
  const RelaxResult a = Relax(tube, one);
  const RelaxResult b = Relax(tube, two);
  EXPECT_TRUE(a.converged);
  EXPECT_TRUE(b.converged);
  EXPECT_NEAR(b.energy_per_atom, a.energy_per_atom, 1e-6 * std::abs(a.energy_per_atom));
  ASSERT_EQ(a.atoms.size(), b.atoms.size());
  double moved = 0;
  for (std::size_t i = 0; i < a.atoms.size(); ++i) moved = std::max(moved, Distance(a.atoms[i], b.atoms[i]));
  EXPECT_LT(moved, 1e-3);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// A net laid out exactly goes straight to the carbon potential: the same energy as after the
// topology-keeping stage (within 1e-4 eV per atom), in fewer steps.
TEST_F(RelaxTest, AnExactNetNeedsNoTopologyKeepingStage) {
  NeedLammps();
  const RelaxInput tube = ZigzagTube(8, 12);
  RelaxSettings both;
  both.processes = 1;
  RelaxSettings carbon = both;
  carbon.shape_stage = false;
  const RelaxResult a = Relax(tube, both);
  const RelaxResult b = Relax(tube, carbon);
  EXPECT_TRUE(a.converged);
  EXPECT_TRUE(b.converged);
  EXPECT_NEAR(b.energy_per_atom, a.energy_per_atom, 1e-4);
  EXPECT_LT(b.steps, a.steps);
  EXPECT_EQ(CountBondChanges(b.atoms, tube.bonds).broken, 0u);
  EXPECT_FALSE(b.periods.has_value());
  RelaxSettings neither = carbon;
  neither.carbon_stage = false;
  EXPECT_THROW(Relax(tube, neither), std::invalid_argument);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// A honeycomb stretched by 5 % in a box stretched with it, its periods relaxing: the harmonic net settles
// at its own periods, 4 sqrt(3) a by 12 a turned as it was, every bond a.
TEST_F(RelaxTest, ThePeriodsOfAStretchedNetRelaxBackToItsOwn) {
  NeedLammps();
  for (const double turn : {0.0, 0.4}) {
    SCOPED_TRACE(turn);
    Net net = Honeycomb(4, 4, {4, 0}, {0, 4}, turn);
    const double stretch = 1.05;
    for (Point3D& p : net.input.atoms) p = {p.x * stretch, p.y * stretch, 0};
    net.input.periods = std::make_pair(Flat2D{net.around.x * stretch, net.around.y * stretch},
                                       Flat2D{net.along.x * stretch, net.along.y * stretch});
    net.input.relax_periods = true;
    RelaxSettings settings;
    settings.carbon_stage = false;
    settings.processes = 1;
    const RelaxResult result = Relax(net.input, settings);
    EXPECT_TRUE(result.converged);
    ASSERT_TRUE(result.periods.has_value());
    EXPECT_NEAR(result.periods->first.x, net.around.x, 1e-4);
    EXPECT_NEAR(result.periods->first.y, net.around.y, 1e-4);
    EXPECT_NEAR(result.periods->second.x, net.along.x, 1e-4);
    EXPECT_NEAR(result.periods->second.y, net.along.y, 1e-4);
    net.around = result.periods->first;
    net.along = result.periods->second;
    for (std::uint32_t v = 0; v < net.neighbours.size(); ++v)
      for (const Net::Neighbour& nb : net.neighbours[v])
        EXPECT_NEAR(Distance(result.atoms[v], Image(net, result.atoms, nb)), kA, 1e-4) << v << "-" << nb.atom;
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// The flat 5-7 net of a 16 x 160 H torus (four bands: pentagons and heptagons only), from the springs'
// drawing, its box relaxing: every bond near the bond length, every corner near its ring's angle, and the
// periods holding about the rings' area as regular polygons (pentaheptite, about 2.7 Å² an atom).
TEST_F(RelaxTest, TheFlatFiveSevenNetSettlesNearItsRings) {
  NeedLammps();
  NullProgressSink quiet;
  AtomPositions points;
  IndexGrid grid;
  BondTable table;
  EmbedTorus(16, 160, points, 3, 1, quiet);
  BuildIndexGrid(points, grid, quiet);
  BuildSquareNet(points, grid, table, quiet);
  Outcome outcome = Outcome::Ok;
  TileC7H(4, points, grid, table, outcome, quiet);
  ASSERT_EQ(outcome, Outcome::Ok);
  const MolecularGraph graph = OneLayerGraph(points, table, true, Surface{Surface::Kind::Torus, 3, 16, 160});
  EXPECT_EQ(TraceFaces(graph).rings, (std::map<std::uint32_t, std::uint32_t>{{5, 640}, {7, 640}}));
  const std::optional<FlatNet> net = LayOutFlatNet(graph, kA);
  ASSERT_TRUE(net.has_value());
  ASSERT_FALSE(net->exact);
  RelaxInput input;
  for (const Flat2D& p : net->points) input.atoms.push_back({p.x, p.y, 0});
  for (const auto& [a, b] : graph.bonds) input.bonds.emplace_back(std::min(a, b), std::max(a, b));
  input.corners = RingCorners(graph);
  input.periods = std::make_pair(net->around, net->along);
  input.relax_periods = true;
  RelaxSettings settings;
  settings.carbon_stage = false;
  settings.processes = 1;
  const RelaxResult result = Relax(input, settings);
  EXPECT_TRUE(result.converged);
  ASSERT_TRUE(result.periods.has_value());
  const auto& [around, along] = *result.periods;
  // The nearest image of b seen from a.
  auto offset = [&](std::uint32_t a, std::uint32_t b) {
    Flat2D best{1e300, 0};
    for (int s = -1; s <= 1; ++s)
      for (int t = -1; t <= 1; ++t) {
        const Flat2D d{result.atoms[b].x - result.atoms[a].x + s * around.x + t * along.x,
                       result.atoms[b].y - result.atoms[a].y + s * around.y + t * along.y};
        if (std::hypot(d.x, d.y) < std::hypot(best.x, best.y)) best = d;
      }
    return best;
  };
  for (const auto& [a, b] : input.bonds) {
    const Flat2D d = offset(a, b);
    EXPECT_NEAR(std::hypot(d.x, d.y), kA, 0.08) << a << "-" << b;
  }
  double worst = 0;
  for (const RingCorner& c : input.corners) {
    const Flat2D u = offset(c.v, c.a), w = offset(c.v, c.b);
    const double angle = std::acos((u.x * w.x + u.y * w.y) / std::hypot(u.x, u.y) / std::hypot(w.x, w.y));
    worst = std::max(worst, std::fabs(angle * 180 / kPi - c.degrees));
  }
  EXPECT_LT(worst, 12);
  const double area = std::fabs(around.x * along.y - around.y * along.x) / 2560;
  EXPECT_NEAR(area, 2.7, 0.15);
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace quarnel

namespace quarnel {
namespace {

// The default processes chosen from a stand-in machine: its cores, its load and a Slurm allocation.
struct DefaultProcessesCase {
  const char* what;
  std::size_t atoms;
  MachineLoad machine;
  unsigned sharing;
  unsigned expected;
};

TEST(DefaultProcesses, FollowTheIdleCoresTheAtomsAndTheAllocation) {
  const std::vector<DefaultProcessesCase> cases = {
      {"quiet machine, 6,400 atoms: one per 2,000 atoms", 6400, {16, 0.0, {}}, 1, 3},
      {"quiet machine, 32,000 atoms: sixteen", 32000, {24, 0.0, {}}, 1, 16},
      {"quiet machine, 100,000 atoms: every core", 100000, {16, 0.0, {}}, 1, 16},
      {"a small product: one", 3999, {16, 0.0, {}}, 1, 1},
      {"no atoms: one", 0, {16, 0.0, {}}, 1, 1},
      {"half busy: the idle cores, rounded down", 100000, {16, 7.4, {}}, 1, 8},
      {"a load of 15.01 on 16 cores: none idle, still one", 100000, {16, 15.01, {}}, 1, 1},
      {"load above the cores: one", 100000, {16, 35.0, {}}, 1, 1},
      {"a load that cannot be read counts as none", 100000, {16, -1.0, {}}, 1, 16},
      {"one core", 100000, {1, 0.0, {}}, 1, 1},
      {"inside an allocation of 4 tasks", 100000, {16, 0.0, 4u}, 1, 4},
      {"an allocation larger than the idle cores", 100000, {16, 10.0, 12u}, 1, 6},
      {"an allocation of one task", 32000, {16, 0.0, 1u}, 1, 1},
      {"four products at once share the idle cores", 100000, {16, 0.0, {}}, 4, 4},
      {"and the allocation", 100000, {16, 0.0, 8u}, 4, 2},
      {"more products than idle cores: one each", 100000, {16, 12.0, {}}, 8, 1},
      {"sharing 0 counts as one product", 100000, {16, 0.0, {}}, 0, 16},
  };
  for (const DefaultProcessesCase& c : cases)
    EXPECT_EQ(DefaultProcesses(c.atoms, c.machine, c.sharing), c.expected) << c.what;
}

// The machine as it is: its cores and load as the system gives them, the allocation from SLURM_NTASKS only
// when that is a whole number of at least 1.
TEST(DefaultProcesses, TheMachineIsReadWithItsAllocation) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<unsigned>>> cases = {
      {std::nullopt, std::nullopt},
      {"4", 4u},
      {"1", 1u},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"4x", std::nullopt},
      {"-2", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, tasks] : cases) {
    const ScopedEnv env("SLURM_NTASKS", text);
    const MachineLoad machine = CurrentMachineLoad();
    EXPECT_EQ(machine.allocation_tasks, tasks) << text.value_or("(unset)");
    EXPECT_EQ(machine.cores, std::max(1u, std::thread::hardware_concurrency()));
    double load[1] = {0};
    ASSERT_EQ(::getloadavg(load, 1), 1);
    // The system's one-minute figure moves only every few seconds.
    EXPECT_NEAR(machine.load, load[0], 2.0);
    EXPECT_GE(machine.load, 0.0);
  }
}

}  // namespace
}  // namespace quarnel
