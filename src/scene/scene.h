// The scene table, its dispatch and the map scene's loop with its frame pacing.
//
// SceneNumber (display/scene_requests.h) picks the scene: 0 the title scene, 1 the map
// scene, -1 the game is ending. The scene loop is its only writer: its own changes go
// through EnterTitleScene, EnterMapScene and EndScenes, and a scene asked from below
// (AskScene) is taken into it where the loop looks at the scene (TakeAskedScene). The
// title scene lives in the app, which registers it with SetTitleScene; until then entry 0
// goes straight on to the map scene. The app's steps change the scene only through
// EnterMapScene and EndScenes.
#pragma once

#include <array>
#include <cstdint>

struct SceneTable {
  using Entry = void (*)();
  std::array<Entry, 2> entries{};
  SceneTable();
};
extern SceneTable Scenes;

// Entry 0 of the scene table (the app's title scene); nullptr restores the default.
void SetTitleScene(SceneTable::Entry entry);
// The title scene runs next (a replay's end, the reset to the title).
void EnterTitleScene();
// The map scene runs next (start-up, the end of the title scene).
void EnterMapScene();
// The game is ending: the dispatch runs no scene any more (the window closed, shut-down).
void EndScenes();
// Takes a scene asked from below into SceneNumber (the ask is dropped) and answers
// SceneNumber.
int TakeAskedScene();
// Takes a scene asked from below, then runs the scene that SceneNumber names (0 or 1);
// any other number does nothing.
void DispatchScene();
void CallMapSceneLoop();
// Runs the map scene until SceneNumber leaves 1, the window closes, a replay ends or
// the pass hook asks to stop.
void RunMapSceneLoop();

// The map scene's timing state, kept between runs of the loop.
struct MapSceneTiming {
  float frameAccumulator = 1.0f;
  bool drawThisFrame = false;
  bool framePending = false;
  bool hasDrawn = false;
  int64_t lastFrameMs = 0;  // milliseconds in 64 bits: 32 overflow after 24.8 days
  int64_t lastFrameUs = 0;
  int32_t frameBudgetMs = 16;
  int32_t normalFrameBudgetMs = 16;
  int32_t threeFrameBudgetMs = 49;
  std::array<int64_t, 3> frameDurations{16, 16, 16};  // newest first
  int64_t waitDebtMs = 0;
  int64_t late = 0;   // carried between slow passes
  int32_t skips = 0;  // consecutive late passes
  bool inBackground = false;
  int64_t backgroundSinceMs = 0;
  int64_t backgroundTotalMs = 0;
};
extern MapSceneTiming SceneTiming;

// The app's share of every pass of every scene: called once a pass has ended (frame
// counters done); answering true ends the scene and the dispatch (the frame limit).
struct ScenePassHooks {
  bool (*passEnded)() = nullptr;
};
extern ScenePassHooks PassHooks;
// Calls PassHooks.passEnded; false while none is registered.
bool EndScenePass();
// The loop's pacing step (exposed for tests): waits and decides drawThisFrame. False
// when the window closed while waiting.
bool PaceMapSceneFrame(float qualityFactor, int measuredFps);
// Where the next pass is timed from, at 60 frames a second, once the pass due at dueUs
// has been waited out at nowUs: the due time, so that a wake-up's lateness is taken from
// the next pass instead of slowing the game; from a whole pass behind on, now, so that the
// game does not rush to catch up.
int64_t NextPassStartUs(int64_t dueUs, int64_t nowUs);
// A replay's playback speed from the player's own keys held (not the replayed ones): decide
// 5 ms a pass, decide and sub 1 ms; cancel ends the playback at the next pass.
void ApplyReplaySpeed();
