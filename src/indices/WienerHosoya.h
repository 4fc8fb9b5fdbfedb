// Wiener number and Hosoya polynomial of the H and V toruses tiled with hexagons (C6) or with octagons and
// squares (C8), from closed formulas in the two sizes a (points around the tube) and b (points around the
// torus). No lattice is built.
//
// The polynomial text is "1 + " followed by one term per distance 1, 2, 3, … ("%dx^%d + " for every term
// but the last). The Wiener number is the sum of the terms' weights times ceil(a*b/2).
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// Wide enough for the Wiener number of every accepted size (about 3e23 at most); GCC's 128-bit integer.
__extension__ typedef __int128 WienerInt;

// The signed decimal text of a 128-bit integer ("-1", "0", "912", …).
std::string WienerToText(WienerInt value);

// The answer of the index operations: the Wiener number and the Hosoya polynomial.
struct IndexResult {
  WienerInt wiener = 0;  // -1 when the answer is "Not defined"
  std::string hosoya;    // the Hosoya polynomial's text, or "Not defined"
};

inline const char* const kNotDefined = "Not defined";

// The sizes the operations answer with a polynomial for; anything outside gives "Not defined".
inline constexpr std::int32_t kMinIndexSize = 1;
inline constexpr std::int32_t kMaxIndexSize = 65535;

// The sequence 3, 5, 8, 11, 13, 16, … : C8Coefficient(1) = 3, C8Coefficient(2) = 5 and, for k >= 3,
// C8Coefficient(k) = C8Coefficient(k/2 + 1) + C8Coefficient(ceil(k/2) - 1). Memoised, so the work grows
// with log k. It has no value below 1: throws std::out_of_range for k < 1.
std::int64_t C8Coefficient(std::int32_t k);

// The four operations. Every outcome assigns both fields of the record. "Not defined" with wiener = -1
// answers a size outside 1..65535, a pair the formulas do not cover, and any pair for which the formulas
// would give a polynomial whose coefficients (with the leading 1) do not add up to a*b, the number of atoms.
//
// H torus, C6. For a > b the answer is HosoyaTVC6(b, a).
void HosoyaTHC6(std::int32_t a, std::int32_t b, IndexResult& result);
// V torus, C6. For b < a the answer is HosoyaTHC6(b, a). No formula covers b = a + 1, b = 2a - 1, b = 2a + 1.
void HosoyaTVC6(std::int32_t a, std::int32_t b, IndexResult& result);
// H torus, C8: a must be a multiple of 4; for a > 2b + 4 the answer is HosoyaTHC8(2b, a/2).
void HosoyaTHC8(std::int32_t a, std::int32_t b, IndexResult& result);
// V torus, C8: b must be a multiple of 4; the answer is HosoyaTHC8(2a, b/2) for 2a < b, else HosoyaTHC8(b,
// a).
void HosoyaTVC8(std::int32_t a, std::int32_t b, IndexResult& result);

}  // namespace quarnel
