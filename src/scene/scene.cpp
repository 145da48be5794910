#include "scene/scene.h"

#include <algorithm>

#include "display/display_state.h"
#include "display/present.h"
#include "display/scene_requests.h"
#include "foundation/frame_counters.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
#include "map/game_map.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
#include "scene/map_scene_seams.h"
#include "scene/reset_reload.h"
#include "sound_input/ggs4.h"
#include "sound_input/input.h"
#include "sound_input/sound_manager.h"

SceneTable Scenes;
MapSceneTiming SceneTiming;
ScenePassHooks PassHooks;

namespace {

// Without a title scene registered, a return to the title goes straight on to the map.
void DefaultTitleScene() { EnterMapScene(); }

// One pass at 60 frames a second, in microseconds.
constexpr int64_t kPassUs = 16650;

void NoteForeground() {
  if (!DxIsWindowActive()) {
    SceneTiming.inBackground = true;
    SceneTiming.backgroundSinceMs = DxGetTickMs64();
  }
}

void ShiftDurations() {
  auto& t = SceneTiming;
  t.frameDurations[2] = t.frameDurations[1];
  t.frameDurations[1] = t.frameDurations[0];
  t.frameDurations[0] = DxGetTickMs64() - t.lastFrameMs;
}

// Waits until the pass is due: sleeps of at most one millisecond, the window's messages
// between them, and the last one to the due time (a wake-up costs more than the look at the
// clock it saves, so the last millisecond is one sleep, not many short ones). False when
// the window closed meanwhile.
bool WaitOutPass(int64_t dueUs) {
  while (DxPumpMessages() == 0) {
    const int64_t left = dueUs - DxGetTickUs();
    if (left < 0) return true;
    DxWaitUs(std::min<int64_t>(left + 1, 1000));
  }
  return false;
}

}  // namespace

SceneTable::SceneTable() {
  entries[0] = DefaultTitleScene;
  entries[1] = CallMapSceneLoop;
}

void SetTitleScene(SceneTable::Entry entry) { Scenes.entries[0] = entry ? entry : DefaultTitleScene; }

namespace {
// Every change of the scene made here drops a scene asked from below.
void EnterScene(int scene) {
  SceneNumber = scene;
  SceneRequests.sceneAsked.reset();
}
}  // namespace

void EnterTitleScene() { EnterScene(0); }

void EnterMapScene() { EnterScene(1); }

void EndScenes() { EnterScene(-1); }

int TakeAskedScene() {
  if (SceneRequests.sceneAsked) EnterScene(*SceneRequests.sceneAsked);
  return SceneNumber;
}

void DispatchScene() {
  const int scene = TakeAskedScene();
  if (scene == 0 || scene == 1) Scenes.entries[scene]();
}

void CallMapSceneLoop() { RunMapSceneLoop(); }

bool EndScenePass() { return PassHooks.passEnded && PassHooks.passEnded(); }

int64_t NextPassStartUs(int64_t dueUs, int64_t nowUs) { return nowUs - dueUs < kPassUs ? dueUs : nowUs; }

bool PaceMapSceneFrame(float qualityFactor, int measuredFps) {
  auto& t = SceneTiming;
  t.drawThisFrame = false;
  t.frameAccumulator += qualityFactor;
  if (measuredFps >= 54) {
    ShiftDurations();
    const int64_t dueUs = t.lastFrameUs + kPassUs;
    // One sleep to the pass's last millisecond (a debt of waits shortens it), then the rest.
    DxWaitUs(dueUs - 1000 + t.waitDebtMs * 1000 - DxGetTickUs());
    NoteForeground();
    if (!WaitOutPass(dueUs)) return false;
    t.late = 0;
    t.waitDebtMs = 0;
    t.drawThisFrame = t.frameAccumulator >= 1.0f;
    t.lastFrameMs = DxGetTickMs64();
    t.lastFrameUs = NextPassStartUs(dueUs, DxGetTickUs());
    return true;
  }
  // Below that rate the passes are timed in milliseconds, and late ones skip drawing.
  const int64_t overdue = DxGetTickMs64() - t.frameBudgetMs - t.lastFrameMs;
  if (t.hasDrawn)
    t.late += std::max<int64_t>(0, overdue);
  else
    t.late = overdue;
  ShiftDurations();
  if (t.late > 0) {
    ++t.skips;
    t.drawThisFrame = false;
    if (t.skips > 1) {
      t.drawThisFrame = t.frameAccumulator >= 1.0f;
      t.skips = 0;
      t.late = 0;
    }
    if (t.waitDebtMs >= 1) {
      if (t.waitDebtMs >= t.late) {
        t.waitDebtMs -= t.late;
        t.late = 0;
        DxWaitMs(static_cast<int>(t.waitDebtMs));
        t.waitDebtMs = 0;
      } else {
        t.late -= t.waitDebtMs;
        t.waitDebtMs = 0;
      }
    }
  }
  if (t.late <= 0) {
    if (t.hasDrawn) {
      const int64_t sum = t.frameDurations[0] + t.frameDurations[1] + t.frameDurations[2];
      const int64_t w = std::max<int64_t>(0, t.threeFrameBudgetMs - sum);
      DxWaitMs(static_cast<int>(w));
      t.frameDurations[0] += w;
      t.waitDebtMs -= w;
    }
    t.skips = 0;
    t.drawThisFrame = t.frameAccumulator >= 1.0f;
    if (t.waitDebtMs > 0) {
      DxWaitMs(static_cast<int>(t.waitDebtMs));
      t.waitDebtMs = 0;
    }
  }
  t.lastFrameMs = DxGetTickMs64();
  t.lastFrameUs = DxGetTickUs();
  return true;
}

