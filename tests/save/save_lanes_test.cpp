// One lane per save file whatever name a command gives it, a temporary file of each write's
// own, writes made in the frame that wait for their lane a bounded time, and a way out that
// waits for a save as long as it keeps writing.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/atomic_file.h"
#include "save/save_file_format.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

// The writes are held at a chosen step of their progress until the test lets one through
// (or, so that a fault never hangs the run, for ten seconds at most).
std::atomic<int> holdAtStep{0};  // 0: no hold; 1: once encoded; 2: once the bytes are written
std::atomic<int> stepsSeen{0};
std::atomic<int> permits{0};
std::atomic<int> heldNow{0};
std::atomic<bool> holdForever{false};
std::atomic<int> sleepPerStepMs{0};

thread_local int stepOfThisWrite = 0;

void SteppedProbe() {
  ++stepsSeen;
  ++stepOfThisWrite;
  if (sleepPerStepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepPerStepMs.load()));
  if (holdAtStep == 0 || stepOfThisWrite != holdAtStep) return;
  ++heldNow;
  WaitForPermit(permits, holdForever);
  --heldNow;
}

// Every write starts counting its steps afresh: the probe's count is per thread, and a lane's
// worker writes one save after another.
uint64_t FreshSteps(const std::string&) {
  stepOfThisWrite = 1;  // the step "encoded" came just before this probe
  return UINT64_MAX;
}

class SaveLanesTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    holdAtStep = 0;
    stepsSeen = 0;
    permits = 0;
    heldNow = 0;
    holdForever = false;
    sleepPerStepMs = 0;
    SetSaveWriteProgressProbe(SteppedProbe);
    SetSaveFreeSpaceProbe(FreshSteps);
  }
  void TearDown() override {
    holdForever = false;
    permits = 1000;
    sleepPerStepMs = 0;
    LiveSaveManager.writeWaitBound = kSaveWriteWaitBound;
    LiveSaveManager.SettleAllWrites();
    SetSaveWriteProgressProbe(nullptr);
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }

  static void WaitUntilHeld(int count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heldNow < count && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(heldNow.load(), count);
  }
  static void WaitUntilNoneHeld() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heldNow > 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The value a save file on disk holds, read past the save manager; -1 when the file is
  // missing, empty or not whole.
  int32_t FileValue(const std::string& relative) {
    std::vector<uint8_t> file = ReadBytes(relative);
    if (file.empty()) return -1;
    DecodedSave decoded;
    auto scratch = std::make_unique<SaveSnapshot>();
    std::string title;
    if (CheckSaveFile(file, decoded, *scratch, title) != SaveParseResult::kAccepted) return -1;
    return scratch->variables.GetVariable(kVar + 3, &scratch->variableDatabase);
  }
};

