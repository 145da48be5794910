// Character sprites on real pixels: the cell of a facing, pattern and mode, the see-through
// strip on marked tiles, opacity and blends, layers with their options, the shadow, zoom,
// the colour effect, tile chips, culling, bound pictures and the sprite codes.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/xy_array.h"
#include "map/character_settings.h"
#include "map/character_sprite.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "sound_input/game_ini_settings.h"
#include "support/game_state_fixture.h"
#include "support/headless_kit.h"

namespace {

constexpr int kCellW = 8, kCellH = 12, kChip = 16;

// Cell k (1-based, row by row) of a test sheet is one flat colour.
uint32_t CellColour(int k) { return 0xFF000000u | uint32_t(10 * k) << 16 | uint32_t(250 - 7 * k) << 8 | 40u; }
uint32_t Rgb(uint32_t pixel) { return pixel | 0xFF000000u; }
int Red(uint32_t pixel) { return (pixel >> 16) & 255; }
int Green(uint32_t pixel) { return (pixel >> 8) & 255; }

std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

class CharacterSpriteTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    ReportHooks.reportsDropped = [](bool) { return false; };
    ReportHooks.presentBox = [](const std::string& m, const std::string&, const std::string&) {
      Reports().push_back(m);
    };
    ReportHooks.waitForKey = [] {};
    folder_ = testsupport::MakeScratchFolder("sprites");
    std::filesystem::create_directories(folder_ / "Data");
    GameFolder = folder_.string() + "/";
    DataFolderPath = "Data/";
    ChipSize = kChip;
    ViewWidth = ViewHeight = 64;
    MakeMap(4, 4);
    *GameBasicSettings.byteFields[kSettingFacingDirections] = 8;
    *GameBasicSettings.byteFields[kSettingWalkPatterns] = 3;
    WriteSheet("walker.png", 6, 4, kCellW, kCellH, CellColour);
    // feet at (24, 32): the cell covers (20, 20) - (28, 32)
    hero_.x = hero_.y = 2;
    hero_.realX = hero_.realY = 2 * kChip * 2;
    DxClearDrawScreen();
  }
  void TearDown() override {
    ChipSize = 32;
    ViewWidth = 640;
    ViewHeight = 480;
    GameIni.SoftModeFlag = 0;
    ClearImageCache();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
    MapTest::TearDown();
  }
  void WriteSheet(const std::string& name, int cols, int rows, int cw, int ch,
                  const std::function<uint32_t(int)>& colour) {
    const int soft = DxCreateSoftImage(cols * cw, rows * ch);
    for (int y = 0; y < rows * ch; ++y)
      for (int x = 0; x < cols * cw; ++x) {
        const uint32_t c = colour(y / ch * cols + x / cw + 1);
        DxSetSoftImagePixel(soft, x, y, (c >> 16) & 255, (c >> 8) & 255, c & 255, (c >> 24) & 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
  // A flat grey background, then the character.
  void DrawOn(CharacterSprite& s, int grey = 0) {
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
    DxClearDrawScreen();
    if (grey > 0) DxDrawRect(0, 0, 64, 64, DxPackColor(grey, grey, grey), 1);
    s.Bind(-1);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
  }
  std::filesystem::path folder_;
  Game_Character hero_;
};

TEST_F(CharacterSpriteTest, DrawsTheCellOfFacingPatternAndModeAtTheFeet) {
  WriteSheet("walkerT.png", 4, 4, kCellW, kCellH, CellColour);  // mode 1, four facings
  WriteSheet("one$.png", 1, 1, kCellW, kCellH, CellColour);     // mode -1
  struct Case {
    const char* name;
    bool eightWay;
    int direction, pattern;
    bool walking;
    int frame;
  };
  const Case cases[] = {
      {"walker.png", true, 9, 2, false, 24},  // up-right, three patterns, pattern 2
      {"walker.png", true, 2, 1, false, 2},   {"walker.png", true, 4, 0, false, 7},
      {"walker.png", true, 1, 0, false, 4},   {"walkerT.png", false, 4, 0, false, 5},
      {"walkerT.png", false, 4, 0, true, 6},  {"one$.png", true, 6, 2, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " " << k.direction << " " << k.pattern);
    Game_Character c = hero_;
    c.eightWayFacing = k.eightWay;
    c.SetGraphic(k.name);
    c.direction = static_cast<int16_t>(k.direction);
    c.pattern = static_cast<int16_t>(k.pattern);
    c.moving = k.walking;
    CharacterSprite s(&c);
    DrawOn(s);
    EXPECT_EQ(s.frame, k.frame);
    EXPECT_EQ(Rgb(DxGetPixel(24, 26)), CellColour(k.frame));
    EXPECT_EQ(Rgb(DxGetPixel(24, 34)), 0xFF000000u);  // nothing below the feet
    EXPECT_EQ(c.spriteCellHeight, kCellH);
  }
}

TEST_F(CharacterSpriteTest, OpacityAndSoftModeAndAFailedLoadDrawNothingOrLess) {
  hero_.SetGraphic("walker.png");
  CharacterSprite s(&hero_);
  hero_.opacity = 0;
  DrawOn(s);
  EXPECT_EQ(Rgb(DxGetPixel(24, 26)), 0xFF000000u);
  hero_.opacity = 255;
  GameIni.SoftModeFlag = 1;
  DxClearDrawScreen();
  s.Bind(-1);
  int mode = 0, value = 0;
  DxGetBlendMode(&mode, &value);
  EXPECT_EQ(mode, DX_BLEND_ALPHA);
  EXPECT_EQ(value, 254);
  GameIni.SoftModeFlag = 0;

  Reports().clear();
  Game_Character missing = hero_;
  missing.SetGraphic("nothing.png");
  CharacterSprite failed(&missing);
  DrawOn(failed);
  EXPECT_TRUE(failed.loadFailed);
  EXPECT_EQ(Rgb(DxGetPixel(24, 26)), 0xFF000000u);
}

TEST_F(CharacterSpriteTest, TheLowerStripIsSeeThroughOnMarkedTilesUnlessRaised) {
  WriteSheet("white.png", 6, 4, kCellW, kCellH, [](int) { return 0xFFFFFFFFu; });
  GameMap.chipAttributes[40] = kChipLowerHalf;
  SetTile(1, 1, 40);  // the tile row below the character's feet
  hero_.SetGraphic("white.png");
  CharacterSprite s(&hero_);
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(24, 22)), 255);  // above the strip: whole
  EXPECT_NEAR(Red(DxGetPixel(24, 28)), 85, 2);  // the bottom half chip at a third
  hero_.altitude = 1;  // raised: drawn whole (one pixel up)
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(24, 28)), 255);
}

