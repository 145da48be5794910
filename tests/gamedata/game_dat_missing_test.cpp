// A "Game.dat" that is missing or cannot be read: the defaults hold, and the start says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/error_report.h"
#include "foundation/path_reports.h"
#include "gamedata/basic_settings.h"
#include "gamedata/data_loader.h"
#include "gamedata_test_support.h"
#include "messages/message_table.h"

namespace {

TEST(GameDat, AMissingOrUnreadableFileIsReportedAndTheDefaultsHold) {
  StartGameDataTest();
  const std::filesystem::path folder = std::filesystem::path(GameFolder) / "Data" / "BasicData";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string message = GetMessageText(L"基本情報データ Game.dat を読み込めませんでした。既定の設定で起動します。");
  for (const bool asFolder : {false, true}) {
    SCOPED_TRACE(asFolder ? "a folder in its place" : "missing");
    std::filesystem::remove_all(folder / "Game.dat");
    if (asFolder) std::filesystem::create_directory(folder / "Game.dat");
    ReportWatch watch;
    EXPECT_TRUE(LoadGameDatFile((folder / "Game.dat").string()));
    ASSERT_TRUE(watch.Reported());
    EXPECT_EQ(watch.Text().rfind(message + "\n", 0), 0u) << watch.Text();
    EXPECT_NE(watch.Text().find("Game.dat"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

// A "BasicData" folder that links out of the game folder is not read through at the start:
// the name is reported as outside the game folder and the defaults hold.
TEST(GameDat, ABasicDataFolderLinkedOutsideIsRefused) {
  namespace fs = std::filesystem;
  StartGameDataTest();
  const fs::path game(GameFolder);
  const fs::path outside = fs::temp_directory_path() / ("gamedata_test_outside." + std::to_string(getpid()));
  fs::remove_all(game / "Data" / "BasicData");
  fs::remove_all(outside);
  fs::create_directories(outside);
  fs::create_directories(game / "Data");
  std::ofstream(outside / "Game.dat", std::ios::binary) << "outside";
  fs::create_directory_symlink(outside, game / "Data" / "BasicData");
  RegisterGameDataArchives();  // the start's readers
  fs::remove(ErrorLogPath());
  ReportWatch watch;
  EXPECT_TRUE(LoadGameDatFile(BasicDataPath("Game.dat")));
  std::ifstream in(ErrorLogPath(), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(OutsideGameFolderText()), std::string::npos) << log;
  fs::remove(game / "Data" / "BasicData");
  fs::remove_all(outside);
}

}  // namespace
