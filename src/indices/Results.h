// The lines of the results window: the Hosoya polynomial and the Wiener number of every ticked combination
// of H or V torus with C6 or C8 tiling, and the text file they are saved as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indices/WienerHosoya.h"
#include "platform/Error.h"

namespace quarnel {

// A c or n text that is not an integer. Its text names the offending text:
// "'3a' is not a valid integer value".
class ConversionError : public Error {
 public:
  explicit ConversionError(std::string_view text);
};

// Which of the combinations the lines cover: the first two torus types and the first two tilings.
struct ResultsTicks {
  bool HTorus = false;
  bool VTorus = false;
  bool C6 = false;
  bool C8 = false;
};

// One ticked combination and its answer: torus "TH" or "TV", tiling "C6" or "C8".
struct ResultsValue {
  const char* torus;
  const char* tiling;
  IndexResult result;
};

// The answers of every ticked combination, in the order of the lines below.
std::vector<ResultsValue> ResultsValues(std::int32_t c, std::int32_t n, const ResultsTicks& ticks);

// Two lines per ticked combination, in the order TH C6, TH C8, TV C6, TV C8: "TH%d,%dC6: " filled with
// (c, n) and followed by the polynomial text (or "Not defined"), then "Wiener = " and the Wiener number in
// signed decimal (-1 beside "Not defined"). No ticked combination gives no lines.
std::vector<std::string> ResultsLines(std::int32_t c, std::int32_t n, const ResultsTicks& ticks);

// The same from the c and n texts as the user typed them, read with the edit boxes' integer syntax.
// Throws ConversionError, naming the first text that is not an integer (c before n); then there are no lines.
std::vector<std::string> ResultsLinesFromText(std::string_view c_text, std::string_view n_text,
                                              const ResultsTicks& ticks);

// The lines of a multi-line text box: split at CR LF, LF or a lone CR; a line break at the very end does
// not start another line, so empty text has no lines.
std::vector<std::string> TextBoxLines(std::string_view text);

// The results file: every line, as 8-bit text, followed by CR LF. No lines give an empty file.
std::string ResultsFileText(const std::vector<std::string>& lines);

}  // namespace quarnel
