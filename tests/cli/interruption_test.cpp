// quarnel-batch interrupted in the middle of a large batch: the files already in place are whole, nothing
// half-made stays behind, the user is told, and the exit status is the signal's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace quarnel {
namespace {

using ::testing::HasSubstr;

// Every product at the largest lattice: a batch long enough to be caught in the middle of a file.
// With --jobs given, on that many threads; otherwise on every core.
std::vector<std::string> LargeBatch(const std::filesystem::path& dir, const char* jobs = nullptr) {
  std::vector<std::string> args{
      QUARNEL_BATCH_EXE, "-c",        "180",     "-n",  "182",    "--torus",         "all",
      "--tiling",        "all",       "--twist", "all", "--tube", "--twisted-faces", "2",
      "--dir",           dir.string()};
  if (jobs != nullptr) {
    args.emplace_back("--jobs");
    args.emplace_back(jobs);
  }
  return args;
}

struct Interrupted {
  int status = -1;                  // the exit status, -1 when the program did not exit by itself
  std::vector<std::string> listed;  // the files it said it wrote
  std::string err;
};

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(got));
  return out;
}

// Starts the batch, waits for its first file name on standard output, then sends the signal.
Interrupted RunAndInterrupt(const std::vector<std::string>& args, int signal) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    // A signal the test runner ignores would stay ignored in the batch.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string listed;
  char ch;
  while (listed.find('\n') == std::string::npos && ::read(out[0], &ch, 1) == 1) listed += ch;
  ::kill(pid, signal);
  listed += ReadAll(out[0]);
  Interrupted r;
  r.err = ReadAll(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  std::size_t start = 0;
  for (std::size_t end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1)
    r.listed.push_back(listed.substr(start, end - start));
  return r;
}

class Interruption : public testing::TempFolderTest {
 protected:
  // The same batch run to its end, for the bytes every finished file must have.
  static void SetUpTestSuite() {
    reference_ = std::filesystem::path(::testing::TempDir()) /
                 ("quarnel_" + std::to_string(::getpid()) + "_interruption_reference");
    std::filesystem::remove_all(reference_);
    std::filesystem::create_directories(reference_);
    std::string cmd;
    for (const std::string& a : LargeBatch(reference_)) cmd += "'" + a + "' ";
    ASSERT_EQ(std::system((cmd + "--quiet").c_str()), 0);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(reference_); }
  static std::filesystem::path reference_;
};
std::filesystem::path Interruption::reference_;

TEST_F(Interruption, LeavesWholeFilesOnlyAndExitsWithTheSignalsStatus) {
  struct Case {
    int signal;
    const char* jobs;
  };
  for (const Case t : {Case{SIGINT, "1"}, Case{SIGTERM, "1"}, Case{SIGHUP, "1"}, Case{SIGINT, nullptr},
                       Case{SIGTERM, "3"}}) {
    const int signal = t.signal;
    SCOPED_TRACE(std::string(::strsignal(signal)) + ", jobs " + (t.jobs != nullptr ? t.jobs : "all"));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const Interrupted r = RunAndInterrupt(LargeBatch(dir, t.jobs), signal);
    EXPECT_EQ(r.status, 128 + signal);
    ASSERT_FALSE(r.listed.empty());
    // It says so, naming the file it was writing when there was one; that file is not there. On several
    // threads, several files are on their way at once: one line names each.
    EXPECT_THAT(r.err, ::testing::StartsWith("quarnel-batch: interrupted"));
    const std::size_t quote = r.err.find('"');
    if (quote == std::string::npos) {
      EXPECT_EQ(r.err, "quarnel-batch: interrupted\n");
    } else if (std::string(t.jobs != nullptr ? t.jobs : "") == "1") {
      const std::string interrupted = r.err.substr(quote + 1, r.err.find('"', quote + 1) - quote - 1);
      EXPECT_EQ(r.err,
                "quarnel-batch: interrupted while writing \"" + interrupted + "\"; it was not written\n");
      EXPECT_THAT(r.listed, ::testing::Not(::testing::Contains(interrupted)));
    } else {
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);)
        EXPECT_THAT(line, ::testing::MatchesRegex("quarnel-batch: interrupted while writing \".*\\.hin\"; it "
                                                  "was not written"));
    }
    // Every file it listed is there, and every file on disk is whole (one renamed into place just before
    // the signal may not have been listed yet); no temporary file stays.
    for (const std::string& path : r.listed) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    for (const std::string& name : FilesOnDisk()) {
      EXPECT_NE(name.front(), '.') << name;
      EXPECT_TRUE(Read(name) == testing::ReadFile(reference_ / name)) << name;
    }
  }
}

}  // namespace
}  // namespace quarnel
