/*
 * Checks the text that the HIN writer produces, from single formatted numbers up to whole files on
 * disk. Small layers and bond tables are built by hand and passed to the compose functions, and
 * the result is compared character for character with a fixed header, the expected atom lines and
 * the closing line. The file tests go through a temporary folder and also watch the progress calls
 * made while writing. The layers count atoms from 1, as the bond pairs do.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>

#include "output/Hin.h"
#include "support/Files.h"
#include "support/LatticeTestUtil.h"
#include "support/RecordingSink.h"

namespace quarnel {
namespace {

using testing::RecordingSink;

// Holds only for the radius texts "3" and "1", so a test that compares against it must pass
// HinHeader{"3", "1"}, as OneLayer does.
const char* const kHeader =
    "; Torus Radius: 3\r\n; Tube Radius: 1\r\nforcefield mm+\r\nsys 0\r\n"
    "view 40 0.24357 55 15 -0.826083 -0.3569493 -0.4360894 0.1535248 0.6020158 -0.783586 0.5422334 "
    "-0.7142577 -0.4425144 0.88056 0.23214 -54.977\r\nseed -1109\r\nmol 1\r\n";

// Slot 0 stays unused because atoms count from 1: atoms[0] lands in Points[1]. A list shorter than
// c * n leaves the remaining atoms at their default position, so a test need only give the
// coordinates it looks at.
AtomPositions Layer(std::uint16_t c, std::uint16_t n, std::vector<Point3D> atoms) {
  AtomPositions t;
  t.c = c;
  t.n = n;
  t.Points.resize(static_cast<std::size_t>(n) * c + 2);
  for (std::size_t k = 0; k < atoms.size(); ++k) t.Points[k + 1] = atoms[k];
  return t;
}

// A table of those bonds, with one more entry beyond Count that the writer must never read.
BondTable Bonds(const testing::Pairs& list) {
  BondTable t = testing::Table(list);
  t.Items.push_back({99, 99});
  return t;
}

std::string OneLayer(const AtomPositions& layer, const BondTable& bonds, BondKind kind) {
  NullProgressSink quiet;
  return ComposeHinOneLayer(layer, bonds, kind, HinHeader{"3", "1"}, quiet);
}

TEST(WordToText, PlainDecimalDigits) {
  EXPECT_EQ(WordToText(0), "0");
  EXPECT_EQ(WordToText(7), "7");
  EXPECT_EQ(WordToText(65535), "65535");
}

// Nine is a minimum width, so -12.25 takes ten characters and nothing is cut off. The sign
// survives rounding to zero, as -1e-12 shows. Neither 0.0000005 nor 0.0000015 has an exact binary
// form: the stored value of the first lies just below the half and gives 0, that of the second
// just above and gives 0.000002.
TEST(CoordToText, SixDecimalsRightAlignedInNine) {
  const std::pair<double, const char*> cases[] = {
      {3, " 3.000000"},
      {0.5, " 0.500000"},
      {-0.5, "-0.500000"},
      {12.25, "12.250000"},
      {-12.25, "-12.250000"},
      {123.5, "123.500000"},
      {0, " 0.000000"},
      {-0.0, "-0.000000"},
      {-1e-12, "-0.000000"},
      {1e-12, " 0.000000"},
      {3.4641016151377544, " 3.464102"},
      {0.0000005, " 0.000000"},
      {0.0000015, " 0.000002"},
      {-1234567.125, "-1234567.125000"},
      {9.9999996, "10.000000"},
      {-9.9999996, "-10.000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(CoordToText(value), text) << value;
}

// What the text must be: the exact binary value rounded to six decimals, ties to even, padded to nine.
std::string Reference(double value) {
  // 1e300 needs 301 digits before the point, plus the point, six decimals and perhaps a sign, so
  // 400 bytes suffice. to_chars writes no terminating zero, hence the string built up to r.ptr.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  std::string text(buf, r.ptr);
  return text.size() < 9 ? std::string(9 - text.size(), ' ') + text : text;
}

TEST(CoordToText, RoundsTheExactValueEvenNextToTies) {
  // The fractions over 128 are exact ties: 1/128 = 0.0078125 goes down to the even 0.007812, while
  // 3/128 = 0.0234375 goes up to 0.023438.
  std::vector<double> values = {
      1.0 / 128,         3.0 / 128, -5.0 / 128, 1.0 / 1024, 0.0000025, 2.0000005,
      999999999.9999995, 1e9,       -1e12,      1e300,      5e-324,    0x1.fffffffffffffp+29};
  // Values next to every kind of tie, a few units in the last place away on either side.
  for (double tie : {0.0078125, 1.0000005, 12.3456785, 4.0000015, 123456.0000005}) {
    double v = tie;
    // Six steps towards zero, then twelve values upwards: six below the starting double, that
    // double itself and five above it.
    for (int k = 0; k < 6; ++k) v = std::nextafter(v, 0.0);
    for (int k = 0; k < 12; ++k, v = std::nextafter(v, 1e300)) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // And a spread of coordinates as the lattices make them.
  std::uint64_t x = 88172645463325252ull;
  // The fixed seed gives the same values on every run. Shifting by 11 leaves 53 bits, which a
  // double holds exactly, so unit lies in [0, 1); the powers of ten run from -3 to 8.
  for (int k = 0; k < 20000; ++k) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const double unit = static_cast<double>(x >> 11) / 9007199254740992.0;
    values.push_back((unit - 0.5) * std::pow(10.0, k % 12 - 3));
  }
  for (double v : values) ASSERT_EQ(CoordToText(v), Reference(v)) << std::hexfloat << v;
}

TEST(CoordToText, IgnoresTheUsersLocale) {
  // The German locale writes a decimal comma. setlocale returns null if it is not installed, and
  // C.UTF-8 is tried instead.
  const char* de = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (de == nullptr) de = std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(CoordToText(-1.5), "-1.500000");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(HinWriter, AtomLinesOfTheWorkedExamples) {
  // Atom 1 at (4,0,0) bonded singly to 2, 5 and 17.
  AtomPositions layer = Layer(1, 17, {{4, 0, 0}, {1, 1, 1}, {}, {}, {2, 2, 2}});
  // Atom 1 stands second in {5, 1} and must still list 5 as its partner; partners appear in table
  // order.
  BondTable bonds = Bonds({{1, 2}, {5, 1}, {1, 17}});
  const std::string text = OneLayer(layer, bonds, kSingleBonds);
  EXPECT_THAT(
      text, ::testing::HasSubstr("\r\natom 1 - C CA - 0  4.000000  0.000000  0.000000  3 2 s 5 s 17 s \r\n"));
  // Atom 7 at (-1.5, 12.25, 0), aromatic, bonded to 6 and 8.
  AtomPositions seven = Layer(1, 8, {{}, {}, {}, {}, {}, {}, {-1.5, 12.25, 0}});
  const std::string aromatic = OneLayer(seven, Bonds({{6, 7}, {7, 8}}), kAromaticBonds);
  EXPECT_THAT(aromatic,
              ::testing::HasSubstr("\r\natom 7 - C CA - 0 -1.500000 12.250000  0.000000  2 6 a 8 a \r\n"));
}

TEST(HinWriter, GapsDuplicatesAndSelfBonds) {
  // The skipped atom 3 does not renumber the others: atom 4 keeps its number.
  AtomPositions layer = Layer(1, 4, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  // Atom 3 has no bond; (1,2) twice; (4,4) is written once; (2,1) counts for both.
  BondTable bonds = Bonds({{1, 2}, {4, 4}, {1, 2}, {2, 1}});
  const std::string expected = std::string(kHeader) +
                               "atom 1 - C CA - 0  1.000000  0.000000  0.000000  3 2 s 2 s 2 s \r\n"
                               "atom 2 - C CA - 0  2.000000  0.000000  0.000000  3 1 s 1 s 1 s \r\n"
                               "atom 4 - C CA - 0  4.000000  0.000000  0.000000  1 4 s \r\n"
                               "endmol 1\r\n";
  EXPECT_EQ(OneLayer(layer, bonds, kSingleBonds), expected);
}

TEST(HinWriter, EmptyTableOrNoAtomsGiveHeaderAndEnd) {
  const std::string expected = std::string(kHeader) + "endmol 1\r\n";
  EXPECT_EQ(OneLayer(Layer(2, 2, {}), BondTable{}, kSingleBonds), expected);
  // Without atoms the bond (1,2) has no line to appear on, so a filled table changes nothing.
  EXPECT_EQ(OneLayer(Layer(0, 5, {}), Bonds({{1, 2}}), kSingleBonds), expected);
  EXPECT_EQ(OneLayer(Layer(5, 0, {}), Bonds({{1, 2}}), kAromaticBonds), expected);
}

TEST(HinWriter, HeaderShowsTheRadiusTextsAsTyped) {
  NullProgressSink quiet;
  const std::string text =
      ComposeHinOneLayer(Layer(0, 0, {}), BondTable{}, kSingleBonds, HinHeader{"3a", " $10"}, quiet);
  // The two lines take 20 and 21 characters with their line ends, 41 together.
  EXPECT_EQ(text.substr(0, 41), "; Torus Radius: 3a\r\n; Tube Radius:  $10\r\n");
}

TEST(HinWriter, TwoLayersJoinEachAtomToItsPartner) {
  // Two layers of a 2 x 2 lattice (N1 = 4) with the same table.
  AtomPositions outer = Layer(2, 2, {{4, 0, 0}, {-4, 0, 0}, {2, 0, 0}, {-2, 0, 0}});
  // Inner atoms are numbered on from N1, so inner atom 3 becomes 7: its bonds to 4 and 1 turn into
  // 8 and 5, and its outer partner 3 comes last.
  AtomPositions inner = Layer(2, 2, {{3.5, 0, 0}, {-3.5, 0, 0}, {2.5, 0, 0}, {-2.5, 0, 0}});
  BondTable bonds = Bonds({{1, 2}, {3, 4}, {1, 3}});
  NullProgressSink quiet;
  const std::string expected = std::string(kHeader) +
                               "atom 1 - C CT - 0  4.000000  0.000000  0.000000  3 2 s 3 s 5 s \r\n"
                               "atom 2 - C CT - 0 -4.000000  0.000000  0.000000  2 1 s 6 s \r\n"
                               "atom 3 - C CT - 0  2.000000  0.000000  0.000000  3 4 s 1 s 7 s \r\n"
                               "atom 4 - C CT - 0 -2.000000  0.000000  0.000000  2 3 s 8 s \r\n"
                               "atom 5 - C CT - 0  3.500000  0.000000  0.000000  3 6 s 7 s 1 s \r\n"
                               "atom 6 - C CT - 0 -3.500000  0.000000  0.000000  2 5 s 2 s \r\n"
                               "atom 7 - C CT - 0  2.500000  0.000000  0.000000  3 8 s 5 s 3 s \r\n"
                               "atom 8 - C CT - 0 -2.500000  0.000000  0.000000  2 7 s 4 s \r\n"
                               "endmol 1\r\n";
  EXPECT_EQ(ComposeHinTwoLayers(outer, bonds, inner, bonds, HinHeader{"3", "1"}, quiet), expected);
}

using HinFile = testing::TempFolderTest;

// The stored file was made for this 2 x 4 torus and these radius texts, so changing either means
// changing it too.
TEST_F(HinFile, WholeSquareTorusFileMatchesTheHandWrittenOne) {
  NullProgressSink quiet;
  const testing::PlainTorus torus(2, 4);
  const std::string path = (dir / "H241.hin").string();
  WriteHinOneLayer(path, torus.points, torus.bonds, kSingleBonds, HinHeader{"3", "1"}, quiet);
  EXPECT_EQ(Read("H241.hin"), testing::ReadFile(std::string(QUARNEL_TEST_DATA) + "/H241.hin"));
}

TEST_F(HinFile, GaugeFollowsTheAtomsAndEndsIdle) {
  RecordingSink sink;
  AtomPositions layer = Layer(1, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const std::string path = (dir / "gauge.hin").string();
  WriteHinOneLayer(path, layer, Bonds({{1, 2}}), kSingleBonds, HinHeader{"3", "1"}, sink);
  // One step per atom, 1/3, 2/3 and 3/3 rounded, then back to 0. Atom 3 has no bond and still
  // counts.
  EXPECT_THAT(sink.Gauge(), ::testing::ElementsAre(33, 67, 100, 0));
  EXPECT_EQ(sink.calls.front(), "status Working ...");
  EXPECT_EQ(sink.status, "Idle ...");
}

}  // namespace
}  // namespace quarnel
