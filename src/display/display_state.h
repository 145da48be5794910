// The display's mode state as the system values see it: the scaled full-screen mode,
// the monitor size and the off-screen game buffer. The window mode setting is the
// settings-file value WindowModeFlag (sound_input/game_ini_settings.h), which is also the live mode.
// Switching modes for real comes with the display; here the switches keep the state.
#pragma once

struct DisplayState {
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
