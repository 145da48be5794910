#include "app/shutdown.h"

#include <cstdio>
#include <utility>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "foundation/function_key_options.h"
#include "foundation/save_buffer.h"
#include "gamedata/system_values.h"
#include "platform/dx.h"
#include "platform/dx_process.h"
#include "platform/dx_sound.h"
#include "save/save_manager.h"
#include "scene/scene.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/settings.h"
#include "sound_input/sound_manager.h"
#include "text/game_fonts.h"

void ShutdownPlayer() {
  EndScenes();
  // A running download stops before anything it reports to goes away.
  AbortDownload();
  // Queued save-file writes first, while everything they read is still there.
  FlushSaveFileWrites();
  LiveSaveManager.SettleAllWrites();
  // The sound stops: every sound goes at once, and the device closes on a thread of its own
  // (OpenAL ending its mixer takes some milliseconds) while the rest shuts down.
  DxBeginClosingSoundDevice();
  StopSoundDevice();
  // The player's settings for the next run (only once a game folder is known).
  if (!GameFolder.empty()) WriteGameIni(GameIni.Start, FunctionKeySettings.FrameSkip);
  // Closes the debug window and empties the image cache.
  ShutdownFoundation();
  RemoveGameFonts();
  // The screen's buffers are let go, never made again on the way out.
  Screen.ReleaseBuffers();
  DxShutdown();
  DxFinishClosingSoundDevice();
}

namespace {
std::vector<std::string> g_startArguments;
std::string g_startFolder;
bool g_restartRequested = false;
ProgramStartFn g_startProgram = DxStartProgram;
}  // namespace

void KeepStartArguments(std::vector<std::string> args, std::string folder) {
  g_startArguments = std::move(args);
  g_startFolder = std::move(folder);
  g_restartRequested = false;
  RestartParameterText = JoinStartArguments(g_startArguments);
}

std::string JoinStartArguments(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
      text += a;
      continue;
    }
    text += '"';
    for (char c : a) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

void RequestRestart() { g_restartRequested = true; }
bool RestartRequested() { return g_restartRequested; }
void SetProgramStartHook(ProgramStartFn fn) { g_startProgram = fn ? fn : DxStartProgram; }

int FinishRestart() {
  g_restartRequested = false;
  GameIni.Start = 0;
  ShutdownPlayer();
  if (g_startProgram(DxOwnProgramPath(), g_startArguments, g_startFolder) < 0) {
    std::fprintf(stderr, "player: could not start again\n");
    return 1;
  }
  return 0;
}
