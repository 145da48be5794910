// Start-up to the first frame reads each file and lists each folder once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "app/game_folder_check.h"
#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "foundation/game_state_reset.h"
#include "platform/read_log.h"

namespace {

namespace fs = std::filesystem;

TEST(StartupReads, EachFileAndFolderIsReadOnceUpToTheFirstFrame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const fs::path demo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";
  if (!fs::exists(demo / "Data/BasicData/Game.dat")) GTEST_SKIP() << "the demo game is built by the full build";
  char base[] = "/tmp/player-startup-reads-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string game = std::string(base) + "/game";
  fs::copy(demo, game, fs::copy_options::recursive);
  // The folders' times well in the past, as for a game copied long before it is played.
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(game, past);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(game))
    if (e.is_directory()) fs::last_write_time(e.path(), past);

  StartReadCount();
  std::string missing;
  ASSERT_TRUE(FolderHoldsGameData(game, &missing)) << missing;
  PlayerOptions o;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({game}, "/", &o, &err)) << err;
  o.hiddenWindow = true;
  std::string failed;
  const bool started = RunStartup(o, &failed);
  EXPECT_TRUE(started) << failed;
  if (started) {
    SceneLoopOptions loop;
    loop.frames = 1;
    loop.gameFolder = game + "/";
    EXPECT_EQ(RunSceneLoop(loop, nullptr), 1);
  }
  StopReadCount();
  const std::unordered_map<std::string, int> reads = ReadCounts();
  int faceFiles = 0;
  for (const auto& [path, count] : reads) {
    EXPECT_EQ(count, 1) << path;
    const std::string ext = fs::path(path).extension().string();
    faceFiles += ext == ".ttf" || ext == ".otf" || ext == ".ttc";
  }
  EXPECT_GE(faceFiles, 1);  // the title's text: its glyph sets share one read of the face
  // Each of these was read twice before.
  for (const std::string& path : {game + "/", game + "/Data/Icon/", game + "/Data/Picture/title.png"})
    EXPECT_EQ(reads.count(path), 1u) << path;

  if (started) ShutdownPlayer();
  ResetGameState();
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
