// The draw path: images and text drawn with blend modes into the back screen, one frame
// per iteration (the frame is presented so the renderer really draws it).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/dx.h"

namespace {

bool StartKit() {
  if (DxIsInitialized()) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  DxInitOptions o;
  o.hidden = true;
  return DxInit(o) == 0;
}

int Sprite() {
  static int image = -1;
  if (image > 0) return image;
  int soft = DxCreateSoftImage(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) DxSetSoftImagePixel(soft, x, y, x * 8, y * 8, 128, (x + y) % 2 ? 255 : 128);
  image = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return image;
}

void BM_DrawSprites(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("kit did not start");
    return;
  }
  int image = Sprite();
  const int count = static_cast<int>(state.range(0));
  const bool mixed = state.range(1) != 0;  // a different blend mode on every draw
  const int modes[] = {DX_BLEND_NONE, DX_BLEND_ALPHA, DX_BLEND_ADD, DX_BLEND_SUB, DX_BLEND_MUL};
  for (auto _ : state) {
    DxClearDrawScreen();
    for (int i = 0; i < count; ++i) {
      DxSetBlendMode(mixed ? modes[i % 5] : DX_BLEND_ALPHA, 200);
      if (mixed && i % 3 == 0) {
        DxDrawImageRotated(i * 7 % 640, i * 13 % 480, 1.5, 1.5, i * 0.1, image, 1);
      } else {
        DxDrawImage(i * 7 % 640, i * 13 % 480, image, 1);
      }
    }
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxPresent();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawSprites)->Args({100, 0})->Args({1000, 0})->Args({100, 1})->Args({1000, 1});

void BM_DrawText(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("kit did not start");
    return;
  }
  DxSetDefaultFontType(2);
  for (auto _ : state) {
    DxClearDrawScreen();
    for (int line = 0; line < 20; ++line) {
      DxDrawText(8, line * 22, "メッセージの一行を描く速さ", DxPackColor(255, 255, 255));
    }
    DxPresent();
  }
}
BENCHMARK(BM_DrawText);

}  // namespace
