#include "output/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>

#include "platform/FilesInFlight.h"

namespace quarnel {

namespace {

constexpr std::string_view kTemporaryMark = ".quarnel-tmp-";
constexpr std::string_view kRandomLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 6;
// A temporary file this much older than now belongs to no run still going: a write takes well under it.
constexpr std::int64_t kLeftoverAgeNs = 60'000'000'000;
// As many links in a row as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
constexpr int kMaxNameTries = 100;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw IoError(what + " \"" + path + "\": " + std::strerror(err));
}

// "dir/a.hin" -> "dir/", "a.hin" -> "".
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The folder to open: "dir/a.hin" -> "dir", "/a.hin" -> "/", "a.hin" -> ".".
std::string FolderOf(const std::string& path) {
  const std::string prefix = FolderPrefix(path);
  if (prefix.empty()) return ".";
  if (prefix == "/") return prefix;
  return prefix.substr(0, prefix.size() - 1);
}

// The file that writing `path` really changes: `path` itself, or the end of the chain of symbolic links
// that starts there (which need not exist yet). `exists` and `st` tell about that file.
struct Destination {
  std::string path;
  bool exists = false;
  struct stat st {};
};

Destination FollowLinks(const std::string& path) {
  Destination d;
  d.path = path;
  for (int links = 0;; ++links) {
    if (::lstat(d.path.c_str(), &d.st) != 0) {
      if (errno != ENOENT) Fail("Cannot create file", path, errno);
      return d;
    }
    if (!S_ISLNK(d.st.st_mode)) {
      d.exists = true;
      return d;
    }
    if (links == kMaxLinks) Fail("Cannot write file", path, ELOOP);
    char to[PATH_MAX];
    const ssize_t n = ::readlink(d.path.c_str(), to, sizeof to);
    if (n < 0) Fail("Cannot write file", path, errno);
    if (static_cast<std::size_t>(n) == sizeof to) Fail("Cannot write file", path, ENAMETOOLONG);
    const std::string link(to, static_cast<std::size_t>(n));
    // A relative link is relative to the folder the link is in.
    d.path = link.front() == '/' ? link : FolderPrefix(d.path) + link;
  }
}

// The process's umask, without setting it: umask(2) can only be read by changing it, which would race with
// any other thread creating a file meanwhile.
mode_t CurrentUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[4096];
    std::size_t size = 0;
    for (ssize_t got; size < sizeof text && (got = ::read(fd, text + size, sizeof text - size)) > 0;)
      size += static_cast<std::size_t>(got);
    ::close(fd);
    const std::string_view status(text, size);
    const std::size_t at = status.find("\nUmask:");
    if (at != std::string_view::npos) {
      mode_t mask = 0;
      std::size_t i = at + 7;
      while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
      const std::size_t digits = i;
      for (; i < size && text[i] >= '0' && text[i] <= '7'; ++i) mask = mask * 8 + (text[i] - '0');
      if (i > digits) return mask & 0777;
    }
  }
  static std::mutex one_at_a_time;
  const std::lock_guard<std::mutex> lock(one_at_a_time);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string RandomLetters() {
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32) ^
                                      static_cast<std::uint64_t>(::time(nullptr)));
  std::uniform_int_distribution<std::size_t> pick(0, kRandomLetters.size() - 1);
  std::string out(kRandomLength, ' ');
  for (char& c : out) c = kRandomLetters[pick(random)];
  return out;
}

bool IsRandomLetter(char c) { return kRandomLetters.find(c) != std::string_view::npos; }

// Removes, from `folder`, the temporary files of `name` left by a run that was killed before it could
// remove them: `.NAME.quarnel-tmp-` and six letters or digits, a plain file, older than a minute. Younger
// ones may belong to a run still going, and so may one this program has staged and not yet put in place
// (behind a long relaxation, say); nothing else is touched. `prefix_path` is the folder as the file's path
// begins with it.
void RemoveLeftovers(const std::string& folder, const std::string& prefix_path, const std::string& name) {
  const std::string prefix = "." + name + std::string(kTemporaryMark);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view found(entry->d_name);
    if (found.size() != prefix.size() + kRandomLength || found.substr(0, prefix.size()) != prefix) continue;
    bool random_end = true;
    for (char c : found.substr(prefix.size())) random_end = random_end && IsRandomLetter(c);
    if (!random_end) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    const std::int64_t age = (static_cast<std::int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
                             (now.tv_nsec - st.st_mtim.tv_nsec);
    if (age > kLeftoverAgeNs && !IsTemporaryFileInFlight(prefix_path + entry->d_name))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// fsync, again when a signal cut it short. A file system that cannot sync at all (EINVAL) gives no
// stronger promise than the one already made; that is not a failure of this file.
int Sync(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r == 0 || errno == EINVAL ? 0 : errno;
}

// The folder's own entries reach the disk: the rename is only durable once they do. 0 or the errno.
int SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = Sync(fd);
  ::close(fd);
  return err;
}

long SystemWrite(int fd, const void* data, unsigned long size) { return ::write(fd, data, size); }

}  // namespace

