// Archived files read as they are asked for: every way an entry is stored gives its bytes
// wherever they are read, in order or not; damage fails the reads; the open routine serves a
// file of the folder first, then the archives'.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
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
std::vector<uint8_t> Contents(size_t size = kContentBytes) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  uint32_t seed = 7;
  const std::string text = "a movie packed in an archive, read as it plays; ";
  while (bytes.size() < size) {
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

// A movie that loops reads its entry through and goes back to its start again and again,
// and seeks behind the decoder now and then: the states the stream keeps to go back to are
// kept once each, and what it holds stops growing after the first pass.
TEST_F(ArchiveStreamTest, ReadingAgainFromBehindKeepsTheMemoryBounded) {
  std::vector<uint8_t> bytes = Contents();
  bytes.resize(size_t{300} << 10);
  const int64_t size = static_cast<int64_t>(bytes.size());
  const ArchivedFileAt at = Pack(bytes, true, true);
  std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at, kCheckpointsEvery);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(ArchiveStreamHeldBytes(*source), 0u) << "nothing held before the first read";
  std::vector<uint8_t> piece(size_t{48} << 10);
  size_t heldAfterFirstPass = 0;
  uint32_t seed = 5;
  for (int pass = 0; pass < 300; ++pass) {
    for (int64_t from = 0; from < size; from += static_cast<int64_t>(piece.size())) {
      const int64_t n = source->ReadAt(from, piece.data(), static_cast<int64_t>(piece.size()));
      ASSERT_EQ(n, std::min<int64_t>(static_cast<int64_t>(piece.size()), size - from)) << "pass " << pass;
      ASSERT_EQ(std::memcmp(piece.data(), bytes.data() + from, static_cast<size_t>(n)), 0) << "pass " << pass;
      // Every tenth pass, a read somewhere behind the decoder before reading on.
      if (pass % 10 == 9 && from > 0) {
        seed = seed * 1664525u + 1013904223u;
        const int64_t behind = static_cast<int64_t>(seed % static_cast<uint32_t>(from));
        ASSERT_EQ(source->ReadAt(behind, piece.data(), 100), 100);
        ASSERT_EQ(std::memcmp(piece.data(), bytes.data() + behind, 100), 0);
      }
    }
    if (pass == 0) heldAfterFirstPass = ArchiveStreamHeldBytes(*source);
    ASSERT_EQ(ArchiveStreamHeldBytes(*source), heldAfterFirstPass) << "pass " << pass;
  }
  EXPECT_FALSE(source->Damaged());
  // The first pass kept a state every kCheckpointsEvery bytes, and a window and input beside.
  const size_t states = static_cast<size_t>(size) / kCheckpointsEvery + 1;
  EXPECT_GE(heldAfterFirstPass, states * (size_t{64} << 10));
  EXPECT_LE(heldAfterFirstPass, (states + 4) * (size_t{64} << 10));
}

