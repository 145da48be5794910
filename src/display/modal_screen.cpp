/*
 * Turns F12 and F11 presses inside a modal screen into scene-loop requests, ends the game from
 * one, and reports pending resets, reloads and loads.
 */
#include "display/modal_screen.h"

#include "display/scene_requests.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "sound_input/input.h"

namespace {
// A key the game's basic settings allow (a missing byte keeps its default, allowed).
bool GameAllows(size_t byte) {
  // A byte index past the game's fields, or a null field, counts as allowed.
  const int8_t* b = byte < GameBasicSettings.byteFields.size() ? GameBasicSettings.byteFields[byte] : nullptr;
  return !b || *b != 0;
}
}  // namespace

bool RecordModalResetOrReload() {
  const InputStateRecord& in = InputState;
  bool recorded = false;
  if (in.F12Pressed && FunctionKeySettings.F12Reset != 0 && GameAllows(26)) {
    SceneRequests.resetRequested = 1;
    recorded = true;
  }
  // F11 with Shift held records no reload.
  if (in.F11Pressed && TestPlayFlag != 0 && !in.ShiftHeld) {
    SceneRequests.reloadRequested = 1;
    recorded = true;
  }
  return recorded;
}

void EndGameFromModal() {
  // Filling this frame's command count to its limit stops further commands this frame before the
  // scene is asked for -1.
  CommandsThisFrame = kFrameCommandLimit;
  AskScene(-1);
}

bool ResetOrReloadPending() {
  return SceneRequests.reloadPending || SceneRequests.resetRequested != 0 || SceneRequests.reloadRequested != 0;
}
