// Archives of many entries, the look-up by name, and the reports of refused or damaged
// archives.
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/archive.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/image_file_helpers.h"
#include "foundation/read_limits.h"
#include "foundation_fixture.h"
#include "gamedata/database.h"
#include "gamedata/table_file_read.h"
#include "messages/message_table.h"
#include "support/quiet_reports.h"

namespace {

std::string EntryName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "f/%07zu.dat", i);
  return name;
}

// An archive of `count` empty entries written the way the archive writer lays them out
// (stored, not enciphered), without the writer's own bound.
std::string RawArchive(size_t count) {
  // One entry's bytes, copied for each entry with its number written into the name.
  std::string entry;
  const std::string name = EntryName(0);
  const uint16_t n = static_cast<uint16_t>(name.size());
  const uint32_t emptySum = ArchiveChecksum(nullptr, 0), zero = 0;
  const uint64_t end = 32 + count * (2 + name.size() + 4 + 8 + 4 + 4 + 4);
  for (const auto& [p, size] : std::initializer_list<std::pair<const void*, size_t>>{
           {&n, 2}, {name.data(), n}, {&zero, 4}, {&end, 8}, {&zero, 4}, {&zero, 4}, {&emptySum, 4}})
    entry.append(static_cast<const char*>(p), size);
  std::string bytes(32, '\0');
  bytes.reserve(end);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = bytes.size();
    bytes += entry;
    for (size_t v = i, digit = 0; digit < 7; ++digit, v /= 10) bytes[at + 2 + 8 - digit] = static_cast<char>('0' + v % 10);
  }
  const uint32_t version = 1, entries = static_cast<uint32_t>(count), size = static_cast<uint32_t>(end - 32);
  const uint32_t sum = ArchiveChecksum(reinterpret_cast<const uint8_t*>(bytes.data()) + 32, size);
  std::memcpy(bytes.data(), "FENX", 4);
  std::memcpy(bytes.data() + 4, &version, 4);
  std::memcpy(bytes.data() + 16, &entries, 4);
  std::memcpy(bytes.data() + 20, &size, 4);
  std::memcpy(bytes.data() + 24, &sum, 4);
  return bytes;
}

class ArchiveBoundsTest : public GameFolderTest {
 protected:
  // Reports reach LastErrorText without a box or a key wait.
  void SetUp() override {
    GameFolderTest::SetUp();
    quiet_.emplace();
    ClearArchiveCache();
    LastErrorText.clear();
  }
  void TearDown() override {
    ClearArchiveCache();
    quiet_.reset();
    GameFolderTest::TearDown();
  }
  // Stored as they are: the cipher's set-up per entry would make up most of the test's time.
  void WriteArchive(const std::string& rel, const std::vector<ArchiveInput>& inputs) const {
    ArchiveWriteOptions plain;
    plain.compress = false;
    plain.encipher = false;
    const std::vector<uint8_t> bytes = BuildArchive(inputs, plain);
    ASSERT_FALSE(bytes.empty());
    WriteFile(rel, std::string(bytes.begin(), bytes.end()));
  }

 private:
  std::optional<testsupport::QuietReports> quiet_;
};

// Exact names first, then names without regard to ASCII case; the first of equal names wins.
TEST_F(ArchiveBoundsTest, NamesAreFoundExactlyThenWithoutCase) {
  std::vector<ArchiveInput> inputs;
  for (const char* name : {"a.dat", "A.DAT", "b/C.txt", "a.dat", "B/c.txt", "\xE3\x81\x82.png"})
    inputs.push_back({name, {static_cast<uint8_t>(inputs.size())}});
  const std::vector<uint8_t> bytes = BuildArchive(inputs, {});
  ArchiveIndex index;
  ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
  struct Case {
    const char* name;
    int entry;
  };
  for (const Case& c : {Case{"a.dat", 0}, Case{"A.DAT", 1}, Case{"a.DAT", 0}, Case{"b/C.txt", 2},
                        Case{"B/c.txt", 4}, Case{"B/C.TXT", 2}, Case{"\xE3\x81\x82.png", 5}, Case{"\xE3\x81\x82.PNG", 5},
                        Case{"b", -1}, Case{"a.da", -1}, Case{"", -1}}) {
    EXPECT_EQ(index.Find(c.name), c.entry) << c.name;
  }
  ArchiveIndex none;
  ASSERT_EQ(ParseArchive(BuildArchive({}, {}), none), ArchiveIndexRead::kRead);
  EXPECT_EQ(none.Find("a.dat"), -1);
}

