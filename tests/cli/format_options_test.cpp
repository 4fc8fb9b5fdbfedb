// quarnel-batch --format, --bonds, --bond-length and --lammps-margin: what they are read as, what they
// refuse, and the files the program then writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "cli/ProgramRun.h"
#include "support/Files.h"
#include "support/HinFile.h"

namespace quarnel {
namespace {

using ::testing::ElementsAre;
using testing::ReadAtoms;
using testing::RunProgram;

// Takes the words by value, so a test can write them as a braced list. They are the arguments
// alone, without a program name in front.
ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(FormatOptions, WithoutThemHinAloneAsEachFormatsReadersExpect) {
  const ParsedCommandLine p = Parse({"-c", "8"});
  ASSERT_EQ(p.status, 0);
  EXPECT_THAT(p.request.output.formats, ElementsAre(Format::Hin));
  // Without their options both of these test false, so an absent option can be told from one given
  // a value.
  EXPECT_FALSE(p.request.output.bonds);
  EXPECT_FALSE(p.request.output.bond_length);
  EXPECT_EQ(p.request.output.options.lammps_margin, 5.0);
}

TEST(FormatOptions, ValuesAreReadInOrderAndARepeatedFormatOnce) {
  // The second xyz is dropped and the first keeps its place, giving Xyz, Hin, Sdf. HIN and Kekule
  // show that upper and lower case are not told apart.
  const ParsedCommandLine p = Parse(
      {"--format", "xyz,HIN,sdf,xyz", "--bonds", "Kekule", "--bond-length", "1.42", "--lammps-margin", "0"});
  ASSERT_EQ(p.status, 0) << p.message;
  EXPECT_THAT(p.request.output.formats, ElementsAre(Format::Xyz, Format::Hin, Format::Sdf));
  EXPECT_EQ(p.request.output.bonds, BondStyle::Kekule);
  // The comparison is exact: the text must be read as the very double that the literal 1.42 stands
  // for.
  EXPECT_EQ(p.request.output.bond_length, 1.42);
  EXPECT_EQ(p.request.output.options.lammps_margin, 0.0);
  EXPECT_EQ(Parse({"--bonds", "aromatic"}).request.output.bonds, BondStyle::Aromatic);
  EXPECT_EQ(Parse({"--bond-length", "2e-1"}).request.output.bond_length, 0.2);
  // Both ends of the range are accepted, 0.001 here and 1e3 below; 0.000999 and 1000.001 are
  // refused in the next test.
  EXPECT_EQ(Parse({"--bond-length", "0.001"}).request.output.bond_length, 0.001);
  EXPECT_EQ(Parse({"--bond-length", "1e3"}).request.output.bond_length, 1000.0);
  // An empty command line already chooses the full style, so only "bond" changes this flag.
  EXPECT_TRUE(Parse({}).request.output.options.lammps_full);
  EXPECT_FALSE(Parse({"--lammps-style", "bond"}).request.output.options.lammps_full);
  EXPECT_TRUE(Parse({"--lammps-style", "Full"}).request.output.options.lammps_full);
}

TEST(FormatOptions, BadValuesAreNamedWithTheirOption) {
  const std::string formats = "; the formats are hin,xyz,pdb,mol2,cml,sdf,lmpdat";
  // Builds the whole message, with the refused text quoted back as it was typed.
  const auto kBondLengthRange = [](const std::string& text) {
    return "quarnel-batch: --bond-length \"" + text +
           "\": The bond length must be a decimal number of \u00c5 from 0.001 to 1000 !";
  };
  // The format list is split at commas and every piece must be a format: "xyz," ends in an empty
  // piece and "" is a single empty one, so both are refused with "" as the name at fault. The
  // message quotes the whole value first, then that piece.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "xyz,foo"}, "quarnel-batch: --format \"xyz,foo\": Not a format: \"foo\"" + formats},
      {{"--format", "xyz,"}, "quarnel-batch: --format \"xyz,\": Not a format: \"\"" + formats},
      {{"--format", ""}, "quarnel-batch: --format \"\": Not a format: \"\"" + formats},
      {{"--format", ".xyz"}, "quarnel-batch: --format \".xyz\": Not a format: \".xyz\"" + formats},
      {{"--bonds", "double"}, "quarnel-batch: --bonds \"double\": The bonds must be aromatic or kekule !"},
      // Only where six decimals still tell the atoms apart and every coordinate stays finite.
      {{"--bond-length", "0"}, kBondLengthRange("0")},
      {{"--bond-length", "-1.4"}, kBondLengthRange("-1.4")},
      {{"--bond-length", "1.4A"}, kBondLengthRange("1.4A")},
      {{"--bond-length", "inf"}, kBondLengthRange("inf")},
      {{"--bond-length", "nan"}, kBondLengthRange("nan")},
      {{"--bond-length", "1e308"}, kBondLengthRange("1e308")},
      {{"--bond-length", "1e-7"}, kBondLengthRange("1e-7")},
      {{"--bond-length", "0.000999"}, kBondLengthRange("0.000999")},
      {{"--bond-length", "1000.001"}, kBondLengthRange("1000.001")},
      {{"--lammps-style", "atomic"},
       "quarnel-batch: --lammps-style \"atomic\": The atom style must be full or bond !"},
      {{"--lammps-margin", "-0.5"},
       "quarnel-batch: --lammps-margin \"-0.5\": The margin must be a decimal number of \u00c5 not below 0 "
       "!"},
  };
  for (const auto& k : cases) {
    const ParsedCommandLine p = Parse(k.args);
    // Each case holds the option and then its value, so args[1] names the failing case.
    EXPECT_EQ(p.status, 2) << k.args[1];
    EXPECT_EQ(p.message, k.message);
  }
  // Here the option is the last word, so there is no value to quote and the message differs from
  // those above.
  EXPECT_THAT(Parse({"--format"}).message, ::testing::HasSubstr("--format needs a value"));
}

// Each run makes two products, the torus H8201 and its C6 tiling H8201c6; the tests add only the
// options they are about.
class FormatProgram : public testing::TempFolderTest {
 protected:
  testing::ProgramOutput Run(const std::string& args) {
    return RunProgram("-c 8 -n 20 --torus H --tiling C6 --dir " + dir.string() + " " + args);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The atoms of an XYZ file: its count line, its comment line, then "C x y z" per atom.
std::vector<Point3D> XyzAtoms(const std::string& text) {
  std::istringstream lines(text);
  std::size_t count = 0;
  lines >> count;
  std::string rest;
  // Reading the count stops before its line end, so the first getline only finishes that line and
  // the second takes the comment line.
  std::getline(lines, rest);
  std::getline(lines, rest);
  std::vector<Point3D> atoms;
  for (std::size_t k = 0; k < count; ++k) {
    std::string element;
    Point3D p;
    lines >> element >> p.x >> p.y >> p.z;
    EXPECT_EQ(element, "C");
    atoms.push_back(p);
  }
  // A failed read leaves the stream failed, so one check after the loop covers the count and every
  // atom.
  EXPECT_TRUE(lines) << "fewer atoms than the count line says";
  return atoms;
}

TEST_F(FormatProgram, EveryProductInEveryFormatChosenListedInOrder) {
  const testing::ProgramOutput run = Run("--format hin,xyz,mol2");
  ASSERT_EQ(run.status, 0) << run.out;
  std::string listed;
  // The listing goes product by product, each in all its formats in the order of --format, whereas
  // the names on disk are compared in alphabetical order, mol2 before xyz.
  for (const char* base : {"H8201", "H8201c6"})
    for (const char* suffix : {".hin", ".xyz", ".mol2"}) listed += Path(std::string(base) + suffix) + "\n";
  EXPECT_EQ(run.out, listed);
  EXPECT_EQ(FilesOnDisk(), (std::vector<std::string>{"H8201.hin", "H8201.mol2", "H8201.xyz", "H8201c6.hin",
                                                     "H8201c6.mol2", "H8201c6.xyz"}));
  // The XYZ file holds the HIN file's atoms, in its order.
  for (const char* base : {"H8201", "H8201c6"}) {
    SCOPED_TRACE(base);
    const auto hin = ReadAtoms(Read(std::string(base) + ".hin"));
    const std::vector<Point3D> xyz = XyzAtoms(Read(std::string(base) + ".xyz"));
    // Must stop the test on a mismatch, because the loop below indexes xyz by the atom numbers of
    // the HIN file.
    ASSERT_EQ(xyz.size(), hin.size());
    // HIN atoms are numbered from 1 and the vector from 0: atom 1 is compared with xyz[0].
    for (const auto& [number, atom] : hin) {
      EXPECT_NEAR(xyz[number - 1].x, atom.at.x, 1e-6);
      EXPECT_NEAR(xyz[number - 1].y, atom.at.y, 1e-6);
      EXPECT_NEAR(xyz[number - 1].z, atom.at.z, 1e-6);
    }
  }
}

// A torus too large for the columns of a PDB file: the file is named with the reason, the batch stops with
// status 1, and the files before it are written.
TEST_F(FormatProgram, ACoordinateBeyondThePdbColumnsIsRefusedByName) {
  // A PDB coordinate has eight characters with three decimals, while a value such as -5000.000
  // needs nine.
  const testing::ProgramOutput run = Run("--torus-radius 5000 --format hin,pdb");
  EXPECT_EQ(run.status, 1);
  // The exact text also shows that the batch went no further: H8201c6.hin is not listed.
  EXPECT_EQ(run.out, Path("H8201.hin") + "\nquarnel-batch: Cannot write file \"" + Path("H8201.pdb") +
                         "\": a coordinate does not fit the columns of a PDB file\n");
  EXPECT_TRUE(std::filesystem::exists(Path("H8201.hin")));
  EXPECT_FALSE(std::filesystem::exists(Path("H8201.pdb")));
}

TEST_F(FormatProgram, ThePlanListsTheHinFilesWhateverTheFormats) {
  // hin is left out of the formats on purpose: the plan still names the .hin files and neither
  // .xyz nor .sdf.
  const testing::ProgramOutput run = Run("--format xyz,sdf --plan");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, Path("H8201.hin") + "\n" + Path("H8201c6.hin") + "\n");
  EXPECT_TRUE(FilesOnDisk().empty());
}

TEST_F(FormatProgram, KekuleAndABondLengthInTheHinFile) {
  const testing::ProgramOutput run = Run("--quiet --bonds kekule --bond-length 1.42");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  const std::string text = Read("H8201c6.hin");
  const auto atoms = ReadAtoms(text);
  ASSERT_EQ(atoms.size(), 160u);
  double total = 0;
  int bonds = 0;
  for (const auto& [number, atom] : atoms) {
    // In a Kekule structure every atom has exactly one double bond, so the 160 atoms form 80
    // pairs.
    EXPECT_EQ(std::count(atom.kinds.begin(), atom.kinds.end(), 'd'), 1) << "atom " << number;
    for (const std::uint32_t other : atom.neighbours) {
      // A bond is listed at both of its atoms; counting it only from the lower number takes it
      // once.
      if (other < number) continue;
      const Point3D& p = atom.at;
      const Point3D& q = atoms.at(other).at;
      total += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
      ++bonds;
    }
  }
  // Three bonds at each of 160 atoms, each shared by two: 160 * 3 / 2 = 240.
  EXPECT_EQ(bonds, 240);
  // The length asked for is checked against the mean over all bonds, not against each bond.
  EXPECT_NEAR(total / bonds, 1.42, 1e-6);
  EXPECT_EQ(text.rfind("; Torus Radius: ", 0), 0u);
  // The line end belongs to the search: without it, a scaled radius that merely begins with 3
  // would match too.
  EXPECT_EQ(text.find("; Torus Radius: 3\r\n"), std::string::npos) << "the radius recorded is the scaled one";
}

TEST(FormatProgramUsage, TheUsageNamesTheNewOptionsAndEveryFormat) {
  const std::string usage = UsageText();
  for (const char* word : {"--format LIST", "hin,xyz,pdb,mol2,cml,sdf,lmpdat", "--bonds aromatic|kekule",
                           "--bond-length L", "--lammps-margin M"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace quarnel
