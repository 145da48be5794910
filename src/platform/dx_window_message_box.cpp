// A message box drawn inside the game window with the kit's own fonts. The system's boxes
// draw with whatever fonts the desktop and the locale give them, which may not cover the
// game's language at all; the kit's fonts do, so a box in the game window reads the same in
// every locale the player is started in.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace {

constexpr uint32_t kShade = 0xFF000000;
constexpr int kMargin = 16;   // between the box and the screen's edges
constexpr int kPadding = 12;  // between the box's border and its text

// The bytes of the UTF-8 sequence that starts at text[i] (1 for a stray byte).
size_t SequenceLength(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, text.size() - i);
}

// The text's lines ("\r\n" or "\n" end one), each broken before the character that would
// cross `width`; a line always takes at least one character.
std::vector<std::string> BoxLines(const std::string& text, int width) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (DxMeasureText(line) > width) {
      size_t cut = SequenceLength(line, 0);
      while (cut < line.size()) {
        const size_t next = cut + SequenceLength(line, cut);
        if (DxMeasureText(line.substr(0, next)) > width) break;
        cut = next;
      }
      out.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

struct BoxLayout {
  std::vector<std::string> title, text;
  int x = 0, y = 0, w = 0, h = 0, lineHeight = 0;
};

BoxLayout LayOut(const std::string& title, const std::string& text, int screenW, int screenH) {
  BoxLayout b;
  const int inner = std::max(1, screenW - 2 * (kMargin + kPadding));
  b.title = BoxLines(title, inner);
  b.text = BoxLines(text, inner);
  b.lineHeight = std::max(8, DxGetDefaultFontSize() + 6);
  int widest = 0;
  for (const auto* lines : {&b.title, &b.text})
    for (const std::string& line : *lines) widest = std::max(widest, DxMeasureText(line));
  const int lines = static_cast<int>(b.title.size() + b.text.size());
  b.w = std::min(screenW - 2 * kMargin, widest + 2 * kPadding);
  // A gap of half a line under the title, and room for the key mark at the bottom.
  b.h = lines * b.lineHeight + b.lineHeight / 2 + b.lineHeight + 2 * kPadding;
  b.x = (screenW - b.w) / 2;
  b.y = std::max(0, (screenH - b.h) / 2);
  return b;
}

void DrawBox(const BoxLayout& b, int screenW, int screenH) {
  DxSetBlendMode(DX_BLEND_ALPHA, 128);
  DxDrawRect(0, 0, screenW, screenH, kShade, 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(b.x, b.y, b.x + b.w, b.y + b.h, DxPackColor(0x18, 0x28, 0x58), 1);
  DxDrawRect(b.x, b.y, b.x + b.w, b.y + b.h, DxPackColor(0xE8, 0xE8, 0xF8), 0);
  DxDrawRect(b.x + 1, b.y + 1, b.x + b.w - 1, b.y + b.h - 1, DxPackColor(0xE8, 0xE8, 0xF8), 0);
  int y = b.y + kPadding;
  for (const std::string& line : b.title) {
    DxDrawText(b.x + kPadding, y, line, DxPackColor(0xFF, 0xE0, 0x40));
    y += b.lineHeight;
  }
  y += b.lineHeight / 2;
  for (const std::string& line : b.text) {
    DxDrawText(b.x + kPadding, y, line, DxPackColor(0xFF, 0xFF, 0xFF));
    y += b.lineHeight;
  }
  // The mark that a key closes the box, as under a message waiting for one.
  const int cx = b.x + b.w / 2, top = b.y + b.h - kPadding - 8;
  DxDrawTriangle(cx - 6, top, cx + 6, top, cx, top + 7, DxPackColor(0xFF, 0xE0, 0x40), 1);
}

bool AnswerHeld(const uint8_t keys[DX_KEY_COUNT], int mouse) {
  for (int k : {DX_KEY_RETURN, DX_KEY_NUMPADENTER, DX_KEY_SPACE, DX_KEY_Z, DX_KEY_ESCAPE, DX_KEY_X})
    if (keys[k]) return true;
  return (mouse & 3) != 0;
}

}  // namespace

int DxShowWindowMessageBox(const std::string& utf8Title, const std::string& utf8Text) {
  auto& s = dxi::S();
  if (!s.initialized || !s.window || !s.renderer) return -1;
  // What the screen shows stays behind the box and comes back after it.
  const int oldTarget = DxGetRenderTarget();
  int oldBlend = 0, oldParam = 255;
  DxGetBlendMode(&oldBlend, &oldParam);
  DxSetRenderTarget(0);
  DxResetDrawArea();
  DxResetDrawTint();
  const int screenW = s.screenW, screenH = s.screenH;
  const int frame = DxCaptureScreen(0, 0, screenW, screenH);
  const BoxLayout box = LayOut(utf8Title, utf8Text, screenW, screenH);

  // A close that came before the box (the one that ends the game) does not close it; a
  // close while it is up does, and stays reported afterwards either way.
  const bool closedBefore = s.closing;
  s.closing = false;
  uint8_t keys[DX_KEY_COUNT] = {};
  DxGetKeyboardState(keys);
  // A key still held from before the box answers it only once let go and pressed again.
  bool waitForRelease = AnswerHeld(keys, DxGetMouseButtons());
  // A press answers the box as it comes, from the events: a tap let go again before the
  // next look at the held keys (a quick key, a touchpad's click) shows in no state read.
  dxi::ClearPresses();
  for (;;) {
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    if (frame > 0) DxDrawImage(0, 0, frame, 0);
    DrawBox(box, screenW, screenH);
    DxPresent();
    DxWaitMs(16);
    if (DxPumpMessages() != 0) break;
    int pressedMouse = 0;
    dxi::TakePresses(keys, &pressedMouse);
    if (AnswerHeld(keys, pressedMouse)) break;
    DxGetKeyboardState(keys);
    const bool held = AnswerHeld(keys, DxGetMouseButtons());
    if (!held) waitForRelease = false;
    else if (!waitForRelease) break;
  }
  s.closing = s.closing || closedBefore;

  DxSetRenderTarget(0);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  if (frame > 0) {
    DxDrawImage(0, 0, frame, 0);
    DxDeleteImage(frame);
  }
  DxResetDrawArea();
  DxSetBlendMode(oldBlend, oldParam);
  DxSetRenderTarget(oldTarget);
  return 0;
}
