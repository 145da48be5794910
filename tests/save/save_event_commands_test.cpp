// The save and load command and the single-variable commands, run by an interpreter.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_sound.h"
#include "gamedata/string_variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "save/save_manager.h"
#include "display/title_info_mode.h"
#include "foundation/game_files.h"
#include "scene/map_scene.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

// The writes' free-space probe holds each write until the test lets it go (or a few seconds
// have passed, so that a fault cannot hang the run).
std::atomic<bool> writesLetGo{false};
uint64_t HeldProbe(const std::string&) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!writesLetGo && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return UINT64_MAX;
}

class SaveEventCommandTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    RegisterCommandFamilies();
    RootInterpreter().Reset(true);
  }
  void TearDown() override {
    writesLetGo = true;
    LiveSaveManager.SettleAllWrites();
    SetSaveFreeSpaceProbe(nullptr);
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
    SaveTest::TearDown();
  }
  // Runs one command in a bare interpreter.
  void Run(std::vector<int32_t> args) {
    EventCommand command;
    command.args = std::move(args);
    in_.currentCommand = &command;
    EXPECT_TRUE(FindCommandRow(command.args[0]).handler(in_));
    in_.currentCommand = nullptr;
  }
  // Runs the list in the root interpreter's frame, as the map scene does.
  static void RunInRoot(EventCommandList list) {
    Game_EventInterpreter& root = RootInterpreter();
    root.ownCommands = std::move(list);
    root.ownCommands.emplace_back().args = {kEndOfListCode};
    root.Start(root.ownCommands, -1, -1, -1, -1);
    root.Run();
  }
  static EventCommand Command(std::vector<int32_t> args) {
    EventCommand c;
    c.args = std::move(args);
    return c;
  }

  Game_EventInterpreter in_;
};

TEST_F(SaveEventCommandTest, SaveBySlotOperandThenLoadFromTheRoot) {
  MakeLiveState(12);
  SetVariable(kVar + 1, 3);
  Run({220, 0, kVar + 1});
  LiveSaveManager.SettleAllWrites();  // the command's save is written on its own thread
  EXPECT_TRUE(Exists("Save/SaveData03.sav"));
  EXPECT_FALSE(LoadedThisFrame);
  MakeLiveState(1);

  RunInRoot({Command({220, 1, 3}), Command({220, 0, 9})});
  ExpectLiveState(12);
  EXPECT_TRUE(LoadedThisFrame);
  EXPECT_TRUE(SceneRequests.reloadPending);
  EXPECT_EQ(Screen.TransitionRunning, 1) << "the loaded game comes in through the chosen transition";
  EXPECT_EQ(Screen.ActivePlainFade, 1);
  // The rest of the list does not run, and the root is idle for the loaded game.
  EXPECT_FALSE(RootInterpreter().Running());
  EXPECT_TRUE(RootInterpreter().isRoot);
  EXPECT_FALSE(Exists("Save/SaveData09.sav"));

  // The map scene's reload before its next frame completes the load: the root starts
  // afresh as the root.
  UpdateMapScene();
  EXPECT_FALSE(SceneRequests.reloadPending);
  EXPECT_FALSE(LoadedThisFrame);
  EXPECT_TRUE(RootInterpreter().isRoot);
  EXPECT_FALSE(RootInterpreter().Running());
}

// A load in play builds the window title again (the frame-rate line gives way to the plain
// title); in test play the title stays as it was.
TEST_F(SaveEventCommandTest, ALoadInPlayRebuildsTheWindowTitle) {
  const struct {
    int testPlay;
    int infoMode;  // after the load
  } cases[] = {{0, kInfoModeRebuildTitle}, {1, 1}};
  MakeLiveState(4);
  Run({220, 0, 2});
  LiveSaveManager.SettleAllWrites();  // the save's write has ended before the loads
  for (const auto& c : cases) {
    SCOPED_TRACE(c.testPlay);
    TestPlayFlag = c.testPlay;
    SetInfoMode(1);  // the frame-rate line shown
    RunInRoot({Command({220, 1, 2})});
    EXPECT_TRUE(LoadedThisFrame);
    EXPECT_EQ(InfoMode(), c.infoMode);
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
  }
  TestPlayFlag = 0;
  SetInfoMode(0);
}

TEST_F(SaveEventCommandTest, ALoadInACalledEventLeavesTheCallerChainWhole) {
  MakeLiveState(5);
  Run({220, 0, 2});
  LiveSaveManager.SettleAllWrites();  // the save's write has ended before the load
  MakeLiveState(6);
  Game_EventInterpreter& root = RootInterpreter();
  root.ownCommands = {Command({300}), Command({kEndOfListCode})};  // stands for the call
  root.Start(root.ownCommands, -1, -1, -1, -1);
  Game_EventInterpreter& child = root.CallChild();
  child.ownCommands = {Command({220, 1, 2}), Command({220, 0, 9}), Command({kEndOfListCode})};
  child.Start(child.ownCommands, -1, -1, -1, -1);
  root.Run();  // the child loads while the root waits on it
  ExpectLiveState(5);
  EXPECT_TRUE(LoadedThisFrame);
  EXPECT_EQ(root.child, nullptr);
  EXPECT_FALSE(root.Running());
  EXPECT_FALSE(Exists("Save/SaveData09.sav"));  // nothing after the load ran
}

TEST_F(SaveEventCommandTest, LoadsAreRefusedInParallelEventsAndTheirCalls) {
  MakeLiveState(7);
  Run({220, 0, 1});
  MakeLiveState(8);
  Game_EventInterpreter parallel;
  parallel.isParallel = 1;
  Game_EventInterpreter& called = parallel.CallChild();
  for (int operation : {1, 2}) {
    LastErrorText.clear();
    EventCommand load = Command({220, operation, 1});
    called.currentCommand = &load;
    EXPECT_TRUE(FindCommandRow(220).handler(called));
    EXPECT_TRUE(Reported(M(L"【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！"))) << operation;
    ExpectLiveState(8);
    EXPECT_FALSE(LoadedThisFrame);
  }
  called.currentCommand = nullptr;
}

