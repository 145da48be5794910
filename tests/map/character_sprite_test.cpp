// Character sprites on real pixels: the cell of a facing and pattern, feet on the screen
// position, opacity 0 drawing nothing, the sprite codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "map/character_settings.h"
#include "map/character_sprite.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "map/map_units.h"
#include "support/headless_kit.h"
#include "support/game_state_fixture.h"

namespace {

constexpr int kCellW = 8, kCellH = 12, kChip = 16;

// Cell k (1-based, rows of six) of the test chip image is one flat colour.
uint32_t CellColour(int k) { return 0xFF000000u | uint32_t(10 * k) << 16 | uint32_t(250 - 7 * k) << 8 | 40u; }

class CharacterSpriteTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("sprites");
    std::filesystem::create_directories(folder_ / "Data");
    GameFolder = folder_.string() + "/";
    DataFolderPath = "Data/";
    ChipSize = kChip;
    MakeMap(4, 4);
    *GameBasicSettings.byteFields[kSettingFacingDirections] = 8;
    *GameBasicSettings.byteFields[kSettingWalkPatterns] = 3;
    const int soft = DxCreateSoftImage(6 * kCellW, 4 * kCellH);
    for (int y = 0; y < 4 * kCellH; ++y)
      for (int x = 0; x < 6 * kCellW; ++x) {
        const uint32_t c = CellColour(y / kCellH * 6 + x / kCellW + 1);
        DxSetSoftImagePixel(soft, x, y, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / "walker.png").string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
  void TearDown() override {
    ChipSize = 32;
    ClearImageCache();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
    MapTest::TearDown();
  }
  std::filesystem::path folder_;
};

TEST_F(CharacterSpriteTest, DrawsTheCellOfItsFacingAndPatternAtItsFeet) {
  struct Case {
    int direction, pattern, frame;
  };
  const Case cases[] = {{9, 2, 24}, {2, 1, 2}, {4, 0, 7}, {1, 0, 4}};
  Game_Character c;
  c.graphicName = "walker.png";
  c.x = c.y = 2;  // half tiles: feet at (24, 32), the cell from (20, 20)
  c.realX = c.realY = 2 * kChip * 2;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.direction << " " << k.pattern);
    c.direction = static_cast<int16_t>(k.direction);
    c.pattern = static_cast<int16_t>(k.pattern);
    DxClearDrawScreen();
    ASSERT_TRUE(DrawCharacterCell(c));
    EXPECT_EQ(DxGetPixel(24, 26) | 0xFF000000u, CellColour(k.frame));
    EXPECT_EQ(DxGetPixel(24, 34) | 0xFF000000u, 0xFF000000u);  // nothing below the feet
  }
  c.opacity = 0;
  DxClearDrawScreen();
  EXPECT_FALSE(DrawCharacterCell(c));
  EXPECT_EQ(DxGetPixel(24, 26) | 0xFF000000u, 0xFF000000u);
}

TEST_F(CharacterSpriteTest, SpriteCodesNameTheCharacters) {
  EXPECT_EQ(CharacterForSpriteCode(kPlayerSpriteCode), &GamePlayer);
  EXPECT_EQ(CharacterForSpriteCode(-11), &GamePlayer.party[0]);
  EXPECT_EQ(CharacterForSpriteCode(-15), &GamePlayer.party[4]);
  EXPECT_EQ(CharacterForSpriteCode(-16), nullptr);
  EXPECT_EQ(CharacterForSpriteCode(0), nullptr);  // no events on the map
}

}  // namespace
