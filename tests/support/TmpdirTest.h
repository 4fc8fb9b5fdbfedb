// A test's own folder with $TMPDIR in it (dir/tmp), for the code that makes temporary files and folders:
// what it leaves there shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/ScopedEnv.h"

namespace quarnel::testing {

class TmpdirTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    tmp = dir / "tmp";
    std::filesystem::create_directories(tmp);
    tmpdir_.emplace("TMPDIR", tmp.string());
  }
  void TearDown() override {
    tmpdir_.reset();
    TempFolderTest::TearDown();
  }
  // The names in $TMPDIR, in no order.
  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(tmp))
      out.push_back(e.path().filename().string());
    return out;
  }

  std::filesystem::path tmp;

 private:
  std::optional<ScopedEnv> tmpdir_;
};

}  // namespace quarnel::testing
