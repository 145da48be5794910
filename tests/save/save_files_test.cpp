/*
 * Runs the save manager end to end against a scratch game folder: slot names and refused names,
 * save then load of the live game, older modes and versions, damaged, foreign, short and unknown
 * files, failed writes, replay loads, linked slots and leftover temporaries. Each test makes a
 * recognisable live game with MakeLiveState, saves it or writes a hand-encoded file, loads, and
 * then checks ExpectLiveState and the names left in the Save folder. ImageOf and WriteSave let a
 * test write a file whose header version and mode it picks, without going through SaveGame.
 * Globals such as SaveEncodingSetting, LiveSaveManager's cache and system variable 25 carry from
 * step to step within a test, so the order of calls matters.
 */
#include <cstring>

#include "save/save_buffer_scope.h"
#include "display/scene_requests.h"
#include "save/save_file_format.h"
#include "save/save_snapshot.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

class SaveFilesTest : public SaveTest {
 protected:
  // The image of a snapshot of the live game with the given title and version.
  std::vector<uint8_t> ImageOf(const std::string& title, int16_t version) {
    std::vector<uint8_t> image = LiveGameImage(title);
    std::memcpy(image.data() + 1 + 2 + title.size() + 1, &version, 2);
    return image;
  }
  void WriteSave(const std::string& relative, const std::vector<uint8_t>& image, uint8_t mode) {
    std::vector<uint8_t> file;
    // The random source always gives 0x3D, so the file depends only on the image and the mode. An
    // ASSERT here ends only this helper, and the calling test goes on.
    ASSERT_TRUE(EncodeSaveFile(image, mode, [] { return uint8_t{0x3D}; }, file));
    WriteBytes(relative, file);
  }
};

// BuildSavePath pads the slot to two digits (7 gives "07", while 123 stays three digits). Slot 0
// takes the name as a whole file name with backslashes turned to slashes. BuildSavePath refuses
// slot -1, even though SaveGame writes negative slots.
TEST_F(SaveFilesTest, NamesFromSlotsAndRefusedNames) {
  SavePath p;
  ASSERT_TRUE(BuildSavePath(7, "Save/SaveData", p));
  EXPECT_EQ(p.fullPath, GameFolder + "Save/SaveData07.sav");
  ASSERT_TRUE(BuildSavePath(123, "Save/SaveData", p));
  EXPECT_EQ(p.fullPath, GameFolder + "Save/SaveData123.sav");
  ASSERT_TRUE(BuildSavePath(0, "Saves\\Keep.sav", p));
  EXPECT_EQ(p.fullPath, GameFolder + "Saves/Keep.sav");
  EXPECT_FALSE(BuildSavePath(-1, "Save/SaveData", p));

  MakeLiveState(4);
  // A drive path, a parent step, an absolute path, and a path that climbs out through a subfolder.
  // Every entry point must refuse each one: building the path, saving, loading, reading (which
  // answers 0) and writing a variable.
  for (const std::string bad : {"C:\\x.sav", "../x.sav", "/tmp/x.sav", "a/../../x.sav"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(BuildSavePath(0, bad, p));
    EXPECT_FALSE(SaveGame(0, bad));
    EXPECT_FALSE(LoadGame(0, true, false, bad));
    EXPECT_EQ(ReadSaveVariable(0, kVar + 3, bad), 0);
    WriteSaveVariable(0, kVar + 3, 1, bad);
    // Called in every round, so that the existence checks after the loop come after any write the
    // calls above may have queued.
    FlushSaveFileWrites();
  }
  // Checks both places the refused names point at: the folder above the game folder and the game
  // folder itself.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "x.sav"));
  EXPECT_FALSE(Exists("x.sav"));
}

TEST_F(SaveFilesTest, SaveAndApplyingLoadRestoreTheGame) {
  // Setting 0 writes mode 3 and setting 150 writes mode 255. The mode table tests show that 100 to
  // 299 choose mode 255.
  for (int setting : {0, 150}) {
    SCOPED_TRACE(setting);
    SaveEncodingSetting = setting;
    MakeLiveState(11);
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
    EXPECT_EQ(ReadBytes("Save/SaveData01.sav")[kHeadMode], setting == 150 ? 255 : 3);
    MakeLiveState(99);
    // Cleared first, so that the check after the load sees only the flag this load sets.
    SceneRequests.reloadPending = false;
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    ExpectLiveState(11);
    EXPECT_TRUE(SceneRequests.reloadPending);
    EXPECT_EQ(LiveVariables.GetSystemVariable(25), 1) << "the applying load's slot";
    // After the applying load, the cache holds no snapshot, and the folder holds only the one save
    // with no temporary beside it.
    EXPECT_TRUE(LiveSaveManager.snapshotCache.empty());
    EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData01.sav"});
  }
}

// Every slot but 0 is numbered, negative ones too; the slot saved last is system variable 25.
TEST_F(SaveFilesTest, EveryNumberedSlotIsWrittenAndIsTheLastSaveSlot) {
  // A negative slot keeps its sign ahead of two digits: -3 is written as "-03".
  struct Case {
    int slot;
    const char* file;
  } cases[] = {{4, "SaveData04.sav"}, {-3, "SaveData-03.sav"}, {-1, "SaveData-01.sav"}, {123, "SaveData123.sav"}};
  MakeLiveState(6);
  EXPECT_EQ(LiveVariables.GetSystemVariable(25), -1) << "before any save";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ASSERT_TRUE(SaveGame(c.slot, "Save/SaveData"));
    EXPECT_TRUE(Exists(std::string("Save/") + c.file));
    EXPECT_EQ(LiveVariables.GetSystemVariable(25), c.slot);
  }
  // The readers still refuse a negative slot; a written one loads by its number.
  EXPECT_FALSE(LoadGame(-3, true, false, "Save/SaveData"));
  ASSERT_TRUE(LoadGame(4, true, false, "Save/SaveData"));
  // A load also sets variable 25. Loading slot 4 brings it back from 123, the slot saved last, to
  // 4.
  EXPECT_EQ(LiveVariables.GetSystemVariable(25), 4);
  // A numbered name that leaves the game folder is refused for every slot.
  EXPECT_FALSE(SaveGame(-2, "../Save/SaveData"));
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "Save" / "SaveData-02.sav"));
}

