// The player's start-up and scene loop in process on a copy of the built demo game, on the
// kit's test clock: tests play passes with scripted keys and look at the game's state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/key_script.h"
#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "foundation/game_state_reset.h"
#include "map/game_player.h"
#include "platform/dx.h"

namespace testsupport {

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char base[] = "/tmp/player-demo-run-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    const std::filesystem::path demo = std::filesystem::path(PLAYER_BINARY_DIR) / "demo" / "game";
    if (!std::filesystem::exists(demo / "Data/BasicData/Game.dat"))
      GTEST_SKIP() << "the demo game is built by the full build";
    std::filesystem::copy(demo, root_ + "/game", std::filesystem::copy_options::recursive);
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({root_ + "/game"}, "/", &o, &err)) << err;
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    started_ = true;
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    if (started_) ShutdownPlayer();
    ResetGameState();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  // `n` passes, holding `keys` as a key script does.
  void Passes(int n, std::vector<KeyScriptLine> keys = {}) {
    SceneLoopOptions o;
    o.keys = std::move(keys);
    o.frames = n;
    o.gameFolder = root_ + "/game/";
    ASSERT_EQ(RunSceneLoop(o, nullptr), n);
  }
  // New game on the title: the village at (10, 8), facing down.
  void NewGame() { Passes(62, {{20, {}}, {2, {DX_KEY_RETURN}}, {40, {}}}); }
  // Holds `key` until the player rests with the given half-tile coordinate (x when
  // horizontal); villagers in the way only slow it down.
  void WalkTo(int key, bool horizontal, int target) {
    for (int pass = 0; pass < 600; ++pass) {
      // The position changes as a step starts: let go then and let the glide end.
      if ((horizontal ? GamePlayer.x : GamePlayer.y) == target) {
        for (int glide = 0; glide < 60 && GamePlayer.UpdateMovingFlag(); ++glide) Passes(1);
        return;
      }
      Passes(1, {{1, {key}}});
    }
    FAIL() << "the player did not reach " << target << " (at " << GamePlayer.x << ", " << GamePlayer.y << ")";
  }
  // The decide key pressed once and let go.
  void Decide() { Passes(4, {{2, {DX_KEY_RETURN}}, {2, {}}}); }

  std::string root_;
  bool started_ = false;
};

}  // namespace testsupport
