// The XYZ, PDB, CML and LAMMPS data writers: the whole text of a small molecule written out by hand, and
// products read back by Open Babel (LAMMPS data, which Open Babel only writes, read back here) with their
// atoms, bonds and bond orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "support/BatchTestUtil.h"
#include "support/Files.h"
#include "support/OpenBabel.h"

namespace quarnel {
namespace {

// Six atoms: a square 1-2-3-4, atom 5 bonded to the four corners and to atom 6; a repeated and a self-bond
// in the table, which the files leave out. Bonds in SimpleAdjacency order: 1-2 1-4 1-5 2-3 2-5 3-4 3-5 4-5
// 5-6, with 1-2 and 3-4 double and 5-6 aromatic.
MolecularGraph Star() {
  // The coordinates are exact in binary and short in decimal, so the expected texts can be written
  // by hand with no rounding in doubt. Their extents, x from -1.5 to 1.5, y from 0 to 1.5 and z
  // from -0.5 to 12.5, are what the boxes in the LAMMPS tests are worked out from, so changing an
  // outermost atom changes those too.
  MolecularGraph graph;
  graph.atoms = {{-1.5, 0, 0},    {1.5, 0, 0.25}, {1.5, 1.5, -0.5},
                 {0, 1.5, 0.125}, {0, 0.75, 0},   {0, 0.75, 12.5}};
  // Eleven entries, nine bonds: {1, 0} repeats {0, 1} the other way round and {2, 2} joins an atom
  // to itself. The indices here count from 0, while the numbers in the files count from 1.
  graph.bonds = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 5}, {1, 0}, {2, 2}};
  graph.layer_atoms = 6;
  graph.surface = Surface{Surface::Kind::Torus, 3, 2, 3};
  return graph;
}
// One code for each distinct bond, not for each entry of the table, in the order in which the
// writers number them: index 0 is 1-2, index 5 is 3-4 and index 8 is 5-6. Adding or removing a
// bond in Star() shifts the codes after it.
const BondOrders kStarOrders = {kDouble, kSingle, kSingle, kSingle,  kSingle,
                                kDouble, kSingle, kSingle, kAromatic};
// The values are free text to the writers: the tests of TwoLayerStar() expect this same "layers=1"
// in the output, although that graph has two layers.
const ExportTitle kStarTitle{"SQ6", "c=2 n=3 layers=1 torus_radius=3 tube_radius=1"};

// The same atoms as two layers of three, with no grid to name atoms by.
MolecularGraph TwoLayerStar() {
  // Only the division changes: with three atoms to a layer, atoms 4 to 6 belong to the second one.
  // The bonds stay as they were and cross between the layers, so the bond sections expected for
  // Star() serve here as well.
  MolecularGraph graph = Star();
  graph.layers = 2;
  graph.layer_atoms = 3;
  graph.surface = Surface{Surface::Kind::Torus, 3, 0, 0};
  return graph;
}

// Both forms share the atom lines; the option changes the comment line alone. Each coordinate is
// nine characters wide with six decimals, so 12.5 fills its field and the blank before it is the
// separator.
TEST(XyzWriter, PlainAndExtended) {
  const std::string atoms =
      "C -1.500000  0.000000  0.000000\n"
      "C  1.500000  0.000000  0.250000\n"
      "C  1.500000  1.500000 -0.500000\n"
      "C  0.000000  1.500000  0.125000\n"
      "C  0.000000  0.750000  0.000000\n"
      "C  0.000000  0.750000 12.500000\n";
  ExportOptions options;
  EXPECT_EQ(ComposeXyz(Star(), kStarTitle, options),
            "6\nSQ6 c=2 n=3 layers=1 torus_radius=3 tube_radius=1\n" + atoms);
  options.extended_xyz = true;
  EXPECT_EQ(ComposeXyz(Star(), kStarTitle, options),
            "6\nProperties=species:S:1:pos:R:3 pbc=\"F F F\" name=\"SQ6\" c=2 n=3 layers=1 torus_radius=3 "
            "tube_radius=1\n" +
                atoms);
}

