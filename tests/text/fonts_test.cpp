// The glyph cache and the fonts chosen by language and by override.
#include "foundation/error_report.h"
#include "text_fixture.h"

namespace {

class FontsTest : public TextKitTest {};

// GetFont returns a positive handle and the same handle for a repeated request; GlyphCacheCreated
// counts the fonts made since the last clear.
TEST_F(FontsTest, CacheCreatesOnceAndStartsAgainPast100) {
  const int first = GlyphCache.GetFont(0, 10, 5, 0, 1);
  ASSERT_GT(first, 0);
  EXPECT_EQ(GlyphCache.GetFont(0, 10, 5, 0, 1), first);
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 1);
  // Sizes 11 to 110 add 100 fonts, so the count reaches 101.
  for (int size = 11; size <= 110; ++size) GlyphCache.GetFont(0, size, 5, 0, 1);
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 101);
  // 101 > 100: the next request, even of an existing size, clears everything first.
  const int again = GlyphCache.GetFont(0, 10, 5, 0, 1);
  EXPECT_GT(again, 0);
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 1);
  EXPECT_EQ(DxFontCount(), 1);
  // After the clear only the new font exists, so `first` is valid again only if the new handle
  // reuses its number.
  EXPECT_EQ(DxIsFontValid(first), again == first ? 1 : 0);
}

TEST_F(FontsTest, RowsGrowAndRequestsStayInside) {
  GlyphCache.GetFont(1, 250, 5, 2, 0);
  // The row chosen by the first, fourth and fifth arguments grows to 251 entries, so that index
  // 250 fits.
  EXPECT_EQ(GlyphCache.rows[GlyphCacheStore::RowIndex(1, 2, 0)].size(), 251u);
  // Slot 4 and outlines past 9 land inside the rows.
  EXPECT_GT(GlyphCache.GetFont(4, 12, 5, 0, 0), 0);
  EXPECT_GT(GlyphCache.GetFont(7, 12, 5, 15, 1), 0);
  EXPECT_GT(GlyphCache.GetFont(-1, 12, 5, -3, 1), 0);
}

TEST_F(FontsTest, UnknownFaceFallsToTheLanguageFont) {
  // A face that cannot be made still yields a handle; the error text names the face, and the slot
  // falls back to the language font.
  TextFonts.SlotFontNames[2] = "No Such Face 123";
  LastErrorText.clear();
  const int font = GlyphCache.GetFont(2, 16, 5, 0, 1);
  EXPECT_GT(font, 0);
  EXPECT_NE(LastErrorText.find("No Such Face 123"), std::string::npos);
  EXPECT_NE(LastErrorText.find("This font was not generable."), std::string::npos);
  EXPECT_EQ(TextFonts.SlotFontNames[2], TextFonts.LanguageFontName);
}

TEST_F(FontsTest, LanguageAndQuality) {
  struct Case {
    int language, quality;
    std::string font;
    int textScale, plain, edged, antialias;
  } cases[] = {
      {0, 0, "Yu Gothic UI", 100, 34, 35, 1}, {-5, 1, "Yu Gothic UI", 100, 0, 1, 0},
      {102, 0, "Malgun Gothic", 100, 34, 35, 1}, {5, 2, "Tahoma", 200, 0, 1, 1},
      {4, 0, "Microsoft YaHei", 100, 34, 35, 1},
  };
  for (const Case& c : cases) {
    // Language -5 gives the same font as 0, and quality 1 turns antialiasing off and sets types 0
    // and 1 where quality 0 gives 34 and 35.
    SetBasicByte(17, c.language);
    SetBasicByte(14, c.quality);
    SetupFontsForLanguage();
    EXPECT_EQ(TextFonts.LanguageFontName, c.font) << c.language;
    EXPECT_EQ(TextFonts.TextScale, c.textScale) << c.language;
    EXPECT_EQ(TextFonts.FontTypePlain, c.plain) << c.language;
    EXPECT_EQ(TextFonts.FontTypeEdged, c.edged) << c.language;
    EXPECT_EQ(TextFonts.FontAntialias, c.antialias) << c.language;
    EXPECT_EQ(TextFonts.SlotFontNames[0], c.font) << c.language;
  }
  // Languages 8 to 99 keep the font they had.
  SetBasicByte(17, 50);
  SetupFontsForLanguage();
  EXPECT_EQ(TextFonts.LanguageFontName, "Microsoft YaHei");
}

TEST_F(FontsTest, SetFontName) {
  // An empty name on version 340 data: back to the game's name (here none: the language font).
  GameDataVersion = 340;
  SetFontName(2, "Meiryo");
  EXPECT_EQ(TextFonts.SlotFontNames[2], "Meiryo");
  // A value of 1 marks the slot as set by name; an empty name on version 340 data puts it back to
  // 0.
  EXPECT_EQ(TextFonts.overrides.FontSlotValues[2], 1);
  SetFontName(2, "");
  EXPECT_EQ(TextFonts.SlotFontNames[2], TextFonts.LanguageFontName);
  EXPECT_EQ(TextFonts.overrides.FontSlotValues[2], 0);
  // A missing name on version 300 data without game fonts: state -1, the language font.
  GameDataVersion = 300;
  // With no fonts detected in the game folder, the unknown name cannot be found there.
  DetectedFontNames.clear();
  SetFontName(0, "No Such Face 123");
  EXPECT_EQ(TextFonts.overrides.FontSlotValues[0], -1);
  EXPECT_EQ(TextFonts.SlotFontNames[0], TextFonts.LanguageFontName);
  // The keyboard input's slot.
  SetFontName(4, "Meiryo");
  EXPECT_EQ(TextFonts.DefaultFontName, "Meiryo");
}

}  // namespace

#include <filesystem>

#include "foundation/game_files.h"
#include "text/game_fonts.h"

namespace {

TEST_F(FontsTest, GameFontFilesAreRegisteredAndRemoved) {
  const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "fonts-dejavu is not installed";
  const auto folder = testsupport::MakeScratchFolder("gamefonts");
  std::filesystem::create_directories(folder / "Data" / "Font");
  // The same font is copied as Game.TTF and as notes.txt. Only one family is detected, so the .txt
  // copy is not registered while the upper-case extension is.
  std::filesystem::copy_file(source, folder / "Data" / "Font" / "Game.TTF");
  std::filesystem::copy_file(source, folder / "Data" / "Font" / "notes.txt");
  GameFolder = folder.string() + "/";
  DataFolderPath = "Data/";
  // Folder listings are cached, and clearing the cache lets RegisterGameFonts see the new files.
  ClearFolderListingCache();
  RegisterGameFonts();
  EXPECT_EQ(DetectedFontNames, std::vector<std::string>{"DejaVu Sans"});
  RemoveGameFonts();
  EXPECT_TRUE(DetectedFontNames.empty());
  EXPECT_EQ(DxFontCount(), 0);
  testsupport::RemoveScratchFolder(folder);
}

}  // namespace
