#include "cli/Options.h"

#include "platform/Text.h"

namespace quarnel {

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  RequestReading reading = ReadCommandLine(args);
  ParsedCommandLine out;
  if (reading.refusal.empty()) {
    out.request = std::move(reading.request);
    return out;
  }
  out.status = 2;
  out.message = Concat({"quarnel-batch: ", reading.refusal});
  if (reading.usage) out.message += Concat({"\n", UsageText()});
  return out;
}

}  // namespace quarnel
