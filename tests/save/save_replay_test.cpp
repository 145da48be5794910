// Saves that hold a replay: only the replay load reads its entries; the other loads and the
// reads of single values pass over its bytes.
#include <cstring>
#include <memory>

#include "foundation/error_report.h"
#include "gamedata/random.h"
#include "gamedata/replay.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_format.h"
#include "save/save_snapshot.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

constexpr const char* kFile = "Save/SaveData01.sav";

class SaveReplayTest : public SaveTest {
 protected:
  // A replay section: the present byte, the count and the entries.
  static std::vector<uint8_t> Section(uint32_t count, const std::vector<uint8_t>& entries) {
    std::vector<uint8_t> section = {0x01};
    for (int shift = 0; shift < 32; shift += 8) section.push_back(static_cast<uint8_t>(count >> shift));
    section.insert(section.end(), entries.begin(), entries.end());
    return section;
  }
  // A save of the live game whose replay section is the given one.
  void WriteSaveWithReplay(const std::vector<uint8_t>& section) {
    std::vector<uint8_t> image = LiveGameImage(*GameBasicSettings.GameTitle);
    // The player writes no replay (the single 0 byte before the closing marker): an older
    // file's section takes its place.
    ASSERT_GE(image.size(), 2u);
    ASSERT_EQ(image[image.size() - 2], 0x00);
    image.resize(image.size() - 2);
    image.insert(image.end(), section.begin(), section.end());
    image.push_back(kSaveImageMarker);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeSaveFile(image, kSaveModeChecked3, [] { return uint8_t{0x3D}; }, file));
    WriteBytes(kFile, file);
  }
  // The image of the save file, marker to marker.
  std::vector<uint8_t> FileImage() {
    std::vector<uint8_t> file = ReadBytes(kFile);
    DecodedSave decoded;
    if (DecodeSaveFile(file, decoded) != SaveDecodeResult::kOk) return {};
    return std::vector<uint8_t>(decoded.bytes.begin() + static_cast<std::ptrdiff_t>(decoded.imageStart),
                                decoded.bytes.end());
  }
  static bool EndsWith(const std::vector<uint8_t>& image, const std::vector<uint8_t>& tail) {
    return image.size() >= tail.size() && std::equal(tail.begin(), tail.end(), image.end() - static_cast<std::ptrdiff_t>(tail.size()));
  }
  SaveSnapshot& SlotSnapshot() {
    SavePath p;
    EXPECT_TRUE(BuildSavePath(1, "Save/SaveData", p));
    return LiveSaveManager.Snapshot(p.key);
  }
};

// A replay of a few million entries, runs and seeds mixed. A read and an applying load keep
// its bytes once (in the cached snapshot, shared by its copies) and never read its entries;
// the replay load keeps them once more, as compactly as the file. A write of one value
// rewrites the file with no replay, as every save is written.
TEST_F(SaveReplayTest, ALargeReplayCostsItsBytesAndIsReadOnlyForPlayback) {
  constexpr uint32_t kEntries = 3000000;
  Replay built;
  built.entries.clear();
  built.entries.reserve(size_t{kEntries} * 2 + 4096);
  for (uint32_t i = 0; i < kEntries; ++i) {
    if (i % 1000 == 0) built.Append(kReplaySeedMarker, static_cast<int32_t>(i));
    else built.Append(static_cast<uint8_t>(1 + i % 240), static_cast<int32_t>(i & 0xFF));
  }
  const std::vector<uint8_t> section = Section(kEntries, built.entries);
  built = Replay{};
  MakeLiveState(5);
  WriteSaveWithReplay(section);
  const std::vector<uint8_t> fileBefore = ReadBytes(kFile);
  MakeLiveState(9);
  LiveReplay = Replay{};
  LiveReplay.RecordFrame(3);
  LiveReplay.RecordFrame(4);
  const std::vector<uint8_t> recording = LiveReplay.entries;

  // A read: the section is kept as bytes, once, and the live recording is not touched.
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 5);
  {
    SaveSnapshot& snapshot = SlotSnapshot();
    ASSERT_NE(snapshot.replaySection, nullptr);
    EXPECT_EQ(*snapshot.replaySection, section);
    EXPECT_LE(snapshot.replaySection->capacity(), section.size());
    const SaveSnapshot copy = snapshot;
    EXPECT_EQ(copy.replaySection.get(), snapshot.replaySection.get()) << "copies share the bytes";
  }
  EXPECT_EQ(LiveReplay.entries, recording);

  // An applying load: the game is the save's, the recording goes on as it was.
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(GetVariable(kVar + 3), 5);
  EXPECT_EQ(LiveReplay.entries, recording);
  EXPECT_FALSE(ReplayPlaying);

  // The replay load: the entries as the file holds them, in no more room than they take there.
  ASSERT_TRUE(LoadGame(1, true, true, "Save/SaveData"));
  EXPECT_TRUE(ReplayPlaying);
  ASSERT_EQ(LiveReplay.entries.size(), section.size() - 5);
  EXPECT_TRUE(std::equal(LiveReplay.entries.begin(), LiveReplay.entries.end(), section.begin() + 5));
  EXPECT_LE(LiveReplay.entries.capacity(), section.size());
  EXPECT_EQ(LiveReplay.playPosition, 0);
  EXPECT_EQ(LiveReplay.playOffset, 0u);
  EXPECT_LE(SlotSnapshot().replaySection->capacity(), section.size());
  ReplayPlaying = false;

  // A write of one value rewrites the file as every save is written: with no replay.
  LiveSaveManager.Clear();
  WriteSaveVariable(1, kVar + 4, 77, "Save/SaveData");
  FlushSaveFileWrites();
  ASSERT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_NE(ReadBytes(kFile), fileBefore);
  EXPECT_TRUE(EndsWith(FileImage(), {0x00, kSaveImageMarker}));
  LiveSaveManager.Clear();
  EXPECT_EQ(ReadSaveVariable(1, kVar + 4, "Save/SaveData"), 77);
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 5);
}

