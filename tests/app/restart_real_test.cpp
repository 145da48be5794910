// The restart for real: the built player on a small game whose common event, once per
// start, adds 1 to a single variable of save slot 1 and restarts the game while it is below
// 2. The test waits for every process the runs start (they become its children through a
// subreaper) and looks at the last one's exit and at the save file.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "save/save_manager.h"
#include "save/save_variables.h"
#include "support/game_state_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kCountVariable = 2000007;  // normal variable 7 of the save file

// Runs `argv` in `folder` and waits for it. Without `reap` the answer is its own exit
// status; with it, every descendant is waited for too and the answer is
// 10 * processes + the last one's exit status (255 when a process did not exit normally).
int RunAndWait(const std::vector<std::string>& args, const std::string& folder, bool reap) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t keeper = fork();
  if (keeper < 0) return -1;
  if (keeper == 0) {
    // Only calls that are safe after a fork from a threaded process run here.
    if (reap && prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) _exit(254);
    const pid_t first = fork();
    if (first < 0) _exit(253);
    if (first == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int processes = 0, last = 0, status = 0;
    pid_t pid;
    while ((pid = waitpid(reap ? -1 : first, &status, 0)) > 0) {
      ++processes;
      last = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
      if (!reap) break;
    }
    _exit(reap ? (processes * 10 + (last == 0 ? 0 : 9)) & 0xFF : last);
  }
  int status = 0;
  if (waitpid(keeper, &status, 0) != keeper || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(RestartForReal, TheGameRestartsUntilItsCountReachesTwo) {
  const fs::path binaries(PLAYER_BINARY_DIR);
  const std::string player = (binaries / "player").string(), builder = (binaries / "gamebuild").string();
  if (!fs::exists(player) || !fs::exists(builder)) GTEST_SKIP() << "the player is built by the full build";
  testsupport::ResetWorld();
  const fs::path folder = testsupport::MakeScratchFolder("restart-real");
  const std::string game = (folder / "game").string();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ASSERT_EQ(RunAndWait({builder, std::string(PLAYER_SOURCE_DIR) + "/tests/e2e/restart_game.json", game}, folder.string(), false), 0);

  // Two runs: the first counts 1 and restarts, the second counts 2 and ends at its frame
  // limit with status 0.
  EXPECT_EQ(RunAndWait({player, game, "--frames", "30"}, folder.string(), true), 2 * 10 + 0);

  GameFolder = game + "/";
  LiveSaveManager.Clear();
  EXPECT_EQ(ReadSaveVariable(1, kCountVariable, "Save/SaveData"), 2);
  ResetGameState();
  testsupport::RemoveScratchFolder(folder);
}

}  // namespace
