// One run of LAMMPS: its command line (programs found on PATH as absolute paths, mpirun for more than one
// process), LAMMPS's own error line in the message, and the run itself, with a stand-in lmp that tells what
// it was started with (its folder, its environment, its files) and ends in each of the ways a LAMMPS can,
// and with the real one where it is installed.
#include "relax/LammpsRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Programs.h"
#include "platform/Text.h"
#include "support/RelaxFixture.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using testing::RelaxTest;
using testing::ScopedCwd;
using testing::ScopedEnv;

TEST(LammpsErrorLine, IsTheFirstErrorLineOfLammpsItself) {
  struct Case {
    const char* text;
    const char* line;
  };
  const std::vector<Case> cases{
      {"", ""},
      {"LAMMPS (23 Jun 2022)\nLoop time of 0.1\n", ""},
      {"Reading data file ...\nERROR: Lost atoms: original 64 current 63 (src/thermo.cpp:481)\nLast command: "
       "run\n",
       "ERROR: Lost atoms: original 64 current 63 (src/thermo.cpp:481)"},
      {"ERROR on proc 1: Bond atoms missing \r\nERROR: second\n", "ERROR on proc 1: Bond atoms missing"},
      // At the very end, without a newline; a WARNING and an indented ERROR are not LAMMPS's error.
      {"WARNING: ERROR: not this\n  ERROR: nor this\nERROR: this one", "ERROR: this one"},
  };
  for (const Case& c : cases) EXPECT_EQ(LammpsErrorLine(c.text), c.line) << c.text;
}

// Open MPI's messages as mpirun 4.1 writes them on its standard error.
constexpr const char* kRule = "--------------------------------------------------------------------------\n";
const std::string kNotEnoughSlots =
    Concat({kRule,
            "There are not enough slots available in the system to satisfy the 16\n"
            "slots that were requested by the application:\n"
            "\n"
            "  /usr/bin/lmp\n"
            "\n"
            "Either request fewer slots for your application, or make more slots\n"
            "available for use.\n"
            "\n"
            "Alternatively, you can use the --oversubscribe option to ignore the\n"
            "number of available slots when deciding the number of processes to\n"
            "launch.\n",
            kRule});
const std::string kRankFailed =
    Concat({kRule,
            "Primary job  terminated normally, but 1 process returned\n"
            "a non-zero exit code. Per user-direction, the job has been aborted.\n",
            kRule, kRule,
            "mpirun detected that one or more processes exited with non-zero status, "
            "thus causing\n"
            "the job to be terminated. The first process to do so was:\n"
            "\n"
            "  Process name: [[21791,1],0]\n"
            "  Exit code:    1\n",
            kRule});
constexpr const char* kSlotsSaid =
    "There are not enough slots available in the system to satisfy the 16 slots that were requested by the "
    "application: /usr/bin/lmp";