TEST_F(SaveFilesTest, GameFolderWithCapitalsAndMissingSaveFolder) {
  // The game folder has a space and capitals, and it has no Save folder yet, so SaveGame must
  // create that folder. Data is copied across because the applying load reads the saved map's file
  // under the new GameFolder.
  const std::filesystem::path capital = folder_ / "My Game";
  std::filesystem::create_directories(capital);
  std::filesystem::copy(folder_ / "Data", capital / "Data", std::filesystem::copy_options::recursive);
  GameFolder = capital.string() + "/";
  MakeLiveState(5);
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  EXPECT_TRUE(std::filesystem::exists(capital / "Save" / "SaveData02.sav"));
  MakeLiveState(6);
  ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
  ExpectLiveState(5);
}

// Every mode is read at version 152. Version 153 is refused and its file is renamed with
// ".anotherGame".
TEST_F(SaveFilesTest, OldModesAndVersions) {
  MakeLiveState(21);
  struct Case {
    uint8_t mode;
    int16_t version;
    bool accepted;
  } cases[] = {{0, 152, true}, {1, 152, true}, {2, 152, true}, {3, 152, true}, {255, 152, true},
               {3, 153, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.version);
    // The Save folder is emptied each round, so SaveFolderNames sees only this round's file.
    std::filesystem::remove_all(folder_ / "Save");
    WriteSave("Save/SaveData03.sav", ImageOf("Demo", c.version), c.mode);
    // The live game is set to 1 before the load, so an accepted load shows as 21 and a refused one
    // leaves 1.
    MakeLiveState(1);
    EXPECT_EQ(LoadGame(3, true, false, "Save/SaveData"), c.accepted);
    ExpectLiveState(c.accepted ? 21 : 1);
    if (!c.accepted) {
      EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData03.sav.anotherGame"});
    }
    // ImageOf snapshots the live game, so state 21 must be live again before the next round builds
    // its image.
    MakeLiveState(21);
  }
}