TEST(XyzWriter, ExtendedCommentQuotesWhatIsNotAWord) {
  struct Case {
    ExportTitle title;
    std::string comment;
  };
  // The first case has no values, and no blank may trail the name. In the second, 2 stays bare
  // while the comma in 1,5 calls for quotes, and quotes and backslashes inside a value get a
  // backslash. In the third, a line break does not part two values: it becomes a blank inside the
  // value of c, because a second comment line would be read as an atom.
  const std::vector<Case> cases = {
      {{"SQ6", ""}, "Properties=species:S:1:pos:R:3 pbc=\"F F F\" name=\"SQ6\""},
      {{"a\"b\\c", "c=2 r=1,5 s=\"x\""},
       "Properties=species:S:1:pos:R:3 pbc=\"F F F\" name=\"a\\\"b\\\\c\" c=2 r=\"1,5\" s=\"\\\"x\\\"\""},
      {{"SQ6", "c=2\nn=3"}, "Properties=species:S:1:pos:R:3 pbc=\"F F F\" name=\"SQ6\" c=\"2 n=3\""},
  };
  ExportOptions options;
  options.extended_xyz = true;
  // Without atoms the text is just the count 0 and the comment, which leaves the quoting as the
  // only thing compared.
  MolecularGraph none;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.comment);
    EXPECT_EQ(ComposeXyz(none, t.title, options), "0\n" + t.comment + "\n");
  }
}

// One HETATM record in the columns of the PDB format.
std::string Hetatm(int serial, const char* name, char chain, int residue, double x, double y, double z,
                   const char* residue_name = "TOR") {
  // A record is 80 columns, so with the line break and the terminating null it takes 82 of the 96
  // characters.
  char line[96];
  // The fields sit at fixed columns, so blanks count. Callers pass the atom name with a leading
  // blank, as in " C1", because a one-letter element belongs in the second column of the name
  // field. The empty last argument still prints two blanks, and the expected line ends with them.
  std::snprintf(line, sizeof line, "%-6s%5d %-4s%c%3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s%2s\n",
                "HETATM", serial, name, ' ', residue_name, chain, residue, ' ', x, y, z, 1.0, 0.0, "C", "");
  return line;
}

// Each bond is listed from both of its ends. A record holds at most four neighbours, so atom 5,
// with 1, 2, 3, 4 and 6, needs a second one. Orders do not show: the double bond 1-2 is listed
// just once at each end, like a single one.
const std::string kStarConect =
    "CONECT    1    2    4    5\n"
    "CONECT    2    1    3    5\n"
    "CONECT    3    2    4    5\n"
    "CONECT    4    3    1    5\n"
    "CONECT    5    1    2    3    4\n"
    "CONECT    5    6\n"
    "CONECT    6    5\n"
    "END\n";

// With a grid of three columns, atoms 1 to 3 are residue 1 and atoms 4 to 6 residue 2, and the
// names count C1 to C3 anew in each row. Without a grid the name is a plain C and the residue
// stays 1, and only the chain letter tells the layers apart. Serial numbers run on across chains,
// as CONECT refers to them.
TEST(PdbWriter, ResiduesAreGridRowsAndChainsLayers) {
  const std::string header = "COMPND    SQ6\nREMARK    c=2 n=3 layers=1 torus_radius=3 tube_radius=1\n";
  EXPECT_EQ(ComposePdb(Star(), kStarOrders, kStarTitle),
            header + Hetatm(1, " C1", 'A', 1, -1.5, 0, 0) + Hetatm(2, " C2", 'A', 1, 1.5, 0, 0.25) +
                Hetatm(3, " C3", 'A', 1, 1.5, 1.5, -0.5) + Hetatm(4, " C1", 'A', 2, 0, 1.5, 0.125) +
                Hetatm(5, " C2", 'A', 2, 0, 0.75, 0) + Hetatm(6, " C3", 'A', 2, 0, 0.75, 12.5) + kStarConect);
  EXPECT_EQ(ComposePdb(TwoLayerStar(), kStarOrders, kStarTitle),
            header + Hetatm(1, " C", 'A', 1, -1.5, 0, 0) + Hetatm(2, " C", 'A', 1, 1.5, 0, 0.25) +
                Hetatm(3, " C", 'A', 1, 1.5, 1.5, -0.5) + Hetatm(4, " C", 'B', 1, 0, 1.5, 0.125) +
                Hetatm(5, " C", 'B', 1, 0, 0.75, 0) + Hetatm(6, " C", 'B', 1, 0, 0.75, 12.5) + kStarConect);
}

