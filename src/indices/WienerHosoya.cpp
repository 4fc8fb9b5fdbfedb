#include "indices/WienerHosoya.h"

#include <stdexcept>
#include <unordered_map>

namespace quarnel {

namespace {

__extension__ typedef unsigned __int128 WienerUInt;

// Exact ceiling and floor of x / d for d > 0, whatever the sign of x.
std::int64_t CeilDiv(std::int64_t x, std::int64_t d) { return x >= 0 ? (x + d - 1) / d : -((-x) / d); }
std::int64_t FloorDiv(std::int64_t x, std::int64_t d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }

// C8Coefficient with the values found so far kept, so that every index is worked out once. Each index
// needs two about half its size, which lie side by side, so a single value visits O(log k) indices.
class C8Sequence {
 public:
  std::int64_t operator()(std::int64_t k) {
    if (k == 1) return 3;
    if (k == 2) return 5;
    const auto found = known_.find(k);
    if (found != known_.end()) return found->second;
    const std::int64_t value = (*this)(k / 2 + 1) + (*this)(CeilDiv(k, 2) - 1);
    known_.emplace(k, value);
    return value;
  }

 private:
  std::unordered_map<std::int64_t, std::int64_t> known_;
};

void SetNotDefined(IndexResult& result) {
  result.hosoya = kNotDefined;
  result.wiener = -1;
}

bool InRange(std::int32_t a, std::int32_t b) {
  return a >= kMinIndexSize && a <= kMaxIndexSize && b >= kMinIndexSize && b <= kMaxIndexSize;
}

// The text and the sums of one computing case. Terms are added in order; the j-th term gets exponent j.
class Terms {
 public:
  Terms() : text_("1 + ") {}

  void Add(std::int64_t coefficient, std::int64_t weight) {
    Count(coefficient, weight);
    text_ += std::to_string(coefficient);
    text_ += "x^";
    text_ += std::to_string(exponent_);
    text_ += " + ";
  }
  // The last term, written "%dx^%d".
  void LastWithCoefficient(std::int64_t coefficient, std::int64_t weight) {
    Count(coefficient, weight);
    text_ += std::to_string(coefficient);
    text_ += "x^";
    text_ += std::to_string(exponent_);
  }
  // The last term, coefficient 1, written "x^%d".
  void LastBare(std::int64_t weight) {
    Count(1, weight);
    text_ += "x^";
    text_ += std::to_string(exponent_);
  }

  // The record for the a x b torus: the polynomial, or "Not defined" when its coefficients do not count
  // the a*b atoms.
  void Finish(std::int64_t a, std::int64_t b, IndexResult& result) {
    if (coefficient_sum_ != a * b) {
      SetNotDefined(result);
      return;
    }
    result.hosoya = std::move(text_);
    result.wiener = static_cast<WienerInt>(weight_sum_) * CeilDiv(a * b, 2);
  }

