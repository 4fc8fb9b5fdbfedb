// quarnel-batch --indices: the results lines after the batch, on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status starts at -1 so that a failed popen, which returns the untouched struct, cannot be
// taken for a successful run.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Gives each test a fresh root folder. The captured standard error lies in root_ and the batch
// writes into dir_ below it, so a listing of dir_ holds just what the batch wrote.
class BatchIndices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quarnel-indices-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so the string must be writable and
    // root_ can be set only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "out";
    fs::create_directory(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw when the cleanup fails.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Runs quarnel-batch with the arguments (shell words) and the files going into dir_.
  Outcome Batch(const std::string& args) {
    const fs::path err = root_ / "stderr.txt";
    // The program and both paths are in single quotes, so blanks in them do no harm, while args
    // stays unquoted to be split into shell words.
    const std::string command = std::string("'") + QUARNEL_BATCH_EXE + "' " + args + " --dir '" +
                                dir_.string() + "' 2>'" + err.string() + "'";
    Outcome o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, got);
    const int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Read only after pclose has waited for the program, when its error output is complete.
    std::ifstream in(err, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    o.err = s.str();
    return o;
  }

  fs::path root_;
  fs::path dir_;
};

// Each polynomial counts the atoms at each distance from one atom. For TH4,6C6 the counts add up
// to 24 = 4 * 6, the sum of count times distance is 76, and the Wiener index is 24 / 2 * 76 = 912.
// An undefined combination shows -1.
const char* const kLines46 =
    "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6\n"
    "Wiener = 912\n"
    "TH4,6C8: 1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7\n"
    "Wiener = 1008\n"
    "TV4,6C6: 1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5\n"
    "Wiener = 768\n"
    "TV4,6C8: Not defined\n"
    "Wiener = -1\n";

TEST_F(BatchIndices, PrintsTheLinesOfTheTickedCombinations) {
  Outcome o = Batch("-c 4 -n 6 --torus H,V --tiling C6,C8 --indices --quiet");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, kLines46);
  EXPECT_EQ(o.err, "");

  // The lines show the values of the texts, whatever their syntax; only H and V, C6 and C8 give lines.
  o = Batch("-c '$6' -n ' 8' --torus all --tiling C8,C7 --indices --quiet");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out,
            "TH6,8C8: Not defined\nWiener = -1\n"
            "TV6,8C8: 1 + 3x^1 + 5x^2 + 8x^3 + 10x^4 + 9x^5 + 7x^6 + 4x^7 + x^8\nWiener = 4800\n");

  o = Batch("-c 4 -n 6 --torus RH,RV --tiling all --indices --quiet");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
}

TEST_F(BatchIndices, LinesFollowTheFileNames) {
  const Outcome o = Batch("-c 4 -n 6 --torus H,V --tiling C6,C8 --indices");
  EXPECT_EQ(o.status, 0);
  const std::string lines = kLines46;
  // Must stop the test on failure: with a shorter output the unsigned subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(o.out.size(), lines.size());
  EXPECT_EQ(o.out.substr(o.out.size() - lines.size()), lines);
  // Everything before the lines names a file the batch wrote, each once.
  std::istringstream names(o.out.substr(0, o.out.size() - lines.size()));
  std::vector<std::string> listed;
  for (std::string name; std::getline(names, name);) {
    EXPECT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(fs::path(name).parent_path(), dir_) << name;
    listed.push_back(fs::path(name).filename().string());
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir_)) written.push_back(entry.path().filename().string());
  // Directory order is unspecified, so both lists are sorted. Duplicates are kept, so a name
  // printed twice makes the comparison fail.
  std::sort(listed.begin(), listed.end());
  std::sort(written.begin(), written.end());
  // Without this, two empty lists would compare equal and pass.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(listed, written);

  // Without --indices the batch prints the names alone.
  const Outcome plain = Batch("-c 4 -n 6 --torus H,V --tiling C6,C8");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, o.out.substr(0, o.out.size() - lines.size()));
}

}  // namespace
