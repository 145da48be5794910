#include "app/scene_loop.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/audio_capture.h"
#include "display/scene_requests.h"
#include "platform/dx.h"
#include "platform/dx_text_input.h"
#include "save/save_manager.h"
#include "scene/scene.h"
#include "sound_input/download_state.h"

namespace {
int g_passes = 0;
int g_limit = -1;
const std::vector<KeyScriptLine>* g_keys = nullptr;
bool g_settleWorkUnderway = false;

// Frames that follow one another without waiting would run far ahead of a download's
// thread, and the pass its answer lands in would change with the machine's speed. Waits
// for the worker to come back (at most 30 s, after which the game goes on as it would).
void SettleDownload() {
  if (!Download.active) return;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Download.workerDone.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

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
  if (g_settleWorkUnderway) {
    SettleDownload();
    LiveSaveManager.WaitForWritesUnderway();
  }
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
  g_settleWorkUnderway = o.settleWorkUnderway;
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
