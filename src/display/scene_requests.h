// The scene loop's record: the scene shown and the requests that only the scene loop
// carries out (a scene change, a reset, a reload, a load), raised by the commands, the
// modal screens and the function keys below it. Never saved.
#pragma once

#include <optional>

// 0 title, 1 map, -1 the game is ending. Written by the scene loop (scene/) alone; below it
// a change is asked with AskScene and the scene is read with SceneInEffect.
extern int SceneNumber;

struct SceneRequestRecord {
  bool reloadPending = false;       // a reset, reload or load waits for the scene loop
  int resetRequested = 0;           // F12 from a modal screen: carried out by the scene loop
  int reloadRequested = 0;          // the test-play reload (F11) from a modal screen: carried out by the scene loop
  int reloadCharacterGraphics = 0;  // character sprites reload their graphics
  int modalDepth = 0;               // modal screens (error box, debug pages, notices) now open
  // The scene asked from below (a command ending the game or returning to the title, a map
  // that cannot be read, a save refused, the window closed in a modal screen). It is a
  // request the scene loop has not carried out yet, so it is kept apart from SceneNumber
  // rather than written into it: the scene loop takes it where it looks at the scene, and
  // its own changes drop it. A later ask replaces an earlier one.
  std::optional<int> sceneAsked;
};
extern SceneRequestRecord SceneRequests;

// Asks the scene loop for scene 0, 1 or -1.
void AskScene(int scene);
// The scene in effect: the asked one while one waits, else SceneNumber.
inline int SceneInEffect() { return SceneRequests.sceneAsked.value_or(SceneNumber); }