TEST_F(CharacterSpriteTest, BlendTypesAndLayerModesMixWithTheGround) {
  WriteSheet("grey.png", 6, 4, kCellW, kCellH, [](int) { return 0xFF3C3C3Cu; });  // 60
  struct Case {
    const char* name;
    int blendType;
    int red;  // over a ground of 100
  };
  const Case cases[] = {
      {"grey.png", 0, 60},           {"grey.png", 1, 160},           {"grey.png", 2, 40},
      {"grey.png", 3, 24},           {"<<MODE=1>>grey.png", 0, 160}, {"<<MODE=2>>grey.png", 0, 40},
      {"<<MODE=2>>grey.png", 1, 160},  // the layer mode counts only for blend type 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " " << k.blendType);
    Game_Character c = hero_;
    c.SetGraphic(k.name);
    c.blendType = static_cast<int16_t>(k.blendType);
    CharacterSprite s(&c);
    DrawOn(s, 100);
    EXPECT_NEAR(Red(DxGetPixel(24, 26)), k.red, 2);
  }
}

TEST_F(CharacterSpriteTest, ExtraLayersDrawWithTheirOffsetAndOpacity) {
  WriteSheet("white.png", 6, 4, kCellW, kCellH, [](int) { return 0xFFFFFFFFu; });
  hero_.SetGraphic("walker.png");
  hero_.SetGraphicByName(1, "<<X+=10 OPA=128>>white.png");
  hero_.opacity = 200;
  CharacterSprite s(&hero_);
  DrawOn(s);
  // The layer stands 10 pixels right of the base, at 200 x 128 / 255 = 100.
  EXPECT_NEAR(Red(DxGetPixel(33, 26)), 100, 2);
  EXPECT_TRUE(s.hasFileOptions);
  // A layer that cannot be loaded is cleared on the character; the base still draws.
  Reports().clear();
  hero_.SetGraphicByName(2, "missing.png");
  DrawOn(s);
  EXPECT_EQ(hero_.layerGraphics[2], "");
  EXPECT_NEAR(Red(DxGetPixel(24, 26)), Red(CellColour(2)) * 200 / 255, 2);
  // Removing the layer removes its drawing.
  hero_.SetGraphicByName(1, "<CLEAR>");
  DrawOn(s);
  EXPECT_EQ(Rgb(DxGetPixel(33, 26)), 0xFF000000u);
}

