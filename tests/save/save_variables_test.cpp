/*
 * Tests single-value reads and writes of numbered save files outside the live game. The first
 * write to a missing slot creates the file at once. Later writes collect in one pending entry per
 * file and reach the disk at the frame's flush, while reads see them straight away. The tests also
 * cover ids and slots that are refused, a cached snapshot trusted for one second, and file names
 * kept as given.
 */
#include "foundation/frame_counters.h"
#include "foundation/message_lookup.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

class SaveVariablesTest : public SaveTest {
 protected:
  // What the file itself holds, read past every cache.
  int32_t FileValue(int32_t id) {
    // Clearing the save manager drops any cached copy, so the value read comes from the file on
    // disk.
    LiveSaveManager.Clear();
    return ReadSaveVariable(5, id, "Save/SaveData");
  }
};

TEST_F(SaveVariablesTest, WritesReachTheFileAtTheFlushOnce) {
  WriteSaveVariable(5, kVar + 1, 10, "Save/SaveData");  // a missing save is made at once
  ASSERT_TRUE(Exists("Save/SaveData05.sav"));
  // The file's time, taken now, lets the test show that later writes leave the file alone until
  // the flush.
  const uint64_t firstWrite = SaveFileTime((folder_ / "Save/SaveData05.sav").string());
  WriteSaveVariable(5, kVar + 2, 20, "Save/SaveData");
  WriteSaveString(5, kString + 1, "kept", "Save/SaveData");
  // Read after write, before any flush.
  EXPECT_EQ(ReadSaveVariable(5, kVar + 1, "Save/SaveData"), 10);
  EXPECT_EQ(ReadSaveVariable(5, kVar + 2, "Save/SaveData"), 20);
  EXPECT_EQ(ReadSaveString(5, kString + 1, "Save/SaveData"), "kept");
  EXPECT_EQ(SaveFileTime((folder_ / "Save/SaveData05.sav").string()), firstWrite);
  // Two numbers and one string for the same slot share a single pending entry, keyed by the file.
  ASSERT_EQ(LiveSaveManager.pendingSaveWrites.size(), 1u);

  FlushSaveFileWrites();
  EXPECT_TRUE(LiveSaveManager.pendingSaveWrites.empty());
  EXPECT_EQ(FileValue(kVar + 1), 10);
  EXPECT_EQ(FileValue(kVar + 2), 20);
  // The string comes back after the flush too, so text travels with the numbers.
  EXPECT_EQ(ReadSaveString(5, kString + 1, "Save/SaveData"), "kept");
  // The live game is not touched by any of it.
  EXPECT_EQ(GetVariable(kVar + 1), 0);
}

TEST_F(SaveVariablesTest, RefusedIdsAndSlots) {
  struct Case {
    int32_t id;
    bool numberRefused;
    bool textRefused;
  } cases[] = {{1100000, true, false}, {1199999, true, false}, {1600000, true, true},
               {1699999, true, true}, {kVar + 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    WriteSaveVariable(6, c.id, 5, "Save/SaveData");
    EXPECT_EQ(Exists("Save/SaveData06.sav"), !c.numberRefused);
    WriteSaveString(6, c.id, "x", "Save/SaveData");
    EXPECT_EQ(Exists("Save/SaveData06.sav"), !(c.numberRefused && c.textRefused));
  }
  // A negative slot reads as 0 for numbers and as the looked-up error message for text.
  EXPECT_EQ(ReadSaveVariable(-1, kVar, "Save/SaveData"), 0);
  EXPECT_EQ(ReadSaveString(-1, kString, "Save/SaveData"),
            LookUpMessage(L"ERROR -1番目以下のデータを読みに行っています"));
  EXPECT_EQ(ReadSaveVariable(9, kVar, "Save/SaveData"), 0);  // no file
  // A read of a slot with no file answers 0 and creates nothing.
  EXPECT_FALSE(Exists("Save/SaveData09.sav"));
}

TEST_F(SaveVariablesTest, CurrentSnapshotIsTrustedWithinOneSecond) {
  MakeLiveState(3);
  ASSERT_TRUE(SaveGame(5, "Save/SaveData"));
  EXPECT_EQ(ReadSaveVariable(5, kVar + 3, "Save/SaveData"), 3);
  // Another program replaces the file within the same second: the snapshot answers.
  MakeLiveState(4);
  SaveSnapshot other;
  other.CopyFromLive();
  const std::vector<uint8_t> before = ReadBytes("Save/SaveData05.sav");
  // Slot 8, saved with state 4, supplies the bytes that stand in for another program's copy of
  // slot 5.
  ASSERT_TRUE(SaveGame(8, "Save/SaveData"));
  const std::vector<uint8_t> newer = ReadBytes("Save/SaveData08.sav");
  WriteBytes("Save/SaveData05.sav", newer);
  EXPECT_EQ(ReadSaveVariable(5, kVar + 3, "Save/SaveData"), 3);
  // A second later the changed file is read again.
  SecondStartMs += 1000;
  EXPECT_EQ(ReadSaveVariable(5, kVar + 3, "Save/SaveData"), 4);
  (void)before;
}

TEST_F(SaveVariablesTest, FilesKeepTheCaseOfTheirNames) {
  // A path ending in .sav names the file directly, so the slot number passed beside it is not
  // appended.
  WriteSaveVariable(0, kVar + 1, 42, "Save/Shared.sav");
  EXPECT_EQ(ReadSaveVariable(0, kVar + 1, "Save/Shared.sav"), 42);
  FlushSaveFileWrites();
  EXPECT_TRUE(Exists("Save/Shared.sav"));
  EXPECT_FALSE(Exists("save/shared.sav"));
}

}  // namespace
