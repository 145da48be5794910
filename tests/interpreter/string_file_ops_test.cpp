// The string command's file operations in the test's own game folder: reads, writes,
// listings, Base64, and the names every one of them refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "script_fixture.h"

namespace {

// Operation codes for the file operations. The path is the string argument, and the fifth value
// picks the encoding.
constexpr int32_t kTarget = 3000001;
constexpr int32_t kRead = 0x500;
constexpr int32_t kWrite = 0x600;
constexpr int32_t kList = 0x700;
constexpr int32_t kBase64 = 0xE00;

class StringFileOpsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterStringCommands();
    GameDataVersion = 360;
    DataTextIsUtf8 = 1;
    // TestPlayFlag is on for every test here and is turned off in TearDown.
    TestPlayFlag = 1;
  }
  void TearDown() override {
    TestPlayFlag = 0;
    ScriptTest::TearDown();
  }
  void Op(int32_t op, const std::string& path, int32_t encoding = 0) {
    testsupport::Commands c;
    c.Add({122, kTarget, op, 0, encoding}, 0, {path});
    RunGeneral(c.List());
  }
  // A missing file reads as an empty string.
  static std::string Bytes(const std::string& relative) {
    std::ifstream in(GameFolder + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Parent folders are created first, so nested paths can be seeded. This static Put hides
  // ScriptTest's Put overloads inside this fixture.
  static void Put(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(GameFolder + relative).parent_path());
    std::ofstream(GameFolder + relative, std::ios::binary) << bytes;
  }
};

struct ReadCase {
  const char* name;
  const char* bytes;
  size_t size;
  int32_t encoding;
  const char* text;
};

TEST_F(StringFileOpsTest, ReadsTextFiles) {
  // Encoding 0 stops at the first zero byte and drops a UTF-8 byte-order mark; encoding 1 keeps
  // the bytes as they are.
  const ReadCase cases[] = {
      {"up to a zero byte", "abc\0def", 7, 0, "abc"},
      {"byte-order mark removed", "\xEF\xBB\xBFhi", 5, 0, "hi"},
      {"plain", "a\nb", 3, 1, "a\nb"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put("in.txt", std::string(c.bytes, c.size));
    Op(kRead, "in.txt", c.encoding);
    EXPECT_EQ(Text(kTarget), c.text);
  }
  Op(kRead, "missing.txt");
  // A missing file stores "<NoFile>" rather than an error.
  EXPECT_EQ(Text(kTarget), "<NoFile>");
  Put("b.bin", "abc");
  Op(kBase64, "b.bin");
  EXPECT_EQ(Text(kTarget), "YWJj");
}

TEST_F(StringFileOpsTest, FileAbove64MiBIsReportedNotRead) {
  Put("big.bin", "");
  // 64 << 20 is 67108864 bytes. One byte over is enough to be refused, and the size check happens
  // before any read, so the target stays "untouched".
  std::filesystem::resize_file(GameFolder + "big.bin", (uint64_t{64} << 20) + 1);  // sparse
  for (int32_t op : {kRead, kBase64}) {
    PutText(kTarget, "untouched");
    LastErrorText.clear();
    Op(op, "big.bin");
    EXPECT_EQ(Text(kTarget), "untouched");
    EXPECT_FALSE(LastErrorText.empty());
  }
}

TEST_F(StringFileOpsTest, WritesWithCrLfAndMark) {
  PutText(kTarget, "a\nb\r\nc");
  Op(kWrite, "Save/diary.txt");
  // Lone "\n" becomes "\r\n", and an existing "\r\n" is not doubled.
  EXPECT_EQ(Bytes("Save/diary.txt"), "a\r\nb\r\nc");
  EXPECT_EQ(Text(kTarget), "a\nb\r\nc");  // the target keeps its text
  Op(kWrite, "Save/diary.txt", 1);
  // Encoding 1 writes a UTF-8 byte-order mark before the text.
  EXPECT_EQ(Bytes("Save/diary.txt"), "\xEF\xBB\xBF" "a\r\nb\r\nc");
  // Missing parent folders, here Data/Other, are created for the write.
  Op(kWrite, "Data/Other/X.dat");
  EXPECT_TRUE(std::filesystem::exists(GameFolder + "Data/Other/X.dat"));
}

TEST_F(StringFileOpsTest, FailedWriteKeepsTheOldFile) {
  // A name so long that no temporary file fits beside it: the write fails.
  const std::string keep = "Save/" + std::string(250, 'k');
  Put(keep, "old");
  PutText(kTarget, "new");
  LastErrorText.clear();
  Op(kWrite, keep);
  EXPECT_EQ(Bytes(keep), "old");
  EXPECT_FALSE(LastErrorText.empty());
}

TEST_F(StringFileOpsTest, EveryOperationRefusesNamesOutsideTheGame) {
  Put("inside.txt", "in");
  // An "x" that is already there (another program's) is not the refused writes' doing.
  const std::filesystem::path outside = std::filesystem::path(GameFolder).parent_path().parent_path() / "x";
  const bool outsideThere = std::filesystem::exists(outside);
  // Absolute paths, climbs with either separator, drive letters and a climb that ends back in the
  // folder are all refused.
  const char* refused[] = {"/etc/passwd", "a/../../x", "..\\..\\x", "C:\\x", "../inside.txt"};
  for (const char* name : refused) {
    for (int32_t op : {kRead, kBase64, kWrite}) {
      SCOPED_TRACE(std::string(name) + " op " + std::to_string(op));
      PutText(kTarget, "untouched");
      LastErrorText.clear();
      Op(op, name);
      EXPECT_EQ(Text(kTarget), "untouched");
      EXPECT_FALSE(LastErrorText.empty());
    }
    SCOPED_TRACE(name);
    PutText(kTarget, "untouched");
    Op(kList, name);
    // Listing a refused name stores "<<ERROR>>" instead of leaving the target alone.
    EXPECT_EQ(Text(kTarget), "<<ERROR>>");
  }
  // Writes under Data/BasicData are refused in any letter case and with either separator, so no
  // data folder is ever created.
  const char* basicData[] = {"data/basicdata/X.DAT", "Data/BasicData/x.project", "Data\\BASICDATA\\a.dat"};
  for (const char* name : basicData) {
    SCOPED_TRACE(name);
    PutText(kTarget, "x");
    Op(kWrite, name);
    EXPECT_FALSE(std::filesystem::exists(GameFolder + "data"));
    EXPECT_FALSE(std::filesystem::exists(GameFolder + "Data"));
  }
  EXPECT_EQ(std::filesystem::exists(outside), outsideThere);
}

TEST_F(StringFileOpsTest, ListsFolders) {
  Put("Folder/a.txt", "1");
  Put("Folder/b.txt", "2");
  std::filesystem::create_directories(GameFolder + "Folder/sub");
  std::filesystem::create_directories(GameFolder + "Empty");
  const auto before = std::filesystem::current_path();
  Op(kList, "Folder");
  // Files and subfolders are both listed, one name per line.
  EXPECT_EQ(Text(kTarget), "a.txt\nb.txt\nsub");
  // Listing must not change the process's working directory.
  EXPECT_EQ(std::filesystem::current_path(), before);
  Op(kList, "Empty");
  EXPECT_EQ(Text(kTarget), "");
  Op(kList, "Missing");
  EXPECT_EQ(Text(kTarget), "<<ERROR>>");
}

}  // namespace
