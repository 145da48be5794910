#include <gtest/gtest.h>

#include <optional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/read_limits.h"
#include "foundation_fixture.h"
#include "support/quiet_reports.h"

namespace {

class ReadLimitsTest : public GameFolderTest {
 protected:
  // Reports reach LastErrorText whatever window an earlier test left up: no gate, no box,
  // no key wait.
  void SetUp() override {
    GameFolderTest::SetUp();
    quiet_.emplace();
  }
  void TearDown() override {
    quiet_.reset();
    GameFolderTest::TearDown();
  }
  // A file of the given size that holds no data blocks.
  void Sparse(const std::string& rel, uint64_t size) const {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    const int fd = ::open(Path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
  }

 private:
  std::optional<testsupport::QuietReports> quiet_;
};

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ReadLimitTable, EveryKindHasOneRowInOrder) {
  const std::vector<ReadLimitRow>& rows = ReadLimitTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(rows[i].kind), i) << rows[i].name;
    EXPECT_EQ(&ReadLimitOf(rows[i].kind), &rows[i]);
    EXPECT_GT(rows[i].maxBytes, 0u);
  }
  EXPECT_EQ(rows.back().kind, ReadKind::kGameFile);
}

// Each kind refuses a sparse file one byte past its limit at once, without its bytes.
TEST_F(ReadLimitsTest, ASparseFilePastEachLimitIsRefusedUnread) {
  const long before = PeakKiB();
  for (const ReadLimitRow& row : ReadLimitTable()) {
    SCOPED_TRACE(row.name);
    Sparse("big.bin", row.maxBytes + 1);
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(ReadBoundedFile(Path("big.bin"), row.kind, out), BoundedReadResult::kTooLarge);
    EXPECT_EQ(out.size(), 3u);  // untouched
    Sparse("small.bin", 5);
    EXPECT_EQ(ReadBoundedFile(Path("small.bin"), row.kind, out), BoundedReadResult::kRead);
    EXPECT_EQ(out, std::vector<uint8_t>(5, 0));
  }
  EXPECT_LT(PeakKiB() - before, 8 * 1024) << "a refused file was read";
}

// A file is read whole into a buffer of its size, whatever its size against the reads'
// pieces; a file that holds more than its size said (as the process files do, which say 0)
// is read on within the limit and refused past it.
TEST_F(ReadLimitsTest, AFileIsReadWholeIntoABufferOfItsSize) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{65536},
                            size_t{65537}, size_t{200003}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    WriteFile("sized.bin", std::string(bytes.begin(), bytes.end()));
    std::vector<uint8_t> out{9};
    ASSERT_EQ(ReadBoundedFile(Path("sized.bin"), ReadKind::kGameFile, out), BoundedReadResult::kRead);
    EXPECT_TRUE(out == bytes);
    EXPECT_EQ(out.capacity(), size) << "the buffer grew past the file";
  }
  const std::string grown = "/proc/self/cmdline";  // says 0 bytes, holds the command line
  std::ifstream in(grown, std::ios::binary);
  const std::vector<uint8_t> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(expected.size(), 3u);
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadBoundedFile(grown, ReadKind::kGameFile, out), BoundedReadResult::kRead);
  EXPECT_TRUE(out == expected);
  EXPECT_EQ(ReadBoundedFile(grown, expected.size(), out), BoundedReadResult::kRead);
  EXPECT_TRUE(out == expected);
  EXPECT_EQ(ReadBoundedFile(grown, expected.size() - 1, out), BoundedReadResult::kTooLarge);
  EXPECT_EQ(ReadBoundedFile(grown, 3, out), BoundedReadResult::kTooLarge);
}

TEST_F(ReadLimitsTest, OnlyRegularFilesAreRead) {
  WriteFile("real.txt", "abc");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_directories(Path("folder"));
  std::filesystem::create_symlink(Path("real.txt"), Path("link"));
  std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
  struct Case {
    std::string path;
    LinkRule links;
    BoundedReadResult expected;
  };
  const Case cases[] = {
      {Path("real.txt"), LinkRule::kRefuse, BoundedReadResult::kRead},
      {Path("fifo"), LinkRule::kFollow, BoundedReadResult::kNotRegular},  // never blocks
      {Path("folder"), LinkRule::kFollow, BoundedReadResult::kNotRegular},
      {"/dev/zero", LinkRule::kFollow, BoundedReadResult::kNotRegular},
      {Path("link"), LinkRule::kFollow, BoundedReadResult::kRead},
      {Path("link"), LinkRule::kRefuse, BoundedReadResult::kNotRegular},
      {Path("dangling"), LinkRule::kFollow, BoundedReadResult::kMissing},
      {Path("missing"), LinkRule::kFollow, BoundedReadResult::kMissing},
      {Path("real.txt/under"), LinkRule::kFollow, BoundedReadResult::kMissing},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(ReadBoundedFile(c.path, ReadKind::kGameFile, out, c.links), c.expected) << c.path;
  }
}

// The game-file reader (folder, case rules, archives) holds each kind's limit and reports
// the file as too large.
TEST_F(ReadLimitsTest, GameFilesPastTheirKindsLimitAreReportedTooLarge) {
  const ReadKind kinds[] = {ReadKind::kDatabase, ReadKind::kImage, ReadKind::kSound, ReadKind::kMovie,
                            ReadKind::kFont,     ReadKind::kTable, ReadKind::kBasicData, ReadKind::kGameFile};
  for (ReadKind kind : kinds) {
    const ReadLimitRow& row = ReadLimitOf(kind);
    SCOPED_TRACE(row.name);
    Sparse("Data/Big/File.dat", row.maxBytes + 1);
    LastErrorText.clear();
    std::vector<uint8_t> out;
    EXPECT_FALSE(ReadGameFile("data/big/file.dat", out, kind));
    EXPECT_NE(LastErrorText.find(std::to_string(row.maxBytes)), std::string::npos) << LastErrorText;
    EXPECT_NE(LastErrorText.find("data/big/file.dat"), std::string::npos) << LastErrorText;  // the name asked for
  }
  // An image opened through the open routine holds the images' limit.
  Sparse("Data/Big/Pic.png", ReadLimitOf(ReadKind::kImage).maxBytes + 1);
  EXPECT_EQ(OpenGameFile(10, 0, "Data/Big/Pic.png"), -1);
  EXPECT_FALSE(LoadGraphic(1, 1, "Big/Pic.png", 0));
}

}  // namespace