// The title holds the three characters that must be escaped in a quoted XML attribute here: <, &
// and the double quote. Only the name goes into the file; the values "c=2" do not appear. An
// aromatic bond has the letter A as its order, not a number.
TEST(CmlWriter, AtomsAndBondsWithTheirOrders) {
  EXPECT_EQ(ComposeCml(Star(), kStarOrders, ExportTitle{"S<&\"Q6", "c=2"}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<molecule xmlns=\"http://www.xml-cml.org/schema\" id=\"m1\" title=\"S&lt;&amp;&quot;Q6\">\n"
            " <atomArray>\n"
            "  <atom id=\"a1\" elementType=\"C\" x3=\"-1.500000\" y3=\"0.000000\" z3=\"0.000000\"/>\n"
            "  <atom id=\"a2\" elementType=\"C\" x3=\"1.500000\" y3=\"0.000000\" z3=\"0.250000\"/>\n"
            "  <atom id=\"a3\" elementType=\"C\" x3=\"1.500000\" y3=\"1.500000\" z3=\"-0.500000\"/>\n"
            "  <atom id=\"a4\" elementType=\"C\" x3=\"0.000000\" y3=\"1.500000\" z3=\"0.125000\"/>\n"
            "  <atom id=\"a5\" elementType=\"C\" x3=\"0.000000\" y3=\"0.750000\" z3=\"0.000000\"/>\n"
            "  <atom id=\"a6\" elementType=\"C\" x3=\"0.000000\" y3=\"0.750000\" z3=\"12.500000\"/>\n"
            " </atomArray>\n"
            " <bondArray>\n"
            "  <bond atomRefs2=\"a1 a2\" order=\"2\"/>\n"
            "  <bond atomRefs2=\"a1 a4\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a1 a5\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a2 a3\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a2 a5\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a3 a4\" order=\"2\"/>\n"
            "  <bond atomRefs2=\"a3 a5\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a4 a5\" order=\"1\"/>\n"
            "  <bond atomRefs2=\"a5 a6\" order=\"A\"/>\n"
            " </bondArray>\n"
            "</molecule>\n");
}

// The columns are the bond's number, its type and its two atoms. With all three orders present the
// types are 1 single, 2 double and 3 aromatic, so bond 1, a double one, reads "1 2 1 2".
const std::string kStarLammpsBonds =
    "\nBonds\n\n"
    "1 2 1 2\n"
    "2 1 1 4\n"
    "3 1 1 5\n"
    "4 1 2 3\n"
    "5 1 2 5\n"
    "6 2 3 4\n"
    "7 1 3 5\n"
    "8 1 4 5\n"
    "9 3 5 6\n";

// The default margin of 5 is added on each side of the extents: x from -1.5 - 5 = -6.5 to 1.5 + 5
// = 6.5, and z from -0.5 - 5 = -5.5 to 12.5 + 5 = 17.5. In the full style an atom line has number,
// molecule, type and charge before the coordinates.
TEST(LammpsWriter, FullStyleWithTheDefaultMargin) {
  EXPECT_EQ(ComposeLammps(Star(), kStarOrders, kStarTitle, ExportOptions{}),
            "SQ6 c=2 n=3 layers=1 torus_radius=3 tube_radius=1\n\n"
            "6 atoms\n9 bonds\n1 atom types\n3 bond types  # 1 single, 2 double, 3 aromatic\n\n"
            "-6.500000  6.500000 xlo xhi\n"
            "-5.000000  6.500000 ylo yhi\n"
            "-5.500000 17.500000 zlo zhi\n\n"
            "Masses\n\n1 12.011\n\n"
            "Atoms # full\n\n"
            "1 1 1 0 -1.500000  0.000000  0.000000\n"
            "2 1 1 0  1.500000  0.000000  0.250000\n"
            "3 1 1 0  1.500000  1.500000 -0.500000\n"
            "4 1 1 0  0.000000  1.500000  0.125000\n"
            "5 1 1 0  0.000000  0.750000  0.000000\n"
            "6 1 1 0  0.000000  0.750000 12.500000\n" +
                kStarLammpsBonds);
}

TEST(LammpsWriter, BondStyleWithTwoLayersAndAnotherMargin) {
  ExportOptions options;
  options.lammps_full = false;
  options.lammps_margin = 0.25;
  EXPECT_EQ(ComposeLammps(TwoLayerStar(), kStarOrders, kStarTitle, options),
            "SQ6 c=2 n=3 layers=1 torus_radius=3 tube_radius=1\n\n"
            "6 atoms\n9 bonds\n1 atom types\n3 bond types  # 1 single, 2 double, 3 aromatic\n\n"
            "-1.750000  1.750000 xlo xhi\n"
            "-0.250000  1.750000 ylo yhi\n"
            "-0.750000 12.750000 zlo zhi\n\n"
            "Masses\n\n1 12.011\n\n"
            "Atoms # bond\n\n"
            "1 1 1 -1.500000  0.000000  0.000000\n"
            "2 1 1  1.500000  0.000000  0.250000\n"
            "3 1 1  1.500000  1.500000 -0.500000\n"
            "4 2 1  0.000000  1.500000  0.125000\n"
            "5 2 1  0.000000  0.750000  0.000000\n"
            "6 2 1  0.000000  0.750000 12.500000\n" +
                kStarLammpsBonds);
}

TEST(LammpsWriter, BondTypesAreTheOrdersPresent) {
  struct Case {
    unsigned char first, rest;
    std::string types_line;
    std::string first_type, rest_type;
  };
  // Types are numbered from 1 without gaps over the orders that occur, in the sequence single,
  // double, aromatic and not by first appearance. So in the last case the first bond, a double
  // one, gets type 2, while in the third the same double bond gets type 1 because no single bond
  // is there.
  const std::vector<Case> cases = {
      {kAromatic, kAromatic, "1 bond types  # 1 aromatic", "1", "1"},
      {kSingle, kSingle, "1 bond types  # 1 single", "1", "1"},
      {kDouble, kAromatic, "2 bond types  # 1 double, 2 aromatic", "1", "2"},
      {kDouble, kSingle, "2 bond types  # 1 single, 2 double", "2", "1"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.types_line);
    // Star() has nine bonds and so needs nine orders. The first two bond lines are enough to see
    // both types, since bond 1 has the first order and bond 2 has the other.
    BondOrders orders(9, t.rest);
    orders[0] = t.first;
    const std::string text = ComposeLammps(Star(), orders, kStarTitle, ExportOptions{});
    EXPECT_NE(text.find("\n" + t.types_line + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nBonds\n\n1 " + t.first_type + " 1 2\n2 " + t.rest_type + " 1 4\n"),
              std::string::npos);
  }
}

// What a shell command prints on standard output; none when it fails.
std::optional<std::string> CommandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  // The output is read to its end before pclose, so the command is not cut off or left waiting on
  // a full pipe.
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  // A status other than 0 covers a failed exit, death by a signal and an error of pclose itself.
  // What was read until then is dropped, so a caller cannot take part of an answer for the whole.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

// "<title> <atoms> [<bonds>]" as Open Babel prints it: the numbers at the end.
std::vector<int> TrailingNumbers(const std::string& text, std::size_t count) {
  // Only the first line counts. The title may be several words, so the numbers are found from the
  // end: "H681c6 c=6 48 72" with a count of 2 starts at word 2 and gives 48 and 72. With fewer
  // words than asked for, it starts at the first, and std::stoi throws if a word is no number.
  std::istringstream words(text.substr(0, text.find('\n')));
  std::vector<std::string> all;
  for (std::string word; words >> word;) all.push_back(word);
  std::vector<int> numbers;
  for (std::size_t k = all.size() >= count ? all.size() - count : 0; k < all.size(); ++k)
    numbers.push_back(std::stoi(all[k]));
  return numbers;
}

using BondMap = std::map<std::pair<int, int>, int>;  // 1-based atoms, lower first → order code

// The counts are given by hand and not taken from the graph, so an error in building it shows up
// too. Twice the bonds over the atoms is the mean number of neighbours: 2 * 72 / 48 = 3 for the
// first product and 2 * 480 / 192 = 5 for the second.
struct Product {
  std::string name;
  int c, n, layers;
  std::size_t atoms, bonds;  // what the lattice has
};

class ExportReadBack : public testing::TempFolderTest {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and
    // another program can read the whole file once the path is returned. A second call with the
    // same name overwrites the first file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(ExportReadBack, OpenBabelAndLammpsReadTheProducts) {
  const std::vector<Product> products = {
      {"H681c6.hin", 6, 8, 1, 48, 72},
      {"H8122.hin", 8, 12, 2, 192, 480},  // five bonds at every atom: CONECT goes on to a second line
      {"TWHH2S8122c6.hin", 8, 12, 2, 192, 384},
      {"TUH812.hin", 8, 12, 1, 96, 140},
  };
  for (const Product& product : products) {
    SCOPED_TRACE(product.name);
    // The product is looked up by its file name among the products of these sizes, and there is no
    // graph if none has that name.
    const std::optional<MolecularGraph> graph =
        BuildPreview(testing::EveryProductParams(product.c, product.n, product.layers, 2),
                     testing::EveryProductSelection(), product.name);
    ASSERT_TRUE(graph.has_value());
    ASSERT_EQ(graph->atoms.size(), product.atoms);

    // The distinct pairs of the table, counted here on their own.
    std::set<std::pair<int, int>> pairs;
    // Putting the lower atom first makes 0-1 and 1-0 the same pair, and the set keeps one of them.
    // This does not go through SimpleAdjacency, whose result is held against the same count below.
    for (const auto& [a, b] : graph->bonds)
      if (a != b) pairs.emplace(std::min(a, b) + 1, std::max(a, b) + 1);
    ASSERT_EQ(pairs.size(), product.bonds);

    // The orders in SimpleAdjacency order: as the file says, or a double bond wherever neither atom has one
    // yet, so that both orders occur.
    for (const bool with_doubles : {false, true}) {
      SCOPED_TRACE(with_doubles ? "single and double bonds" : "as the file says");
      const Adjacency adjacency = SimpleAdjacency(*graph);
      BondOrders orders;
      BondMap expected;
      std::vector<bool> has_double(graph->atoms.size(), false);
      for (std::uint32_t v = 0; v < adjacency.Atoms(); ++v) {
        // The neighbours of v are the targets from offsets[v] up to, but not including, offsets[v
        // + 1]. Each bond stands there twice, once at either end, and skipping w < v keeps it at
        // its lower atom. The orders are thus appended in the sequence in which the writers read
        // them.
        for (std::uint32_t p = adjacency.offsets[v]; p < adjacency.offsets[v + 1]; ++p) {
          const std::uint32_t w = adjacency.targets[p];
          if (w < v) continue;
          unsigned char order = graph->aromatic ? kAromatic : kSingle;
          if (with_doubles) {
            // The first bond becomes double, as no atom has one yet, and the other bonds of its
            // two atoms then become single. No atom ends up with two double bonds.
            order = has_double[v] || has_double[w] ? kSingle : kDouble;
            if (order == kDouble) has_double[v] = has_double[w] = true;
          }
          orders.push_back(order);
          expected[{static_cast<int>(v) + 1, static_cast<int>(w) + 1}] = order;
        }
      }
      ASSERT_EQ(expected.size(), product.bonds);
      // The last four characters are the ".hin" that each name in the table ends with.
      const std::string base = product.name.substr(0, product.name.size() - 4);
      const ExportTitle title{base, "c=" + std::to_string(product.c)};

      const std::string lammps = ComposeLammps(*graph, orders, title, ExportOptions{});
      {
        // The LAMMPS data read here: counts, box, atoms with their layer, bonds with their types.
        std::istringstream in(lammps);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, title.name + " " + title.values);
        std::size_t atoms = 0, bonds = 0;
        std::map<int, int> type_order;  // LAMMPS bond type → order code
        // Empty while the header is being read; after that, the heading last met decides how a
        // line is taken. Lines under "Masses" are passed over.
        std::string section;
        std::vector<int> layer_of;
        BondMap read;
        std::array<double, 6> box{};
        while (std::getline(in, line)) {
          if (line.empty()) continue;
          std::istringstream words(line);
          if (line == "Masses" || line == "Atoms # full" || line == "Bonds") {
            section = line;
            continue;
          }
          if (section.empty()) {
            // "N atoms", "M bonds", "K bond types  # 1 single, 2 double", "lo hi xlo xhi"
            double first = 0;
            std::string second, third;
            words >> first >> second;
            if (second == "atoms") atoms = static_cast<std::size_t>(first);
            if (second == "bonds") bonds = static_cast<std::size_t>(first);
            // For "2 bond types  # 1 single, 2 double" the "#" is read into hash, then number and
            // word are read in pairs until the line ends. The comma is taken off "single," before
            // the comparison, since otherwise it would fall through to aromatic.
            if (second == "bond" && words >> third && third == "types") {
              std::string hash, kind;
              int number = 0;
              words >> hash;
              while (words >> number >> kind) {
                if (kind.back() == ',') kind.pop_back();
                type_order[number] = kind == "single" ? kSingle : kind == "double" ? kDouble : kAromatic;
              }
            }
            // A second word made of digits, signs and points marks a line of the box. The first
            // letter of the third word gives the axis: "zlo" gives d = 2, so its bounds go to
            // box[4] and box[5].
            if (second.find_first_not_of("-.0123456789") == std::string::npos && words >> third) {
              const std::size_t d = static_cast<std::size_t>(third[0] - 'x');
              box[2 * d] = first;
              box[2 * d + 1] = std::stod(second);
            }
          } else if (section == "Atoms # full") {
            int id = 0, mol = 0, type = 0;
            double q = 1, x = 0, y = 0, z = 0;
            words >> id >> mol >> type >> q >> x >> y >> z;
            // Atoms must be numbered 1, 2, 3 and so on in file order, because the bonds refer to
            // them by number and layer_of is indexed by position.
            EXPECT_EQ(id, static_cast<int>(layer_of.size()) + 1);
            EXPECT_EQ(type, 1);
            EXPECT_EQ(q, 0);
            const std::array<double, 3> xyz = {x, y, z};
            for (std::size_t d = 0; d < 3; ++d) {
              // Coordinates and bounds are each rounded to six decimals, which can take up to
              // 0.000001 off their distance.
              EXPECT_GE(xyz[d] - box[2 * d], 5 - 1e-6);
              EXPECT_GE(box[2 * d + 1] - xyz[d], 5 - 1e-6);
            }
            layer_of.push_back(mol);
          } else if (section == "Bonds") {
            int id = 0, type = 0, a = 0, b = 0;
            words >> id >> type >> a >> b;
            // The number is held against the pairs stored so far, so a bond written twice is
            // noticed: it adds no entry, and the number on the next line is then one too high.
            EXPECT_EQ(id, static_cast<int>(read.size()) + 1);
            // Checked before the lookup, because operator[] would quietly add an unknown type with
            // order 0.
            ASSERT_EQ(type_order.count(type), 1u);
            read[{std::min(a, b), std::max(a, b)}] = type_order[type];
          }
        }
        EXPECT_EQ(atoms, product.atoms);
        EXPECT_EQ(bonds, product.bonds);
        ASSERT_EQ(layer_of.size(), product.atoms);
        for (std::size_t k = 0; k < layer_of.size(); ++k)
          ASSERT_EQ(layer_of[k], product.layers == 2 && k >= product.atoms / 2 ? 2 : 1) << k;
        EXPECT_EQ(read, expected);
        // The margin is 5 on every side: some atom touches each face of the box less 5.
        for (std::size_t d = 0; d < 3; ++d) {
          double lo = 1e300, hi = -1e300;
          for (const Point3D& p : graph->atoms) {
            const double v = d == 0 ? p.x : d == 1 ? p.y : p.z;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
          EXPECT_NEAR(box[2 * d], lo - 5, 1e-6);
          EXPECT_NEAR(box[2 * d + 1], hi + 5, 1e-6);
        }
      }

      // This skips the rest of this pass only. The LAMMPS checks above need no other program and
      // run on any machine.
      if (!testing::OpenBabelInstalled()) continue;
      // CML is read with both sets of orders; XYZ and PDB, which have none, once.
      if (!with_doubles) {
        // An XYZ file has no bonds, and those Open Babel finds come from distances, so only the
        // atoms and the title are compared.
        const std::filesystem::path xyz = Write(base + ".xyz", ComposeXyz(*graph, title, ExportOptions{}));
        const std::optional<std::string> xyz_read =
            CommandOutput("/usr/bin/obabel -ixyz '" + xyz.string() + "' -otxt --append atoms 2>/dev/null");
        ASSERT_TRUE(xyz_read.has_value());
        EXPECT_EQ(TrailingNumbers(*xyz_read, 1), std::vector<int>{static_cast<int>(product.atoms)});
        EXPECT_EQ(xyz_read->rfind(title.name + " " + title.values, 0), 0u) << *xyz_read;

        // PDB: with Open Babel's distance bonding off (-ab), the bonds are those of CONECT.
        const std::string pdb_text = ComposePdb(*graph, orders, title);
        const std::filesystem::path pdb = Write(base + ".pdb", pdb_text);
        const std::optional<std::string> pdb_read = CommandOutput(
            "/usr/bin/obabel -ipdb '" + pdb.string() + "' -ab -otxt --append 'atoms bonds' 2>/dev/null");
        ASSERT_TRUE(pdb_read.has_value());
        // The first atom of the second grid row, and of the second layer.
        const char* residue_name = graph->surface.kind == Surface::Kind::Tube ? "TUB" : "TOR";
        // Atoms are stored row by row, so index columns is the first atom of row 2: serial columns
        // + 1, name C1, residue 2. The second layer starts halfway through the atoms and begins
        // again at residue 1, in chain B.
        const std::size_t row = graph->surface.columns;
        const Point3D& p = graph->atoms[row];
        EXPECT_NE(
            pdb_text.find(Hetatm(static_cast<int>(row) + 1, " C1", 'A', 2, p.x, p.y, p.z, residue_name)),
            std::string::npos);
        if (product.layers == 2) {
          const std::size_t first = product.atoms / 2;
          const Point3D& q = graph->atoms[first];
          EXPECT_NE(
              pdb_text.find(Hetatm(static_cast<int>(first) + 1, " C1", 'B', 1, q.x, q.y, q.z, residue_name)),
              std::string::npos);
        }
        EXPECT_EQ(TrailingNumbers(*pdb_read, 2),
                  (std::vector<int>{static_cast<int>(product.atoms), static_cast<int>(product.bonds)}));
      }

      // CML: Open Babel writes back the bonds it read, with their orders.
      const std::filesystem::path cml = Write(base + ".cml", ComposeCml(*graph, orders, title));
      const std::optional<std::string> cml_read =
          CommandOutput("/usr/bin/obabel -icml '" + cml.string() + "' -ocml 2>/dev/null");
      ASSERT_TRUE(cml_read.has_value());
      // Open Babel writes the title it read as the molecule's id.
      EXPECT_NE(cml_read->find("<molecule id=\"" + base + "\""), std::string::npos);
      int cml_atoms = 0;
      // The blank and "id=" keep <atomArray> out of the count.
      for (std::size_t at = 0; (at = cml_read->find("<atom id=", at)) != std::string::npos; ++at) ++cml_atoms;
      EXPECT_EQ(cml_atoms, static_cast<int>(product.atoms));
      BondMap read;
      const std::string prefix = "<bond atomRefs2=\"a";
      for (std::size_t at = 0; (at = cml_read->find(prefix, at)) != std::string::npos; ++at) {
        int a = 0, b = 0;
        char code[8] = {};
        // The prefix ends after the first atom's "a", so what is scanned looks like 1 a2"
        // order="2". All three parts must be found, and the order is cut at seven characters to
        // leave room for the null in code.
        ASSERT_EQ(
            std::sscanf(cml_read->c_str() + at + prefix.size(), "%d a%d\" order=\"%7[^\"]", &a, &b, code), 3);
        // An order other than A is compared as a number, which relies on kSingle being 1 and
        // kDouble being 2.
        read[{std::min(a, b), std::max(a, b)}] = std::string(code) == "A" ? kAromatic : std::stoi(code);
      }
      EXPECT_EQ(read, expected);
    }
  }
}

}  // namespace
}  // namespace quarnel

