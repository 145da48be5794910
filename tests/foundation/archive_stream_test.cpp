// Archived files read as they are asked for: every way an entry is stored gives its bytes
// wherever they are read, in order or not; damage fails the reads; the open routine serves a
// file of the folder first, then the archives'.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive.h"
#include "foundation/archive_stream.h"
#include "foundation/game_files.h"
#include "foundation_fixture.h"
#include "support/quiet_reports.h"

namespace {

// Bytes that LZ4 compresses, and in which its decoder meets every kind of sequence: runs of
// noise (literals), repeated text (short matches), and a long run of zeros (a match longer
// than any one read).
constexpr size_t kContentBytes = size_t{600} << 10;
// The decoder's kept states are this far apart in the tests, so that the contents hold many.
constexpr uint64_t kCheckpointsEvery = uint64_t{64} << 10;
std::vector<uint8_t> Contents() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kContentBytes);
  uint32_t seed = 7;
  const std::string text = "a movie packed in an archive, read as it plays; ";
  while (bytes.size() < kContentBytes) {
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      bytes.push_back(static_cast<uint8_t>(seed >> 24));
    }
    for (int i = 0; i < 40; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    if (bytes.size() > (size_t{200} << 10) && bytes.size() < (size_t{200} << 10) + 8000)
      bytes.insert(bytes.end(), size_t{150} << 10, 0);
  }
  return bytes;
}

class ArchiveStreamTest : public GameFolderTest {
 protected:
  // Writes an archive of the one entry "Movie/m.mpg" as Data.fenx and finds the entry.
  ArchivedFileAt Pack(const std::vector<uint8_t>& bytes, bool compress, bool encipher) {
    ArchiveWriteOptions options;
    options.compress = compress;
    options.encipher = encipher;
    options.nonce[0] = 9;
    const std::vector<uint8_t> archive = BuildArchive({{"Movie/m.mpg", bytes}}, options);
    WriteFile("Data.fenx", std::string(archive.begin(), archive.end()));
    ClearArchiveCache();
    ArchivedFileAt at;
    EXPECT_TRUE(FindArchivedFile("Data/Movie/m.mpg", at));
    return at;
  }
  // The entry's stored bytes start here in the archive file.
  static uint64_t StoredAt(const ArchivedFileAt& at) { return at.index->entries[at.entry].offset; }
};

TEST_F(ArchiveStreamTest, EveryWayOfStoringGivesTheBytesWhereverTheyAreRead) {
  const std::vector<uint8_t> bytes = Contents();
  const int64_t size = static_cast<int64_t>(bytes.size());
  for (const bool compress : {true, false}) {
    for (const bool encipher : {true, false}) {
      SCOPED_TRACE(testing::Message() << "compressed " << compress << ", enciphered " << encipher);
      const ArchivedFileAt at = Pack(bytes, compress, encipher);
      ASSERT_EQ((at.index->entries[at.entry].flags & kArchiveFlagLz4) != 0, compress);
      std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at, kCheckpointsEvery);
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(source->Size(), size);
      EXPECT_EQ(source->CheapJumps(), !compress);
      std::vector<uint8_t> got(50001);
      // In order, in pieces of an odd size.
      for (int64_t from = 0; from < size; from += static_cast<int64_t>(got.size())) {
        const int64_t n = source->ReadAt(from, got.data(), static_cast<int64_t>(got.size()));
        ASSERT_EQ(n, std::min<int64_t>(static_cast<int64_t>(got.size()), size - from)) << "at " << from;
        ASSERT_EQ(std::memcmp(got.data(), bytes.data() + from, static_cast<size_t>(n)), 0) << "at " << from;
      }
      // Here and there, back and ahead, unaligned, inside the run of zeros and across it.
      uint32_t seed = 99;
      for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int64_t from = static_cast<int64_t>(seed % static_cast<uint32_t>(size));
        seed = seed * 1664525u + 1013904223u;
        const int64_t want = 1 + static_cast<int64_t>(seed % 50000);
        const int64_t n = source->ReadAt(from, got.data(), want);
        ASSERT_EQ(n, std::min(want, size - from)) << "at " << from;
        ASSERT_EQ(std::memcmp(got.data(), bytes.data() + from, static_cast<size_t>(n)), 0) << "at " << from;
      }
      // Its end.
      EXPECT_EQ(source->ReadAt(size - 5, got.data(), 100), 5);
      EXPECT_EQ(std::memcmp(got.data(), bytes.data() + size - 5, 5), 0);
      EXPECT_EQ(source->ReadAt(size, got.data(), 100), 0);
      EXPECT_EQ(source->ReadAt(0, got.data(), 0), 0);
    }
  }
}

