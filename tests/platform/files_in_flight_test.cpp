#include "platform/FilesInFlight.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "support/Files.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;

// Everything written to a descriptor by `write_to`, read back through a pipe.
template <typename Writer>
std::string Captured(Writer write_to) {
  int ends[2];
  if (::pipe(ends) != 0) return "(no pipe)";
  write_to(ends[1]);
  ::close(ends[1]);
  std::string out;
  char buf[4096];
  for (ssize_t got; (got = ::read(ends[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(got));
  ::close(ends[0]);
  return out;
}

std::string Report(const char* program) {
  return Captured([&](int fd) { ReportInterruption(fd, program); });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start + 1));
  if (start != text.size()) out.push_back(text.substr(start));
  return out;
}

void Touch(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

TEST(FilesInFlight, TheReportNamesEveryTargetInFlightAndOnlyWhileItIs) {
  EXPECT_EQ(Report("quarnel-batch"), "quarnel-batch: interrupted\n");
  {
    const FileInFlight a("out/H241.hin", "out/.H241.hin.quarnel-tmp-abcdef");
    {
      const FileInFlight b("/data/with \"quotes\" and spaces.hin", "/data/.w.quarnel-tmp-ghijkl");
      EXPECT_THAT(
          Lines(Report("quarnel")),
          UnorderedElementsAre("quarnel: interrupted while writing \"out/H241.hin\"; it was not written\n",
                               "quarnel: interrupted while writing \"/data/with \"quotes\" and "
                               "spaces.hin\"; it was not written\n"));
    }
    EXPECT_EQ(Report("quarnel"), "quarnel: interrupted while writing \"out/H241.hin\"; it was not written\n");
  }
  EXPECT_EQ(Report("quarnel"), "quarnel: interrupted\n");
}

TEST(FilesInFlight, NamesThatDoNotFitAreRefused) {
  const std::string longest(PATH_MAX - 1, 'a');
  const std::string too_long(PATH_MAX, 'a');
  EXPECT_NO_THROW(FileInFlight(longest, longest));
  EXPECT_THROW(FileInFlight(too_long, "t"), std::length_error);
  EXPECT_THROW(FileInFlight("t", too_long), std::length_error);
  EXPECT_EQ(Report("q"), "q: interrupted\n");
}

using RemoveInFlight = testing::TempFolderTest;

TEST_F(RemoveInFlight, RemovesTheRegisteredTemporaryFilesOnly) {
  for (const char* name : {"a.hin", ".a.hin.quarnel-tmp-abcdef", ".b.hin.quarnel-tmp-ghijkl", "other"})
    Touch(dir / name);
  const FileInFlight a((dir / "a.hin").string(), (dir / ".a.hin.quarnel-tmp-abcdef").string());
  const FileInFlight b((dir / "b.hin").string(), (dir / ".b.hin.quarnel-tmp-ghijkl").string());
  // A temporary file not created yet: nothing to remove, nothing else removed instead.
  const FileInFlight c((dir / "c.hin").string(), (dir / ".c.hin.quarnel-tmp-mnopqr").string());
  RemoveTemporaryFilesInFlight();
  EXPECT_EQ(FilesOnDisk(), (std::vector<std::string>{"a.hin", "other"}));
  // The registrations last until their writers end them.
  EXPECT_EQ(Lines(Report("q")).size(), 3u);
}

TEST_F(RemoveInFlight, RemovesTheRegisteredFilesOfAFolderAndTheFolderOnceEmpty) {
  for (const char* folder : {"run-a", "run-b"}) {
    fs::create_directories(dir / folder);
    for (const char* name : {"data.relax", "log.lammps"}) Touch(dir / folder / name);
  }
  // Not registered: stays, and so does its folder.
  Touch(dir / "run-b" / "other");
  {
    const FolderInFlight a((dir / "run-a").string(), {"data.relax", "log.lammps", "final.dump"});
    const FolderInFlight b((dir / "run-b").string(), {"data.relax", "log.lammps"});
    RemoveTemporaryFilesInFlight();
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"run-b"});
    EXPECT_EQ(fs::directory_iterator(dir / "run-b")->path().filename(), "other");
    // Folders are not the user's targets: the report is unchanged.
    EXPECT_EQ(Report("q"), "q: interrupted\n");
  }
  // Once unregistered, nothing is removed.
  fs::create_directories(dir / "run-c");
  Touch(dir / "run-c" / "data.relax");
  RemoveTemporaryFilesInFlight();
  EXPECT_TRUE(fs::exists(dir / "run-c" / "data.relax"));
}

