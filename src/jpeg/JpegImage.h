// Decoding the About window's logo pictures with libjpeg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace quarnel {

// 8-bit RGB pixels, row after row, three bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A file that opened but is not a JPEG picture libjpeg can read; the text is libjpeg's own.
class JpegError : public Error {
 public:
  using Error::Error;
};

// The picture in the file, or nothing when the file cannot be opened. Throws JpegError when it cannot be
// decoded; nothing leaks and the process goes on.
std::optional<RgbImage> LoadJpegFile(const std::string& path);

}  // namespace quarnel
