#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Batch.h"
#include "app/Steps.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

class RecordingHost final : public BatchHost {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void OpenResults() override {}
  void FileWritten(const std::string& path) override { files.push_back(fs::path(path).filename().string()); }
  std::vector<std::string> messages;
  std::vector<std::string> files;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A batch of the H and V rows with the three tilings ticked, into a folder of its own.
class TiledBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("tilings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    params.c = 8;
    params.n = 20;
    params.CDiv4 = 2;
    params.NDiv4 = 5;
    selection.TorusType[kTorusH] = true;
    selection.TorusType[kTorusV] = true;
    selection.Tiling = {true, true, true};
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Run() {
    host.files.clear();
    BatchContext ctx(params, selection, ws, flag, sink, host, dir.string());
    EXPECT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    EXPECT_TRUE(host.messages.empty());
    return host.files;
  }

  fs::path dir;
  GenParams params;
  Selection selection;
  Workspace ws;
  std::int32_t flag = 0;
  NullProgressSink sink;
  RecordingHost host;
};

using Tiling =
    std::function<void(const TabPunct3D&, const TabIndiciPuncte&, TabLeg&, std::int32_t&, ProgressSink&)>;

// One layer of c = 8, n = 20 with its grid and a table built by `tiling` straight from the generators.
struct Built {
  TabPunct3D layer;
  TabIndiciPuncte grid;
  TabLeg bonds;
  Built(double tube_radius, const Tiling& tiling) {
    NullProgressSink quiet;
    std::int32_t f = 0;
    EmbedTorus(8, 20, layer, 3, tube_radius, quiet);
    BuildIndexGrid(layer, grid, quiet);
    BuildSquareNet(layer, grid, bonds, quiet);
    tiling(layer, grid, bonds, f, quiet);
  }
};

struct TiledFile {
  std::string one_layer;  // name with L = 1; with two layers the same with 2
  Tiling tiling;
};

const std::vector<TiledFile>& TiledFiles() {
  using namespace std::placeholders;
  static const std::vector<TiledFile> files = {
      {"H8201c6.hin", &TileC6H},
      {"H8201c8.hin", &TileC8H},
      {"H8201c7g2.hin", std::bind(&TileC7H, 2, _1, _2, _3, _4, _5)},
      {"V8201c6.hin", &TileC6V},
      {"V8201c8.hin", &TileC8V},
      {"V8201c7g5.hin", std::bind(&TileC7V, 5, _1, _2, _3, _4, _5)},
  };
  return files;
}

TEST_F(TiledBatch, WritesTheEightFilesInOrderEachWithItsTiling) {
  EXPECT_EQ(Run(), (std::vector<std::string>{"H8201.hin", "H8201c6.hin", "H8201c8.hin", "H8201c7g2.hin",
                                             "V8201.hin", "V8201c6.hin", "V8201c8.hin", "V8201c7g5.hin"}));
  EXPECT_EQ(params.G, 5);  // the last C7 step was the V row's
  const HinHeader header{"3", "1"};
  NullProgressSink quiet;
  for (const TiledFile& f : TiledFiles()) {
    const Built b(1, f.tiling);
    EXPECT_EQ(ReadFile(dir / f.one_layer),
              ComposeHinOneLayer(b.layer, b.bonds, kAromaticBonds, header, quiet))
        << f.one_layer;
  }
}

TEST_F(TiledBatch, TwoLayersGiveTheSameNamesWithTwoAndBothLayersTiled) {
  params.LayerNumber = 2;
  EXPECT_EQ(Run(), (std::vector<std::string>{"H8202.hin", "H8202c6.hin", "H8202c8.hin", "H8202c7g2.hin",
                                             "V8202.hin", "V8202c6.hin", "V8202c8.hin", "V8202c7g5.hin"}));
  const HinHeader header{"3", "1"};
  NullProgressSink quiet;
  for (const TiledFile& f : TiledFiles()) {
    std::string name = f.one_layer;
    name[4] = '2';
    const Built outer(1, f.tiling);
    const Built inner(0.5, f.tiling);
    EXPECT_EQ(ReadFile(dir / name),
              ComposeHinTwoLayers(outer.layer, outer.bonds, inner.layer, inner.bonds, header, quiet))
        << name;
  }
}

TEST_F(TiledBatch, ARefusedProductStopsNeitherItsRowNorTheNextBatch) {
  params.CDiv4 = 3;  // 12 rows of bands do not fit in 8
  EXPECT_EQ(Run(), (std::vector<std::string>{"H8201.hin", "H8201c6.hin", "H8201c8.hin", "V8201.hin",
                                             "V8201c6.hin", "V8201c8.hin", "V8201c7g5.hin"}));
  params.c = 7;  // odd: only the untiled toruses
  EXPECT_EQ(Run(), (std::vector<std::string>{"H7201.hin", "V7201.hin"}));
  EXPECT_LT(flag, 0);
  params.c = 8;
  params.n = 21;  // odd n
  EXPECT_EQ(Run(), (std::vector<std::string>{"H8211.hin", "V8211.hin"}));
  EXPECT_EQ(flag, -2);
  // Flag is left negative from the last batch; every step sets it again.
  params.n = 20;
  params.CDiv4 = 2;
  EXPECT_EQ(Run().size(), 8u);
}

TEST_F(TiledBatch, NoAtomsGiveTiledFilesWithNothingButHeaderAndEnd) {
  params.c = 0;
  params.n = 6;
  params.CDiv4 = 0;
  params.NDiv4 = 1;
  flag = 1;
  EXPECT_EQ(Run(), (std::vector<std::string>{"H061.hin", "H061c6.hin", "H061c8.hin", "H061c7g0.hin",
                                             "V061.hin", "V061c6.hin", "V061c8.hin", "V061c7g1.hin"}));
  NullProgressSink quiet;
  const std::string empty =
      ComposeHinOneLayer(TabPunct3D{}, TabLeg{}, kAromaticBonds, HinHeader{"3", "1"}, quiet);
  EXPECT_THAT(empty, ::testing::EndsWith("mol 1\r\nendmol 1\r\n"));
  for (const char* name :
       {"H061c6.hin", "H061c8.hin", "H061c7g0.hin", "V061c6.hin", "V061c8.hin", "V061c7g1.hin"})
    EXPECT_EQ(ReadFile(dir / name), empty) << name;
  EXPECT_EQ(flag, 0);
}

TEST_F(TiledBatch, TheC6StepLeavesFlagToTheHexagonalTubeStepBeforeIt) {
  BatchContext ctx(params, selection, ws, flag, sink, host, dir.string());
  StepH2(ctx);
  // The tube step failed (Flag -1) and said it set Flag: no C6 torus, and the mark is used up.
  ctx.Flag = -1;
  ctx.flag_set_by_tube_c6 = true;
  StepH4(ctx);
  EXPECT_EQ(host.files, (std::vector<std::string>{"H8201.hin"}));
  EXPECT_FALSE(ctx.flag_set_by_tube_c6);
  EXPECT_EQ(ctx.Flag, -1);
  // Without the mark the step sets Flag to 0 itself.
  StepH4(ctx);
  EXPECT_EQ(host.files, (std::vector<std::string>{"H8201.hin", "H8201c6.hin"}));
  EXPECT_EQ(ctx.Flag, 0);
  // The V row the same way; the tube step that succeeded left Flag 0.
  StepV2(ctx);
  ctx.flag_set_by_tube_c6 = true;
  StepV4(ctx);
  EXPECT_EQ(host.files.back(), "V8201c6.hin");
  EXPECT_FALSE(ctx.flag_set_by_tube_c6);
  // The other tilings always set Flag to 0.
  ctx.Flag = -1;
  StepH5(ctx);
  EXPECT_EQ(host.files.back(), "H8201c8.hin");
}

// "NAME ATOMS BONDS" as Open Babel counts them, or empty when it cannot read the file.
std::string OpenBabelCounts(const fs::path& file) {
  const std::string command =
      "obabel -ihin '" + file.string() + "' -otxt --append \"atoms bonds\" 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  std::istringstream words(out);
  std::string title, atoms, bonds;
  words >> title >> atoms >> bonds;
  return atoms + " " + bonds;
}

bool OpenBabelInstalled() { return std::system("command -v obabel >/dev/null 2>&1") == 0; }

TEST_F(TiledBatch, OpenBabelReadsEveryFileWithItsAtomsAndBonds) {
  if (!OpenBabelInstalled()) GTEST_SKIP() << "obabel is not installed";
  const std::vector<std::string> files = Run();
  ASSERT_EQ(files.size(), 8u);
  for (const std::string& name : files) {
    const bool tiled = name.find('c', 5) != std::string::npos;
    EXPECT_EQ(OpenBabelCounts(dir / name), tiled ? "160 240" : "160 320") << name;
  }
  // Two layers: twice the atoms, twice the bonds and one bond between each atom and its partner.
  params.LayerNumber = 2;
  for (const std::string& name : Run()) {
    const bool tiled = name.find('c', 5) != std::string::npos;
    EXPECT_EQ(OpenBabelCounts(dir / name), tiled ? "320 640" : "320 800") << name;
  }
}

}  // namespace
}  // namespace quarnel
