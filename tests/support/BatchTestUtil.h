// A batch run into a temporary folder, with a host that records what the user would have seen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/Batch.h"

namespace quarnel::testing {

class RecordingHost : public BatchHost {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void OpenResults() override { ++results_opened; }
  void FileWritten(const std::string& path) override {
    files.push_back(std::filesystem::path(path).filename().string());
  }
  std::vector<std::string> messages;
  std::vector<std::string> files;
  int results_opened = 0;
};

// A folder of its own for each test, removed afterwards.
class BatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(::testing::TempDir()) /
          ("batch_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  BatchOutcome Run(ProgressSink& sink) {
    BatchContext ctx(params, selection, ws, flag, sink, host, dir.string());
    return RunBatch(ctx);
  }
  BatchOutcome Run() {
    NullProgressSink quiet;
    return Run(quiet);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every file in the folder, sorted by name.
  std::vector<std::string> FilesOnDisk() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path dir;
  GenParams params;
  Selection selection;
  Workspace ws;
  Outcome flag = Outcome::Ok;
  RecordingHost host;
};

}  // namespace quarnel::testing
