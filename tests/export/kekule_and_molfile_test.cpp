// Alternating single and double bonds on the aromatic lattices, and the MOL2 and SD files: the whole text
// of a small molecule, and what RDKit and Open Babel read from the files of tiled toruses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/Preview.h"
#include "export/Export.h"
#include "export/Writers.h"
#include "lattice/Kekule.h"
#include "lattice/Lattice.h"
#include "lattice/Tube.h"
#include "platform/Text.h"
#include "support/BatchTestUtil.h"
#include "support/Files.h"
#include "support/LatticeTestUtil.h"

namespace quarnel {
namespace {

using testing::PlainTorus;
using Pair = std::pair<std::uint32_t, std::uint32_t>;

// The distinct bonds of a molecule in the order the writers list them, worked out from its bond list: each
// atom's neighbours in the order first bonded, and bond k the k-th (v, w) with v < w, v counting upwards.
std::vector<Pair> DistinctBonds(const MolecularGraph& graph) {
  std::vector<std::vector<std::uint32_t>> neighbours(graph.atoms.size());
  for (const auto& [a, b] : graph.bonds) {
    if (a == b || std::count(neighbours[a].begin(), neighbours[a].end(), b) != 0) continue;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  std::vector<Pair> out;
  for (std::uint32_t v = 0; v < neighbours.size(); ++v)
    for (std::uint32_t w : neighbours[v])
      if (v < w) out.emplace_back(v, w);
  return out;
}

// A molecule of the atoms given, all at the origin but for their number, and the bonds given.
MolecularGraph HandMade(std::uint32_t atoms, const std::vector<Pair>& bonds) {
  MolecularGraph graph;
  for (std::uint32_t k = 0; k < atoms; ++k) graph.atoms.push_back({static_cast<double>(k), 0, 0});
  graph.bonds = bonds;
  graph.layer_atoms = atoms;
  return graph;
}

struct Product {
  std::string label;
  std::function<MolecularGraph()> build;
};

// One torus layer of c = 8, n = 20 tiled by `tile`, as the batch writes it (aromatic).
using Tiling =
    std::function<void(const AtomPositions&, const IndexGrid&, BondTable&, Outcome&, ProgressSink&)>;
MolecularGraph TiledTorus(const Tiling& tile) {
  NullProgressSink quiet;
  PlainTorus torus(8, 20);
  Outcome outcome = Outcome::Ok;
  tile(torus.points, torus.grid, torus.bonds, outcome, quiet);
  EXPECT_EQ(outcome, Outcome::Ok);
  return OneLayerGraph(torus.points, torus.bonds, true, Surface{Surface::Kind::Torus, 3, 8, 20});
}

MolecularGraph HexagonalTube(bool h_pattern) {
  NullProgressSink quiet;
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  EmbedTube(8, 6, 1, 5, points, quiet);
  BuildTubeGrid(points, grid, quiet);
  BuildTubeNet(points, grid, bonds, quiet);
  Outcome outcome = Outcome::Ok;
  (h_pattern ? TileTubeC6H : TileTubeC6V)(points, grid, bonds, outcome, quiet);
  EXPECT_EQ(outcome, Outcome::Ok);
  return OneLayerGraph(points, bonds, true, Surface{Surface::Kind::Tube, 0, 6, 8});
}

const std::vector<Product>& TiledProducts() {
  static const std::vector<Product> products = {
      {"C6 H torus", [] { return TiledTorus(TileC6H); }},
      {"C6 V torus", [] { return TiledTorus(TileC6V); }},
      {"C8 H torus", [] { return TiledTorus(TileC8H); }},
      {"C8 V torus", [] { return TiledTorus(TileC8V); }},
      {"C7 H torus, 2 bands", [] { return TiledTorus(std::bind_front(TileC7H, 2)); }},
      {"C7 V torus, 5 bands", [] { return TiledTorus(std::bind_front(TileC7V, 5)); }},
      {"hexagonal tube, H pattern", [] { return HexagonalTube(true); }},
      {"hexagonal tube, V pattern", [] { return HexagonalTube(false); }},
  };
  return products;
}

// Every atom in exactly one double bond, the doubles listed against the molecule's own distinct bonds.
void ExpectPerfectMatching(const MolecularGraph& graph, const std::vector<bool>& doubles) {
  const std::vector<Pair> bonds = DistinctBonds(graph);
  ASSERT_EQ(doubles.size(), bonds.size());
  std::set<Pair> listed;
  for (const auto& [a, b] : graph.bonds) listed.insert({std::min(a, b), std::max(a, b)});
  std::vector<int> double_bonds_at(graph.atoms.size(), 0);
  for (std::size_t k = 0; k < bonds.size(); ++k) {
    if (!doubles[k]) continue;
    EXPECT_TRUE(listed.count(bonds[k]) == 1) << bonds[k].first << "-" << bonds[k].second;
    ++double_bonds_at[bonds[k].first];
    ++double_bonds_at[bonds[k].second];
  }
  for (std::size_t v = 0; v < graph.atoms.size(); ++v) EXPECT_EQ(double_bonds_at[v], 1) << "atom " << v;
}

TEST(Kekule, EveryTiledProductHasAlternatingBonds) {
  for (const Product& product : TiledProducts()) {
    SCOPED_TRACE(product.label);
    const MolecularGraph graph = product.build();
    ASSERT_FALSE(graph.atoms.empty());
    const auto doubles = KekuleDoubleBonds(graph);
    ASSERT_TRUE(doubles.has_value());
    ExpectPerfectMatching(graph, *doubles);
  }
}

TEST(Kekule, HandMadeMolecules) {
  // Each has one perfect matching or none. The path 1-0-2-3, with a repeat and a self-bond: taking atoms in
  // order, a greedy start pairs 0 with 2 and must give it up. Two triangles joined by a bond double the
  // joining bond and the bond of each triangle away from it. Two 5-rings r a b c d (atoms 8 0 1 2 3 and
  // 9 4 5 6 7) joined at d: a greedy start pairs a-b and c-d in both, and the only way to r of the other
  // ring leads from r round its ring and out at d, through a blossom.
  struct Case {
    std::string label;
    MolecularGraph graph;
    std::optional<std::vector<bool>> doubles;
  };
  const std::vector<Case> cases = {
      {"path", HandMade(4, {{0, 2}, {0, 1}, {2, 0}, {3, 3}, {3, 2}}), std::vector<bool>{false, true, true}},
      {"two triangles", HandMade(6, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}),
       std::vector<bool>{true, false, false, true, false, false, true}},
      {"two 5-rings",
       HandMade(10, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 0}, {1, 2}, {3, 8}, {9, 4}, {5, 6}, {7, 9}, {3, 7}}),
       std::vector<bool>{false, true, true, false, false, true, false, true, true, false, false}},
      {"odd ring", HandMade(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}), std::nullopt},
      {"star", HandMade(4, {{0, 1}, {0, 2}, {0, 3}}), std::nullopt},
      {"atom without a bond", HandMade(4, {{0, 1}, {1, 2}, {2, 0}}), std::nullopt},
      {"no atoms", HandMade(0, {}), std::vector<bool>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(KekuleDoubleBonds(c.graph), c.doubles);
  }
}

