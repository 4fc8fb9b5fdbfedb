// Runs of many size pairs on several threads: what the host hears and what is on the disk when it hears
// it, against the same run on one thread.
#include "sweep/Runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/Batch.h"
#include "export/Export.h"
#include "platform/Text.h"
#include "report/ProductReport.h"
#include "support/Files.h"

namespace quarnel {
namespace {

using testing::ReadFile;

// A host that writes down everything it hears, files by name, and the bytes on the disk of every file at
// the moment it is listed. It can set the cancel flag when it hears of a chosen file.
class LoggingHost final : public RunHost {
 public:
  explicit LoggingHost(bool reports = false) : reports_(reports) {}

  void ShowMessage(const std::string& text) override { log.push_back("message " + text); }
  void OpenResults() override { log.push_back("results"); }
  void FileStarted(const std::string& path) override { log.push_back("started " + Name(path)); }
  void FileWritten(const std::string& path) override {
    const std::string name = Name(path);
    log.push_back("written " + name);
    listed.push_back(name);
    // What a script that reads the file as soon as it is listed finds.
    const std::filesystem::path file(path);
    std::error_code error;
    seen[name] = std::filesystem::is_regular_file(file, error) ? ReadFile(file) : "(no file)";
    if (cancel_after == name) cancel->store(true);
  }
  bool WantsProducts() const override { return !reports_; }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    log.push_back("product " + name + " " + std::to_string(graph.atoms.size()) + " " +
                  std::to_string(graph.bonds.size()));
  }
  void Warning(const std::string& text) override { log.push_back("warning " + text); }
  void PairStarted(const SizePair& pair) override {
    log.push_back("pair " + pair.c_text + " " + pair.n_text);
  }
  void PairRefused(const SizePair& pair, const std::string& message) override {
    log.push_back("refused " + pair.c_text + " " + pair.n_text + ": " + message);
  }
  bool WantsReports() const override { return reports_; }
  void ProductReported(ProductReport report) override {
    std::string line = "report " + report.name;
    for (const ReportField& field : ReportFields(report))
      line += Concat({" ", field.column, "=", field.text});
    log.push_back(line);
  }

  std::vector<std::string> log;
  std::vector<std::string> listed;          // the files listed, by name, in order
  std::map<std::string, std::string> seen;  // their bytes when they were listed
  std::string cancel_after;                 // the file whose listing sets the flag
  std::atomic<bool>* cancel = nullptr;

 private:
  static std::string Name(const std::string& path) { return std::filesystem::path(path).filename().string(); }
  bool reports_;
};

SizePair Pair(std::int32_t c, std::int32_t n) { return {c, n, std::to_string(c), std::to_string(n)}; }

class RunnerTest : public testing::TempFolderTest {
 protected:
  // Two torus types and two tilings, in HIN and XYZ, at several pairs.
  RunRequest Request(unsigned jobs) const {
    RunRequest request;
    request.selection.torus[kTorusH] = true;
    request.selection.torus[kTorusV] = true;
    request.selection.tiling[kTilingC6] = true;
    request.selection.tiling[kTilingC8] = true;
    request.dir = dir.string();
    request.output.formats = {Format::Hin, Format::Xyz};
    request.output.compose = &ComposeExport;
    request.pairs = {Pair(4, 8), Pair(6, 10), Pair(8, 6), Pair(4, 12)};
    request.sweep = true;
    request.jobs = jobs;
    return request;
  }

  // Every file in the folder with its bytes.
  std::map<std::string, std::string> Disk() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesOnDisk()) files[name] = Read(name);
    return files;
  }

  void Empty() const {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }

  // The run on one thread: what its host heard, and the files it left.
  struct Reference {
    std::vector<std::string> log;
    std::map<std::string, std::string> disk;
  };
  Reference OneThread(RunRequest request, bool reports = false) {
    request.jobs = 1;
    LoggingHost host(reports);
    EXPECT_EQ(RunSizes(request, host), RunOutcome::Completed);
    Reference reference{host.log, Disk()};
    Empty();
    return reference;
  }
};

// On several threads the host hears what it hears on one, in the same order, and every file it is told of
// is in place, with its last bytes, when it is told: the bytes the one-thread run leaves.
TEST_F(RunnerTest, ThreadsTellWhatOneThreadTellsWithEachFileInPlaceWhenListed) {
  for (const bool reports : {false, true}) {
    SCOPED_TRACE(reports ? "reports" : "products");
    const Reference one = OneThread(Request(1), reports);
    ASSERT_GT(one.disk.size(), 8u);
    for (const unsigned jobs : {2u, 5u}) {
      SCOPED_TRACE(jobs);
      LoggingHost host(reports);
      ASSERT_EQ(RunSizes(Request(jobs), host), RunOutcome::Completed);
      EXPECT_EQ(host.log, one.log);
      EXPECT_EQ(host.seen, one.disk);
      EXPECT_EQ(Disk(), one.disk);
      Empty();
    }
  }
}

