// The display's mode state as the system values see it: the window mode setting,
// the scaled full-screen mode, the monitor size and the off-screen game buffer.
// Switching modes for real comes with the display; here the switches keep the state.
#pragma once

struct DisplayState {
  int windowModeFlag = 1;        // 1 window, 0 scaled full screen, -1 exclusive full screen
  int scaledFullScreenOn = 0;
  int monitorWidth = -1;         // the monitor the window is on; -1 until read
  int monitorHeight = -1;
  int gameBuffer = -1;           // off-screen image of the game's size; -1 none

  // Switches the scaled full-screen mode on or off (force: even when already so).
  void SetScaledFullScreen(bool on, bool force);
  // The draw target for the next frame: the game buffer in the scaled mode, else the
  // back screen.
  void SelectDrawTarget(bool clear);
};

extern DisplayState GameDisplay;
