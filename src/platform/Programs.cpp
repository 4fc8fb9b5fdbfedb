#include "platform/Programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/Messages.h"
#include "platform/Text.h"

extern char** environ;

namespace quarnel {

namespace {

// Where PATH is not set: the folders a login shell would search.
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";
// How often a waiting run looks at the program when nothing else wakes it.
constexpr int kStepMilliseconds = 5;
// How long Reap waits for the rest of the group once the leader is gone.
constexpr int kGroupGoneMilliseconds = 1000;

[[noreturn]] void Fail(std::string_view what, std::string_view path, int err) {
  throw ProgramError(Concat({what, " \"", path, "\": ", std::strerror(err)}));
}

// $TMPDIR, or /tmp when it is not set, as an absolute path without a closing '/': the folder's name is
// handed to a program that runs elsewhere.
std::string TemporaryBase() {
  const char* set = std::getenv("TMPDIR");
  std::string base = set != nullptr && *set != '\0' ? set : "/tmp";
  if (base.front() != '/') {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(base, ignored);
    if (!ignored) base = absolute.string();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// What the child of a fork needs to become the program, made ready before the fork: between the fork and
// the exec only system calls are made, since any other thread of this process may have held a lock then.
struct ChildSetup {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* folder;       // null: this process's
  const char* output_file;  // null: standard output nowhere, standard error into `error_pipe`
  int error_pipe;
  pid_t parent;
};

// Puts the open descriptor `fd` at `target`, open across the exec.
bool MoveTo(int fd, int target) {
  if (fd == target) return ::fcntl(target, F_SETFD, 0) == 0;
  const bool moved = ::dup2(fd, target) == target;
  ::close(fd);
  return moved;
}

// The child's side: the program's signals, group, parent-death signal, descriptors and folder, then the
// program itself. What fails is reported through `report` as an errno.
[[noreturn]] void BecomeProgram(const ChildSetup& c, int report) {
  // This process's handlers are not the program's: every caught signal back to its default (and the four
  // that end a run, even when ignored here) before any may come through; then none held.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction before {};
    if (s == SIGKILL || s == SIGSTOP || ::sigaction(s, nullptr, &before) != 0) continue;
    const bool ends_a_run = s == SIGINT || s == SIGTERM || s == SIGHUP || s == SIGPIPE;
    if (ends_a_run || (before.sa_flags & SA_SIGINFO) != 0 ||
        (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN))
      ::sigaction(s, &defaults, nullptr);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  const auto failed = [&] {
    err = errno;
    while (::write(report, &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  };
  // Its own group, so that it and everything it starts (mpirun's ranks) can be stopped at once.
  if (::setpgid(0, 0) != 0) failed();
  // It ends when the thread that started it ends, however this process ends (SIGKILL included); a parent
  // already gone before the signal was set is seen here.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failed();
  if (::getppid() != c.parent) {
    errno = ESRCH;
    failed();
  }
  const int error_pipe = c.error_pipe >= 0 ? ::fcntl(c.error_pipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : -1;
  if (c.error_pipe >= 0 && error_pipe < 0) failed();
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0 || !MoveTo(in, STDIN_FILENO)) failed();
  const int out = c.output_file == nullptr
                      ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                      : ::open(c.output_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || !MoveTo(out, STDOUT_FILENO)) failed();
  if (error_pipe >= 0 ? !MoveTo(error_pipe, STDERR_FILENO) : ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
    failed();
  // No other descriptor of this process, whichever thread opened it without O_CLOEXEC.
  if (report > STDERR_FILENO + 1) ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
  if (c.folder != nullptr && ::chdir(c.folder) != 0) failed();
  ::execve(c.program, c.argv, c.envp);
  failed();
  ::_exit(127);
}

// Forks the child that becomes the program, and waits for its exec; 0, or the errno it failed with.
int Spawn(const ChildSetup& c, pid_t& pid) {
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  // _Fork runs no fork handlers of the libraries in this process (a numerical library's thread pool, say),
  // which are not the program's business.
  pid = ::_Fork();
  if (pid < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    pid = 0;
    return err;
  }
  if (pid == 0) {
    ::close(report[0]);
    BecomeProgram(c, report[1]);
  }
  ::close(report[1]);
  // Set from both sides, so that the group is there whichever runs first.
  ::setpgid(pid, pid);
  int err = 0;
  ssize_t got = 0;
  while ((got = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof err) && err != 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
    return err;
  }
  return 0;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(std::string_view name, std::string_view path) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos)
    return name.front() == '/' && IsExecutableFile(std::string(name)) ? std::string(name) : std::string();
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    std::string_view folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    const std::string candidate = Concat({folder, folder == "/" ? "" : "/", name});
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string SearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : kDefaultPath;
}

std::string FindOnPath(std::string_view name) { return FindOnPath(name, SearchPath()); }

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view name = name_of(*e);
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const std::string& setting) { return name_of(setting) == name; }))
      environment.emplace_back(*e);
  }
  for (const std::string& setting : settings)
    if (setting.find('=') != std::string::npos) environment.push_back(setting);
  return environment;
}

// ---- the private folder ----

std::optional<std::string> OwnerTag(pid_t pid) {
  const std::string proc = Concat({"/proc/", std::to_string(pid)});
  // The start time is the 22nd field of stat, the 20th after the name in parentheses (which may hold
  // anything, parentheses and spaces included).
  std::ifstream stat_file(Concat({proc, "/stat"}));
  std::string stat;
  if (!std::getline(stat_file, stat)) return std::nullopt;
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  if (!fields || field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // pid:[4026531836]: the pid namespace, so that a run in another container's namespace, whose numbers mean
  // other processes, is never taken for gone.
  std::error_code failed;
  const std::string space = std::filesystem::read_symlink(Concat({proc, "/ns/pid"}), failed).string();
  const std::size_t open = space.find('[');
  const std::size_t close = space.find(']');
  if (failed || open == std::string::npos || close == std::string::npos || close < open + 2)
    return std::nullopt;
  return Concat({std::to_string(pid), "-", field, "-", space.substr(open + 1, close - open - 1)});
}

void RemoveFoldersLeftBehind(std::string_view prefix) {
  const std::optional<std::string> ours = OwnerTag(::getpid());
  if (!ours) return;
  const std::string space = ours->substr(ours->rfind('-') + 1);
  const std::string base = TemporaryBase();
  DIR* const folder = ::opendir(base.c_str());
  if (folder == nullptr) return;
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    // PID-START-SPACE-XXXXXX after the prefix, numbers and six characters of mkdtemp's.
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t first = rest.find('-');
    const std::size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
    const std::size_t third = second == std::string_view::npos ? second : rest.find('-', second + 1);
    if (third == std::string_view::npos || rest.size() != third + 7) continue;
    const std::string_view tag = rest.substr(0, third);
    if (tag.find_first_not_of("0123456789-") != std::string_view::npos || first == 0 || second == first + 1 ||
        third == second + 1 || rest.substr(second + 1, third - second - 1) != space)
      continue;
    const std::string_view pid_text = tag.substr(0, first);
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) continue;
    // The same number and start time: the owner lives (this process among them).
    if (OwnerTag(pid) == tag) continue;
    left.emplace_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : left) {
    const std::string path = Concat({base, "/", name});
    // Only a folder of this user's, itself, not a link to one.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

PrivateFolder::PrivateFolder(std::string_view prefix, const std::vector<std::string>& names) {
  RemoveFoldersLeftBehind(prefix);
  // Looked up each time: a forked child is another process, with a folder of its own.
  const std::optional<std::string> owner = OwnerTag(::getpid());
  // Named for this process, so that once it is gone (killed beyond any handler) the next run knows the
  // folder for one left behind.
  const std::string pattern =
      Concat({TemporaryBase(), "/", prefix, owner ? Concat({*owner, "-"}) : std::string(), "XXXXXX"});
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Created and registered in one step, so that an interruption finds either neither or both.
  const UninterruptedStep step;
  if (::mkdtemp(name.data()) == nullptr) Fail(kMsgCannotCreateFolder, pattern, errno);
  path_ = name.data();
  try {
    registration_.emplace(path_, names);
  } catch (...) {
    ::rmdir(path_.c_str());
    throw;
  }
}

PrivateFolder::~PrivateFolder() {
  const UninterruptedStep step;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  registration_.reset();
}

std::string PrivateFolder::File(std::string_view name) const { return Concat({path_, "/", name}); }

void PrivateFolder::Write(std::string_view name, std::string_view content) const {
  const std::string path = File(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail(kMsgCannotWriteFile, path, errno);
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int err = written < 0 ? errno : EIO;
      ::close(fd);
      Fail(kMsgCannotWriteFile, path, err);
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) Fail(kMsgCannotWriteFile, path, errno);
}

std::string PrivateFolder::Read(std::string_view name) const {
  const std::string path = File(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return {};
  if (fd < 0) Fail(kMsgCannotReadFile, path, errno);
  std::string content;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      ::close(fd);
      Fail(kMsgCannotReadFile, path, err);
    }
    if (got == 0) break;
    content.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

// ---- the program ----

Program::Program(const ProgramStart& start, FolderInFlight* registration)
    : registration_(registration), grace_milliseconds_(start.grace_milliseconds) {
  const std::string program = start.argv.empty() ? std::string() : start.argv.front();
  // A relative name would be looked for in the folder the program runs in.
  if (program.empty() || program.front() != '/') Fail(kMsgCannotStart, program, ENOENT);
  int pipe_ends[2] = {-1, -1};
  if (start.output_file.empty() && ::pipe2(pipe_ends, O_CLOEXEC) != 0) Fail(kMsgCannotStart, program, errno);
  from_program_ = pipe_ends[0];

  const std::vector<char*> argv = Pointers(start.argv);
  std::vector<char*> envp;
  if (start.environment) envp = Pointers(*start.environment);
  const ChildSetup child{program.c_str(),
                         argv.data(),
                         start.environment ? envp.data() : environ,
                         start.folder.empty() ? nullptr : start.folder.c_str(),
                         start.output_file.empty() ? nullptr : start.output_file.c_str(),
                         pipe_ends[1],
                         ::getpid()};
  int failed = 0;
  {
    const UninterruptedStep step;
    failed = Spawn(child, pid_);
    if (failed == 0 && registration_ != nullptr) registration_->SetProcessGroup(pid_);
  }
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  if (failed != 0) {
    pid_ = 0;
    if (from_program_ >= 0) ::close(std::exchange(from_program_, -1));
    Fail(kMsgCannotStart, program, failed);
  }
}

Program::~Program() {
  if (pid_ != 0) Stop();
  if (from_program_ >= 0) ::close(from_program_);
}

void Program::ReadSaid(int milliseconds) {
  char block[4096];
  // A bounded number of reads, so that a program that never stops talking still lets the caller look up.
  for (int reads = 0; from_program_ >= 0 && reads < 64; ++reads, milliseconds = 0) {
    pollfd ready{from_program_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, milliseconds);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return;
    const ssize_t got = ::read(from_program_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(std::exchange(from_program_, -1));
      return;
    }
    said_.append(block, static_cast<std::size_t>(got));
    if (said_.size() > kMostKeptFromProgram) said_.erase(0, said_.size() - kMostKeptFromProgram);
  }
}

bool Program::Ended() {
  if (pid_ == 0) return true;
  ReadSaid(0);
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno == ECHILD;  // reaped behind our back (SIGCHLD ignored): it has ended all the same
  return info.si_pid != 0;
}

bool Program::Wait(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (Ended()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int step = static_cast<int>(std::min<long long>(left.count(), kStepMilliseconds));
    if (from_program_ >= 0)
      ReadSaid(step);
    else
      ::poll(nullptr, 0, step);
  }
}

int Program::Stop() noexcept {
  if (pid_ == 0) return 0;
  ::kill(-pid_, SIGTERM);
  try {
    Wait(grace_milliseconds_);
  } catch (...) {
    // No room for what it says: it is killed at once.
  }
  return Reap();
}

int Program::Reap() noexcept {
  if (pid_ == 0) return 0;
  ::kill(-pid_, SIGKILL);
  int status = 0;
  const pid_t group = pid_;
  {
    // The group's number is free for the system to hand out again once the leader is reaped: the handler
    // must not find it registered after that.
    const UninterruptedStep step;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (registration_ != nullptr) registration_->SetProcessGroup(0);
  }
  pid_ = 0;
  // What it said last is still in the pipe.
  try {
    for (int rounds = 0; rounds < 16 && from_program_ >= 0; ++rounds) {
      const std::size_t before = said_.size();
      ReadSaid(0);
      if (from_program_ >= 0 && said_.size() == before) break;
    }
  } catch (...) {
    // No room for the rest of what it said: what was kept stays.
  }
  // Whatever else was in the leader's group goes with it, reaped by whoever inherits it.
  for (int waited = 0; waited < kGroupGoneMilliseconds && ::kill(-group, 0) == 0; waited += kStepMilliseconds)
    ::poll(nullptr, 0, kStepMilliseconds);
  return status;
}

}  // namespace quarnel
