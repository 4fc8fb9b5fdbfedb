#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "output/SafeFile.h"
#include "platform/FilesInFlight.h"
#include "support/Files.h"
#include "support/DevicesAndFifos.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

using ReplaceFile = testing::TempFolderTest;

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What an interruption now would report, as the handler would write it.
std::string InFlightNow() {
  int ends[2];
  if (::pipe(ends) != 0) return "(no pipe)";
  ReportInterruption(ends[1], "q");
  ::close(ends[1]);
  char buf[8192];
  const ssize_t got = ::read(ends[0], buf, sizeof buf);
  ::close(ends[0]);
  return got > 0 ? std::string(buf, static_cast<std::size_t>(got)) : std::string();
}

// The error text of a write that must fail; empty when it did not.
std::string ErrorOf(const fs::path& path, std::string_view content = "new\r\n") {
  try {
    ReplaceFileContent(path.string(), content);
  } catch (const IoError& e) {
    return e.what();
  }
  return {};
}

// Every entry under `root`, files in subfolders as "sub/name".
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.push_back(e.path().lexically_relative(root));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ReplaceFile, WritesAndReplacesWholeFiles) {
  const std::string path = (dir / "a.hin").string();
  ReplaceFileContent(path, "first\r\n");
  ReplaceFileContent(path, "second\r\n");
  EXPECT_EQ(Read("a.hin"), "second\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a new file gets the usual permissions, not the temporary's";
  EXPECT_EQ(InFlightNow(), "q: interrupted\n") << "a file in place is no longer in flight";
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

long FullAfterFourBytes(int fd, const void* data, unsigned long size) {
  static thread_local int calls = 0;
  if (++calls % 2 == 1) return ::write(fd, data, size < 4 ? size : 4);
  errno = ENOSPC;
  return -1;
}

// The two ways a file is written by name: replaced at once, or staged and put in place later.
enum class Way { Replace, StageThenCommit };
const Way kWays[] = {Way::Replace, Way::StageThenCommit};
const char* NameOf(Way way) { return way == Way::Replace ? "replaced" : "staged, then committed"; }

void Write(Way way, const fs::path& path, std::string_view content, WriteCall write_call = nullptr) {
  if (way == Way::Replace) {
    if (write_call != nullptr)
      ReplaceFileContent(path.string(), content, write_call);
    else
      ReplaceFileContent(path.string(), content);
    return;
  }
  StagedFile staged = write_call != nullptr ? StageFileContent(path.string(), content, write_call)
                                            : StageFileContent(path.string(), content);
  staged.Commit();
}

// The error text of a write that must fail, either way; empty when it did not.
std::string ErrorOf(Way way, const fs::path& path, std::string_view content = "new\r\n") {
  try {
    Write(way, path, content);
  } catch (const IoError& e) {
    return e.what();
  }
  return {};
}

TEST_F(ReplaceFile, AFolderInTheWayIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::string given;
  };
  for (const Case& c : {Case{"a folder", "a.hin"}, Case{"a link to a folder", "link.hin"}})
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.what) + ", " + NameOf(way));
      fs::remove_all(dir);
      fs::create_directories(dir / "a.hin");
      fs::create_symlink("a.hin", dir / "link.hin");
      const fs::path given = dir / c.given;
      EXPECT_EQ(ErrorOf(way, given),
                "Cannot write file \"" + given.string() + "\": it is a folder, not a file");
      EXPECT_EQ(Tree(dir), (std::vector<std::string>{"a.hin", "link.hin"}));
      EXPECT_TRUE(fs::is_directory(dir / "a.hin"));
    }
}

// What is not a regular file, made at a name in the test's folder.
enum class Kind { Fifo, NullDevice, LinkToDevNull };
const char* NameOf(Kind kind) {
  return kind == Kind::Fifo ? "a FIFO" : kind == Kind::NullDevice ? "a null device" : "a link to /dev/null";
}

