// The demo's title map shows the game's name and a subtitle as a text picture. Until the
// pictures are drawn on the map, the same text is drawn here directly through a renderer,
// with the demo's colours and icons, and its pixels are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/game_files.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "map/map_file.h"
#include "picture/picture_list.h"
#include "text/icon_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"
#include "text/text_renderer.h"
#include "text_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";
constexpr int kTitleMapEvent = 70;
constexpr int kTextSource = 2;  // the picture command's source nibble: a text

struct Box {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
// The pixels of the screen that pass pred, in rows y0 up to (not including) y1.
template <class Pred>
Box Pixels(Pred pred, int y0 = 0, int y1 = 1 << 30) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  Box b;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[size_t(y) * w + x];
      if (!pred(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255))) continue;
      ++b.count;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
  return b;
}

class TitleText : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    if (!fs::exists(kDemo / "Data/MapData/Map010.mps")) GTEST_SKIP() << "the demo game is built by the full build";
    GameFolder = kDemo.string() + "/";
    TilesetList tilesets;
    ASSERT_TRUE(LoadStartupGameData(tilesets));
    LoadDatabases(false);
    ResetVariableStore();
    SetupFontsForLanguage();
    IconFolderPath = "Icon/";
    LoadIconList();
  }
  void TearDown() override {
    for (int32_t h : IconList.IconHandles)
      if (h > 0) DxCloseHandle(h);
    IconList = IconListStore{};
    TextKitTest::TearDown();
  }
  // The text of the title event's text picture, as the picture command expands it.
  static std::string TitlePictureText() {
    MapFileData map;
    EXPECT_TRUE(LoadMapFile(map, "MapData/Map010.mps", 1));
    for (const MapEventData& e : map.events) {
      if (e.id != kTitleMapEvent || e.pages.empty()) continue;
      for (const EventCommand& c : e.pages[0].commands)
        if (c.args.size() > 1 && c.args[0] == 150 && ((c.args[1] >> 4) & 0xF) == kTextSource && !c.strings.empty())
          return ExpandTextCodes(c.strings[0], kTitleMapEvent, -1, 10, false, GetPictureFileName);
    }
    ADD_FAILURE() << "no text picture in the title event";
    return std::string();
  }
  // Draws the text on a blue screen, all of it at once, at (20, 20).
  static void DrawOnBlue(const std::string& text) {
    DxSetRenderTarget(0);
    DxDrawRect(0, 0, 640, 480, DxPackColor(0, 0, 160), 1);
    TextRenderer r;
    r.SourceText = text;
    r.Instant = 1;
    r.OriginX = 20;
    r.OriginY = 20;
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
  }
};

TEST_F(TitleText, NameInColourWithOutlineSubtitleWithIconAndRuby) {
  const std::string text = TitlePictureText();
  ASSERT_FALSE(text.empty());
  DrawOnBlue(text);
  // The name in colour 5 of the demo's colour table (255, 224, 64), outlined in black.
  const Box name = Pixels([](int r, int g, int b) { return r > 230 && g > 200 && g < 245 && b < 100; });
  const Box edge = Pixels([](int r, int g, int b) { return r < 30 && g < 30 && b < 30; });
  ASSERT_GT(name.count, 300);
  ASSERT_GT(edge.count, 100);
  EXPECT_LT(edge.x0, name.x0);
  EXPECT_GT(edge.y1, name.y1 - 1);
  // Icon 1 (red, white frame) on the second line, below the name.
  const Box icon = Pixels([](int r, int g, int b) { return r > 200 && g > 50 && g < 90 && b > 50 && b < 90; });
  ASSERT_GT(icon.count, 200);
  EXPECT_GT(icon.y0, name.y1);
  // The subtitle in white; its ruby (small, in the outline's colour) stands above the base
  // characters, in rows that stay empty when the text is drawn without the ruby.
  const Box white = Pixels([](int r, int g, int b) { return r > 230 && g > 230 && b > 230; });
  ASSERT_GT(white.count, 100);
  auto drawnAbove = [&](int top) {
    return Pixels([](int r, int g, int b) { return !(r < 30 && g < 30 && b > 140 && b < 180); }, name.y1 + 3, top);
  };
  const int rubyRowsEnd = white.y0 - 3;
  const Box ruby = drawnAbove(rubyRowsEnd);
  EXPECT_GT(ruby.count, 30);
  EXPECT_GE(ruby.x0, white.x0 - 4);
  const std::string rubyHead = EncodeDrawCode(*FindDrawCodeForTextCode(TextCodeId::kRuby), 0);
  std::string plain = text;
  const std::string withRuby = rubyHead + "冒険,ぼうけん]";
  const size_t at = plain.find(withRuby);
  ASSERT_NE(at, std::string::npos);
  plain.replace(at, withRuby.size(), "冒険");
  DrawOnBlue(plain);
  EXPECT_EQ(drawnAbove(rubyRowsEnd).count, 0);
}

}  // namespace
