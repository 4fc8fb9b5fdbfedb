// The radius options of quarnel-batch in the files they write: a whole number, in any of its syntaxes, writes
// the bytes it always wrote, the header carrying the text as given; a decimal one puts the atoms on it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/ProgramRun.h"
#include "support/Files.h"

namespace quarnel {
namespace {

using testing::ProgramOutput;
using testing::RunProgram;

using RadiusOption = testing::TempFolderTest;

// A file of tests/data, written with the torus radius 3 and the tube radius 1.
std::string Fixture(const char* name) {
  return testing::ReadFile(std::string(QUARNEL_TEST_DATA) + "/" + name);
}

// The text with every `from` replaced by its `to`, one pair after the other.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& swaps) {
  for (const auto& [from, to] : swaps)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

struct Written {
  std::string args;   // the radius options, quoted for the shell
  std::string torus;  // the header texts they give
  std::string tube;
  std::vector<std::pair<std::string, std::string>> coordinates;  // from the fixture's to the radii's
};

// Runs a batch of H241.hin (c = 2, n = 4) or of TU42.hin (c = 4, n = 2) with those options and compares the
// whole file with the fixture, its header lines and coordinates replaced.
void ExpectFile(const std::filesystem::path& dir, const char* name, const std::string& sizes,
                const Written& w) {
  SCOPED_TRACE(std::string(name) + " " + w.args);
  const ProgramOutput r = RunProgram(sizes + " " + w.args + " --quiet --dir " + dir.string());
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::pair<std::string, std::string>> swaps = {
      {"; Torus Radius: 3\r\n", "; Torus Radius: " + w.torus + "\r\n"},
      {"; Tube Radius: 1\r\n", "; Tube Radius: " + w.tube + "\r\n"}};
  swaps.insert(swaps.end(), w.coordinates.begin(), w.coordinates.end());
  EXPECT_EQ(testing::ReadFile(dir / name), Replaced(Fixture(name), swaps));
}

TEST_F(RadiusOption, WholeNumbersInEverySyntaxWriteTheBytesOfBefore) {
  for (const char* torus : {"3", " 3", "+3", "$3", "x3", "X3", "0x3", "003"})
    ExpectFile(dir, "H241.hin", "-c 2 -n 4 --torus H",
               {std::string("--torus-radius '") + torus + "'", torus, "1", {}});
  for (const char* tube : {"1", "  1", "+1", "$1", "x1", "0x01"})
    ExpectFile(dir, "TU42.hin", "-c 4 -n 2 --torus H --tube",
               {std::string("--tube-radius '") + tube + "'", "3", tube, {}});
}

// On H241 the outer ring lies at the torus radius plus the tube radius (4 in the fixture), the inner one at
// the torus radius less the tube radius (2). The tube's rings have the tube radius (1) and lie the torus
// radius over n apart (1.5 for n = 2).
TEST_F(RadiusOption, ADecimalRadiusPutsTheAtomsOnIt) {
  ExpectFile(dir, "H241.hin", "-c 2 -n 4 --torus H",
             {"--torus-radius 2.5", "2.5", "1", {{"4.000000", "3.500000"}, {"2.000000", "1.500000"}}});
  ExpectFile(dir, "H241.hin", "-c 2 -n 4 --torus H",
             {"--torus-radius 2.5 --tube-radius .25",
              "2.5",
              ".25",
              {{"4.000000", "2.750000"}, {"2.000000", "2.250000"}}});
  ExpectFile(dir, "TU42.hin", "-c 4 -n 2 --torus H --tube",
             {"--torus-radius 2.5 --tube-radius 0.5",
              "2.5",
              "0.5",
              {{"1.000000", "0.500000"}, {"1.500000", "1.250000"}}});
}

}  // namespace
}  // namespace quarnel
