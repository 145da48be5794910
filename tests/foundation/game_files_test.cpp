/*
 * Tests game-file access against a temporary game folder. They cover names matched without regard
 * to case and with either slash, refusal of names that leave the folder, falling back to an
 * archive lookup, the capped read of regular files, and the image loader with its cache and error
 * reports. The image tests run on the headless-window fixture, so a loaded cell can be drawn and
 * one screen pixel read back. Each expected failure is preceded by a scripted decide tap for the
 * key wait that follows, and its report is checked through LastErrorText or Game_ErrorLog.txt.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "foundation_fixture.h"
#include "messages/message_table.h"

namespace {

class GameFilesTest : public GameFolderTest {};

// A name with any case, backslashes or the GameFolder prefix reaches the same file, and
// ResolveGameFilePath returns the spelling found on disk.
TEST_F(GameFilesTest, NamesAreMatchedWithoutRegardToCase) {
  WriteFile("Data/Picture/A.PNG", "png bytes");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadGameFile("data/picture/a.png", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "png bytes");
  ASSERT_TRUE(ReadGameFile("Data\\Picture\\A.PNG", bytes));
  ASSERT_TRUE(ReadGameFile(GameFolder + "DATA\\picture/a.Png", bytes));
  EXPECT_EQ(ResolveGameFilePath("data/picture/a.png"), GameFolder + "Data/Picture/A.PNG");
  // A file added after a listing was cached is still found.
  WriteFile("Data/Picture/B.png", "b");
  ASSERT_TRUE(ReadGameFile("data/picture/b.PNG", bytes));
  EXPECT_FALSE(ReadGameFile("data/picture/c.png", bytes));
}

// This is the reverse case: the file on disk is lower case and is asked for in upper case with
// backslashes.
TEST_F(GameFilesTest, AGameNameFindsALowerCaseFile) {
  WriteFile("data/picture/a.png", "lower");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadGameFile("Data\\Picture\\A.PNG", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower");
  EXPECT_EQ(ResolveGameFilePath("Data\\Picture\\A.PNG"), GameFolder + "data/picture/a.png");
}

// "Data/../x.txt" stays inside the folder and is read. Leaving it is refused even when the name
// climbs back in through the folder's own name to the same file.
TEST_F(GameFilesTest, NamesLeavingTheGameFolderAreNotOpened) {
  WriteFile("x.txt", "inside");
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadGameFile("Data/../x.txt", bytes));
  EXPECT_FALSE(ReadGameFile("Data/../../x.txt", bytes));
  EXPECT_FALSE(ReadGameFile("Data/../../" + std::filesystem::path(root_).filename().string() + "/x.txt", bytes));
  EXPECT_EQ(OpenGameFile(0, 0, "../" + std::filesystem::path(root_).filename().string() + "/x.txt"), 0);
}

// Every path the lookup is asked for is recorded, so the test can show it is consulted only for
// names the folder lacks. Only Game.dat is known to the fake archive, as three bytes.
std::vector<std::string> archiveAsked;
BoundedReadResult FakeArchive(const std::string& path, uint64_t, std::vector<uint8_t>& out) {
  archiveAsked.push_back(path);
  if (path != "Data/BasicData/Game.dat") return BoundedReadResult::kMissing;
  out = {'a', 'r', 'c'};
  return BoundedReadResult::kRead;
}

// The backslash name reaches the archive with forward slashes, and p.png never reaches it. A
// handle opened on the archive file reports its size of 3. For a missing file the result depends
// on the first argument: 0 with 0, -1 with 10.
TEST_F(GameFilesTest, FilesMissingFromTheFolderComeFromTheArchive) {
  archiveAsked.clear();
  SetArchiveLookup(FakeArchive);
  WriteFile("Data/Picture/p.png", "folder");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadGameFile("Data\\BasicData\\Game.dat", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "arc");
  ASSERT_TRUE(ReadGameFile("Data/Picture/p.png", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "folder");
  EXPECT_EQ(archiveAsked, std::vector<std::string>{"Data/BasicData/Game.dat"});
  int handle = OpenGameFile(0, 0, "Data/BasicData/Game.dat");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(DxGetFileSize(handle), 3);
  DxCloseHandle(handle);
  EXPECT_EQ(OpenGameFile(0, 0, "Data/none.dat"), 0);
  EXPECT_EQ(OpenGameFile(10, 0, "Data/none.png"), -1);
}

// A cap equal to the file's size is allowed, including 0 for an empty file, while one byte less
// refuses. Folders, fifos and missing paths are refused too, and out starts as {9} to detect any
// write.
TEST_F(GameFilesTest, OnlyWholeRegularFilesWithinTheCapAreRead) {
  WriteFile("five.bin", "12345");
  WriteFile("empty.bin", "");
  std::filesystem::create_directories(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);  // opening it would block
  const struct {
    const char* name;
    uint64_t cap;
    bool read;
    size_t size;
  } cases[] = {
      {"five.bin", 5, true, 5}, {"empty.bin", 0, true, 0}, {"five.bin", 4, false, 0},
      {"folder", 1 << 20, false, 0}, {"pipe", 1 << 20, false, 0}, {"missing", 1 << 20, false, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out = {9};
    EXPECT_EQ(ReadRegularFile(Path(c.name), c.cap, out), c.read) << c.name << " cap " << c.cap;
    EXPECT_EQ(out.size(), c.read ? c.size : 1u) << c.name;  // untouched when refused
  }
}

// The red value steps by 80 per column and the green value by 60 per row, so the cell at column 2,
// row 1 is red 160, green 60.
class ImageLoaderTest : public KitGameFolderTest {
 protected:
  // Cells of 32 x 48 in a 96 x 192 image, each cell in its own colour.
  static uint32_t CellColour(int x, int y) { return (static_cast<uint32_t>(x / 32 * 80) << 16) | ((y / 48 * 60) << 8); }
};

// In cell mode a 96 x 192 image gives 3 x 4 cells, plus one handle ahead of them, for 13 in all.
// The entry sits at index 1 behind the placeholder. Removing the file and loading again still
// succeeds with no error, because the cached entry is used.
TEST_F(ImageLoaderTest, CellModeCutsCellsAndCachesTheImage) {
  ASSERT_TRUE(WritePng(Path("Data/Chara/walk.png"), 96, 192, CellColour));
  ASSERT_TRUE(LoadGraphic(32, 48, "Chara/walk.png", 1));
  ASSERT_EQ(ImageCache.index.count("Chara/walk.png"), 1u);
  const ImageCacheEntry& e = ImageCache.entries[ImageCache.index["Chara/walk.png"]];
  EXPECT_EQ(ImageCache.index["Chara/walk.png"], 1);
  EXPECT_EQ(ImageCache.entries[0].handles, std::vector<int>{0});  // the placeholder
  EXPECT_EQ(e.columns, 3);
  EXPECT_EQ(e.rows, 4);
  ASSERT_EQ(e.handles.size(), 13u);
  int w = 0, h = 0;
  DxGetImageSize(e.handles[6], &w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 48);
  // Element 1 + 1 * 3 + 2 is the cell at (64, 48).
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxClearDrawScreen();
  DxDrawImage(0, 0, e.handles[6], 0);
  int r = 0, g = 0, b = 0;
  ASSERT_TRUE(ScreenPixel(Path("shot.png"), 5, 5, &r, &g, &b));
  EXPECT_EQ(r, 160);
  EXPECT_EQ(g, 60);
  // Cached: the file is not read again.
  std::filesystem::remove(Path("Data/Chara/walk.png"));
  EXPECT_TRUE(LoadGraphic(32, 48, "Chara/walk.png", 1));
  EXPECT_TRUE(LastErrorText.empty());
}

// In count mode with 1 x 1 there are two handles, and handle 1 holds the whole 10 x 6 image.
// ClearImageCache empties both tables and releases the images, and clearing an empty cache still
// succeeds.
TEST_F(ImageLoaderTest, CountModeOneByOneAndClearing) {
  const int before = DxGetImageCount();
  ASSERT_TRUE(WritePng(Path("Data/p.png"), 10, 6, [](int, int) { return 0x112233u; }));
  ASSERT_TRUE(LoadGraphic(1, 1, "p.png", 0));
  const ImageCacheEntry& e = ImageCache.entries[ImageCache.index["p.png"]];
  ASSERT_EQ(e.handles.size(), 2u);
  int w = 0, h = 0;
  DxGetImageSize(e.handles[1], &w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 6);
  EXPECT_TRUE(ClearImageCache());
  EXPECT_TRUE(ImageCache.index.empty());
  EXPECT_TRUE(ImageCache.entries.empty());
  EXPECT_EQ(DxGetImageCount(), before);
  EXPECT_TRUE(ClearImageCache());
}

// A 20 x 20 image cannot hold a 32 x 48 cell, nor 40 cells across, so both are reported and
// nothing is cached. LoadDivGraphic returns -1 and leaves the list as given.
TEST_F(ImageLoaderTest, ImageSmallerThanACellIsReportedNotDivided) {
  ASSERT_TRUE(WritePng(Path("Data/small.png"), 20, 20, [](int, int) { return 0xFFFFFFu; }));
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(32, 48, "small.png", 1));
  EXPECT_FALSE(LastErrorText.empty());
  EXPECT_EQ(ImageCache.index.count("small.png"), 0u);
  // More cells than pixels in count mode as well.
  LastErrorText.clear();
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(40, 1, "small.png", 0));
  EXPECT_FALSE(LastErrorText.empty());
  std::vector<int> cells{7};
  ScriptDecideTap();
  EXPECT_EQ(LoadDivGraphic(40, 1, &cells, false, "small.png"), -1);
  EXPECT_EQ(cells, std::vector<int>{7});
}

// Each failure writes one separator to the error log, three in all here. A file that is read whole
// but not decodable gets the damaged-image message, and a movie name gets its own message. A
// single "../" is relative to Data, so it reaches the game folder's root.
TEST_F(ImageLoaderTest, FailuresAreReportedAndLeaveNoEntry) {
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(1, 1, "../../x.png", 0));
  EXPECT_EQ(LastErrorText.rfind(GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"), 0), 0u);

  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(1, 1, "a.png", 0));
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(1, 1, "a.png", 0));
  std::string log = ReadFile("Game_ErrorLog.txt");
  size_t separators = 0;
  for (size_t p = log.find("--------------------"); p != std::string::npos; p = log.find("--------------------", p + 1))
    ++separators;
  EXPECT_EQ(separators, 3u);  // the parent-folder report and one per missing load
  EXPECT_TRUE(ImageCache.index.empty());

  WriteFile("Data/bad.png", "not an image");
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(1, 1, "bad.png", 0));
  // Read whole but not decodable: a damaged image, not a file that could not be accessed.
  EXPECT_EQ(LastErrorText.rfind(FormatMessageText(GetMessageText(L"■画像ファイル「%s」が壊れているか、読み込めない形式です"), "bad.png"), 0),
            0u)
      << LastErrorText;
  WriteFile("Data/clip.ogv", "not decodable");
  ScriptDecideTap();
  EXPECT_FALSE(LoadGraphic(1, 1, "clip.ogv", 0));
  EXPECT_EQ(LastErrorText.rfind(GetMessageText(L"■LoadGraphic error:動画ファイルは読み込めません"), 0), 0u);

  // One step up from the data folder names a file of the game folder.
  ASSERT_TRUE(WritePng(Path("up.png"), 4, 4, [](int, int) { return 0u; }));
  EXPECT_TRUE(LoadGraphic(1, 1, "../up.png", 0));
}

// LoadDivGraphic(2, 2) fills 5 handles, the whole image first and then 4 cells. When quiet, a
// missing file gives -1 with no report, but the names outside the folder, Windows-absolute names
// and rooted names below are reported even when quiet.
TEST_F(ImageLoaderTest, LoadDivGraphic) {
  ASSERT_TRUE(WritePng(Path("Data/d.png"), 8, 4, [](int, int) { return 0u; }));
  std::vector<int> cells{42};
  int whole = LoadDivGraphic(1, 1, &cells, false, "d.png");
  ASSERT_NE(whole, -1);
  EXPECT_EQ(cells, std::vector<int>{42});  // one by one leaves the list alone
  DxCloseHandle(whole);
  whole = LoadDivGraphic(2, 2, &cells, false, "d.png");
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], whole);
  for (int h : cells) DxCloseHandle(h);

  LastErrorText.clear();
  EXPECT_EQ(LoadDivGraphic(1, 1, nullptr, true, "missing.png"), -1);
  EXPECT_TRUE(LastErrorText.empty());
  // Not quiet: the report names the file and the split, in either language.
  const int language = SystemLanguage;
  for (const int lang : {1, 0}) {
    SystemLanguage = lang;
    ScriptDecideTap();
    EXPECT_EQ(LoadDivGraphic(3, 2, nullptr, false, "missing.png"), -1);
    EXPECT_EQ(LastErrorText.rfind(FormatMessageText(GetMessageText(L"■ファイル %s (分割 %d,%d)が見つかりません\n"),
                                                    "Data/missing.png", 3, 2),
                                  0),
              0u)
        << LastErrorText;
    EXPECT_NE(LastErrorText.find("missing.png"), std::string::npos);
    EXPECT_NE(LastErrorText.find("3,2"), std::string::npos);
  }
  SystemLanguage = language;
  // Names outside the game folder or absolute ones are refused, quiet or not.
  WriteFile("../spine_outside.png", "x");
  ScriptDecideTap();
  EXPECT_EQ(LoadDivGraphic(1, 1, nullptr, true, "../../spine_outside.png"), -1);
  EXPECT_FALSE(LastErrorText.empty());
  ScriptDecideTap();
  EXPECT_EQ(LoadDivGraphic(1, 1, nullptr, true, "C:\\x.png"), -1);
  ScriptDecideTap();
  EXPECT_EQ(LoadDivGraphic(1, 1, nullptr, true, "/etc/hostname"), -1);
  std::filesystem::remove(Path("../spine_outside.png"));
}

}  // namespace
