// A slot saved more often than one save takes to encode and write: the save underway always
// writes, the newest save takes the place of one that has not started, so the file keeps
// advancing, never more than the save being written and one more behind the newest. Looks
// at the file wait only for the saves issued before them, and a write that does not end is
// waited for a bounded time.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "save/save_file_format.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

// Every write's free-space probe (called on the lane's worker once the save is encoded,
// before it is written) waits until the test lets one write through, then answers plenty of
// room. A held write stands for an encoding or a disk slower than the game's frames.
std::atomic<int> permits{0};
std::atomic<int> writesBegun{0};
std::atomic<bool> holdForever{false};

uint64_t GatedProbe(const std::string&) {
  ++writesBegun;
  WaitForPermit(permits, holdForever);
  return UINT64_MAX;
}

class SaveWriteLaneTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    permits = 0;
    writesBegun = 0;
    holdForever = false;
    SetSaveFreeSpaceProbe(GatedProbe);
    ASSERT_TRUE(BuildSavePath(2, "Save/SaveData", path_));
  }
  void TearDown() override {
    holdForever = false;
    permits = 1000;
    LiveSaveManager.writeWaitBound = kSaveWriteWaitBound;
    LiveSaveManager.SettleAllWrites();
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }

  // One frame of a game that saves slot 2 every frame: the save, then the frame's end.
  void SaveFrame(int32_t value) {
    MakeLiveState(value);
    ASSERT_TRUE(StartSaveGame(2, "Save/SaveData")) << value;
    FlushSaveFileWrites();  // the frame's end settles what has ended
  }
  SaveWriteLane* Lane() {
    auto it = LiveSaveManager.writesUnderway.find(path_.key);
    return it == LiveSaveManager.writesUnderway.end() ? nullptr : it->second.get();
  }
  // Lets the write underway through and waits until it has ended.
  void LetOneWriteThrough() {
    SaveWriteLane* lane = Lane();
    ASSERT_NE(lane, nullptr);
    const uint64_t landed = lane->LandedTurn();
    ++permits;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lane->LandedTurn() == landed && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(lane->LandedTurn(), landed);
  }
  // The value the slot's file holds on disk now, read past the save manager; -1 when the
  // file is missing or not whole.
  int32_t FileValue() {
    std::vector<uint8_t> file = ReadBytes("Save/SaveData02.sav");
    if (file.empty()) return -1;
    DecodedSave decoded;
    auto scratch = std::make_unique<SaveSnapshot>();
    std::string title;
    if (CheckSaveFile(file, decoded, *scratch, title) != SaveParseResult::kAccepted) return -1;
    return scratch->variables.GetVariable(kVar + 3, &scratch->variableDatabase);
  }

  SavePath path_;
};

// Saves every frame while each write outlasts several frames: every write that begins
// reaches the file, and the next one to begin is the newest save issued by then, so the file
// advances with each write and lags the newest by at most the save being written and one.
TEST_F(SaveWriteLaneTest, ASlotSavedEveryFrameKeepsAdvancing) {
  struct Case {
    const char* name;
    int framesPerWrite;  // frames a write takes
  };
  for (const Case& c : {Case{"a write a frame", 1}, Case{"a write every 3 frames", 3}, Case{"every 7", 7}}) {
    LiveSaveManager.Clear();
    std::filesystem::remove_all(folder_ / "Save");
    permits = 0;
    writesBegun = 0;
    int32_t newestWhenTheWriteBegan = 1;  // the first save begins at once
    int32_t lastWritten = -1;
    int writes = 0;
    for (int32_t frame = 1; frame <= 40; ++frame) {
      SaveFrame(frame);
      ASSERT_NE(Lane(), nullptr);
      if (frame % c.framesPerWrite != 0) continue;
      LetOneWriteThrough();
      ++writes;
      // The write that ended holds the newest save issued when it began, never an older one.
      const int32_t written = FileValue();
      EXPECT_EQ(written, newestWhenTheWriteBegan) << c.name << " frame " << frame;
      EXPECT_GT(written, lastWritten) << c.name << " frame " << frame;
      lastWritten = written;
      // The save waiting behind it, the newest, has begun in its place; with none waiting
      // the next save begins as it is issued.
      if (Lane()->Done()) {
        newestWhenTheWriteBegan = frame + 1;
      } else {
        newestWhenTheWriteBegan = frame;
      }
    }
    permits = 1000;
    EXPECT_TRUE(LiveSaveManager.SettleAllWrites()) << c.name;
    // Writes began only for the saves written above and the two at most left at the end
    // (the one underway and the newest): every other save gave its place before it began.
    EXPECT_LE(writesBegun, writes + 2) << c.name;
    EXPECT_EQ(FileValue(), 40) << c.name;
    EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 40) << c.name;
  }
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// A command's mark covers the saves issued before it: it lands with the first write that
// holds the newest of them (within one write after the one underway), however many saves
// come after it, and a mark taken with no save underway has landed already.
TEST_F(SaveWriteLaneTest, AMarkLandsWithinOneSaveOfTheOneUnderway) {
  EXPECT_TRUE(SaveWritesLanded(MarkSaveWrites(2, "Save/SaveData")));
  SaveFrame(1);  // begins at once, held
  SaveFrame(2);
  SaveFrame(3);  // waits, in the place of 2
  const SaveWritesMark mark = MarkSaveWrites(2, "Save/SaveData");
  EXPECT_FALSE(SaveWritesLanded(mark));
  EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(2, "Save/SaveData")));
  EXPECT_TRUE(SaveWritesLanded(MarkSaveWrites(3, "Save/SaveData")));  // another slot
  for (int32_t frame = 4; frame <= 6; ++frame) SaveFrame(frame);  // 6 waits in the place of 3
  LetOneWriteThrough();  // save 1 lands; save 6 begins
  EXPECT_EQ(FileValue(), 1);
  EXPECT_FALSE(SaveWritesLanded(mark));
  SaveFrame(7);  // saves go on: the mark does not wait for them
  LetOneWriteThrough();  // save 6 lands: it took the place of the mark's newest save
  EXPECT_EQ(FileValue(), 6);
  EXPECT_TRUE(SaveWritesLanded(mark));
  EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(2, "Save/SaveData")));  // save 7 is still on its way
}

