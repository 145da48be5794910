// The icon list read from a game folder, and icons and images inside a text.
#include <fstream>
#include "foundation/archive.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/system_slots.h"
#include "text/font_settings.h"
#include "text/game_fonts.h"
#include "text/icon_list.h"
#include "text/text_renderer.h"
#include "text_fixture.h"

namespace {

// Each test gets an empty scratch game folder with Data/Icon and a message font size of 24, and
// its icon handles and folder are released afterwards.
class IconsTest : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("icons");
    GameFolder = folder_.string() + "/";
    DataFolderPath = "Data/";
    std::filesystem::create_directories(folder_ / "Data" / "Icon");
    // Listings are cached, so every later file write clears the cache again.
    ClearFolderListingCache();
    IconFolderPath = "Icon/";
    LiveScreenSound.messageFontSize = 24;
  }
  void TearDown() override {
    // Only positive entries are handles; 0 marks a number with no icon.
    for (int32_t h : IconList.IconHandles)
      if (h > 0) DxCloseHandle(h);
    IconList = IconListStore{};
    testsupport::RemoveScratchFolder(folder_);
    TextKitTest::TearDown();
  }
  // A w x h PNG at Data/<name>, each of its cols x rows cells filled with a colour of its own.
  void Png(const std::string& name, int w, int h, int cols = 1, int rows = 1) {
    int soft = DxCreateSoftImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Cells are numbered row by row, so in a 40 x 20 image of 4 x 2 cells, pixel (15, 12) is
        // in cell 1 * 4 + 1 = 5. w and h must be at least cols and rows, or the division is by
        // zero.
        const int cell = (y / (h / rows)) * cols + x / (w / cols);
        // Red is 30 * cell, which the image tests read back to tell the cells apart.
        DxSetSoftImagePixel(soft, x, y, 30 * cell, 255 - 30 * cell, 100, 255);
      }
    std::filesystem::create_directories((folder_ / "Data" / name).parent_path());
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
    ClearFolderListingCache();
  }
  void Write(const std::string& name, const std::string& text) {
    // The file is written in binary so that "\r\n" line ends reach it unchanged.
    std::ofstream((folder_ / "Data" / name).string(), std::ios::binary) << text;
    ClearFolderListingCache();
  }
  std::filesystem::path folder_;
};

// Numbers outside the list give 0, negative ones included through the size_t cast.
int Icon(int n) { return size_t(n) < IconList.IconHandles.size() ? IconList.IconHandles[size_t(n)] : 0; }

TEST_F(IconsTest, FolderNamesGiveNumbers) {
  Png("Icon/icon007.png", 8, 8);
  // icon007 and icon0007 both give 7. With test play on and a warning pending, this duplicate is
  // reported under both names.
  Png("Icon/icon0007.png", 8, 8);
  Png("Icon/icon1000.png", 8, 6);
  Png("Icon/icon01a.png", 8, 8);
  TestPlayFlag = 1;
  IconWarningPending = 1;
  LastErrorText.clear();
  LoadIconList();
  EXPECT_GT(Icon(7), 0);
  EXPECT_GT(Icon(1), 0);  // "01a": the digits as far as they go
  EXPECT_GT(Icon(1000), 0);
  EXPECT_EQ(IconList.IconHeights[1000], 6);
  // The width list holds 10000 entries whatever icons exist.
  EXPECT_EQ(IconList.IconWidths.size(), 10000u);
  EXPECT_NE(LastErrorText.find("icon0007.png"), std::string::npos);
  EXPECT_NE(LastErrorText.find(" icon007.png "), std::string::npos);
  // Reported once per run.
  LastErrorText.clear();
  LoadIconList();
  EXPECT_TRUE(LastErrorText.empty());
  EXPECT_EQ(IconWarningPending, 0);
}

TEST_F(IconsTest, ListFileReplacesTheScanAndClosesReplacedIcons) {
  Png("Icon/icon003.png", 8, 8);
  Png("Icon/icon1200.png", 8, 8);
  Png("Icon/icon005.png", 8, 8);
  // The list file names the icons to load. icon005 is in the folder but not listed, the repeated
  // icon003 is loaded once, and "ab" adds no image.
  Write("Icon/EncodedIconList.xxxxx", "icon003.png\r\nicon1200.png\r\nicon003.png\r\nab\r\n");
  const int before = DxGetImageCount();
  LoadIconList();
  EXPECT_GT(Icon(3), 0);
  EXPECT_GT(Icon(1200), 0);
  EXPECT_EQ(Icon(5), 0);
  // icon003.png twice: one image stays loaded for it.
  EXPECT_EQ(DxGetImageCount(), before + 2);
  // Loading again closes the previous list.
  LoadIconList();
  EXPECT_EQ(DxGetImageCount(), before + 2);
}

TEST_F(IconsTest, IconSizeAndAdvance) {
  Png("Icon/icon003.png", 20, 30);
  LoadIconList();
  struct Case {
    std::string text;
    int penX, lineHeight;
  } cases[] = {
      {enc::Icon(3), 20, 30},
      {enc::IconSize(50) + enc::Icon(3), 10, 15},  // half size
      {enc::Icon(4), 0, 0},                        // no such icon: nothing, the pen stays
  };
  for (const Case& c : cases) {
    TextRenderer r;
    r.SourceText = c.text;
    // The first Draw call already lays the text out, so PenX holds the icon's advance: its width,
    // scaled by IconSize.
    r.Draw(1, 1, false, 0);
    EXPECT_EQ(r.PenX, c.penX) << c.penX;
    if (c.lineHeight) {
      int w = 0, h = 0;
      r.MeasureLines(w, h);
      EXPECT_EQ(h, c.lineHeight);
    }
  }
}