namespace quarnel {
namespace {

// How often `needle` stands in `text`.
std::size_t Occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  // The search goes on one character after each match, so overlapping matches would count
  // separately.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// The largest product, the two-layer hexagonal H torus c = 180, n = 182 (65,520 atoms, 131,040 bonds), in
// every format: each file holds every atom and every bond.
TEST(LargestProduct, EveryFormatHoldsEveryAtomAndBond) {
  GenParams params = testing::EveryProductParams(180, 182, 2, 0);
  Selection selection;
  selection.torus[kTorusH] = true;
  selection.tiling[kTilingC6] = true;
  const std::optional<MolecularGraph> graph = BuildPreview(params, selection, "H1801822c6.hin");
  ASSERT_TRUE(graph.has_value());
  // 180 * 182 = 32760 atoms in a layer, just under the limit of 32767 on c*n, and twice that in
  // two layers. With four neighbours to an atom on average, the bonds are 65520 * 4 / 2 = 131040.
  ASSERT_EQ(graph->atoms.size(), 65520u);
  const Adjacency adjacency = SimpleAdjacency(*graph);
  ASSERT_EQ(adjacency.Bonds(), 131040u);
  const BondOrders orders(adjacency.Bonds(), kSingle);
  const ExportTitle title{"H1801822c6", "c=180 n=182 layers=2 torus_radius=3 tube_radius=1"};
  const ExportOptions options;

  const std::string xyz = ComposeExport(Format::Xyz, *graph, orders, title, options);
  EXPECT_EQ(xyz.substr(0, xyz.find('\n')), "65520");
  // The line break before each C also holds for the first atom, which follows the comment line.
  EXPECT_EQ(Occurrences(xyz, "\nC "), 65520u);

  const std::string pdb = ComposeExport(Format::Pdb, *graph, orders, title, options);
  EXPECT_EQ(Occurrences(pdb, "\nHETATM"), 65520u);
  // Every atom lists its neighbours: every bond twice, in fields of five characters after "CONECT" and
  // the atom's own number.
  std::size_t listed = 0;
  // Atom numbers here reach five digits and fill their fields, so neighbours can stand without a
  // blank between them and cannot be counted as words. The width tells instead: a line with four
  // neighbours is 6 + 5 + 4 * 5 = 31 characters, and (31 - 11) / 5 = 4. Trailing blanks are left
  // out of the length first.
  std::istringstream lines(pdb);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("CONECT", 0) == 0) listed += (line.find_last_not_of(' ') + 1 - 11) / 5;
  EXPECT_EQ(listed, 2u * 131040u);

