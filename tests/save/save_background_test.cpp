// Saves written on their own thread (the save command's form): whatever looks at the file
// next waits for the write, and a write that fails is still reported.
#include <atomic>
#include <chrono>
#include <thread>

#include "save_fixture.h"

using namespace savetest;

namespace {

class SaveBackgroundTest : public SaveTest {
 protected:
  void TearDown() override {
    LiveSaveManager.SettleAllWrites();
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }
};

// Holds the write on its thread for a moment, so that anything that does not wait for it
// finds the file not yet written.
std::atomic<int> slowProbeCalls{0};
uint64_t SlowProbe(const std::string&) {
  ++slowProbeCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return UINT64_MAX;
}
uint64_t NoRoom(const std::string&) { return 0; }

TEST_F(SaveBackgroundTest, LoadsAndLaterSavesOfTheFileWaitForTheWrite) {
  SetSaveFreeSpaceProbe(SlowProbe);
  slowProbeCalls = 0;
  // A load applying the save, right after it began.
  MakeLiveState(3);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  MakeLiveState(4);
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  ExpectLiveState(3);
  SceneRequests.reloadPending = false;

  // Two saves of one file in a row: the file ends with the second.
  MakeLiveState(5);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  MakeLiveState(6);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  // A single variable read from the file (through the cache) sees the second save too.
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 6);
  LiveSaveManager.Clear();
  MakeLiveState(7);
  ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
  ExpectLiveState(6);
  SceneRequests.reloadPending = false;
  EXPECT_EQ(slowProbeCalls, 3);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

TEST_F(SaveBackgroundTest, AFailedWriteIsReportedWhenSettledAndKeepsTheOldFile) {
  MakeLiveState(1);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> old = ReadBytes("Save/SaveData01.sav");
  SavePath path;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", path));
  LiveSaveManager.current[path.key] = false;  // a flag the failed write must leave alone

  SetSaveFreeSpaceProbe(NoRoom);
  MakeLiveState(2);
  LastErrorText.clear();
  EXPECT_TRUE(StartSaveGame(1, "Save/SaveData"));
  // The frame's end settles the write once it has ended.
  while (!LiveSaveManager.writesUnderway.empty()) {
    FlushSaveFileWrites();
    std::this_thread::yield();
  }
  EXPECT_TRUE(Reported(M(L"セーブ処理エラー：ハードディスク容量が足りませんでした"))) << LastErrorText;
  EXPECT_FALSE(LiveSaveManager.IsCurrent(path.key));
  EXPECT_EQ(ReadBytes("Save/SaveData01.sav"), old);
  EXPECT_FALSE(Exists("Save/SaveData01.sav.tmp"));

  // A file that cannot be written: reported with its path when quitting settles it.
  SetSaveFreeSpaceProbe(nullptr);
  std::filesystem::create_directories(folder_ / "Save" / "SaveData04.sav");
  LastErrorText.clear();
  EXPECT_TRUE(StartSaveGame(4, "Save/SaveData"));
  EXPECT_FALSE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported("SaveData04.sav")) << LastErrorText;
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Save" / "SaveData04.sav"));

  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  ExpectLiveState(1);
  SceneRequests.reloadPending = false;
}

}  // namespace
