// Replacing a file in one piece: the new content goes into a temporary file beside the target, which is
// renamed over the target only once it is complete and closed. On failure the temporary file is removed
// and an earlier file of that name is left as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

namespace quarnel {

// An input/output failure, with the file name and the system's own reason in its text.
class IoError : public Error {
 public:
  using Error::Error;
};

// Writes `content` as the whole file `path`; throws IoError on any failure.
void ReplaceFileContent(const std::string& path, std::string_view content);

// The same, with the system call that writes the bytes given, so that a failing device can be put in its
// place (a disk that fills up halfway through a file).
using WriteCall = long (*)(int fd, const void* data, unsigned long size);
void ReplaceFileContent(const std::string& path, std::string_view content, WriteCall write_call);

}  // namespace quarnel
