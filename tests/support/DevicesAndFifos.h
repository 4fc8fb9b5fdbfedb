// Files that are not regular files, for the tests of writing onto them: a FIFO read by a thread of the test,
// a character device made in a test's folder, and what kind of file a name is.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace quarnel::testing {

// A FIFO made at `path`, open for reading from the moment it is made (so that a writer's open never waits)
// and read by a thread of its own, every writer in turn. Bytes() gives all that was read once the writers
// are done: call it when the last one has closed the FIFO.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { Read(); });
  }
  ~FifoReader() { Bytes(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool Made() const { return fd_ >= 0; }

  const std::string& Bytes() {
    if (thread_.joinable()) {
      stop_.store(true);
      thread_.join();
      ::close(fd_);
    }
    return bytes_;
  }

 private:
  void Read() {
    char block[65536];
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, 20);
      const bool stopping = stop_.load();
      if (polled == 0 && stopping) return;
      ssize_t got;
      while ((got = ::read(fd_, block, sizeof block)) > 0)
        bytes_.append(block, static_cast<std::size_t>(got));
      // 0: no writer has the FIFO open now, and all it wrote has been read.
      if (got == 0 && stopping) return;
      if (got == 0 || polled == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int fd_ = -1;
  std::string bytes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The null device made again at `path` (character device 1, 3). False where it cannot be made or opened
// there: not root, or a file system mounted without devices.
inline bool MakeNullDevice(const std::string& path) {
  if (::geteuid() != 0 || ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(path.c_str());
    return false;
  }
  ::close(fd);
  return true;
}

// Whether `path`, links followed, is the character device major:minor.
inline bool IsCharacterDevice(const std::string& path, unsigned major, unsigned minor) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) == major &&
         ::minor(st.st_rdev) == minor;
}

// Whether `path` itself (not followed) is a FIFO.
inline bool IsFifo(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// /dev/null and /dev/full are the machine's, shared with every program on it: a writer that renamed a file
// over them, run as root, would take them away from all. They are written only once `write`, asked to write
// a FIFO made at `probe`, has fed it without putting anything in its place. The FIFO is removed again.
template <typename Write>
bool WritesAFifoInPlace(const std::string& probe, Write write) {
  bool in_place = false;
  {
    FifoReader reader(probe);
    if (!reader.Made()) return false;
    write(probe);
    in_place = !reader.Bytes().empty() && IsFifo(probe);
  }
  ::unlink(probe.c_str());
  return in_place;
}

// Whether /dev/full is there as the device that refuses every byte.
inline bool HasFullDevice() { return IsCharacterDevice("/dev/full", 1, 7); }

}  // namespace quarnel::testing
