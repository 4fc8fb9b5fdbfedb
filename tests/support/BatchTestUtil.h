// A batch run into a temporary folder, with a host that records what the user would have seen.
#pragma once

#include <filesystem>
#include <string>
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
  std::vector<std::string> messages;
  std::vector<std::string> files;   // the names of the files written, in order
  std::vector<std::string> paths;   // the same files as the host was told them
  std::vector<std::string> events;  // "started PATH" and "written PATH", in the order the host was told
  int results_opened = 0;
};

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
