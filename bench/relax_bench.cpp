// The relaxing run of a hexagonal torus as the user starts it: quarnel-batch -c C -n N --torus H --tiling C6
// --geometry lattice --relax, its files into a folder of the benchmark's own and its report as JSON Lines on
// standard output, the whole process timed by the wall clock (LAMMPS runs in processes of its own, on MPI).
// The counters are the relaxed product's report row (bonds broken and formed, the bond and angle ranges of
// the written structure, the strain, the minimizer's steps), the CPU seconds of the whole process tree and
// the machine's load when the run began, so that a slow figure can be told from a busy machine.
//
//   quarnel_relax_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// QUARNEL_BATCH_PATH is the quarnel-batch built beside this program, given by the build; the environment
// variable QUARNEL_BATCH names another. With QUARNEL_RELAX_BENCH_KEEP=DIR the last run's files stay in
// DIR/c<C>_n<N>_procs<P> (made anew, copied within the timed run: milliseconds), for a reader of the written
// structure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string BatchPath() {
  const char* path = std::getenv("QUARNEL_BATCH");
  return path != nullptr && *path != '\0' ? path : QUARNEL_BATCH_PATH;
}

// The one-minute load average of the machine.
double LoadNow() {
  std::ifstream file("/proc/loadavg");
  double load = -1;
  file >> load;
  return load;
}

// A folder of the run's own, removed at the end.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarnel_relax_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Finished {
  int status = -1;    // the exit status, or -1 when it did not exit on its own
  std::string out;    // its standard output
  double cpu_s = 0;   // user and system seconds of the program and every process it waited for
  std::string error;  // why it could not be started, or its standard error when it failed
};

// Runs the program with these arguments (no shell), its standard output read through a pipe and its
// standard error kept in a file of the folder.
Finished Run(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  Finished done;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    done.error = std::strerror(errno);
    return done;
  }
  const std::string err_path = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    done.error = args[0] + ": " + std::strerror(spawned);
    return done;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      done.out.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  done.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  done.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (done.status != 0) {
    std::ifstream err(err_path);
    std::ostringstream text;
    text << args[0] << " failed (status " << done.status << "): " << err.rdbuf();
    done.error = text.str();
  }
  return done;
}

// The value of "key" in one JSON Lines row of the report: a number, true (1) or false (0); none for null
// or a missing key. The report's rows are flat where these keys are.
std::optional<double> Field(const std::string& row, const std::string& key) {
  const std::string quoted = "\"" + key + "\":";
  const std::size_t at = row.find(quoted);
  if (at == std::string::npos) return std::nullopt;
  const char* value = row.c_str() + at + quoted.size();
  if (std::strncmp(value, "true", 4) == 0) return 1.0;
  if (std::strncmp(value, "false", 5) == 0) return 0.0;
  char* end = nullptr;
  const double number = std::strtod(value, &end);
  if (end == value) return std::nullopt;
  return number;
}

// The rows of the report that were relaxed (relax_converged not null): the untiled torus of the same run,
// whose atoms have four bonds, is written unrelaxed.
std::vector<std::string> RelaxedRows(const std::string& out) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with('{') && Field(line, "relax_converged")) rows.push_back(line);
  return rows;
}

// quarnel-batch -c C -n N --torus H --tiling C6 --geometry lattice --relax [--relax-procs P]; P = 0 leaves
// the processes to the batch (every core).
void BM_RelaxHexagonalTorus(benchmark::State& state) {
  const std::string c = std::to_string(state.range(0));
  const std::string n = std::to_string(state.range(1));
  const std::int64_t procs = state.range(2);
  state.counters["load1"] = LoadNow();
  std::string row;
  double cpu_s = 0;
  // The folder's making and removal and the reading of the report are timed with the run: microseconds
  // against seconds.
  for (auto _ : state) {
    const RunFolder folder;
    const std::string out_dir = (folder.Path() / "out").string();
    std::vector<std::string> args{BatchPath(), "-c", c, "-n", n, "--torus", "H", "--tiling", "C6"};
    for (const char* arg : {"--geometry", "lattice", "--relax", "--quiet", "--report", "-", "--dir"})
      args.emplace_back(arg);
    args.push_back(out_dir);
    if (procs > 0) {
      args.push_back("--relax-procs");
      args.push_back(std::to_string(procs));
    }
    std::filesystem::create_directory(out_dir);
    const Finished done = Run(args, folder.Path());
    if (!done.error.empty()) {
      state.SkipWithError(done.error.c_str());
      break;
    }
    const std::vector<std::string> rows = RelaxedRows(done.out);
    if (rows.size() != 1) {
      state.SkipWithError(
          ("expected one relaxed product in the report, found " + std::to_string(rows.size())).c_str());
      break;
    }
    row = rows.front();
    cpu_s = done.cpu_s;
    if (const char* keep = std::getenv("QUARNEL_RELAX_BENCH_KEEP"); keep != nullptr && *keep != '\0') {
      const std::filesystem::path kept =
          std::filesystem::path(keep) / ("c" + c + "_n" + n + "_procs" + std::to_string(procs));
      std::filesystem::remove_all(kept);
      std::filesystem::create_directories(kept.parent_path());
      std::filesystem::copy(out_dir, kept, std::filesystem::copy_options::recursive);
    }
  }
  if (row.empty()) return;
  for (const char* key :
       {"atoms", "bonds", "bonds_broken", "bonds_formed", "bond_min", "bond_max", "angle_min", "angle_max",
        "relax_steps", "relax_converged", "energy_per_atom", "strain_per_atom"})
    state.counters[key] = Field(row, key).value_or(-1);
  state.counters["cpu_s"] = cpu_s;
}
BENCHMARK(BM_RelaxHexagonalTorus)
    ->ArgNames({"c", "n", "procs"})
    ->Args({16, 400, 0})
    ->Args({16, 400, 1})
    ->Args({40, 800, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
