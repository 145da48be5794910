// A "Game.dat" that is missing or cannot be read: the defaults hold, and the start says so.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
