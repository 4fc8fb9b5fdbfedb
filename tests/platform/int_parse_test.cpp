#include <gtest/gtest.h>

#include "platform/IntParse.h"

namespace quarnel {
namespace {

TEST(ParseInt, AcceptsTheEditBoxSyntax) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"-7", -7},
      {"+7", 7},
      {"  -0", 0},
      {"$10", 16},
      {"x1f", 31},
      {"X1F", 31},
      {"0x1A", 26},
      {"-$10", -16},
      {"+0x10", 16},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"-$80000000", INT32_MIN},
      {"00000000000000000012", 12},
  };
  for (const auto& [text, value] : cases) {
    const auto parsed = ParseInt(text);
    ASSERT_TRUE(parsed.has_value()) << '"' << text << '"';
    EXPECT_EQ(*parsed, value) << '"' << text << '"';
  }
}

TEST(ParseInt, RefusesEverythingElse) {
  const char* const cases[] = {
      "",          " ",         "-",           "+-1", "--1",  "3a",  "12 ", " 12 ",       "1 2",
      "$",         "0x",        "x",           "$-1", "0X10", "1.5", "1e3", "2147483648", "-2147483649",
      "$80000000", "$FFFFFFFF", "99999999999", "\t5", "5\n",  "$1g", "12x"};
  for (const char* text : cases) EXPECT_FALSE(ParseInt(text).has_value()) << '"' << text << '"';
}

// Whole numbers as ParseInt reads them, decimal numbers with a point besides.
TEST(ParseRadius, TakesWholeAndDecimalNumbers) {
  const std::pair<const char*, double> cases[] = {
      {"3", 3},         {"  -2", -2},    {"$10", 16},
      {"x1f", 31},      {"+0x10", 16},   {"-$80000000", INT32_MIN},
      {"2.5", 2.5},     {" -2.5", -2.5}, {"+.5", 0.5},
      {"2.", 2},        {"0.1", 0.1},    {"1e3", 1000},
      {"2.5E-1", 0.25}, {"007.50", 7.5}, {"2147483648", 2147483648.0},
      {"-0.0", 0},
  };
  for (const auto& [text, value] : cases) {
    const auto parsed = ParseRadius(text);
    ASSERT_TRUE(parsed.has_value()) << '"' << text << '"';
    EXPECT_EQ(*parsed, value) << '"' << text << '"';
  }
}

TEST(ParseRadius, RefusesTextsThatAreNoFiniteNumber) {
  const char* const cases[] = {"",      " ",    "-",   ".",    "+.",    "2,5",      "2.5 ",  "2.5x",
                               "\t2.5", "2..5", "1e",  "1e+",  "--2.5", "+-2.5",    "- 2",   "$2.5",
                               "0x1.8", "x1.5", "inf", "-inf", "nan",   "infinity", "1e999", "-1e400"};
  for (const char* text : cases) EXPECT_FALSE(ParseRadius(text).has_value()) << '"' << text << '"';
}

}  // namespace
}  // namespace quarnel