 private:
  void Count(std::int64_t coefficient, std::int64_t weight) {
    ++exponent_;
    coefficient_sum_ += coefficient;
    weight_sum_ += weight;
  }
  std::string text_;
  std::int64_t exponent_ = 0;
  std::int64_t coefficient_sum_ = 1;  // the constant term
  std::int64_t weight_sum_ = 0;
};

// Rows A, B and C of the H-C6 formulas, shared with the square V-C6 case.
void HexagonalOpening(std::int64_t a, Terms& terms) {
  const std::int64_t h = CeilDiv(a, 2);
  const std::int64_t t = CeilDiv(3 * a, 2);
  for (std::int64_t i = 1; i <= h - 1; ++i) terms.Add(3 * i, 3 * i * i);
  terms.Add(t - 1, (t - 1) * h);
  for (std::int64_t i = 1; i <= h - 1; ++i) terms.Add(t - i, (t - i) * (h + i));
}

}  // namespace

std::string WienerToText(WienerInt value) {
  WienerUInt magnitude =
      value < 0 ? WienerUInt(0) - static_cast<WienerUInt>(value) : static_cast<WienerUInt>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  return value < 0 ? "-" + digits : digits;
}

std::int64_t C8Coefficient(std::int32_t k) {
  if (k < 1) throw std::out_of_range("C8Coefficient has no value below 1");
  C8Sequence sequence;
  return sequence(k);
}

void HosoyaTHC6(std::int32_t a, std::int32_t b, IndexResult& result) {
  result.wiener = 0;
  result.hosoya.clear();
  if (!InRange(a, b)) return SetNotDefined(result);
  if (a > b) return HosoyaTVC6(b, a, result);
  const std::int64_t h = CeilDiv(a, 2);
  Terms terms;
  HexagonalOpening(a, terms);
  for (std::int64_t e = a; e <= b - 1; ++e) terms.Add(a, std::int64_t{a} * e);
  terms.LastWithCoefficient(h, h * b);
  terms.Finish(a, b, result);
}

void HosoyaTVC6(std::int32_t a32, std::int32_t b32, IndexResult& result) {
  if (!InRange(a32, b32)) return SetNotDefined(result);
  if (b32 < a32) return HosoyaTHC6(b32, a32, result);
  const std::int64_t a = a32;
  const std::int64_t b = b32;
  const std::int64_t last_weight = CeilDiv(a + b, 2);
  Terms terms;
  if (b == a) {
    const std::int64_t h = CeilDiv(a, 2);
    HexagonalOpening(a, terms);
    terms.LastWithCoefficient(h, h * b);
  } else if (a + 2 <= b && b <= 2 * a - 2) {
    const std::int64_t p = CeilDiv(b, 2);
    const std::int64_t u = CeilDiv(3 * b, 2);
    const std::int64_t q = CeilDiv(3 * a, 2);
    for (std::int64_t i = 1; i <= p - 1; ++i) terms.Add(3 * i, 3 * i * i);
    terms.Add(u - 1, (u - 1) * p);
    for (std::int64_t i = 1; i <= a - 1 - FloorDiv(b, 2); ++i) terms.Add(u - i, (u - i) * (p + i));
    terms.Add(2 * b - q - 1, (2 * b - q - 1) * a);
    for (std::int64_t i = 1; i <= CeilDiv(b - a - 2, 2); ++i)
      terms.Add(2 * (b - a) - 4 * i, (2 * (b - a) - 4 * i) * (a + i));
    terms.LastBare(last_weight);
  } else if (b == 2 * a) {
    const std::int64_t k = CeilDiv(5 * a, 2) - 2;
    for (std::int64_t i = 1; i <= a - 1; ++i) terms.Add(3 * i, 3 * i * i);
    terms.Add(k, k * a);
    for (std::int64_t i = 1; i <= CeilDiv(a, 2) - 1; ++i) terms.Add(2 * a - 4 * i, (2 * a - 4 * i) * (a + i));
    terms.LastBare(last_weight);
  } else if (b >= 2 * a + 2) {
    const std::int64_t p = CeilDiv(b, 2);
    const std::int64_t k = CeilDiv(5 * a, 2) - 1;
    for (std::int64_t i = 1; i <= a - 1; ++i) terms.Add(3 * i, 3 * i * i);
    terms.Add(k, k * a);
    for (std::int64_t e = a + 1; e <= p - 1; ++e) terms.Add(2 * a, 2 * a * e);
    terms.Add(2 * a - 1, (2 * a - 1) * p);
    for (std::int64_t i = 1; i <= CeilDiv(a, 2) - 1; ++i) terms.Add(2 * a - 4 * i, (2 * a - 4 * i) * (p + i));
    terms.LastBare(last_weight);
  } else {
    // b = a + 1, b = 2a - 1 or b = 2a + 1: no formula.
    return SetNotDefined(result);
  }
  terms.Finish(a, b, result);
}

void HosoyaTHC8(std::int32_t a32, std::int32_t b32, IndexResult& result) {
  if (!InRange(a32, b32) || a32 % 4 != 0) return SetNotDefined(result);
  const std::int64_t a = a32;
  const std::int64_t b = b32;
  // A lattice much longer than wide is the transposed one; 2b < a keeps the arguments in range.
  if (a > 2 * b + 4)
    return HosoyaTHC8(static_cast<std::int32_t>(2 * b), static_cast<std::int32_t>(a / 2), result);
  const std::int64_t m = a / 2;
  const std::int64_t r = a / 4;
  const std::int64_t g = 3 * a / 4;
  C8Sequence f;
  Terms terms;
  for (std::int64_t i = 1; i <= m - 1; ++i) terms.Add(f(i), f(i) * i);
  terms.Add(f(m) - 1, (f(m) - 1) * m);
  for (std::int64_t i = 1; i <= r - 1; ++i) terms.Add(f(m + i) - 4 * i, (f(m + i) - 4 * i) * (m + i));
  for (std::int64_t e = g; e <= b - 1; ++e) terms.Add(a, a * e);
  terms.Add(a - 1, (a - 1) * b);
  for (std::int64_t i = 1; i <= r - 1; ++i) terms.Add(a - 4 * i, (a - 4 * i) * (b + i));
  terms.LastBare(b + r);
  terms.Finish(a, b, result);
}

void HosoyaTVC8(std::int32_t a, std::int32_t b, IndexResult& result) {
  if (!InRange(a, b) || b % 4 != 0) return SetNotDefined(result);
  if (2 * a < b) return HosoyaTHC8(2 * a, b / 2, result);
  HosoyaTHC8(b, a, result);
}

}  // namespace quarnel
