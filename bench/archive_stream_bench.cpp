// An archived movie read as it plays: a 64 MiB entry read from its start to its end in
// pieces of 64 KiB, as the movie's decoder asks for them, for each way of storing it (as is
// or LZ4, enciphered or not). The bytes per second compare with the plain stored entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/archive.h"
#include "foundation/archive_stream.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kEntryBytes = size_t{64} << 20;
constexpr int64_t kPiece = int64_t{64} << 10;

// Bytes shaped like a movie's for LZ4: mostly noise (what compressed pictures look like),
// with runs that repeat (headers, still parts) for the decoder's matches.
std::vector<uint8_t> MovieLikeBytes() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kEntryBytes);
  uint32_t seed = 11;
  const std::string repeated = "a packet header and a still part of the picture, repeated; ";
  while (bytes.size() < kEntryBytes) {
    for (int i = 0; i < 6000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      bytes.push_back(static_cast<uint8_t>(seed >> 24));
    }
    for (int i = 0; i < 50; ++i) bytes.insert(bytes.end(), repeated.begin(), repeated.end());
  }
  bytes.resize(kEntryBytes);
  return bytes;
}

// range(0): LZ4-compressed; range(1): enciphered.
void BM_ArchiveStreamReadInOrder(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const bool encipher = state.range(1) != 0;
  const fs::path folder = fs::temp_directory_path() / ("bench-archive-stream-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "Data.fenx").string();
  {
    ArchiveWriteOptions options;
    options.compress = compress;
    options.encipher = encipher;
    const std::vector<uint8_t> archive = BuildArchive({{"Movie/m.mpg", MovieLikeBytes()}}, options);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  }
  ArchiveIndex index;
  if (ReadArchiveIndexFromFile(path, index) != ArchiveIndexRead::kRead || index.entries.size() != 1) {
    state.SkipWithError("the archive was not read");
    return;
  }
  if (((index.entries[0].flags & kArchiveFlagLz4) != 0) != compress) state.SkipWithError("not stored as asked");
  const ArchivedFileAt at{path, std::make_shared<const ArchiveIndex>(std::move(index)), 0};
  std::vector<uint8_t> piece(static_cast<size_t>(kPiece));
  for (auto _ : state) {
    std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at);
    if (source == nullptr) {
      state.SkipWithError("the entry was not opened");
      break;
    }
    for (int64_t from = 0; from < source->Size(); from += kPiece) {
      if (source->ReadAt(from, piece.data(), kPiece) <= 0) {
        state.SkipWithError("a read failed");
        break;
      }
    }
    benchmark::DoNotOptimize(piece.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntryBytes));
  std::error_code error;
  fs::remove_all(folder, error);
}
BENCHMARK(BM_ArchiveStreamReadInOrder)
    ->ArgNames({"lz4", "cipher"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