TEST_F(CharacterSpriteTest, HalfScaleDrawsTheEffectCopysSmallerCells) {
  hero_.SetGraphic("<<HALF>>walker.png");
  CharacterSprite s(&hero_);
  DrawOn(s);
  ASSERT_NE(s.layers[0].options.effectImage, -1);
  // A 4 x 6 cell with its feet at (24, 32).
  EXPECT_EQ(Rgb(DxGetPixel(23, 29)), CellColour(2));
  EXPECT_EQ(Rgb(DxGetPixel(23, 25)), 0xFF000000u);
  EXPECT_EQ(Rgb(DxGetPixel(27, 29)), 0xFF000000u);
}

TEST_F(CharacterSpriteTest, TheEffectCopyFiltersTheCells) {
  WriteSheet("red.png", 6, 4, kCellW, kCellH, [](int) { return 0xFFC80000u; });  // red 200
  struct Case {
    const char* name;
    int red, green, blue;
  };
  const Case cases[] = {
      {"<<HUE=120>>red.png", 0, 200, 0},   // red turns green
      {"<<HUE=480>>red.png", 0, 200, 0},   // the same turn
      {"<<BLI=-50>>red.png", 100, 0, 0},   // half as bright
      {"<<LOW=20>>red.png", 255, 0, 0},    // input 0..5: everything bright
      {"<<HIGH=9>>red.png", 0, 0, 0},      // input 225..255: 200 goes dark
      {"<<X+=0>>red.png", 200, 0, 0},      // no effect option: no copy
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game_Character c = hero_;
    c.SetGraphic(k.name);
    CharacterSprite s(&c);
    DrawOn(s);
    const uint32_t p = DxGetPixel(24, 26);
    EXPECT_NEAR(Red(p), k.red, 3);
    EXPECT_NEAR(Green(p), k.green, 3);
    EXPECT_NEAR(int(p & 255), k.blue, 3);
  }
}

TEST_F(CharacterSpriteTest, TheShadowComesFromTheListAndShrinksWithAltitude) {
  WriteSheet("shadow.png", 6, 4, 8, 4, [](int) { return 0xFF808080u; });
  SystemDatabase.SetTypeCount(10);
  ASSERT_TRUE(SystemDatabase.AppendFields(9, ByteList{2}, 1, IntList{0}));
  SystemDatabase.SetDataCount(9, 2);
  ASSERT_TRUE(SystemDatabase.WriteString(9, 1, 0, "shadow.png"));
  hero_.SetGraphic("walker.png");
  hero_.pageFlags[0] = 1;
  CharacterSprite s(&hero_);
  DxClearDrawScreen();
  s.Draw(-1);
  // The shadow's cell (8 x 4) stands on the feet: (20, 28) - (28, 32).
  EXPECT_EQ(Red(DxGetPixel(21, 30)), 128);
  EXPECT_EQ(Red(DxGetPixel(24, 27)), 0);
  hero_.altitude = 12;  // 3 pixels narrower on each side, one lower at the top
  DxClearDrawScreen();
  s.Draw(-1);
  EXPECT_EQ(Red(DxGetPixel(21, 30)), 0);
  EXPECT_EQ(Red(DxGetPixel(24, 30)), 128);
  // Shadow 255 or the shadow byte off: none.
  hero_.altitude = 0;
  *GameBasicSettings.byteFields[kSettingCharacterShadows] = 0;
  DxClearDrawScreen();
  s.Draw(-1);
  EXPECT_EQ(Red(DxGetPixel(21, 30)), 0);
}