TEST(FilesInFlight, FolderNamesThatDoNotFitAreRefused) {
  const std::vector<std::string> too_many(kMaxFilesInFolder + 1, "f");
  EXPECT_THROW(FolderInFlight(std::string(PATH_MAX, 'a'), {"f"}), std::length_error);
  EXPECT_THROW(FolderInFlight("d", too_many), std::length_error);
  EXPECT_THROW(FolderInFlight("d", {std::string(kMaxFolderFileName, 'f')}), std::length_error);
  EXPECT_THROW(FolderInFlight("d", {"sub/f"}), std::length_error);
  EXPECT_NO_THROW(FolderInFlight("d", std::vector<std::string>(kMaxFilesInFolder, "f")));
}

TEST(FilesInFlight, AWriterFindingEverySlotTakenWaitsForOneToBeFreed) {
  std::vector<std::unique_ptr<FileInFlight>> held;
  for (int i = 0; i < kMaxFilesInFlight; ++i) {
    held.push_back(
        std::make_unique<FileInFlight>(Concat({"t", std::to_string(i)}), Concat({"tmp", std::to_string(i)})));
  }
  std::atomic<bool> registered{false};
  std::thread late([&] {
    const FileInFlight f("late", "tmp-late");
    registered = true;
    // Held until the main thread has seen it in the report.
    while (registered) std::this_thread::yield();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(registered) << "a slot was found where there was none";
  held.erase(held.begin() + 17);
  while (!registered) std::this_thread::yield();
  const std::vector<std::string> lines = Lines(Report("q"));
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kMaxFilesInFlight));
  EXPECT_THAT(lines, ::testing::Contains("q: interrupted while writing \"late\"; it was not written\n"));
  EXPECT_THAT(lines, ::testing::Not(
                         ::testing::Contains("q: interrupted while writing \"t17\"; it was not written\n")));
  registered = false;
  late.join();
}

// Writers coming and going in several threads while the report is read again and again: every line names
// a whole target, never half of one name and half of the next.
TEST_F(RemoveInFlight, ReadersNeverSeeANameHalfReplaced) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 6000;
  std::set<std::string> expected = {"q: interrupted\n"};
  auto target = [](int t, int i) {
    return "thread " + std::to_string(t) + std::string(100 + i % 50, '-') + "!";
  };
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRounds; ++i)
      expected.insert("q: interrupted while writing \"" + target(t, i) + "\"; it was not written\n");
  const std::string report_path = (dir / "report").string();
  const int report = ::open(report_path.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(report, 0);
  std::atomic<int> running{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const FileInFlight f(target(t, i), (dir / ("missing-" + std::to_string(t))).string());
      }
      --running;
    });
  int reports = 0;
  while (running > 0 || reports < 100) {
    ReportInterruption(report, "q");
    RemoveTemporaryFilesInFlight();
    ++reports;
  }
  for (std::thread& w : writers) w.join();
  ::close(report);
  const std::vector<std::string> lines = Lines(Read("report"));
  EXPECT_GE(lines.size(), static_cast<std::size_t>(reports));
  for (const std::string& line : lines) EXPECT_TRUE(expected.count(line) == 1) << line;
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"report"});
}

// The handler, in a child process of its own: what the child wrote on standard error, how it ended, and
// whether its temporary file is still there.
struct Ending {
  std::string err;
  int status = -1;  // the exit status; -1 when it did not exit by itself
  bool temporary_left = false;
};

