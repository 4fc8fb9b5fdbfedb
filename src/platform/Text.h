// Text built of several pieces, appended in one go.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quarnel {

// "a" + b + "c", with its room taken once. Text is built here rather than with operator+ on temporaries:
// GCC 12 warns falsely, when optimizing, of overlapping copies in such concatenations.
inline std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace quarnel