TEST_F(SaveEventCommandTest, FileNamesFromStringVariables) {
  SetStringVariable(kString + 1, "Save\\\\\\\\Keep.sav");
  Run({220, 0, kString + 1});
  LiveSaveManager.SettleAllWrites();
  EXPECT_TRUE(Exists("Save/Keep.sav"));

  for (const char* outside : {"../outside.sav", "/tmp/outside.sav", "C:\\\\x.sav"}) {
    LastErrorText.clear();
    SetStringVariable(kString + 1, outside);
    Run({220, 0, kString + 1});
    EXPECT_TRUE(Reported(M(L"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"))) << outside;
    SetVariable(kVar + 4, 5);
    Run({222, kVar + 4, kString + 1, kVar + 2});
    Run({221, kVar + 6, kString + 1, kVar + 2});
    EXPECT_EQ(GetVariable(kVar + 6), 0) << outside;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "outside.sav"));
  FlushSaveFileWrites();
  EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"Keep.sav"});
}

TEST_F(SaveEventCommandTest, SingleVariablesThroughTheCommands) {
  SetVariable(kVar + 1, 41);
  SetVariable(kVar + 2, 42);
  SetStringVariable(kString + 1, "kept text");
  SetVariable(kVar + 9, kVar + 8);  // a code inside the file, given by a variable
  CommandsThisFrame = 0;
  Run({222, kVar + 1, 4, kVar + 7});
  Run({222, kVar + 2, 4, kVar + 9, 1});
  Run({222, kString + 1, 4, kString + 3});
  EXPECT_EQ(CommandsThisFrame, 300);
  FlushSaveFileWrites();
  EXPECT_TRUE(Exists("Save/SaveData04.sav"));

  LiveSaveManager.Clear();
  Run({221, kVar + 20, 4, kVar + 7});
  Run({221, kVar + 21, 4, kVar + 9, 1});
  Run({221, kVar + 22, 4, kVar + 9});  // bit 0 clear: kVar + 9 itself, never written
  Run({221, kString + 5, 4, kString + 3});
  EXPECT_EQ(GetVariable(kVar + 20), 41);
  EXPECT_EQ(GetVariable(kVar + 21), 42);
  EXPECT_EQ(GetVariable(kVar + 22), 0);
  EXPECT_EQ(GetStringVariable(kString + 5), "kept text");

  // A file named by a string variable.
  SetStringVariable(kString + 6, "Save\\\\Named.sav");
  Run({222, kVar + 1, kString + 6, kVar + 3});
  FlushSaveFileWrites();
  LiveSaveManager.Clear();
  Run({221, kVar + 23, kString + 6, kVar + 3});
  EXPECT_EQ(GetVariable(kVar + 23), 41);
  EXPECT_TRUE(Exists("Save/Named.sav"));
}

TEST_F(SaveEventCommandTest, StartUpPutsAnEmptyManagerInPlaceAndFixesTheEncoding) {
  SaveEncodingSetting = 150;
  WriteSaveVariable(2, kVar + 1, 5, "Save/SaveData");
  StartSaveManager();
  EXPECT_EQ(SaveEncodingSetting, kPlayerSaveEncodingSetting);
  EXPECT_TRUE(LiveSaveManager.snapshotCache.empty());
  EXPECT_TRUE(LiveSaveManager.pendingSaveWrites.empty());
}

}  // namespace

namespace {

// A load, a read of one value and a write of one value of a file still being written wait
// for the write a frame at a time (the command runs again next frame) instead of holding the
// frame, and then see the newest save.
TEST_F(SaveEventCommandTest, CommandsOnAFileBeingWrittenWaitForTheWriteAFrameAtATime) {
  struct Case {
    const char* name;
    std::vector<int32_t> args;
    std::function<void()> check;  // once the command has run
  };
  const std::vector<Case> cases = {
      {"read", {221, kVar + 20, 1, kVar + 3}, [] { EXPECT_EQ(GetVariable(kVar + 20), 6); }},
      {"write", {222, kVar + 21, 1, kVar + 5},
       [] {
         FlushSaveFileWrites();
         LiveSaveManager.Clear();
         EXPECT_EQ(ReadSaveVariable(1, kVar + 5, "Save/SaveData"), 77);
         EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 6) << "the newest save is kept";
       }},
      {"load", {220, 1, 1},
       [this] {
         ExpectLiveState(6);
         EXPECT_TRUE(LoadedThisFrame);
       }},
  };
  for (const Case& c : cases) {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    SetSaveFreeSpaceProbe(HeldProbe);
    writesLetGo = false;
    MakeLiveState(5);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    MakeLiveState(6);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    MakeLiveState(1);
    SetVariable(kVar + 21, 77);

    EventCommand command;
    command.args = c.args;
    in_.currentCommand = &command;
    const auto handler = FindCommandRow(command.args[0]).handler;
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData"))) << c.name;
      EXPECT_FALSE(handler(in_)) << c.name << ": the command waits for the next frame";
    }
    EXPECT_FALSE(writesLetGo) << c.name << ": nothing waited for the held write";
    ExpectLiveState(1);

    writesLetGo = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData")) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(handler(in_)) << c.name;
    in_.currentCommand = nullptr;
    SetSaveFreeSpaceProbe(nullptr);
    c.check();
    EXPECT_TRUE(LastErrorText.empty()) << c.name << ": " << LastErrorText;
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
  }
}

}  // namespace
