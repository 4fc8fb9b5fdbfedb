#include "platform/Programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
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

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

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

PrivateFolder::PrivateFolder(std::string_view prefix, const std::vector<std::string>& names) {
  const std::string pattern = Concat({TemporaryBase(), "/", prefix, "XXXXXX"});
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

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (start.output_file.empty()) {
    ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, pipe_ends[1], STDERR_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, start.output_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // No other descriptor of this process, whichever thread opened it without O_CLOEXEC.
  ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!start.folder.empty()) ::posix_spawn_file_actions_addchdir_np(&setup.actions, start.folder.c_str());
  // Its own group, so that it and everything it starts (mpirun's ranks) can be stopped at once; the
  // signals this thread holds (in the step below) and those this process catches are not handed down.
  ::posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&setup.attributes, &none);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaddset(&defaults, s);
  ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  ::posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::vector<char*> argv = Pointers(start.argv);
  std::vector<char*> envp;
  if (start.environment) envp = Pointers(*start.environment);
  int failed = 0;
  {
    const UninterruptedStep step;
    failed = ::posix_spawn(&pid_, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                           start.environment ? envp.data() : environ);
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
