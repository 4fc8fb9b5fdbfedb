// A product built for the preview is the file the batch writes for it: for every product of every family,
// one and two layers, the molecule BuildPreview gives is the written file's atoms and neighbour lists.
#include "batch/Preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "batch/Batch.h"
#include "batch/Plan.h"
#include "export/Export.h"
#include "support/BatchTestUtil.h"
#include "support/Files.h"
#include "support/HinFile.h"

namespace quarnel {
namespace {

class Preview : public testing::TempFolderTest {};

TEST_F(Preview, EveryProductIsTheFileTheBatchWrites) {
  struct Size {
    std::int32_t c, n, layers;
  };
  for (const Size size : {Size{8, 20, 1}, Size{8, 12, 2}, Size{5, 7, 2}}) {
    SCOPED_TRACE(std::to_string(size.c) + " x " + std::to_string(size.n) + ", layers " +
                 std::to_string(size.layers));
    GenParams params = testing::EveryProductParams(size.c, size.n, size.layers, 2);
    const Selection selection = testing::EveryProductSelection();
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    NullProgressSink quiet;
    testing::RecordingHost host;
    BatchContext ctx(params, selection, ws, outcome, quiet, host, dir.string());
    ASSERT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    ASSERT_GT(host.files.size(), 10u);
    std::set<std::string> seen;
    for (std::size_t k = 0; k < host.files.size(); ++k) {
      const std::string& name = host.files[k];
      if (!seen.insert(name).second) continue;  // a tube written for H and for V is one file
      SCOPED_TRACE(name);
      const std::optional<MolecularGraph> graph =
          BuildPreview(testing::EveryProductParams(size.c, size.n, size.layers, 2), selection, name);
      ASSERT_TRUE(graph.has_value());
      const bool tube = name.rfind("TU", 0) == 0;
      const std::size_t layer = static_cast<std::size_t>(size.c) * static_cast<std::size_t>(size.n);
      testing::ExpectGraphIsFile(*graph, testing::ReadFile(host.paths[k]),
                                 tube || size.layers == 1 ? layer : 2 * layer);
      EXPECT_EQ(graph->layers, tube ? 1u : static_cast<std::uint32_t>(size.layers));
    }
  }
}

TEST(PreviewOfNothing, ProductsTheBatchDoesNotWriteHaveNoMolecule) {
  Selection c6;
  c6.torus[kTorusH] = true;
  c6.tiling[kTilingC6] = true;
  GenParams odd = testing::EveryProductParams(8, 21, 1, 0);  // C6 needs an even n
  EXPECT_FALSE(BuildPreview(odd, c6, "H8211c6.hin").has_value());
  EXPECT_TRUE(BuildPreview(odd, c6, "H8211.hin").has_value());
  GenParams plain = testing::EveryProductParams(8, 20, 1, 0);
  EXPECT_FALSE(BuildPreview(plain, c6, "V8201c6.hin").has_value());  // V not ticked
  EXPECT_FALSE(BuildPreview(plain, c6, "H8201c8.hin").has_value());  // C8 not ticked
  GenParams huge = testing::EveryProductParams(300, 300, 1, 0);      // beyond the lattice limits
  EXPECT_FALSE(BuildPreview(huge, c6, "H3003001c6.hin").has_value());
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(BuildPreview(plain, c6, "H8201c6.hin", &cancelled).has_value());
  // Every product the plan writes has a molecule.
  for (const PlannedProduct& p : PlanBatch(plain, c6).products)
    EXPECT_EQ(BuildPreview(plain, c6, p.name).has_value(), p.skipped.empty()) << p.name;
}

// A product's file written alone (WriteProductFile) is the batch's file of that product, byte for byte, in
// every format, scaled, with Kekulé bonds and their warnings; a batch that writes no files hands the host
// the very molecules the batch with files does, and leaves the folder empty.
class ProductsWithoutTheBatch : public testing::TempFolderTest {
 protected:
  OutputChoice Output(bool write_files, bool kekule = true) const {
    OutputChoice output;
    output.formats = {Format::Hin, Format::Mol2, Format::Xyz};
    if (kekule) output.bonds = BondStyle::Kekule;
    output.bond_length = 1.42;
    output.compose = ComposeExport;
    output.write_files = write_files;
    return output;
  }
  // The products of the whole batch, with its files in `folder` when the output writes them.
  testing::ProductCollector Run(GenParams params, const OutputChoice& output, const std::string& folder) {
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    NullProgressSink quiet;
    testing::ProductCollector host;
    const Selection selection = testing::EveryProductSelection();
    BatchContext ctx(params, selection, ws, outcome, quiet, host, folder);
    ctx.output = output;
    EXPECT_EQ(RunBatch(ctx), BatchOutcome::Completed);
    return host;
  }
};

TEST_F(ProductsWithoutTheBatch, AFileWrittenAloneIsTheBatchsFile) {
  for (const std::int32_t layers : {1, 2}) {
    SCOPED_TRACE("layers " + std::to_string(layers));
    const GenParams params = testing::EveryProductParams(8, 12, layers, 2);
    const std::filesystem::path batch_dir = dir / ("batch" + std::to_string(layers));
    std::filesystem::create_directory(batch_dir);
    const testing::ProductCollector batch = Run(params, Output(true), batch_dir.string());
    ASSERT_GT(batch.files.size(), 30u);
    // Each name's products in batch order; the batch's file of a name written twice is its last one.
    std::map<std::string, std::size_t> occurrences;
    for (const auto& [name, graph] : batch.products) ++occurrences[name];
    for (const auto& [name, count] : occurrences)
      for (const Format format : Output(true).formats) {
        const std::string file = name.substr(0, name.size() - 4) + "." + std::string(FormatName(format));
        SCOPED_TRACE(file);
        const std::string alone = (dir / ("alone-" + file)).string();
        testing::RecordingHost host;
        ASSERT_TRUE(WriteProductFile(params, testing::EveryProductSelection(), Output(true), name, count - 1,
                                     format, alone, host));
        EXPECT_EQ(testing::ReadFile(alone), testing::ReadFile((batch_dir / file).string()));
        // The batch warns of a lattice without a Kekulé structure once, at its first file that asks.
        for (const std::string& warning : host.warnings)
          EXPECT_NE(std::find(batch.warnings.begin(), batch.warnings.end(), warning), batch.warnings.end())
              << warning;
      }
    testing::RecordingHost host;
    EXPECT_FALSE(WriteProductFile(params, testing::EveryProductSelection(), Output(true), "H8121c6.hin", 1,
                                  Format::Hin, (dir / "second.hin").string(), host));
    EXPECT_FALSE(std::filesystem::exists(dir / "second.hin"));
  }
}

TEST_F(ProductsWithoutTheBatch, ABatchWithoutFilesGivesTheMoleculesOfTheFiles) {
  for (const std::int32_t layers : {1, 2}) {
    SCOPED_TRACE("layers " + std::to_string(layers));
    const GenParams params = testing::EveryProductParams(8, 20, layers, 2);
    const std::filesystem::path written = dir / "written";
    const std::filesystem::path none = dir / "none";
    std::filesystem::create_directories(written);
    std::filesystem::create_directories(none);
    const testing::ProductCollector with_files = Run(params, Output(true, false), written.string());
    const testing::ProductCollector without = Run(params, Output(false, false), none.string());
    EXPECT_TRUE(std::filesystem::is_empty(none));
    EXPECT_TRUE(without.files.empty());
    ASSERT_EQ(without.products.size(), with_files.products.size());
    for (std::size_t k = 0; k < without.products.size(); ++k) {
      const auto& [name, graph] = without.products[k];
      SCOPED_TRACE(name);
      EXPECT_EQ(name, with_files.products[k].first);
      const MolecularGraph& expected = with_files.products[k].second;
      EXPECT_EQ(graph.bonds, expected.bonds);
      EXPECT_EQ(graph.layers, expected.layers);
      EXPECT_EQ(graph.scale, expected.scale);
      EXPECT_NE(graph.scale, 1.0);
      ASSERT_EQ(graph.atoms.size(), expected.atoms.size());
      for (std::size_t a = 0; a < graph.atoms.size(); ++a) {
        EXPECT_EQ(graph.atoms[a].x, expected.atoms[a].x);
        EXPECT_EQ(graph.atoms[a].y, expected.atoms[a].y);
        EXPECT_EQ(graph.atoms[a].z, expected.atoms[a].z);
      }
      // The HIN file holds the molecule the host was given.
      const bool tube = name.rfind("TU", 0) == 0;
      testing::ExpectGraphIsFile(graph, testing::ReadFile((written / name).string()),
                                 tube || layers == 1 ? 160u : 320u);
    }
  }
}

}  // namespace
}  // namespace quarnel
