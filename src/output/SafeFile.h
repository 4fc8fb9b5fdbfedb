// Replacing a file in one piece: the new content goes into a temporary file beside the target, which reaches
// the disk and is renamed over the target only once it is complete. On failure the temporary file is removed
// and an earlier file of that name is left as it was.
//
// The temporary file is `.NAME.quarnel-tmp-XXXXXX` (six random letters or digits), registered in
// FilesInFlight for its whole life so that an interruption removes it. Such files older than a minute, left
// by a run that was killed outright, are removed before NAME is written again.
//
// A file the user cannot write (no write permission, or no write bit at all) is refused and left alone; a
// replaced file keeps its permission bits; a symbolic link stays a link, and the file it finally leads to is
// the one replaced.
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

// Writes `content` as the whole file `path`; throws IoError on any failure. The errors name `path` as given.
void ReplaceFileContent(const std::string& path, std::string_view content);

// The same, with the system call that writes the bytes given, so that a failing device can be put in its
// place (a disk that fills up halfway through a file).
using WriteCall = long (*)(int fd, const void* data, unsigned long size);
void ReplaceFileContent(const std::string& path, std::string_view content, WriteCall write_call);

}  // namespace quarnel
