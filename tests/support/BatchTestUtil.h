// A batch run into a temporary folder, with a host that records what the user would have seen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "batch/Batch.h"
#include "support/Files.h"
#include "support/PlainLattice.h"

namespace quarnel::testing {

class RecordingHost : public BatchHost {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void OpenResults() override { ++results_opened; }
  void FileStarted(const std::string& path) override { events.push_back("started " + path); }
  void FileWritten(const std::string& path) override {
    files.push_back(std::filesystem::path(path).filename().string());
    paths.push_back(path);
    events.push_back("written " + path);
  }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> messages;
  std::vector<std::string> warnings;  // what the batch warned of, in order
  std::vector<std::string> files;     // the names of the files written, in order
  std::vector<std::string> paths;     // the same files as the host was told them
  std::vector<std::string> events;    // "started PATH" and "written PATH", in the order the host was told
  int results_opened = 0;
};

// A host that also keeps the molecule of every product written, in the order written.
class ProductCollector : public RecordingHost {
 public:
  bool WantsProducts() const override { return true; }
  void ProductBuilt(const std::string& name, const MolecularGraph& graph) override {
    products.emplace_back(name, graph);
  }
  std::vector<std::pair<std::string, MolecularGraph>> products;
};

// The batch of every product: every torus type, tiling and twisting type, and the tubes ticked.
inline Selection EveryProductSelection() {
  Selection selection;
  selection.torus.fill(true);
  selection.tiling.fill(true);
  selection.twisting.fill(true);
  selection.tube = true;
  return selection;
}

// Its values: c, n, the layer number and the twisted faces, and the C7 band counts c div 4 and n div 4.
inline GenParams EveryProductParams(std::int32_t c, std::int32_t n, std::int32_t layers,
                                    std::int32_t twisted) {
  GenParams params;
  params.c = c;
  params.n = n;
  params.LayerNumber = layers;
  params.TwistedFaces = twisted;
  params.CDiv4 = c / 4;
  params.NDiv4 = n / 4;
  return params;
}

// Product names written with "L" for the layer number, as a batch with that layer number names them: the
// first "L" of each name becomes the number.
inline std::vector<std::string> WithLayer(std::vector<std::string> names, int layers) {
  for (std::string& name : names) name[name.find('L')] = static_cast<char>('0' + layers);
  return names;
}

// A batch over the plain lattice with nothing ticked, writing into the test's own folder.
class BatchFixture : public TempFolderTest {
 protected:
  BatchOutcome Run(ProgressSink& sink) {
    BatchContext ctx(params, selection, ws, flag, sink, host, dir.string());
    return RunBatch(ctx);
  }
  BatchOutcome Run() {
    NullProgressSink quiet;
    return Run(quiet);
  }

  GenParams params = PlainParams();
  Selection selection;
  Workspace ws;
  Outcome flag = Outcome::Ok;
  RecordingHost host;
};

}  // namespace quarnel::testing
