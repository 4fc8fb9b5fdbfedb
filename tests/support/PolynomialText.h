// Reading a Hosoya polynomial text back into its coefficients, for checks that do not trust the weights.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indices/WienerHosoya.h"

namespace quarnel::testing {

// "1 + 3x^1 + 5x^2 + … + [c]x^k" as {1, 3, 5, …, c}: element d is the coefficient of x^d. Nothing when the
// text is not of that form, or when the exponents do not run 1, 2, 3, … in order. A term written "x^k"
// has coefficient 1.
inline std::optional<std::vector<std::int64_t>> Coefficients(const std::string& text) {
  if (text.rfind("1 + ", 0) != 0) return std::nullopt;
  std::vector<std::int64_t> out{1};
  std::size_t pos = 4;
  auto number = [&](std::int64_t& value) {
    const std::size_t start = pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative) ++pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0');
    if (negative) value = -value;
    return pos > start + (negative ? 1 : 0);
  };
  while (true) {
    std::int64_t coefficient = 1;
    if (text.compare(pos, 2, "x^") != 0 && !number(coefficient)) return std::nullopt;
    if (text.compare(pos, 2, "x^") != 0) return std::nullopt;
    pos += 2;
    std::int64_t exponent = 0;
    if (!number(exponent) || exponent != static_cast<std::int64_t>(out.size())) return std::nullopt;
    out.push_back(coefficient);
    if (pos == text.size()) return out;
    if (text.compare(pos, 3, " + ") != 0) return std::nullopt;
    pos += 3;
  }
}

// ceil(a*b/2) times the sum of exponent times coefficient: the Wiener number the polynomial stands for.
inline WienerInt WienerOf(const std::vector<std::int64_t>& coefficients, std::int64_t a, std::int64_t b) {
  WienerInt sum = 0;
  for (std::size_t d = 1; d < coefficients.size(); ++d)
    sum += static_cast<WienerInt>(coefficients[d]) * static_cast<WienerInt>(d);
  return sum * ((a * b + 1) / 2);
}

}  // namespace quarnel::testing
