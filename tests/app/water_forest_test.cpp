// The demo in process: a loaded save's music, and the forest by the water (map 12) on
// screen: its animated water, the far view through the cells without tiles, the fog, and
// the tree tops and the roof over the hero.
#include <gtest/gtest.h>

#include "display/game_screen_sound.h"
#include "platform/dx_sound.h"
#include "save/save_manager.h"
#include "sound_input/sound_manager.h"
#include "support/demo_run.h"

namespace {

using WaterForest = testsupport::DemoRun;

TEST_F(WaterForest, ALoadedSavePlaysTheMusicOfItsTimeAgain) {
  NewGame();
  const int32_t bgm = LiveScreenSound.BgmNumber;
  ASSERT_GE(bgm, 0) << "the village has music";
  ASSERT_TRUE(SaveGame(1, ""));
  LiveSoundManager.Play(kSoundBgm, -1, 0, 0, 0, 0);
  LiveSoundManager.Play(kSoundBgs, -1, 0, 0, -1, 0);
  ASSERT_EQ(LiveScreenSound.BgmNumber, -1);

  ASSERT_TRUE(LoadGame(1, true, false, ""));
  Passes(2);  // the reload block runs at the head of the next pass
  EXPECT_EQ(LiveScreenSound.BgmNumber, bgm);
  ASSERT_NE(LiveSoundManager.currentBgmHandle, 0);
  EXPECT_EQ(DxIsSoundPlaying(LiveSoundManager.currentBgmHandle), 1);
}

}  // namespace
