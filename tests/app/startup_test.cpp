#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <cstdio>
#include <cstdlib>

#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "support/game_state_fixture.h"
#include "display/screen.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "map/game_map.h"
#include "foundation/error_report.h"
#include "gamedata/database.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "platform/dx.h"
#include "foundation/function_key_options.h"
#include "sound_input/game_ini_settings.h"
#include <fstream>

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
  // The window's size comes from the basic data, so the game data is read first.
  const std::vector<std::string> want = {"game folder", "foundation",   "settings", "game data",
                                         "window",      "databases",    "variables", "map",
                                         "interpreters", "sound",       "saves",     "text",
                                         "start screen", "pictures"};
  EXPECT_EQ(names, want);
}

TEST(StartupSteps, VariablesStepSizesTheSetsFromTheLoadedDatabase) {
  const Database saved = SystemDatabase;
  SystemDatabase = Database{};
  SystemDatabase.SetTypeCount(24);
  SystemDatabase.SetDataCount(14, 30);
  LiveVariables.variableSets.assign(3, {});
  for (const auto& s : StartupSteps())
    if (s.name == std::string("variables")) EXPECT_TRUE(s.run(PlayerOptions{}));
  ASSERT_EQ(LiveVariables.variableSets.size(), 10u);
  EXPECT_EQ(LiveVariables.variableSets[0].size(), 30u);
  SystemDatabase = saved;
  ResetVariableStore();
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
    // A game folder of its own per test process, with a Japanese name.
    char base[] = "/tmp/player-startup-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    folder_ = root_ + "/ゲーム";
    std::filesystem::create_directory(folder_);
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({folder_}, "/", &o, &err));
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    SceneNumber = 0;
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    ShutdownPlayer();
    ResetGameState();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
  std::string folder_;
};

TEST_F(PlayerRun, StartupSetsTheGameFolderAndOpensTheWindow) {
  EXPECT_EQ(GameFolder, folder_ + "/");
  int w = 0, h = 0;
  DxGetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(PlayerRun, StopsAfterTheFrameLimitAndDrawsTheStartScreen) {
  SceneLoopOptions o;
  o.frames = 3;
  o.gameFolder = folder_ + "/";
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

// Start-up on the demo game reads its basic data, databases, common events and tile sets.
TEST(PlayerOnDemoGame, StartupReadsTheGameData) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string demo = std::string(PLAYER_BINARY_DIR) + "/demo/game";
  ASSERT_TRUE(std::filesystem::is_directory(demo + "/Data/BasicData"));
  PlayerOptions o;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({demo}, "/", &o, &err)) << err;
  o.hiddenWindow = true;
  std::string failed;
  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameDataVersion, 356);
  ASSERT_NE(GameBasicSettings.GameTitle, nullptr);
  EXPECT_EQ(*GameBasicSettings.GameTitle, "デモゲーム：小さな村");
  EXPECT_GT(GameCommonEvents.Size(), 1u);
  ASSERT_GE(GameTilesets.Size(), 1u);
  EXPECT_FALSE(GameTilesets[0].name.empty());
  EXPECT_GT(SystemDatabase.TypeCount(), 20);
  EXPECT_GT(VariableDatabase.TypeCount(), 0);
  EXPECT_EQ(LastErrorText, "");
  ShutdownPlayer();
}

namespace {

TEST(PlayerSettings, TheShutDownWritesGameIniAndTheNextStartReadsIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char base[] = "/tmp/player-settings-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string folder = base;
  {
    std::ofstream ini(folder + "/Game.ini", std::ios::binary);
    ini << "[DEFAULT]\r\nStart=4\r\nFrameSkip=2\r\nF12_Reset=0\r\n";
  }
  PlayerOptions o;
  std::string err, failed;
  ASSERT_TRUE(ParsePlayerArguments({folder}, "/", &o, &err));
  o.hiddenWindow = true;
  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameIni.Start, 4);
  EXPECT_EQ(FunctionKeySettings.FrameSkip, 2);
  EXPECT_EQ(FunctionKeySettings.F12Reset, 0);
  GameIni.SEandBGM = 1;
  ShutdownPlayer();
  ResetGameState();

  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameIni.SEandBGM, 1);
  EXPECT_EQ(GameIni.Start, 4);
  EXPECT_EQ(FunctionKeySettings.F12Reset, 0);
  ShutdownPlayer();
  ResetGameState();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