TEST_F(SaveFilesTest, VersionsFrom32768ReadAsOldFormats) {
  for (int16_t version : {int16_t{-32768}, int16_t{-1}, int16_t{100}}) {
    std::vector<uint8_t> image = ImageOf("Demo", version);
    SaveBufferScope scope;
    SaveBuffer.Attach(image.data(), image.size());
    // Reading starts at position 1, just past the marker byte that ReadSaveHeader does not read.
    SaveBuffer.position = 1;
    std::string title;
    int16_t read = 0;
    ASSERT_TRUE(ReadSaveHeader(title, read));
    EXPECT_EQ(read, version);
    EXPECT_EQ(SaveFormatVersion, version);
    EXPECT_EQ(title, "Demo");
  }
  // Not taken for a newer program's file.
  WriteSave("Save/SaveData03.sav", ImageOf("Demo", -32768), kSaveModeChecked3);
  LoadGame(3, false, false, "Save/SaveData");
  EXPECT_FALSE(Exists("Save/SaveData03.sav.anotherGame"));
}

TEST_F(SaveFilesTest, EmptyTitleIsOneZeroByte) {
  *GameBasicSettings.GameTitle = "";
  const std::vector<uint8_t> image = ImageOf("", 152);
  EXPECT_EQ(image[0], kSaveImageMarker);
  // The bytes here are the title length 1 (low byte first), its high byte 0, the title's single
  // zero byte, and the low byte of version 152.
  EXPECT_EQ(image[1], 1);
  EXPECT_EQ(image[2], 0);
  EXPECT_EQ(image[3], 0);
  EXPECT_EQ(image[4], 152);
  EXPECT_EQ(image.back(), kSaveImageMarker);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  EXPECT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
}

TEST_F(SaveFilesTest, DamagedFilesAreRenamedAndTheGameStays) {
  MakeLiveState(8);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> good = ReadBytes("Save/SaveData01.sav");
  MakeLiveState(2);
  const char* endings[] = {".broken", ".brokenx", ".brokenxx"};
  for (int round = 0; round < 3; ++round) {
    std::vector<uint8_t> flipped = good;
    // Flips bit 0x20 in one byte near the middle, one byte further along each round. For a
    // 1000-byte file that is bytes 500, 501 and 502.
    flipped[flipped.size() / 2 + round] ^= 0x20;
    WriteBytes("Save/SaveData01.sav", flipped);
    LastErrorText.clear();
    EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
    ExpectLiveState(2);
    EXPECT_TRUE(Reported(M(L"セーブデータが破損しています、.brokenファイルに置き換えました")));
    // The renamed file gets the first free name: ".broken", then ".brokenx", then ".brokenxx",
    // since the earlier names are still taken.
    EXPECT_TRUE(Exists(std::string("Save/SaveData01.sav") + endings[round]));
    EXPECT_TRUE(Reported(std::string("SaveData01.sav") + endings[round]));
    EXPECT_FALSE(Exists("Save/SaveData01.sav"));
  }
  // The first one kept its bytes.
  std::vector<uint8_t> first = ReadBytes("Save/SaveData01.sav.broken");
  // Flipping the same bit back gives the good file, which shows that the rename kept the damaged
  // bytes untouched.
  first[first.size() / 2] ^= 0x20;
  EXPECT_EQ(first, good);
}

// Without the variable database's definition file a save cannot be fitted to the game: the
// game ends with a box naming the file, and the save, which is whole, stays as it is.
TEST_F(SaveFilesTest, AMissingDefinitionFileEndsTheGameAndLeavesTheSaveAlone) {
  struct Case {
    const char* name;
    bool apply, replayOnly;
  } cases[] = {{"applying load", true, false}, {"read into the cache", false, false}, {"replay", true, true}};
  MakeLiveState(8);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> saved = ReadBytes("Save/SaveData01.sav");
  const std::vector<uint8_t> definition = ReadBytes("Data/BasicData/CDataBase.project");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeLiveState(2);
    // Cleared, so that no cached snapshot from the save answers in place of reading the file.
    LiveSaveManager.Clear();
    std::filesystem::remove(folder_ / "Data/BasicData/CDataBase.project");
    LastErrorText.clear();
    // Drains any earlier message boxes, so that exactly one box is counted after this load.
    dxtest::TakeMessageBoxes();
    EXPECT_FALSE(LoadGame(1, c.apply, c.replayOnly, "Save/SaveData"));
    EXPECT_TRUE(DatabaseFatalShutdownRequested);
    EXPECT_EQ(SceneInEffect(), -1);
    const auto boxes = dxtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CDataBase.project"), std::string::npos);
    EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData01.sav"});
    EXPECT_EQ(ReadBytes("Save/SaveData01.sav"), saved);
    EXPECT_FALSE(Reported(M(L"セーブデータが破損しています、.brokenファイルに置き換えました")));
    ExpectLiveState(2);
    // The next run, with the file back, reads the save.
    WriteBytes("Data/BasicData/CDataBase.project", definition);
    DatabaseFatalShutdownRequested = false;
    // Puts back what the fatal path changed (the shutdown flag, the scene and the scene request)
    // and empties the cache, so the read below goes to the file again.
    SceneNumber = 1;
    SceneRequests.sceneAsked.reset();
    LiveSaveManager.Clear();
    EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 8);
  }
}