// Five atoms in a chain, its bonds aromatic, double, single and single, listed with a repeat and a
// self-bond; the coordinates need from nine to eleven characters.
MolecularGraph Chain() {
  MolecularGraph graph;
  graph.atoms = {{1.5, -12.5, 0}, {1234.25, 0.25, -2}, {0, 1, 0}, {-1, 0, 0.5}, {2, 2, 2}};
  graph.bonds = {{0, 1}, {2, 1}, {1, 0}, {3, 2}, {4, 4}, {3, 4}};
  graph.layer_atoms = 5;
  return graph;
}
const BondOrders kChainOrders = {kAromatic, kDouble, kSingle, kSingle};
const ExportTitle kChainTitle{"chain5", "c=1 n=5 layers=1 torus_radius=3 tube_radius=1"};

TEST(Molfiles, Mol2OfAChain) {
  // Atoms on an aromatic bond are C.ar, whatever else they are on; then C.2 on a double bond; else C.3.
  const std::string expected =
      "@<TRIPOS>MOLECULE\n"
      "chain5\n"
      "5 4 1\n"
      "SMALL\n"
      "NO_CHARGES\n"
      "****\n"
      "c=1 n=5 layers=1 torus_radius=3 tube_radius=1\n"
      "\n"
      "@<TRIPOS>ATOM\n"
      "      1 C1        1.500000 -12.500000  0.000000 C.ar     1  TOR1        0.0000\n"
      "      2 C2       1234.250000  0.250000 -2.000000 C.ar     1  TOR1        0.0000\n"
      "      3 C3        0.000000  1.000000  0.000000 C.2      1  TOR1        0.0000\n"
      "      4 C4       -1.000000  0.000000  0.500000 C.3      1  TOR1        0.0000\n"
      "      5 C5        2.000000  2.000000  2.000000 C.3      1  TOR1        0.0000\n"
      "@<TRIPOS>BOND\n"
      "     1      1      2 ar\n"
      "     2      2      3 2\n"
      "     3      3      4 1\n"
      "     4      4      5 1\n"
      "@<TRIPOS>SUBSTRUCTURE\n"
      "     1 TOR1        1 GROUP\n";
  EXPECT_EQ(ComposeMol2(Chain(), kChainOrders, kChainTitle), expected);
}

