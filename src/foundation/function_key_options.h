// The player's own settings that the function keys and the foundation's screens obey: which
// keys may reset or take screenshots, clipboard copying, the quality mode and the debug
// window. The settings file ("Game.ini", sound_input/game_ini_settings.h) reads them into
// this record at start-up and writes them back from it; the foundation only reads them,
// except for the debug window's size, which follows the window while it is resized.
#pragma once

#include <cstdint>

struct FunctionKeyOptions {
  int32_t ScreenShotFlag = 1;             // the screenshot keys take screenshots
  int32_t F12Reset = 1;                   // F12 resets to the title
  int32_t ClipBoardUse = 1;               // texts may go to the clipboard at all
  int32_t SelectedTextToClipBoardF2 = 0;  // F2 copies the text under the cursor
  int32_t FrameSkip = 0;                  // the quality mode (F5), kept equal to QualityMode
  int32_t DebugWindowWidth = -1;          // outer size of the debug window, -1 when none is stored
  int32_t DebugWindowHeight = -1;
  int32_t DebugWindowShowBootText = 1;
  int32_t RunWhileInactive = 0;           // chosen at start-up; the debug window's save button restores it
};
extern FunctionKeyOptions FunctionKeySettings;
