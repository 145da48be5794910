// A load, a single-value read and a single-value write of a file whose saves are still on
// their way: what they act on is what they were issued with, they wait only for the saves
// issued before them, and a wait that outlasts its bound is reported once and ends.
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/scene_requests.h"
#include "gamedata/frame_state.h"
#include "messages/message_table.h"
#include "gamedata/string_variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/save_file_wait.h"
#include "platform/dx.h"
#include "save/save_manager.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

// The writes pass the free-space probe one at a time, as the test lets them (or after a
// minute, so that a fault cannot hang the run).
std::atomic<int> writesLetThrough{0};
uint64_t CountedProbe(const std::string&) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    int allowed = writesLetThrough.load();
    if (allowed > 0 && writesLetThrough.compare_exchange_weak(allowed, allowed - 1)) break;
    if (std::chrono::steady_clock::now() >= limit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return UINT64_MAX;
}

class SaveCommandWaitTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    RegisterCommandFamilies();
    RootInterpreter().Reset(true);
  }
  void TearDown() override {
    writesLetThrough = 1 << 20;
    LiveSaveManager.SettleAllWrites();
    SetSaveFreeSpaceProbe(nullptr);
    dxtest::UseManualClock(false);
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
    SaveTest::TearDown();
  }

  // Slot 1 holds game 5 and slot 2 game 8 on disk; a save of game 6 into slot 1 is on its
  // way, held before its write; the live game is game 1.
  void SaveTwoSlotsAndHoldANewerSaveOfTheFirst() {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    SetSaveFreeSpaceProbe(nullptr);
    MakeLiveState(5);
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
    MakeLiveState(8);
    ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
    SetSaveFreeSpaceProbe(CountedProbe);
    writesLetThrough = 0;
    MakeLiveState(6);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    MakeLiveState(1);
  }
  // Lets the held writes go and waits (within a minute) until none of slot 1 is underway.
  static void LetTheWritesGo() {
    writesLetThrough = 1 << 20;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData")) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Runs the interpreter's command once, as a frame does; answers the handler's answer.
  bool RunCommand(const EventCommand& command) {
    in_.currentCommand = &command;
    const bool done = FindCommandRow(command.args[0]).handler(in_);
    return done;
  }
  static EventCommand Command(std::vector<int32_t> args) {
    EventCommand c;
    c.args = std::move(args);
    return c;
  }
  // The reports written to the error log so far.
  Game_EventInterpreter in_;
};

// Operands the commands below are issued with, and what the game changes them to while the
// command waits: the slot (1, then 2), the file name (slot 1's, then slot 2's), the code in
// the save (normal variable 3, then 4) and the value to write (77 and "issued", then 88 and
// "changed").
constexpr int32_t kSlotVar = kVar + 40;
constexpr int32_t kCodeVar = kVar + 41;
constexpr int32_t kValueVar = kVar + 42;
constexpr int32_t kNameVar = kString + 41;
constexpr int32_t kTextVar = kString + 40;

void IssueOperands() {
  SetVariable(kSlotVar, 1);
  SetVariable(kCodeVar, kVar + 3);
  SetVariable(kValueVar, 77);
  SetStringVariable(kNameVar, "Save\\SaveData01.sav");
  SetStringVariable(kTextVar, "issued");
}
void ChangeOperands() {
  SetVariable(kSlotVar, 2);
  SetVariable(kCodeVar, kVar + 4);
  SetVariable(kValueVar, 88);
  SetStringVariable(kNameVar, "Save\\SaveData02.sav");
  SetStringVariable(kTextVar, "changed");
}
// What slot `slot` holds on disk, past every cache.
int32_t FileValue(int slot, int32_t id) {
  FlushSaveFileWrites();
  LiveSaveManager.Clear();
  return ReadSaveVariable(slot, id, "Save/SaveData");
}
std::string FileText(int slot, int32_t id) {
  FlushSaveFileWrites();
  LiveSaveManager.Clear();
  return ReadSaveString(slot, id, "Save/SaveData");
}

