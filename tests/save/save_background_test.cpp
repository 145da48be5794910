// Saves written on their own thread (the save command's form): whatever looks at the file
// next waits for the write, and a write that fails is still reported.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <functional>
#include <map>

#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "interpreter/extended_files.h"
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

// Holds every write on its thread until the test lets them go (at most a few seconds).
std::atomic<bool> writesLetGo{false};
std::atomic<int> heldProbeCalls{0};
uint64_t HeldProbe(const std::string&) {
  ++heldProbeCalls;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!writesLetGo && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return UINT64_MAX;
}

uint64_t HeldNoRoom(const std::string& folder) {
  HeldProbe(folder);
  return 0;
}

// A save while the previous save of its file is still being written does not wait for it;
// the newer file lands last, and a look at the file between sees the newer save.
TEST_F(SaveBackgroundTest, ASaveAfterASaveFollowsTheWriteUnderway) {
  struct Case {
    const char* name;
    std::function<void()> look;  // after the second save, before the writes are let go
  };
  const std::vector<Case> cases = {
      {"a load", [this] {
         MakeLiveState(9);
         ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
         ExpectLiveState(6);
         SceneRequests.reloadPending = false;
       }},
      {"a single value read", [] { EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 6); }},
      {"the writes settled as quitting does", [] { EXPECT_TRUE(LiveSaveManager.SettleAllWrites()); }},
  };
  SetSaveFreeSpaceProbe(HeldProbe);
  for (const Case& c : cases) {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    writesLetGo = false;
    heldProbeCalls = 0;
    MakeLiveState(5);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    MakeLiveState(6);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    // The second save returned while the first write is still held.
    EXPECT_FALSE(writesLetGo) << c.name;
    EXPECT_FALSE(Exists("Save/SaveData01.sav")) << c.name;
    std::thread letGo([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      writesLetGo = true;
    });
    c.look();
    letGo.join();
    EXPECT_TRUE(LiveSaveManager.writesUnderway.empty()) << c.name;
    EXPECT_EQ(heldProbeCalls, 2) << c.name;
    LiveSaveManager.Clear();
    MakeLiveState(7);
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    ExpectLiveState(6);
    SceneRequests.reloadPending = false;
  }
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;

  // The earlier write fails: it is still reported, and the newer one lands.
  SetSaveFreeSpaceProbe(HeldNoRoom);
  writesLetGo = false;
  MakeLiveState(3);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  SetSaveFreeSpaceProbe(nullptr);
  MakeLiveState(4);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  writesLetGo = true;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported(M(L"セーブ処理エラー：ハードディスク容量が足りませんでした"))) << LastErrorText;
  LiveSaveManager.Clear();
  ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
  ExpectLiveState(4);
  SceneRequests.reloadPending = false;
}

// A load of another file while a save is still being written does not lose that save: once
// its write succeeds the slot reads back the save, not an emptied snapshot.
TEST_F(SaveBackgroundTest, ALoadOfAnotherFileKeepsTheSaveBeingWritten) {
  MakeLiveState(2);
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  SavePath path;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", path));
  SetSaveFreeSpaceProbe(HeldProbe);
  writesLetGo = false;
  MakeLiveState(5);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  MakeLiveState(9);
  ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
  ExpectLiveState(2);
  SceneRequests.reloadPending = false;
  EXPECT_EQ(LiveSaveManager.writesUnderway.count(path.key), 1u);
  writesLetGo = true;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(LiveSaveManager.IsCurrent(path.key));
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 5);
  EXPECT_EQ(ReadSaveString(1, kString + 2, "Save/SaveData"), "text 5");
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
  EXPECT_TRUE(TemporariesIn(folder_ / "Save").empty());

  // A write-protected file: reported with its path when quitting settles it.
  SetSaveFreeSpaceProbe(nullptr);
  ASSERT_TRUE(SaveGame(4, "Save/SaveData"));
  const std::vector<uint8_t> protectedSave = ReadBytes("Save/SaveData04.sav");
  ::chmod((folder_ / "Save" / "SaveData04.sav").c_str(), 0444);
  LastErrorText.clear();
  EXPECT_TRUE(StartSaveGame(4, "Save/SaveData"));
  EXPECT_FALSE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported("SaveData04.sav")) << LastErrorText;
  EXPECT_EQ(ReadBytes("Save/SaveData04.sav"), protectedSave);

  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  ExpectLiveState(1);
  SceneRequests.reloadPending = false;
}