// Writes onto `kind` at dir/a.hin both ways: the content reaches it (all of it, when a FIFO can tell),
// the target is what it was, nothing appears beside it, and nothing is left in flight.
void WritesInPlace(const fs::path& dir, Kind kind) {
  for (Way way : kWays) {
    SCOPED_TRACE(std::string(NameOf(kind)) + ", " + NameOf(way));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "a.hin";
    std::unique_ptr<testing::FifoReader> reader;
    if (kind == Kind::Fifo) reader = std::make_unique<testing::FifoReader>(target.string());
    if (kind == Kind::NullDevice) {
      ASSERT_TRUE(testing::MakeNullDevice(target.string()));
    }
    if (kind == Kind::LinkToDevNull) fs::create_symlink("/dev/null", target);
    ASSERT_TRUE(reader == nullptr || reader->Made());
    const std::vector<std::string> before = Tree(dir);
    const std::string content = "atom 1 - C ** - 0 0 0 0 0\r\n";
    if (way == Way::Replace) {
      ReplaceFileContent(target.string(), content);
    } else {
      StagedFile staged = StageFileContent(target.string(), content);
      EXPECT_EQ(Tree(dir), before) << "no temporary file beside what is not a regular file";
      EXPECT_EQ(InFlightNow(), "q: interrupted\n");
      staged.Commit();
    }
    if (reader) {
      EXPECT_EQ(reader->Bytes(), content);
    }
    EXPECT_EQ(Tree(dir), before);
    EXPECT_EQ(InFlightNow(), "q: interrupted\n");
    if (kind == Kind::Fifo) {
      EXPECT_TRUE(testing::IsFifo(target.string()));
    }
    if (kind == Kind::NullDevice) {
      EXPECT_TRUE(testing::IsCharacterDevice(target.string(), 1, 3));
    }
    if (kind == Kind::LinkToDevNull) {
      EXPECT_EQ(fs::read_symlink(target), "/dev/null");
      EXPECT_TRUE(testing::IsCharacterDevice("/dev/null", 1, 3));
    }
  }
}

TEST_F(ReplaceFile, AFifoOrALinkToDevNullIsWrittenInPlace) {
  WritesInPlace(dir, Kind::Fifo);
  // The machine's /dev/null only after the FIFO of the test has shown that nothing takes its place.
  ASSERT_FALSE(HasFailure()) << "/dev/null is left alone";
  WritesInPlace(dir, Kind::LinkToDevNull);
  // /dev/null named itself: it takes the bytes and stays the device.
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    EXPECT_EQ(ErrorOf(way, "/dev/null"), "");
    EXPECT_TRUE(testing::IsCharacterDevice("/dev/null", 1, 3));
  }
}

TEST_F(ReplaceFile, ADeviceIsWrittenInPlaceAndStaysADevice) {
  if (!testing::MakeNullDevice((dir / "probe").string()))
    GTEST_SKIP() << "a device can only be made by root, on a file system that allows devices";
  WritesInPlace(dir, Kind::NullDevice);
}

TEST_F(ReplaceFile, DevFullFailsWithItsReasonNamingThePathGiven) {
  if (!testing::HasFullDevice()) GTEST_SKIP() << "/dev/full is not the full device here";
  ASSERT_TRUE(testing::WritesAFifoInPlace((dir / "probe").string(), [](const std::string& probe) {
    ReplaceFileContent(probe, "probe");
  })) << "/dev/full is left alone";
  fs::create_symlink("/dev/full", dir / "full.hin");
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    for (const fs::path& given : {fs::path("/dev/full"), dir / "full.hin"})
      EXPECT_EQ(ErrorOf(way, given), "Cannot write file \"" + given.string() + "\": No space left on device");
    EXPECT_TRUE(testing::IsCharacterDevice("/dev/full", 1, 7));
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"full.hin"});
    EXPECT_EQ(InFlightNow(), "q: interrupted\n");
  }
}

// A device that fills up halfway: the failure names the path, as on a disk.
TEST_F(ReplaceFile, AFailingWriteInPlaceNamesThePath) {
  for (Way way : kWays) {
    SCOPED_TRACE(NameOf(way));
    const fs::path target = dir / "a.hin";
    testing::FifoReader reader(target.string());
    ASSERT_TRUE(reader.Made());
    try {
      Write(way, target, "a much longer new content\r\n", &FullAfterFourBytes);
      ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot write file \"" + target.string() + "\": No space left on device");
    }
    EXPECT_EQ(reader.Bytes(), "a mu");
    EXPECT_TRUE(testing::IsFifo(target.string()));
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
    fs::remove(target);
  }
}