TEST_F(SaveCommandWaitTest, AWaitingCommandActsOnTheOperandsItWasIssuedWith) {
  struct Case {
    const char* name;
    std::vector<int32_t> args;
    std::function<void()> check;  // once the command has run
  };
  const std::vector<Case> cases = {
      {"load by slot", {220, 1, kSlotVar},
       [this] {
         ExpectLiveState(6);  // slot 1 with the save that was on its way
         EXPECT_TRUE(LoadedThisFrame);
       }},
      {"load by name", {220, 1, kNameVar},
       [this] {
         ExpectLiveState(6);
         EXPECT_TRUE(LoadedThisFrame);
       }},
      {"read a number, code from a variable", {221, kVar + 50, kSlotVar, kCodeVar, 1},
       [] { EXPECT_EQ(GetVariable(kVar + 50), 6); }},
      {"read a number by name", {221, kVar + 51, kNameVar, kVar + 3},
       [] { EXPECT_EQ(GetVariable(kVar + 51), 6); }},
      {"read a text", {221, kString + 50, kSlotVar, kString + 2},
       [] { EXPECT_EQ(GetStringVariable(kString + 50), "text 6"); }},
      {"write a number, code from a variable", {222, kValueVar, kSlotVar, kCodeVar, 1},
       [] {
         EXPECT_EQ(FileValue(1, kVar + 3), 77);
         EXPECT_EQ(FileValue(1, kVar + 4), 0);
         EXPECT_EQ(FileText(1, kString + 2), "text 6") << "the newest save is kept";
         EXPECT_EQ(FileValue(2, kVar + 3), 8);
         EXPECT_EQ(FileValue(2, kVar + 4), 0);
       }},
      {"write a text by name", {222, kTextVar, kNameVar, kString + 5},
       [] {
         EXPECT_EQ(FileText(1, kString + 5), "issued");
         EXPECT_EQ(FileText(2, kString + 5), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveTwoSlotsAndHoldANewerSaveOfTheFirst();
    SetVariable(kVar + 50, -1);
    SetVariable(kVar + 51, -1);
    IssueOperands();
    EventCommand command;
    command.args = c.args;
    EXPECT_FALSE(RunCommand(command)) << "the command waits for the save of slot 1";
    ChangeOperands();
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(RunCommand(command));
    ExpectLiveState(1);
    LetTheWritesGo();
    EXPECT_TRUE(RunCommand(command));
    in_.currentCommand = nullptr;
    EXPECT_EQ(in_.saveFileWait, nullptr);
    c.check();
    EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
  }
}

// A command whose file's saves do not land within the bound (the layer's clock, moved on by
// the test) reports once that the file could not be written, names it, and ends without
// loading, reading or writing: a read stores what a read of no file stores.
TEST_F(SaveCommandWaitTest, AWaitPastItsBoundIsReportedOnceAndTheCommandEnds) {
  struct Case {
    const char* name;
    std::vector<int32_t> args;
    std::function<void()> check;  // once the command has ended
  };
  const std::vector<Case> cases = {
      {"load", {220, 1, kSlotVar},
       [this] {
         ExpectLiveState(1);
         EXPECT_FALSE(LoadedThisFrame);
         EXPECT_FALSE(SceneRequests.reloadPending);
       }},
      {"read a number", {221, kVar + 50, kSlotVar, kVar + 3},
       [] { EXPECT_EQ(GetVariable(kVar + 50), 0); }},
      {"read a text", {221, kString + 50, kSlotVar, kString + 2},
       [] { EXPECT_EQ(GetStringVariable(kString + 50), ""); }},
      {"write", {222, kValueVar, kSlotVar, kVar + 5},
       [] {
         LetTheWritesGo();
         EXPECT_EQ(FileValue(1, kVar + 5), 0) << "the write was not made";
         EXPECT_EQ(FileValue(1, kVar + 3), 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dxtest::UseManualClock(true, 5000);
    SaveTwoSlotsAndHoldANewerSaveOfTheFirst();
    SetVariable(kVar + 50, 123);
    SetStringVariable(kString + 50, "before");
    IssueOperands();
    LastErrorText.clear();
    const int reportsBefore = ReportsLogged();
    EventCommand command;
    command.args = c.args;
    EXPECT_FALSE(RunCommand(command));
    dxtest::AdvanceClock(kSaveFileWaitMs - 1);
    EXPECT_FALSE(RunCommand(command)) << "still within the bound";
    EXPECT_EQ(ReportsLogged(), reportsBefore);
    dxtest::AdvanceClock(1);
    CommandsThisFrame = 0;
    EXPECT_TRUE(RunCommand(command)) << "the bound has passed: the command is over";
    in_.currentCommand = nullptr;
    EXPECT_EQ(in_.saveFileWait, nullptr);
    EXPECT_EQ(ReportsLogged(), reportsBefore + 1);
    EXPECT_TRUE(Reported(M(L"セーブ処理エラー：セーブデータの書き込みが終わらないため、処理を中止しました")))
        << LastErrorText;
    EXPECT_NE(LastErrorText.find("Save/SaveData01.sav"), std::string::npos) << LastErrorText;
    EXPECT_EQ(LastErrorText.find(folder_.string()), std::string::npos) << "the game folder is not shown";
    ASSERT_EQ(SystemLanguage, 1) << "the fixture's game is English";
    EXPECT_TRUE(Reported("Save Error: Writing the save data did not finish")) << "in English: " << LastErrorText;
    c.check();
    EXPECT_EQ(ReportsLogged(), reportsBefore + 1) << "reported once";
    LetTheWritesGo();
    LiveSaveManager.SettleAllWrites();
    dxtest::UseManualClock(false);
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
  }
}

// The wait is the command's own: another command run by the interpreter drops it, a clear of
// the interpreter drops it, and a copy of the interpreter goes on waiting with the operands
// the command was issued with.
TEST_F(SaveCommandWaitTest, TheWaitBelongsToItsCommand) {
  SaveTwoSlotsAndHoldANewerSaveOfTheFirst();
  IssueOperands();
  EventCommand read;
  read.args = {221, kVar + 50, kSlotVar, kVar + 3};
  EventCommand other;
  other.args = {221, kVar + 51, kSlotVar, kVar + 3};

  EXPECT_FALSE(RunCommand(read));
  ASSERT_NE(in_.saveFileWait, nullptr);
  EXPECT_FALSE(RunCommand(other)) << "another command takes its own operands and waits";
  ASSERT_NE(in_.saveFileWait, nullptr);
  EXPECT_EQ(in_.saveFileWait->command, &other);
  in_.ClearState();
  EXPECT_EQ(in_.saveFileWait, nullptr);

  // A copy of a list's interpreter waiting on its command.
  Game_EventInterpreter source;
  source.ownCommands = {read, Command({kEndOfListCode})};
  source.Start(source.ownCommands, -1, -1, -1, -1);
  source.Run();
  ASSERT_NE(source.saveFileWait, nullptr);
  ChangeOperands();
  Game_EventInterpreter copy(source);
  ASSERT_NE(copy.saveFileWait, nullptr);
  EXPECT_EQ(copy.saveFileWait->command, copy.CommandAt(0));
  EXPECT_EQ(copy.saveFileWait->operands.slot, 1);
  LetTheWritesGo();
  copy.Run();
  EXPECT_EQ(copy.saveFileWait, nullptr);
  EXPECT_EQ(GetVariable(kVar + 50), 6) << "slot 1, as the command was issued";
}

// A read issued among saves of its file that come faster than they are written returns once
// the saves issued before it have reached the file, whatever saves come after it.
TEST_F(SaveCommandWaitTest, AReadWaitsOnlyForTheSavesIssuedBeforeIt) {
  dxtest::UseManualClock(true, 5000);  // the wait's bound stays far off
  SaveTwoSlotsAndHoldANewerSaveOfTheFirst();  // game 6 on its way to slot 1, held
  EventCommand read;
  read.args = {221, kVar + 50, 1, kVar + 3};
  EXPECT_FALSE(RunCommand(read));
  // Newer saves of the slot, each issued after the read.
  for (int game = 20; game < 23; ++game) {
    MakeLiveState(game);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  }
  writesLetThrough = 1;  // the save issued before the read is written; the later ones wait
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < limit) {
    done = RunCommand(read);
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(done);
  EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData"))) << "the read waited for a save issued after it";
  EXPECT_GE(GetVariable(kVar + 50), 6) << "at least the save issued before the read";
  in_.currentCommand = nullptr;
}

// A single-value write issued before a later save of its slot waits only for the saves
// issued before it: it ends while the later save's write is still held. The later save
// replaces the whole file, so the file ends as doing the two in the order they were issued
// leaves it: the later save, without the value.
TEST_F(SaveCommandWaitTest, AWriteDoesNotWaitForALaterSaveOfItsSlot) {
  dxtest::UseManualClock(true, 5000);  // the wait's bound stays far off
  SaveTwoSlotsAndHoldANewerSaveOfTheFirst();  // game 6 on its way to slot 1, held
  SetVariable(kValueVar, 77);
  EventCommand write;
  write.args = {222, kValueVar, 1, kVar + 5};
  EXPECT_FALSE(RunCommand(write)) << "it waits for game 6";
  MakeLiveState(20);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));  // issued after the write
  writesLetThrough = 1;  // game 6 is written; game 20 is held in its turn
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < limit) {
    done = RunCommand(write);
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(done);
  EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(1, "Save/SaveData"))) << "game 20 is still held";
  in_.currentCommand = nullptr;
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
  LetTheWritesGo();
  EXPECT_EQ(FileValue(1, kVar + 3), 20);
  EXPECT_EQ(FileValue(1, kVar + 5), 0);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

}  // namespace