TEST_F(CharacterSpriteTest, ZoomMovesAndStretchesAndTheColourEffectTints) {
  WriteSheet("grey.png", 6, 4, kCellW, kCellH, [](int) { return 0xFF3C3C3Cu; });
  hero_.SetGraphic("grey.png");
  CharacterSprite s(&hero_);
  GameMap.zoomPercent = 200;  // centre (0, 0): feet at (48, 64), cell 16 x 24
  hero_.realX = hero_.realY = kChip * 2;  // half tile 1: feet at (16, 24) unzoomed, (32, 48) zoomed
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(26, 30)), 60);
  EXPECT_EQ(Red(DxGetPixel(38, 46)), 60);
  EXPECT_EQ(Red(DxGetPixel(14, 20)), 0);
  GameMap.zoomPercent = 100;
  // Red at 200 percent, full strength: an additive pass doubles the red channel only.
  hero_.toneColor = 200 << 16 | 100 << 8 | 100;
  hero_.toneFrames = hero_.toneFramesLeft = 10;
  DrawOn(s);
  EXPECT_NEAR(Red(DxGetPixel(16, 18)), 120, 2);
  EXPECT_EQ(Green(DxGetPixel(16, 18)), 60);
}

TEST_F(CharacterSpriteTest, ATileChipStandsForTheCharacterAndRefusesLayers) {
  WriteSheet("chips.png", 8, 2, kChip, kChip, CellColour);
  GameMap.chipImageName = "chips.png";
  hero_.graphicNumber = 10;
  hero_.SetGraphic("");
  hero_.FlagLayersChanged();
  CharacterSprite s(&hero_);
  DrawOn(s);
  EXPECT_EQ(s.frame, 11);
  // the chip's cell (16 x 16) with its feet at (24, 32)
  EXPECT_EQ(Rgb(DxGetPixel(17, 17)), CellColour(11));
  Reports().clear();
  hero_.SetGraphicByName(1, "walker.png");
  DrawOn(s);
  EXPECT_FALSE(Reports().empty());
  EXPECT_EQ(hero_.layerGraphics.count(1), 0u);
}

// Tile numbers past the chip image (a save may hold any value) name no cell: nothing is drawn.
TEST_F(CharacterSpriteTest, ATileNumberPastTheChipsDrawsNothing) {
  WriteSheet("chips.png", 8, 2, kChip, kChip, CellColour);
  GameMap.chipImageName = "chips.png";
  for (int32_t number : {16, 1000000, INT32_MAX - 1, INT32_MAX}) {
    SCOPED_TRACE(number);
    hero_.graphicNumber = number;
    hero_.SetGraphic("");
    hero_.FlagLayersChanged();
    CharacterSprite s(&hero_);
    DrawOn(s);
    EXPECT_GT(s.frame, 16);
    EXPECT_EQ(Rgb(DxGetPixel(17, 17)), 0xFF000000u);
  }
}

TEST_F(CharacterSpriteTest, OptionNamesAreDrawnFarOffTheScreen) {
  WriteSheet("white.png", 6, 4, kCellW, kCellH, [](int) { return 0xFFFFFFFFu; });
  hero_.realX = 50 * kChip * 4;  // feet at x 808, far right of a 64-pixel view
  hero_.SetGraphic("<<X+=-790>>white.png");
  CharacterSprite s(&hero_);
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(18, 26)), 255);
}

// Offsets at the ends of the int32 range, whole, zoomed and over a see-through strip: the
// layer is far off the screen and nothing of it is drawn.
TEST_F(CharacterSpriteTest, OffsetsAtTheRangeEndsDrawNothing) {
  WriteSheet("white.png", 6, 4, kCellW, kCellH, [](int) { return 0xFFFFFFFFu; });
  GameMap.chipAttributes[40] = kChipLowerHalf;
  struct Case {
    const char* name;
    int zoom;
    bool strip;
  } cases[] = {
      {"<<X+=2147483647>>white.png", 100, false},
      {"<<X+=-2147483648 Y+=2147483647>>white.png", 100, false},
      {"<<Y+=-2147483648>>white.png", 200, false},
      {"<<X+=2147483647 Y+=2147483647>>white.png", 200, false},
      {"<<X+=2147483647>>white.png", 100, true},
      {"<<X+=-2147483648 Y+=-2147483648>>white.png", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.zoom << " " << c.strip);
    SetTile(1, 1, c.strip ? 40 : 0);
    GameMap.zoomPercent = c.zoom;
    Game_Character character = hero_;
    character.SetGraphic(c.name);
    CharacterSprite s(&character);
    DrawOn(s);
    for (int y = 0; y < 64; y += 7)
      for (int x = 0; x < 64; x += 7) ASSERT_EQ(Rgb(DxGetPixel(x, y)), 0xFF000000u) << x << ", " << y;
  }
  GameMap.zoomPercent = 100;
}

