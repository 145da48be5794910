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
  void SelectDrawTargetKeep() { SelectDrawTarget(false); }
  // Shows the finished frame: in the scaled mode the game buffer goes onto the back screen,
  // which the kit shows fitted to the window (aspect kept, black bars); then the next
  // frame's target is selected.
  void Present();
};

// Where a w x h game lies on an mw x mh monitor, aspect kept and centred: the rectangle
// (x1, y1)-(x2, y2) it is drawn into; the rest are black bars.
struct MonitorFit {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const MonitorFit&) const = default;
};
MonitorFit FitGameToMonitor(int w, int h, int mw, int mh);
// A point on the monitor as a point of the game screen (outside it over a bar).
void MonitorPointToGame(int w, int h, int mw, int mh, int* x, int* y);

extern DisplayState GameDisplay;
