#include "indices/Results.h"

#include "indices/WienerHosoya.h"
#include "platform/IntParse.h"
#include "platform/Messages.h"
#include "platform/Text.h"

namespace quarnel {

namespace {

using Operation = void (*)(std::int32_t, std::int32_t, IndexResult&);

void AddCombination(const char* torus, const char* tiling, Operation operation, std::int32_t c,
                    std::int32_t n, std::vector<ResultsValue>& values) {
  ResultsValue value{torus, tiling, {}};
  operation(c, n, value.result);
  values.push_back(std::move(value));
}

std::int32_t Convert(std::string_view text) {
  const std::optional<std::int32_t> value = ParseInt(text);
  if (!value) throw ConversionError(text);
  return *value;
}

std::string ConversionMessage(std::string_view text) { return Concat({"'", text, kMsgNotValidInteger}); }

}  // namespace

ConversionError::ConversionError(std::string_view text) : Error(ConversionMessage(text)) {}

std::vector<ResultsValue> ResultsValues(std::int32_t c, std::int32_t n, const ResultsTicks& ticks) {
  std::vector<ResultsValue> values;
  if (ticks.HTorus) {
    if (ticks.C6) AddCombination("TH", "C6", &HosoyaTHC6, c, n, values);
    if (ticks.C8) AddCombination("TH", "C8", &HosoyaTHC8, c, n, values);
  }
  if (ticks.VTorus) {
    if (ticks.C6) AddCombination("TV", "C6", &HosoyaTVC6, c, n, values);
    if (ticks.C8) AddCombination("TV", "C8", &HosoyaTVC8, c, n, values);
  }
  return values;
}

std::vector<std::string> ResultsLines(std::int32_t c, std::int32_t n, const ResultsTicks& ticks) {
  std::vector<std::string> lines;
  for (const ResultsValue& value : ResultsValues(c, n, ticks)) {
    lines.push_back(std::string(value.torus) + std::to_string(c) + "," + std::to_string(n) + value.tiling +
                    ": " + value.result.hosoya);
    lines.push_back("Wiener = " + WienerToText(value.result.wiener));
  }
  return lines;
}

std::vector<std::string> ResultsLinesFromText(std::string_view c_text, std::string_view n_text,
                                              const ResultsTicks& ticks) {
  const std::int32_t c = Convert(c_text);
  const std::int32_t n = Convert(n_text);
  return ResultsLines(c, n, ticks);
}

std::vector<std::string> TextBoxLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string ResultsFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace quarnel
