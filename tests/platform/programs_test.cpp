// Running another program: finding it on PATH (never in the folder the user is in), starting it without a
// shell in a folder, a process group and an environment of its own with its output where it is wanted,
// stopping it whether or not it listens to SIGTERM, reaping it on every path, and the private folder it
// works in, which goes on every path and which an interruption removes.
#include "platform/Programs.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TmpdirTest.h"

extern char** environ;

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScopedCwd;
using testing::ScopedEnv;

// Every test with $TMPDIR in a folder of its own, which must be empty again at its end.
class ProgramsTest : public testing::TmpdirTest {
 protected:
  void TearDown() override {
    EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
    TmpdirTest::TearDown();
  }
  static void Executable(const fs::path& path, const std::string& text = "#!/bin/sh\n") {
    std::ofstream(path) << text;
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
};

// The leader is no child of ours any more (reaped, no zombie), and the group is gone. The leader's own
// children are reaped by whoever inherits them, which may take its time on a busy machine: a minute at most.
void ExpectGoneAndReaped(pid_t group) {
  ASSERT_GT(group, 0);
  for (int waited = 0; waited < 60000 && ::kill(-group, 0) == 0; waited += 10) ::usleep(10000);
  errno = 0;
  EXPECT_EQ(::kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  errno = 0;
  EXPECT_EQ(::waitpid(group, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProgramsTest, FindsAProgramOnPathByItsAbsolutePathOnly) {
  // tool is executable in good/ and here/ (the current folder) and its bin/, not executable in plain/, a
  // folder in folder/.
  for (const char* folder : {"good", "plain", "folder/tool", "here/bin"})
    fs::create_directories(dir / folder);
  Executable(dir / "good" / "tool");
  Executable(dir / "here" / "tool");
  Executable(dir / "here" / "bin" / "tool");
  std::ofstream(dir / "plain" / "tool") << "#!/bin/sh\n";
  const std::string good = (dir / "good").string();
  const std::string plain = (dir / "plain").string();
  const std::string folder = (dir / "folder").string();
  const std::string found = (dir / "good" / "tool").string();
  const ScopedCwd cwd(dir / "here");
  struct Case {
    std::string name;
    std::string path;
    std::string found;
  };
  const std::vector<Case> cases{
      {"tool", good, found},
      // Empty entries, first, last and between, are the current folder: passed over.
      {"tool", ":" + good, found},
      {"tool", good + ":", found},
      {"tool", "::" + good, found},
      {"tool", ":", ""},
      {"tool", "", ""},
      // So are relative ones.
      {"tool", ".:bin:./bin:" + good, found},
      {"tool", "bin", ""},
      // A file that cannot be executed and a folder of the name are not the program.
      {"tool", plain + ":" + folder + ":" + good, found},
      {"tool", plain + ":" + folder, ""},
      // A closing '/' on an entry does not double.
      {"tool", good + "//", found},
      // A name with a '/' is not looked for: absolute and executable, it is itself the answer.
      {found, plain, found},
      {(dir / "plain" / "tool").string(), good, ""},
      {"./tool", good, ""},
      {"bin/tool", good, ""},
      {"", good, ""},
      {"none", good + ":/usr/bin:/bin", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindOnPath(c.name, c.path), c.found) << c.name << " in " << c.path;
  // $PATH itself; when it is not set, the usual folders.
  {
    const ScopedEnv path("PATH", ":" + good);
    EXPECT_EQ(SearchPath(), ":" + good);
    EXPECT_EQ(FindOnPath("tool"), found);
  }
  const ScopedEnv path("PATH", std::nullopt);
  EXPECT_EQ(SearchPath(), "/usr/local/bin:/usr/bin:/bin");
  const std::string sh = FindOnPath("sh");
  EXPECT_THAT(sh, ::testing::AnyOf("/usr/local/bin/sh", "/usr/bin/sh", "/bin/sh"));
  EXPECT_TRUE(IsExecutableFile(sh));
  EXPECT_FALSE(IsExecutableFile(plain + "/tool"));
  EXPECT_FALSE(IsExecutableFile(folder + "/tool"));
}

TEST_F(ProgramsTest, AnEnvironmentIsThisProcesssWithSettingsInPlace) {
  const ScopedEnv a("QUARNEL_TEST_A", "1");
  const ScopedEnv b("QUARNEL_TEST_B", "2");
  const ScopedEnv c("QUARNEL_TEST_C", std::nullopt);
  std::vector<std::string> before;
  for (char** e = environ; *e != nullptr; ++e) before.emplace_back(*e);
  const std::vector<std::string> after =
      EnvironmentWith({"QUARNEL_TEST_A=9", "QUARNEL_TEST_B", "QUARNEL_TEST_C=3"});
  // A replaced, B removed, C added; everything else as it was, in its order.
  std::vector<std::string> expected;
  for (const std::string& entry : before)
    if (entry.rfind("QUARNEL_TEST_", 0) != 0) expected.push_back(entry);
  expected.push_back("QUARNEL_TEST_A=9");
  expected.push_back("QUARNEL_TEST_C=3");
  EXPECT_EQ(after, expected);
}

// What a program is started with, and what comes back: its exit status, its output in a file or its
// standard error through the pipe.
TEST_F(ProgramsTest, StartsAProgramWithoutAShell) {
  fs::create_directories(dir / "work");
  // A descriptor this process holds open without O_CLOEXEC.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 3);
  const std::string fd = std::to_string(held);
  struct Case {
    const char* name;
    std::string script;
    bool to_file;
    std::string folder;
    std::optional<std::vector<std::string>> environment;
    int status;        // exit status
    std::string said;  // in the file, or on standard error
  };
  const std::string work = fs::canonical(dir / "work").string();
  const std::vector<Case> cases{
      {"both streams into the file, in order", "echo out; echo err >&2; exit 3", true, "", std::nullopt, 3,
       "out\nerr\n"},
      {"standard error through the pipe, the output nowhere", "echo out; echo err >&2; exit 0", false, "",
       std::nullopt, 0, "err\n"},
      {"the argument is one word, not read by a shell", "echo \"$0|$1\" >&2", false, "", std::nullopt, 0,
       "sh|two words; $HOME\n"},
      {"in its folder", "pwd -P >&2", false, work, std::nullopt, 0, work + "\n"},
      {"with its environment", "echo \"${QUARNEL_ONE-unset} ${QUARNEL_TWO-unset}\" >&2", false, "",
       std::vector<std::string>{"QUARNEL_ONE=1"}, 0, "1 unset\n"},
      {"standard input is empty", "cat >&2; echo end >&2", false, "", std::nullopt, 0, "end\n"},
      {"no descriptor of ours but the three",
       "if [ -e /dev/fd/" + fd + " ]; then echo open >&2; else echo closed >&2; fi", false, "", std::nullopt,
       0, "closed\n"},
      {"a process group of its own", "[ \"$(ps -o pgid= $$)\" -eq $$ ] && echo own >&2", false, "",
       std::nullopt, 0, "own\n"},
  };
  const ScopedEnv two("QUARNEL_TWO", "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramStart start;
    start.argv = {"/bin/sh", "-c", c.script, "sh", "two words; $HOME"};
    start.folder = c.folder;
    start.environment = c.environment;
    if (c.to_file) start.output_file = (dir / "output.txt").string();
    if (c.name == std::string("a process group of its own")) start.environment = EnvironmentWith({});
    Program program(start);
    EXPECT_GT(program.Group(), 0);
    while (!program.Wait(1000)) {
    }
    const int status = program.Reap();
    EXPECT_EQ(program.Group(), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    if (c.to_file) {
      EXPECT_EQ(ReadFile(dir / "output.txt"), c.said);
      EXPECT_EQ(program.Said(), "");
      EXPECT_EQ(fs::status(dir / "output.txt").permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
    } else {
      EXPECT_EQ(program.Said(), c.said);
    }
  }
  ::close(held);
}

// The program starts with SIGTERM neither held nor ignored, whatever this thread does with it.
TEST_F(ProgramsTest, TheProgramGetsTheSignalsDefaults) {
  sigset_t term, saved;
  ::sigemptyset(&term);
  ::sigaddset(&term, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &saved), 0);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTERM, &ignore, &before);
  ProgramStart start;
  start.argv = {"/bin/sh", "-c", "kill -TERM $$; echo survived >&2"};
  int status = 0;
  {
    Program program(start);
    while (!program.Wait(1000)) {
    }
    status = program.Reap();
    EXPECT_EQ(program.Said(), "");
  }
  ::sigaction(SIGTERM, &before, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(ProgramsTest, AProgramThatCannotStartIsAnErrorThatNamesIt) {
  const std::string missing = (dir / "missing").string();
  std::ofstream(dir / "plain") << "#!/bin/sh\n";
  struct Case {
    std::vector<std::string> argv;
    std::string folder;
    std::string message;
  };
  const std::vector<Case> cases{
      {{missing}, "", "cannot start \"" + missing + "\": No such file or directory"},
      {{(dir / "plain").string()},
       "",
       "cannot start \"" + (dir / "plain").string() + "\": Permission denied"},
      // A relative name would be looked for in the folder it runs in.
      {{"sh", "-c", "exit 0"}, "", "cannot start \"sh\": No such file or directory"},
      {{}, "", "cannot start \"\": No such file or directory"},
      {{"/bin/sh", "-c", "exit 0"}, missing, "cannot start \"/bin/sh\": No such file or directory"},
  };
  for (const Case& c : cases) {
    ProgramStart start;
    start.argv = c.argv;
    start.folder = c.folder;
    try {
      const Program program(start);
      ADD_FAILURE() << "started: " << c.message;
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// Stop: SIGTERM to the whole group, SIGKILL after the grace period to a program that ignores it; the
// leader reaped and every member of the group gone, whichever way it ended.
TEST_F(ProgramsTest, StopEndsTheGroupWhetherItListensToSigtermOrNot) {
  struct Case {
    const char* name;
    const char* script;
    int grace_milliseconds;
    int signal;
  };
  // Each starts a child in its group, says it is ready (once its trap is set), and waits.
  const std::vector<Case> cases{
      {"listens", "sleep 60 & echo ready >&2; wait", 60000, SIGTERM},
      {"ignores", "trap '' TERM; sleep 60 & echo ready >&2; wait; sleep 60", 100, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramStart start;
    start.argv = {"/bin/sh", "-c", c.script};
    start.grace_milliseconds = c.grace_milliseconds;
    Program program(start);
    const pid_t group = program.Group();
    while (program.Said().find("ready") == std::string::npos && !program.Wait(100)) {
    }
    ASSERT_EQ(program.Said(), "ready\n");
    const int status = program.Stop();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(program.Group(), 0);
    ExpectGoneAndReaped(group);
  }
}

// Left while it runs (an exception on the way), a program is stopped and reaped all the same.
TEST_F(ProgramsTest, AProgramLeftRunningIsStoppedAndReaped) {
  pid_t group = 0;
  try {
    ProgramStart start;
    start.argv = {"/bin/sh", "-c", "sleep 60"};
    const Program program(start);
    group = program.Group();
    throw std::runtime_error("on the way");
  } catch (const std::runtime_error&) {
  }
  ExpectGoneAndReaped(group);
}

TEST_F(ProgramsTest, APrivateFolderIsOurAloneAndGoesOnEveryPath) {
  std::string kept;
  {
    PrivateFolder folder("quarnel-test-", {"a.txt"});
    kept = folder.Path();
    EXPECT_EQ(fs::path(kept).parent_path(), tmp);
    // Named for this process, the owner the next run looks for.
    const std::optional<std::string> owner = OwnerTag(::getpid());
    ASSERT_TRUE(owner.has_value());
    EXPECT_THAT(*owner, ::testing::MatchesRegex("[0-9]+-[0-9]+-[0-9]+"));
    EXPECT_THAT(fs::path(kept).filename().string(),
                ::testing::MatchesRegex("quarnel-test-" + *owner + "-[A-Za-z0-9]{6}"));
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(folder.File("a.txt"), kept + "/a.txt");
    folder.Write("a.txt", std::string("line\n\0binary", 12));
    EXPECT_EQ(folder.Read("a.txt"), std::string("line\n\0binary", 12));
    EXPECT_EQ(fs::status(folder.File("a.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder.Read("none.txt"), "");
    // What else a program leaves in it goes with it.
    fs::create_directories(kept + "/deeper/still");
    std::ofstream(kept + "/deeper/still/b.txt") << "b";
  }
  EXPECT_FALSE(fs::exists(kept));

  // A program that fails in it, and an exception while one runs in it.
  const auto run_in = [&](const char* script, bool fail) {
    PrivateFolder folder("quarnel-test-", {"out.txt"});
    kept = folder.Path();
    ProgramStart start;
    start.argv = {"/bin/sh", "-c", script};
    start.folder = folder.Path();
    start.output_file = folder.File("out.txt");
    Program program(start, &folder.Registration());
    if (fail) throw std::runtime_error("stopped");
    while (!program.Wait(1000)) {
    }
    return program.Reap();
  };
  const int status = run_in("echo made > made.txt; exit 4", false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_THROW(run_in("echo made > made.txt; sleep 60", true), std::runtime_error);
  EXPECT_FALSE(fs::exists(kept));
}

TEST_F(ProgramsTest, APrivateFolderIsUnderTmpdirAsAnAbsolutePathElseUnderTmp) {
  {
    // A relative TMPDIR is taken from the current folder, since the program runs in another.
    const ScopedCwd cwd(dir);
    const ScopedEnv relative("TMPDIR", "tmp/");
    const PrivateFolder folder("quarnel-test-", {});
    EXPECT_EQ(fs::path(folder.Path()).parent_path(), fs::current_path() / "tmp");
  }
  const ScopedEnv unset("TMPDIR", std::nullopt);
  const PrivateFolder folder("quarnel-test-", {});
  EXPECT_EQ(fs::path(folder.Path()).parent_path(), "/tmp");
}

TEST_F(ProgramsTest, APrivateFolderThatCannotBeMadeOrReadIsAnErrorThatNamesIt) {
  {
    const ScopedEnv missing("TMPDIR", (dir / "missing").string());
    try {
      const PrivateFolder folder("quarnel-test-", {});
      ADD_FAILURE() << "made in a folder that does not exist";
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.what(), "Cannot create folder \"" + (dir / "missing").string() + "/quarnel-test-" +
                              OwnerTag(::getpid()).value_or("?") + "-XXXXXX\": No such file or directory");
    }
  }
  const PrivateFolder folder("quarnel-test-", {});
  fs::create_directories(folder.File("sub"));
  try {
    folder.Read("sub");
    ADD_FAILURE() << "a folder read as a file";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.what(), "Cannot read file \"" + folder.File("sub") + "\": Is a directory");
  }
  try {
    folder.Write("none/a.txt", "a");
    ADD_FAILURE() << "written into a folder that does not exist";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.what(), "Cannot write file \"" + folder.File("none/a.txt") + "\": No such file or directory");
  }
}

// What the interrupt handler does, in this order: it ends the program registered with a folder, then
// removes the folder's files and the folder.
TEST_F(ProgramsTest, AnInterruptionEndsTheProgramAndRemovesItsFolder) {
  PrivateFolder folder("quarnel-test-", {"out.txt"});
  ProgramStart start;
  start.argv = {"/bin/sh", "-c", "echo ready; exec sleep 60"};
  start.folder = folder.Path();
  start.output_file = folder.File("out.txt");
  Program program(start, &folder.Registration());
  const pid_t group = program.Group();
  while (ReadFile(folder.File("out.txt")) != "ready\n" && !program.Wait(100)) {
  }
  KillProcessGroupsInFlight();
  EXPECT_TRUE(program.Ended());
  RemoveTemporaryFilesInFlight();
  EXPECT_FALSE(fs::exists(folder.Path()));
  program.Reap();
  ExpectGoneAndReaped(group);
}

// Whether `pid` is a process that still runs: neither gone nor a zombie waiting to be reaped.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z' &&
         line[name_end + 2] != 'X';
}

// Waits, up to a minute on a busy machine, for `pid` to stop running; whether it has.
bool StopsRunning(pid_t pid) {
  for (int waited = 0; waited < 60000 && Running(pid); waited += 10) ::usleep(10000);
  return !Running(pid);
}

// A process of the test's own, forked: it makes a private folder, starts a program in it that only waits,
// tells the test the program's group and the folder, and waits to be ended by `signal`.
struct Killed {
  int status = 0;      // the forked process's wait status
  pid_t program = 0;   // the program it started
  std::string folder;  // the program's folder
};
Killed StartAndEnd(int signal, const std::function<void()>& prepare) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    prepare();
    PrivateFolder folder("quarnel-test-", {"out.txt"});
    ProgramStart start;
    start.argv = {"/bin/sh", "-c", "exec sleep 60"};
    start.folder = folder.Path();
    start.output_file = folder.File("out.txt");
    Program program(start, &folder.Registration());
    const std::string told = std::to_string(program.Group()) + " " + folder.Path() + "\n";
    if (::write(ends[1], told.data(), told.size()) != static_cast<ssize_t>(told.size())) ::_exit(90);
    for (;;) ::pause();
  }
  ::close(ends[1]);
  std::string told;
  char buf[4096];
  for (ssize_t got; told.find('\n') == std::string::npos && (got = ::read(ends[0], buf, sizeof buf)) > 0;)
    told.append(buf, static_cast<std::size_t>(got));
  ::close(ends[0]);
  Killed k;
  std::istringstream(told) >> k.program >> k.folder;
  ::kill(pid, signal);
  ::waitpid(pid, &k.status, 0);
  return k;
}

// However the process that started a program ends, the program ends with it: killed beyond any handler
// (SIGKILL), by a signal it handles itself, or by SIGTERM and SIGHUP left to their default, which the tidy
// ending turns into the program and its folder removed first. A folder a process could not remove is
// removed by the next private folder of its kind, once that process is gone.
TEST_F(ProgramsTest, AProgramEndsWithTheProcessThatStartedItAndItsFolderWithTheNextRun) {
  struct Case {
    const char* name;
    int signal;
    std::function<void()> prepare;
    bool signalled;    // the forked process ended by the signal itself (else it exited with status 7)
    bool folder_left;  // its folder still there, until the next private folder is made
  };
  const auto none = [] {};
  const auto tidy = [] { new TidyEndOnSignals; };
  const auto own_handler = [] {
    struct sigaction own {};
    own.sa_handler = [](int) { ::_exit(7); };
    ::sigaction(SIGTERM, &own, nullptr);
    new TidyEndOnSignals;
  };
  const std::vector<Case> cases{
      {"SIGKILL", SIGKILL, none, true, true},
      {"SIGKILL, tidy", SIGKILL, tidy, true, true},
      {"SIGTERM by default", SIGTERM, none, true, true},
      {"SIGTERM, tidy", SIGTERM, tidy, true, false},
      {"SIGHUP, tidy", SIGHUP, tidy, true, false},
      {"SIGTERM to a handler of its own, tidy", SIGTERM, own_handler, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Killed k = StartAndEnd(c.signal, c.prepare);
    ASSERT_GT(k.program, 0);
    ASSERT_FALSE(k.folder.empty());
    if (c.signalled) {
      ASSERT_TRUE(WIFSIGNALED(k.status)) << k.status;
      EXPECT_EQ(WTERMSIG(k.status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(k.status)) << k.status;
      EXPECT_EQ(WEXITSTATUS(k.status), 7);
    }
    EXPECT_TRUE(StopsRunning(k.program));
    EXPECT_EQ(fs::exists(k.folder), c.folder_left);
    {
      const PrivateFolder next("quarnel-test-", {});
      EXPECT_FALSE(fs::exists(k.folder));
    }
    EXPECT_THAT(LeftInTmp(), ::testing::IsEmpty());
  }
}

// The tidy ending is set only where the signal's action is the default, and put back when the last one
// goes; a handler set meanwhile stays.
TEST_F(ProgramsTest, TheTidyEndingTakesOnlyTheDefaultAndGivesItBack) {
  const auto action_of = [](int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
  };
  struct sigaction ignore {
  }, saved_hup{}, saved_term{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ignore, &saved_hup);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &defaults, &saved_term);
  {
    const TidyEndOnSignals outer;
    const auto tidy = action_of(SIGTERM);
    EXPECT_NE(tidy, SIG_DFL);
    EXPECT_EQ(action_of(SIGHUP), SIG_IGN);
    {
      const TidyEndOnSignals inner;
      EXPECT_EQ(action_of(SIGTERM), tidy);
    }
    EXPECT_EQ(action_of(SIGTERM), tidy);
  }
  EXPECT_EQ(action_of(SIGTERM), SIG_DFL);
  EXPECT_EQ(action_of(SIGHUP), SIG_IGN);
  {
    const TidyEndOnSignals tidy;
    ::sigaction(SIGTERM, &ignore, nullptr);
  }
  EXPECT_EQ(action_of(SIGTERM), SIG_IGN);
  ::sigaction(SIGTERM, &saved_term, nullptr);
  ::sigaction(SIGHUP, &saved_hup, nullptr);
}

// The next run removes a folder of its kind only when it is a folder of this user's whose owner is gone:
// never one of a live process (this one, or another), of another pid namespace, a link, a file, an older
// name or another kind.
TEST_F(ProgramsTest, OnlyTheFoldersOfRunsThatAreGoneAreRemoved) {
  // A process that is gone, and one that lives, by their tags.
  const pid_t gone_pid = ::fork();
  if (gone_pid == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::optional<std::string> gone = OwnerTag(gone_pid);
  ::kill(gone_pid, SIGKILL);
  ::waitpid(gone_pid, nullptr, 0);
  const pid_t live_pid = ::fork();
  if (live_pid == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::optional<std::string> live = OwnerTag(live_pid);
  const std::optional<std::string> ours = OwnerTag(::getpid());
  ASSERT_TRUE(gone && live && ours);
  EXPECT_EQ(OwnerTag(gone_pid), std::nullopt);
  const auto parts = [](const std::string& tag) {
    const std::size_t first = tag.find('-');
    const std::size_t second = tag.find('-', first + 1);
    return std::vector<std::string>{tag.substr(0, first), tag.substr(first + 1, second - first - 1),
                                    tag.substr(second + 1)};
  };
  const std::vector<std::string> l = parts(*live);
  const std::string live_restarted = l[0] + "-" + std::to_string(std::stoull(l[1]) + 1) + "-" + l[2];
  const std::string gone_elsewhere = parts(*gone)[0] + "-" + parts(*gone)[1] + "-1" + l[2];

  struct Case {
    std::string name;
    enum { Folder, Link, File, ForeignFolder } kind;
    bool removed;
  };
  std::vector<Case> cases{
      {"quarnel-test-" + *gone + "-abc123", Case::Folder, true},
      {"quarnel-test-" + live_restarted + "-abc123", Case::Folder, true},
      {"quarnel-test-" + *ours + "-abc123", Case::Folder, false},
      {"quarnel-test-" + *live + "-abc123", Case::Folder, false},
      {"quarnel-test-" + gone_elsewhere + "-abc123", Case::Folder, false},
      {"quarnel-test-" + *gone + "-link01", Case::Link, false},
      {"quarnel-test-" + *gone + "-file01", Case::File, false},
      {"quarnel-test-" + *gone + "-abc12", Case::Folder, false},
      {"quarnel-test-" + *gone + "abc123", Case::Folder, false},
      {"quarnel-test-abc123", Case::Folder, false},
      {"quarnel-other-" + *gone + "-abc123", Case::Folder, false},
  };
  // Of another user's: only the superuser can make one.
  if (::geteuid() == 0) cases.push_back({"quarnel-test-" + *gone + "-user01", Case::ForeignFolder, false});
  fs::create_directories(dir / "target");
  for (const Case& c : cases) {
    const fs::path path = tmp / c.name;
    switch (c.kind) {
      case Case::Folder:
      case Case::ForeignFolder:
        fs::create_directories(path / "deeper");
        std::ofstream(path / "deeper" / "log.lammps") << "left\n";
        if (c.kind == Case::ForeignFolder) {
          ASSERT_EQ(::chown(path.c_str(), 54321, 54321), 0);
        }
        break;
      case Case::Link:
        fs::create_directory_symlink(dir / "target", path);
        break;
      case Case::File:
        std::ofstream(path) << "file\n";
        break;
    }
  }
  {
    const PrivateFolder next("quarnel-test-", {});
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(tmp / c.name)), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / "target"));
  }
  ::kill(live_pid, SIGKILL);
  ::waitpid(live_pid, nullptr, 0);
  for (const Case& c : cases) fs::remove_all(tmp / c.name);
}

}  // namespace
}  // namespace quarnel
