#include "sweep/Plot.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "output/SafeFile.h"
#include "platform/FilesInFlight.h"

namespace quarnel {

// The installed data folder whole in the program, where a packager finds it (see gui/LogoFolders.cpp).
extern const char kPlotScriptFolder[];
const char kPlotScriptFolder[] = QUARNEL_PLOT_SCRIPT_DIR;

namespace {

constexpr const char* kScriptName = "quarnel-plot.py";
constexpr const char* kPreferredPython = "/usr/bin/python3";
constexpr const char* kNeedsPython = "--plot needs Python 3: install the python3 package";
constexpr const char* kPlotFormat = "The plot must be a .png or .svg file !";
// The script says what went wrong in one line; more than this is a traceback, of which the end is kept.
constexpr std::size_t kMostStderr = 64 * 1024;
// How often a running script looks at the cancel flag.
constexpr int kCancelPollMs = 100;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw IoError(what + " \"" + path + "\": " + std::strerror(err));
}

bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the running program, from /proc/self/exe; empty when it cannot be read.
std::string ProgramFolder() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  if (n <= 0 || static_cast<std::size_t>(n) == sizeof exe) return {};
  const std::string path(exe, static_cast<std::size_t>(n));
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// ---- the description the script reads ----

// One line of the plot: the values of one family and c, in order of n, and the pieces fitted to them.
struct Series {
  std::string family;
  std::int64_t c = 0;
  std::vector<std::pair<std::int64_t, std::string>> points;
  std::vector<const FitPiece*> pieces;
};

// The series in the order their first product comes in the sweep.
std::vector<Series> SeriesOf(const std::string& column, const std::vector<SweptReport>& reports,
                             const std::vector<FitResult>& fits) {
  std::vector<Series> series;
  std::map<std::pair<std::string, std::int64_t>, std::size_t> index;
  for (FitSample& sample : SamplesOf(column, reports)) {
    const auto [at, added] = index.try_emplace({sample.family, sample.c}, series.size());
    if (added) series.push_back({sample.family, sample.c, {}, {}});
    series[at->second].points.emplace_back(sample.n, std::move(sample.value));
  }
  for (Series& s : series)
    std::stable_sort(s.points.begin(), s.points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const FitResult& fit : fits)
    for (const FitPiece& piece : fit.pieces) {
      if (piece.column != column) continue;
      const auto at = index.find({piece.family, piece.c});
      if (at != index.end()) series[at->second].pieces.push_back(&piece);
    }
  return series;
}

std::string PlotJson(const std::string& column, const std::vector<Series>& series,
                     const std::string& output) {
  std::string json =
      "{\"column\":" + JsonString(column) + ",\"output\":" + JsonString(output) + ",\"series\":[";
  for (std::size_t k = 0; k < series.size(); ++k) {
    const Series& s = series[k];
    if (k > 0) json += ',';
    json += "{\"family\":" + JsonString(s.family) + ",\"c\":" + std::to_string(s.c) + ",\"points\":[";
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      if (i > 0) json += ',';
      json += '[' + std::to_string(s.points[i].first) + ',' + JsonString(s.points[i].second) + ']';
    }
    json += "],\"pieces\":[";
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
      const FitPiece& p = *s.pieces[i];
      if (i > 0) json += ',';
      json += "{\"n_mod\":" + std::to_string(p.n_mod) + ",\"n_rest\":" + std::to_string(p.n_rest) +
              ",\"n_from\":" + std::to_string(p.n_from) + ",\"n_to\":" + std::to_string(p.n_to) +
              ",\"coefficients\":[";
      for (std::size_t j = 0; j < p.coefficients.size(); ++j) {
        if (j > 0) json += ',';
        json += JsonString(p.coefficients[j]);
      }
      json += "]}";
    }
    json += "]}";
  }
  return json + "]}\n";
}

// ---- the private file the script reads its description from and draws into ----

// A new file of this process alone (mode 0600) in TMPDIR or /tmp, named quarnel-plot-XXXXXX and the ending,
// registered in flight under the plot's name for its whole life: an interruption removes it, and says the
// plot was not written. Removed when it goes.
class PrivateFile {
 public:
  PrivateFile(const std::string& target, const std::string& ending) {
    const char* folder = std::getenv("TMPDIR");
    std::string name =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quarnel-plot-XXXXXX";
    name += ending;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const UninterruptedStep step;
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(ending.size()), O_CLOEXEC);
    if (fd < 0) Fail("Cannot create file", name, errno);
    path_ = buffer.data();
    fd_ = fd;
    try {
      registered_ = std::make_unique<FileInFlight>(target, path_);
    } catch (...) {
      Remove();
      throw;
    }
  }
  ~PrivateFile() {
    const UninterruptedStep step;
    Remove();
    registered_.reset();
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  const std::string& Path() const { return path_; }

  void Write(std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t w = ::write(fd_, content.data() + done, content.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) Fail("Cannot write file", path_, w < 0 ? errno : EIO);
      done += static_cast<std::size_t>(w);
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail("Cannot write file", path_, errno);
  }

  // What the script left in the file.
  std::string Read() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot read file", path_, errno);
    std::string content;
    char block[65536];
    for (;;) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int err = errno;
        ::close(fd);
        Fail("Cannot read file", path_, err);
      }
      if (got == 0) break;
      content.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
  }

 private:
  void Remove() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    ::unlink(path_.c_str());
  }

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<FileInFlight> registered_;
};

