#include "jpeg/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

extern "C" {
#include <jpeglib.h>
}

#include "platform/Messages.h"
#include "platform/Text.h"

namespace quarnel {

namespace {

// libjpeg ends the process on an error unless the handler leaves by other means: this one jumps back
// into DecodeFrom, which cleans up and throws.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->back, 1);
}

// Warnings (a file that ends early, for example) are not worth a word: the picture is shown as far as it
// goes.
void OnMessage(j_common_ptr) {}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Only plain data lives in this frame across the jump; the picture's storage belongs to the caller.
bool DecodeFrom(std::FILE* file, RgbImage* out, char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = &OnError;
  err.pub.output_message = &OnMessage;
  err.message[0] = '\0';
  if (setjmp(err.back) != 0) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
  out->rgb.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<RgbImage> LoadJpegFile(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  auto image = std::make_unique<RgbImage>();
  char message[JMSG_LENGTH_MAX];
  if (!DecodeFrom(file.get(), image.get(), message))
    throw JpegError(Concat({kMsgCannotReadPicture, " \"", path, "\": ", message}));
  return std::move(*image);
}

}  // namespace quarnel
