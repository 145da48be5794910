/*
 * Wires the display tier into the hook tables of lower floors: the error reporter's game-state
 * questions and error box, modal key polling, frame presentation, the frame counters' outputs into
 * the screen-and-sound record, and the answer to a database failure, which asks for scene -1.
 */
#include "display/display_hooks.h"

#include <atomic>

#include "display/display_state.h"
#include "display/error_box.h"
#include "display/modal_screen.h"
#include "display/present.h"
#include "display/scene_requests.h"
#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/frame_counters.h"
#include "foundation/modal_input.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_values.h"
#include "platform/dx.h"

namespace {

// Scene -1 is the scene that gameEnding below treats as the game ending.
void EndScene() { AskScene(-1); }

}  // namespace

void RegisterDisplayHooks() {
  ReportHooks.reportsDropped = [](bool inAnyScene) {
    // Reports are dropped while a reset or reload is pending, or, outside any scene, while the
    // scene in effect is 0 or below.
    return ResetOrReloadPending() || (!inAnyScene && SceneInEffect() <= 0);
  };
  ReportHooks.gameEnding = [] { return SceneInEffect() == -1; };
  ReportHooks.endGame = &EndGameFromModal;
  ReportHooks.disableMask = [] {
    if (ScreenMask.MaskLayerCreated == 1) DxEnableMask(0);
  };
  ReportHooks.presentBox = &PresentErrorBox;
  SetModalKeysPoller([] { return PollModalScreenKeys(GameDisplay.ShownOn()); });
  // Frames are shown through the display (the scaled full screen's bars and stretch).
  SetPresentHandler([] { GameDisplay.Present(); });

  FrameHooks.addElapsedSeconds = [](int seconds) {
    std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).fetch_add(seconds, std::memory_order_relaxed);
  };
  FrameHooks.publishInternalFps = [](int fps) { LiveScreenSound.InternalFps = fps; };
  FrameHooks.publishQuality = [](int mode, float factor) {
    LiveScreenSound.QualityMode = mode;
    LiveScreenSound.QualityFactor = factor;
  };

  SetDatabaseFailureHooks({EndScene});
}
