#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "indices/WienerHosoya.h"
#include "support/PolynomialText.h"

namespace quarnel {
namespace {

using testing::Coefficients;
using testing::WienerOf;

__extension__ typedef unsigned __int128 WideUnsigned;

using Operation = void (*)(std::int32_t, std::int32_t, IndexResult&);

struct NamedOperation {
  const char* name;
  Operation run;
};

const NamedOperation kOperations[] = {
    {"THC6", &HosoyaTHC6}, {"TVC6", &HosoyaTVC6}, {"THC8", &HosoyaTHC8}, {"TVC8", &HosoyaTVC8}};

// A record left over from an earlier call, so that every answer has to assign both fields.
IndexResult Stale() { return IndexResult{123456, "1 + 99x^1"}; }

IndexResult Answer(Operation op, std::int32_t a, std::int32_t b) {
  IndexResult r = Stale();
  op(a, b, r);
  return r;
}

::testing::AssertionResult SameAnswer(const IndexResult& got, const IndexResult& expected) {
  if (got.hosoya == expected.hosoya && got.wiener == expected.wiener) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got H \"" << got.hosoya << "\" W " << WienerToText(got.wiener) << ", expected H \""
         << expected.hosoya << "\" W " << WienerToText(expected.wiener);
}

TEST(WienerToText, WritesSignedDecimalOverTheWholeRange) {
  const WienerInt max = static_cast<WienerInt>((WideUnsigned{1} << 127) - 1);
  const WienerInt min = -max - 1;
  const std::pair<WienerInt, const char*> cases[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {10, "10"},
      {912, "912"},
      {-2147483648LL, "-2147483648"},
      {static_cast<WienerInt>(WideUnsigned{1} << 64), "18446744073709551616"},
      {max, "170141183460469231731687303715884105727"},
      {min, "-170141183460469231731687303715884105728"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(WienerToText(value), text);
}

TEST(C8Coefficient, FollowsItsRecurrence) {
  const std::int64_t first[] = {3, 5, 8, 11, 13, 16, 19, 21, 24, 27, 29, 32, 35, 37, 40, 43, 45, 48, 51, 53};
  for (std::int32_t k = 1; k <= 20; ++k) EXPECT_EQ(C8Coefficient(k), first[k - 1]) << "k = " << k;
  // The recurrence has the closed form floor((8k + 1) / 3); it checks values far beyond a lattice's needs,
  // up to the largest argument, where the value no longer fits 32 bits.
  for (std::int32_t k = 1; k <= 70000; ++k) ASSERT_EQ(C8Coefficient(k), (8LL * k + 1) / 3) << "k = " << k;
  EXPECT_EQ(C8Coefficient(INT32_MAX), 5726623059LL);
  for (std::int32_t k : {0, -1, INT32_MIN}) EXPECT_THROW(C8Coefficient(k), std::out_of_range) << "k = " << k;
}

// Every case of every operation, worked out by hand from the formulas, text and Wiener number whole.
TEST(Hosoya, WorkedResults) {
  struct Row {
    Operation op;
    const char* name;
    std::int32_t a, b;
    const char* hosoya;
    WienerInt wiener;
  };
  const char* const nd = kNotDefined;
  const Row rows[] = {
      {&HosoyaTHC6, "THC6", 4, 6, "1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6", 912},
      {&HosoyaTVC6, "TVC6", 4, 6, "1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5", 768},
      {&HosoyaTHC8, "THC8", 4, 6, "1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7", 1008},
      {&HosoyaTVC8, "TVC8", 4, 6, nd, -1},
      {&HosoyaTHC6, "THC6", 6, 6, "1 + 3x^1 + 6x^2 + 8x^3 + 8x^4 + 7x^5 + 3x^6", 2232},
      {&HosoyaTVC6, "TVC6", 6, 6, "1 + 3x^1 + 6x^2 + 8x^3 + 8x^4 + 7x^5 + 3x^6", 2232},
      {&HosoyaTHC8, "THC8", 6, 6, nd, -1},
      {&HosoyaTVC8, "TVC8", 6, 6, nd, -1},
      {&HosoyaTHC8, "THC8", 8, 8, "1 + 3x^1 + 5x^2 + 8x^3 + 10x^4 + 9x^5 + 8x^6 + 8x^7 + 7x^8 + 4x^9 + x^10",
       10496},
      {&HosoyaTVC8, "TVC8", 8, 8, "1 + 3x^1 + 5x^2 + 8x^3 + 10x^4 + 9x^5 + 8x^6 + 8x^7 + 7x^8 + 4x^9 + x^10",
       10496},
      {&HosoyaTVC6, "TVC6", 6, 8, "1 + 3x^1 + 6x^2 + 9x^3 + 11x^4 + 11x^5 + 6x^6 + x^7", 4416},
      {&HosoyaTVC8, "TVC8", 6, 8, "1 + 3x^1 + 5x^2 + 8x^3 + 10x^4 + 9x^5 + 7x^6 + 4x^7 + x^8", 4800},
      {&HosoyaTHC8, "THC8", 6, 8, nd, -1},
      {&HosoyaTHC6, "THC6", 2, 2, "1 + 2x^1 + 1x^2", 8},
      // The V-C6 cases b = 2a and b >= 2a + 2.
      {&HosoyaTVC6, "TVC6", 2, 4, "1 + 3x^1 + 3x^2 + x^3", 48},
      {&HosoyaTVC6, "TVC6", 4, 8, "1 + 3x^1 + 6x^2 + 9x^3 + 8x^4 + 4x^5 + x^6", 1600},
      {&HosoyaTVC6, "TVC6", 2, 6, "1 + 3x^1 + 4x^2 + 3x^3 + x^4", 144},
      {&HosoyaTVC6, "TVC6", 4, 12, "1 + 3x^1 + 6x^2 + 9x^3 + 9x^4 + 8x^5 + 7x^6 + 4x^7 + x^8", 4704},
      // Hand-overs: H-C8 re-entered on (2b, a/2); V-C8 on (2a, b/2) and on (b, a).
      {&HosoyaTHC8, "THC8", 12, 2, "1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7", 1008},
      {&HosoyaTHC8, "THC8", 12, 3, nd, -1},
      {&HosoyaTVC8, "TVC8", 2, 8, "1 + 3x^1 + 4x^2 + 4x^3 + 3x^4 + x^5", 320},
      {&HosoyaTVC8, "TVC8", 6, 4, "1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7", 1008},
      // a not a multiple of 4 (H), b not a multiple of 4 (V), and an odd a after the V-C8 hand-over.
      {&HosoyaTHC8, "THC8", 10, 10, nd, -1},
      {&HosoyaTVC8, "TVC8", 8, 6, nd, -1},
      {&HosoyaTVC8, "TVC8", 3, 8, nd, -1},
      // Formulas outside their reach: the coefficients would not count the a*b atoms.
      {&HosoyaTHC8, "THC8", 8, 4, nd, -1},   // would be W = 2816
      {&HosoyaTHC8, "THC8", 12, 4, nd, -1},  // would be W = 13440
      {&HosoyaTVC8, "TVC8", 4, 8, nd, -1},   // hands over to THC8(8, 4)
      {&HosoyaTHC6, "THC6", 5, 6, nd, -1},   // would add up to 38
      // No V-C6 formula: b = a + 1, b = 2a - 1, b = 2a + 1, also through the H-C6 hand-over.
      {&HosoyaTVC6, "TVC6", 1, 3, nd, -1},
      {&HosoyaTVC6, "TVC6", 4, 5, nd, -1},
      {&HosoyaTVC6, "TVC6", 4, 7, nd, -1},
      {&HosoyaTVC6, "TVC6", 4, 9, nd, -1},
      {&HosoyaTHC6, "THC6", 5, 4, nd, -1},
      {&HosoyaTHC6, "THC6", 7, 4, nd, -1},
      {&HosoyaTHC6, "THC6", 9, 4, nd, -1},
  };
  for (const Row& row : rows)
    EXPECT_TRUE(SameAnswer(Answer(row.op, row.a, row.b), IndexResult{row.wiener, row.hosoya}))
        << row.name << "(" << row.a << ", " << row.b << ")";
}

TEST(Hosoya, SizesOutsideOneTo65535AreNotDefined) {
  const std::int32_t outside[] = {0, -4, -1, 65536, INT32_MIN, INT32_MAX};
  for (const NamedOperation& op : kOperations)
    for (std::int32_t bad : outside)
      for (std::int32_t good : {4, 8, 65532}) {
        EXPECT_TRUE(SameAnswer(Answer(op.run, bad, good), IndexResult{-1, kNotDefined}))
            << op.name << "(" << bad << ", " << good << ")";
        EXPECT_TRUE(SameAnswer(Answer(op.run, good, bad), IndexResult{-1, kNotDefined}))
            << op.name << "(" << good << ", " << bad << ")";
      }
}

TEST(Hosoya, C6HandsOverWithSwappedArguments) {
  EXPECT_TRUE(SameAnswer(Answer(&HosoyaTHC6, 6, 4), IndexResult{768, "1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5"}));
  // Below the diagonal each operation answers with the other one on the swapped pair.
  for (std::int32_t a = 1; a <= 40; ++a)
    for (std::int32_t b = 1; b < a; ++b) {
      EXPECT_TRUE(SameAnswer(Answer(&HosoyaTHC6, a, b), Answer(&HosoyaTVC6, b, a))) << a << ", " << b;
      EXPECT_TRUE(SameAnswer(Answer(&HosoyaTVC6, a, b), Answer(&HosoyaTHC6, b, a))) << a << ", " << b;
    }
}

// Over every pair, whatever answers with a polynomial counts the a*b atoms and has the Wiener number the
// polynomial stands for; for even sizes the C6 operations always answer, and so does H-C8 for a a multiple
// of 4 and 4b >= 3a.
TEST(Hosoya, PolynomialsCountTheAtomsAndGiveTheirWienerNumber) {
  for (std::int32_t a = 1; a <= 40; ++a)
    for (std::int32_t b = 1; b <= 40; ++b)
      for (const NamedOperation& op : kOperations) {
        const IndexResult r = Answer(op.run, a, b);
        const bool expect_defined = (a % 2 == 0 && b % 2 == 0 && op.run == &HosoyaTHC6) ||
                                    (a % 2 == 0 && b % 2 == 0 && op.run == &HosoyaTVC6) ||
                                    (a % 4 == 0 && 4 * b >= 3 * a && op.run == &HosoyaTHC8);
        if (r.hosoya == kNotDefined) {
          EXPECT_FALSE(expect_defined) << op.name << "(" << a << ", " << b << ")";
          EXPECT_TRUE(r.wiener == -1) << op.name << "(" << a << ", " << b << ")";
          continue;
        }
        const auto coefficients = Coefficients(r.hosoya);
        ASSERT_TRUE(coefficients.has_value()) << op.name << "(" << a << ", " << b << "): " << r.hosoya;
        std::int64_t atoms = 0;
        for (std::int64_t k : *coefficients) atoms += k;
        EXPECT_EQ(atoms, std::int64_t{a} * b) << op.name << "(" << a << ", " << b << ")";
        // The C8 hand-overs answer for the transposed lattice: same atoms, same distances.
        EXPECT_TRUE(r.wiener == WienerOf(*coefficients, a, b))
            << op.name << "(" << a << ", " << b << "): W " << WienerToText(r.wiener);
      }
}

TEST(Hosoya, LargestSquareC6TorusHasItsExactWienerNumber) {
  // For a = b = 2h the rows add up to S = (h-1)h(2h-1)/3 + 4h^2(h-1) + 5h^2 - h, and W = S * 2h^2.
  const WienerInt h = 32767;
  const WienerInt s = (h - 1) * h * (2 * h - 1) / 3 + 4 * h * h * (h - 1) + 5 * h * h - h;
  const WienerInt w = s * 2 * h * h;
  EXPECT_EQ(WienerToText(w), "352549564287584835731448");
  for (Operation op : {&HosoyaTHC6, &HosoyaTVC6}) {
    const IndexResult r = Answer(op, 65534, 65534);
    EXPECT_TRUE(r.wiener == w) << WienerToText(r.wiener);
    const auto coefficients = Coefficients(r.hosoya);
    ASSERT_TRUE(coefficients.has_value());
    EXPECT_EQ(coefficients->size(), 65535u);  // distances 0 to 65534
    EXPECT_TRUE(WienerOf(*coefficients, 65534, 65534) == w);
  }
}

// The extremes of the accepted sizes: no overflow anywhere (the sanitizer build watches), and an answer
// that is either "Not defined" or a polynomial with its own Wiener number.
TEST(Hosoya, ExtremeSizesStayExact) {
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{65535, 65535}, {1, 65535},     {65535, 1},
                                                         {65532, 65532}, {65532, 65535}, {2, 65534},
                                                         {65532, 2},     {32766, 65532}, {65534, 32767}};
  for (const auto& [a, b] : sizes)
    for (const NamedOperation& op : kOperations) {
      const IndexResult r = Answer(op.run, a, b);
      if (r.hosoya == kNotDefined) {
        EXPECT_TRUE(r.wiener == -1);
        continue;
      }
      const auto coefficients = Coefficients(r.hosoya);
      ASSERT_TRUE(coefficients.has_value()) << op.name << "(" << a << ", " << b << ")";
      EXPECT_TRUE(r.wiener == WienerOf(*coefficients, a, b)) << op.name << "(" << a << ", " << b << ")";
    }
  // The C8 lattices of these sizes answer with a polynomial, with a Wiener number beyond 64 bits.
  for (const auto& [op, a, b] : {std::tuple{&HosoyaTHC8, 65532, 65532}, std::tuple{&HosoyaTVC8, 65532, 65532},
                                 std::tuple{&HosoyaTHC8, 65532, 2}, std::tuple{&HosoyaTVC8, 16384, 65532}}) {
    const IndexResult r = Answer(op, a, b);
    ASSERT_NE(r.hosoya, kNotDefined) << a << ", " << b;
  }
  EXPECT_TRUE(Answer(&HosoyaTHC8, 65532, 65532).wiener > WienerInt{INT64_MAX});
}

}  // namespace
}  // namespace quarnel