TEST_F(SaveFilesTest, ForeignShortAndUnknownFiles) {
  MakeLiveState(3);
  // A whole, valid file from a game titled "Another". Loading it fails, reports that title and
  // renames the file with ".anotherGame".
  WriteSave("Save/SaveData01.sav", ImageOf("Another", 152), kSaveModeChecked3);
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_TRUE(Reported("Another"));
  EXPECT_TRUE(Exists("Save/SaveData01.sav.anotherGame"));

  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  std::vector<uint8_t> file = ReadBytes("Save/SaveData02.sav");
  // Only the first 24 bytes are kept. The format tests reject a mode-3 file cut anywhere up to 27
  // bytes. This load fails quietly: the file stays and nothing is reported.
  WriteBytes("Save/SaveData02.sav", std::vector<uint8_t>(file.begin(), file.begin() + 24));
  MakeLiveState(4);
  LastErrorText.clear();
  EXPECT_FALSE(LoadGame(2, true, false, "Save/SaveData"));
  EXPECT_TRUE(Exists("Save/SaveData02.sav"));
  EXPECT_TRUE(LastErrorText.empty());

  // A full-length file with unknown mode 7. The load fails, the file keeps its name and the live
  // game is unchanged.
  file[kHeadMode] = 7;
  WriteBytes("Save/SaveData02.sav", file);
  EXPECT_FALSE(LoadGame(2, true, false, "Save/SaveData"));
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_TRUE(Exists("Save/SaveData02.sav"));
  ExpectLiveState(4);
}

// A free-space probe that reports no room at all, so every save's space check fails.
uint64_t NoRoom(const std::string&) { return 0; }

