#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "platform/dx.h"

namespace {

struct FolderCase {
  const char* arg;
  const char* cwd;
  const char* want;
};

TEST(GameFolder, IsAbsoluteWithOneTrailingSlash) {
  const FolderCase cases[] = {
      {"", "/home/u/game", "/home/u/game/"},
      {"", "/", "/"},
      {"games/a", "/home/u", "/home/u/games/a/"},
      {"./games/../b/", "/home/u", "/home/u/b/"},
      {"/abs/path//", "/ignored", "/abs/path/"},
      {"ゲーム", "/home/u", "/home/u/ゲーム/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeGameFolderPath(c.arg, c.cwd), c.want) << c.arg;
}

TEST(PlayerArguments, ReadsFolderAndOptions) {
  PlayerOptions o;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({"g", "--frames", "30", "--screenshot", "out.png", "--test-play"}, "/w",
                                   &o, &err));
  EXPECT_EQ(o.gameFolder, "/w/g/");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_TRUE(o.testPlay);
  ASSERT_TRUE(ParsePlayerArguments({}, "/w", &o, &err));
  EXPECT_EQ(o.gameFolder, "/w/");
  EXPECT_EQ(o.frames, -1);
  EXPECT_FALSE(o.testPlay);
}

TEST(PlayerArguments, RefusesBadInput) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--frames", "99999999999"},
      {"--screenshot"}, {"--screenshot", ""}, {"--bogus"}, {"a", "b"},
  };
  for (const auto& args : bad) {
    PlayerOptions o;
    std::string err;
    EXPECT_FALSE(ParsePlayerArguments(args, "/w", &o, &err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(StartupSteps, RunInTheirOrder) {
  std::vector<std::string> names;
  for (const auto& s : StartupSteps()) names.push_back(s.name);
  const std::vector<std::string> want = {"game folder", "foundation", "window",     "game data",
                                         "databases",   "variables",  "start screen"};
  EXPECT_EQ(names, want);
}

TEST(FramePacer, KeepsSixtyFramesPerSecondOnTheClock) {
  dxtest::UseManualClock(true, 5000);
  FramePacer pacer;
  pacer.Start();
  for (int i = 0; i < 60; ++i) pacer.WaitNextFrame();
  EXPECT_EQ(DxGetTickMs64(), 6000);  // sixty frames take one second
  // A frame that ran long is not made up with a burst later.
  dxtest::AdvanceClock(1000);
  pacer.WaitNextFrame();
  int64_t after = DxGetTickMs64();
  pacer.WaitNextFrame();
  EXPECT_GE(DxGetTickMs64() - after, 16);
  dxtest::UseManualClock(false);
}

class PlayerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({"/tmp/ゲーム"}, "/", &o, &err));
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    SceneNumber = 0;
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    ShutdownPlayer();
  }
};

TEST_F(PlayerRun, StartupSetsTheGameFolderAndOpensTheWindow) {
  EXPECT_EQ(GameFolder, "/tmp/ゲーム/");
  int w = 0, h = 0;
  DxGetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(PlayerRun, StopsAfterTheFrameLimitAndDrawsTheStartScreen) {
  SceneLoopOptions o;
  o.frames = 3;
  o.gameFolder = "/tmp/ゲーム/";
  bool failed = true;
  EXPECT_EQ(RunSceneLoop(o, &failed), 3);
  EXPECT_FALSE(failed);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  size_t bright = 0;
  for (uint32_t p : px) bright += ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
  EXPECT_GT(bright, 100u);  // the white title and folder text
}

TEST_F(PlayerRun, EndsWhenTheWindowIsClosed) {
  dxtest::SimulateWindowClose();
  SceneLoopOptions o;
  EXPECT_EQ(RunSceneLoop(o, nullptr), 0);
  EXPECT_EQ(SceneNumber, -1);
}

TEST_F(PlayerRun, ScreenshotIsTakenWhenTheWindowClosesEarly) {
  dxtest::SimulateWindowClose();
  SceneLoopOptions o;
  o.frames = 30;
  o.screenshot = ::testing::TempDir() + "early.png";
  std::remove(o.screenshot.c_str());
  bool failed = true;
  RunSceneLoop(o, &failed);
  EXPECT_FALSE(failed);
  FILE* f = std::fopen(o.screenshot.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
  std::remove(o.screenshot.c_str());
}

TEST_F(PlayerRun, ReportsAnUnwritableScreenshot) {
  SceneLoopOptions o;
  o.frames = 1;
  o.screenshot = "/nonexistent-folder/out.png";
  bool failed = false;
  RunSceneLoop(o, &failed);
  EXPECT_TRUE(failed);
}

}  // namespace

namespace {

// The databases step loads the demo game's three databases, indexes their names and
// sizes the sound lists.
TEST(StartupSteps, TheDatabasesStepLoadsTheDemoGame) {
  const std::string game = std::string(PLAYER_BINARY_DIR) + "/demo/game/";
  std::FILE* probe = std::fopen((game + "Data/BasicData/SysDataBase.dat").c_str(), "rb");
  if (!probe) GTEST_SKIP() << "demo not built";
  std::fclose(probe);
  const std::string savedFolder = GameFolder;
  GameFolder = game;
  DataFolderPath = "Data/";
  bool ran = false;
  for (const StartupStep& step : StartupSteps()) {
    if (std::string(step.name) != "databases") continue;
    ASSERT_TRUE(step.run(PlayerOptions{}));
    ran = true;
  }
  ASSERT_TRUE(ran);
  EXPECT_GE(SystemDatabase.TypeCount(), 4);
  EXPECT_GE(VariableDatabase.TypeCount(), 1);
  EXPECT_EQ(SystemDatabase.DataCount(1), GameRuntimeSettings.bgmListCount + 10);
  EXPECT_EQ(SystemDatabase.DataCount(3), GameRuntimeSettings.seListCount + 10);
  EXPECT_EQ(SystemDatabase.systemLink, &SystemDatabase);
  EXPECT_FALSE(TypeNameIndex[kSystemNameSlot].empty());
  GameFolder = savedFolder;
}

}  // namespace
