// What the batch benchmarks share: the every-product batch (every torus type, tiling and twisting type,
// the tubes, twisted faces 2) and a folder of the benchmark's own to write it into.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "batch/Batch.h"

namespace quarnel::bench {

inline GenParams EveryProductParams(std::int32_t c, std::int32_t n, std::int32_t layers) {
  GenParams params;
  params.c = c;
  params.n = n;
  params.LayerNumber = layers;
  params.TwistedFaces = 2;
  params.CDiv4 = c / 4;
  params.NDiv4 = n / 4;
  return params;
}

inline Selection EveryProduct() {
  Selection selection;
  selection.torus.fill(true);
  selection.tiling.fill(true);
  selection.twisting.fill(true);
  selection.tube = true;
  return selection;
}

// A folder of the benchmark's own, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const char* name)
      : path_(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class CountingHost final : public BatchHost {
 public:
  void ShowMessage(const std::string& text) override { message = text; }
  void OpenResults() override {}
  void FileWritten(const std::string&) override { ++files; }
  std::string message;
  int files = 0;
};

// The batch of these values, once per iteration, into the folder, reporting through the sink.
inline void RunEveryProductBatch(benchmark::State& state, GenParams params, ProgressSink& sink,
                                 const std::string& folder) {
  const Selection selection = EveryProduct();
  Workspace ws;
  Outcome outcome = Outcome::Ok;
  CountingHost host;
  for (auto _ : state) {
    host.files = 0;
    BatchContext ctx(params, selection, ws, outcome, sink, host, folder);
    if (RunBatch(ctx) != BatchOutcome::Completed) state.SkipWithError(host.message.c_str());
  }
  state.counters["files"] = host.files;
}

}  // namespace quarnel::bench
