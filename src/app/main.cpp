// player [GAME_FOLDER] [OPTION ...]: see PlayerUsage() (app/startup.cpp) or `player --help`.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/audio_capture.h"
#include "app/game_folder_check.h"
#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/unattended_run.h"
#include "foundation/error_report.h"
#include "gamedata/database.h"
#include "gamedata/random.h"
#include "interpreter/commands_extended.h"
#include "map/tilemap.h"
#include "platform/dx.h"
#include "platform/heap_warmup.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  // Before any thread runs: the heap keeps large freed blocks (heap_warmup.h).
  KeepLargeFreedBlocks();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  std::string current = std::filesystem::current_path(ec).string();
  if (ec) current.assign(1, '/');
  PlayerOptions options;
  std::string error;
  if (!ParsePlayerArguments(args, current, &options, &error)) {
    std::fprintf(stderr, "player: %s\n%s", error.c_str(), PlayerUsage());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(PlayerUsage(), stdout);
    return 0;
  }
  if (!std::filesystem::is_directory(options.gameFolder, ec)) {
    // A path the system cannot take is no game folder whatever it names.
    if (ec == std::errc::filename_too_long) {
      std::fprintf(stderr, "player: %s\n", GameFolderTooLongText(options.gameFolder).c_str());
      return 1;
    }
    std::fprintf(stderr, "player: not a folder: %s\n", options.gameFolder.c_str());
    return 2;
  }
  // A folder that is not a game gets nothing written into it.
  std::string missing;
  if (!FolderHoldsGameData(options.gameFolder, &missing)) {
    std::fprintf(stderr, "player: %s\n", missing.c_str());
    return 1;
  }
  SceneLoopOptions loop;
  if (!options.keysFile.empty() && !LoadKeyScript(options.keysFile, &loop.keys, &error)) {
    std::fprintf(stderr, "player: --keys: %s\n%s", error.c_str(), PlayerUsage());
    return 2;
  }
  // Headless and scripted runs never wait for a key: an error report goes to stderr.
  ApplyUnattendedRun(options, std::getenv("SDL_VIDEODRIVER"));
  // A run that nobody watches need not wait out each frame: the clock moves on instead.
  DxSkipWaits(options.unpaced);
  SetRandomStartSeed(options.seed);
  // SIGTERM or SIGINT ends the game in order: the window counts as closing from then on.
  InstallStopSignals();
  std::string failed;
  if (!RunStartup(options, &failed)) {
    std::fprintf(stderr, "player: start-up failed at step \"%s\"\n", failed.c_str());
    ShutdownPlayer();
    return 1;
  }
  // The game may start the program again with the same arguments, from the same folder:
  // the extended command asks for it, and it is carried out after the scene loop.
  // The first report held during start-up is shown now that the window is up.
  ShowHeldReport();
  KeepStartArguments(args, current);
  SetProgramRestartHook(RequestRestart);
  ApplyVariablePresets(options.variables);
  loop.frames = options.frames;
  loop.settleWorkUnderway = options.unpaced;
  loop.screenshot = options.screenshot;
  loop.gameFolder = options.gameFolder;
  bool screenshotFailed = false;
  RunSceneLoop(loop, &screenshotFailed);
  bool audioFailed = !options.audioOut.empty() && !WriteAudioCapture(options.audioOut);
  if (RestartRequested()) return FinishRestart();
  ShutdownPlayer();
  // A save whose game data could not be read again ended the game: the scene loop and
  // the shut-down ran in order, and the process still fails.
  if (DatabaseFatalShutdownRequested) return 1;
  // The map showed a cell that no chip has: the game ended in order, and the process fails.
  if (TilemapFatalError) return 1;
  if (audioFailed) {
    std::fprintf(stderr, "player: could not write %s\n", options.audioOut.c_str());
    return 1;
  }
  if (screenshotFailed) {
    std::fprintf(stderr, "player: could not write %s\n", options.screenshot.c_str());
    return 1;
  }
  return 0;
}
