// The kit's lifecycle, window, message pump, handle table, files, time, input,
// message boxes and clipboard.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <thread>

#include "platform/address_sanitizer.h"
#include "platform/debug_window_platform.h"
#include "platform/dx.h"
#include "platform/dx_display.h"
#include "platform/dx_system.h"
#include "platform/dx_internal.h"
#include "platform/jpeg_memory_cap.h"
#include "platform/software_rasterizer.h"
#include "platform/stop_signals.h"

namespace dxi {

// All of the kit's window, renderer, screen and input state lives in this one function-local
// object, shared by every function below.
State& S() {
  static State state;
  return state;
}

namespace {
struct HandleSlot {
  // This number makes up the high bits of a handle, so a handle kept after its slot is reused no
  // longer matches.
  uint32_t generation = 0;  // of the handle last given out from this slot
  HandleKind kind = HandleKind::Image;
  bool live = false;
};
struct HandleTable {
  std::vector<HandleSlot> slots;
  std::deque<uint32_t> free;      // oldest first, so a slot rests as long as possible
  std::vector<uint32_t> retired;  // generations used up
};
// The table is allocated and never freed, so it stays usable during the destruction of static
// objects at exit.
HandleTable& Table() {
  static auto* table = new HandleTable;
  return *table;
}
constexpr size_t kMaxSlots = size_t{1} << kSlotBits;

// A handle splits into a slot index (SlotOf) and a generation (the bits above kSlotBits). It
// resolves only while the slot is live and the generations agree, so a released or reissued handle
// yields null.
HandleSlot* LiveSlot(int handle) {
  if (handle <= 0) return nullptr;
  HandleTable& t = Table();
  uint32_t slot = SlotOf(handle);
  if (slot >= t.slots.size()) return nullptr;
  HandleSlot& s = t.slots[slot];
  if (!s.live || s.generation != (static_cast<uint32_t>(handle) >> kSlotBits)) return nullptr;
  return &s;
}
}  // namespace

// A slot comes from the oldest freed one first, then a brand-new slot up to kMaxSlots, then the
// retired slots recycled all at once. The call returns -1 only when every slot is live.
int NewHandle(HandleKind kind) {
  HandleTable& t = Table();
  uint32_t slot;
  if (!t.free.empty()) {
    slot = t.free.front();
    t.free.pop_front();
  } else if (t.slots.size() < kMaxSlots) {
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else if (!t.retired.empty()) {
    // Every slot has been used: retired slots start over.
    for (uint32_t r : t.retired) {
      // Generation 0 is set so the increment below starts the slot again at 1.
      t.slots[r].generation = 0;
      t.free.push_back(r);
    }
    t.retired.clear();
    slot = t.free.front();
    t.free.pop_front();
  } else {
    return -1;  // every slot is live
  }
  HandleSlot& s = t.slots[slot];
  s.generation += 1;
  s.kind = kind;
  s.live = true;
  // The generation fills the high bits and the slot index the low bits. For example, generation 3
  // in slot 5 gives (3 << kSlotBits) | 5.
  return static_cast<int>((s.generation << kSlotBits) | slot);
}

bool HandleIs(int handle, HandleKind kind) {
  HandleSlot* s = LiveSlot(handle);
  return s && s->kind == kind;
}

void ReleaseHandle(int handle) {
  HandleSlot* s = LiveSlot(handle);
  if (!s) return;
  s->live = false;
  uint32_t slot = SlotOf(handle);
  // A slot whose generation has reached kMaxGeneration is set aside rather than freed. It is
  // reused only once no new slots can be made, and its count then restarts at 1.
  if (s->generation >= kMaxGeneration) {
    Table().retired.push_back(slot);
  } else {
    Table().free.push_back(slot);
  }
}

size_t HandleSlotCount() { return Table().slots.size(); }

HandleStore<Image>& Images() {
  static auto* images = new HandleStore<Image>;  // lives to the end of the process
  return *images;
}
HandleStore<SoftImage>& SoftImages() {
  static auto* soft = new HandleStore<SoftImage>;
  return *soft;
}
HandleStore<FileBuffer>& Files() {
  static auto* files = new HandleStore<FileBuffer>;
  return *files;
}

// Decodes UTF-8 into one wchar_t per code point. A bad lead byte, or a missing or bad continuation
// byte, gives U+FFFD and moves on by one byte only, so the next byte is tried as a lead. For
// example, "\xC3(" becomes U+FFFD then '('.
std::wstring Utf8ToWide(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the string counts as invalid.
      if (i + k >= s.size()) { ok = false; break; }
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    // Values beyond U+10FFFF and surrogate halves become U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    out.push_back(static_cast<wchar_t>(cp));
    i += extra + 1;
  }
  return out;
}

// Encodes each wchar_t as one code point in 1 to 4 bytes. For example, U+00E9 gives 0xC0 | (0xE9
// >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string WideToUtf8(const std::wstring& w) {
  std::string out;
  for (wchar_t wc : w) {
    uint32_t cp = static_cast<uint32_t>(wc);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace dxi

using dxi::S;

// ---- Test hook state ----------------------------------------------------------
namespace {
// Test-only overrides for the mouse, touches, clock, message boxes and clipboard. When set, the
// public Dx functions below consult them before the real devices.
struct Hooks {
  std::deque<int> mouseQueue;
  bool scriptedPosition = false;
  int scriptedX = 0, scriptedY = 0;
  std::vector<dxtest::TouchPoint> touches;
  bool manualClock = false;
  int64_t manualUs = 0;  // the test clock, in microseconds
  int64_t manualWaitOverrunUs = 0;  // added to every wait on the test clock
  // Waits skipped (DxSkipWaits), added to the real clock; read by the download worker too.
  std::atomic<bool> skipWaits{false};
  std::atomic<int64_t> skippedUs{0};
  bool captureBoxes = false;
  std::vector<std::string> boxes;
  bool fakeClipboard = false;
  std::wstring clipboard;
};
Hooks& H() {
  static auto* hooks = new Hooks;
  return *hooks;
}

}  // namespace

// True only when neither the test clock nor skipped waits are bending time.
bool dxi::ClockIsWallTime() { return !H().manualClock && !H().skipWaits.load(std::memory_order_relaxed); }

namespace {

int64_t RealUs() {
  using namespace std::chrono;
  // The start point is fixed by the first call, so times count from then.
  static const steady_clock::time_point start = steady_clock::now();
  return duration_cast<microseconds>(steady_clock::now() - start).count();
}
}  // namespace

// ---- Lifecycle and window --------------------------------------------------------

#if PLAYER_ADDRESS_SANITIZER
// The graphics drivers and font libraries keep some allocations until exit; under the leak
// checker, keep every loaded library mapped so that those reports name their library and the
// suppressions below can match them.
static int PinLibrary(struct dl_phdr_info* info, size_t, void*) {
  // RTLD_NOLOAD only takes a new reference to a library already loaded, and RTLD_NODELETE keeps it
  // mapped after any later dlclose.
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
static void PinLoadedLibraries() { dl_iterate_phdr(PinLibrary, nullptr); }
// The video start-up loads and unloads the GL libraries while probing; load them for good first.
static void PreloadGraphicsLibraries() {
  for (const char* name : {"libGLdispatch.so.0", "libGL.so.1", "libEGL.so.1", "libGLESv2.so.2", "libEGL_mesa.so.0",
                           "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    // A library that cannot be found is passed over; the null result is ignored.
    dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}
// Stops the leak checker from printing a summary of the suppressed reports.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL\n"
         "leak:libGLX\n"
         "leak:libGLES\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libGLdispatch\n"
         "leak:libgbm\n"
         "leak:libxcb\n"
         "leak:libdrm\n"
         "leak:libfontconfig\n"
         "leak:libunistring\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         // The loader's records of the libraries opened on first use (shared_library.h).
         "leak:resize_scopes\n"
         "leak:_dl_resize_dtv\n";
}
#else
static void PinLoadedLibraries() {}
static void PreloadGraphicsLibraries() {}
#endif

// Brings up SDL's video, events and timer without a window. It does nothing once video is prepared
// or the kit is initialized, and DxInit calls it on its own.
int DxPrepareVideo() {
  auto& s = S();
  if (s.initialized || s.videoPrepared) return 0;
  PreloadGraphicsLibraries();
  // The hints are set before SDL_Init and before any window or renderer exists, so those objects
  // are created with them in force.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Closing the window is a window message the game may block, not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "kit: SDL_Init failed: %s\n", SDL_GetError());
    return -1;
  }
  ChooseSoftwareRasterizerThreads();
  CapJpegDecoderMemory(kMostJpegDecoderBytes);
  s.videoPrepared = true;
  return 0;
}

int DxInit(const DxInitOptions& options) {
  auto& s = S();
  if (s.initialized) return 0;
  if (options.width <= 0 || options.height <= 0) return -1;
  if (DxPrepareVideo() != 0) return -1;
  // From here the initialized path owns the final SDL_Quit in DxShutdown. Clearing the flag keeps
  // that function from quitting SDL a second time through its videoPrepared branch.
  s.videoPrepared = false;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // optional: no pads is fine
  s.screenW = options.width;
  s.screenH = options.height;
  s.scaleX = s.scaleY = 1.0;
  Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
  if (!s.window) {
    std::fprintf(stderr, "kit: SDL_CreateWindow failed: %s\n", SDL_GetError());
    SDL_Quit();
    return -1;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  // A renderer without the accelerated flag is the fallback. Render targets are still required.
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!s.renderer) {
    std::fprintf(stderr, "kit: SDL_CreateRenderer failed: %s\n", SDL_GetError());
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_Quit();
    return -1;
  }
  s.closing = false;
  s.active = true;
  s.mouseWheel = 0;
  s.renderTarget = 0;
  s.blendMode = DX_BLEND_NONE;
  s.blendParam = 255;
  s.tintR = s.tintG = s.tintB = 255;
  // Initialized is set before DrawInit, so the DxShutdown on its failure tears down the window and
  // renderer too.
  s.initialized = true;
  if (!dxi::DrawInit()) {
    DxShutdown();
    return -1;
  }
  dxi::InputStart();
  // A new start's window shows the cursor: hidden again when the game last hid it.
  DxApplyWindowCursor();
  PinLoadedLibraries();
  return 0;
}

bool DxIsInitialized() { return S().initialized; }

namespace {
struct Dialog {
  Uint32 windowId = 0;
  std::function<void(const void*)> handler;
};
Dialog& TheDialog() {
  static auto* d = new Dialog;
  return *d;
}
}  // namespace

// Images and soft images are closed, and a prepare-only start is quit, even when DxInit never
// succeeded. The rest runs only after a successful DxInit.
void DxShutdown() {
  auto& s = S();
  // Files live without SDL; everything else goes with the renderer. Windows are numbered
  // anew by the next start: a dialog's number would name another window then.
  DebugWindowPlatformDestroy();
  TheDialog() = Dialog{};
  dxi::FontShutdown();
  for (int h : dxi::Images().Handles()) dxi::CloseImage(h);
  for (int h : dxi::SoftImages().Handles()) dxi::CloseSoftImage(h);
  if (s.videoPrepared) {
    s.videoPrepared = false;
    SDL_Quit();
  }
  if (!s.initialized) return;
  dxi::InputStop();
  dxi::DrawShutdown();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.window = nullptr;
  s.initialized = false;
  SDL_Quit();
}

namespace {
// The cursor choice outlives shutdown and restart; DxApplyWindowCursor puts it back on a new
// window.
bool g_mouseVisible = true;
int g_screenCopyOption = 1;

// Events that name no window get 0, which never equals a set dialog window, so they always reach
// the game.
Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}
}  // namespace

void DxSetMessageDialog(void* sdlWindow, std::function<void(const void* sdlEvent)> handler) {
  Dialog& d = TheDialog();
  // A null window clears the dialog, and the handler is then dropped as well.
  d.windowId = sdlWindow ? SDL_GetWindowID(static_cast<SDL_Window*>(sdlWindow)) : 0;
  d.handler = d.windowId ? std::move(handler) : nullptr;
}

// Any non-zero value is stored as 1.
void DxSetScreenCopyOption(int copy) { g_screenCopyOption = copy != 0 ? 1 : 0; }
int DxGetScreenCopyOption() { return g_screenCopyOption; }

static void HandleEvent(const SDL_Event& e) {
  auto& s = S();
  Dialog& dialog = TheDialog();
  Uint32 id = EventWindowId(e);
  // Events for the dialog's window go only to its handler; the game's input never sees them.
  if (dialog.windowId != 0 && id == dialog.windowId) {
    if (dialog.handler) dialog.handler(&e);
    return;
  }
  // Text input and press tracking see every other event before the kit's own state is updated.
  dxi::TextInputHandleEvent(e);
  dxi::NotePress(e);
  switch (e.type) {
    case SDL_QUIT:
      s.closing = true;
      break;
    case SDL_WINDOWEVENT:
      // Window events from any window other than the game's are ignored.
      if (s.window && e.window.windowID != SDL_GetWindowID(s.window)) break;
      // The game's hook may keep the window open; a quit from the system (a signal)
      // still ends the game.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (!dxi::WindowMessageBlocked(DX_WINDOW_CLOSE)) s.closing = true;
      } else if (e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
        // Maximise and restore are only reported to the game's hook; whether it blocks them
        // changes nothing here.
        dxi::WindowMessageBlocked(DX_WINDOW_MAXIMISED);
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
        dxi::WindowMessageBlocked(DX_WINDOW_RESTORED);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.active = true;
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.active = false;
      break;
    case SDL_MOUSEWHEEL:
      // Flipped wheels are negated, so a given physical direction always adds the same sign.
      // Notches add up until DxGetMouseWheel takes them.
      s.mouseWheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      break;
    default:
      break;
  }
}

int DxPumpMessages() {
  auto& s = S();
  if (StopSignalled()) s.closing = true;
  // Before DxInit no events are read, but a stop signal is still reported as -1.
  if (!s.initialized) return s.closing ? -1 : 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  // While the window is in the background the game waits, unless told to run on.
  while (!s.closing && !s.active && !s.runWhileInactive) {
    if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
  }
  return s.closing ? -1 : 0;
}

int DxIsWindowClosing() { return S().closing || StopSignalled() ? 1 : 0; }
int DxIsWindowActive() { return S().active ? 1 : 0; }
void DxSetRunWhileInactive(int on) { S().runWhileInactive = on != 0; }

void DxSetWindowTitle(const std::string& utf8) {
  if (S().window) SDL_SetWindowTitle(S().window, utf8.c_str());
}

int DxSetWindowScale(double scale) {
  auto& s = S();
  // The test !(scale > 0.0) also rejects NaN. The allowed range is above 0 up to 16.
  if (!(scale > 0.0) || scale > 16.0) return -1;
  s.scaleX = s.scaleY = scale;
  if (s.window) {
    dxi::BackScreenToTexture();  // the window's pixels do not outlive a resize
    // The size is rounded to the nearest pixel and kept at least 1; a 640x480 screen at 1.5 gives
    // 960x720.
    SDL_SetWindowSize(s.window, std::max(1, static_cast<int>(s.screenW * scale + 0.5)),
                      std::max(1, static_cast<int>(s.screenH * scale + 0.5)));
  }
  return 0;
}

void DxGetWindowScale(double* sx, double* sy) {
  if (sx) *sx = S().scaleX;
  if (sy) *sy = S().scaleY;
}

int DxSetWindowStyle(int style) {
  auto& s = S();
  s.style = style;
  // Only style 7 makes the window resizable, and only style 2 removes its border.
  s.resizable = style == 7;
  if (s.window) {
    dxi::BackScreenToTexture();
    SDL_SetWindowResizable(s.window, s.resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowBordered(s.window, style == 2 ? SDL_FALSE : SDL_TRUE);
  }
  return 0;
}

int DxSetWindowedMode(int windowed) {
  auto& s = S();
  s.windowed = windowed != 0;
  if (!s.window) return 0;
  dxi::BackScreenToTexture();
  return SDL_SetWindowFullscreen(s.window, s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 0 : -1;
}

void DxGetScreenSize(int* w, int* h) {
  if (w) *w = S().screenW;
  if (h) *h = S().screenH;
}

void DxGetDesktopSize(int* w, int* h) {
  // 1920x1080 is reported before DxInit or when the desktop mode cannot be read.
  int dw = 1920, dh = 1080;
  SDL_DisplayMode mode;
  if (S().initialized && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    dw = mode.w;
    dh = mode.h;
  }
  if (w) *w = dw;
  if (h) *h = dh;
}

void DxGetWindowOrigin(int* x, int* y) {
  int wx = 0, wy = 0;
  if (S().window) SDL_GetWindowPosition(S().window, &wx, &wy);
  if (x) *x = wx;
  if (y) *y = wy;
}

void DxMoveWindowTo(int x, int y) {
  if (S().window) SDL_SetWindowPosition(S().window, x, y);
}

void DxRestoreWindow() {
  if (!S().window) return;
  dxi::BackScreenToTexture();
  SDL_RestoreWindow(S().window);
}

int DxIsHardwareRendering() {
  SDL_RendererInfo info;
  if (!S().renderer || SDL_GetRendererInfo(S().renderer, &info) != 0) return 0;
  return (info.flags & SDL_RENDERER_ACCELERATED) ? 1 : 0;
}

void* DxGetMainWindow() { return S().window; }

void DxSetMouseVisible(int visible) {
  g_mouseVisible = visible != 0;
  DxApplyWindowCursor();
}

int DxGetMouseVisible() { return g_mouseVisible ? 1 : 0; }

void DxApplyWindowCursor() {
  if (S().initialized) SDL_ShowCursor(g_mouseVisible ? SDL_ENABLE : SDL_DISABLE);
}

namespace dxi {
// With a 640x480 screen in a 1000x600 window, h = 1000 * 480 / 640 = 750 is taller than 600. So h
// becomes 600, w = 600 * 640 / 480 = 800, and the result is (100, 0, 800, 600).
SDL_Rect FitScreen(int outW, int outH) {
  auto& s = S();
  // The largest rectangle of the game screen's shape, centred: bars instead of stretching.
  int64_t w = outW, h = int64_t{outW} * s.screenH / std::max(1, s.screenW);
  if (h > outH) {
    h = outH;
    w = int64_t{outH} * s.screenW / std::max(1, s.screenH);
  }
  w = std::max<int64_t>(1, w);
  h = std::max<int64_t>(1, h);
  return SDL_Rect{static_cast<int>((outW - w) / 2), static_cast<int>((outH - h) / 2), static_cast<int>(w),
                  static_cast<int>(h)};
}
}  // namespace dxi

static SDL_Rect ScreenInWindow() {
  auto& s = S();
  int ww = s.screenW, wh = s.screenH;
  if (s.window) SDL_GetWindowSize(s.window, &ww, &wh);
  return dxi::FitScreen(std::max(1, ww), std::max(1, wh));
}

// Inverse of FitScreen's placement: with the rectangle (100, 0, 800, 600), window x 500 maps to
// (500 - 100) * 640 / 800 = 320. Points in the bars map outside the game screen, for example x 50
// gives -40.
static void WindowToGame(int wx, int wy, int* gx, int* gy) {
  auto& s = S();
  SDL_Rect r = ScreenInWindow();
  if (gx) *gx = static_cast<int>(int64_t{wx - r.x} * s.screenW / r.w);
  if (gy) *gy = static_cast<int>(int64_t{wy - r.y} * s.screenH / r.h);
}

void DxSetMousePosition(int x, int y) {
  auto& s = S();
  if (!s.window) return;
  SDL_Rect r = ScreenInWindow();
  // Game x 320 maps back to 100 + 320 * 800 / 640 = 500 in the window.
  SDL_WarpMouseInWindow(s.window, r.x + static_cast<int>(int64_t{x} * r.w / std::max(1, s.screenW)),
                        r.y + static_cast<int>(int64_t{y} * r.h / std::max(1, s.screenH)));
}

void DxGetMousePosition(int* x, int* y) {
  // While a scripted position is set it is written through x and y without null checks, so callers
  // must pass both pointers.
  if (H().scriptedPosition) {
    *x = H().scriptedX;
    *y = H().scriptedY;
    return;
  }
  int wx = 0, wy = 0;
  if (S().initialized) SDL_GetMouseState(&wx, &wy);
  WindowToGame(wx, wy, x, y);
}

// ---- Files -----------------------------------------------------------------------

int DxOpenFileFromBuffer(std::vector<uint8_t> bytes) {
  // The file takes a handle from the shared table first, and only then its bytes. With no handle
  // left, the buffer is dropped and -1 returned.
  int h = dxi::NewHandle(dxi::HandleKind::File);
  if (h < 0) return -1;
  dxi::Files()[h] = dxi::FileBuffer{std::move(bytes), 0};
  return h;
}

int64_t DxGetFileSize(int file) {
  dxi::FileBuffer* f = dxi::Files().Find(file);
  return f ? static_cast<int64_t>(f->bytes.size()) : -1;
}

int DxReadFile(void* buffer, size_t count, int file) {
  dxi::FileBuffer* found = dxi::Files().Find(file);
  if (!found) return -1;
  auto& f = *found;
  // A position past the end leaves 0 bytes to read.
  size_t left = f.bytes.size() - std::min(f.position, f.bytes.size());
  // A single read is capped at INT32_MAX bytes, so the count always fits the int result. For
  // example, size 10, position 8 and count 5 read 2 bytes.
  size_t n = std::min({count, left, static_cast<size_t>(INT32_MAX)});
  if (n > 0) {
    // A null buffer is an error only when there is something to copy.
    if (!buffer) return -1;
    std::memcpy(buffer, f.bytes.data() + f.position, n);
  }
  f.position += n;
  return static_cast<int>(n);
}

int DxCloseHandle(int handle) {
  // Handle 0 is accepted as closing nothing. A handle of an unknown kind, or a stale one, gives
  // -1.
  if (handle == 0) return 0;
  if (dxi::HandleIs(handle, dxi::HandleKind::File)) {
    dxi::Files().erase(handle);
    dxi::ReleaseHandle(handle);
    return 0;
  }
  if (dxi::HandleIs(handle, dxi::HandleKind::Image)) return dxi::CloseImage(handle) ? 0 : -1;
  if (dxi::HandleIs(handle, dxi::HandleKind::Font)) return dxi::CloseFont(handle) ? 0 : -1;
  if (dxi::HandleIs(handle, dxi::HandleKind::SoftImage)) return dxi::CloseSoftImage(handle) ? 0 : -1;
  if (dxi::HandleIs(handle, dxi::HandleKind::Sound)) return dxi::CloseSound(handle) ? 0 : -1;
  return -1;
}

// ---- Time --------------------------------------------------------------------------

int64_t DxGetTickUs() {
  // The test clock, when on, replaces real time entirely. Otherwise real time runs ahead by all
  // the waits skipped so far.
  if (H().manualClock) return H().manualUs;
  return RealUs() + H().skippedUs.load(std::memory_order_relaxed);
}

// Both clocks read one count, so milliseconds are always the microseconds divided by 1000.
int64_t DxGetTickMs64() { return DxGetTickUs() / 1000; }

// Only the low 31 bits are kept, so the count wraps to 0 after 2147483647 ms, about 24.8 days, and
// never goes negative.
int DxGetTickMs() { return static_cast<int>(DxGetTickMs64() & 0x7FFFFFFF); }

void DxWaitMs(int ms) {
  if (ms <= 0) return;
  if (H().manualClock) {
    // On the test clock a wait returns at once but moves time forward by the wait plus the set
    // overrun.
    H().manualUs += int64_t{ms} * 1000 + H().manualWaitOverrunUs;
    return;
  }
  if (H().skipWaits.load(std::memory_order_relaxed)) {
    // A skipped wait returns at once but still counts, so the clock moves as if it had slept.
    H().skippedUs.fetch_add(int64_t{ms} * 1000, std::memory_order_relaxed);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DxWaitUs(int64_t us) {
  if (us <= 0) return;
  if (H().manualClock) {
    H().manualUs += us + H().manualWaitOverrunUs;
    return;
  }
  if (H().skipWaits.load(std::memory_order_relaxed)) {
    H().skippedUs.fetch_add(us, std::memory_order_relaxed);
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void DxSkipWaits(bool on) { H().skipWaits.store(on, std::memory_order_relaxed); }

// ---- Input ---------------------------------------------------------------------------

int DxGetMouseButtons() {
  auto& h = H();
  // Scripted button states are used up one per call before the real mouse is read. The bits are 1
  // for left, 2 for right and 4 for middle.
  if (!h.mouseQueue.empty()) {
    int b = h.mouseQueue.front();
    h.mouseQueue.pop_front();
    return b;
  }
  if (!S().initialized) return 0;
  Uint32 m = SDL_GetMouseState(nullptr, nullptr);
  int b = 0;
  if (m & SDL_BUTTON(SDL_BUTTON_LEFT)) b |= 1;
  if (m & SDL_BUTTON(SDL_BUTTON_RIGHT)) b |= 2;
  if (m & SDL_BUTTON(SDL_BUTTON_MIDDLE)) b |= 4;
  return b;
}

int DxGetMouseWheel() {
  // The accumulated notches are returned and reset, so each notch is reported once.
  int w = S().mouseWheel;
  S().mouseWheel = 0;
  return w;
}

int DxGetTouchCount() {
  // Any scripted touches hide the real devices entirely.
  if (!H().touches.empty()) return static_cast<int>(H().touches.size());
  if (!S().initialized) return 0;
  int count = 0;
  for (int d = 0; d < SDL_GetNumTouchDevices(); ++d) count += std::max(0, SDL_GetNumTouchFingers(SDL_GetTouchDevice(d)));
  return count;
}

int DxGetTouchPoint(int index, int* x, int* y, int* id) {
  if (index < 0) return -1;
  auto& h = H();
  if (!h.touches.empty()) {
    if (static_cast<size_t>(index) >= h.touches.size()) return -1;
    const dxtest::TouchPoint& t = h.touches[static_cast<size_t>(index)];
    *x = t.x;
    *y = t.y;
    *id = t.id;
    return 0;
  }
  if (!S().initialized) return -1;
  // Fingers are numbered across the devices in SDL's order; their positions are fractions of
  // the window, taken to the game screen like the pointer's.
  for (int d = 0; d < SDL_GetNumTouchDevices(); ++d) {
    const SDL_TouchID device = SDL_GetTouchDevice(d);
    const int fingers = std::max(0, SDL_GetNumTouchFingers(device));
    // The index walks across devices: with 2 fingers on device 0, index 3 is finger 1 of device 1.
    if (index >= fingers) {
      index -= fingers;
      continue;
    }
    SDL_Finger* f = SDL_GetTouchFinger(device, index);
    if (!f || !S().window) return -1;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(S().window, &ww, &wh);
    // The finger's fractions are scaled to window pixels and then mapped like the pointer, bars
    // included.
    WindowToGame(static_cast<int>(f->x * ww), static_cast<int>(f->y * wh), x, y);
    *id = static_cast<int>(f->id);
    return 0;
  }
  return -1;
}

// ---- Message boxes and clipboard -------------------------------------------------------

int DxMessageBox(const std::string& utf8Title, const std::string& utf8Text) {
  auto& h = H();
  if (h.captureBoxes) {
    h.boxes.push_back(utf8Title + "\n" + utf8Text);
    return 0;
  }
  // Headless drivers have no screen to show a box on (and a box on some other display would
  // wait for a click no one gives): the text goes to the error stream.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (headless) {
    std::fprintf(stderr, "%s\n%s\n", utf8Title.c_str(), utf8Text.c_str());
    return 0;
  }
  // The system's box draws with the desktop's fonts for the locale, which may not have the
  // game's characters (Japanese under the C locale comes out as raw bytes): over a shown game
  // window the box is drawn in it with the kit's own fonts instead.
  SDL_Window* window = S().window;
  const Uint32 hiddenOrMinimised = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
  // The box is drawn in the window only when the window is neither hidden nor minimised and that
  // drawing succeeds; otherwise the code falls through to the system box.
  if (window && (SDL_GetWindowFlags(window) & hiddenOrMinimised) == 0 &&
      DxShowWindowMessageBox(utf8Title, utf8Text) == 0)
    return 0;
  // No window to draw in: the system's box, and the text in the error stream as well, where
  // it reads in any locale.
  std::fprintf(stderr, "%s\n%s\n", utf8Title.c_str(), utf8Text.c_str());
  // SDL's X11 box counts the offset of its parent window twice: over a game window at
  // (960, 480) of a large screen it lands at about (2100, 1080), beside the window or off
  // the screen. Without a parent it stands centred across the display, over a centred window.
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  SDL_Window* parent = x11 ? nullptr : window;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Title.c_str(), utf8Text.c_str(), parent);
  return 0;
}

bool DxSetClipboardText(const std::wstring& text) {
  auto& h = H();
  if (h.fakeClipboard) {
    h.clipboard = text;
    return true;
  }
  // Without SDL video there is no clipboard to reach, so the call fails.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(dxi::WideToUtf8(text).c_str()) == 0;
}

std::wstring DxGetClipboardText() {
  auto& h = H();
  if (h.fakeClipboard) return h.clipboard;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return L"";
  // SDL hands back its own copy of the text, which must be released with SDL_free after
  // conversion.
  char* t = SDL_GetClipboardText();
  if (!t) return L"";
  std::wstring w = dxi::Utf8ToWide(t);
  SDL_free(t);
  return w;
}

// ---- Test hooks ------------------------------------------------------------------------------
namespace dxtest {
// Each pushed state is returned by exactly one later DxGetMouseButtons call, in order.
void PushMouseState(int buttons) { H().mouseQueue.push_back(buttons); }
void SetScriptedMousePosition(bool on, int x, int y) {
  H().scriptedPosition = on;
  H().scriptedX = x;
  H().scriptedY = y;
}
// Adds to the same count the real wheel feeds, not to a separate scripted one.
void AddMouseWheel(int notches) { S().mouseWheel += notches; }
void SetScriptedTouches(const std::vector<TouchPoint>& points) { H().touches = points; }
// Scripted keys, mouse states, position, touches and pad are reset. The clock, the wheel count and
// captured boxes are left as they are.
void ClearScriptedInput() {
  dxi::ClearScriptedKeys();
  H().mouseQueue.clear();
  H().scriptedPosition = false;
  H().touches.clear();
  SetScriptedPad(nullptr);
}
size_t ScriptedInputLeft() { return dxi::ScriptedKeysLeft() + H().mouseQueue.size(); }
void UseManualClock(bool on, int64_t startMs) {
  H().manualClock = on;
  // Turning the clock on or off also resets the test time to startMs and clears any wait overrun.
  H().manualUs = startMs * 1000;
  H().manualWaitOverrunUs = 0;
}
void SetManualWaitOverrun(int64_t us) { H().manualWaitOverrunUs = us; }
void AdvanceClock(int64_t ms) { H().manualUs += ms * 1000; }
void AdvanceClockUs(int64_t us) { H().manualUs += us; }
size_t HandleTableSlots() { return dxi::HandleSlotCount(); }
void CaptureMessageBoxes(bool on) { H().captureBoxes = on; }
std::vector<std::string> TakeMessageBoxes() {
  std::vector<std::string> out;
  // Swapping hands over the captured boxes and leaves the list empty for the next capture.
  out.swap(H().boxes);
  return out;
}
void UseFakeClipboard(bool on) {
  H().fakeClipboard = on;
  // Turning the fake on starts it empty; turning it off keeps its text but stops using it.
  if (on) H().clipboard.clear();
}
void SimulateWindowClose() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  if (S().initialized) SDL_PushEvent(&e);
  // Closing is also set directly, so it holds before DxInit and before the next pump reads the
  // queued quit.
  S().closing = true;
}
void ClearWindowClose() {
  // A quit still queued is flushed, so the next pump does not set closing again.
  if (S().initialized) SDL_FlushEvent(SDL_QUIT);
  S().closing = false;
}
}  // namespace dxtest

// ---- Mouse confinement ----------------------------------------------------------------

int DxConfineMouse(int on, int w, int h) {
  auto& s = dxi::S();
  if (!s.window) return 0;
  // Turning confinement off, or giving a non-positive size, removes any rectangle. The result is 1
  // when SDL accepts the change, and 0 with no window.
  if (on == 0 || w <= 0 || h <= 0) return SDL_SetWindowMouseRect(s.window, nullptr) == 0 ? 1 : 0;
  // The rectangle starts at the window's top-left corner and is passed unscaled, in window pixels.
  const SDL_Rect rect{0, 0, w, h};
  return SDL_SetWindowMouseRect(s.window, &rect) == 0 ? 1 : 0;
}

int DxGetMouseConfine(int* w, int* h) {
  auto& s = dxi::S();
  // Reports 1 and the confined size only while SDL holds a rectangle for the window; otherwise it
  // reports 0 with both sizes 0.
  const SDL_Rect* rect = s.window ? SDL_GetWindowMouseRect(s.window) : nullptr;
  if (w) *w = rect ? rect->w : 0;
  if (h) *h = rect ? rect->h : 0;
  return rect ? 1 : 0;
}
