#include "display/display_hooks.h"

#include <atomic>

#include "display/display_state.h"
#include "display/error_box.h"
#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "display/screen_mask.h"
#include "foundation/debug_window.h"
#include "foundation/error_report.h"
#include "foundation/frame_counters.h"
#include "gamedata/database.h"
#include "gamedata/system_values.h"
#include "platform/dx.h"
#include "sound_input/download_state.h"

namespace {

void EndScene() { AskScene(-1); }

}  // namespace

void RegisterDisplayHooks() {
  ReportHooks.reportsDropped = [](bool inAnyScene) {
    return ResetOrReloadPending() || (!inAnyScene && SceneInEffect() <= 0);
  };
  ReportHooks.gameEnding = [] { return SceneInEffect() == -1; };
  ReportHooks.endGame = &EndGameFromModal;
  ReportHooks.disableMask = [] {
    if (ScreenMask.MaskLayerCreated == 1) DxEnableMask(0);
  };
  ReportHooks.presentBox = &PresentErrorBox;
  // Frames are shown through the display (the scaled full screen's bars and stretch).
  SetPresentHandler([] { GameDisplay.Present(); });

  SetDebugWindowScreenArea([](int* width, int* height, int* desktopWidth) {
    *width = ScreenWidth;
    *height = ScreenHeight;
    *desktopWidth = DesktopWidth;
  });

  FrameHooks.addElapsedSeconds = [](int seconds) {
    std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).fetch_add(seconds, std::memory_order_relaxed);
  };
  FrameHooks.publishInternalFps = [](int fps) { LiveScreenSound.InternalFps = fps; };
  FrameHooks.publishQuality = [](int mode, float factor) {
    LiveScreenSound.QualityMode = mode;
    LiveScreenSound.QualityFactor = factor;
  };

  SetDatabaseFailureHooks({EndScene});

  // The download worker reads the play clock and leaves the answer's status from its thread.
  DownloadHook.secondCounter = [] {
    return std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).load(std::memory_order_relaxed);
  };
  DownloadHook.publishStatus = [](int32_t status) {
    std::atomic_ref<int>(Screen.sys.downloadValue).store(status, std::memory_order_relaxed);
  };
}
