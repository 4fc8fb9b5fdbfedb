#include "relax/LammpsRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/FilesInFlight.h"
#include "platform/Text.h"

extern char** environ;

namespace quarnel {

namespace {

constexpr const char* kMissing = "--relax needs LAMMPS: install the lammps and lammps-data packages";

// How often the run looks at the program and the watch.
constexpr int kPollMilliseconds = 25;
// How long a cancelled program has to end on SIGTERM before SIGKILL. A lone lmp ends at once; mpirun
// passes the signal on to its ranks, which Open MPI puts in process groups of their own, and ends once they
// have (about 0.7 s here): killed before that, it would leave them running.
constexpr int kTermMilliseconds = 2000;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw Error("cannot write " + path);
}

// The folder of one run, created and registered in one step and removed with its registration ended in
// another, on every path out of the run.
class RunFolder {
 public:
  RunFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "quarnel-relax-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const UninterruptedStep step;
    if (::mkdtemp(name.data()) == nullptr) throw Error(SystemError("cannot create a folder like " + pattern));
    path_ = name.data();
    try {
      registration_.emplace(path_, std::vector<std::string>{kLammpsData, kLammpsScript, kLammpsLog,
                                                            kLammpsScreen, kLammpsDump});
    } catch (...) {
      ::rmdir(path_.c_str());
      throw;
    }
  }
  ~RunFolder() {
    const UninterruptedStep step;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    registration_.reset();
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const char* name) const { return path_ + "/" + name; }
  FolderInFlight& registration() { return *registration_; }

 private:
  std::string path_;
  std::optional<FolderInFlight> registration_;
};

// The program, in a process group of its own, from its start until its leader has been reaped; the group is
// killed on every path that leaves it running.
class Child {
 public:
  Child(const RunFolder& folder, FolderInFlight& registration, const std::vector<std::string>& argv,
        const std::vector<std::string>& env)
      : registration_(registration) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string screen = folder.File(kLammpsScreen);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    // Its own group, so that it and everything it starts (mpirun's ranks) can be stopped at once; the
    // signals this thread holds (in the step below) and those the program caught are not handed down.
    ::posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaddset(&defaults, s);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int failed = 0;
    {
      const UninterruptedStep step;
      failed = ::posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data());
      if (failed == 0) registration_.SetProcessGroup(pid_);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (failed != 0) {
      pid_ = 0;
      errno = failed;
      throw RelaxFailed(SystemError("LAMMPS failed: cannot start " + argv[0]));
    }
  }
  ~Child() {
    if (pid_ != 0) Stop();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The leader has ended (it is left unreaped, so the group's number stays ours).
  bool Ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
  }

  // SIGTERM to the group, SIGKILL after kTermMilliseconds, then reaped.
  void Stop() noexcept {
    ::kill(-pid_, SIGTERM);
    for (int waited = 0; waited < kTermMilliseconds && !Ended(); waited += 5) ::poll(nullptr, 0, 5);
    Reap();
  }

  // Kills what is left of the group, reaps the leader and waits for the group to be gone; the leader's wait
  // status.
  int Reap() noexcept {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    const pid_t group = pid_;
    {
      const UninterruptedStep step;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      registration_.SetProcessGroup(0);
    }
    pid_ = 0;
    // Whatever else was in the leader's group goes with it, reaped by whoever inherits it.
    for (int waited = 0; waited < 1000 && ::kill(-group, 0) == 0; waited += 5) ::poll(nullptr, 0, 5);
    return status;
  }

 private:
  FolderInFlight& registration_;
  pid_t pid_ = 0;
};

// Follows the log as it grows: the stage markers and the thermo lines under them.
class LogFollower {
 public:
  LogFollower(std::string path, const LammpsJob& job, RelaxWatch* watch)
      : path_(std::move(path)),
        stage_iterations_(job.stage_iterations),
        stage_tolerances_(job.stage_tolerances),
        watch_(watch) {}
  ~LogFollower() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  void Poll() {
    if (watch_ == nullptr) return;
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    char buf[65536];
    for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;)
      pending_.append(buf, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
      Line(std::string_view(pending_).substr(start, end - start));
    pending_.erase(0, start);
  }

 private:
  static bool Number(std::string_view token) {
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    return ec == std::errc() && end == token.data() + token.size();
  }

