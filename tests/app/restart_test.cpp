// The game's restart in process: the extended command asks for it, the game ends through
// the scene loop, and only then does the one shut-down run (queued save writes on disk,
// "Start=0" in Game.ini, the debug window closed) before the program is started again with
// the arguments and folder it was started with. The start itself is a test hook here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/key_script.h"
#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "display/scene_requests.h"
#include "foundation/debug_text.h"
#include "foundation/game_state_reset.h"
#include "foundation/save_buffer.h"
#include "gamedata/common_events.h"
#include "gamedata/records.h"
#include "gamedata/system_values.h"
#include "gamedata/variables.h"
#include "interpreter/commands_extended.h"
#include "interpreter/event_interpreter.h"
#include "platform/dx.h"
#include "save/save_manager.h"
#include "save/save_variables.h"

namespace {

constexpr int32_t kNormal = 2000000;  // normal variable n

struct StartCall {
  int calls = 0;
  std::string executable;
  std::vector<std::string> args;
  std::string folder;
  bool loopEnded = false;
  std::string gameIni;
  int32_t savedValue = -1;
  int debugWindowOpen = -1;
};
StartCall g_start;
bool g_loopEnded = false;
std::string g_gameFolder;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int FakeStart(const std::string& executable, const std::vector<std::string>& args, const std::string& folder) {
  ++g_start.calls;
  g_start.executable = executable;
  g_start.args = args;
  g_start.folder = folder;
  g_start.loopEnded = g_loopEnded;
  g_start.gameIni = ReadAll(g_gameFolder + "Game.ini");
  g_start.debugWindowOpen = DebugWindowOpen;
  // What the file holds now, past every cache.
  LiveSaveManager.Clear();
  g_start.savedValue = ReadSaveVariable(1, kNormal + 7, "Save/SaveData");
  return 4242;
}

class RestartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char base[] = "/tmp/player-restart-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    const std::filesystem::path demo = std::filesystem::path(PLAYER_BINARY_DIR) / "demo" / "game";
    if (!std::filesystem::exists(demo / "Data/BasicData/Game.dat"))
      GTEST_SKIP() << "the demo game is built by the full build";
    std::filesystem::copy(demo, root_ + "/game", std::filesystem::copy_options::recursive);
    args_ = {root_ + "/game", "--frames", "400", "--variable", "2000001=a b"};
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({root_ + "/game"}, "/", &o, &err)) << err;
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    g_gameFolder = o.gameFolder;
    KeepStartArguments(args_, root_);
    SetProgramRestartHook(RequestRestart);
    SetProgramStartHook(FakeStart);
    g_start = StartCall{};
    g_loopEnded = false;
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    SetProgramRestartHook(nullptr);
    SetProgramStartHook(nullptr);
    ResetGameState();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
  std::vector<std::string> args_;
};

TEST_F(RestartRun, RestartsAfterTheSceneLoopWithOneOrderlyShutdown) {
  EXPECT_EQ(RestartParameterText, JoinStartArguments(args_));
  EXPECT_EQ(RestartParameterText, root_ + "/game --frames 400 --variable \"2000001=a b\"");
  // New game, then an event that queues a save write, restarts, and would count after it.
  SceneLoopOptions loop;
  loop.gameFolder = g_gameFolder;
  loop.frames = 62;
  loop.keys = {{20, {}}, {2, {DX_KEY_RETURN}}, {40, {}}};
  ASSERT_EQ(RunSceneLoop(loop, nullptr), 62);
  const int n = static_cast<int>(GameCommonEvents.events.size());
  GameCommonEvents.SetCount(n + 1);
  CommonEvent& e = GameCommonEvents.events.back();
  e.commands.clear();
  auto add = [&](std::vector<int32_t> args) { e.commands.emplace_back().args = std::move(args); };
  WriteSaveVariable(1, kNormal + 7, 0, "Save/SaveData");
  FlushSaveFileWrites();
  add({10001, 14});
  add({121, kNormal + 5, 1});
  add({kEndOfListCode});
  WriteSaveVariable(1, kNormal + 7, 33, "Save/SaveData");  // queued: reaches the file at the shut-down
  ReservedCommonEvent = n;
  loop.keys.clear();
  loop.frames = 30;
  EXPECT_LT(RunSceneLoop(loop, nullptr), 30) << "the game ended";
  g_loopEnded = true;
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_EQ(GetVariable(kNormal + 5), 0) << "nothing after the restart ran";
  ASSERT_TRUE(RestartRequested());
  EXPECT_EQ(g_start.calls, 0) << "nothing starts under the running command";

  EXPECT_EQ(FinishRestart(), 0);
  EXPECT_EQ(g_start.calls, 1);
  EXPECT_TRUE(g_start.loopEnded);
  EXPECT_FALSE(g_start.executable.empty());
  EXPECT_TRUE(std::filesystem::exists(g_start.executable));
  EXPECT_EQ(g_start.args, args_);
  EXPECT_EQ(g_start.folder, root_);
  EXPECT_NE(g_start.gameIni.find("Start=0"), std::string::npos) << g_start.gameIni;
  EXPECT_EQ(g_start.savedValue, 33);
  EXPECT_EQ(g_start.debugWindowOpen, 0);
  EXPECT_FALSE(RestartRequested());
}

}  // namespace