// A changed byte of the stored entry fails a read by the time the entry has been read through
// in order (the decoder finds it, or the checksum does), and every read after.
TEST_F(ArchiveStreamTest, DamageFailsTheReadsOnceFound) {
  std::vector<uint8_t> bytes = Contents();
  bytes.resize(size_t{300} << 10);
  for (const bool compress : {true, false}) {
    for (const int part : {0, 2}) {  // its first bytes, two thirds into it
      SCOPED_TRACE(testing::Message() << "compressed " << compress << ", part " << part);
      const ArchivedFileAt at = Pack(bytes, compress, true);
      std::string archive = ReadFile("Data.fenx");
      const uint64_t where = 5 + at.index->entries[at.entry].storedSize * part / 3;
      archive.at(StoredAt(at) + where) ^= 0x10;
      WriteFile("Data.fenx", archive);
      std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at);
      ASSERT_NE(source, nullptr);
      std::vector<uint8_t> got(32768);
      bool failed = false;
      for (int64_t from = 0; from < source->Size() && !failed; from += static_cast<int64_t>(got.size()))
        failed = source->ReadAt(from, got.data(), static_cast<int64_t>(got.size())) < 0;
      EXPECT_TRUE(failed);
      EXPECT_EQ(source->ReadAt(0, got.data(), 16), -1) << "and after";
    }
  }
}

// An archive changed on disk since its index was read is not read by that index.
TEST_F(ArchiveStreamTest, AnArchiveChangedSinceItsIndexIsNotRead) {
  const ArchivedFileAt at = Pack(std::vector<uint8_t>(1000, 1), false, false);
  WriteFile("Data.fenx", ReadFile("Data.fenx") + "x");
  EXPECT_EQ(OpenArchivedFileStream(at), nullptr);
}

// The open routine opens a movie of the folder first, then one in the archives (through the
// lookup registered for it); a file in neither is missing.
TEST_F(ArchiveStreamTest, TheOpenRoutineOpensTheFolderFirstThenTheArchives) {
  testsupport::QuietReports quiet;
  const std::vector<uint8_t> packed(5000, 'p');
  Pack(packed, true, true);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  std::unique_ptr<DxByteSource> source;
  uint8_t first = 0;
  ASSERT_EQ(OpenGameFileToStream(root_ + "/Data/Movie/m.mpg", ReadKind::kMovie, source), BoundedReadResult::kRead);
  EXPECT_EQ(source->Size(), 5000);
  EXPECT_EQ(source->ReadAt(4999, &first, 1), 1);
  EXPECT_EQ(first, 'p');
  WriteFile("Data/Movie/m.mpg", "loose");
  ClearFolderListingCache();
  ASSERT_EQ(OpenGameFileToStream(root_ + "/Data/Movie/m.mpg", ReadKind::kMovie, source), BoundedReadResult::kRead);
  EXPECT_EQ(source->Size(), 5);
  EXPECT_EQ(OpenGameFileToStream(root_ + "/Data/Movie/none.mpg", ReadKind::kMovie, source), BoundedReadResult::kMissing);
  SetArchiveStreamLookup(nullptr);
  ClearArchiveCache();
}

}  // namespace
