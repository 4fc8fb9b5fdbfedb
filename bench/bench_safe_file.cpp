// Writing one file the safe way, as every product file is written: the look for leftovers in its folder,
// the temporary file, its fsync, the rename and the folder's fsync. A file the size of a large product
// replaced again and again, in a folder of its own and in one crowded with other files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "output/SafeFile.h"

namespace {

void BM_ReplaceFileContent(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  const int others = static_cast<int>(state.range(1));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarnel_bench_safe_file_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < others; ++i) std::ofstream(dir / ("other-" + std::to_string(i) + ".hin")) << "x";
  const std::string content(bytes, 'x');
  const std::string path = (dir / "H241.hin").string();
  for (auto _ : state) quarnel::ReplaceFileContent(path, content);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReplaceFileContent)
    ->ArgNames({"bytes", "others"})
    ->Args({4 << 10, 0})
    ->Args({4 << 10, 10000})
    ->Args({3 << 20, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