TEST(OpenMpiMessage, IsTheStartOfOpenMpisLastMessageOnOneLine) {
  struct Case {
    std::string text;
    const char* said;
  };
  const std::vector<Case> cases{
      {"", ""},
      // LAMMPS's own rules are shorter, and nothing between two of them is Open MPI's.
      {"Section |  min time  |  avg time\n---------------------------------------------------------------\n"
       "Pair    | 0.1\n---------------------------------------------------------------\n",
       ""},
      {Concat({"LAMMPS (29 Sep 2021)\n", kNotEnoughSlots}), kSlotsSaid},
      // The message whose first paragraph ends with a colon gives the one after it too.
      {kRankFailed,
       "mpirun detected that one or more processes exited with non-zero status, thus causing the job to be "
       "terminated. The first process to do so was: Process name: [[21791,1],0] Exit code: 1"},
      {Concat({kRule,
               "mpirun was unable to launch the named application as it could not access\r\n"
               "or execute an executable:\r\n\r\nExecutable: /nonexistent/lmp\r\nNode: vm\r\n\r\n"
               "while attempting to start process rank 0.\r\n",
               kRule, "2 total processes failed to start\n"}),
       "mpirun was unable to launch the named application as it could not access or execute an "
       "executable: "
       "Executable: /nonexistent/lmp Node: vm"},
      // Cut short as mpirun ended; a colon at the very end.
      {Concat({kRule, "\nThere are not enough slots available in the system to satisfy the 16\n"}),
       "There are not enough slots available in the system to satisfy the 16"},
      {Concat({kRule, "slots that were requested by the application:\n", kRule}),
       "slots that were requested by the application:"},
      // An empty message is none; a rule alone opens one that says nothing.
      {Concat({kRule, kRule, kRule}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenMpiMessage(c.text), c.said) << c.text;
}

TEST(LammpsFailure, TellsTheLogsErrorLineThenTheScreensThenOpenMpisThenWhatBecameOfIt) {
  struct Case {
    LammpsOutput output;
    const char* message;
  };
  const std::string slots = Concat({"LAMMPS failed: mpirun: ", kSlotsSaid});
  const std::string lone = Concat({"LAMMPS failed: Open MPI: ", kSlotsSaid});
  const std::vector<Case> cases{
      {{"ERROR: in the log\n", "ERROR: on the screen\n", "", false}, "LAMMPS failed: ERROR: in the log"},
      {{"no error here\n", "ERROR: on the screen\n", "", false}, "LAMMPS failed: ERROR: on the screen"},
      {{"", "", "", false}, "LAMMPS failed: it ended with status 3"},
      {{"", kNotEnoughSlots, "", true}, slots.c_str()},
      {{"", kNotEnoughSlots, "", false}, lone.c_str()},
      // LAMMPS's own reason comes before mpirun's word that a rank failed.
      {{"", Concat({"ERROR: Unknown command: no_such 1 (src/input.cpp:274)\n", kRankFailed}), "", true},
       "LAMMPS failed: ERROR: Unknown command: no_such 1 (src/input.cpp:274)"},
      {{"ERROR: in the log\n", kNotEnoughSlots, "", true}, "LAMMPS failed: ERROR: in the log"},
  };
  for (const Case& c : cases) {
    try {
      ThrowLammpsFailed(c.output, "it ended with status 3");
      ADD_FAILURE() << "no RelaxFailed";
    } catch (const RelaxFailed& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A stand-in lmp (and a folder of other programs) on PATH, for the runs that need no real LAMMPS.
class LammpsStandIn : public RelaxTest {
 protected:
  void SetUp() override {
    RelaxTest::SetUp();
    programs = dir / "programs";
    fs::create_directories(programs);
    Executable(programs / "lmp", kStandIn);
    path_.emplace("PATH", programs.string() + ":/usr/bin:/bin");
  }
  void TearDown() override {
    path_.reset();
    RelaxTest::TearDown();
  }
  static void Executable(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }

  // Writes what it was started with into its log, a stage of the gauge after it, says a line on each of
  // its two streams and dumps a line; then ends as FAKE_END says.
  static constexpr const char* kStandIn = R"sh(#!/bin/sh
{
  echo "args $*"
  echo "cwd $(pwd -P)"
  echo "tmpdir $TMPDIR"
  echo "mode $(stat -c %a .)"
  echo "isolated $OMPI_MCA_ess_singleton_isolated sessions $OMPI_MCA_orte_create_session_dirs"
  echo files *
  cat in.relax data.relax
  echo "quarnel stage 1"
  echo "0 -10.0 5.0"
  echo "50 -11.0 1.0"
  echo "100 -12.0 0.5"
} > log.lammps
echo "on the screen"
echo "on the error stream" >&2
echo dumped > final.dump
case "$FAKE_END" in
  status) exit 3;;
  error) echo "ERROR: Lost atoms: original 64 current 63 (src/thermo.cpp:481)"; exit 1;;
  signal) echo "terminate called after throwing an instance of 'std::bad_alloc'" >&2
          echo "  what():  std::bad_alloc" >&2
          kill -KILL $$;;
esac
)sh";

  fs::path programs;

 private:
  std::optional<ScopedEnv> path_;
};

class RecordingWatch : public RelaxWatch {
 public:
  void Progress(int percent) override { percents.push_back(percent); }
  bool Cancelled() override { return false; }
  std::vector<int> percents;
};

TEST_F(LammpsStandIn, RunsInItsPrivateFolderWithItsOwnEnvironmentAndReadsItsOutputBack) {
  // Settings of the user's environment that a lone lmp must not keep.
  const ScopedEnv isolated("OMPI_MCA_ess_singleton_isolated", "0");
  const ScopedEnv sessions("OMPI_MCA_orte_create_session_dirs", "1");
  LammpsJob job;
  job.data = "the data\n";
  job.script = "the script\n";
  job.stage_iterations = {100};
  RecordingWatch watch;
  const LammpsOutput output = RunLammps(job, &watch);

  // The folder it ran in is its TMPDIR, a new one in ours, of this process alone.
  const std::string cwd_key = "cwd ";
  const std::size_t at = output.log.find(cwd_key);
  ASSERT_NE(at, std::string::npos) << output.log;
  const std::string folder =
      output.log.substr(at + cwd_key.size(), output.log.find('\n', at) - at - cwd_key.size());
  EXPECT_EQ(fs::path(folder).parent_path(), fs::canonical(tmp));
  EXPECT_EQ(fs::path(folder).filename().string().rfind("quarnel-relax-", 0), 0u) << folder;
  std::string log = output.log;
  log.replace(at + cwd_key.size(), folder.size(), "FOLDER");
  const std::string tmpdir_key = "tmpdir ";
  const std::size_t tmpdir_at = log.find(tmpdir_key) + tmpdir_key.size();
  const std::string tmpdir = log.substr(tmpdir_at, log.find('\n', tmpdir_at) - tmpdir_at);
  EXPECT_EQ(tmpdir, (tmp / fs::path(folder).filename()).string());
  log.replace(tmpdir_at, tmpdir.size(), "FOLDER");
  EXPECT_EQ(log,
            "args -in in.relax -log log.lammps -nocite\n"
            "cwd FOLDER\n"
            "tmpdir FOLDER\n"
            "mode 700\n"
            "isolated 1 sessions 0\n"
            "files data.relax in.relax log.lammps screen.txt\n"
            "the script\n"
            "the data\n"
            "quarnel stage 1\n"
            "0 -10.0 5.0\n"
            "50 -11.0 1.0\n"
            "100 -12.0 0.5\n");
  EXPECT_EQ(output.screen, "on the screen\non the error stream\n");
  EXPECT_EQ(output.dump, "dumped\n");
  EXPECT_EQ(watch.percents, (std::vector<int>{0, 50, 100}));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

TEST_F(LammpsStandIn, AFailedRunSaysHowItEndedAndLeavesNothing) {
  struct Case {
    const char* end;
    const char* message;
  };
  const std::vector<Case> cases{
      {"status", "LAMMPS failed: it ended with status 3"},
      {"error", "LAMMPS failed: ERROR: Lost atoms: original 64 current 63 (src/thermo.cpp:481)"},
      {"signal", "LAMMPS failed: it ended on signal 9 (what():  std::bad_alloc)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    const ScopedEnv end("FAKE_END", c.end);
    try {
      RunLammps(LammpsJob{}, nullptr);
      ADD_FAILURE() << "no RelaxFailed";
    } catch (const RelaxFailed& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
  }
}

// mpirun that refuses to start the ranks, as inside a Slurm allocation of fewer tasks than processes: its own
// reason is the message, not its status.
TEST_F(LammpsStandIn, MpirunsRefusalIsTheMessage) {
  Executable(programs / "mpirun", R"sh(#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in
    -np) slots=$2; shift;;
    */lmp) application=$1; break;;
  esac
  shift
done
echo "a line of its own output"
{
  echo "--------------------------------------------------------------------------"
  echo "There are not enough slots available in the system to satisfy the $slots"
  echo "slots that were requested by the application:"
  echo
  echo "  $application"
  echo
  echo "Either request fewer slots for your application, or make more slots"
  echo "available for use."
  echo "--------------------------------------------------------------------------"
} >&2
exit 1
)sh");
  LammpsJob job;
  job.processes = 16;
  try {
    RunLammps(job, nullptr);
    ADD_FAILURE() << "no RelaxFailed";
  } catch (const RelaxFailed& e) {
    EXPECT_EQ(e.what(),
              Concat({"LAMMPS failed: mpirun: There are not enough slots available in the system to "
                      "satisfy the 16 slots that were requested by the application: ",
                      (programs / "lmp").string()}));
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

// An lmp in the folder the user is in is never the one run, whatever PATH says: an empty or relative entry
// of PATH is passed over, and the command names the program by its absolute path.
TEST_F(LammpsStandIn, AnLmpInTheCurrentFolderIsNotTaken) {
  const fs::path here = dir / "here";
  fs::create_directories(here / "bin");
  Executable(here / "lmp", "#!/bin/sh\nexit 7\n");
  Executable(here / "bin" / "lmp", "#!/bin/sh\nexit 7\n");
  const ScopedCwd cwd(here);
  {
    const ScopedEnv path("PATH", ":bin:.:" + programs.string());
    EXPECT_EQ(LammpsCommand(1), (std::vector<std::string>{(programs / "lmp").string(), "-in", kLammpsScript,
                                                          "-log", kLammpsLog, "-nocite"}));
  }
  const ScopedEnv path("PATH", ":bin:.");
  try {
    LammpsCommand(1);
    ADD_FAILURE() << "no LammpsMissing";
  } catch (const LammpsMissing& e) {
    EXPECT_STREQ(e.what(), "--relax needs LAMMPS: install the lammps and lammps-data packages");
  }
}

TEST_F(RelaxTest, ALammpsFailureCarriesItsErrorLine) {
  NeedLammps();
  // A script LAMMPS rejects, run directly.
  LammpsJob job;
  job.script = "units metal\nno_such_command 1 2\n";
  try {
    RunLammps(job, nullptr);
    ADD_FAILURE() << "no RelaxFailed";
  } catch (const RelaxFailed& e) {
    EXPECT_THAT(e.what(),
                ::testing::StartsWith("LAMMPS failed: ERROR: Unknown command: no_such_command 1 2"));
    EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("\n")));
  }
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

TEST_F(RelaxTest, TheCommandLineGoesThroughMpirunForMoreThanOneProcess) {
  NeedLammps();
  const std::vector<std::string> alone = LammpsCommand(1);
  EXPECT_EQ(alone, (std::vector<std::string>{FindOnPath("lmp"), "-in", kLammpsScript, "-log", kLammpsLog,
                                             "-nocite"}));
  if (FindOnPath("mpirun").empty()) GTEST_SKIP() << "mpirun is not installed here";
  // Ranks that wait yield their core; beyond the machine's cores, mpirun is told that this is meant; each
  // rank has mpirun as the parent whose end ends it.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (const unsigned processes : {2u, cores + 1}) {
    SCOPED_TRACE(processes);
    std::vector<std::string> expected{FindOnPath("mpirun"),  "-np",  std::to_string(processes),
                                      "--bind-to",           "none", "--mca",
                                      "mpi_yield_when_idle", "1"};
    if (::geteuid() == 0) expected.push_back("--allow-run-as-root");
    if (processes > cores) expected.push_back("--oversubscribe");
    if (!FindOnPath("setpriv").empty())
      expected.insert(expected.end(), {FindOnPath("setpriv"), "--pdeathsig", "KILL"});
    expected.insert(expected.end(), alone.begin(), alone.end());
    EXPECT_EQ(LammpsCommand(processes), expected);
  }
  // The log of a job on two processes shows LAMMPS's grid of two.
  LammpsJob job;
  job.processes = 2;
  job.script = "units metal\nregion box block 0 10 0 10 0 10\ncreate_box 1 box\n";
  const LammpsOutput output = RunLammps(job, nullptr);
  EXPECT_THAT(output.log,
              ::testing::ContainsRegex("(2 by 1 by 1|1 by 2 by 1|1 by 1 by 2) MPI processor grid"));
  EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace quarnel
