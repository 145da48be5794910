/*
 * Owns the screen record and the screen-size globals, records F12 resets and F11 reloads raised in
 * modal screens for the scene loop to carry out, and sets the old-text flags from the game-data
 * version. Two reset registrars restore the defaults: the screen record's frees its buffers before
 * the record is replaced and then reapplies the old-text flags, and the size's runs in the
 * game-data scope.
 */
#include "display/screen.h"
#include "foundation/game_state_reset.h"

#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "platform/dx.h"
#include "sound_input/input.h"

ScreenRecord Screen;
int ScreenWidth = 640;
int ScreenHeight = 480;
int ScreenScale = 1;
int FrameStep = 1;
int DesktopWidth = 1920;

namespace {
PresentFn presentHandler = nullptr;
}  // namespace

void SetPresentHandler(PresentFn fn) { presentHandler = fn; }

void PresentFrame() {
  if (presentHandler)
    presentHandler();
  else
    DxPresent();
}

namespace {
// A key the game's basic settings allow (a missing byte keeps its default, allowed).
bool GameAllows(size_t byte) {
  const int8_t* b = byte < GameBasicSettings.byteFields.size() ? GameBasicSettings.byteFields[byte] : nullptr;
  return !b || *b != 0;
}
}  // namespace

bool RecordModalResetOrReload() {
  const InputStateRecord& in = InputState;
  bool recorded = false;
  // F12 needs the key option on and basic-settings byte 26 nonzero; F11 needs test play and no
  // Shift held. Both can be recorded in one call.
  if (in.F12Pressed && FunctionKeySettings.F12Reset != 0 && GameAllows(26)) {
    SceneRequests.resetRequested = 1;
    recorded = true;
  }
  if (in.F11Pressed && TestPlayFlag != 0 && !in.ShiftHeld) {
    SceneRequests.reloadRequested = 1;
    recorded = true;
  }
  return recorded;
}

void EndGameFromModal() {
  CommandsThisFrame = kFrameCommandLimit;
  AskScene(-1);
}

bool ResetOrReloadPending() {
  return SceneRequests.reloadPending || SceneRequests.resetRequested != 0 || SceneRequests.reloadRequested != 0;
}

void ApplyOldTextFlags() {
  // Versions 1 to 202 count as old data; a version of 0 or below counts as new.
  const bool old = GameDataVersion > 0 && GameDataVersion <= 202;
  Screen.oldTextLayout = old ? 1 : 0;
  Screen.oldTextMode = old ? -1 : 0;
}

namespace {
const GameStateRegistrar kScreenReset{"screen", [] {
  Screen.ReleaseBuffers();  // the kit's images the record holds go with it
  Screen = ScreenRecord{};
  ApplyOldTextFlags();
}};
// The game screen's size: start-up sets it from the basic settings.
const GameStateRegistrar kScreenSizeReset{"screen size", [] {
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  FrameStep = 1;
  DesktopWidth = 1920;
}, game_state::Scope::kGameData};
}  // namespace
