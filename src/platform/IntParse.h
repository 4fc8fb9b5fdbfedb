// The number syntax of the edit boxes, shared by the main window and the command line: integers for the
// sizes and counts, whole or decimal numbers for the radii.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

// Leading blanks, at most one sign, then decimal digits, or hexadecimal digits after "$", "x", "X" or "0x".
// Nothing may follow. Empty text, any other character or a value outside the signed 32-bit range fails.
std::optional<std::int32_t> ParseInt(std::string_view text);

// A radius: a whole number as ParseInt reads it ("3", "$10", " -2"), or else a decimal number with a point
// after the same leading blanks and at most one sign ("2.5", "-.5", "2.", "1e3", "3000000000"). Nothing may
// follow. A value that is not finite (an overflow such as "1e999", "inf", "nan") and any other text fail.
// The window maps its locale's decimal comma to the point before it asks.
std::optional<double> ParseRadius(std::string_view text);

}  // namespace quarnel
