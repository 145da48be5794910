/*
 * Checks the block cipher, the 512-bit digest, counter mode and the archive format built on them,
 * along with archive lookups through the game folder. The standard variants are compared with
 * fixed expected outputs. The game's own key expansion is shown to match the standard one only in
 * its first round key. Counter-mode tests rebuild the expected keystream from single-block
 * encryptions. Archive tests build archives in memory, parse and extract them, then corrupt bytes
 * or rewrite fields to check that they are rejected; tests that change GameFolder clear the
 * archive caches around their work and restore the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/archive.h"
#include "foundation/cipher.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"

// Renders n bytes as lowercase hex, high nibble first, so the byte 0x1f becomes "1f"; whole blocks
// are then compared as strings.
static std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

TEST(CipherTest, StandardVariantIsFips197Aes128) {
  uint8_t key[16], block[16];
  for (int i = 0; i < 16; ++i) {
    key[i] = static_cast<uint8_t>(i);
    block[i] = static_cast<uint8_t>(i * 0x11);
  }
  // 176 bytes hold 11 round keys of 16 bytes each; the first round key is the key itself, which is
  // why the first 16 bytes of both expansions compare equal below.
  uint8_t rk[176];
  Aes128ExpandKey(rk, key, StandardCipherVariant());
  Aes128EncryptBlock(block, rk);
  EXPECT_EQ(Hex(block, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
  // Our own key expansion gives other round keys from round 1 on.
  uint8_t own[176];
  Aes128ExpandKey(own, key);
  EXPECT_EQ(std::memcmp(own, rk, 16), 0);
  EXPECT_NE(std::memcmp(own + 16, rk + 16, 16), 0);
}

TEST(CipherTest, StandardVariantIsSha512) {
  // Cleared so that the standard digest is taken without a salt left behind by another test.
  HashSalt.clear();
  Sha512LikeContext ctx;
  Sha512LikeInit(ctx, StandardCipherVariant());
  // "abc" is 3 bytes, so with its padding and 16-byte length it fits in a single 128-byte block.
  EXPECT_EQ(Sha512LikeDigest(ctx, "abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  // 112 bytes: the length no longer fits the first block (two blocks).
  EXPECT_EQ(Sha512LikeDigest(ctx, "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
            "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
            "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}

TEST(CipherTest, DigestCountsEveryByteAndKeepsTheSalt) {
  Sha512LikeContext ctx;
  Sha512LikeInit(ctx);
  // The salt is set after Sha512LikeInit, yet changing it below changes the digest, so it is read
  // when each digest is taken.
  HashSalt = "salt";
  // The embedded zero must count: "a\0b" has to differ both from "a" and from "a\0c", which would
  // fail if the input were cut at the first zero.
  std::string withZero("a\0b", 3);
  std::string a = Sha512LikeDigest(ctx, withZero);
  EXPECT_NE(a, Sha512LikeDigest(ctx, "a"));
  EXPECT_NE(a, Sha512LikeDigest(ctx, std::string("a\0c", 3)));
  HashSalt = "other";
  EXPECT_NE(a, Sha512LikeDigest(ctx, withZero));
  // Even an empty input gives 128 lowercase hex characters, the 64-byte digest.
  std::string empty = Sha512LikeDigest(ctx, "");
  EXPECT_EQ(empty.size(), 128u);
  EXPECT_EQ(empty.find_first_not_of("0123456789abcdef"), std::string::npos);
  HashSalt.clear();
}

TEST(CipherTest, CounterModeProperties) {
  uint8_t key[16] = {1, 2, 3}, counter[16] = {};
  // Starting at ...FE, the second block uses ...FF and the increment after it wraps byte 15.
  counter[15] = 0xFE;
  std::vector<uint8_t> data(33);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> original = data;
  AesCtrContext a, b;
  AesCtrInit(a, key, counter);
  AesCtrInit(b, key, counter);
  AesCtrXcrypt(a, data.data(), 17);
  EXPECT_EQ(a.counter[15], 0x00);  // 17 bytes: two blocks, carried
  EXPECT_EQ(a.counter[14], 0x01);
  // Applying the same keystream a second time restores the data, since counter mode only XORs.
  AesCtrXcrypt(b, data.data(), 17);
  EXPECT_EQ(data, original);

  std::vector<uint8_t> once(16, 0), split(16, 0);
  AesCtrInit(a, key, counter);
  AesCtrXcrypt(a, once.data(), 16);
  AesCtrInit(b, key, counter);
  // Split at 10 bytes, the first call uses counter ...FE for bytes 0 to 9 and the second call
  // starts on ...FF, so bytes 10 to 15 differ from the single 16-byte call; leftover keystream
  // does not carry over between calls.
  AesCtrXcrypt(b, split.data(), 10);
  AesCtrXcrypt(b, split.data() + 10, 6);
  EXPECT_NE(once, split);

  uint8_t full[16];
  std::memset(full, 0xFF, 16);
  // An all-0xFF counter wraps to all zeros after one block, with no carry past byte 0; a
  // zero-length call then leaves it untouched.
  AesCtrInit(a, key, full);
  uint8_t byte = 0;
  AesCtrXcrypt(a, &byte, 1);
  for (uint8_t c : a.counter) EXPECT_EQ(c, 0);
  AesCtrXcrypt(a, &byte, 0);
  for (uint8_t c : a.counter) EXPECT_EQ(c, 0);
}


// Whatever the length (short, a block's, many blocks, not a whole number of them), the
// keystream is the enciphered counters one after another, the counter carrying across bytes,
// and the counter ends past the blocks used.
TEST(CipherTest, CounterModeKeystreamIsTheBlocksOfSuccessiveCounters) {
  // The reference stream encrypts each counter with the same round keys, then increments the
  // counter big-endian from byte 15.
  const uint8_t* key = ArchiveCipherKey();
  uint8_t roundKeys[176];
  Aes128ExpandKey(roundKeys, key);
  uint8_t first[16] = {7, 6, 5, 4, 3, 2, 1, 0};
  std::memset(first + 8, 0xFF, 7);
  // 0xF9 reaches 0xFF after six increments, so the seventh clears bytes 8 to 15 and carries into
  // byte 7, taking it from 0 to 1.
  first[15] = 0xF9;  // the carry reaches byte 7 a few blocks in
  // Lengths 0 to 39 go up by one, then 40, 53 and so on by 13 up to 313, covering empty, partial,
  // whole and many-block lengths.
  for (size_t length = 0; length <= 16 * 20 + 3; length += (length < 40 ? 1 : 13)) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> expected;
    uint8_t counter[16];
    std::memcpy(counter, first, 16);
    while (expected.size() < length) {
      uint8_t block[16];
      std::memcpy(block, counter, 16);
      Aes128EncryptBlock(block, roundKeys);
      expected.insert(expected.end(), block, block + 16);
      for (int b = 15; b >= 0; --b)
        if (++counter[b] != 0) break;
    }
    // Whole blocks are generated and then trimmed, but the counter has already advanced once for
    // each block started; for example, length 17 uses two blocks and leaves the counter two past
    // first.
    expected.resize(length);
    AesCtrContext ctx;
    AesCtrInit(ctx, key, first);
    std::vector<uint8_t> stream(length, 0);
    AesCtrXcrypt(ctx, stream.data(), length);
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(std::memcmp(ctx.counter, counter, 16), 0);
  }
}
TEST(ArchiveTest, EntriesRoundTripAndNoTwoShareKeystream) {
  std::vector<ArchiveInput> inputs = {{"a.dat", std::vector<uint8_t>(300, 0)},
                                      {"sub/b.dat", std::vector<uint8_t>(300, 0)},
                                      {"empty", {}}};
  ArchiveWriteOptions options;
  options.compress = false;
  std::vector<uint8_t> bytes = BuildArchive(inputs, options);
  ArchiveIndex index;
  ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
  ASSERT_EQ(index.entries.size(), 3u);
  const auto& e0 = index.entries[0];
  const auto& e1 = index.entries[1];
  // Uncompressed, the stored bytes of the two all-zero 300-byte entries are their keystreams, so
  // equal bytes here would mean a shared keystream.
  EXPECT_NE(std::memcmp(bytes.data() + e0.offset, bytes.data() + e1.offset, 300), 0);
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(ExtractArchiveEntry(bytes, index, i, out));
    EXPECT_EQ(out, inputs[i].bytes);
  }
  // Lookup ignores case: the upper-case name still finds the entry at index 1.
  EXPECT_EQ(index.Find("SUB/B.DAT"), 1);

  options.compress = true;
  bytes = BuildArchive(inputs, options);
  ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
  EXPECT_TRUE(index.entries[0].flags & kArchiveFlagLz4);
  std::vector<uint8_t> out;
  ASSERT_TRUE(ExtractArchiveEntry(bytes, index, 1, out));
  EXPECT_EQ(out, inputs[1].bytes);
  // Flipping one stored byte of the compressed entry makes extraction fail rather than return
  // altered bytes.
  bytes[index.entries[1].offset + 3] ^= 1;
  EXPECT_FALSE(ExtractArchiveEntry(bytes, index, 1, out));
  // Byte 20 lies in the header field read as the index size, so the parse reports damage.
  bytes[20] ^= 1;
  EXPECT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kDamaged);
}

// The original size an LZ4 entry claims is bounded by LZ4's largest expansion (255 times
// the stored bytes) and a cap, before anything is allocated for it.
TEST(ArchiveTest, CompressedEntriesClaimNoMoreThanLz4CanExpand) {
  const std::vector<ArchiveInput> inputs = {{"a.dat", std::vector<uint8_t>(3000, 7)}};
  const std::vector<uint8_t> built = BuildArchive(inputs, {});
  ArchiveIndex index;
  ASSERT_EQ(ParseArchive(built, index), ArchiveIndexRead::kRead);
  ASSERT_TRUE(index.entries[0].flags & kArchiveFlagLz4);
  const uint64_t stored = index.entries[0].storedSize;
  // The index starts at 32, the offset the checksum below is computed from.
  const size_t at = 32 + 2 + 5 + 4 + 8 + 4;  // entry 0's original size in the index
  struct Case {
    uint64_t claim;
    bool parses;
  };
  // 3000 is the true size. stored*255 is the largest claim accepted; it parses, but extraction
  // then fails because the data expands to only 3000. One more byte is refused, and 2^30 is
  // refused by the cap.
  for (const Case& c : {Case{3000, true}, Case{stored * 255, true}, Case{stored * 255 + 1, false},
                        Case{1u << 30, false}}) {
    std::vector<uint8_t> bytes = built;
    const uint32_t claim = static_cast<uint32_t>(c.claim);
    std::memcpy(bytes.data() + at, &claim, 4);
    uint32_t indexSize = 0;
    // The checksum at byte 24, over the index whose size is at byte 20, is recomputed so that the
    // altered claim is judged by its bound and not by a stale checksum.
    std::memcpy(&indexSize, bytes.data() + 20, 4);
    const uint32_t sum = ArchiveChecksum(bytes.data() + 32, indexSize);
    std::memcpy(bytes.data() + 24, &sum, 4);
    EXPECT_EQ(ParseArchive(bytes, index) == ArchiveIndexRead::kRead, c.parses) << c.claim;
    std::vector<uint8_t> out;
    if (c.parses) {
      EXPECT_EQ(ExtractArchiveEntry(bytes, index, 0, out), c.claim == 3000) << c.claim;
    }
  }
}

// An archive that is not a regular file is passed over instead of read (a FIFO would block).
TEST(ArchiveTest, OnlyRegularFilesAreRead) {
  // The process id in the name keeps parallel runs apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("archive_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Data" / "Folder.fenx");
  const std::string fifo = (folder / "Data" / "BasicData.fenx").string();
  // A FIFO and a directory both carry a .fenx name; neither may yield an index.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string saved = GameFolder;
  GameFolder = folder.string() + "/";
  // Cleared before and after, so that indexes cached for another game folder are neither used here
  // nor left behind.
  ClearArchiveCache();
  ArchiveIndex index;
  std::vector<uint8_t> out;
  for (const std::string& path : {fifo, (folder / "Data" / "Folder.fenx").string()}) {
    EXPECT_NE(ReadArchiveIndexFromFile(path, index), ArchiveIndexRead::kRead) << path;
  }
  // Names under Data/BasicData/ and Data/Folder/ would be served from those two archives, so these
  // lookups must fail as well.
  for (const char* name : {"Data/BasicData/Game.dat", "Data/Folder/Game.dat"}) {
    EXPECT_FALSE(ReadArchivedFile(name, out)) << name;
  }
  ClearArchiveCache();
  GameFolder = saved;
  std::filesystem::remove_all(folder);
}

// A folder lists its own files and the archived ones: "Data/Icon/" may be packed as
// "Data/Icon.fenx" or inside "Data.fenx"; a name in both counts once.
TEST(ArchiveTest, FolderListingsTakeInArchivedFiles) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("archive_list_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Data" / "Icon");
  std::FILE* f = std::fopen((folder / "Data" / "Icon" / "icon001.png").string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  auto write = [&](const std::string& rel, const std::vector<ArchiveInput>& inputs) {
    const std::vector<uint8_t> bytes = BuildArchive(inputs, {});
    std::FILE* out = std::fopen((folder / rel).string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  };
  // ICON001.PNG repeats the disk file in another case and is listed once, with the disk's
  // spelling; sub/icon004.png sits in a subfolder and is not listed.
  write("Data/Icon.fenx", {{"icon003.png", {1}}, {"ICON001.PNG", {2}}, {"sub/icon004.png", {3}}});
  // From Data.fenx, only the entries under Icon/ join Data/Icon/; Icon2/ is a different folder,
  // and Font/a.ttf answers the backslash query below.
  write("Data.fenx", {{"Icon/icon1000.png", {4}}, {"Icon2/icon005.png", {5}}, {"Font/a.ttf", {6}}});
  const std::string saved = GameFolder;
  GameFolder = folder.string() + "/";
  ClearArchiveCache();
  ClearFolderListingCache();
  // With the listing hook set, listings take in archived names; once it is reset to nullptr, only
  // the disk file is seen.
  SetArchiveListing(&ListArchivedFiles);
  EXPECT_EQ(ListGameFolderFiles("Data/Icon/"), (std::vector<std::string>{"icon001.png", "icon003.png", "icon1000.png"}));
  EXPECT_EQ(ListGameFolderFiles("Data\\Font"), (std::vector<std::string>{"a.ttf"}));
  EXPECT_TRUE(ListGameFolderFiles("Data/None/").empty());
  // A path leading out of the game folder lists nothing.
  EXPECT_TRUE(ListGameFolderFiles("../outside/").empty());
  SetArchiveListing(nullptr);
  EXPECT_EQ(ListGameFolderFiles("Data/Icon/"), (std::vector<std::string>{"icon001.png"}));
  ClearArchiveCache();
  GameFolder = saved;
  std::filesystem::remove_all(folder);
}
