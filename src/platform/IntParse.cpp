/*
 * Turns typed text into a 32-bit integer or a finite double, giving nullopt for anything
 * malformed. Both parsers share one step that skips blanks and a sign, then read the magnitude and
 * apply the sign last. The radius parser tries the integer syntax first and falls back to
 * std::from_chars.
 */
#include "platform/IntParse.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quarnel {

namespace {

int DigitValue(char ch, int base) {
  int v = -1;
  if (ch >= '0' && ch <= '9')
    v = ch - '0';
  else if (ch >= 'a' && ch <= 'f')
    v = ch - 'a' + 10;
  else if (ch >= 'A' && ch <= 'F')
    v = ch - 'A' + 10;
  // Refuses hex letters in a decimal number: 'a' gives 10, which is not below base 10.
  return v < base ? v : -1;
}

// Where a number starts after the leading blanks and at most one sign, and whether that sign is a minus.
struct NumberStart {
  std::size_t pos = 0;
  bool negative = false;
};

NumberStart SkipBlanksAndSign(std::string_view text) {
  NumberStart start;
  while (start.pos < text.size() && text[start.pos] == ' ') ++start.pos;
  if (start.pos < text.size() && (text[start.pos] == '+' || text[start.pos] == '-')) {
    start.negative = text[start.pos] == '-';
    ++start.pos;
  }
  return start;
}

}  // namespace

std::optional<std::int32_t> ParseInt(std::string_view text) {
  auto [pos, negative] = SkipBlanksAndSign(text);
  int base = 10;
  const std::string_view rest = text.substr(pos);
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    base = 16;
    pos += 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && rest[1] == 'x') {
    base = 16;
    pos += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", fails here.
  if (pos >= text.size()) return std::nullopt;
  // The magnitude may reach 2147483648 only after a minus, so "-2147483648" passes and
  // "2147483648" fails.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const int d = DigitValue(text[pos], base);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<double> ParseRadius(std::string_view text) {
  if (const std::optional<std::int32_t> whole = ParseInt(text)) return static_cast<double>(*whole);
  const auto [pos, negative] = SkipBlanksAndSign(text);
  // A digit or the point comes first: no second sign, no "inf" or "nan".
  const std::string_view rest = text.substr(pos);
  if (rest.empty() || !((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.')) return std::nullopt;
  double value = 0;
  const char* const end = rest.data() + rest.size();
  const auto [stop, error] = std::from_chars(rest.data(), end, value);
  // Trailing text fails because stop falls short of end: "2.5x" stops at the x.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace quarnel
