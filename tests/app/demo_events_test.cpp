// Start-up and the scene loop on the demo game, in process: the demo's parallel common
// event runs once per frame, its call returns the doubled argument, its loop skips and
// breaks, its label jump passes over a reset and its reservation runs once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "display/screen.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/variables.h"
#include "platform/dx.h"

namespace {

// The demo's common events and their self variables.
constexpr int kClock = 60, kReserved = 62;
int Self(int commonEvent, int n) { return GetVariable(15000000 + commonEvent * 100 + n); }

class DemoEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char base[] = "/tmp/player-demo-events-XXXXXX";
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
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    ShutdownPlayer();
    ResetGameState();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // `n` passes, holding `keys` as a key script does.
  void Passes(int n, std::vector<KeyScriptLine> keys = {}) {
    SceneLoopOptions o;
    o.keys = std::move(keys);
    o.frames = n;
    o.gameFolder = root_ + "/game/";
    ASSERT_EQ(RunSceneLoop(o, nullptr), n);
  }
  std::string root_;
};

TEST_F(DemoEvents, TheParallelClockRunsOncePerFrameAndItsCallReturns) {
  ASSERT_GT(GameCommonEvents.Size(), static_cast<size_t>(kReserved));
  ASSERT_EQ(GameCommonEvents.events[kClock].name, "からくり時計");
  // New game on the title: the title's event holds the idle moments until then.
  Passes(62, {{20, {}}, {2, {DX_KEY_RETURN}}, {40, {}}});
  Passes(5);
  const int first = Self(kClock, 0);
  EXPECT_GE(first, 4);
  Passes(10);
  EXPECT_EQ(Self(kClock, 0), first + 10) << "once per frame";
  EXPECT_EQ(Self(kClock, 1), 2 * Self(kClock, 0)) << "the call returned the doubled argument";
  EXPECT_EQ(Self(kClock, 3), 1 + 3) << "pass 2 continued, pass 4 broke, the jump kept the sum";
  EXPECT_EQ(Self(kReserved, 0), 1) << "the reservation ran once";
  EXPECT_EQ(SceneNumber, 1);
}

}  // namespace