TEST_F(IconsTest, ImageOptionsPickTheCell) {
  Png("Picture/grid.png", 40, 20, 4, 2);  // eight 10 x 10 cells
  struct Case {
    std::string option;
    int frameCount;
    int cell;
  } cases[] = {
      {"<DIV/X4/Y2/9>", 0, 7},    // cell 9 of 8: the last
      {"<DIV/X4/Y2/1>", 0, 0},
      {"<ANIME/X4/Y2/10>", 0, 0},
      {"<ANIME/X4/Y2/10>", 10, 1},
      {"<ANIME/X4/Y2/10>", 75, 7},
      {"<ANIME/X4/Y2/10>", 80, 0},  // wraps after eight cells
      {"<CUT/X10-20/Y10-20>", 0, 5},
  };
  for (const Case& c : cases) {
    // Slot 28 is the frame count that ANIME reads, and the cases fit frame / 10 mod 8 cells, so 75
    // gives 7 and 80 gives 8 % 8 = 0. DIV counts cells from 1 and clamps past the last one; CUT
    // X10-20/Y10-20 is row 1, column 1, cell 5.
    LiveSystemSlots.value[28] = c.frameCount;
    TextRenderer r;
    r.SourceText = enc::Image() + c.option + "Picture/grid.png]";
    r.Instant = 1;
    DxClearDrawScreen();
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    // Each option draws one 10 x 10 cell, so the pen moves 10, and pixel (5, 5) falls inside the
    // drawn cell.
    EXPECT_EQ(r.PenX, 10) << c.option;
    uint32_t p = DxGetPixel(5, 5);
    EXPECT_EQ(int((p >> 16) & 255), 30 * c.cell) << c.option << " " << c.frameCount;
  }
  // A cut rectangle outside the image draws nothing.
  TextRenderer empty;
  empty.SourceText = enc::Image() + "<CUT/X50-60/Y0-10>Picture/grid.png]";
  empty.Draw(1, 1, false, 0);
  EXPECT_EQ(empty.PenX, 0);
}

// An image name is read back as it was written: a code inside it comes back as the code's
// written form ("\c[1]"), an escaped backslash as "\", so the file of that name is drawn.
TEST_F(IconsTest, ImageNamesKeepTheCodesWrittenInThem) {
  Png("Picture/grid.png", 40, 20, 4, 2);
  Png("Picture/c[1].png", 12, 12);  // "Picture\c[1].png"
  struct Case {
    const char* what;
    std::string argument;
    int advance;
  } cases[] = {
      {"an escaped backslash", "Picture" + enc::Plain(1) + "grid.png", 40},
      {"a colour code", "Picture" + enc::Colour(1) + ".png", 12},
      {"a colour code behind an option", "<DIV/X2/Y2/4>Picture" + enc::Colour(1) + ".png", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LastErrorText.clear();
    TextRenderer r;
    r.SourceText = enc::Image() + c.argument + "]";
    r.Instant = 1;
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    // The advance is the file's width: 40 for grid.png, 12 for the 12 x 12 image, and 6 when DIV
    // halves it. An empty error text means the file was found.
    EXPECT_EQ(r.PenX, c.advance);
    EXPECT_EQ(LastErrorText, "");
  }
}

TEST_F(IconsTest, NearestFormsRestoreOrKeepTheSampling) {
  Png("Icon/icon003.png", 8, 8);
  LoadIconList();
  struct Case {
    int nearestText, before, after;
  } cases[] = {{0, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    TextRenderer r;
    r.SourceText = enc::Three(31, 3, false);
    r.Instant = 1;
    r.NearestSampling = c.nearestText;
    DxSetSampling(c.before);
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    EXPECT_EQ(DxGetSampling(), c.after) << c.nearestText;
  }
  // Sampling is screen-wide state, so it is reset for the tests that follow.
  DxSetSampling(0);
}

}  // namespace

namespace {

// A packed game: its icons and fonts live only in "Data.fenx".
TEST_F(IconsTest, PackedGamesIconsAndFontsComeOutOfTheArchive) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu is not installed";
  Png("Icon/icon005.png", 8, 4);
  std::vector<uint8_t> png, font;
  // The icon and the font are read into memory before Data is removed, so afterwards the archive
  // is the only place they exist.
  ASSERT_TRUE(ReadRegularFile((folder_ / "Data" / "Icon" / "icon005.png").string(), 1 << 20, png));
  ASSERT_TRUE(ReadRegularFile(dejavu, 64 << 20, font));
  std::filesystem::remove_all(folder_ / "Data");
  const std::vector<uint8_t> archive = BuildArchive({{"Icon/icon005.png", png}, {"Font/game.ttf", font}}, {});
  std::ofstream((folder_ / "Data.fenx").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  ClearArchiveCache();
  ClearFolderListingCache();
  // These hooks send file reads and folder listings to the archive.
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveListing(&ListArchivedFiles);

  LoadIconList();
  ASSERT_GT(Icon(5), 0);
  // The width and height come from the archived PNG, 8 x 4.
  EXPECT_EQ(IconList.IconWidths[5], 8);
  EXPECT_EQ(IconList.IconHeights[5], 4);

  RegisterGameFonts();
  EXPECT_EQ(DetectedFontNames, std::vector<std::string>{"DejaVu Sans"});
  RemoveGameFonts();
  EXPECT_TRUE(DetectedFontNames.empty());
  ClearArchiveCache();
}

}  // namespace
