#include "app/title_scene.h"

#include <cmath>

#include "platform/dx.h"
#include "text/text_renderer.h"

namespace {
int g_titleFont = -1;
int g_textFont = -1;

// A line shown through the text renderer: coloured, outlined, with a reading over two
// characters and the game's icon 1 when it has one.
TextRenderer& Greeting() {
  static TextRenderer* text = [] {
    auto* t = new TextRenderer;
    const std::string edge = "\x01\x02\x05", ruby = "\x01\x02\x09", icon1 = std::string("\x01\x05\x16\x0e\x0e\x0f", 6);
    const std::string gold = std::string("\x01\x06\x02\x0e\x0e\x0f\x01", 7);  // colour 1
    t->SourceText = edge + gold + icon1 + " " + ruby + "冒険,ぼうけん]" + "の はじまり";
    t->ColourTable = {DxPackColor(255, 255, 255), DxPackColor(255, 220, 90)};
    t->ColourTable.resize(14, DxPackColor(255, 255, 255));
    t->ColourTable[13] = DxPackColor(160, 220, 255);
    t->ColourTableStale = 0;
    t->Instant = 1;
    return t;
  }();
  return *text;
}
}  // namespace

bool LoadStartScreen() {
  ReleaseStartScreen();
  g_titleFont = DxCreateFont("ＭＳ ゴシック", 40, 7, 3, 2);
  g_textFont = DxCreateFont("ＭＳ ゴシック", 16, 6, 2, 0);
  return g_titleFont > 0 && g_textFont > 0;
}

void ReleaseStartScreen() {
  DxCloseHandle(g_titleFont > 0 ? g_titleFont : 0);
  DxCloseHandle(g_textFont > 0 ? g_textFont : 0);
  g_titleFont = g_textFont = -1;
}

// Draws `text` cut to fit `maxWidth`, keeping its end (the end of a path says most).
static void DrawFitted(int x, int y, const std::string& text, int maxWidth, uint32_t color, int font) {
  std::string rest = text;
  std::string shown = rest;
  while (!rest.empty() && DxMeasureTextWithFont(shown, font) > maxWidth) {
    size_t cut = 1;  // one whole UTF-8 character
    while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
    rest.erase(0, cut);
    shown = "…" + rest;
  }
  DxDrawTextWithFont(x, y, shown, color, font);
}

void DrawStartScreen(const std::string& gameFolder, int frame) {
  int w = 640, h = 480;
  DxGetScreenSize(&w, &h);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxResetDrawTint();
  // A vertical gradient from deep blue to black.
  for (int y = 0; y < h; y += 4) {
    int v = 60 - 60 * y / h;
    DxDrawRect(0, y, w, y + 4, DxPackColor(v / 3, v / 2, v + 20), 1);
  }
  // A slow light band.
  int band = static_cast<int>((std::sin(frame / 60.0) * 0.5 + 0.5) * (h - 40));
  DxSetBlendMode(DX_BLEND_ADD, 40);
  DxDrawRect(0, band, w, band + 40, DxPackColor(80, 120, 255), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);

  const std::string name = "player";
  int nameWidth = DxMeasureTextWithFont(name, g_titleFont);
  DxDrawTextWithFont((w - nameWidth) / 2, h / 2 - 70, name, DxPackColor(255, 255, 255), g_titleFont,
                     DxPackColor(20, 40, 120));
  DxDrawLine(w / 2 - 150, h / 2 - 15, w / 2 + 150, h / 2 - 15, DxPackColor(150, 170, 255), 2);
  const std::string label = "ゲームフォルダ";
  DxDrawTextWithFont(40, h / 2 + 10, label, DxPackColor(180, 190, 230), g_textFont);
  DrawFitted(40, h / 2 + 34, gameFolder, w - 80, DxPackColor(255, 255, 255), g_textFont);
  TextRenderer& greeting = Greeting();
  greeting.OriginX = 40;
  greeting.OriginY = float(h / 2 + 90);
  greeting.Draw(1, 1, false, 0);
  greeting.Draw(1, 1, true, 0);
}