// A write that has ended but is not settled yet when the next save of its file begins is
// settled first: its success does not mark the newer save as the file's, so when the newer
// write fails a read of the file answers the older save.
TEST_F(SaveBackgroundTest, AnEndedWriteDoesNotVouchForTheNextSave) {
  SavePath path;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", path));
  MakeLiveState(5);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  while (!LiveSaveManager.writesUnderway.at(path.key)->Done()) std::this_thread::yield();
  SetSaveFreeSpaceProbe(NoRoom);
  MakeLiveState(6);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  EXPECT_FALSE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported(M(L"セーブ処理エラー：ハードディスク容量が足りませんでした"))) << LastErrorText;
  SetSaveFreeSpaceProbe(nullptr);
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 5);
}

// Saves of images large enough to be mapped on their own, back to back in
// both forms: every slot's snapshot, read back from its save's image after the live game
// moved on, and every file hold that slot's own last save.
TEST_F(SaveBackgroundTest, LargeSavesBackToBackEachKeepTheirOwnSave) {
  LiveXYArrays.byNumber[900].assign(600, std::vector<int32_t>(512, 0));  // over 1 MB saved
  struct Save {
    int slot;
    int32_t value;
    bool inBackground;
  };
  const std::vector<Save> saves = {{1, 11, true}, {2, 12, true}, {1, 13, true}, {3, 14, false},
                                   {2, 15, true}, {1, 16, false}, {3, 17, true}};
  auto makeState = [this](int32_t value) {
    MakeLiveState(value);
    SetXYCellByNumber(900, 599, 511, value, 0);
  };
  std::map<int, int32_t> last;
  for (const Save& save : saves) {
    makeState(save.value);
    ASSERT_TRUE(save.inBackground ? StartSaveGame(save.slot, "Save/SaveData") : SaveGame(save.slot, "Save/SaveData"));
    last[save.slot] = save.value;
    makeState(save.value + 100);
  }
  for (const auto& [slot, value] : last) {
    EXPECT_EQ(ReadSaveVariable(slot, kVar + 3, "Save/SaveData"), value) << slot;
    EXPECT_EQ(ReadSaveString(slot, kString + 2, "Save/SaveData"), "text " + std::to_string(value)) << slot;
  }
  for (const auto& [slot, value] : last) {
    LiveSaveManager.Clear();
    makeState(0);
    ASSERT_TRUE(LoadGame(slot, true, false, "Save/SaveData")) << slot;
    ExpectLiveState(value);
    EXPECT_EQ(GetXYCellByNumber(900, 599, 511), value) << slot;
    SceneRequests.reloadPending = false;
  }
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// Every look at the game folder that reaches the file being written, or a folder it lies
// in, sees it written: the commands that copy, read, list, find or write game files, and
// the folder the save made, which the game may fill at once.
TEST_F(SaveBackgroundTest, LooksAtTheGameFolderWaitForTheWritesTheyTouch) {
  struct Case {
    const char* name;
    std::function<void()> look;
    std::function<bool()> seen;  // after the look, before anything else settles the write
  };
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  const std::string file = "Save/SaveData01.sav";
  const std::vector<Case> cases = {
      {"a folder made beside the save", [] { MakeGameFolder("Save/Album"); },
       [&] { return std::filesystem::is_directory(folder_ / "Save/Album"); }},
      {"a copy of the save", [] { CopyGameFile("Save/SaveData01.sav>>Save/copy.sav"); },
       [&] { return Exists("Save/copy.sav") && ReadBytes("Save/copy.sav") == ReadBytes(file); }},
      {"a read of the save", [&] { ReadGameFile("Save/SaveData01.sav", bytes); },
       [&] { return !bytes.empty() && bytes == ReadBytes(file); }},
      {"a listing of its folder", [&] { names = ListGameFolderFiles("Save/"); },
       [&] { return names == std::vector<std::string>{"SaveData01.sav"}; }},
      {"a look for it in another case", [&] { names = {ResolveGameFilePath("save/SAVEDATA01.sav")}; },
       [&] { return !names[0].empty(); }},
      {"a write over it", [] { WriteGameFolderFile("Save/SaveData01.sav", std::string("mine"), FolderMaking::kExisting); },
       [&] { return ReadBytes(file) == std::vector<uint8_t>{'m', 'i', 'n', 'e'}; }},
  };
  SetSaveFreeSpaceProbe(SlowProbe);
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_ / "Save");
    ClearFolderListingCache();
    bytes.clear();
    names.clear();
    MakeLiveState(2);
    ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
    c.look();
    EXPECT_TRUE(c.seen()) << c.name;
    LiveSaveManager.SettleAllWrites();
  }
  // A look elsewhere leaves the write on its thread.
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  ReadGameFile("Data/MapData/Save.mps", bytes);
  EXPECT_EQ(LiveSaveManager.writesUnderway.size(), 1u);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

}  // namespace
