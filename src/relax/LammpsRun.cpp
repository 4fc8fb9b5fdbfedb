#include "relax/LammpsRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/Messages.h"
#include "platform/Programs.h"
#include "platform/Text.h"

namespace quarnel {

namespace {

// How often the run looks at the program and the watch.
constexpr int kPollMilliseconds = 25;
// How long a cancelled program has to end on SIGTERM before SIGKILL. A lone lmp ends at once; mpirun
// passes the signal on to its ranks, which Open MPI puts in process groups of their own, and ends once they
// have (about 0.7 s here): killed before that, it would leave them running.
constexpr int kTermMilliseconds = 2000;

// `line` without the spaces and carriage return at its end.
std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

// The lines of `text`, each TrimEnd, the last one also without a newline.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(TrimEnd(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// The words of `line`, between spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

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
    line = TrimEnd(line);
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
    const std::vector<std::string_view> tokens = Words(line);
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

std::vector<std::string> LammpsCommand(unsigned processes) {
  const std::string lmp = FindOnPath("lmp");
  if (lmp.empty()) throw LammpsMissing(kMsgNeedsLammps);
  std::vector<std::string> argv;
  const std::string mpirun = processes > 1 ? FindOnPath("mpirun") : std::string();
  if (!mpirun.empty()) {
    // A rank waiting for the others gives its core away instead of spinning on it: on a machine whose
    // cores are busy with other work, spinning ranks take the cores the ranks they wait for need.
    argv = {mpirun, "-np",   std::to_string(processes), "--bind-to",
            "none", "--mca", "mpi_yield_when_idle",     "1"};
    if (::geteuid() == 0) argv.push_back("--allow-run-as-root");
    if (processes > std::max(1u, std::thread::hardware_concurrency())) argv.push_back("--oversubscribe");
    // Each rank ends the moment mpirun does, however mpirun ends (by itself a rank notices a second later).
    const std::string setpriv = FindOnPath("setpriv");
    if (!setpriv.empty()) argv.insert(argv.end(), {setpriv, "--pdeathsig", "KILL"});
  }
  argv.push_back(lmp);
  argv.insert(argv.end(), {"-in", kLammpsScript, "-log", kLammpsLog, "-nocite"});
  return argv;
}

std::string LammpsErrorLine(std::string_view text) {
  for (const std::string_view line : Lines(text))
    if (line.substr(0, 6) == "ERROR:" || line.substr(0, 13) == "ERROR on proc") return std::string(line);
  return {};
}

std::string OpenMpiMessage(std::string_view text) {
  constexpr std::size_t kRule = 74;
  std::vector<std::string_view> message;  // the lines of the last message, between its rules
  std::vector<std::string_view> current;
  bool inside = false;
  for (const std::string_view line : Lines(text)) {
    if (line.size() == kRule && line.find_first_not_of('-') == std::string_view::npos) {
      if (inside && !current.empty()) message = current;
      inside = !inside;
      current.clear();
    } else if (inside) {
      current.push_back(line);
    }
  }
  // One cut short at the end of the text (mpirun ended as it wrote it) counts too.
  if (inside && !current.empty()) message = current;

  // Its words one space apart: Open MPI breaks its sentences over lines and indents what they name.
  std::string said;
  std::size_t i = 0;
  for (int paragraph = 0; paragraph < 2 && (paragraph == 0 || (!said.empty() && said.back() == ':'));
       ++paragraph) {
    while (i < message.size() && Words(message[i]).empty()) ++i;
    for (; i < message.size() && !Words(message[i]).empty(); ++i)
      for (const std::string_view word : Words(message[i])) {
        if (!said.empty()) said += ' ';
        said.append(word);
      }
  }
  return said;
}

void ThrowLammpsFailed(const LammpsOutput& output, const std::string& otherwise) {
  std::string line = LammpsErrorLine(output.log);
  if (line.empty()) line = LammpsErrorLine(output.screen);
  if (line.empty()) {
    const std::string said = OpenMpiMessage(output.screen);
    if (!said.empty()) line = Concat({output.through_mpirun ? kMsgMpirunSaid : kMsgOpenMpiSaid, said});
  }
  throw RelaxFailed(Concat({kMsgLammpsFailed, line.empty() ? otherwise : line}));
}

LammpsOutput RunLammps(const LammpsJob& job, RelaxWatch* watch) {
  ProgramStart start;
  start.argv = LammpsCommand(job.processes);
  const bool through_mpirun = start.argv.size() > 1 && start.argv[1] == "-np";
  PrivateFolder folder("quarnel-relax-",
                       {kLammpsData, kLammpsScript, kLammpsLog, kLammpsScreen, kLammpsDump});
  // Alone, lmp would start an Open MPI helper daemon that outlives it for a moment and keep a session
  // folder under $TMPDIR, which an interruption would leave behind; an isolated singleton needs neither.
  // mpirun is given neither setting. Open MPI's own session folder (mpirun's, or that of a process that
  // aborts) goes into the run's folder and away with it.
  std::vector<std::string> settings{"OMPI_MCA_ess_singleton_isolated", "OMPI_MCA_orte_create_session_dirs"};
  if (!through_mpirun)
    settings = {"OMPI_MCA_ess_singleton_isolated=1", "OMPI_MCA_orte_create_session_dirs=0"};
  settings.push_back(Concat({"TMPDIR=", folder.Path()}));
  start.environment = EnvironmentWith(settings);
  start.folder = folder.Path();
  start.output_file = folder.File(kLammpsScreen);
  start.grace_milliseconds = kTermMilliseconds;

  folder.Write(kLammpsData, job.data);
  folder.Write(kLammpsScript, job.script);
  LogFollower follower(folder.File(kLammpsLog), job, watch);
  int status = 0;
  {
    std::optional<Program> lammps;
    try {
      lammps.emplace(start, &folder.Registration());
    } catch (const ProgramError& e) {
      throw RelaxFailed(Concat({kMsgLammpsFailed, e.what()}));
    }
    while (!lammps->Ended()) {
      follower.Poll();
      if (watch != nullptr && watch->Cancelled()) {
        lammps->Stop();
        throw RelaxCancelled(kMsgRelaxCancelled);
      }
      lammps->Wait(kPollMilliseconds);
    }
    status = lammps->Reap();
  }
  follower.Poll();
  LammpsOutput output;
  output.log = folder.Read(kLammpsLog);
  output.screen = folder.Read(kLammpsScreen);
  output.dump = folder.Read(kLammpsDump);
  output.through_mpirun = through_mpirun;
  if (WIFSIGNALED(status)) {
    // Without an ERROR line: what the C++ runtime said as it aborted, when it did.
    std::string said;
    const std::size_t what = output.screen.find("what():");
    if (what != std::string::npos) {
      said = output.screen.substr(what, output.screen.find('\n', what) - what);
      said = Concat({" (", said, ")"});
    }
    ThrowLammpsFailed(output, Concat({kMsgLammpsEndedOnSignal, std::to_string(WTERMSIG(status)), said}));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ThrowLammpsFailed(output, Concat({kMsgLammpsEndedWithStatus, std::to_string(WEXITSTATUS(status))}));
  return output;
}

}  // namespace quarnel
