// Start-up work done on a thread of its own while the window opens: its reports come out on
// the main thread, in their order, where the work is taken over; a start-up that stops
// before that says nothing of it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/shutdown.h"
#include "app/startup.h"
#include "app/startup_read_ahead.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "messages/message_table.h"
#include "support/game_state_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadLog(const fs::path& folder) {
  std::ifstream in(folder / "Game_ErrorLog.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The positions of `texts` in `log`, npos for a missing one.
std::vector<size_t> PositionsIn(const std::string& log, const std::vector<std::string>& texts) {
  std::vector<size_t> at;
  for (const std::string& t : texts) at.push_back(log.find(t));
  return at;
}

void ExpectInThisOrder(const std::string& log, const std::vector<std::string>& texts) {
  const std::vector<size_t> at = PositionsIn(log, texts);
  for (size_t i = 0; i < at.size(); ++i) {
    ASSERT_NE(at[i], std::string::npos) << texts[i] << " in\n" << log;
    if (i > 0) {
      EXPECT_LT(at[i - 1], at[i]) << texts[i - 1] << " before " << texts[i];
    }
  }
}

class ReadAheadTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("read-ahead");
    GameFolder = folder_.string() + "/";
    HoldReports(true);
  }
  void TearDown() override {
    AbandonReadingAhead();
    HoldReports(false);
    GameStateTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }
  fs::path folder_;
};

// Reports of every kind from the thread, and the main thread's own after them: the main
// thread's go out at once, the thread's where it is taken over, in the order it made them.
TEST_F(ReadAheadTest, TheThreadsReportsComeOutInTheirOrderWhereItIsTakenOver) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id workThread = mainThread;
  std::promise<void> reported;
  BeginReadingAhead([&workThread, &reported] {
    workThread = std::this_thread::get_id();
    ReportError(true, "work first", "detail one", "");
    ShowSystemMessage("caption", "work second");
    ReportError(false, "work third", "", "location three");
    reported.set_value();
    return true;
  });
  reported.get_future().wait();
  ReportError(false, "main meanwhile", "", "");
  EXPECT_EQ(ReadLog(folder_).find("work"), std::string::npos) << "nothing of the thread before it is taken over";
  EXPECT_TRUE(FinishReadingAhead([] { return false; }));
  EXPECT_NE(workThread, mainThread);
  ExpectInThisOrder(ReadLog(folder_),
                    {"main meanwhile", "work first\r\ndetail one", "work second", "work third\r\n\r\nlocation three"});
  EXPECT_EQ(LastErrorText, "work third\n\nlocation three");
}

// Without a thread begun, the work runs where it is taken over, and its result is the step's.
TEST_F(ReadAheadTest, WithoutAThreadTheWorkRunsHere) {
  for (bool result : {true, false}) {
    std::thread::id workThread;
    EXPECT_EQ(FinishReadingAhead([&] {
                workThread = std::this_thread::get_id();
                ReportError(false, "inline", "", "");
                return result;
              }),
              result);
    EXPECT_EQ(workThread, std::this_thread::get_id());
  }
  EXPECT_NE(ReadLog(folder_).find("inline"), std::string::npos);
}

// A start-up that stops before it takes the work over waits for the thread and drops what it
// reported; the next start begins afresh.
TEST_F(ReadAheadTest, AbandonedWorkSaysNothing) {
  BeginReadingAhead([] {
    ReportError(false, "dropped", "", "");
    return true;
  });
  AbandonReadingAhead();
  AbandonReadingAhead();
  EXPECT_EQ(ReadLog(folder_).find("dropped"), std::string::npos);
  BeginReadingAhead([] {
    ReportError(false, "next start", "", "");
    return false;
  });
  EXPECT_FALSE(FinishReadingAhead([] { return true; }));
  EXPECT_NE(ReadLog(folder_).find("next start"), std::string::npos);
}

// What the work throws is thrown where it is taken over, after the reports made before it.
TEST_F(ReadAheadTest, AThrowOfTheWorkComesOutWhereItIsTakenOver) {
  BeginReadingAhead([]() -> bool {
    ReportError(false, "before the throw", "", "");
    throw std::runtime_error("broken");
  });
  EXPECT_THROW(FinishReadingAhead([] { return true; }), std::runtime_error);
  EXPECT_NE(ReadLog(folder_).find("before the throw"), std::string::npos);
  EXPECT_TRUE(FinishReadingAhead([] { return true; }));  // nothing of it is left
}

// The demo with its user database, common events and tile sets cut short.
class DamagedDataStart : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path demo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";
    if (!fs::exists(demo / "Data/BasicData/Game.dat")) GTEST_SKIP() << "the demo game is built by the full build";
    root_ = testsupport::MakeScratchFolder("damaged-data");
    game_ = root_ / "game";
    fs::copy(demo, game_, fs::copy_options::recursive);
    for (const char* name : {"DataBase.dat", "CommonEvent.dat", "TileSetData.dat"}) {
      const fs::path file = game_ / "Data/BasicData" / name;
      fs::resize_file(file, 24);
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    savedDriver_ = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  void TearDown() override {
    setenv("SDL_VIDEODRIVER", savedDriver_.empty() ? "offscreen" : savedDriver_.c_str(), 1);
    ResetGameState();
    testsupport::RemoveScratchFolder(root_);
  }
  bool Start(std::string* failed) {
    PlayerOptions o;
    std::string err;
    EXPECT_TRUE(ParsePlayerArguments({game_.string()}, "/", &o, &err)) << err;
    o.hiddenWindow = true;
    return RunStartup(o, failed);
  }
  fs::path root_, game_;
  std::string savedDriver_;
};

// Damaged data does not stop the start-up: each file is reported, in the order the files
// are read, and the first report is the one the box shows once the window is up.
TEST_F(DamagedDataStart, EachDamagedFileIsReportedInTheOrderItIsRead) {
  std::string failed;
  ASSERT_TRUE(Start(&failed)) << failed;
  const std::string tileSets = GetMessageText(L"タイルセットのロードに失敗しました、ファイル破損の可能性があります");
  ExpectInThisOrder(ReadLog(game_), {"DataBase.dat", "CommonEvent.dat", tileSets});
  EXPECT_NE(LastErrorText.find(tileSets), std::string::npos);
  static std::string shown;
  shown.clear();
  const ErrorReportHooks saved = ReportHooks;
  ReportHooks.presentBox = [](const std::string& m, const std::string&, const std::string&) { shown = m; };
  ReportHooks.waitForKey = [] {};
  ShowHeldReport();
  ReportHooks = saved;
  EXPECT_NE(shown.find("DataBase.dat"), std::string::npos) << shown;
  ShutdownPlayer();
}

// A start-up that stops at the window says nothing of the data read meanwhile, as when the
// data was read after the window; the next start-up reads and reports it.
TEST_F(DamagedDataStart, AStopAtTheWindowSaysNothingOfTheData) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string failed;
  EXPECT_FALSE(Start(&failed));
  EXPECT_EQ(failed, "window");
  ShutdownPlayer();
  const std::string log = ReadLog(game_);
  for (const char* name : {"DataBase.dat", "CommonEvent.dat"}) EXPECT_EQ(log.find(name), std::string::npos) << name;
  ResetGameState();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(Start(&failed)) << failed;
  ExpectInThisOrder(ReadLog(game_), {"DataBase.dat", "CommonEvent.dat"});
  ShutdownPlayer();
}

}  // namespace