// ---- running the script ----

// How the script ended: its exit status (or the signal that stopped it) and what it said on standard error.
struct ScriptEnd {
  bool cancelled = false;
  int status = 0;
  std::string said;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

ScriptEnd RunScript(const PlotTools& tools, const std::string& description, const std::atomic<bool>* cancel) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) Fail("Cannot run", tools.python, errno);
  Fd from_script(pipe_fds[0]);
  Fd to_parent(pipe_fds[1]);

  // Standard input and output from and to nowhere (the command line's output is the list of files), standard
  // error into the pipe, and no other descriptor of this process.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, to_parent.Get(), STDERR_FILENO);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // The script starts with no signal held, whatever this thread holds.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> args{tools.python, tools.script, description};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, tools.python.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  to_parent.Close();
  if (spawned != 0) Fail("Cannot run", tools.python, spawned);

  ScriptEnd end;
  bool killed = false;
  char block[4096];
  for (;;) {
    if (cancel != nullptr && cancel->load() && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    pollfd wait_for{from_script.Get(), POLLIN, 0};
    const int ready = ::poll(&wait_for, 1, kCancelPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t got = ::read(from_script.Get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    end.said.append(block, static_cast<std::size_t>(got));
    if (end.said.size() > kMostStderr) end.said.erase(0, end.said.size() - kMostStderr);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  end.cancelled = killed;
  end.status = status;
  return end;
}

// The last line the script wrote that is not blank.
std::string LastLine(const std::string& said) {
  std::size_t end = said.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = said.find_last_of('\n', end);
  return said.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// What the user is told of a script that did not draw the picture.
std::string FailureText(const PlotTools& tools, const ScriptEnd& end) {
  const std::string line = LastLine(end.said);
  // The script's own word on a problem it found: one complete line.
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1 && !line.empty()) return line;
  std::string text = "The plot script \"" + tools.script + "\" ";
  if (WIFSIGNALED(end.status))
    text += "was stopped by signal " + std::to_string(WTERMSIG(end.status));
  else
    text += "ended with status " + std::to_string(WEXITSTATUS(end.status));
  return line.empty() ? text : text + ": " + line;
}

}  // namespace

std::optional<std::string> PlotFormatRefusal(std::string_view path) {
  if (EndsWith(path, ".png") || EndsWith(path, ".svg")) return std::nullopt;
  return std::string(kPlotFormat);
}

std::optional<std::string> FindPython(const std::string& preferred, std::string_view path) {
  if (IsExecutableFile(preferred)) return preferred;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    std::string folder(
        path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    // An empty entry would be whatever folder the user is in: no Python is taken from there.
    if (!folder.empty() && IsExecutableFile(folder + "/python3")) return folder + "/python3";
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

PlotTools FindPlotTools() {
  const char* path = std::getenv("PATH");
  const std::optional<std::string> python = FindPython(kPreferredPython, path != nullptr ? path : "");
  if (!python) throw IoError(kNeedsPython);
  const std::string beside = ProgramFolder();
  const std::string installed = kPlotScriptFolder;
  for (const std::string& folder : {beside, installed}) {
    if (folder.empty()) continue;
    const std::string script = folder + "/" + kScriptName;
    if (IsFile(script)) return {*python, script};
  }
  throw IoError(std::string("--plot cannot find its script ") + kScriptName + ": it is neither in \"" +
                beside + "\" nor in \"" + installed + "\"");
}

void WritePlot(const std::string& column, const std::vector<SweptReport>& reports,
               const std::vector<FitResult>& fits, const std::string& path) {
  if (const std::optional<std::string> refusal = PlotFormatRefusal(path)) throw IoError(*refusal);
  WritePlot(column, reports, fits, path, FindPlotTools());
}

bool WritePlot(const std::string& column, const std::vector<SweptReport>& reports,
               const std::vector<FitResult>& fits, const std::string& path, const PlotTools& tools,
               const std::atomic<bool>* cancel) {
  if (const std::optional<std::string> refusal = PlotFormatRefusal(path)) throw IoError(*refusal);
  const std::vector<Series> series = SeriesOf(column, reports, fits);
  if (series.empty()) throw IoError("No product of the sweep has a value of \"" + column + "\" to plot");
  if (cancel != nullptr && cancel->load()) return false;
  // One private file: the script reads the description from it whole, then draws the picture into it. The
  // picture then replaces the plot's file in one piece.
  PrivateFile file(path, EndsWith(path, ".svg") ? ".svg" : ".png");
  file.Write(PlotJson(column, series, file.Path()));
  const ScriptEnd end = RunScript(tools, file.Path(), cancel);
  if (end.cancelled) return false;
  if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0) throw IoError(FailureText(tools, end));
  const std::string picture = file.Read();
  // A script that ended well has drawn over the description: what is left must be the picture.
  if (picture.empty() || picture.front() == '{')
    throw IoError("The plot script \"" + tools.script + "\" drew no picture");
  ReplaceFileContent(path, picture);
  return true;
}

}  // namespace quarnel
