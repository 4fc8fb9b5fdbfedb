#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>

#include "output/Hin.h"
#include "output/SafeFile.h"
#include "support/BatchTestUtil.h"
#include "support/TorusFileUtil.h"

namespace quarnel {
namespace {

using testing::BatchFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Batch = BatchFixture;

TEST_F(Batch, NothingTickedWritesNothingButStillOpensTheResults) {
  selection.tiling = {true, true, true};
  selection.tube = true;
  selection.indices = true;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_TRUE(FilesOnDisk().empty());
  EXPECT_EQ(host.results_opened, 1);
}

TEST_F(Batch, SizesBeyondTheLimitsAreRefusedBeforeAnyFile) {
  struct Case {
    std::int32_t c, n;
    const char* message;
  };
  const Case cases[] = {
      {181, 182, "Lattice too large: c*n must not exceed 32767 !"},
      {1, 32767, "Lattice too large: (c+1)*(n+1) must not exceed 65535 !"},
      {0, 65535, "Lattice too large: (c+1)*(n+1) must not exceed 65535 !"},
      {65535, 2, "Lattice too large: (c+1)*(n+1) must not exceed 65535 !"},
  };
  selection.torus[kTorusH] = true;
  selection.indices = true;
  for (const Case& k : cases) {
    host = {};
    params.c = k.c;
    params.n = k.n;
    EXPECT_EQ(Run(), BatchOutcome::SizesRefused) << k.c << "x" << k.n;
    EXPECT_THAT(host.messages, ElementsAre(k.message));
    EXPECT_EQ(host.results_opened, 1) << "the closing step still runs";
  }
  // Any twisting type is checked as well.
  selection = {};
  selection.twisting[kTwistVV] = true;
  host = {};
  EXPECT_EQ(Run(), BatchOutcome::SizesRefused);
  EXPECT_TRUE(FilesOnDisk().empty());
}

TEST_F(Batch, TheLargestLatticeIsWritten) {
  selection.torus[kTorusH] = true;
  params.c = 180;
  params.n = 182;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  const std::string text = Read("H1801821.hin");
  EXPECT_THAT(text, HasSubstr("\r\natom 32760 - C CA - 0 "));
  EXPECT_THAT(text, HasSubstr(" 4 32759 s 32579 s 32578 s 182 s \r\nendmol 1\r\n"));
}

// Runs out of memory at the n-th time a generator or writer starts.
class ExhaustingSink final : public ProgressSink {
 public:
  explicit ExhaustingSink(int starts) : left_(starts) {}
  void SetStatus(const std::string& text) override {
    if (text == kStatusWorking && --left_ == 0) throw std::bad_alloc();
  }
  void SetProgress(int) override {}
  void Repaint() override {}

 private:
  int left_;
};

TEST_F(Batch, RunningOutOfMemoryKeepsWhatWasWrittenAndClosesTheBatch) {
  selection.torus[kTorusH] = selection.torus[kTorusV] = true;
  selection.indices = true;
  ExhaustingSink sink(5);  // H2: embed, grid, net, writer; then V2's embedding
  EXPECT_EQ(Run(sink), BatchOutcome::OutOfMemory);
  EXPECT_THAT(host.messages, ElementsAre("Not enough memory !"));
  EXPECT_THAT(FilesOnDisk(), ElementsAre("H8201.hin"));
  EXPECT_EQ(host.results_opened, 1);
}

TEST_F(Batch, AFileThatCannotBeWrittenEndsTheBatchWithoutItsClosingStep) {
  selection.torus[kTorusH] = selection.torus[kTorusV] = true;
  selection.indices = true;
  std::filesystem::create_directory(dir / "V8201.hin");  // a folder stands where the file should go
  ASSERT_TRUE(std::ofstream(dir / "H8201.hin") << "earlier");
  try {
    Run();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_THAT(e.what(), HasSubstr("V8201.hin"));
    EXPECT_THAT(e.what(), HasSubstr("it is a folder, not a file"));
  }
  EXPECT_EQ(host.results_opened, 0);
  EXPECT_THAT(FilesOnDisk(), ElementsAre("H8201.hin", "V8201.hin"));
  EXPECT_EQ(Read("H8201.hin"), testing::PlainSquareTorusFile(false));
}

TEST_F(Batch, EveryFileIsStartedJustBeforeItIsWrittenUnderTheSamePath) {
  selection.torus.fill(true);
  selection.tiling.fill(true);
  selection.twisting.fill(true);
  selection.tube = true;
  params.TwistedFaces = 2;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  ASSERT_FALSE(host.paths.empty());
  std::vector<std::string> expected;
  for (const std::string& path : host.paths) {
    EXPECT_EQ(path, (dir / std::filesystem::path(path).filename()).string());
    expected.push_back("started " + path);
    expected.push_back("written " + path);
  }
  EXPECT_EQ(host.events, expected);

  // A file that cannot be written was started and is never reported written.
  host = {};
  selection = {};
  selection.torus[kTorusH] = selection.torus[kTorusV] = true;
  std::filesystem::remove(dir / "V8201.hin");
  std::filesystem::create_directory(dir / "V8201.hin");
  EXPECT_THROW(Run(), IoError);
  const std::string h = (dir / "H8201.hin").string();
  const std::string v = (dir / "V8201.hin").string();
  EXPECT_THAT(host.events, ElementsAre("started " + h, "written " + h, "started " + v));
}

TEST_F(Batch, AMissingFolderIsReportedWithItsName) {
  selection.torus[kTorusH] = true;
  NullProgressSink quiet;
  BatchContext ctx(params, selection, ws, flag, quiet, host, (dir / "missing").string());
  EXPECT_THROW(RunBatch(ctx), IoError);
  EXPECT_TRUE(FilesOnDisk().empty());
}

}  // namespace
}  // namespace quarnel