  // The blank after the tag name keeps <atomArray> and <bondArray> out of the counts.
  const std::string cml = ComposeExport(Format::Cml, *graph, orders, title, options);
  EXPECT_EQ(Occurrences(cml, "<atom "), 65520u);
  EXPECT_EQ(Occurrences(cml, "<bond "), 131040u);

  const std::string lammps = ComposeExport(Format::Lmpdat, *graph, orders, title, options);
  // The line break in front ties the match to the start of a line, so a longer number ending in
  // the same digits would not pass.
  EXPECT_NE(lammps.find("\n65520 atoms\n"), std::string::npos);
  EXPECT_NE(lammps.find("\n131040 bonds\n"), std::string::npos);

  const std::string mol2 = ComposeExport(Format::Mol2, *graph, orders, title, options);
  EXPECT_NE(mol2.find("\n65520 131040 1"), std::string::npos);
  EXPECT_EQ(Occurrences(mol2, " C.3 "), 65520u);

  const std::string sdf = ComposeExport(Format::Sdf, *graph, orders, title, options);
  // The counts stand on a V30 line because the older form of the format has only three digits for
  // each.
  EXPECT_NE(sdf.find("M  V30 COUNTS 65520 131040 "), std::string::npos);
  // An atom line, a bond line each, and BEGIN CTAB, COUNTS, BEGIN ATOM, END ATOM, BEGIN BOND, END BOND and
  // END CTAB: no line is long enough to need continuing.
  EXPECT_EQ(Occurrences(sdf, "\nM  V30 "), 65520u + 131040u + 7u);
}

}  // namespace
}  // namespace quarnel
