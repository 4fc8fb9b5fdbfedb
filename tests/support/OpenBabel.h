// What Open Babel reads from a written file, where it is installed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace quarnel::testing {

inline bool OpenBabelInstalled() { return std::filesystem::exists("/usr/bin/obabel"); }

// Atoms and bonds that Open Babel reads from a HIN file; nothing when it could not be run.
inline std::optional<std::pair<int, int>> OpenBabelCounts(const std::filesystem::path& file) {
  const std::string command =
      "/usr/bin/obabel -ihin '" + file.string() + "' -otxt --append 'atoms bonds' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  if (::pclose(pipe) != 0) return std::nullopt;
  // "<title> <atoms> <bonds>": the last two words.
  std::istringstream words(out);
  std::string word, before_last, last;
  while (words >> word) {
    before_last = last;
    last = word;
  }
  if (before_last.empty()) return std::nullopt;
  return std::pair{std::stoi(before_last), std::stoi(last)};
}

}  // namespace quarnel::testing
