/*
 * Sends text straight to descriptor 1 and turns failures into exceptions; GuardStandardDescriptors
 * has to run before files are opened, because it sets the flag that WriteOut tests first.
 */
#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quarnel {

namespace {

bool stdout_closed = false;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

[[noreturn]] void Fail(int err) {
  std::string text = "cannot write to standard output: ";
  text += std::strerror(err);
  throw OutputError(text);
}

}  // namespace

void GuardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (IsOpen(fd)) continue;
    if (fd == STDOUT_FILENO) stdout_closed = true;
    // open gives the lowest free number, which is this one.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null != fd && null >= 0) ::close(null);
  }
}

void WriteOut(std::string_view text) {
  if (stdout_closed) Fail(EBADF);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t w = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    // write may take only part: of 100 bytes with 60 accepted, the next round sends the remaining
    // 40.
    done += static_cast<std::size_t>(w);
  }
}

}  // namespace quarnel
