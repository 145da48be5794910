#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/archive.h"
#include "foundation/archive_stream.h"
#include "fuzz_common.h"

namespace {

constexpr size_t kLookedAtEntries = 16;
constexpr int64_t kPiece = 4099;  // not a power of two: pieces end inside sequences and chunks
// A stream holds at most 33 kept states, a window and its input, each of 64 KiB.
constexpr size_t kMostHeldBytes = size_t{40} << 16;

// Reads the source through in pieces, then its start once more (from behind the decoder);
// false at the first read that fails.
bool ReadThrough(DxByteSource& source, std::vector<uint8_t>& out) {
  // Grown as it is read: the size is the index's claim, which damage may make far too large.
  out.clear();
  uint8_t piece[kPiece];
  for (int64_t at = 0; at < source.Size();) {
    const int64_t got = source.ReadAt(at, piece, std::min(kPiece, source.Size() - at));
    if (got <= 0) return false;
    out.insert(out.end(), piece, piece + got);
    at += got;
  }
  uint8_t again[64];
  const int64_t n = std::min<int64_t>(sizeof again, source.Size());
  if (n > 0 && (source.ReadAt(0, again, n) != n || std::memcmp(again, out.data(), static_cast<size_t>(n)) != 0))
    std::abort();  // the same bytes read twice differ
  return true;
}

// Every entry read as a stream (its kept states as close together as they go) gives what the
// whole read gives, and reads through whenever the whole read succeeds. A stream whose read
// fails says it is damaged (the file in memory cannot fail to be read), and holds no more
// than its bound.
void StreamEntries(const std::vector<uint8_t>& bytes, const ArchiveIndex& index) {
  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    ArchivedFileAt at;
    at.archive = "/proc/self/fd/" + std::to_string(fd);
    at.index = std::make_shared<const ArchiveIndex>(index);
    for (size_t i = 0; i < index.entries.size() && i < kLookedAtEntries; ++i) {
      at.entry = i;
      std::vector<uint8_t> whole, streamed;
      const bool wholeRead = ExtractArchiveEntry(bytes, index, i, whole);
      std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at, 1);
      const bool streamRead = source != nullptr && ReadThrough(*source, streamed);
      if (wholeRead && (!streamRead || streamed != whole)) std::abort();
      if (source != nullptr && (source->Damaged() == streamRead || ArchiveStreamHeldBytes(*source) > kMostHeldBytes))
        std::abort();
    }
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes = FuzzBytes(data, size);
  ArchiveIndex index;
  if (ParseArchive(bytes, index) != ArchiveIndexRead::kRead) return 0;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < index.entries.size() && i < kLookedAtEntries; ++i) ExtractArchiveEntry(bytes, index, i, out);
  StreamEntries(bytes, index);
  return 0;
}
