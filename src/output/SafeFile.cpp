#include "output/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarnel {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw IoError(what + " \"" + path + "\": " + std::strerror(err));
}

// The temporary file: a hidden name beside the target, so that the rename stays within one folder.
std::string TemporaryName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".XXXXXX";
}

long SystemWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }

}  // namespace

void ReplaceFileContent(const std::string& path, std::string_view content) {
  ReplaceFileContent(path, content, &SystemWrite);
}

void ReplaceFileContent(const std::string& path, std::string_view content, WriteCall write_call) {
  std::string tmp = TemporaryName(path);
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) Fail("Cannot create file", path, errno);
  auto abandon = [&](const char* what, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    Fail(what, path, err);
  };
  // mkstemp makes the file private; a structure file gets the usual permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) abandon("Cannot create file", errno);
  std::size_t done = 0;
  while (done < content.size()) {
    const long w = write_call(fd, content.data() + done, content.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      abandon("Cannot write file", errno);
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    Fail("Cannot write file", path, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    Fail("Cannot write file", path, err);
  }
}

}  // namespace quarnel