// Damaged entries read in order in pieces, as a movie reads them: the reads give bytes until
// the damage is found (by the decoder, the end of the stored bytes, or the check value at the
// entry's end); from then on every read fails and Damaged() answers true. Nothing hangs and
// what the stream holds stays bounded.
TEST_F(ArchiveStreamTest, DamageFailsTheReadsOnceFoundAndSaysSo) {
  enum class Harm { kFlipStart, kFlipMiddle, kFlipEnd, kEntryCut, kFileCutWhileOpen, kWrongCheckValue, kZeroedMiB };
  struct Storing {
    const char* name;
    bool compress, encipher;
  };
  const Storing storings[] = {{"stored", false, false}, {"LZ4", true, false}, {"LZ4 enciphered", true, true}};
  const Harm harms[] = {Harm::kFlipStart,        Harm::kFlipMiddle,      Harm::kFlipEnd,  Harm::kEntryCut,
                        Harm::kFileCutWhileOpen, Harm::kWrongCheckValue, Harm::kZeroedMiB};
  const std::vector<uint8_t> bytes = Contents(size_t{3} << 20);
  for (const Storing& storing : storings) {
    const ArchivedFileAt packed = Pack(bytes, storing.compress, storing.encipher);
    const std::string whole = ReadFile("Data.fenx");
    for (const Harm harm : harms) {
      SCOPED_TRACE(testing::Message() << storing.name << ", harm " << static_cast<int>(harm));
      ArchivedFileAt at = packed;
      auto index = std::make_shared<ArchiveIndex>(*packed.index);
      ArchiveEntry& entry = index->entries[packed.entry];
      ASSERT_GT(entry.storedSize, uint32_t{3} << 19);
      at.index = index;
      std::string archive = whole;
      const auto invert = [&](uint64_t from, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) archive.at(entry.offset + from + i) ^= 0xFF;
      };
      switch (harm) {
        case Harm::kFlipStart: invert(3, 16); break;
        case Harm::kFlipMiddle: invert(entry.storedSize / 2, 16); break;
        case Harm::kFlipEnd: invert(entry.storedSize - 20, 16); break;
        case Harm::kEntryCut: entry.storedSize -= entry.storedSize / 3; break;
        case Harm::kWrongCheckValue: entry.checksum ^= 0x10; break;
        case Harm::kZeroedMiB:
          std::fill_n(archive.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.storedSize / 4), size_t{1} << 20, '\0');
          break;
        case Harm::kFileCutWhileOpen: break;
      }
      WriteFile("Data.fenx", archive);
      std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(at);
      ASSERT_NE(source, nullptr);
      if (harm == Harm::kFileCutWhileOpen) {
        ASSERT_EQ(::truncate(Path("Data.fenx").c_str(), static_cast<off_t>(entry.offset + entry.storedSize / 2)), 0);
      }
      std::vector<uint8_t> piece(size_t{64} << 10);
      int64_t failedAt = -1;
      for (int64_t from = 0; from < source->Size(); from += static_cast<int64_t>(piece.size())) {
        EXPECT_FALSE(source->Damaged()) << "before the damage is found, at " << from;
        const int64_t n = source->ReadAt(from, piece.data(), static_cast<int64_t>(piece.size()));
        if (n < 0) {
          failedAt = from;
          break;
        }
        ASSERT_EQ(n, std::min<int64_t>(static_cast<int64_t>(piece.size()), source->Size() - from));
        EXPECT_LE(ArchiveStreamHeldBytes(*source), size_t{3} << 20);
      }
      EXPECT_GE(failedAt, 0) << "the damage was found by the entry's end";
      EXPECT_TRUE(source->Damaged());
      EXPECT_EQ(source->ReadAt(0, piece.data(), 16), -1) << "and every read after fails";
      EXPECT_EQ(source->ReadAt(failedAt + 1, piece.data(), 16), -1);
      EXPECT_TRUE(source->Damaged());
    }
  }
}

// The same entry whole: Damaged() stays false through reads in order, out of order and at
// the end.
TEST_F(ArchiveStreamTest, AWholeEntryIsNotDamaged) {
  const std::vector<uint8_t> bytes = Contents();
  for (const bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    std::unique_ptr<DxByteSource> source = OpenArchivedFileStream(Pack(bytes, compress, true));
    ASSERT_NE(source, nullptr);
    std::vector<uint8_t> piece(size_t{64} << 10);
    for (int64_t from = 0; from < source->Size(); from += static_cast<int64_t>(piece.size()))
      ASSERT_GT(source->ReadAt(from, piece.data(), static_cast<int64_t>(piece.size())), 0);
    EXPECT_GT(source->ReadAt(1000, piece.data(), 10), 0);
    EXPECT_EQ(source->ReadAt(source->Size(), piece.data(), 10), 0);
    EXPECT_FALSE(source->Damaged());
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