// Slot 2 of "Save/SaveData" and the file named "Save//SaveData02.sav" (or with "\\" and a
// doubled separator) are one file: saves of it in one frame share its lane, land in the order
// they were issued, and the slot reads the newest, with nothing reported.
TEST_F(SaveLanesTest, OneFileUnderTwoSpellingsHasOneLane) {
  for (const char* spelling : {"Save//SaveData02.sav", "Save\\\\SaveData02.sav", "Save/./SaveData02.sav"}) {
    SCOPED_TRACE(spelling);
    SavePath a, b;
    ASSERT_TRUE(NameSavePath(2, "Save/SaveData", a));
    if (!NameSavePath(0, spelling, b)) continue;  // a spelling the path rule refuses names no file
    EXPECT_EQ(a.fullPath, b.fullPath);
    EXPECT_EQ(a.key, b.key);
  }
  holdAtStep = 2;
  MakeLiveState(1);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  MakeLiveState(2);
  ASSERT_TRUE(StartSaveGame(0, "Save//SaveData02.sav"));
  EXPECT_EQ(LiveSaveManager.writesUnderway.size(), 1u);
  WaitUntilHeld(1);
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), -1) << "nothing renamed into place yet";
  ++permits;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (FileValue("Save/SaveData02.sav") != 1 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 1) << "the first save, whole";
  WaitUntilHeld(1);  // the second save, held in its turn
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 1);
  ++permits;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 2);
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 2);
  EXPECT_EQ(ReadSaveVariable(0, kVar + 3, "Save//SaveData02.sav"), 2);
  EXPECT_TRUE(TemporariesIn(folder_ / "Save").empty());
  EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData02.sav"});
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// Two writers of one file (another player on the same game folder), each slow: the save's
// write holds with its temporary file written, the other writer's write lands meanwhile, and
// the save then lands after it. Each write has its own temporary: neither takes the other's,
// nothing is reported, and the file on disk is whole at every step.
TEST_F(SaveLanesTest, TwoWritersOfOneFileEachLandWhole) {
  MakeLiveState(7);
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  const std::vector<uint8_t> othersSave = ReadBytes("Save/SaveData02.sav");  // the other player's
  MakeLiveState(1);
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  ASSERT_EQ(FileValue("Save/SaveData02.sav"), 1);

  holdAtStep = 2;
  MakeLiveState(3);
  ASSERT_TRUE(StartSaveGame(2, "Save/SaveData"));
  WaitUntilHeld(1);
  ASSERT_EQ(TemporariesIn(folder_ / "Save").size(), 1u);
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 1) << "the old save, whole, while the new one is written";

  // The other writer writes its save whole meanwhile.
  holdAtStep = 0;
  std::thread other([&] {
    EXPECT_EQ(WriteFileAtomically(folder_.string() + "/Save/SaveData02.sav", othersSave),
              AtomicWriteResult::kWritten);
  });
  other.join();
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 7);
  ASSERT_EQ(TemporariesIn(folder_ / "Save").size(), 1u) << "the held save's temporary is still its own";

  holdAtStep = 2;
  ++permits;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_EQ(FileValue("Save/SaveData02.sav"), 3);
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 3);
  EXPECT_TRUE(TemporariesIn(folder_ / "Save").empty());
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// Writes made in the frame (a single value written at once, the frame's end flush of changed
// values, a save made at once) wait for a write that never ends a bounded time: the write is
// reported once and left, and the frame goes on.
TEST_F(SaveLanesTest, AWriteInTheFrameWaitsABoundedTime) {
  MakeLiveState(1);
  ASSERT_TRUE(SaveGame(3, "Save/SaveData"));
  LiveSaveManager.writeWaitBound = std::chrono::milliseconds(50);
  holdAtStep = 2;
  holdForever = true;
  const std::string unfinished = M(L"セーブデータの書き込みが終わりませんでした");

  LiveSaveManager.Clear();  // the single-value write finds no current snapshot: written at once
  LastErrorText.clear();
  const int before = ReportsLogged();
  WriteSaveVariable(3, kVar + 3, 40, "Save/SaveData");
  EXPECT_TRUE(Reported(unfinished)) << LastErrorText;
  EXPECT_TRUE(Reported("SaveData03.sav")) << LastErrorText;
  EXPECT_EQ(ReportsLogged(), before + 1);
  // A second value, the frame's end flush and a save made at once all queue behind the write
  // that never ends: told of once, not waited for again.
  WriteSaveVariable(3, kVar + 4, 41, "Save/SaveData");
  FlushSaveFileWrites();
  MakeLiveState(5);
  EXPECT_FALSE(SaveGame(3, "Save/SaveData"));
  EXPECT_EQ(ReportsLogged(), before + 1);
  EXPECT_EQ(FileValue("Save/SaveData03.sav"), 1);

  // The way out names the file once more, and lets the write go.
  LastErrorText.clear();
  EXPECT_FALSE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported(unfinished)) << LastErrorText;
  EXPECT_TRUE(LiveSaveManager.writesUnderway.empty());
  holdForever = false;
  permits = 1000;
  WaitUntilNoneHeld();
}

// The way out waits for a save as long as it keeps writing: each step of the write comes
// within the bound, the whole write takes longer than the bound, and it lands.
TEST_F(SaveLanesTest, TheWayOutWaitsForASaveThatKeepsWriting) {
  LiveSaveManager.writeWaitBound = std::chrono::milliseconds(1000);
  sleepPerStepMs = 400;  // at least four steps: encoded, written, flushed, renamed
  MakeLiveState(9);
  ASSERT_TRUE(StartSaveGame(1, "Save/SaveData"));
  LastErrorText.clear();
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_GE(stepsSeen.load(), 4);
  EXPECT_EQ(FileValue("Save/SaveData01.sav"), 9);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

}  // namespace