  void Line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.substr(0, kStageMarker.size()) == kStageMarker) {
      int stage = 0;
      const std::string_view rest = line.substr(kStageMarker.size());
      const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), stage);
      if (ec == std::errc() && end == rest.data() + rest.size() && stage >= 1) {
        stage_ = stage - 1;
        first_force_ = 0;
        reported_ = -1;
        Report(0);
      }
      return;
    }
    if (stage_ < 0 || static_cast<std::size_t>(stage_) >= stage_iterations_.size()) return;
    // A thermo line: numbers only, the first a whole step.
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) tokens.push_back(line.substr(i, j - i));
      i = j;
    }
    if (tokens.size() < 2) return;
    std::uint64_t step = 0;
    const auto [end, ec] = std::from_chars(tokens[0].data(), tokens[0].data() + tokens[0].size(), step);
    if (ec != std::errc() || end != tokens[0].data() + tokens[0].size()) return;
    for (std::size_t i = 1; i < tokens.size(); ++i)
      if (!Number(tokens[i])) return;
    const std::uint64_t most = std::max<std::uint32_t>(1, stage_iterations_[stage_]);
    int percent = static_cast<int>(std::min<std::uint64_t>(100, step * 100 / most));
    if (static_cast<std::size_t>(stage_) < stage_tolerances_.size() && tokens.size() >= 3) {
      double force = 0;
      std::from_chars(tokens[2].data(), tokens[2].data() + tokens[2].size(), force);
      const double tolerance = stage_tolerances_[stage_];
      if (force > 0 && first_force_ <= 0) first_force_ = force;
      if (force > 0 && tolerance > 0 && first_force_ > tolerance && force < first_force_) {
        const double share = std::log(first_force_ / force) / std::log(first_force_ / tolerance);
        percent = std::max(percent, static_cast<int>(std::min(100.0, 100 * share)));
      }
    }
    // The gauge does not run back within a stage.
    Report(std::max(percent, reported_));
  }

  void Report(int percent) {
    if (percent == reported_) return;
    reported_ = percent;
    watch_->Progress(percent);
  }

  std::string path_;
  const std::vector<std::uint32_t>& stage_iterations_;
  const std::vector<double>& stage_tolerances_;
  RelaxWatch* watch_;
  double first_force_ = 0;  // the largest force at the start of the stage
  int fd_ = -1;
  std::string pending_;
  int stage_ = -1;
  int reported_ = -1;
};

}  // namespace

std::string FindOnPath(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos)
    return IsExecutableFile(std::string(name)) ? std::string(name) : std::string();
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::string dir(dirs.substr(start, end - start));
    if (dir.empty()) dir.push_back('.');
    const std::string candidate = Concat({dir, "/", name});
    if (IsExecutableFile(candidate)) return candidate;
    if (end == dirs.size()) return {};
    start = end + 1;
  }
}

std::vector<std::string> LammpsCommand(unsigned processes) {
  const std::string lmp = FindOnPath("lmp");
  if (lmp.empty()) throw LammpsMissing(kMissing);
  std::vector<std::string> argv;
  const std::string mpirun = processes > 1 ? FindOnPath("mpirun") : std::string();
  if (!mpirun.empty()) {
    argv = {mpirun, "-np", std::to_string(processes), "--bind-to", "none"};
    if (::geteuid() == 0) argv.push_back("--allow-run-as-root");
    if (processes > std::max(1u, std::thread::hardware_concurrency())) argv.push_back("--oversubscribe");
  }
  argv.push_back(lmp);
  argv.insert(argv.end(), {"-in", kLammpsScript, "-log", kLammpsLog, "-nocite"});
  return argv;
}

std::string LammpsErrorLine(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.substr(0, 6) == "ERROR:" || line.substr(0, 13) == "ERROR on proc") return std::string(line);
    start = end + 1;
  }
  return {};
}

void ThrowLammpsFailed(const LammpsOutput& output, const std::string& otherwise) {
  std::string line = LammpsErrorLine(output.log);
  if (line.empty()) line = LammpsErrorLine(output.screen);
  throw RelaxFailed("LAMMPS failed: " + (line.empty() ? otherwise : line));
}

LammpsOutput RunLammps(const LammpsJob& job, RelaxWatch* watch) {
  const std::vector<std::string> argv = LammpsCommand(job.processes);
  const bool through_mpirun = argv.size() > 1 && argv[1] == "-np";
  RunFolder folder;
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, "OMPI_MCA_ess_singleton_isolated=", 32) != 0 &&
        std::strncmp(*e, "OMPI_MCA_orte_create_session_dirs=", 34) != 0 &&
        std::strncmp(*e, "TMPDIR=", 7) != 0)
      env.emplace_back(*e);
  // Alone, lmp would start an Open MPI helper daemon that outlives it for a moment and keep a session
  // folder under $TMPDIR, which an interruption would leave behind; an isolated singleton needs neither.
  if (!through_mpirun) {
    env.emplace_back("OMPI_MCA_ess_singleton_isolated=1");
    env.emplace_back("OMPI_MCA_orte_create_session_dirs=0");
  }
  // Open MPI's own session folder (mpirun's, or that of a process that aborts) goes into the run's folder
  // and away with it.
  env.push_back("TMPDIR=" + folder.path());

  WriteWhole(folder.File(kLammpsData), job.data);
  WriteWhole(folder.File(kLammpsScript), job.script);
  LogFollower follower(folder.File(kLammpsLog), job, watch);
  int status = 0;
  {
    Child child(folder, folder.registration(), argv, env);
    while (!child.Ended()) {
      follower.Poll();
      if (watch != nullptr && watch->Cancelled()) {
        child.Stop();
        throw RelaxCancelled("Relaxation cancelled");
      }
      ::poll(nullptr, 0, kPollMilliseconds);
    }
    status = child.Reap();
  }
  follower.Poll();
  LammpsOutput output;
  output.log = ReadWhole(folder.File(kLammpsLog));
  output.screen = ReadWhole(folder.File(kLammpsScreen));
  output.dump = ReadWhole(folder.File(kLammpsDump));
  if (WIFSIGNALED(status)) {
    // Without an ERROR line: what the C++ runtime said as it aborted, when it did.
    std::string said;
    const std::size_t what = output.screen.find("what():");
    if (what != std::string::npos) {
      said = output.screen.substr(what, output.screen.find('\n', what) - what);
      said = " (" + said + ")";
    }
    ThrowLammpsFailed(output, "it ended on signal " + std::to_string(WTERMSIG(status)) + said);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ThrowLammpsFailed(output, "it ended with status " + std::to_string(WEXITSTATUS(status)));
  return output;
}

}  // namespace quarnel
