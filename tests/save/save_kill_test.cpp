// A process killed while its save command's write is on its own thread loses nothing: the
// slot that held a save holds either the whole old file or the whole new one, and the next
// start clears the temporary file the write left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "foundation/game_files.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

// The write end of the pipe the child's save thread tells the test on, as it starts to write.
int writeBegunPipe = -1;
uint64_t TellingProbe(const std::string&) {
  const char byte = 1;
  (void)!::write(writeBegunPipe, &byte, 1);
  return UINT64_MAX;
}

// Cells that do not compress: the file is megabytes (tens for 400 arrays), its write long.
void FillManyXYArrays(int arrays = 400) {
  uint32_t seed = 12345;
  for (int key = 10; key < 10 + arrays; ++key) {
    XYArray& array = LiveXYArrays.byNumber[key];
    array.assign(64, std::vector<int32_t>(64));
    for (auto& row : array)
      for (int32_t& cell : row) cell = static_cast<int32_t>(seed = seed * 1664525u + 1013904223u);
  }
}

enum class KillPoint { kAsTheWriteBegins, kWithTheTemporaryFileBegun, kNever };

class SaveKillTest : public SaveTest {
 protected:
  void TearDown() override {
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }
  // The child saves the big game (live state 2) over slot 1 on the save thread and waits
  // for it; the test kills it at the point.
  void SaveInAChildAndKill(KillPoint point) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeBegunPipe = fds[1];
      SetSaveFreeSpaceProbe(TellingProbe);
      MakeLiveState(2);
      FillManyXYArrays();
      const bool written = StartSaveGame(1, "Save/SaveData") && LiveSaveManager.SettleAllWrites();
      ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    char byte = 0;
    const bool begun = ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    EXPECT_TRUE(begun);
    int status = 0;
    if (point == KillPoint::kWithTheTemporaryFileBegun) {
      std::error_code ec;
      while (::waitpid(child, &status, WNOHANG) == 0) {
        bool begunWriting = false;
        for (const std::filesystem::path& temporary : TemporariesIn(folder_ / "Save"))
          begunWriting = begunWriting || (std::filesystem::file_size(temporary, ec) > 0 && !ec);
        if (begunWriting) break;
      }
    }
    if (point != KillPoint::kNever) ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (point == KillPoint::kNever) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
};

TEST_F(SaveKillTest, TheSlotHoldsTheOldSaveOrTheNewOneWhole) {
  for (KillPoint point : {KillPoint::kAsTheWriteBegins, KillPoint::kWithTheTemporaryFileBegun, KillPoint::kNever}) {
    SCOPED_TRACE(static_cast<int>(point));
    LiveXYArrays.byNumber.clear();
    MakeLiveState(1);
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

    SaveInAChildAndKill(point);

    // The next start: the temporary file goes, the slot loads whole.
    StartSaveManager();
    ClearFolderListingCache();
    EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData01.sav"});
    MakeLiveState(9);
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    SceneRequests.reloadPending = false;
    const int32_t saved = GetVariable(kVar + 3);
    if (point == KillPoint::kNever) {
      EXPECT_EQ(saved, 2);
    }
    ASSERT_TRUE(saved == 1 || saved == 2) << saved;
    ExpectLiveState(saved);
    EXPECT_EQ(LiveXYArrays.byNumber.size(), saved == 2 ? 401u : 1u);
    EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
  }
}

// A slot saved every frame with a game whose save takes many frames to encode and write,
// killed at a random moment once the file has moved on a few times: the slot holds a whole
// save, never older than the newest save that had been written when the process died.
TEST_F(SaveKillTest, ASlotSavedEveryFrameIsKilledWithinOneSaveOfTheNewest) {
  struct Record {
    int32_t issued;  // the newest save issued
    int32_t landed;  // the newest save written to the file (0: none yet)
  };
  std::mt19937 random(84);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(folder_ / "Save");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SavePath path;
      if (!BuildSavePath(2, "Save/SaveData", path)) ::_exit(1);
      FillManyXYArrays(100);  // 1.6 MB: many frames to encode and write
      std::map<uint64_t, int32_t> valueOfTurn;
      for (int32_t frame = 1;; ++frame) {
        MakeLiveState(frame);
        if (!StartSaveGame(2, "Save/SaveData")) ::_exit(1);
        valueOfTurn[LiveSaveManager.savesIssued] = frame;
        FlushSaveFileWrites();  // the frame's end
        Record record{frame, 0};
        const auto lane = LiveSaveManager.writesUnderway.find(path.key);
        if (lane != LiveSaveManager.writesUnderway.end()) {
          const auto landed = valueOfTurn.find(lane->second->LandedTurn());
          if (landed != valueOfTurn.end()) record.landed = landed->second;
        }
        if (::write(fds[1], &record, sizeof record) != sizeof record) ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    ::close(fds[1]);
    // Killed once the file has been written three times, a random number of frames later.
    const int framesAfter = std::uniform_int_distribution<int>(0, 30)(random);
    Record last{0, 0};
    int landings = 0;
    int after = -1;
    for (int frames = 0; frames < 100000; ++frames) {
      Record record{};
      if (::read(fds[0], &record, sizeof record) != sizeof record) break;
      if (record.landed != last.landed) ++landings;
      last = record;
      if (landings >= 3 && ++after >= framesAfter) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    ASSERT_GE(landings, 3) << "the file did not move on while the slot was saved every frame";

    StartSaveManager();
    ClearFolderListingCache();
    LiveSaveManager.Clear();
    MakeLiveState(0);
    ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
    SceneRequests.reloadPending = false;
    const int32_t saved = GetVariable(kVar + 3);
    EXPECT_GE(saved, last.landed) << "issued " << last.issued;
    EXPECT_LE(saved, last.issued + 1);
    ExpectLiveState(saved);
    EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
  }
}

}  // namespace