// A FIFO whose reader has gone: the write fails with the system's reason, and the program goes on.
TEST_F(ReplaceFile, AFifoWithoutItsReaderIsABrokenPipe) {
  const fs::path target = dir / "a.hin";
  ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
  // The reader is there before the writer comes, and goes once the first bytes are in the FIFO (or the
  // write is over without them).
  const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::atomic<bool> written{false};
  std::thread reader([&] {
    pollfd ready{fd, POLLIN, 0};
    while (!written.load() && ::poll(&ready, 1, 20) == 0) {
    }
    ::close(fd);
  });
  // More than a pipe holds: the writer is still writing when the reader closes.
  const std::string content(4 << 20, 'x');
  EXPECT_EQ(ErrorOf(target, content), "Cannot write file \"" + target.string() + "\": Broken pipe");
  written.store(true);
  reader.join();
  EXPECT_TRUE(testing::IsFifo(target.string()));
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(::sigismember(&pending, SIGPIPE)) << "the closed pipe's signal is not left waiting";
}

// Files staged for a FIFO reach it when they are committed, in that order; one given up never does.
TEST_F(ReplaceFile, StagedFilesReachAFifoInTheOrderOfTheirCommits) {
  const fs::path target = dir / "a.hin";
  testing::FifoReader reader(target.string());
  ASSERT_TRUE(reader.Made());
  StagedFile first = StageFileContent(target.string(), "first\r\n");
  StagedFile second = StageFileContent(target.string(), "second\r\n");
  StagedFile third = StageFileContent(target.string(), "third\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
  third.Commit();
  second.Discard();
  first.Commit();
  second.Commit();
  EXPECT_EQ(reader.Bytes(), "third\r\nfirst\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
}

// A name that was free or a regular file when its content was staged, and is a FIFO by the time it is put
// in place (behind a long relaxation, say): the FIFO gets the content, and is not renamed over.
TEST_F(ReplaceFile, ATargetThatBecameAFifoSinceItWasStagedIsWrittenInPlace) {
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "a regular file before" : "nothing before");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "a.hin";
    if (existed) ReplaceFileContent(target.string(), "earlier\r\n");
    StagedFile staged = StageFileContent(target.string(), "new\r\n");
    fs::remove(target);
    testing::FifoReader reader(target.string());
    ASSERT_TRUE(reader.Made());
    staged.Commit();
    EXPECT_EQ(reader.Bytes(), "new\r\n");
    EXPECT_TRUE(testing::IsFifo(target.string()));
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"a.hin"});
    EXPECT_EQ(InFlightNow(), "q: interrupted\n");
  }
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
  EXPECT_EQ(InFlightNow(), "q: interrupted\n");
}

// What the writer sees of its temporary file in the middle of writing it.
struct SeenMidWrite {
  fs::path temporary;  // the file the descriptor is open on
  mode_t mode = 0;     // its permission bits
  std::string in_flight;
};
SeenMidWrite g_seen;

long LookingAtTheTemporary(int fd, const void* data, unsigned long size) {
  g_seen.temporary = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
  struct stat st {};
  ::fstat(fd, &st);
  g_seen.mode = st.st_mode & 07777;
  g_seen.in_flight = InFlightNow();
  return ::write(fd, data, size);
}

TEST_F(ReplaceFile, TheTemporaryFileIsHiddenBesideTheTargetAndInFlightUntilRenamed) {
  const fs::path path = dir / "H241.hin";
  ReplaceFileContent(path.string(), "earlier\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ReplaceFileContent(path.string(), "new\r\n", &LookingAtTheTemporary);
  const fs::path first = g_seen.temporary;
  EXPECT_EQ(first.parent_path(), fs::canonical(dir));
  const std::string name = first.filename().string();
  const std::string stem = ".H241.hin.quarnel-tmp-";
  EXPECT_EQ(name.substr(0, stem.size()), stem);
  ASSERT_EQ(name.size(), stem.size() + 6) << name;
  for (char c : name.substr(stem.size())) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
  EXPECT_EQ(g_seen.mode, 0640u) << "the final permission bits are there before the content";
  EXPECT_EQ(g_seen.in_flight, "q: interrupted while writing \"" + path.string() + "\"; it was not written\n");
  EXPECT_EQ(Read("H241.hin"), "new\r\n");
  EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"H241.hin"});
  ReplaceFileContent(path.string(), "again\r\n", &LookingAtTheTemporary);
  EXPECT_NE(g_seen.temporary, first) << "the six characters are drawn anew";
}

