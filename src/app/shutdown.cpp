#include "app/shutdown.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "display/screen.h"
#include "foundation/foundation_startup.h"
#include "foundation/error_report.h"
#include "foundation/function_key_options.h"
#include "foundation/save_buffer.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/settings.h"
#include "platform/dx.h"
#include "platform/dx_process.h"
#include "text/game_fonts.h"
#include "sound_input/sound_manager.h"

void ShutdownPlayer() {
  SceneNumber = -1;
  // A running download stops before anything it reports to goes away.
  AbortDownload();
  // Queued save-file writes first, while everything they read is still there.
  FlushSaveFileWrites();
  // The player's settings for the next run (only once a game folder is known).
  if (!GameFolder.empty()) WriteGameIni(GameIni.Start, FunctionKeySettings.FrameSkip);
  // Closes the debug window and empties the image cache.
  ShutdownFoundation();
  RemoveGameFonts();
  StopSoundDevice();
  // The screen's buffers are let go, never made again on the way out.
  Screen.ReleaseBuffers();
  DxShutdown();
}

namespace {
std::vector<std::string> g_startArguments;
std::string g_startFolder;
}  // namespace

void KeepStartArguments(std::vector<std::string> args, std::string folder) {
  g_startArguments = std::move(args);
  g_startFolder = std::move(folder);
}

void RestartPlayer() {
  GameIni.Start = 0;
  ShutdownPlayer();
  if (DxStartOwnProgram(g_startArguments, g_startFolder) < 0) std::fprintf(stderr, "player: could not start again\n");
  std::exit(0);
}