TEST(Molfiles, SdfOfAChain) {
  // Five atoms: the V2000 table, its fields in their columns.
  const std::string expected =
      "chain5\n"
      "  Quarnel           3D\n"
      "c=1 n=5 layers=1 torus_radius=3 tube_radius=1\n"
      "  5  4  0  0  0  0  0  0  0  0999 V2000\n"
      "    1.5000  -12.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      " 1234.2500    0.2500   -2.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    1.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -1.0000    0.0000    0.5000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.0000    2.0000    2.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  4  0  0  0  0\n"
      "  2  3  2  0  0  0  0\n"
      "  3  4  1  0  0  0  0\n"
      "  4  5  1  0  0  0  0\n"
      "M  END\n"
      "$$$$\n";
  EXPECT_EQ(ComposeSdf(Chain(), kChainOrders, kChainTitle), expected);
}

TEST(Molfiles, SdfV3000OfAChain) {
  const std::string expected =
      "chain5\n"
      "  Quarnel           3D\n"
      "c=1 n=5 layers=1 torus_radius=3 tube_radius=1\n"
      "  0  0  0     0  0            999 V3000\n"
      "M  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 5 4 0 0 0\n"
      "M  V30 BEGIN ATOM\n"
      "M  V30 1 C 1.500000 -12.500000 0.000000 0\n"
      "M  V30 2 C 1234.250000 0.250000 -2.000000 0\n"
      "M  V30 3 C 0.000000 1.000000 0.000000 0\n"
      "M  V30 4 C -1.000000 0.000000 0.500000 0\n"
      "M  V30 5 C 2.000000 2.000000 2.000000 0\n"
      "M  V30 END ATOM\n"
      "M  V30 BEGIN BOND\n"
      "M  V30 1 4 1 2\n"
      "M  V30 2 2 2 3\n"
      "M  V30 3 1 3 4\n"
      "M  V30 4 1 4 5\n"
      "M  V30 END BOND\n"
      "M  V30 END CTAB\n"
      "M  END\n"
      "$$$$\n";
  EXPECT_EQ(ComposeSdfV3000(Chain(), kChainOrders, kChainTitle), expected);
}