// In the child: the handlers installed, one file in flight with its temporary file on disk, then `act`.
template <typename Act>
Ending RunChild(const fs::path& dir, Act act) {
  const std::string target = (dir / "a.hin").string();
  const std::string temporary = (dir / ".a.hin.quarnel-tmp-abcdef").string();
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    InstallInterruptHandlers("quarnel-test");
    {
      const FileInFlight f(target, temporary);
      const int fd = ::open(temporary.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      if (fd < 0) ::_exit(90);
      act();
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  Ending e;
  char buf[4096];
  for (ssize_t got; (got = ::read(ends[0], buf, sizeof buf)) > 0;)
    e.err.append(buf, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (WIFEXITED(raw)) e.status = WEXITSTATUS(raw);
  e.temporary_left = fs::exists(temporary);
  return e;
}

using InterruptHandler = testing::TempFolderTest;

TEST_F(InterruptHandler, RemovesTheTemporaryFileReportsAndExitsWithTheSignalsStatus) {
  struct Case {
    int signal;
    const char* err;
  };
  const std::string line =
      "quarnel-test: interrupted while writing \"" + (dir / "a.hin").string() + "\"; it was not written\n";
  for (const Case& c : {Case{SIGINT, line.c_str()}, Case{SIGTERM, line.c_str()}, Case{SIGHUP, line.c_str()},
                        Case{SIGPIPE, ""}}) {
    SCOPED_TRACE(::strsignal(c.signal));
    const Ending e = RunChild(dir, [&] { ::raise(c.signal); });
    EXPECT_EQ(e.status, 128 + c.signal);
    EXPECT_EQ(e.err, c.err);
    EXPECT_FALSE(e.temporary_left);
  }
}

TEST_F(InterruptHandler, ASignalThatWasIgnoredStaysIgnored) {
  // As under nohup: ignored when the handlers are installed (again, here).
  const Ending e = RunChild(dir, [] {
    ::signal(SIGHUP, SIG_IGN);
    InstallInterruptHandlers("quarnel-test");
    ::raise(SIGHUP);
  });
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.err, "");
  EXPECT_TRUE(e.temporary_left);
}

// A program in a process group of its own working in a registered folder (as LAMMPS does): the handler
// kills the group and removes the folder before it reports.
TEST_F(InterruptHandler, KillsTheProcessGroupInFlightAndRemovesItsFolder) {
  const fs::path folder = dir / "quarnel-relax-abcdef";
  const fs::path group_file = dir / "group";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    InstallInterruptHandlers("quarnel-test");
    fs::create_directories(folder);
    const int fd = ::open((folder / "log.lammps").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) ::_exit(90);
    ::close(fd);
    FolderInFlight registration(folder.string(), {"data.relax", "log.lammps"});
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    ::posix_spawnattr_setpgroup(&attr, 0);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    char sleep[] = "/bin/sleep";
    char hundred[] = "100";
    char* argv[] = {sleep, hundred, nullptr};
    pid_t group = 0;
    if (::posix_spawn(&group, argv[0], nullptr, &attr, argv, nullptr) != 0) ::_exit(91);
    registration.SetProcessGroup(group);
    std::ofstream(group_file) << group;
    ::raise(SIGTERM);
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string err;
  char buf[4096];
  for (ssize_t got; (got = ::read(ends[0], buf, sizeof buf)) > 0;)
    err.append(buf, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int raw = 0;
  ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_EQ(err, "quarnel-test: interrupted\n");
  EXPECT_FALSE(fs::exists(folder));
  pid_t group = 0;
  std::ifstream(group_file) >> group;
  ASSERT_GT(group, 0);
  EXPECT_EQ(::kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(InterruptHandler, ASignalDuringAStepWaitsForItsEnd) {
  const Ending e = RunChild(dir, [] {
    {
      const UninterruptedStep step;
      ::raise(SIGTERM);
      const char said[] = "still here\n";
      if (::write(STDERR_FILENO, said, sizeof said - 1) < 0) ::_exit(91);
    }
    ::_exit(92);
  });
  EXPECT_EQ(e.status, 128 + SIGTERM);
  EXPECT_THAT(e.err, ::testing::StartsWith("still here\nquarnel-test: interrupted while writing"));
  EXPECT_FALSE(e.temporary_left);
}

}  // namespace
}  // namespace quarnel
