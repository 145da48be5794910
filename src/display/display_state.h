// The display: the game is drawn at its own size (ScreenWidth x ScreenHeight) and shown in
// a window of that size or in the scaled full screen, where the kit's screen takes the
// monitor's size, the game draws into GameBuffer and each frame that buffer is drawn
// stretched onto the monitor, its shape kept and black bars filling the rest. The full
// screen is a borderless window over the monitor; the video mode never changes.
// The window mode setting is the settings-file value WindowModeFlag
// (sound_input/game_ini_settings.h), which is also the live mode.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dx_display.h"
#include "sound_input/input.h"

struct Display {
  int ScaledFullScreenOn = 0;
  int GameBuffer = -1;      // draw target of the game's size while the mode is on; -1 otherwise
  int MonitorWidth = -1;    // the monitor the window is on; -1 until read
  int MonitorHeight = -1;

  // Switches the scaled full-screen mode on or off. Without force, switching to the mode
  // already on does nothing; with force the screen mode, buffer and window size are applied
  // again, leaving the window's style, resizability and scale alone.
  void SetScaledFullScreen(bool on, bool force);
  // The draw target for the next frame: the game buffer in the scaled mode, else the
  // back screen; clear: cleared too.
  void SelectDrawTarget(bool clear);
  void SelectDrawTargetKeep() { SelectDrawTarget(false); }
  // Shows the finished frame: in the scaled mode the game buffer is shown stretched onto
  // the monitor between black bars (the kit's monitor-sized back screen is left as it is);
  // then the next frame's target is selected.
  void Present();
  // How the game is shown now, for the input's mouse reading.
  ScreenOnMonitor ShownOn() const { return {ScaledFullScreenOn != 0, MonitorWidth, MonitorHeight}; }
  // The pointer in draw-screen pixels (outside the screen over a bar).
  void MapMousePoint(int* x, int* y) const;
  // Puts the pointer on draw-screen pixel (x, y), on the monitor's image in the scaled mode.
  void PlaceMouse(int x, int y) const;
};

// Where a w x h game lies on an mw x mh monitor, aspect kept and centred: the rectangle
// (x1, y1)-(x2, y2) it is drawn into; the rest are black bars.
struct MonitorFit {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const MonitorFit&) const = default;
};
MonitorFit FitGameToMonitor(int w, int h, int mw, int mh);
// A point on the monitor as a point of the game screen: MonitorPointToGame
// (sound_input/input.h), with which the input reads the mouse.

// A caller-owned list of monitor rectangles with a fixed capacity.
struct MonitorList {
  std::vector<DxMonitorRect> rects;  // the first `count` entries hold monitors
  int count = 0;
  explicit MonitorList(int capacity = 16) : rects(static_cast<size_t>(capacity > 0 ? capacity : 0)) {}
};
// Adds one monitor while the list has room; answers true so that the enumeration goes on.
bool AddMonitor(MonitorList& list, const DxMonitorRect& monitor);
// Fills the list with the system's monitors, as many as fit.
void EnumerateMonitors(MonitorList& list);

// After a reset or a loaded save, when the game shows in the scaled full screen (the window
// mode setting is 0): the back screen is cleared and shown, the mode is forced on again and
// the game buffer selected and cleared. In a window, nothing.
void ReapplyScaledFullScreen();

// The main window's messages: maximise and restore set WindowMaximised; a close is
// blocked while WindowCloseBlocked is set, else the game ends in order. Answers 1 to keep
// the window open.
int MainWindowHook(int message);

extern Display GameDisplay;
extern MonitorList GameMonitors;
extern int WindowMaximised;     // 1 while maximised or in the scaled full screen
extern int WindowCloseBlocked;  // not 0: the close button does not end the game
extern int ScreenCopySetting;   // -1 until start-up sets it