// A read of the slot issued among the saves returns once the saves issued before it have
// ended, with the newest of them; the saves issued after it are not its to wait for.
TEST_F(SaveWriteLaneTest, AReadAmongTheSavesReturnsAfterTheSavesIssuedBeforeIt) {
  SaveFrame(1);
  SaveFrame(2);
  SaveFrame(3);
  std::thread letGo([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    permits += 2;  // the write underway and the one waiting behind it
  });
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 3);
  letGo.join();
  EXPECT_EQ(writesBegun, 2);  // saves 1 and 3: save 2 gave its place to 3 and never began
  EXPECT_EQ(Lane(), nullptr);
  EXPECT_EQ(FileValue(), 3);
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// A command's look once its mark has landed reads the file as it is, without waiting for the
// saves issued after the mark; those saves, landing later, leave the slot to be read again.
TEST_F(SaveWriteLaneTest, ALookAfterItsMarkLandedDoesNotWaitForLaterSaves) {
  SaveFrame(1);
  const SaveWritesMark mark = MarkSaveWrites(2, "Save/SaveData");
  LetOneWriteThrough();
  EXPECT_TRUE(SaveWritesLanded(mark));
  SaveFrame(2);  // begins at once, held
  SaveFrame(3);  // waits
  {
    SaveLookAfterMark look(mark);
    EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 1);
  }
  // Nothing was let through meanwhile: a look that waited would have reported the held
  // write as one that does not end.
  EXPECT_FALSE(SaveWritesLanded(MarkSaveWrites(2, "Save/SaveData")));
  permits += 2;
  EXPECT_TRUE(LiveSaveManager.SettleAllWrites());
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 3);
  EXPECT_EQ(ReadSaveString(2, kString + 2, "Save/SaveData"), "text 3");
  EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
}

// A write that never ends (a folder that stopped answering): a look at the file waits for it
// a bounded time, reports it once, and finds the file as it was; the way out waits a bounded
// time too, names the file it could not finish, and lets the write go.
TEST_F(SaveWriteLaneTest, AWriteThatNeverEndsIsWaitedForABoundedTime) {
  MakeLiveState(1);
  permits = 1;
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));  // the file as it was
  holdForever = true;
  LiveSaveManager.writeWaitBound = std::chrono::milliseconds(50);
  SaveFrame(2);
  SaveFrame(3);
  const SaveWritesMark mark = MarkSaveWrites(2, "Save/SaveData");
  EXPECT_FALSE(SaveWritesLanded(mark));
  const std::string unfinished = M(L"セーブデータの書き込みが終わりませんでした");

  LastErrorText.clear();
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 1);
  EXPECT_TRUE(Reported(unfinished)) << LastErrorText;
  EXPECT_TRUE(Reported("SaveData02.sav")) << LastErrorText;
  // Told once: the next look neither waits nor tells again.
  LastErrorText.clear();
  EXPECT_EQ(ReadSaveVariable(2, kVar + 3, "Save/SaveData"), 1);
  LoadGame(2, false, false, "Save/SaveData");
  EXPECT_FALSE(Reported(unfinished)) << LastErrorText;
  // A save made in the frame never writes over the file beside the write that never ended.
  MakeLiveState(4);
  EXPECT_FALSE(SaveGame(2, "Save/SaveData"));
  EXPECT_EQ(FileValue(), 1);

  // The way out.
  SaveWriteLane* letGo = Lane();
  LastErrorText.clear();
  EXPECT_FALSE(LiveSaveManager.SettleAllWrites());
  EXPECT_TRUE(Reported(unfinished)) << LastErrorText;
  EXPECT_TRUE(Reported("SaveData02.sav")) << LastErrorText;
  EXPECT_TRUE(LiveSaveManager.writesUnderway.empty());
  EXPECT_TRUE(SaveWritesLanded(MarkSaveWrites(2, "Save/SaveData")));
  EXPECT_EQ(FileValue(), 1);
  // A return to the title forgets a write that does not end, without hanging on it.
  SaveFrame(5);
  SaveWriteLane* forgotten = Lane();
  LiveSaveManager.Clear();
  EXPECT_TRUE(LiveSaveManager.writesUnderway.empty());

  // The writes let go end when the folder answers again; nothing waits for them but this
  // test, before its folder goes.
  holdForever = false;
  permits = 1000;
  while (!letGo->Done() || !forgotten->Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