void ReplaceFileContent(const std::string& path, std::string_view content) {
  ReplaceFileContent(path, content, &SystemWrite);
}

void ReplaceFileContent(const std::string& path, std::string_view content, WriteCall write_call) {
  StageFileContent(path, content, write_call).Commit();
}

StagedFile StageFileContent(const std::string& path, std::string_view content) {
  return StageFileContent(path, content, &SystemWrite);
}

StagedFile StageFileContent(const std::string& path, std::string_view content, WriteCall write_call) {
  const Destination dest = FollowLinks(path);
  const std::string name = BaseName(dest.path);
  if (name.empty()) Fail("Cannot write file", path, EISDIR);
  // What is there now decides whether it may be replaced, and which permission bits the new file gets.
  mode_t mode;
  if (dest.exists) {
    if (S_ISDIR(dest.st.st_mode)) Fail("Cannot write file", path, EISDIR);
    // Root may write anything, but a file without a single write bit was made read-only on purpose.
    if ((::access(dest.path.c_str(), W_OK) != 0 && errno == EACCES) || (dest.st.st_mode & 0222) == 0)
      Fail("Cannot write file", path, EACCES);
    mode = dest.st.st_mode & 07777;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  const std::string folder = FolderOf(dest.path);
  RemoveLeftovers(folder, FolderPrefix(dest.path), name);
  // The temporary file is registered before it exists, in one step with its creation: an interruption
  // finds either no file and no registration, or both.
  const std::string stem = FolderPrefix(dest.path) + "." + name + std::string(kTemporaryMark);
  if (stem.size() + kRandomLength >= PATH_MAX) Fail("Cannot create file", path, ENAMETOOLONG);
  StagedFile staged;
  staged.path_ = path;
  staged.target_ = dest.path;
  staged.folder_ = folder;
  int fd = -1;
  for (int tries = 1;; ++tries) {
    staged.temporary_ = stem + RandomLetters();
    const UninterruptedStep step;
    staged.registered_ = std::make_unique<FileInFlight>(path, staged.temporary_);
    fd = ::open(staged.temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) break;
    const int err = errno;
    // Nothing of ours is there (with EEXIST, that name is someone else's file): the registration ends with
    // the attempt, before an interruption could take the name for ours.
    staged.registered_.reset();
    if (err != EEXIST || tries == kMaxNameTries) Fail("Cannot create file", path, err);
  }
  // From here on the staged file removes its temporary file when it is given up, this failure among them.
  auto abandon = [&](const char* what, int err) {
    ::close(fd);
    Fail(what, path, err);
  };
  // Created private, the file gets its final permission bits before any byte goes in.
  if (::fchmod(fd, mode) != 0) abandon("Cannot create file", errno);
  std::size_t done = 0;
  while (done < content.size()) {
    const long w = write_call(fd, content.data() + done, content.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      abandon("Cannot write file", errno);
    }
    if (w == 0) abandon("Cannot write file", EIO);
    done += static_cast<std::size_t>(w);
  }
  // The bytes are on the disk before the name points at them: a power cut after the rename must not find
  // an empty file where the old one was.
  if (const int err = Sync(fd); err != 0) abandon("Cannot write file", err);
  if (::close(fd) != 0) Fail("Cannot write file", path, errno);
  return staged;
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() noexcept {
  if (!registered_) return;
  {
    const UninterruptedStep step;
    ::unlink(temporary_.c_str());
    registered_.reset();
  }
}

void StagedFile::Commit() {
  if (!registered_) return;
  {
    // Renamed and unregistered in one step: an interruption finds the file either not yet in place (and
    // removes the temporary) or in place and no longer in flight.
    const UninterruptedStep step;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      ::unlink(temporary_.c_str());
      registered_.reset();
      Fail("Cannot write file", path_, err);
    }
    registered_.reset();
  }
  // The new file is in place; if its folder's entry cannot be made durable, the user is still told.
  if (const int err = SyncFolder(folder_); err != 0) Fail("Cannot write file", path_, err);
}

}  // namespace quarnel
