// The demo in process: a loaded save's music, and the forest by the water (map 12) on
// screen: its animated water, the far view through the cells without tiles, the fog, and
// the tree tops and the roof over the hero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/game_files.h"
#include "gamedata/system_slots.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "platform/dx.h"
#include "platform/dx_sound.h"
#include "save/save_manager.h"
#include "scene/map_scene.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "support/demo_run.h"

namespace {

constexpr int kForestMap = 12;
constexpr int kCanopyChip = 3, kRoofChip = 4;

class WaterForest : public testsupport::DemoRun {
 protected:
  void TearDown() override {
    for (int soft : softs_) DxDeleteSoftImage(soft);
    DemoRun::TearDown();
  }
  // A PNG of the game's data folder as a soft image.
  int Image(const std::string& name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadGameFile(DataFolderPath + name, bytes)) << name;
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    EXPECT_GE(soft, 0) << name;
    softs_.push_back(soft);
    return soft;
  }
  static uint32_t ImagePixel(int soft, int x, int y) {
    int r = 0, g = 0, b = 0, a = 0;
    DxGetSoftImagePixel(soft, x, y, &r, &g, &b, &a);
    return DxPackColor(r, g, b) & 0xFFFFFF;
  }
  static uint32_t ScreenPixel(int x, int y) { return DxGetPixel(x, y) & 0xFFFFFF; }
  // Walks from the village's start through the door at (17, 12): the forest at (10, 12).
  void EnterTheForest() {
    NewGame();
    Passes(176, {{112, {DX_KEY_RIGHT}}, {64, {DX_KEY_DOWN}}});
    Passes(20);
  }
  std::vector<int> softs_;
};

// Loaded while the music plays, or after it was stopped: the load stops what plays, and
// the reload at the head of the next pass plays the saved music again.
TEST_F(WaterForest, ALoadedSavePlaysTheMusicOfItsTimeAgain) {
  NewGame();
  const int32_t bgm = LiveSoundManager.music.BgmNumber;
  ASSERT_GE(bgm, 0) << "the village has music";
  ASSERT_TRUE(SaveGame(1, ""));
  for (bool stopFirst : {false, true}) {
    if (stopFirst) {
      LiveSoundManager.Play(kSoundBgm, -1, 0, 0, 0, 0);
      LiveSoundManager.Play(kSoundBgs, -1, 0, 0, -1, 0);
      ASSERT_EQ(LiveSoundManager.music.BgmNumber, -1);
    }
    ASSERT_TRUE(LoadGame(1, true, false, ""));
    EXPECT_EQ(LiveSoundManager.currentBgmHandle, 0) << "stopped by the load";
    EXPECT_EQ(LiveSoundManager.music.savedMusic.bgm.number, bgm);
    Passes(2);
    EXPECT_EQ(LiveSoundManager.music.BgmNumber, bgm) << stopFirst;
    ASSERT_NE(LiveSoundManager.currentBgmHandle, 0) << stopFirst;
    EXPECT_EQ(DxIsSoundPlaying(LiveSoundManager.currentBgmHandle), 1) << stopFirst;
  }
}

TEST_F(WaterForest, WaterFarViewFogAndTheChipsOverTheHero) {
  EnterTheForest();
  ASSERT_EQ(GameMap.mapId, kForestMap);
  ASSERT_EQ(GamePlayer.x, 20);
  ASSERT_EQ(GamePlayer.y, 24);
  const int C = ChipSize;

  // The door switched the mist on; it lies over the whole map.
  EXPECT_EQ(LiveSystemSlots.value[61], 13);
  EXPECT_GE(MapSceneView().fog.imageIndex, 0);
  const uint32_t misty = ScreenPixel(320, 240);
  LiveSystemSlots.value[61] = -1;  // the checks below look at the map itself
  Passes(1);
  EXPECT_NE(ScreenPixel(320, 240), misty);

  // Open water (autotile 1, shape 0000) at (14, 6) shows its frame of the sheet, 8 map
  // frames a frame ("_FRAME=8"), four frames side by side.
  const int water = Image("MapChip/mizu_FRAME=8.png");
  auto waterFrame = [] { return GameMap.animationClock / 8 % 4; };
  const int wx = 14 * C + C / 2 + 3, wy = 6 * C + C / 2 + 5;
  const int f0 = waterFrame();
  const uint32_t before = ScreenPixel(wx, wy);
  EXPECT_EQ(before, ImagePixel(water, f0 * C + C / 2 + 3, C / 2 + 5)) << "frame " << f0;
  Passes(8);
  const int f1 = waterFrame();
  ASSERT_NE(f1, f0);
  EXPECT_EQ(ScreenPixel(wx, wy), ImagePixel(water, f1 * C + C / 2 + 3, C / 2 + 5)) << "frame " << f1;
  EXPECT_NE(ScreenPixel(wx, wy), before);
  // The pond's top-left corner: the bank along the top and the left of its first quarter.
  EXPECT_EQ(ScreenPixel(13 * C + 1, 5 * C + 1), ImagePixel(water, f1 * C + 1, 3 * C + 1));

  // Rows 0 to 2 hold no tile: the far view shows through, fixed on a map that does not
  // scroll.
  const int far = Image("Picture/forest_far.png");
  for (const auto& [x, y] : {std::pair{40, 10}, {320, 60}, {600, 90}})
    EXPECT_EQ(ScreenPixel(x, y), ImagePixel(far, x, y)) << x << "," << y;

  // The hero on the path below the canopy shows; a step up, the canopy (draw group 1) of
  // its row covers it; three steps left, the roof (group 2). The party member half a step
  // behind stands lower, over the canopy, and covers the hero's lower half: the checks
  // look at the top of its shirt.
  const int chips = Image("MapChip/forest.png");
  auto chip = [&](int c, int dx, int dy) { return ImagePixel(chips, c % 8 * C + dx, c / 8 * C + dy); };
  const int bx = C / 2 - 6, by = C / 2 + 1;  // the top of the hero's shirt
  EXPECT_NE(ScreenPixel(10 * C + bx, 12 * C + by), chip(1, bx, by)) << "the hero on the path";

  Passes(24, {{16, {DX_KEY_UP}}});
  ASSERT_EQ(GamePlayer.y, 22);
  EXPECT_EQ(ScreenPixel(10 * C + bx, 11 * C + by), chip(kCanopyChip, bx, by)) << "under the canopy";
  Passes(56, {{48, {DX_KEY_LEFT}}});
  ASSERT_EQ(GamePlayer.x, 14);
  EXPECT_EQ(ScreenPixel(7 * C + bx, 11 * C + by), chip(kRoofChip, bx, by)) << "under the roof";
}

}  // namespace