TEST_F(CharacterSpriteTest, BoundPicturesAreDrawnAtTheCharacter) {
  Game_Picture p;
  p.id = 5;
  GamePictures.pictures.push_back(p);
  GamePictures.RebuildIndex();
  hero_.SetGraphic("walker.png");
  hero_.id = -2;
  hero_.pictureLinks[0][5] = 0;  // set -1: at the feet row
  hero_.hasPictureLinks = true;
  CharacterSprite s(&hero_);
  s.Update(-1, -1, true);
  const Game_Picture* drawn = GamePictures.Find(5);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->attachedDraws.count(-2), 1u);
  EXPECT_EQ(drawn->attachedDraws.at(-2)[1], 24);
  EXPECT_EQ(drawn->attachedDraws.at(-2)[2], hero_.ScreenZ());
  // A set that holds no picture draws nothing.
  GamePictures.Find(5)->attachedDraws.clear();
  s.Update(0, -1, true);
  EXPECT_TRUE(GamePictures.Find(5)->attachedDraws.empty());
  // A picture of the sprite set handed over by its own drawing, at the player's sprite.
  GamePlayer.pictureLinks[3][5] = 0;
  GamePlayer.hasPictureLinks = true;
  GamePlayer.RefreshPictureBindings();
  EXPECT_EQ(GamePictures.Find(5)->attachMeasureKeys.count(-2), 1u);
  SetSpriteOrder(-2, 5, 1);
  ASSERT_EQ(GamePictures.Find(5)->attachedDraws.count(-2), 1u);
  EXPECT_EQ(GamePictures.Find(5)->attachedDraws.at(-2)[3], 2);  // drawn as set 2
  GamePictures.Find(5)->attachedDraws.clear();
  SetSpriteOrder(-8, 5, 1);  // no such character
  SetSpriteOrder(-2, 6, 1);  // a picture the player does not carry
  EXPECT_TRUE(GamePictures.Find(5)->attachedDraws.empty());
}

TEST_F(CharacterSpriteTest, XYArrayGraphicsAreBuiltOnceUntilTheCharacterSetsThemAgain) {
  // 48 x 48 pixels (first index X): red 200, no alpha array (opaque).
  LiveXYArrays.byNumber[1] = XYArray(48, std::vector<int32_t>(48, 200));
  LiveXYArrays.byNumber[2] = XYArray(48, std::vector<int32_t>(48, 0));
  const std::string name = "<XYN_IMAGE/A=/R=1/G=2/B=2>";
  hero_.id = 7;
  hero_.SetGraphic(name);
  CharacterSprite s(&hero_);
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(24, 26)), 200);
  const int built = s.layers[0].xyImage;
  ASSERT_GT(built, 0);
  const size_t entries = ImageCache.entries.size();
  DrawOn(s);
  EXPECT_EQ(s.layers[0].xyImage, built);  // nothing changed: the same image
  LiveXYArrays.byNumber[1] = XYArray(48, std::vector<int32_t>(48, 90));
  hero_.SetGraphic(name);  // the same name again rebuilds it
  DrawOn(s);
  EXPECT_EQ(Red(DxGetPixel(24, 26)), 90);
  EXPECT_EQ(ImageCache.entries.size(), entries);  // its cache entry replaced in place
  int w = 0, h = 0;
  if (s.layers[0].xyImage != built) {
    EXPECT_EQ(DxGetImageSize(built, &w, &h), -1);
  }
}

TEST_F(CharacterSpriteTest, SpriteCodesNameTheCharacters) {
  EXPECT_EQ(CharacterForSpriteCode(kPlayerSpriteCode), &GamePlayer);
  EXPECT_EQ(CharacterForSpriteCode(-11), &GamePlayer.party[0]);
  EXPECT_EQ(CharacterForSpriteCode(-15), &GamePlayer.party[4]);
  EXPECT_EQ(CharacterForSpriteCode(-16), nullptr);
  EXPECT_EQ(CharacterForSpriteCode(0), nullptr);  // no events on the map
  CharacterSprite* player = MapSprites().ForCode(kPlayerSpriteCode);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->character, &GamePlayer);
  EXPECT_EQ(MapSprites().ForCharacter(GamePlayer.party[2]), MapSprites().ForCode(-13));
  EXPECT_EQ(MapSprites().ForCode(3), nullptr);
}

}  // namespace
