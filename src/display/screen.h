// The runtime screen record and the screen globals set by the start-up routine.
// Other subsystems fill in more of it as they land.
#pragma once

#include "display/system_slots.h"

extern int SceneNumber;  // 0 title, 1 map, -1 the game is ending

struct ScreenRecord {
  bool reloadPending = false;   // a reset, reload or load waits for the scene loop
  int resetRequested = 0;       // F12 from a modal screen: carried out by the scene loop
  int reloadRequested = 0;      // F11 from a modal screen: carried out by the scene loop
  int reloadCharacterGraphics = 0;  // character sprites reload their graphics
  ScreenSystemFields sys;       // values that the system variables and strings reach
};
extern ScreenRecord Screen;

extern int ScreenWidth;    // the game screen's working size in pixels
extern int ScreenHeight;
extern int ScreenScale;    // integer pixel scale
extern int DesktopWidth;
