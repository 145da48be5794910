// Screen modes, monitors and window management: the kit's screen size, the monitor list,
// the window's frame, resizability, stacking and client size, and the window messages the
// game hooks (maximise, restore, close). A scaled full screen is a borderless window the
// size of the monitor: the video mode is never changed.
#include <SDL.h>

#include <algorithm>

#include "platform/dx_display.h"
#include "platform/dx_internal.h"

using dxi::S;

namespace {
struct DisplayHooks {
  bool scriptedMonitors = false;
  std::vector<DxMonitorRect> monitors;
  DxWindowHook windowHook = nullptr;
};
DisplayHooks& D() {
  static auto* d = new DisplayHooks;
  return *d;
}
}  // namespace

std::vector<DxMonitorRect> DxGetMonitors() {
  if (D().scriptedMonitors) return D().monitors;
  std::vector<DxMonitorRect> out;
  if (!S().initialized) return out;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    out.push_back(DxMonitorRect{r.x, r.y, r.x + r.w, r.y + r.h});
  }
  return out;
}

int DxSetScreenMode(int w, int h) {
  // Only the kit's screen changes size; the window keeps its scale until told otherwise.
  return DxSetScreenSize(w, h);
}

int DxSetWindowResizable(int resizable, int maximisable) {
  auto& s = S();
  s.resizable = resizable != 0;
  (void)maximisable;  // SDL's resizable windows can always be maximised
  if (!s.window) return 0;
  dxi::BackScreenToTexture();  // a resizable window may lose its pixels
  SDL_SetWindowResizable(s.window, s.resizable ? SDL_TRUE : SDL_FALSE);
  return 0;
}

void DxGetWindowFrameOffset(int* x, int* y) {
  int top = 0, left = 0;
  if (S().window) SDL_GetWindowBordersSize(S().window, &top, &left, nullptr, nullptr);
  if (x) *x = left;
  if (y) *y = top;
}

int DxSetWindowStacking(int order) {
  auto& s = S();
  s.stacking = order;
  if (s.window) SDL_SetWindowAlwaysOnTop(s.window, order == 3 ? SDL_TRUE : SDL_FALSE);
  return 0;
}

int DxGetWindowStacking() { return S().stacking; }

int DxSetWindowClientSize(int w, int h) {
  auto& s = S();
  if (w <= 0 || h <= 0) return -1;
  if (!s.window) return 0;
  dxi::BackScreenToTexture();  // the window's pixels do not outlive a resize
  SDL_SetWindowSize(s.window, w, h);
  return 0;
}

void DxGetWindowClientSize(int* w, int* h) {
  int ww = 0, wh = 0;
  if (S().window) SDL_GetWindowSize(S().window, &ww, &wh);
  if (w) *w = ww;
  if (h) *h = wh;
}

int DxIsWindowResizable() { return S().resizable ? 1 : 0; }

void DxSetMainWindowHook(DxWindowHook hook) { D().windowHook = hook; }

namespace dxi {
bool WindowMessageBlocked(int message) {
  const DxWindowHook hook = D().windowHook;
  return hook && hook(message) != 0;
}
}  // namespace dxi

namespace dxtest {
void SetScriptedMonitors(bool on, const std::vector<DxMonitorRect>& monitors) {
  D().scriptedMonitors = on;
  D().monitors = on ? monitors : std::vector<DxMonitorRect>{};
}

void PushWindowMessage(int message) {
  auto& s = S();
  if (!s.initialized || !s.window) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(s.window);
  switch (message) {
    case DX_WINDOW_MAXIMISED: e.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
    case DX_WINDOW_RESTORED: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case DX_WINDOW_CLOSE: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    default: return;
  }
  SDL_PushEvent(&e);
}
}  // namespace dxtest
