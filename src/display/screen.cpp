#include "display/screen.h"

#include "interpreter/interpreter_state.h"
#include "platform/dx.h"
#include "sound_input/input.h"

int SceneNumber = 0;
ScreenRecord Screen;
ScreenMaskState ScreenMask;
int ScreenWidth = 640;
int ScreenHeight = 480;
int ScreenScale = 1;
int DesktopWidth = 1920;

namespace {
PresentFn presentHandler = nullptr;
FunctionKeysFn modalFunctionKeys = nullptr;
}  // namespace

void SetPresentHandler(PresentFn fn) { presentHandler = fn; }

void PresentFrame() {
  if (presentHandler)
    presentHandler();
  else
    DxPresent();
}

void SetModalFunctionKeysHandler(FunctionKeysFn fn) { modalFunctionKeys = fn; }

bool RecordModalResetOrReload() {
  bool recorded = false;
  if (InputState.keyHeld[KEY_F12]) {
    Screen.resetRequested = 1;
    recorded = true;
  }
  if (InputState.keyHeld[KEY_F11]) {
    Screen.reloadRequested = InputState.keyHeld[KEY_SHIFT] ? 2 : 1;
    recorded = true;
  }
  return recorded;
}

void CallModalFunctionKeys() {
  if (modalFunctionKeys) modalFunctionKeys();
}

void EndGameFromModal() {
  FrameCommandCount = kFrameCommandLimit;
  SceneNumber = -1;
}

bool ResetOrReloadPending() {
  return Screen.reloadPending || Screen.resetRequested != 0 || Screen.reloadRequested != 0;
}
