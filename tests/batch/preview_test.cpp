// A product built for the preview is the file the batch writes for it: for every product of every family,
// one and two layers, the molecule BuildPreview gives is the written file's atoms and neighbour lists.
#include "batch/Preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "batch/Batch.h"
#include "batch/Plan.h"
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

}  // namespace
}  // namespace quarnel
