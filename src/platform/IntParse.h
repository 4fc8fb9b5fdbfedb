// The integer syntax of the edit boxes, shared by the main window and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

// Leading blanks, at most one sign, then decimal digits, or hexadecimal digits after "$", "x", "X" or "0x".
// Nothing may follow. Empty text, any other character or a value outside the signed 32-bit range fails.
std::optional<std::int32_t> ParseInt(std::string_view text);

}  // namespace quarnel
