/*
 * Checks that ReplaceFileContent either puts the whole new content under a name or throws IoError
 * and leaves what was there before. Every test works in a folder made for it and looks for the
 * effect on disk or in the error text. Most also list the folder afterwards, since a leftover
 * temporary file would show up as an extra name.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/SafeFile.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("safefile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the list comparable with a fixed one.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

TEST_F(ReplaceFile, WritesAndReplacesWholeFiles) {
  const std::string path = (dir_ / "a.hin").string();
  ReplaceFileContent(path, "first\r\n");
  ReplaceFileContent(path, "second\r\n");
  EXPECT_EQ(Read(path), "second\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.hin"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // This relies on a umask that leaves the group read bit on; under 077 the check would fail.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a new file gets the usual permissions, not the temporary's";
}

TEST_F(ReplaceFile, MissingFolderFailsWithTheNameAndReason) {
  const std::string path = (dir_ / "no-such-folder" / "a.hin").string();
  try {
    ReplaceFileContent(path, "x");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

// A directory already holds the target name, so the write cannot succeed. The directory must
// survive, with no second entry beside it.
TEST_F(ReplaceFile, DirectoryInTheWayFailsAndLeavesNothingBehind) {
  fs::create_directory(dir_ / "a.hin");
  EXPECT_THROW(ReplaceFileContent((dir_ / "a.hin").string(), "x"), IoError);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.hin"});
  EXPECT_TRUE(fs::is_directory(dir_ / "a.hin"));
}

// Write function for a disk that fills up: odd calls write at most 4 bytes, even calls fail with
// ENOSPC. The caller therefore has to notice the short first write and try again to meet the
// error. The counter outlives a single replacement, so a later use starts with a short write only
// after an even number of calls.
long FullAfterFourBytes(int fd, const void* data, unsigned long size) {
  static thread_local int calls = 0;
  if (++calls % 2 == 1) return ::write(fd, data, size < 4 ? size : 4);
  errno = ENOSPC;
  return -1;
}

TEST_F(ReplaceFile, DiskFullHalfwayKeepsTheEarlierFile) {
  const std::string path = (dir_ / "a.hin").string();
  ReplaceFileContent(path, "earlier content\r\n");
  try {
    ReplaceFileContent(path, "a much longer new content\r\n", &FullAfterFourBytes);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  // Four bytes of the new text were already written when the error came, so an overwrite in place
  // would have damaged the earlier content.
  EXPECT_EQ(Read(path), "earlier content\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.hin"});
}

}  // namespace
}  // namespace quarnel
