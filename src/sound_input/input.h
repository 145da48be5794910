// Keyboard and mouse input, polled once per frame and once per round of every modal wait,
// and the settings of "Game.ini" that the foundation reads.
#pragma once

#include <cstdint>
#include <string>

// Keys that the function keys, the error box and the debug pages read directly.
enum InputKey {
  KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
  KEY_SHIFT,       // either Shift key
  KEY_CTRL,        // either Ctrl key
  KEY_SCREENSHOT,  // PrintScreen, Scroll Lock or Pause
  KEY_WINDOWS,     // either Windows key
  KEY_ESCAPE,
  KEY_COUNT
};

enum InputButton { BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_DECIDE, BUTTON_CANCEL, BUTTON_SUB, BUTTON_FOURTH, BUTTON_COUNT };

struct InputStateRecord {
  bool keyHeld[KEY_COUNT] = {};
  bool keyPressed[KEY_COUNT] = {};  // held in this poll, not in the previous one

  bool decideHeld = false, decidePressed = false;
  bool cancelHeld = false, cancelPressed = false;
  bool subHeld = false, subPressed = false;
  // Directions 2, 4, 6, 8 (down, left, right, up).
  bool dirHeld[10] = {};
  bool dirPressed[10] = {};

  bool mouseLeftHeld = false, mouseLeftPressed = false;
  bool mouseRightHeld = false, mouseRightPressed = false;
  bool mouseMiddleHeld = false, mouseMiddlePressed = false;
  int wheel = 0;        // rotation during the poll
  int mouseX = 0, mouseY = 0;            // in game pixels
  int secondMouseX = -1, secondMouseY = -1;
  int mouseStateValue = 0;
  uint8_t mouseVisibleOption = 1;        // passed to DxSetMouseVisible after display changes

  // The eight per-frame flags the rest of the game reads (and a replay records).
  uint8_t frameFlags[BUTTON_COUNT] = {};
  // The real decide, cancel and sub flags, apart from a replay.
  bool realDecide = false, realCancel = false, realSub = false;

  // Per-key enable table (SDL scancodes): the input commands switch keys off here.
  uint8_t keyEnabled[512];
  InputStateRecord();
};
extern InputStateRecord InputState;

// Polls keyboard and mouse once (only while the game window is in the foreground) and
// processes the debug window's pending events.
void PollInput();
// Forgets every held key (tests, and after the window regains the focus).
void ResetInputState();

// ---- "Game.ini" settings -----------------------------------------------------------------
extern int SelectedText_to_ClipBoard_F2;
extern int ClipBoard_Use;
extern int F12_Reset;
extern int ScreenShotFlag;
extern int SoftModeFlag;
extern int WindowModeFlag;      // 1 window, 0 scaled full screen, -1 exclusive full screen
extern int FrameSkip;           // the quality mode, written by SetQualityMode
extern int DebugWindow_Width;   // outer size of the debug window, -1 when none is stored
extern int DebugWindow_Height;
extern int DebugWindow_ShowBootText;
extern int RunWhileInactiveSetting;  // chosen at start-up; the debug window's save button restores it
extern std::string Proxy;
extern std::string ProxyPort;
