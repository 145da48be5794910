// The back screen kept in the window itself. On a software renderer, copying an off-screen
// back screen onto the window and switching targets every frame costs more than drawing the
// frame. So while the window shows the back screen one to one (same size, not resizable) and
// keeps its pixels once shown, the back screen lives in the window: draws go straight into
// it, reads read it, and presenting only shows it. Whatever needs the back screen as a
// texture (a copy into an image, a capture, a resize of the window) first moves it into the
// texture; the frames after that go through the texture for a while before the window is
// tried again. The back screen never holds an alpha below opaque (every draw into an opaque
// target keeps it opaque), so a window without an alpha channel holds it exactly.
#include <SDL.h>

#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_window_back_screen.h"

using dxi::S;

namespace {

// Presents that go through the texture after the back screen was needed as one.
constexpr int kTexturePresentsAfterUse = 60;

using GlFlush = void (*)();

// What one start of the kit found out about its window and its driver. Ending the kit
// unloads the driver and closes the window, so all of it is found out again with the next.
struct KitWindow {
  int windowKeepsFrame = -1;  // -1 not yet probed, 0 no, 1 yes
  // The window's size when it was made: an off-screen window's buffer keeps that size when
  // the window is resized, so only that size is trusted.
  int madeW = 0, madeH = 0;
  GlFlush flush = nullptr;  // the GL driver's glFlush; none on other renderers
};

struct WindowBackScreen {
  bool allowed = true;  // tests switch it off to compare both ways
  KitWindow kit;
};
WindowBackScreen& W() {
  static auto* w = new WindowBackScreen;
  return *w;
}

bool SameColour(uint32_t a, uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// Whether the window still shows what was last presented when it is read: two colours are
// shown one after the other and the window is read back. Swap chains whose next buffer is
// an older one answer the first colour or nothing.
bool ProbeWindowKeepsFrame() {
  auto& s = S();
  SDL_Renderer* r = s.renderer;
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, nullptr);
  dxi::ClipOff();
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 3, 2, 1, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_SetRenderDrawColor(r, 1, 2, 3, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  uint32_t corners[2] = {0, 0};
  const SDL_Rect first{0, 0, 1, 1}, last{w > 0 ? w - 1 : 0, h > 0 ? h - 1 : 0, 1, 1};
  const bool read = SDL_RenderReadPixels(r, &first, SDL_PIXELFORMAT_ARGB8888, &corners[0], 4) == 0 &&
                    SDL_RenderReadPixels(r, &last, SDL_PIXELFORMAT_ARGB8888, &corners[1], 4) == 0;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_SetRenderTarget(r, previous);
  dxi::ClipOff();
  return read && SameColour(corners[0], 0x010203) && SameColour(corners[1], 0x010203);
}

// The window shows the game screen pixel for pixel and keeps it while it stays.
bool WindowCanHoldBackScreen() {
  auto& s = S();
  if (!W().allowed || W().kit.windowKeepsFrame != 1 || s.resizable || !s.windowed) return false;
  if (dxi::MaskDrawing()) return false;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
  return outW == s.screenW && outH == s.screenH && outW == W().kit.madeW && outH == W().kit.madeH;
}

}  // namespace

namespace dxi {

// Showing a window that is an off-screen buffer does not hand the frame's drawing on to the
// GL driver, which then gathers frame after frame: flushed once a frame as a target change
// would.
void FlushWindowFrame() {
  if (W().kit.flush) W().kit.flush();
}

SDL_Texture* BackScreenTarget() { return S().backScreenInWindow ? nullptr : S().backScreen; }

void ProbeWindowBackScreen() {
  if (!S().renderer) return;
  SDL_RendererInfo info{};
  W().kit.flush = nullptr;
  if (SDL_GetRendererInfo(S().renderer, &info) == 0 && info.name && SDL_strncmp(info.name, "opengl", 6) == 0)
    W().kit.flush = reinterpret_cast<GlFlush>(SDL_GL_GetProcAddress("glFlush"));
  SDL_GetRendererOutputSize(S().renderer, &W().kit.madeW, &W().kit.madeH);
  if (W().kit.windowKeepsFrame != -1) return;
  // The off-screen video driver draws into one buffer that showing leaves as it is: no need
  // to pay for a read-back at start-up.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "offscreen") == 0) {
    W().kit.windowKeepsFrame = 1;
    return;
  }
  W().kit.windowKeepsFrame = ProbeWindowKeepsFrame() ? 1 : 0;
}

void BackScreenToTexture() {
  auto& s = S();
  if (!s.backScreenInWindow) return;
  FlushGlyphBatch();
  SDL_Renderer* r = s.renderer;
  SDL_Texture* selected = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(s.screenW) * s.screenH);
  const SDL_Rect all{0, 0, s.screenW, s.screenH};
  if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), s.screenW * 4) == 0)
    SDL_UpdateTexture(s.backScreen, nullptr, pixels.data(), s.screenW * 4);
  s.backScreenInWindow = false;
  s.texturePresentsLeft = kTexturePresentsAfterUse;
  // The window stood for the back screen: draws go on in the texture.
  SDL_SetRenderTarget(r, selected ? selected : s.backScreen);
  ClipOff();
}

void BeforeInexactDraw() {
  if (S().backScreenInWindow && S().renderTarget <= 0 && !MaskDrawing()) BackScreenToTexture();
}

void DropWindowBackScreen() {
  auto& s = S();
  s.backScreenInWindow = false;
  s.texturePresentsLeft = 0;
}

void ForgetKitWindow() {
  DropWindowBackScreen();
  W().kit = KitWindow{};
}

void AfterPresent() {
  auto& s = S();
  if (s.backScreenInWindow) return;
  if (s.texturePresentsLeft > 0) {
    --s.texturePresentsLeft;
    return;
  }
  if (!WindowCanHoldBackScreen()) return;
  // The window was just given the whole back screen, so it holds it from here on.
  s.backScreenInWindow = true;
  if (SDL_GetRenderTarget(s.renderer) == s.backScreen) {
    SDL_SetRenderTarget(s.renderer, nullptr);
    ClipOff();
  }
}

}  // namespace dxi

bool DxBackScreenInWindow() { return S().backScreenInWindow; }

namespace dxtest {
bool WindowKeepsFrame() { return S().renderer && ProbeWindowKeepsFrame(); }

void AllowBackScreenInWindow(bool allowed) {
  W().allowed = allowed;
  if (!allowed) dxi::BackScreenToTexture();
  S().texturePresentsLeft = 0;  // allowed again: from the next present on
}
}  // namespace dxtest
