// quarnel-batch killed from outside while another program works for it: LAMMPS alone, mpirun and its
// ranks, a stand-in lmp (so that the case runs without LAMMPS) and the plot script all end with it, however
// it ends; after SIGTERM nothing of theirs stays in $TMPDIR, and what SIGKILL leaves there the next run
// removes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Programs.h"
#include "support/Files.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

bool HaveLammps() { return fs::exists("/usr/bin/lmp"); }
bool HaveMatplotlib() { return std::system("/usr/bin/python3 -c 'import matplotlib' 2>/dev/null") == 0; }

// One process of the machine, as /proc shows it.
struct Process {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string tag;  // OwnerTag: the same process, not another given its number since
  std::string cwd;
  std::string command;  // its argv, joined by spaces
};

std::vector<Process> Processes() {
  std::vector<Process> out;
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    Process p;
    p.pid = static_cast<pid_t>(std::stol(name));
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    const std::string rest = line.substr(line.rfind(')') + 2);
    if (rest.empty() || rest[0] == 'Z' || rest[0] == 'X') continue;  // ended, waiting to be reaped
    p.parent = static_cast<pid_t>(std::stol(rest.substr(2)));
    const std::optional<std::string> tag = OwnerTag(p.pid);
    if (!tag) continue;
    p.tag = *tag;
    std::error_code no_cwd;
    p.cwd = fs::read_symlink(entry.path() / "cwd", no_cwd).string();
    std::ifstream cmdline(entry.path() / "cmdline");
    for (std::string word; std::getline(cmdline, word, '\0');)
      p.command += (p.command.empty() ? "" : " ") + word;
    out.push_back(std::move(p));
  }
  return out;
}

// `root` and every process under it.
std::vector<Process> Tree(pid_t root) {
  const std::vector<Process> all = Processes();
  std::vector<Process> tree;
  std::vector<pid_t> parents{root};
  for (std::size_t i = 0; i < parents.size(); ++i)
    for (const Process& p : all)
      if (p.parent == parents[i] || (i == 0 && p.pid == root)) {
        if (p.pid != root) parents.push_back(p.pid);
        tree.push_back(p);
      }
  return tree;
}

// The processes of `seen` that still run as themselves, or work in `folder`, after waiting up to two
// minutes for them to end: the machine may be busy.
std::vector<std::string> StillRunning(const std::vector<Process>& seen, const fs::path& folder) {
  std::vector<std::string> left;
  for (int waited = 0; waited <= 120000; waited += 50) {
    left.clear();
    for (const Process& p : Processes()) {
      const bool was_seen = std::any_of(seen.begin(), seen.end(),
                                        [&](const Process& s) { return s.pid == p.pid && s.tag == p.tag; });
      if (was_seen || p.cwd.rfind(folder.string(), 0) == 0) left.push_back(p.command);
    }
    if (left.empty()) break;
    ::usleep(50000);
  }
  return left;
}

