/*
 * Calls ParseCommandLine in process and compares the ParsedCommandLine it returns with what the
 * arguments should give. An accepted list has status 0 and its values in the request; a refused
 * one has status 2 and a message that starts with the program's name. The tests share no state,
 * start no program and write no file, so each can run alone and in any order. Where a test depends
 * on acceptance, it asserts the status first and prints the message if that fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/Options.h"

namespace quarnel {
namespace {

using ::testing::HasSubstr;

// The list holds the arguments alone, without a program name in front: its first element is
// already an option.
ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CommandLine, DefaultsAreTheMainWindowsInitialValues) {
  const ParsedCommandLine p = Parse({});
  ASSERT_EQ(p.status, 0);
  const GenParams& g = p.request.params;
  // Sizes of 0 pass with status 0, so an empty argument list is no error at this stage.
  EXPECT_EQ(g.c, 0);
  EXPECT_EQ(g.n, 0);
  EXPECT_EQ(g.TorusRadius, 3);
  // The radius texts need defaults of their own, since the file headers carry the text and not the
  // number.
  EXPECT_EQ(g.TorusRadiusText, "3");
  EXPECT_EQ(g.TubeRadius, 1);
  EXPECT_EQ(g.TubeRadiusText, "1");
  EXPECT_EQ(g.LayerNumber, 1);
  EXPECT_EQ(g.TwistedFaces, 0);
  EXPECT_FALSE(p.request.selection.tube || p.request.selection.indices);
  for (bool t : p.request.selection.torus) EXPECT_FALSE(t);
}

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
  // The dollar sign marks hexadecimal, so $10 is 16; the text is kept beside the number exactly as
  // typed, down to the leading blank of " 20".
  EXPECT_EQ(r.params.c, 16);
  EXPECT_EQ(r.c_text, "$10");
  EXPECT_EQ(r.params.n, 20);
  EXPECT_EQ(r.n_text, " 20");
  EXPECT_EQ(r.params.TorusRadius, 5);
  EXPECT_EQ(r.params.TorusRadiusText, "0x5");
  EXPECT_EQ(r.params.TubeRadius, -2);
  EXPECT_EQ(r.params.LayerNumber, 2);
  EXPECT_EQ(r.params.TwistedFaces, 3);
  // No band count was given, so both are derived from the sizes: 16 div 4 is 4 and 20 div 4 is 5.
  EXPECT_EQ(r.params.CDiv4, 4);
  EXPECT_EQ(r.params.NDiv4, 5);
  // Item names match in either case: "H,rv" ticks the first and the last of the four torus types.
  EXPECT_EQ(r.selection.torus, (std::array<bool, 4>{true, false, false, true}));
  EXPECT_EQ(r.selection.tiling, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(r.selection.twisting, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_TRUE(r.selection.tube && r.selection.indices && r.quiet);
  EXPECT_EQ(r.dir, "out");
}

TEST(CommandLine, BandCounts) {
  ParsedCommandLine p = Parse({"-c", "10", "--c-div-4", "2", "-n", "-7"});
  ASSERT_EQ(p.status, 0);
  // 10 div 4 is 2, so a count equal to the quotient is still accepted; 3 is refused in the test of
  // bad values below.
  EXPECT_EQ(p.request.params.CDiv4, 2);
  // Without a band count, the largest that fits the lattice as built from the low 16 bits: -7 is 65529.
  EXPECT_EQ(p.request.params.NDiv4, 16382);
  // $100B4 is 65716, whose low 16 bits are $B4 = 180, and 180 div 4 is 45. The full number would
  // give 16429.
  p = Parse({"-c", "$100B4", "-n", "182"});
  EXPECT_EQ(p.request.params.CDiv4, 45);
  EXPECT_EQ(p.request.params.NDiv4, 45);
  // A given one is checked against the size as typed, as the window checks it: -7 div 4 is -1.
  EXPECT_EQ(Parse({"-n", "-7", "--n-div-4", "-1"}).request.params.NDiv4, -1);
  // 0 is above the limit of -1, so it is refused even though it would fit the 65529 of the low 16
  // bits.
  EXPECT_EQ(ParseCommandLine({"-n", "-7", "--n-div-4", "0"}).status, 2);
}

// Each message names the option and the text it was given, then says what the window says.
TEST(CommandLine, BadValuesNameTheOptionAndTheText) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Text that cannot be read as a number is quoted in the message, while a readable value out of
  // range stands bare, still as typed ($2). 2147483648 is one more than a signed 32-bit integer
  // holds, and 1e999 overflows a double. In the last case -n follows the count it limits, so that
  // check has to wait for the whole list: 7 div 4 is 1, and 2 is too many.
  const Case cases[] = {
      {{"-c", ""}, "quarnel-batch: -c \"\": Must enter integer value !"},
      {{"-n", "3a"}, "quarnel-batch: -n \"3a\": Must enter integer value !"},
      {{"--torus-radius", "3a"}, "quarnel-batch: --torus-radius \"3a\": Must enter a number !"},
      {{"--torus-radius", "abc"}, "quarnel-batch: --torus-radius \"abc\": Must enter a number !"},
      {{"--tube-radius", "2,5"}, "quarnel-batch: --tube-radius \"2,5\": Must enter a number !"},
      {{"--tube-radius", "inf"}, "quarnel-batch: --tube-radius \"inf\": Must enter a number !"},
      {{"--torus-radius", "1e999"}, "quarnel-batch: --torus-radius \"1e999\": Must enter a number !"},
      {{"--layers", "abc"}, "quarnel-batch: --layers \"abc\": Must enter integer value !"},
      {{"--layers", "2147483648"}, "quarnel-batch: --layers \"2147483648\": Must enter integer value !"},
      {{"--layers", "3"}, "quarnel-batch: --layers 3: Value must be smaller or equal to 2 !"},
      {{"-c", "10", "--c-div-4", "3"}, "quarnel-batch: --c-div-4 3: Value must be smaller than c div 4 !"},
      {{"--n-div-4", "$2", "-n", "7"}, "quarnel-batch: --n-div-4 $2: Value must be smaller than n div 4 !"},
  };
  for (const Case& k : cases) {
    const ParsedCommandLine p = ParseCommandLine(k.args);
    EXPECT_EQ(p.status, 2) << k.args[0];
    // The whole message is compared, so a bad value must not bring the usage text with it, unlike
    // a missing value or an unknown option.
    EXPECT_EQ(p.message, k.message) << k.args[0];
  }
}

// A value that is an option is not taken as the value; negative numbers are values.
TEST(CommandLine, AnOptionIsNeverTheValueOfTheOneBefore) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  // An unknown option such as --frobnicate is not taken as a value either: the complaint is about
  // --layers, which lacks one.
  const Case cases[] = {
      {{"-c", "--torus", "H"}, "quarnel-batch: -c needs a value"},
      {{"-n", "-c", "4"}, "quarnel-batch: -n needs a value"},
      {{"--dir", "--quiet"}, "quarnel-batch: --dir needs a value"},
      {{"--torus", "--tube"}, "quarnel-batch: --torus needs a value"},
      {{"--layers", "--frobnicate"}, "quarnel-batch: --layers needs a value"},
      {{"--dir", ""}, "quarnel-batch: --dir needs a folder name, not an empty text"},
  };
  for (const Case& k : cases) {
    const ParsedCommandLine p = ParseCommandLine(k.args);
    EXPECT_EQ(p.status, 2) << k.args[0];
    // The usage text follows on further lines, so just the first line is compared exactly.
    EXPECT_EQ(p.message.substr(0, p.message.find('\n')), k.first_line) << k.args[0];
    EXPECT_THAT(p.message, HasSubstr("usage: quarnel-batch")) << k.args[0];
  }
  // The sign comes before the hexadecimal mark: -$10 is -16 and -x2 is -2, and neither is mistaken
  // for an option.
  const ParsedCommandLine negative = ParseCommandLine({"-c", "-5", "-n", "-$10", "--twisted-faces", "-x2"});
  ASSERT_EQ(negative.status, 0) << negative.message;
  EXPECT_EQ(negative.request.params.c, -5);
  EXPECT_EQ(negative.request.params.n, -16);
  EXPECT_EQ(negative.request.params.TwistedFaces, -2);
}

TEST(CommandLine, UnknownOptionsAndItemsGetTheUsage) {
  // Besides unknown names, this covers an option at the end of the list with no value, an empty
  // item list, and a trailing comma, which leaves an empty last item.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"-c"}, {"--torus", "H,X"}, {"--tiling", "C9"}, {"--twist", ""}, {"--torus", "H,"}}) {
    const ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_EQ(p.status, 2) << args[0];
    EXPECT_THAT(p.message, HasSubstr("usage: quarnel-batch")) << args[0];
  }
}

TEST(CommandLine, PlanIsAFlagAndIsInTheUsage) {
  EXPECT_FALSE(Parse({}).request.plan);
  const ParsedCommandLine p = Parse({"-c", "4", "--plan", "--torus", "H"});
  ASSERT_EQ(p.status, 0) << p.message;
  EXPECT_TRUE(p.request.plan);
  EXPECT_EQ(p.request.params.c, 4);
  EXPECT_TRUE(p.request.selection.torus[kTorusH]);
  // --plan must not become the folder's name here.
  const ParsedCommandLine no_folder = Parse({"--dir", "--plan"});
  EXPECT_EQ(no_folder.status, 2);
  EXPECT_THAT(no_folder.message, HasSubstr("quarnel-batch: --dir needs a value\n"));
  EXPECT_THAT(UsageText(), HasSubstr("  --plan "));
}

// A radius is a whole number in the integer syntax or a decimal one with a point; its text goes into the
// file headers as given.
TEST(CommandLine, RadiiTakeDecimals) {
  const ParsedCommandLine p = Parse({"--torus-radius", "2.5", "--tube-radius", "-.25"});
  ASSERT_EQ(p.status, 0) << p.message;
  // 2.5 and -0.25 are exact in binary, so plain equality holds without a tolerance.
  EXPECT_EQ(p.request.params.TorusRadius, 2.5);
  EXPECT_EQ(p.request.params.TorusRadiusText, "2.5");
  EXPECT_EQ(p.request.params.TubeRadius, -0.25);
  EXPECT_EQ(p.request.params.TubeRadiusText, "-.25");
  EXPECT_EQ(Parse({"--tube-radius", "$a"}).request.params.TubeRadius, 10);
}

TEST(CommandLine, LayerBelowOneIsBroughtBackToOne) {
  // Too low a layer number is corrected without a refusal, while one above 2 is an error, as the
  // case of 3 above shows.
  EXPECT_EQ(Parse({"--layers", "0"}).request.params.LayerNumber, 1);
  EXPECT_EQ(Parse({"--layers", "-5"}).request.params.LayerNumber, 1);
}

}  // namespace
}  // namespace quarnel
