/*
 * Checks the command line at two levels. The first tests call ParseCommandLine in process and look
 * at the status, the message and the parsed request. The later ones start the built program
 * through a shell with RunProgram and compare its exit status and combined output. Those that
 * write files share the BatchProgram fixture, which makes a folder before each test and deletes it
 * afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "cli/Options.h"

namespace quarnel {
namespace {

using ::testing::HasSubstr;

ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// An empty argument list must still fill both halves of a radius, the number and the text it is
// shown as, so the two are checked together.
TEST(CommandLine, DefaultsAreTheMainWindowsInitialValues) {
  const ParsedCommandLine p = Parse({});
  ASSERT_EQ(p.status, 0);
  const GenParams& g = p.request.params;
  EXPECT_EQ(g.c, 0);
  EXPECT_EQ(g.n, 0);
  EXPECT_EQ(g.TorusRadius, 3);
  EXPECT_EQ(g.TorusRadiusText, "3");
  EXPECT_EQ(g.TubeRadius, 1);
  EXPECT_EQ(g.TubeRadiusText, "1");
  EXPECT_EQ(g.LayerNumber, 1);
  EXPECT_EQ(g.TwistedFaces, 0);
  EXPECT_FALSE(p.request.selection.tube || p.request.selection.indices);
  for (bool t : p.request.selection.torus) EXPECT_FALSE(t);
}

// Numbers may be written in several ways: "$10" and "0x5" are hexadecimal, giving 16 and 5, and
// the leading blank in " 20" is skipped. The request also keeps the text exactly as typed, so c is
// 16 while c_text stays "$10".
TEST(CommandLine, ValuesTicksAndFolder) {
  const ParsedCommandLine p = Parse({"-c",
                                     "$10",
                                     "-n",
                                     " 20",
                                     "--torus-radius",
                                     "0x5",
                                     "--tube-radius",
                                     "-2",
                                     "--layers",
                                     "2",
                                     "--twisted-faces",
                                     "3",
                                     "--torus",
                                     "H,rv",
                                     "--tiling",
                                     "all",
                                     "--twist",
                                     "HV,VV",
                                     "--tube",
                                     "--indices",
                                     "--dir",
                                     "out",
                                     "--quiet"});
  ASSERT_EQ(p.status, 0) << p.message;
  const BatchRequest& r = p.request;
  EXPECT_EQ(r.params.c, 16);
  EXPECT_EQ(r.c_text, "$10");
  EXPECT_EQ(r.params.n, 20);
  EXPECT_EQ(r.n_text, " 20");
  EXPECT_EQ(r.params.TorusRadius, 5);
  EXPECT_EQ(r.params.TorusRadiusText, "0x5");
  EXPECT_EQ(r.params.TubeRadius, -2);
  EXPECT_EQ(r.params.LayerNumber, 2);
  EXPECT_EQ(r.params.TwistedFaces, 3);
  // Neither band count was given, so both are derived from the sizes: 16 / 4 = 4 and 20 / 4 = 5.
  EXPECT_EQ(r.params.CDiv4, 4);
  EXPECT_EQ(r.params.NDiv4, 5);
  // List items set slots by position and ignore case: "H,rv" ticks slots 0 and 3. In the same way
  // "HV,VV" ticks slots 1 and 3 of the twisting array, and "all" ticks every tiling.
  EXPECT_EQ(r.selection.torus, (std::array<bool, 4>{true, false, false, true}));
  EXPECT_EQ(r.selection.tiling, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(r.selection.twisting, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_TRUE(r.selection.tube && r.selection.indices && r.quiet);
  EXPECT_EQ(r.dir, "out");
}

TEST(CommandLine, BandCounts) {
  ParsedCommandLine p = Parse({"-c", "10", "--c-div-4", "2", "-n", "-7"});
  ASSERT_EQ(p.status, 0);
  // 10 / 4 truncates to 2, so an explicit 2 is the largest count accepted for c = 10; equality
  // passes although the refusal message says "smaller than".
  EXPECT_EQ(p.request.params.CDiv4, 2);
  EXPECT_EQ(p.request.params.NDiv4, -1);  // truncated toward zero
}

// Each case stops with status 2 and one exact message. 2147483648 is one more than a 32-bit signed
// integer can hold, so it counts as no integer at all rather than as a layer number that is too
// large. With n = 7 the limit is 7 / 4 = 1, which is why 2 is refused.
TEST(CommandLine, BadValuesGetTheMainWindowsMessages) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"-c", ""}, "Must enter integer value !"},
      {{"-n", "3a"}, "Must enter integer value !"},
      {{"--torus-radius", "3a"}, "Must enter integer value !"},
      {{"--layers", "2147483648"}, "Must enter integer value !"},
      {{"--layers", "3"}, "Value must be smaller or equal to 2 !"},
      {{"-c", "10", "--c-div-4", "3"}, "Value must be smaller than c div 4 !"},
      {{"-n", "7", "--n-div-4", "2"}, "Value must be smaller than n div 4 !"},
  };
  for (const Case& k : cases) {
    const ParsedCommandLine p = ParseCommandLine(k.args);
    EXPECT_EQ(p.status, 2) << k.args[0];
    EXPECT_EQ(p.message, k.message) << k.args[0];
  }
}

// One bad item spoils a whole list, and an empty item counts as bad: both the empty "--twist"
// value and the trailing comma in "H," lead to the usage text. So does an option whose value is
// absent.
TEST(CommandLine, UnknownOptionsAndItemsGetTheUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"-c"}, {"--torus", "H,X"}, {"--tiling", "C9"}, {"--twist", ""}, {"--torus", "H,"}}) {
    const ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_EQ(p.status, 2) << args[0];
    EXPECT_THAT(p.message, HasSubstr("usage: quarnel-batch")) << args[0];
  }
}

// The two ends of the range are treated differently: values below 1 are silently raised to 1,
// whereas 3 is refused with a message in the cases above.
TEST(CommandLine, LayerBelowOneIsBroughtBackToOne) {
  EXPECT_EQ(Parse({"--layers", "0"}).request.params.LayerNumber, 1);
  EXPECT_EQ(Parse({"--layers", "-5"}).request.params.LayerNumber, 1);
}

struct Outcome {
  int status;
  std::string out;
};

// Runs the quarnel-batch program with standard error joined to standard output.
Outcome RunProgram(const std::string& args) {
  // The arguments go to the shell unquoted, so a caller can use shell quoting, as in '$6', but a
  // folder path passed this way must not contain blanks or shell characters.
  const std::string cmd = std::string(QUARNEL_BATCH_EXE) + " " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  // pclose waits for the program and returns its raw wait status, which has to be unpacked. A
  // program ended by a signal has no exit code and is reported as -1, which matches none of the
  // expected statuses.
  const int raw = ::pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

class BatchProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    // Clearing the folder first removes leftovers of an earlier process that had the same id.
    dir = std::filesystem::path(::testing::TempDir()) / ("cli_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(BatchProgram, ListsTheFilesItWrites) {
  const Outcome r = RunProgram("-c 4 -n 6 --torus H,V --dir " + dir.string());
  EXPECT_EQ(r.status, 0);
  // A name is built from the letter, c, n and the layer number, so H, 4, 6 and the default single
  // layer give H461.hin. The paths are printed one per line, H before V.
  EXPECT_EQ(r.out, (dir / "H461.hin").string() + "\n" + (dir / "V461.hin").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "H461.hin"));
  const Outcome quiet = RunProgram("-c 4 -n 6 --torus H --quiet --dir " + dir.string());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

// Status 2 means the command line was refused, and status 1 that the batch itself failed. Errors
// can be matched in the output because RunProgram joins the two streams.
TEST_F(BatchProgram, ExitStatusTellsHowTheBatchEnded) {
  const Outcome bad = RunProgram("-c 3a --torus H --dir " + dir.string());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "Must enter integer value !\n");
  const Outcome usage = RunProgram("--frobnicate");
  EXPECT_EQ(usage.status, 2);
  EXPECT_THAT(usage.out, HasSubstr("unknown option --frobnicate"));
  // 181 * 182 = 32942 is just over the limit of 32767, while 181 * 181 = 32761 would still fit.
  const Outcome large = RunProgram("-c 181 -n 182 --torus H --dir " + dir.string());
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.out, "Lattice too large: c*n must not exceed 32767 !\n");
  const Outcome missing = RunProgram("-c 4 -n 4 --torus V --dir " + (dir / "nowhere").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.out, HasSubstr("nowhere/V441.hin"));
  EXPECT_THAT(missing.out, HasSubstr("No such file or directory"));
  // Neither the refused runs nor the failed ones may leave anything here, and the absent "nowhere"
  // folder must not have been created either.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  EXPECT_EQ(RunProgram("--version").out, "quarnel-batch 1.0\n");
  EXPECT_THAT(RunProgram("--help").out, HasSubstr("--twisted-faces N"));
}

// The results lines of c = 4, n = 6 with H and V, C6 and C8 ticked.
const char* const kLines46 =
    "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\n"
    "Wiener = 912\n"
    "TH4,6C8: 1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7\n"
    "Wiener = 1008\n"
    "TV4,6C6: 1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5\n"
    "Wiener = 768\n"
    "TV4,6C8: Not defined\n"
    "Wiener = -1\n";

TEST_F(BatchProgram, IndicesPrintTheLinesOfTheTickedCombinations) {
  Outcome r = RunProgram("-c 4 -n 6 --torus H,V --tiling C6,C8 --indices --quiet --dir " + dir.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kLines46);
  // The lines show the values of the texts, whatever their syntax; only H and V, C6 and C8 give lines.
  r = RunProgram("-c '$6' -n ' 8' --torus all --tiling C8,C7 --indices --quiet --dir " + dir.string());
  EXPECT_EQ(r.status, 0);
  // C7 is ticked too but gives no lines. The counts in the second polynomial add up to 48 = 6 * 8
  // atoms, and the sum of count times distance is 200, so the Wiener index is 48 / 2 * 200 = 4800.
  EXPECT_EQ(r.out,
            "TH6,8C8: Not defined\nWiener = -1\n"
            "TV6,8C8: 1 + 3x^1 + 5x^2 + 8x^3 + 10x^4 + 9x^5 + 7x^6 + 4x^7 + x^8\nWiener = 4800\n");
  r = RunProgram("-c 4 -n 6 --torus RH,RV --tiling all --indices --quiet --dir " + dir.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(BatchProgram, IndicesFollowTheFileNames) {
  const Outcome names = RunProgram("-c 4 -n 6 --torus H,V --tiling C6,C8 --dir " + dir.string());
  EXPECT_EQ(names.status, 0);
  // Makes sure the first run really printed names; otherwise the comparison below could pass with
  // the results lines alone.
  EXPECT_THAT(names.out, HasSubstr((dir / "H461.hin").string() + "\n"));
  const Outcome r = RunProgram("-c 4 -n 6 --torus H,V --tiling C6,C8 --indices --dir " + dir.string());
  EXPECT_EQ(r.status, 0);
  // The second run writes the same files again, so its output must be the first run's output
  // followed directly by the results lines.
  EXPECT_EQ(r.out, names.out + kLines46);
}

}  // namespace
}  // namespace quarnel
