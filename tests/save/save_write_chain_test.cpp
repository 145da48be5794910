// Saves of one file made faster than the disk takes them: the write underway goes on, the
// newest save takes the place of any still waiting for its turn, and whatever looks at the
// file afterwards sees the newest save, or the file as it was when that save failed.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "save_fixture.h"

using namespace savetest;

namespace {

// Every write's free-space probe waits until the test lets the writes go (at most a few
// seconds), then answers its room: the n-th write the n-th entry of probeRooms, plenty
// past the list's end.
std::atomic<bool> writesLetGo{false};
std::atomic<int> probesEntered{0};
std::atomic<int> probesAnswered{0};
std::vector<uint64_t> probeRooms;

uint64_t ScriptedProbe(const std::string&) {
  const size_t call = static_cast<size_t>(probesEntered++);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!writesLetGo && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++probesAnswered;
  return call < probeRooms.size() ? probeRooms[call] : UINT64_MAX;
}

class SaveWriteChainTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    writesLetGo = false;
    probesEntered = 0;
    probesAnswered = 0;
    probeRooms.clear();
    SetSaveFreeSpaceProbe(ScriptedProbe);
  }
  void TearDown() override {
    writesLetGo = true;
    LiveSaveManager.SettleAllWrites();
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }

  // Saves each value in turn into its slot, in the background, as the save command does.
  void SaveInTurn(const std::vector<std::pair<int, int32_t>>& saves) {
    for (const auto& [slot, value] : saves) {
      MakeLiveState(value);
      ASSERT_TRUE(StartSaveGame(slot, "Save/SaveData")) << slot << " " << value;
    }
    MakeLiveState(-1);
  }

  // Runs the look while the held writes are let go a moment later from another thread.
  static void LookWhileLettingGo(const std::function<void()>& look) {
    std::thread letGo([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      writesLetGo = true;
    });
    look();
    letGo.join();
  }

  // What an applying load of the slot's file finds, with no cached copy to answer.
  void ExpectFileHolds(int slot, int32_t value) {
    LiveSaveManager.Clear();
    MakeLiveState(0);
    ASSERT_TRUE(LoadGame(slot, true, false, "Save/SaveData")) << slot;
    ExpectLiveState(value);
    SceneRequests.reloadPending = false;
  }
};

// Four saves of a slot while its first write is held: none of them waits for that write,
// only the first and the newest are ever written, and every look at the slot sees the newest.
TEST_F(SaveWriteChainTest, OnlyTheNewestOfTheWaitingSavesIsWritten) {
  struct Case {
    const char* name;
    std::function<void()> look;
  };
  const std::vector<Case> cases = {
      {"a value read from the slot", [] { EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 4); }},
      {"a load of the slot", [this] {
         ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
         ExpectLiveState(4);
         SceneRequests.reloadPending = false;
       }},
      {"the writes settled as quitting does", [] { EXPECT_TRUE(LiveSaveManager.SettleAllWrites()); }},
  };
  for (const Case& c : cases) {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    writesLetGo = false;
    probesEntered = 0;
    probesAnswered = 0;
    SaveInTurn({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
    // Every save returned while the first write was still held.
    EXPECT_EQ(probesAnswered, 0) << c.name;
    LookWhileLettingGo(c.look);
    EXPECT_TRUE(LiveSaveManager.SettleAllWrites()) << c.name;
    EXPECT_EQ(probesEntered, 2) << c.name;
    ExpectFileHolds(1, 4);
  }
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// The newest save's own outcome is what a read of the slot answers: its state when it was
// written, the file as the first write left it (with the report) when it failed; never the
// save it replaced.
TEST_F(SaveWriteChainTest, TheNewestSavesOutcomeIsWhatTheReadBackAnswers) {
  struct Case {
    const char* name;
    uint64_t newestRoom;
    int32_t readBack;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"the newest written", UINT64_MAX, 3, false},
      {"the newest failing for room", 0, 1, true},
  };
  SavePath path;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", path));
  for (const Case& c : cases) {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    LastErrorText.clear();
    writesLetGo = false;
    probesEntered = 0;
    probeRooms = {UINT64_MAX, c.newestRoom};
    SaveInTurn({{1, 1}, {1, 2}, {1, 3}});
    int32_t read = 0;
    LookWhileLettingGo([&] { read = ReadSaveVariable(1, kVar + 3, "Save/SaveData"); });
    EXPECT_EQ(read, c.readBack) << c.name;
    EXPECT_EQ(ReadSaveString(1, kString + 2, "Save/SaveData"), "text " + std::to_string(c.readBack)) << c.name;
    EXPECT_EQ(Reported(M(L"セーブ処理エラー：ハードディスク容量が足りませんでした")), c.reported) << c.name << LastErrorText;
    EXPECT_EQ(probesEntered, 2) << c.name;
    ExpectFileHolds(1, c.readBack);
  }
}

// Saves of several slots interleaved while every write is held: each slot's file ends with
// that slot's newest save, and a slot's saves never hold up another slot's.
TEST_F(SaveWriteChainTest, SavesOfDifferentSlotsAllLand) {
  SaveInTurn({{1, 11}, {2, 12}, {1, 13}, {3, 14}, {2, 15}, {1, 16}, {3, 17}, {2, 18}, {1, 19}});
  // One write per slot reaches the disk's check side by side with the others, none of
  // them let go yet.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (probesEntered < 3 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(probesEntered, 3);
  EXPECT_EQ(probesAnswered, 0);
  writesLetGo = true;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_EQ(probesEntered, 6);  // the first and the newest of each slot
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 19);
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 18);
  EXPECT_EQ(ReadSaveVariable(3, kVar + 3, "Save/SaveData"), 17);
  ExpectFileHolds(1, 19);
  ExpectFileHolds(2, 18);
  ExpectFileHolds(3, 17);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

}  // namespace