// quarnel-batch with `args` in `environment` (on top of this process's), killed by `signal` once `ready`
// holds of the processes under it (looked at for up to two minutes); its wait status and what ran under it.
struct Killed {
  int status = -1;
  std::vector<Process> under;
};
Killed RunAndKill(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                  int signal, const std::function<bool(const std::vector<Process>&)>& ready) {
  std::vector<std::string> argv{QUARNEL_BATCH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::vector<std::string> env = EnvironmentWith(environment);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // A signal the test runner ignores would stay ignored in the batch.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
    std::vector<char*> a, e;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  Killed k;
  for (int waited = 0; waited < 120000; waited += 20) {
    k.under = Tree(pid);
    if (ready(k.under)) break;
    ::usleep(20000);
  }
  ::kill(pid, signal);
  ::waitpid(pid, &k.status, 0);
  return k;
}

// How many processes of `under` work in `folder` (LAMMPS, mpirun and its ranks, a stand-in).
std::function<bool(const std::vector<Process>&)> WorkingIn(const fs::path& folder, std::size_t count) {
  return [folder, count](const std::vector<Process>& under) {
    return static_cast<std::size_t>(std::count_if(under.begin(), under.end(), [&](const Process& p) {
             return p.cwd.rfind(folder.string(), 0) == 0;
           })) >= count;
  };
}

class KilledRun : public testing::TempFolderTest {
 protected:
  std::vector<std::string> LeftIn(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }
};

// The relaxation's programs: killed with the batch, on SIGKILL as on SIGTERM; the folder SIGKILL leaves is
// removed by the next run that relaxes.
TEST_F(KilledRun, LammpsEndsWithTheBatchAndItsFolderWithTheNextRun) {
  // The stand-in waits, as LAMMPS would on a large product; with `quick` beside it, it fails at once.
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "potentials");
  std::ofstream(dir / "potentials" / "CH.rebo") << "stand-in\n";
  {
    std::ofstream lmp(dir / "bin" / "lmp");
    lmp << "#!/bin/sh\n[ -e " << (dir / "quick").string() << " ] && exit 1\nexec sleep 600\n";
  }
  fs::permissions(dir / "bin" / "lmp", fs::perms::owner_all);
  struct Case {
    const char* name;
    bool stand_in;
    const char* procs;
    std::size_t working;  // processes in the folder once it runs: lmp, or mpirun and two ranks
    int signal;
  };
  const std::vector<Case> cases{
      {"stand-in, SIGKILL", true, "1", 1, SIGKILL}, {"stand-in, SIGTERM", true, "1", 1, SIGTERM},
      {"lmp, SIGKILL", false, "1", 1, SIGKILL},     {"lmp, SIGTERM", false, "1", 1, SIGTERM},
      {"mpirun, SIGKILL", false, "2", 3, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.stand_in && !HaveLammps()) {
      std::cout << "LAMMPS (/usr/bin/lmp) is not installed: " << c.name << " skipped\n";
      continue;
    }
    const fs::path tmp = dir / "tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    fs::remove(dir / "quick");
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "next");
    std::vector<std::string> environment{"TMPDIR=" + tmp.string()};
    if (c.stand_in) {
      environment.push_back("PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
      environment.push_back("LAMMPS_POTENTIALS=" + (dir / "potentials").string());
    }
    const Killed k = RunAndKill({"-c", "16", "-n", "400", "--torus", "H", "--tiling", "C6", "--relax",
                                 "--relax-procs", c.procs, "--quiet", "--dir", (dir / "out").string()},
                                environment, c.signal, WorkingIn(tmp, c.working));
    ASSERT_TRUE(WorkingIn(tmp, c.working)(k.under)) << "nothing ran in " << tmp;
    if (c.signal == SIGKILL) {
      ASSERT_TRUE(WIFSIGNALED(k.status) && WTERMSIG(k.status) == SIGKILL) << k.status;
    } else {
      ASSERT_TRUE(WIFEXITED(k.status)) << k.status;
      EXPECT_EQ(WEXITSTATUS(k.status), 128 + c.signal);
    }
    EXPECT_THAT(StillRunning(k.under, tmp), ::testing::IsEmpty());
    // SIGKILL left the folder; after SIGTERM nothing is left.
    const std::vector<std::string> left = LeftIn(tmp);
    if (c.signal == SIGKILL) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_THAT(left[0], ::testing::StartsWith("quarnel-relax-"));
    } else {
      EXPECT_THAT(left, ::testing::IsEmpty());
    }
    // The next run that relaxes removes it, and leaves nothing of its own.
    std::ofstream(dir / "quick") << "";
    std::string next = "cd " + dir.string() + " && TMPDIR=" + tmp.string() + " ";
    if (c.stand_in)
      next += "PATH=" + (dir / "bin").string() +
              ":/usr/bin:/bin LAMMPS_POTENTIALS=" + (dir / "potentials").string() + " ";
    next += std::string(QUARNEL_BATCH_EXE) +
            " -c 8 -n 20 --torus H --tiling C6 --relax --relax-procs 1 --quiet --dir next >/dev/null 2>&1";
    const int status = std::system(next.c_str());
    if (!c.stand_in) {
      EXPECT_EQ(status, 0);
    }
    EXPECT_THAT(LeftIn(tmp), ::testing::IsEmpty());
    fs::remove_all(dir / "out");
    fs::remove_all(dir / "next");
  }
  fs::remove_all(dir / "tmp");
}

// The plot script: ended with the batch; after SIGTERM no folder nor picture stays in $TMPDIR, and the one
// SIGKILL leaves goes with the next plot.
TEST_F(KilledRun, ThePlotScriptEndsWithTheBatchAndLeavesNoPicture) {
  if (!HaveMatplotlib()) GTEST_SKIP() << "matplotlib is not installed";
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(::strsignal(signal));
    const fs::path tmp = dir / "tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::vector<std::string> args{"-c",       "4",    "-n",       "4..30",
                                        "--torus",  "H",    "--tiling", "C6",
                                        "--format", "none", "--plot",   (dir / "w.png").string()};
    const Killed k =
        RunAndKill(args, {"TMPDIR=" + tmp.string()}, signal, [](const std::vector<Process>& under) {
          return std::any_of(under.begin(), under.end(), [](const Process& p) {
            return p.command.find("quarnel-plot.py") != std::string::npos;
          });
        });
    ASSERT_TRUE(WIFSIGNALED(k.status) || (WIFEXITED(k.status) && WEXITSTATUS(k.status) == 128 + signal))
        << k.status;
    EXPECT_THAT(StillRunning(k.under, tmp), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(dir / "w.png"));
    if (signal == SIGTERM) {
      EXPECT_THAT(LeftIn(tmp), ::testing::IsEmpty());
    }
    std::string next = "TMPDIR=" + tmp.string() + " " + QUARNEL_BATCH_EXE;
    for (const std::string& a : args) next += " '" + a + "'";
    EXPECT_EQ(std::system((next + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "w.png"));
    EXPECT_THAT(LeftIn(tmp), ::testing::IsEmpty());
    fs::remove(dir / "w.png");
  }
  fs::remove_all(dir / "tmp");
}

}  // namespace
}  // namespace quarnel