void ApplyReplaySpeed() {
  auto& t = SceneTiming;
  if (ReplayPlaying && InputState.DecideRaw)
    t.frameBudgetMs = InputState.SubRaw ? 1 : 5;
  else
    t.frameBudgetMs = t.normalFrameBudgetMs;
  if (ReplayPlaying && InputState.CancelRaw) ReplayEnded = true;
}

void RunMapSceneLoop() {
  auto& t = SceneTiming;
  t.frameAccumulator = 0;
  t.lastFrameMs = DxGetTickMs64();
  t.lastFrameUs = DxGetTickUs();
  MapSceneView().Rebuild();
  const int unit = std::max(1, FrameUnit);
  t.frameBudgetMs = t.normalFrameBudgetMs = static_cast<int32_t>(unit * 16.6 + 0.5);
  t.frameDurations.fill(t.frameBudgetMs);
  t.threeFrameBudgetMs = static_cast<int32_t>(unit * 16.6 * 3 + 0.5);
  DxPumpMessages();
  InputState.RedetectPad();
  while (DxPumpMessages() == 0) {
    if (DxIsWindowActive() && t.inBackground) {
      DxGetMouseWheel();  // turns made in the background are dropped
      t.backgroundTotalMs += DxGetTickMs64() - t.backgroundSinceMs;
      t.inBackground = false;
    }
    if (!PaceMapSceneFrame(LiveScreenSound.QualityFactor, LiveScreenSound.InternalFps)) return;
    if (t.framePending) PresentFrame();
    ResetInfoOverlayCount();
    PollInput(GameDisplay.ShownOn());
    if (ReplayPlaying && ReplayEnded) {
      ReplayPlaying = ReplayEnded = false;
      EnterTitleScene();
      CloseMessageWindow();
      CloseChoiceWindow();
      return;
    }
    // F12 or the test-play reload pressed in a modal wait: carried out here, between frames,
    // by the same routines as a direct press.
    CarryOutModalRequests();
    if (TakeAskedScene() == 1) {
      auto& updates = FrameClock.updateTimesUs;
      for (size_t i = updates.size() - 1; i > 0; --i) updates[i] = updates[i - 1];
      updates[0] = DxGetTickUs();
      UpdateMapScene();
      if (TakeAskedScene() == -1) {
        EndScenePass();
        return;
      }
      HandleFunctionKeys(false);
    }
    UpdateFrameCounters(true);
    const bool stop = EndScenePass();
    if (TakeAskedScene() != 1) {
      CloseMessageWindow();
      CloseChoiceWindow();
      Ggs4::Instance().Stop();
      LiveSoundManager.StopSe(0);
      LiveSoundManager.ReleaseUnused(true);
      return;
    }
    if (stop) return;
    ApplyReplaySpeed();
    NoteForeground();
  }
}

namespace {
void ResetSceneState() {
  SceneTiming = MapSceneTiming{};
  SceneTiming.frameAccumulator = 1.0f;
}
const GameStateRegistrar kSceneReset{"map scene timing", ResetSceneState};
}  // namespace
