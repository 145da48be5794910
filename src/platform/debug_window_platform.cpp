/*
 * Runs the debug window through SDL, keeping all of its state in the one global dw that every
 * function shares. Create makes the window, a software renderer and a fontconfig-found font, hands
 * HandleDialogEvent to the kit's pump and draws once. The handler only sets flags in dw.pending,
 * which TakeEvents hands over and clears. Destroy frees the font, renderer and window and drops
 * the flags, but keeps the text, caption, button label and the TTF reference.
 */
#include "platform/debug_window_platform.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

#include "platform/dx.h"

namespace {

struct DebugWindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  TTF_Font* font = nullptr;
  bool ttfStarted = false;
  Uint32 id = 0;
  std::string text;
  std::string footer;
  std::string button;
  // Requests gathered since the last DebugWindowPlatformTakeEvents.
  DebugWindowEvents pending;
  // True while a left press began inside the button, so a save needs both the press and the
  // release inside it.
  bool buttonDown = false;
};
DebugWindowState dw;

// The band at the bottom kept for the caption strip and button; the text pane ends above it.
constexpr int kFooterHeight = 45;

// The button is 55 x 32, 10 pixels from the right edge and 8 from the bottom; a 300 x 400 client
// area puts it at (235, 360). With no window the size reads 0 x 0 and the rectangle lies off the
// top-left.
SDL_Rect ButtonRect() {
  int w = 0, h = 0;
  if (dw.window) SDL_GetWindowSize(dw.window, &w, &h);
  return SDL_Rect{w - 65, h - 40, 55, 32};
}

// Returns the file of fontconfig's best match for the pattern, or an empty string when the
// configuration, pattern or match cannot be had. Each fontconfig object made here is destroyed
// before returning.
std::string FindFontFile() {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return file;
}

// The kit's pump hands the debug window's events here; what they ask for is kept until
// DebugWindowPlatformTakeEvents.
void HandleDialogEvent(const void* event) {
  const SDL_Event* e = static_cast<const SDL_Event*>(event);
  if (!dw.window) return;
  if (e->type == SDL_WINDOWEVENT) {
    if (e->window.event == SDL_WINDOWEVENT_CLOSE) dw.pending.closeRequested = true;
    // An exposure is reported through the same resized flag, so the owner redraws for either
    // event.
    if (e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e->window.event == SDL_WINDOWEVENT_EXPOSED)
      dw.pending.resized = true;
  } else if ((e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) && e->button.button == SDL_BUTTON_LEFT) {
    SDL_Rect r = ButtonRect();
    SDL_Point p{e->button.x, e->button.y};
    const bool inside = SDL_PointInRect(&p, &r);
    if (e->type == SDL_MOUSEBUTTONDOWN) {
      dw.buttonDown = inside;
    } else {
      if (inside && dw.buttonDown) dw.pending.saveClicked = true;
      dw.buttonDown = false;
    }
  }
}

void DrawLine(const std::string& line, int x, int y, SDL_Color color) {
  if (!dw.font || line.empty()) return;
  // The surface and texture are made and freed for each line on every draw; nothing is cached.
  SDL_Surface* s = TTF_RenderUTF8_Blended(dw.font, line.c_str(), color);
  if (!s) return;
  if (SDL_Texture* t = SDL_CreateTextureFromSurface(dw.renderer, s)) {
    SDL_Rect dst{x, y, s->w, s->h};
    SDL_RenderCopy(dw.renderer, t, nullptr, &dst);
    SDL_DestroyTexture(t);
  }
  SDL_FreeSurface(s);
}

}  // namespace

bool DebugWindowPlatformCreate(const std::string& titleUtf8, const std::string& footerUtf8,
                               const std::string& buttonUtf8, int x, int y, int w, int h,
                               void* gameWindow) {
  // A second create while the window exists answers true and keeps the first title, caption and
  // button.
  if (dw.window) return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  w = std::max(w, 100);
  h = std::max(h, 150);
  dw.window = SDL_CreateWindow(titleUtf8.c_str(), x, y, w, h, SDL_WINDOW_RESIZABLE);
  if (!dw.window) return false;
  SDL_SetWindowMinimumSize(dw.window, 100, 150);
  // The size asked for is the outer size: take the frame off the client area.
  int top = 0, left = 0, bottom = 0, right = 0;
  // When the frame sizes cannot be read or are all zero, w x h stays the client size. Otherwise
  // the frame is subtracted: w 400 with left + right 10 gives 390, held to the 100 x 150 minimum.
  if (SDL_GetWindowBordersSize(dw.window, &top, &left, &bottom, &right) == 0 && (left + right > 0 || top + bottom > 0))
    SDL_SetWindowSize(dw.window, std::max(100, w - left - right), std::max(150, h - top - bottom));
  dw.renderer = SDL_CreateRenderer(dw.window, -1, SDL_RENDERER_SOFTWARE);
  if (!dw.renderer) {
    SDL_DestroyWindow(dw.window);
    dw.window = nullptr;
    return false;
  }
  // Kept for DebugWindowPlatformWindowId.
  dw.id = SDL_GetWindowID(dw.window);
  // A reference of our own, kept for the run: the kit's fonts share the same library, so it
  // must never be ended from here.
  if (!dw.ttfStarted && TTF_Init() == 0) dw.ttfStarted = true;
  if (dw.ttfStarted) {
    std::string file = FindFontFile();
    // With no font file, or a failed open, dw.font stays null and Redraw paints only the
    // rectangles.
    if (!file.empty()) dw.font = TTF_OpenFont(file.c_str(), 12);
  }
  dw.footer = footerUtf8;
  dw.button = buttonUtf8;
  // Flags left from an earlier window are dropped.
  dw.pending = DebugWindowEvents{};
  DxSetMessageDialog(dw.window, HandleDialogEvent);
  DebugWindowPlatformRedraw();
  // Raising the game window gives it back the focus the new window may have taken.
  if (gameWindow) SDL_RaiseWindow(static_cast<SDL_Window*>(gameWindow));
  return true;
}