// A pair beyond the lattice limits: a sweep leaves it out and goes on, one batch stops there and writes
// nothing; either way as on one thread.
TEST_F(RunnerTest, PairsBeyondTheLimitsAsOnOneThread) {
  for (const bool sweep : {true, false}) {
    SCOPED_TRACE(sweep ? "sweep" : "one batch");
    RunRequest request = Request(1);
    request.sweep = sweep;
    request.selection.indices = true;
    request.pairs = sweep ? std::vector<SizePair>{Pair(4, 8), Pair(200, 200), Pair(6, 8)}
                          : std::vector<SizePair>{Pair(200, 200)};
    const RunOutcome expected = sweep ? RunOutcome::Completed : RunOutcome::SizesRefused;
    LoggingHost one;
    ASSERT_EQ(RunSizes(request, one), expected);
    const std::map<std::string, std::string> one_disk = Disk();
    Empty();
    const std::string limit = "pair 200 200";
    ASSERT_NE(std::find(one.log.begin(), one.log.end(), limit), one.log.end());
    if (!sweep) {
      EXPECT_TRUE(one_disk.empty());
    }
    request.jobs = 3;
    LoggingHost threads;
    ASSERT_EQ(RunSizes(request, threads), expected);
    EXPECT_EQ(threads.log, one.log);
    EXPECT_EQ(Disk(), one_disk);
    Empty();
  }
}

// A file that cannot be written in the middle of the run: the error comes out of the run once every file
// before it in batch order is in place and listed; nothing after it is listed, and no file staged after it
// is left, on one thread or several.
TEST_F(RunnerTest, AnErrorMidRunLeavesTheEarlierFilesListedAndNoLaterOnes) {
  const Reference one = OneThread(Request(1));
  // A folder stands where a file of the third pair should go.
  const std::string blocked = "H861.xyz";
  ASSERT_EQ(one.disk.count(blocked), 1u);
  for (const unsigned jobs : {1u, 2u, 6u}) {
    SCOPED_TRACE(jobs);
    std::filesystem::create_directory(dir / blocked);
    LoggingHost host;
    EXPECT_THROW(RunSizes(Request(jobs), host), std::exception);
    std::vector<std::string> expected;  // the files one thread lists before the blocked one
    for (const std::string& line : one.log) {
      if (line == "written " + blocked) break;
      if (line.rfind("written ", 0) == 0) expected.push_back(line.substr(8));
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(host.listed, expected);
    std::map<std::string, std::string> left = Disk();
    left.erase(blocked);
    std::map<std::string, std::string> earlier;
    for (const std::string& name : expected) earlier[name] = one.disk.at(name);
    EXPECT_EQ(left, earlier);  // no later file and no temporary one
    EXPECT_EQ(host.seen, earlier);
    Empty();
  }
}

// The cancel flag: set before the run, the host hears the first pair start and no more; set when a file is
// listed, nothing after that file is told or left on the disk.
TEST_F(RunnerTest, CancelStopsTheRunAtTheNextThing) {
  const Reference one = OneThread(Request(1));
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    std::atomic<bool> cancel{true};
    RunRequest request = Request(jobs);
    request.cancel = &cancel;
    LoggingHost before;
    EXPECT_EQ(RunSizes(request, before), RunOutcome::Cancelled);
    EXPECT_EQ(before.log, std::vector<std::string>{"pair 4 8"});
    EXPECT_TRUE(Disk().empty());

    cancel = false;
    LoggingHost host;
    host.cancel = &cancel;
    host.cancel_after = "V6101.hin";  // the second pair's
    EXPECT_EQ(RunSizes(request, host), RunOutcome::Cancelled);
    const auto last = std::find(one.log.begin(), one.log.end(), "written " + host.cancel_after);
    ASSERT_NE(last, one.log.end());
    EXPECT_EQ(host.log, std::vector<std::string>(one.log.begin(), last + 1));
    std::map<std::string, std::string> expected;
    for (const std::string& name : host.listed) expected[name] = one.disk.at(name);
    EXPECT_EQ(Disk(), expected);
    Empty();
  }
}

}  // namespace
}  // namespace quarnel