// An index is read in one pass into memory in proportion to it; an archive of one entry
// more than the bound is refused from its header, reported with the archive's name, and the
// writer does not make one. (bench/archive_bench.cpp times an archive at the bound.)
TEST_F(ArchiveBoundsTest, ArchivesOfManyEntriesAreBoundedOrRefused) {
  constexpr size_t kCount = 5000;
  std::vector<ArchiveInput> inputs(kCount);
  for (size_t i = 0; i < inputs.size(); ++i) inputs[i].name = EntryName(i);
  inputs.back().bytes = {1, 2, 3};
  WriteArchive("Data.fenx", inputs);
  std::vector<uint8_t> out;
  ASSERT_TRUE(ReadArchivedFile("Data/" + EntryName(kCount - 1), out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(ReadArchivedFile("Data/F/0000007.DAT", out));
  EXPECT_TRUE(out.empty());
  ArchiveIndex index;
  ASSERT_EQ(ReadArchiveIndexFromFile(Path("Data.fenx"), index), ArchiveIndexRead::kRead);
  EXPECT_LT(index.HeldBytes(), kCount * size_t{2 + 13 + 4 + 8 + 4 + 4 + 4} * 4);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;

  inputs.resize(kMaxArchiveEntries + 1);
  EXPECT_TRUE(BuildArchive(inputs, {}).empty());
  inputs.clear();
  const std::string small = RawArchive(12);  // the same layout within the bound reads
  ASSERT_EQ(ParseArchive(std::vector<uint8_t>(small.begin(), small.end()), index), ArchiveIndexRead::kRead);
  EXPECT_EQ(index.Find(EntryName(11)), 11);
  WriteFile("Big.fenx", RawArchive(kMaxArchiveEntries + 1));
  EXPECT_EQ(ReadArchiveIndexFromFile(Path("Big.fenx"), index), ArchiveIndexRead::kTooManyEntries);
  EXPECT_LT(index.HeldBytes(), 256u);
  EXPECT_FALSE(ReadArchivedFile("Big/" + EntryName(0), out));
  const std::string refusal =
      FormatMessageText(GetMessageText(L"■アーカイブが大きすぎるため読み込めません（上限 %s 項目、索引 %s バイト）"),
                        std::to_string(kMaxArchiveEntries).c_str(), std::to_string(kMaxArchiveIndexBytes).c_str());
  EXPECT_EQ(LastErrorText, refusal + "\nBig.fenx\n");
  // Refused once: the archive is not read or reported again.
  LastErrorText.clear();
  EXPECT_FALSE(ReadArchivedFile("Big/" + EntryName(1), out));
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// A damaged entry and a damaged archive say so, with the archive's name; a name the archive
// does not hold is no damage.
TEST_F(ArchiveBoundsTest, DamageIsReportedAsDamage) {
  std::vector<ArchiveInput> inputs = {{"a.dat", std::vector<uint8_t>(64, 7)}, {"b.dat", std::vector<uint8_t>(64, 8)}};
  std::vector<uint8_t> bytes = BuildArchive(inputs, {});
  ArchiveIndex index;
  ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
  bytes[index.entries[1].offset] ^= 1;
  WriteFile("Data/Picture.fenx", std::string(bytes.begin(), bytes.end()));

  std::vector<uint8_t> out;
  EXPECT_TRUE(ReadArchivedFile("Data/Picture/a.dat", out));
  EXPECT_FALSE(ReadArchivedFile("Data/Picture/none.dat", out));
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
  EXPECT_FALSE(ReadArchivedFile("Data/Picture/b.dat", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(LastErrorText,
            FormatMessageText(GetMessageText(L"■アーカイブの「%s」が破損しているため読み込めません"), "b.dat") +
                "\nData/Picture.fenx\n");

  bytes[24] ^= 1;  // the index's checksum
  WriteFile("Data/Sound.fenx", std::string(bytes.begin(), bytes.end()));
  LastErrorText.clear();
  EXPECT_FALSE(ReadArchivedFile("Data/Sound/a.dat", out));
  EXPECT_EQ(LastErrorText, std::string(GetMessageText(L"■アーカイブが破損しているため読み込めません")) +
                               "\nData/Sound.fenx\n");
  LastErrorText.clear();
  EXPECT_FALSE(ReadArchivedFile("Data/Sound/b.dat", out));
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// An archive of the inputs (stored, plain) whose index claims `size` bytes for each entry; the
// file is extended sparsely to hold them, so that only the claim is large.
std::vector<uint8_t> ArchiveClaimingSize(const std::vector<ArchiveInput>& inputs, uint32_t size, uint64_t& fileSize) {
  ArchiveWriteOptions plain;
  plain.compress = false;
  plain.encipher = false;
  std::vector<uint8_t> bytes = BuildArchive(inputs, plain);
  uint32_t indexSize = 0;
  std::memcpy(&indexSize, bytes.data() + 20, 4);
  fileSize = 0;
  for (size_t at = 32; at < 32 + indexSize;) {
    uint16_t n = 0;
    std::memcpy(&n, bytes.data() + at, 2);
    at += 2 + n + 4;
    uint64_t offset = 0;
    std::memcpy(&offset, bytes.data() + at, 8);
    fileSize = std::max(fileSize, offset + size);
    std::memcpy(bytes.data() + at + 8, &size, 4);   // stored
    std::memcpy(bytes.data() + at + 12, &size, 4);  // original
    at += 8 + 4 + 4 + 4;
  }
  const uint32_t sum = ArchiveChecksum(bytes.data() + 32, indexSize);
  std::memcpy(bytes.data() + 24, &sum, 4);
  return bytes;
}

// A reader that reports a missing file of its own says nothing more of a file it cannot read
// than the one report of what happened: a damaged archive entry, a damaged archive that could
// hold it, a loose file or an archive entry over the reader's size limit. A file that is
// nowhere still gets the reader's own report.
TEST_F(ArchiveBoundsTest, ReadersReportOnlyWhatHappened) {
  ArchiveWriteOptions plain;
  plain.compress = false;
  plain.encipher = false;
  const std::vector<ArchiveInput> inputs = {{"x.png", std::vector<uint8_t>(64, 7)},
                                            {"x.dat", std::vector<uint8_t>(64, 8)},
                                            {"x.project", std::vector<uint8_t>(64, 9)}};
  std::vector<uint8_t> bytes = BuildArchive(inputs, plain);
  ArchiveIndex index;
  ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
  for (const ArchiveEntry& e : index.entries) bytes[e.offset] ^= 1;
  WriteFile("Data/Damaged.fenx", std::string(bytes.begin(), bytes.end()));
  bytes[24] ^= 1;  // the index's checksum
  WriteFile("Data/Refused.fenx", std::string(bytes.begin(), bytes.end()));
  // Over every reader's limit (the database's is the largest), yet nothing is written.
  const uint64_t overAll = ReadLimitOf(ReadKind::kDatabase).maxBytes + 1;
  for (const char* loose : {"Data/Loose/x.png", "Data/Loose/x.dat"}) {
    WriteFile(loose, "");
    ASSERT_EQ(::truncate(Path(loose).c_str(), static_cast<off_t>(overAll)), 0);
  }
  uint64_t bigSize = 0;
  const std::vector<uint8_t> big = ArchiveClaimingSize(inputs, static_cast<uint32_t>(overAll), bigSize);
  WriteFile("Data/Big.fenx", std::string(big.begin(), big.end()));
  ASSERT_EQ(::truncate(Path("Data/Big.fenx").c_str(), static_cast<off_t>(bigSize)), 0);
  SetArchiveLookup(&ReadArchivedFileResult);

  struct Reader {
    const char* name;
    ReadKind kind;
    const char* entry;  // the entry it reads first
    void (*read)(const std::string& name);  // reads "Data/<name>.<extension>"
  };
  const Reader readers[] = {
      {"image cache", ReadKind::kImage, "x.png", [](const std::string& name) { LoadGraphic(1, 1, name + ".png", 0); }},
      {"divided image", ReadKind::kImage, "x.png",
       [](const std::string& name) { LoadDivGraphic(1, 1, nullptr, false, name + ".png"); }},
      {"image size", ReadKind::kImage, "x.png", [](const std::string& name) { GetImageFileSize(name + ".png"); }},
      {"table file", ReadKind::kTable, "x.png",
       [](const std::string& name) {
         std::vector<uint8_t> read;
         ReadTableFile(name, "Data/" + name + ".png", read);
       }},
      {"database files", ReadKind::kDatabase, "x.dat",
       [](const std::string& name) {
         Database db;
         LoadDatabaseFiles(db, name, "");
       }},
  };
  const auto tooLarge = [](ReadKind kind) {
    return FormatMessageText(GetMessageText(L"■ファイルが大きすぎるため読み込めません（上限 %s バイト）"),
                             std::to_string(ReadLimitOf(kind).maxBytes).c_str());
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    struct Case {
      const char* name;
      std::string report;  // the one report made
    };
    const Case cases[] = {
        {"Damaged/x", FormatMessageText(GetMessageText(L"■アーカイブの「%s」が破損しているため読み込めません"), r.entry)},
        {"Refused/x", GetMessageText(L"■アーカイブが破損しているため読み込めません")},
        {"Loose/x", tooLarge(r.kind)},
        {"Big/x", tooLarge(r.kind)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ClearImageFileCacheForTest();
      ClearArchiveCache();
      std::vector<CapturedReport> reports;
      CaptureReportsOfThisThread(&reports);
      r.read(c.name);
      CaptureReportsOfThisThread(nullptr);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].message, c.report);
    }

    std::vector<CapturedReport> reports;
    CaptureReportsOfThisThread(&reports);
    r.read("Damaged/none");
    CaptureReportsOfThisThread(nullptr);
    ASSERT_FALSE(reports.empty());
    for (const CapturedReport& report : reports) {
      for (const Case& c : cases) EXPECT_NE(report.message, c.report);
    }
  }
  SetArchiveLookup(nullptr);
}

}  // namespace
