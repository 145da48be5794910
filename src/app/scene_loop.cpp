#include "app/scene_loop.h"

#include <cstdio>

#include "app/audio_capture.h"
#include "display/scene_requests.h"
#include "platform/dx.h"
#include "platform/dx_text_input.h"
#include "scene/scene.h"

namespace {
int g_passes = 0;
int g_limit = -1;
const std::vector<KeyScriptLine>* g_keys = nullptr;

// The scripted keys of the pass about to run, and the text a text line types as it starts.
void HoldScriptedKeys() {
  if (!g_keys) return;
  dxtest::HoldKeys(KeysForPass(*g_keys, g_passes));
  const std::string* text = TextForPass(*g_keys, g_passes);
  if (text && dxtest::QueueTextInput(*text) != 0)
    std::fprintf(stderr, "player: pass %d: the event queue is full, scripted text dropped\n", g_passes);
}

// Every pass of every scene: its sound is captured and it counts toward the limit.
bool PassEnded() {
  CaptureFrameAudio();
  ++g_passes;
  HoldScriptedKeys();
  return g_limit >= 0 && g_passes >= g_limit;
}
}  // namespace

int RunSceneLoop(const SceneLoopOptions& o, bool* screenshotFailed) {
  if (screenshotFailed) *screenshotFailed = false;
  g_passes = 0;
  g_limit = o.frames;
  g_keys = o.keys.empty() ? nullptr : &o.keys;
  HoldScriptedKeys();
  PassHooks.passEnded = PassEnded;
  for (int scene = TakeAskedScene(); scene == 0 || scene == 1; scene = TakeAskedScene()) {
    if (g_limit >= 0 && g_passes >= g_limit) break;
    DispatchScene();
    if (DxPumpMessages() != 0) {
      // The window closed: the game shuts down in order.
      EndScenes();
      break;
    }
  }
  PassHooks.passEnded = nullptr;
  if (g_keys) dxtest::ClearScriptedInput();
  g_keys = nullptr;
  if (!o.screenshot.empty() && DxSaveScreenPng(o.screenshot) != 0 && screenshotFailed)
    *screenshotFailed = true;
  return g_passes;
}
