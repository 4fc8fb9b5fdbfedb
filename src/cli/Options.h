// The command line of quarnel-batch: the request its words make, or the message it refuses them with.
#pragma once

#include <string>
#include <vector>

#include "request/Request.h"

namespace quarnel {

struct ParsedCommandLine {
  int status = 0;       // 0: run the request; 2: bad arguments (message says why)
  std::string message;  // for the user, on standard error: the program's name first, the usage text after
                        // a word it does not know how to read
  BatchRequest request;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace quarnel