TEST_F(SaveFilesTest, FailedWritesKeepTheOldFile) {
  MakeLiveState(1);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> old = ReadBytes("Save/SaveData01.sav");
  MakeLiveState(2);

  // With no room, the save fails and reports the disk-full message, and the old file keeps its
  // bytes.
  SetSaveFreeSpaceProbe(NoRoom);
  EXPECT_FALSE(SaveGame(1, "Save/SaveData"));
  EXPECT_TRUE(Reported(M(L"セーブ処理エラー：ハードディスク容量が足りませんでした")));
  EXPECT_EQ(ReadBytes("Save/SaveData01.sav"), old);
  SetSaveFreeSpaceProbe(nullptr);

  // A directory that takes the slot's file name makes the write fail. The names check after the
  // save shows that no temporary was left behind and the directory is still there.
  std::filesystem::create_directories(folder_ / "Save" / "SaveData04.sav");
  EXPECT_FALSE(SaveGame(4, "Save/SaveData"));
  EXPECT_TRUE(Reported("SaveData04.sav"));
  EXPECT_EQ(SaveFolderNames(), (std::vector<std::string>{"SaveData01.sav", "SaveData04.sav"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Save" / "SaveData04.sav"));

  // Both failed saves left slot 1 as state 1, and loading it proves that.
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  ExpectLiveState(1);
}

// A game tells a written save from a failed one by reading a value back from the slot: after
// a failed save the slot answers what its file holds, whether or not the slot was read (and
// so cached) before the save. Disk full fails, and so does a name so long that no temporary
// file fits beside it.
TEST_F(SaveFilesTest, AFailedSaveReadsBackTheFile) {
  struct Case {
    bool readBefore;
    bool diskFull;
  };
  // "<242 letters>01.sav" is 248 bytes: the temporary's name, at least 8 more, passes 255.
  const std::string longName = "Save/" + std::string(242, 'L');
  for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
    std::filesystem::remove_all(folder_ / "Save");
    LiveSaveManager.Clear();
    MakeLiveState(1);
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
    const std::string name = c.diskFull ? std::string("Save/SaveData") : longName;
    // A long-name case gets a copy of slot 1's file under the long name, so that the slot holds
    // state 1 before the save that is bound to fail.
    if (!c.diskFull) std::filesystem::copy_file(folder_ / "Save/SaveData01.sav", folder_ / (longName + "01.sav"));
    // Reads once first, so that a snapshot of the file is in the cache when the save fails.
    if (c.readBefore) {
      ASSERT_EQ(ReadSaveVariable(1, kVar + 3, name), 1);
    }
    MakeLiveState(2);
    if (c.diskFull) SetSaveFreeSpaceProbe(NoRoom);
    EXPECT_FALSE(SaveGame(1, name));
    SetSaveFreeSpaceProbe(nullptr);
    // After the failure the slot answers 1 and "text 1", as in its file, and not 2, the state of
    // the failed save.
    EXPECT_EQ(ReadSaveVariable(1, kVar + 3, name), 1) << c.readBefore << c.diskFull;
    EXPECT_EQ(ReadSaveString(1, kString + 2, name), "text 1") << c.readBefore << c.diskFull;
  }
}

TEST_F(SaveFilesTest, ReplayLoadLeavesTheGameFresh) {
  MakeLiveState(7);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  MakeLiveState(9);
  // The third argument asks for a replay. The live game stays fresh (variable 0, scene 0) while
  // the snapshot, which holds 7, goes only into the cache.
  ASSERT_TRUE(LoadGame(1, true, true, "Save/SaveData"));
  EXPECT_EQ(GetVariable(kVar + 3), 0);
  EXPECT_EQ(SceneInEffect(), 0);
  EXPECT_TRUE(ReplayPlaying);
  SavePath p;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", p));
  EXPECT_EQ(LiveSaveManager.Snapshot(p.key).variables.GetVariable(kVar + 3), 7);
  // No save is written while a replay plays.
  std::filesystem::remove(folder_ / "Save" / "SaveData01.sav");
  // SaveGame reports success during a replay, but no file is written.
  EXPECT_TRUE(SaveGame(1, "Save/SaveData"));
  EXPECT_FALSE(Exists("Save/SaveData01.sav"));
}

TEST_F(SaveFilesTest, SaveWithoutVariableDatabaseEndsTheGame) {
  MakeLiveState(1);
  // The save is made with an empty variable database. The databases are then reloaded from their
  // files, and the load refuses the save and leaves state 2 in place.
  VariableDatabase = Database{};
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  LoadDatabases(false);
  MakeLiveState(2);
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(SceneInEffect(), -1);
  ExpectLiveState(2);
}

// Only a regular file inside the save folder is a save: a slot that is a link is neither read
// nor written through; a temporary file a kill left behind goes at the next start.
TEST_F(SaveFilesTest, LinkedSlotsAreNotFollowedAndStaleTemporariesGo) {
  MakeLiveState(11);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::filesystem::path outside = folder_.parent_path() / (folder_.filename().string() + "-outside.sav");
  std::filesystem::copy_file(folder_ / "Save" / "SaveData01.sav", outside,
                             std::filesystem::copy_options::overwrite_existing);
  // Slot 2 is a link to a valid save outside the folder, and slot 3 is a directory. Both loads
  // fail, and state 99 stays.
  std::filesystem::create_symlink(outside, folder_ / "Save" / "SaveData02.sav");
  std::filesystem::create_directories(folder_ / "Save" / "SaveData03.sav");
  MakeLiveState(99);
  EXPECT_FALSE(LoadGame(2, true, false, "Save/SaveData"));
  EXPECT_FALSE(LoadGame(3, true, false, "Save/SaveData"));
  ExpectLiveState(99);
  std::filesystem::remove(outside);

  // Only a regular file ending in ".sav.tmp" is removed when the manager starts. Another ".tmp"
  // name and a directory with that ending both stay, as does the real save.
  WriteBytes("Save/SaveData04.sav.tmp", {1, 2, 3});
  WriteBytes("Save/Keep.txt.tmp", {1});
  std::filesystem::create_directories(folder_ / "Save" / "Folder.sav.tmp");
  StartSaveManager();
  EXPECT_FALSE(Exists("Save/SaveData04.sav.tmp"));
  EXPECT_TRUE(Exists("Save/Keep.txt.tmp"));
  EXPECT_TRUE(Exists("Save/Folder.sav.tmp"));
  EXPECT_TRUE(Exists("Save/SaveData01.sav"));
}

}  // namespace
