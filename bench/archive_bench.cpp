// The first look-up in an archive of many entries: the index read, checked and made ready
// for look-ups by name (range(0) entries of empty files, names like "f/0001234.dat" of
// range(1) bytes), then one entry read. Every iteration starts with the archive cache cleared, as a game's first
// file read from it does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/archive.h"
#include "foundation/error_report.h"

namespace fs = std::filesystem;

namespace {

// "f/0001234.dat", padded with "x" before the extension to `size` bytes.
std::string EntryName(size_t i, size_t size) {
  char name[32];
  std::snprintf(name, sizeof name, "f/%07zu", i);
  std::string padded = name;
  if (padded.size() + 4 < size) padded.append(size - padded.size() - 4, 'x');
  return padded + ".dat";
}

void BM_ArchiveFirstLookup(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const size_t nameSize = static_cast<size_t>(state.range(1));
  const fs::path folder = fs::temp_directory_path() / ("bench-archive-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<ArchiveInput> inputs(count);
  for (size_t i = 0; i < count; ++i) inputs[i].name = EntryName(i, nameSize);
  inputs.back().bytes = {1, 2, 3};
  ArchiveWriteOptions plain;
  plain.compress = false;
  plain.encipher = false;
  const std::vector<uint8_t> bytes = BuildArchive(inputs, plain);
  std::ofstream(folder / "Data.fenx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string saved = GameFolder;
  GameFolder = folder.string() + "/";
  const std::string wanted = "Data/" + EntryName(count - 1, nameSize);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    ClearArchiveCache();
    benchmark::DoNotOptimize(ReadArchivedFile(wanted, out));
  }
  if (out.size() != 3) state.SkipWithError("the entry was not read");
  state.counters["archive_MB"] = static_cast<double>(bytes.size()) / 1e6;
  ClearArchiveCache();
  GameFolder = saved;
  std::error_code error;
  fs::remove_all(folder, error);
}
// 20,000 and 262,144 entries (the bound) of short names; 262,144 entries whose names fill
// the index to its bound of 16 MiB.
BENCHMARK(BM_ArchiveFirstLookup)
    ->Args({20000, 13})
    ->Args({1 << 18, 13})
    ->Args({1 << 18, 38})
    ->Unit(benchmark::kMillisecond);

}  // namespace