TEST_F(ReplaceFile, AFileWithoutWritePermissionIsRefusedAndLeftAsItWas) {
  struct Case {
    mode_t mode;
    bool through_link;
  };
  for (const Case& c : {Case{0444, false}, Case{0400, false}, Case{0555, false}, Case{0444, true}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.through_link ? " through a link" : ""));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "a.hin";
    ReplaceFileContent(file.string(), "earlier\r\n");
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const fs::path given = c.through_link ? dir / "link.hin" : file;
    if (c.through_link) fs::create_symlink("a.hin", given);
    EXPECT_EQ(ErrorOf(given), "Cannot write file \"" + given.string() + "\": Permission denied");
    EXPECT_EQ(Read("a.hin"), "earlier\r\n");
    EXPECT_EQ(ModeOf(file), c.mode);
    EXPECT_EQ(FilesOnDisk().size(), c.through_link ? 2u : 1u);
  }
}

TEST_F(ReplaceFile, AReplacedFileKeepsItsPermissionBits) {
  for (mode_t mode : {0640, 0600, 0755, 0604, 0660}) {
    SCOPED_TRACE(mode);
    const fs::path file = dir / "a.hin";
    ReplaceFileContent(file.string(), "earlier\r\n");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ReplaceFileContent(file.string(), "new\r\n");
    EXPECT_EQ(ModeOf(file), mode);
    EXPECT_EQ(Read("a.hin"), "new\r\n");
    fs::remove(file);
  }
}

TEST_F(ReplaceFile, ANewFileGetsTheUsualPermissionsOfTheUmask) {
  const mode_t before = ::umask(0);
  for (mode_t mask : {022, 027, 077, 002}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    const fs::path file = dir / ("new-" + std::to_string(mask) + ".hin");
    ReplaceFileContent(file.string(), "new\r\n");
    EXPECT_EQ(ModeOf(file), 0666 & ~mask);
    EXPECT_EQ(::umask(mask), mask) << "the umask is read, not changed";
  }
  ::umask(before);
}

TEST_F(ReplaceFile, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name -> what it points at
    std::string given;
    std::string final_target;
  };
  const std::string abs = fs::absolute(dir).string();
  const std::vector<Case> cases = {
      {"absolute", {{"link.hin", abs + "/real/a.hin"}}, "link.hin", "real/a.hin"},
      {"relative", {{"link.hin", "real/a.hin"}}, "link.hin", "real/a.hin"},
      {"relative from a subfolder", {{"sub/link.hin", "../real/a.hin"}}, "sub/link.hin", "real/a.hin"},
      {"chain", {{"link.hin", "sub/mid.hin"}, {"sub/mid.hin", "../real/a.hin"}}, "link.hin", "real/a.hin"},
      {"dangling", {{"link.hin", "real/not-yet.hin"}}, "link.hin", "real/not-yet.hin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "sub");
    ReplaceFileContent((dir / "real/a.hin").string(), "earlier\r\n");
    ASSERT_EQ(::chmod((dir / "real/a.hin").c_str(), 0640), 0);
    for (const auto& [name, to] : c.links) fs::create_symlink(to, dir / name);
    const std::vector<std::string> before = Tree(dir);

    ReplaceFileContent((dir / c.given).string(), "new\r\n", &LookingAtTheTemporary);

    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name).string(), to) << name;
    }
    EXPECT_EQ(Read(c.final_target), "new\r\n");
    EXPECT_EQ(g_seen.temporary.parent_path(), fs::canonical(dir / c.final_target).parent_path());
    // The file that was there keeps its bits; a new one gets those of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir / c.final_target), c.final_target == "real/a.hin" ? 0640u : 0666u & ~mask);
    std::vector<std::string> expected = before;
    if (std::find(before.begin(), before.end(), c.final_target) == before.end()) {
      expected.push_back(c.final_target);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(Tree(dir), expected) << "only the final file is new; nothing hidden stays";
  }
}

