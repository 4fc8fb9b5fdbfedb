// Standard output that never loses a line silently: each line is written at once, and one that cannot be
// written (a full disk, a closed descriptor) raises OutputError, which ends the batch with a message.
#pragma once

#include <string_view>

#include "platform/Error.h"

namespace quarnel {

// "cannot write to standard output: No space left on device".
class OutputError : public Error {
 public:
  using Error::Error;
};

// Makes sure descriptors 0, 1 and 2 are open: a closed one gets /dev/null, so that no file the batch opens
// can take its number and receive what was meant for the terminal. A closed standard output is remembered:
// writing to it then fails as it would have ("Bad file descriptor").
void GuardStandardDescriptors();

// Writes the whole text to standard output; throws OutputError when it cannot.
void WriteOut(std::string_view text);

}  // namespace quarnel