// A chain of `atoms` atoms along x, one apart, closed into a ring when `ring`, each atom also bonded to the
// one two further on when `skips`.
MolecularGraph Necklace(std::uint32_t atoms, bool ring, bool skips) {
  std::vector<Pair> bonds;
  for (std::uint32_t k = 0; k + 1 < atoms; ++k) bonds.emplace_back(k, k + 1);
  if (ring) bonds.emplace_back(atoms - 1, 0);
  if (skips)
    for (std::uint32_t k = 0; k < atoms; ++k) bonds.emplace_back(k, (k + 2) % atoms);
  return HandMade(atoms, bonds);
}

TEST(Molfiles, SdfTableByTheMoleculesSize) {
  // V2000 up to 999 atoms and 999 bonds, the numbers its three columns hold; V3000 above.
  const struct {
    std::string label;
    MolecularGraph graph;
    std::string v2000_counts;  // empty: V3000
  } cases[] = {
      {"999 atoms, 998 bonds", Necklace(999, false, false), "999998  0  0  0  0  0  0  0  0999 V2000"},
      {"999 atoms, 999 bonds", Necklace(999, true, false), "999999  0  0  0  0  0  0  0  0999 V2000"},
      {"1000 atoms, 999 bonds", Necklace(1000, false, false), ""},
      {"500 atoms, 1000 bonds", Necklace(500, true, true), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const BondOrders orders(DistinctBonds(c.graph).size(), kSingle);
    const std::string text = ComposeSdf(c.graph, orders, {"necklace", "c=1"});
    if (c.v2000_counts.empty()) {
      EXPECT_EQ(text, ComposeSdfV3000(c.graph, orders, {"necklace", "c=1"}));
      continue;
    }
    std::istringstream lines(text);
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    ASSERT_EQ(read.size(), 4 + c.graph.atoms.size() + orders.size() + 2);
    EXPECT_EQ(read[3], c.v2000_counts);
    EXPECT_EQ(read[4 + 998], "  998.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0");
    EXPECT_EQ(read[4 + 999], "  1  2  1  0  0  0  0");
    EXPECT_EQ(read[4 + 999 + orders.size() - 1], "998999  1  0  0  0  0");
    EXPECT_EQ(read.back(), "$$$$");
  }
}

TEST(Molfiles, SdfCoordinatesAtTheEdgeOfTheV2000Columns) {
  // Ten columns hold -9999.9999 and 99999.9999 (the fields then run together, as the table has them), rounded
  // to four decimals; a coordinate that rounds to more columns sends the molecule to the V3000 table.
  MolecularGraph edge = HandMade(2, {{0, 1}});
  edge.atoms[0] = {-9999.99994, 99999.99994, 0.00005};
  EXPECT_EQ(ComposeSdf(edge, {kDouble}, {"edge", "c=1 n=2"}),
            "edge\n"
            "  Quarnel           3D\n"
            "c=1 n=2\n"
            "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
            "-9999.999999999.9999    0.0001 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
            "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
            "  1  2  2  0  0  0  0\n"
            "M  END\n"
            "$$$$\n");
  for (const Point3D& far : {Point3D{-9999.99996, 0, 0}, Point3D{0, 99999.99996, 0}, Point3D{0, 0, 1e22}}) {
    SCOPED_TRACE(far.x + far.y + far.z);
    edge.atoms[0] = far;
    EXPECT_EQ(ComposeSdf(edge, {kDouble}, {"edge", "c=1 n=2"}),
              ComposeSdfV3000(edge, {kDouble}, {"edge", "c=1 n=2"}));
  }
}

// 10^22, exactly a double: its text is 29 characters, and an atom line with three of them is 102.
MolecularGraph FarAtoms() {
  MolecularGraph graph = HandMade(2, {{0, 1}});
  graph.atoms[0] = {1e22, 1e22, 1e22};
  return graph;
}

TEST(Molfiles, SdfLongLinesGoOnInTheNextLine) {
  // The title lines are cut to 80 characters; an atom line over 80 is cut after a blank and ends in "-".
  const std::string far = "10000000000000000000000.000000";
  const std::string long_name(90, 'x');
  const std::string text = ComposeSdf(FarAtoms(), {kSingle}, {long_name, "c=1 n=2"});
  const std::string expected_start = std::string(80, 'x') + "\n  Quarnel           3D\nc=1 n=2\n";
  EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
  const std::string atom_lines = "M  V30 BEGIN ATOM\nM  V30 1 C " + far + " " + far + " -\nM  V30 " + far +
                                 " 0\nM  V30 2 C 1.000000 0.000000 0.000000 0\nM  V30 END ATOM\n";
  EXPECT_NE(text.find(atom_lines), std::string::npos) << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The bond orders of a Kekulé molecule: 2 where the matching doubles a bond, 1 elsewhere.
BondOrders KekuleOrders(const MolecularGraph& graph) {
  const auto doubles = KekuleDoubleBonds(graph);
  BondOrders orders;
  if (!doubles) return orders;
  for (bool d : *doubles) orders.push_back(d ? kDouble : kSingle);
  return orders;
}

// Each line of the read-back script, by its first two words ("rdkit /tmp/…/x.sdf"): the rest.
std::map<std::string, std::string> ReadBack(const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 '" QUARNEL_TEST_DATA "/../export/read_molfiles.py'";
  for (const std::string& f : files) command += " '" + f + "'";
  command += " 2>&1";
  std::map<std::string, std::string> out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
    std::istringstream words(buf);
    std::string reader, file, rest;
    words >> reader >> file;
    std::getline(words, rest);
    out[reader + " " + file] = rest;
  }
  ::pclose(pipe);
  return out;
}

class MolfilesReadBack : public testing::TempFolderTest {};

TEST_F(MolfilesReadBack, RdkitAndOpenBabelReadTheKekuleToruses) {
  struct Written {
    std::string path;
    std::uint32_t atoms, bonds, doubles;
    std::uint32_t hydrogens = 0;  // that RDKit adds: one on every atom with three bonds' worth of valence
  };
  std::vector<Written> written;
  std::vector<std::string> paths;
  const auto& products = TiledProducts();
  for (std::size_t p : {0, 2, 4}) {  // C6, C8 and C7 H toruses
    const MolecularGraph graph = products[p].build();
    const BondOrders orders = KekuleOrders(graph);
    ASSERT_FALSE(orders.empty()) << products[p].label;
    const auto atoms = static_cast<std::uint32_t>(graph.atoms.size());
    const auto bonds = static_cast<std::uint32_t>(DistinctBonds(graph).size());
    for (Format format : {Format::Sdf, Format::Mol2}) {
      const std::string path =
          (dir / ("torus" + std::to_string(p) + "." + std::string(FormatName(format)))).string();
      std::ofstream(path) << ComposeExport(format, graph, orders, {"torus", "c=8 n=20"}, ExportOptions{});
      written.push_back({path, atoms, bonds, atoms / 2});
      paths.push_back(path);
    }
  }
  // A two-layer twisted torus, written with single bonds as the batch writes it, and a hexagonal tube
  // whose end atoms have two bonds, one of them double: RDKit gives each of those a hydrogen.
  {
    GenParams params = testing::EveryProductParams(8, 12, 2, 2);
    Selection selection;
    selection.twisting[kTwistHH] = true;
    selection.tiling[kTilingC6] = true;
    const std::optional<MolecularGraph> twisted = BuildPreview(params, selection, "TWHH2S8122c6.hin");
    ASSERT_TRUE(twisted.has_value());
    const auto bonds = static_cast<std::uint32_t>(DistinctBonds(*twisted).size());
    const std::string path = (dir / "twisted.sdf").string();
    std::ofstream(path) << ComposeExport(Format::Sdf, *twisted, BondOrders(bonds, kSingle),
                                         {"twisted", "c=8 n=12 layers=2"}, ExportOptions{});
    written.push_back({path, static_cast<std::uint32_t>(twisted->atoms.size()), bonds, 0});
    paths.push_back(path);

    params = testing::EveryProductParams(8, 12, 1, 0);
    selection = Selection{};
    selection.torus[kTorusH] = true;
    selection.tiling[kTilingC6] = true;
    selection.tube = true;
    const std::optional<MolecularGraph> tube = BuildPreview(params, selection, "TUH812.hin");
    ASSERT_TRUE(tube.has_value());
    const BondOrders orders = KekuleOrders(*tube);
    ASSERT_FALSE(orders.empty());
    const Adjacency adjacency = SimpleAdjacency(*tube);
    std::uint32_t ends = 0;
    for (std::uint32_t v = 0; v < adjacency.Atoms(); ++v) ends += adjacency.Degree(v) == 2 ? 1 : 0;
    EXPECT_GT(ends, 0u);
    const auto atoms = static_cast<std::uint32_t>(tube->atoms.size());
    for (Format format : {Format::Sdf, Format::Mol2}) {
      const std::string tube_path = (dir / ("tube." + std::string(FormatName(format)))).string();
      std::ofstream(tube_path) << ComposeExport(format, *tube, orders, {"tube", "c=8 n=12"}, ExportOptions{});
      written.push_back({tube_path, atoms, static_cast<std::uint32_t>(orders.size()), atoms / 2,
                         format == Format::Sdf ? ends : 0});
      paths.push_back(tube_path);
    }
  }
  const std::string far = (dir / "far.sdf").string();
  std::ofstream(far) << ComposeSdf(FarAtoms(), {kSingle}, {"far", "c=1 n=2"});
  paths.push_back(far);

  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no Python";
  const auto lines = ReadBack(paths);
  if (lines.count("missing rdkit") != 0 || lines.count("missing openbabel") != 0)
    GTEST_SKIP() << "RDKit or Open Babel for Python is not installed";
  for (const Written& w : written) {
    SCOPED_TRACE(w.path);
    // RDKit: atoms, bonds, singles and doubles as written, no aromatic bond before sanitizing, no hydrogen
    // added, and rings found; the largest coordinate is left out.
    std::istringstream rdkit(lines.count("rdkit " + w.path) ? lines.at("rdkit " + w.path) : "");
    std::uint32_t atoms = 0, bonds = 0, singles = 0, doubles = 0, aromatic = 1, hydrogens = 1, rings = 0;
    ASSERT_TRUE(rdkit >> atoms >> bonds >> singles >> doubles >> aromatic >> hydrogens >> rings)
        << (lines.count("rdkit " + w.path) ? lines.at("rdkit " + w.path) : "no line");
    EXPECT_EQ(atoms, w.atoms);
    EXPECT_EQ(bonds, w.bonds);
    EXPECT_EQ(singles, w.bonds - w.doubles);
    EXPECT_EQ(doubles, w.doubles);
    EXPECT_EQ(aromatic, 0u);
    EXPECT_EQ(hydrogens, w.hydrogens);
    EXPECT_GT(rings, 0u);
    std::string expected_ob;
    for (const std::uint32_t count : {w.atoms, w.bonds, w.bonds - w.doubles, w.doubles})
      expected_ob += Concat({" ", std::to_string(count)});
    EXPECT_EQ(lines.count("openbabel " + w.path) ? lines.at("openbabel " + w.path) : "no line", expected_ob);
  }
  // The continued atom line reads as one: two atoms, one bond, the far atom where it was put.
  EXPECT_EQ(lines.count("rdkit " + far) ? lines.at("rdkit " + far) : "no line", " 2 1 1 0 0 6 0 1e+22");
}

}  // namespace
}  // namespace quarnel