TEST_F(ReplaceFile, ALinkThatLeadsNowhereFailsNamingTheLink) {
  fs::create_symlink("missing-folder/a.hin", dir / "nowhere.hin");
  fs::create_symlink("loop-b.hin", dir / "loop-a.hin");
  fs::create_symlink("loop-a.hin", dir / "loop-b.hin");
  const std::vector<std::string> before = FilesOnDisk();
  EXPECT_EQ(ErrorOf(dir / "nowhere.hin"),
            "Cannot create file \"" + (dir / "nowhere.hin").string() + "\": No such file or directory");
  EXPECT_EQ(ErrorOf(dir / "loop-a.hin"),
            "Cannot write file \"" + (dir / "loop-a.hin").string() + "\": Too many levels of symbolic links");
  EXPECT_EQ(FilesOnDisk(), before);
}

TEST_F(ReplaceFile, DiskFullThroughALinkLeavesNothingBesideTheFinalFile) {
  fs::create_directories(dir / "real");
  ReplaceFileContent((dir / "real/a.hin").string(), "earlier content\r\n");
  fs::create_symlink("real/a.hin", dir / "link.hin");
  EXPECT_THROW(
      ReplaceFileContent((dir / "link.hin").string(), "a much longer new content\r\n", &FullAfterFourBytes),
      IoError);
  EXPECT_EQ(Read("real/a.hin"), "earlier content\r\n");
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"link.hin", "real", "real/a.hin"}));
}

void SetAge(const fs::path& path, int seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec then[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), then, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(ReplaceFile, OldLeftoversOfTheSameNameAreRemovedAndNothingElse) {
  struct Entry {
    const char* name;
    int age_seconds;
    bool folder;
    bool removed;
  };
  const Entry entries[] = {
      {".a.hin.quarnel-tmp-abcdef", 120, false, true},   // killed two minutes ago
      {".a.hin.quarnel-tmp-Z9y8X7", 3600, false, true},  // an hour ago
      {".a.hin.quarnel-tmp-ghijkl", 30, false, false},   // a run still writing it
      {".b.hin.quarnel-tmp-abcdef", 120, false, false},  // another file's
      {".a.hin.quarnel-tmp-abcdefg", 120, false, false}, {".a.hin.quarnel-tmp-abc-ef", 120, false, false},
      {"a.hin.quarnel-tmp-abcdef", 120, false, false},   {".a.hin.Ab12Cd", 120, false, false},
      {".a.hin.quarnel-tmp-zzzzzz", 120, true, false},  // a folder, not a file this program made
  };
  for (const Entry& e : entries) {
    if (e.folder)
      fs::create_directory(dir / e.name);
    else
      std::ofstream(dir / e.name) << "left";
    SetAge(dir / e.name, e.age_seconds);
  }
  ReplaceFileContent((dir / "a.hin").string(), "new\r\n");
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.removed) << e.name;
  EXPECT_EQ(Read("a.hin"), "new\r\n");
}

// A file staged more than a minute ago and still waiting for its turn (behind a long relaxation) is not a
// leftover: staging the same name again keeps it, and both are put in place in their order.
TEST_F(ReplaceFile, AFileStagedLongAgoIsNoLeftover) {
  const std::string path = (dir / "a.hin").string();
  StagedFile first = StageFileContent(path, "first\r\n");
  std::vector<std::string> staged = Tree(dir);
  ASSERT_EQ(staged.size(), 1u);
  SetAge(dir / staged.front(), 120);
  StagedFile second = StageFileContent(path, "second\r\n");
  EXPECT_EQ(Tree(dir).size(), 2u);
  first.Commit();
  EXPECT_EQ(Read("a.hin"), "first\r\n");
  second.Commit();
  EXPECT_EQ(Read("a.hin"), "second\r\n");
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"a.hin"}));
}

}  // namespace
}  // namespace quarnel
