// The function keys on the demo in process, in test play, nobody at the keys (the pages
// and the screenshot notice are shown once): F9 then cancel goes back to the map,
// PrintScreen leaves a PNG in the game folder, F12 returns to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display/error_box.h"
#include "display/scene_requests.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/system_links.h"
#include "map/game_map.h"
#include "support/demo_run.h"

namespace {

class FunctionKeysDemo : public testsupport::DemoRun {
 protected:
  void TearDown() override {
    SetErrorBoxUnattended(false);
    DemoRun::TearDown();
  }
  int Screenshots() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/game"))
      if (entry.path().filename().string().rfind("ScreenShot_", 0) == 0 && entry.path().extension() == ".png") ++n;
    return n;
  }
};

TEST_F(FunctionKeysDemo, PagesScreenshotAndResetInTestPlay) {
  NewGame();
  const int map = GameMap.mapId;
  TestPlayFlag = 1;
  SetErrorBoxUnattended(true);
  FunctionKeySettings.ScreenShotFlag = 1;
  FunctionKeySettings.F12Reset = 1;

  Passes(4, {{1, {}}, {1, {DX_KEY_F8}}, {1, {DX_KEY_F7}}, {1, {}}});
  Passes(4, {{1, {}}, {1, {DX_KEY_F9}}, {1, {DX_KEY_X}}, {1, {}}});
  EXPECT_EQ(SceneNumber, 1);
  EXPECT_EQ(GameMap.mapId, map);
  EXPECT_EQ(SceneRequests.modalDepth, 0);

  Passes(2, {{1, {}}, {1, {DX_KEY_SYSRQ}}});
  EXPECT_EQ(Screenshots(), 1);

  Passes(2, {{1, {}}, {1, {DX_KEY_F12}}});
  EXPECT_EQ(SystemTitleReturnCause(), 1);
  EXPECT_EQ(SceneNumber, 0);
}

}  // namespace
