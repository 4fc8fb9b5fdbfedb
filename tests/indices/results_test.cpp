/*
 * Follows the results from ticks and typed sizes to the bytes of the saved file. Each ticked pair
 * of torus and tiling yields two lines, a polynomial and its Wiener number; the typed sizes are
 * converted before that. The lines are then joined into file text, and text taken back from a box
 * is split into lines again. The eight lines in kLines46, for sizes 4 and 6 with everything
 * ticked, are the shared expected value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indices/Results.h"
#include "support/ResultsLines.h"

namespace quarnel {
namespace {

using testing::kLines46;

TEST(ResultsLines, EveryTickedCombinationInItsOrder) {
  EXPECT_EQ(ResultsLines(4, 6, {true, true, true, true}), kLines46);
  // Each combination gives its own two lines of the example, and only when both of its ticks are set.
  for (int mask = 0; mask < 16; ++mask) {
    // Bits 0 to 3 are H, V, C6 and C8: mask 5 ticks H and C6, while mask 3 ticks both tori but no
    // tiling and so expects no lines.
    const ResultsTicks ticks{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    std::vector<std::string> expected;
    const bool pairs[] = {ticks.HTorus && ticks.C6, ticks.HTorus && ticks.C8, ticks.VTorus && ticks.C6,
                          ticks.VTorus && ticks.C8};
    for (std::size_t k = 0; k < 4; ++k)
      if (pairs[k]) expected.insert(expected.end(), kLines46.begin() + 2 * k, kLines46.begin() + 2 * k + 2);
    EXPECT_EQ(ResultsLines(4, 6, ticks), expected) << "mask " << mask;
  }
  // A combination without a formula still gives both its lines.
  EXPECT_EQ(ResultsLines(6, 8, {true, false, false, true}),
            (std::vector<std::string>{"TH6,8C8: Not defined", "Wiener = -1"}));
  EXPECT_EQ(ResultsLines(-4, 0, {false, true, true, false}),
            (std::vector<std::string>{"TV-4,0C6: Not defined", "Wiener = -1"}));
}

TEST(ResultsLines, FromTheTextsAsTyped) {
  EXPECT_EQ(ResultsLinesFromText("4", "6", {true, true, true, true}), kLines46);
  // Leading blanks, a sign and the hexadecimal prefixes $ and 0x are accepted.
  EXPECT_EQ(ResultsLinesFromText("  $4", "+0x6", {true, true, true, true}), kLines46);
  struct Bad {
    const char* c;
    const char* n;
    const char* message;
  };
  // A trailing blank is refused, 2147483648 is one above the 32-bit maximum, and with two bad
  // texts the first is reported.
  const Bad cases[] = {
      {"3a", "6", "'3a' is not a valid integer value"},
      {"4", "", "'' is not a valid integer value"},
      {"4", "6 ", "'6 ' is not a valid integer value"},
      {"x", "y", "'x' is not a valid integer value"},
      {"4", "2147483648", "'2147483648' is not a valid integer value"},
  };
  for (const Bad& bad : cases) {
    try {
      ResultsLinesFromText(bad.c, bad.n, {true, true, true, true});
      // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error for \"" << bad.c << "\", \"" << bad.n << "\"";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), bad.message);
    }
  }
  // Nothing ticked needs no lines, but the texts are still read.
  EXPECT_TRUE(ResultsLinesFromText("4", "6", {}).empty());
  EXPECT_THROW(ResultsLinesFromText("4", "six", {}), ConversionError);
}

TEST(ResultsFile, EveryLineEndsWithCrLf) {
  EXPECT_EQ(ResultsFileText(kLines46),
            "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\r\n"
            "Wiener = 912\r\n"
            "TH4,6C8: 1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7\r\n"
            "Wiener = 1008\r\n"
            "TV4,6C6: 1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5\r\n"
            "Wiener = 768\r\n"
            "TV4,6C8: Not defined\r\n"
            "Wiener = -1\r\n");
  EXPECT_EQ(ResultsFileText({}), "");
  // An empty line keeps its own ending, unlike an empty list.
  EXPECT_EQ(ResultsFileText({"", "a"}), "\r\na\r\n");
}

TEST(ResultsFile, TextBoxLines) {
  using Lines = std::vector<std::string>;
  // A break ends a line rather than starting another, so "a\n" is one line and "a\n\n" two; CR LF
  // counts as one break.
  const std::pair<const char*, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\xe9t\xe9", {"\xe9t\xe9"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(TextBoxLines(text), lines) << '"' << text << '"';
  // What the box shows after the lines were put in it, one a line, is saved as those lines.
  std::string shown;
  for (const std::string& line : kLines46) shown += line + "\n";
  EXPECT_EQ(ResultsFileText(TextBoxLines(shown)), ResultsFileText(kLines46));
}

}  // namespace
}  // namespace quarnel
