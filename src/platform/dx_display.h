// Screen modes, monitors and the main window's messages (dx_display.cpp): the kit's screen
// size, the monitor list, the window's frame, resizability, stacking and client size, and
// one hook for maximise, restore and close. The video mode is never changed. (Window style
// 2 of DxSetWindowStyle is a window without a frame.)
#pragma once

#include <vector>

#include "platform/dx.h"

struct DxMonitorRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // desktop coordinates; right, bottom excluded
  bool operator==(const DxMonitorRect&) const = default;
};
// Every monitor, in the system's order.
std::vector<DxMonitorRect> DxGetMonitors();
// The kit's screen (the back screen the game draws and presents) becomes w x h; the window
// keeps its scale.
int DxSetScreenMode(int w, int h);
int DxSetWindowResizable(int resizable, int maximisable);
int DxIsWindowResizable();
void DxGetWindowFrameOffset(int* x, int* y);  // from the frame's top-left to the client area
int DxSetWindowStacking(int order);           // 3 above other windows, 0 normal
int DxGetWindowStacking();
int DxSetWindowClientSize(int w, int h);
void DxGetWindowClientSize(int* w, int* h);

// Window messages handed to the game's hook by the message pump.
enum DxWindowMessage { DX_WINDOW_MAXIMISED = 1, DX_WINDOW_RESTORED = 2, DX_WINDOW_CLOSE = 3 };
// The hook answers nonzero to DX_WINDOW_CLOSE to keep the window open (other answers are
// ignored). nullptr removes it.
using DxWindowHook = int (*)(int message);
void DxSetMainWindowHook(DxWindowHook hook);

namespace dxtest {
// A fixed monitor list in place of the system's (off: the system's again).
void SetScriptedMonitors(bool on, const std::vector<DxMonitorRect>& monitors = {});
// Posts a window message (DX_WINDOW_...) as the system would; the next pump hands it on.
void PushWindowMessage(int message);
}  // namespace dxtest
