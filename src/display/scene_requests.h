// The scene loop's record: the scene shown and the requests that only the scene loop
// carries out (a reset, a reload, a load), raised by the commands, the modal screens and
// the function keys below it. Never saved.
#pragma once

extern int SceneNumber;  // 0 title, 1 map, -1 the game is ending

struct SceneRequestRecord {
  bool reloadPending = false;       // a reset, reload or load waits for the scene loop
  int resetRequested = 0;           // F12 from a modal screen: carried out by the scene loop
  int reloadRequested = 0;          // the test-play reload (F11) from a modal screen: carried out by the scene loop
  int reloadCharacterGraphics = 0;  // character sprites reload their graphics
  int modalDepth = 0;               // modal screens (error box, debug pages, notices) now open
};
extern SceneRequestRecord SceneRequests;
