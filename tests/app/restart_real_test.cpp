// The restart for real: the built player on a small game (tests/e2e/restart_game.json)
// whose auto-run common event, once per start, adds 1 to normal variable 7 of save slot 1
// and restarts the game while the count is below 2. The runs become the test's children
// through a subreaper, so the test waits for the last one; a runaway restart is cut off by
// a cap on the processes and a time limit, so the test always ends. Only the player's own
// processes are counted: other programs a run starts, and leaves to the subreaper when it
// ends, are reaped without counting (clang's sanitizer runtime starts its symbolizer to
// read the leak checker's stacks).
//
// The game's system database holds type 14 (the normal variables) and 15: with fewer than
// 16 types every variable set stays empty, the count has nowhere to live and the game
// would restart for ever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "save/save_manager.h"
#include "save/save_variables.h"
#include "support/game_state_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kCountVariable = 2000007;  // normal variable 7 inside the save file
constexpr int kProcessCap = 6;               // more runs than this: the restart runs away
constexpr unsigned kLimitSeconds = 300;      // a safety stop, never a measure

volatile sig_atomic_t g_group = 0;

void StopGroup(int) {
  if (g_group > 0) kill(-g_group, SIGKILL);
}

struct RunResult {
  int processes = 0;
  int lastStatus = -1;  // the last process's exit status; 255 when it did not exit normally
};

// The name the kernel gives a process running `program` (/proc/<pid>/comm): the file's
// name cut to 15 bytes, then a line end.
std::string CommandName(const std::string& program) {
  return fs::path(program).filename().string().substr(0, 15) + "\n";
}

// Whether the exited, not yet reaped child `pid` ran the program named `comm`. Only calls
// that are safe after a fork from a threaded process.
bool ExitedChildRan(pid_t pid, const std::string& comm) {
  char path[32] = "/proc/";
  char digits[12];
  int n = 0;
  for (pid_t rest = pid; rest > 0 && n < 11; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* tail = "/comm"; *tail != '\0'; ++tail) path[at++] = *tail;
  path[at] = '\0';
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char name[32];
  const ssize_t got = read(fd, name, sizeof name);
  close(fd);
  return got == static_cast<ssize_t>(comm.size()) && memcmp(name, comm.data(), comm.size()) == 0;
}

// Runs `args` in `folder`. Without `reap` only that process is waited for; with it every
// process it starts, and those start, is waited for too, and the ones that ran the same
// program as `args` are counted. The answer travels back as the keeper's exit status:
// 10 * processes + (0 when the last one exited 0, else 9).
int KeeperStatus(const std::vector<std::string>& args, const std::string& folder, bool reap) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string comm = CommandName(args.front());
  const pid_t keeper = fork();
  if (keeper < 0) return -1;
  if (keeper == 0) {
    // Only calls that are safe after a fork from a threaded process run here.
    if (reap && prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) _exit(254);
    const pid_t first = fork();
    if (first < 0) _exit(253);
    if (first == 0) {
      // A group of its own: every restarted process stays in it and can be stopped at once.
      setpgid(0, 0);
      if (chdir(folder.c_str()) != 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
    setpgid(first, first);
    g_group = first;
    struct sigaction stop = {};
    stop.sa_handler = StopGroup;
    sigaction(SIGALRM, &stop, nullptr);
    alarm(kLimitSeconds);
    int processes = 0, last = 0, status = 0;
    for (;;) {
      // The next child to end is looked at before it is reaped, while its name is readable.
      pid_t next = first;
      bool counted = true;
      if (reap) {
        siginfo_t exited = {};
        if (waitid(P_ALL, 0, &exited, WEXITED | WNOWAIT) != 0) {
          if (errno == EINTR) continue;
          break;
        }
        next = exited.si_pid;
        counted = ExitedChildRan(next, comm);
      }
      const pid_t pid = waitpid(next, &status, 0);
      if (pid < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (!counted) continue;
      ++processes;
      last = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
      if (!reap) break;
      if (processes >= kProcessCap) kill(-first, SIGKILL);
    }
    if (!reap) _exit(last);
    _exit((processes * 10 + (last == 0 ? 0 : 9)) & 0xFF);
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
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string leaks = std::string("use_tls=0:suppressions=") + PLAYER_SOURCE_DIR + "/tests/lsan.supp:print_suppressions=0";
  setenv("LSAN_OPTIONS", leaks.c_str(), 0);
  ASSERT_EQ(KeeperStatus({builder, std::string(PLAYER_SOURCE_DIR) + "/tests/e2e/restart_game.json", "game"},
                         folder.string(), false),
            0);

  // The game folder is named relative to the start folder: a restart that lost either
  // the arguments or the folder would not find the game and fail. Two runs: the first
  // counts 1 and restarts, the second counts 2 and ends at its frame limit with status 0.
  EXPECT_EQ(KeeperStatus({player, "game", "--frames", "30"}, folder.string(), true), 2 * 10 + 0)
      << "10 * processes + (9 when the last one failed)";

  // Read back as that game: a save carries its game's title, and one of another game is
  // put aside instead of read.
  GameFolder = (folder / "game").string() + "/";
  *GameBasicSettings.GameTitle = "再起動";
  LiveSaveManager.Clear();
  EXPECT_EQ(ReadSaveVariable(1, kCountVariable, "Save/SaveData"), 2);
  ResetGameState();
  testsupport::RemoveScratchFolder(folder);
}

}  // namespace