// A save written here holds no replay: nothing is kept, and a rewrite writes the single byte.
TEST_F(SaveReplayTest, ASaveWithoutAReplayKeepsNone) {
  MakeLiveState(4);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 4);
  EXPECT_EQ(SlotSnapshot().replaySection, nullptr);
  WriteSaveVariable(1, kVar + 4, 6, "Save/SaveData");
  FlushSaveFileWrites();
  ASSERT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(EndsWith(FileImage(), {0x00, kSaveImageMarker}));
}

// A count that the two-bytes-an-entry check lets through, of entries that take five: the
// data run out, and every kind of load refuses the file as damaged.
TEST_F(SaveReplayTest, ACountThatRunsOutIsDamage) {
  std::vector<uint8_t> entries;
  for (int i = 0; i < 4000; ++i) {
    entries.push_back(kReplaySeedCheck);
    entries.insert(entries.end(), {1, 2, 3, 4});
  }
  const std::vector<uint8_t> section = Section(static_cast<uint32_t>(entries.size() / 2), entries);
  struct Case {
    const char* name;
    bool apply, replayOnly;
  } cases[] = {{"read into the cache", false, false}, {"applying load", true, false}, {"replay", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_ / "Save" / "SaveData01.sav.broken");
    MakeLiveState(3);
    WriteSaveWithReplay(section);
    MakeLiveState(8);
    LiveSaveManager.Clear();
    LastErrorText.clear();
    EXPECT_FALSE(LoadGame(1, c.apply, c.replayOnly, "Save/SaveData"));
    EXPECT_TRUE(Reported(M(L"セーブデータが破損しています、.brokenファイルに置き換えました")));
    EXPECT_TRUE(Exists("Save/SaveData01.sav.broken"));
    EXPECT_FALSE(ReplayPlaying);
    ExpectLiveState(8);
  }
}

// Ten thousand seed checks that all differ, met in one frame of a playback: one report of
// the seed, then one of the end.
TEST_F(SaveReplayTest, APlaybackReportsDifferingSeedsOnce) {
  Replay built;
  built.entries.clear();
  for (int i = 0; i < 10; ++i) built.Append(0, 0);
  for (int i = 0; i < 10000; ++i) built.Append(kReplaySeedCheck, 12345);
  built.Append(1, kReplayUp);
  MakeLiveState(2);
  Random(2, 777);
  WriteSaveWithReplay(Section(10000 + 11, built.entries));
  ASSERT_TRUE(LoadGame(1, true, true, "Save/SaveData"));
  ASSERT_EQ(Random(1), 777u);
  // The title has handed over to the map scene, and the fresh game is in place.
  SceneRequests.sceneAsked.reset();
  SceneRequests.reloadPending = false;
  SceneNumber = 1;
  const int before = ReportsLogged();
  uint8_t f[8] = {};
  LiveReplay.PlayFrame(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(ReportsLogged() - before, 1);
  EXPECT_TRUE(Reported("12345"));
  LiveReplay.PlayFrame(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  EXPECT_TRUE(ReplayEnded);
  EXPECT_EQ(ReportsLogged() - before, 2);
  ReplayPlaying = ReplayEnded = false;
}

}  // namespace
