#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "output/SafeFile.h"
#include "support/Files.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

using ReplaceFile = testing::TempFolderTest;

TEST_F(ReplaceFile, WritesAndReplacesWholeFiles) {
  const std::string path = (dir / "a.hin").string();
  ReplaceFileContent(path, "first\r\n");
  ReplaceFileContent(path, "second\r\n");
  EXPECT_EQ(Read("a.hin"), "second\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a new file gets the usual permissions, not the temporary's";
}

TEST_F(ReplaceFile, MissingFolderFailsWithTheNameAndReason) {
  const std::string path = (dir / "no-such-folder" / "a.hin").string();
  try {
    ReplaceFileContent(path, "x");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

TEST_F(ReplaceFile, DirectoryInTheWayFailsAndLeavesNothingBehind) {
  fs::create_directory(dir / "a.hin");
  EXPECT_THROW(ReplaceFileContent((dir / "a.hin").string(), "x"), IoError);
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
  EXPECT_TRUE(fs::is_directory(dir / "a.hin"));
}

long FullAfterFourBytes(int fd, const void* data, unsigned long size) {
  static thread_local int calls = 0;
  if (++calls % 2 == 1) return ::write(fd, data, size < 4 ? size : 4);
  errno = ENOSPC;
  return -1;
}

TEST_F(ReplaceFile, DiskFullHalfwayKeepsTheEarlierFile) {
  const std::string path = (dir / "a.hin").string();
  ReplaceFileContent(path, "earlier content\r\n");
  try {
    ReplaceFileContent(path, "a much longer new content\r\n", &FullAfterFourBytes);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Read("a.hin"), "earlier content\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
}

}  // namespace
}  // namespace quarnel
