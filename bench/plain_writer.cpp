// The yardstick for the batch's files: writes the bytes of every file in SOURCE into TARGET with the same
// durability as the batch and no computation at all. Every file is in memory first (mapped, each page
// faulted in, so that reading costs next to nothing); then each is written to ".NAME.tmp-XXXXXX" in TARGET
// (open, fchmod to the permission bits a new file of the batch gets, write, fsync, close), renamed to NAME,
// and TARGET itself is fsynced after each rename. By default the files go one after the other; --parallel N
// writes them on N threads, so that their flushes overlap as the batch's do.
//
//   plain_writer [--parallel N] SOURCE TARGET
//
// TARGET must exist, as the batch's --dir must. The files go in name order. On standard error: the
// number of files and bytes, and the seconds of the reading and of the writing (the whole process's time
// holds both, and the start-up).
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct File {
  std::string name;
  std::string_view bytes;  // mapped for the whole run
};

[[noreturn]] void Die(const std::string& what, const std::string& path, int err) {
  std::fprintf(stderr, "plain_writer: %s \"%s\": %s\n", what.c_str(), path.c_str(), std::strerror(err));
  std::exit(1);
}

void SyncOrDie(int fd, const std::string& path) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  if (r != 0) Die("Cannot sync", path, errno);
}

// The file's bytes, mapped and faulted in at once: in memory before any writing starts, without the cost
// of copying them into a buffer of our own.
std::string_view MapWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die("Cannot open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) Die("Cannot stat", path, errno);
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size == 0) {
    ::close(fd);
    return {};
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) Die("Cannot read", path, errno);
  ::close(fd);
  return {static_cast<const char*>(data), size};
}

// Every plain file of the folder (not its hidden ones), by name.
std::vector<File> ReadFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Die("Cannot open folder", folder, errno);
  std::vector<File> files;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({entry->d_name, MapWhole(path)});
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
  return files;
}

// One file put in place the durable way: its bytes on the disk under a temporary name, the rename, and
// the folder's entry on the disk.
void WriteOne(const std::string& target, int target_fd, const File& file, mode_t mode) {
  std::string temporary = target + "/." + file.name + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Die("Cannot create", temporary, errno);
  if (::fchmod(fd, mode) != 0) Die("Cannot set the mode of", temporary, errno);
  std::size_t done = 0;
  while (done < file.bytes.size()) {
    const ssize_t w = ::write(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) Die("Cannot write", temporary, w < 0 ? errno : EIO);
    done += static_cast<std::size_t>(w);
  }
  SyncOrDie(fd, temporary);
  if (::close(fd) != 0) Die("Cannot close", temporary, errno);
  const std::string final_path = target + "/" + file.name;
  if (::rename(temporary.c_str(), final_path.c_str()) != 0) Die("Cannot rename", temporary, errno);
  SyncOrDie(target_fd, target);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: plain_writer [--parallel N] SOURCE TARGET\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 1;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--parallel") {
      if (++i == argc) Usage();
      char* end = nullptr;
      const long n = std::strtol(argv[i], &end, 10);
      if (*end != '\0' || n < 1 || n > 1024) Usage();
      threads = static_cast<unsigned>(n);
    } else if (arg == "-h" || arg == "--help") {
      Usage();
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() != 2) Usage();
  const std::string& source = folders[0];
  const std::string& target = folders[1];

  // The bits a new file gets from the umask, read while no other thread runs.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;

  const int target_fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (target_fd < 0) Die("Cannot open folder", target, errno);

  const auto read_start = std::chrono::steady_clock::now();
  const std::vector<File> files = ReadFolder(source);
  const double read_seconds = SecondsSince(read_start);
  std::size_t bytes = 0;
  for (const File& file : files) bytes += file.bytes.size();

  const auto write_start = std::chrono::steady_clock::now();
  if (threads == 1) {
    for (const File& file : files) WriteOne(target, target_fd, file, mode);
  } else {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, files.size()); ++t)
      workers.emplace_back([&] {
        for (std::size_t i; (i = next++) < files.size();) WriteOne(target, target_fd, files[i], mode);
      });
    for (std::thread& worker : workers) worker.join();
  }
  ::close(target_fd);
  const double write_seconds = SecondsSince(write_start);

  std::fprintf(stderr, "plain_writer: %zu files, %zu bytes, %u thread%s: read %.6f s, write %.6f s\n",
               files.size(), bytes, threads, threads == 1 ? "" : "s", read_seconds, write_seconds);
  return 0;
}