void DebugWindowPlatformDestroy() {
  // The handler is removed first, so the pump stops handing events for the window about to go.
  if (dw.window) DxSetMessageDialog(nullptr);
  if (dw.font) TTF_CloseFont(dw.font);
  dw.font = nullptr;
  if (dw.renderer) SDL_DestroyRenderer(dw.renderer);
  dw.renderer = nullptr;
  if (dw.window) SDL_DestroyWindow(dw.window);
  dw.window = nullptr;
  dw.id = 0;
  dw.pending = DebugWindowEvents{};
}

bool DebugWindowPlatformExists() { return dw.window != nullptr; }

void DebugWindowPlatformSetText(const std::string& utf8) {
  dw.text = utf8;
  DebugWindowPlatformRedraw();
}

void DebugWindowPlatformRedraw() {
  if (!dw.renderer) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(dw.window, &w, &h);
  SDL_SetRenderDrawColor(dw.renderer, 255, 255, 255, 255);
  SDL_RenderClear(dw.renderer);
  const SDL_Color black{0, 0, 0, 255};
  // The text pane: the lines that fit, the last line at the bottom.
  if (dw.font) {
    // Splitting on '\n' and dropping a trailing '\r' handles "\r\n" text. Text that ends in a
    // newline yields an empty last line, which leaves the bottom row blank, and empty text yields
    // one empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= dw.text.size()) {
      size_t end = dw.text.find('\n', start);
      std::string line = dw.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    const int lineHeight = std::max(1, TTF_FontLineSkip(dw.font));
    const int paneHeight = std::max(0, h - kFooterHeight);
    // Lines are drawn upward from the last, starting one line height above the pane's bottom.
    // Drawing stops once y is at or below -lineHeight, so a partly hidden top line is still drawn.
    // With h 200 and a skip of 15, lines fall at y 140, 125, and so on.
    int y = paneHeight - lineHeight;
    for (size_t i = lines.size(); i-- > 0 && y > -lineHeight; y -= lineHeight) DrawLine(lines[i], 2, y, black);
  }
  // The caption strip starts 40 above the bottom, is 36 high, and stops 70 short of the right edge
  // to leave the button's area.
  SDL_Rect footer{0, h - 40, std::max(0, w - 70), 36};
  SDL_SetRenderDrawColor(dw.renderer, 230, 230, 230, 255);
  SDL_RenderFillRect(dw.renderer, &footer);
  DrawLine(dw.footer, 4, h - 32, black);
  SDL_Rect button = ButtonRect();
  SDL_SetRenderDrawColor(dw.renderer, 210, 210, 210, 255);
  SDL_RenderFillRect(dw.renderer, &button);
  SDL_SetRenderDrawColor(dw.renderer, 120, 120, 120, 255);
  SDL_RenderDrawRect(dw.renderer, &button);
  DrawLine(dw.button, button.x + 4, button.y + 8, black);
  SDL_RenderPresent(dw.renderer);
}

// The frame is added to the client size; when the borders cannot be read, the client size alone is
// given. With no window the result is 0 x 0, and null outputs are skipped.
void DebugWindowPlatformGetOuterSize(int* w, int* h) {
  int cw = 0, ch = 0, top = 0, left = 0, bottom = 0, right = 0;
  if (dw.window) {
    SDL_GetWindowSize(dw.window, &cw, &ch);
    if (SDL_GetWindowBordersSize(dw.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  }
  if (w) *w = cw + left + right;
  if (h) *h = ch + top + bottom;
}

DebugWindowEvents DebugWindowPlatformTakeEvents() {
  // Taking the flags resets them, so each request is reported once.
  DebugWindowEvents e = dw.pending;
  dw.pending = DebugWindowEvents{};
  return e;
}

void DebugWindowPlatformButtonRect(int* x, int* y, int* w, int* h) {
  SDL_Rect r = ButtonRect();
  if (x) *x = r.x;
  if (y) *y = r.y;
  if (w) *w = r.w;
  if (h) *h = r.h;
}

// 0 before the first create and after Destroy.
unsigned DebugWindowPlatformWindowId() { return dw.id; }
