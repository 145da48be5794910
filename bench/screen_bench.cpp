// The screen's effects at 640 x 480 and the scaled present, one frame per iteration; a one-pixel read-back at the
// end of each frame waits for the renderer to finish it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "display/display_state.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"
#include "platform/dx_system.h"

namespace {

using benchsupport::StartHeadlessKit;
using benchsupport::Started;

int Pattern(int w, int h, int seed) {
  const int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = (x * 7 + y * 3 + seed) % 256;
      DxSetSoftImagePixel(soft, x, y, v, (v * 5) % 256, 255 - v, 255);
    }
  const int image = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return image;
}

void Finish() {
  std::vector<uint32_t> px;
  DxReadDrawScreenRect(0, 0, 1, 1, &px);
}

void BM_RuleTransitionFrame(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int old = DxMakeScreen(640, 480, 0);
  const int rule = Pattern(640, 480, 1);
  DxSetRenderTarget(-1);
  int border = 0;
  for (auto _ : state) {
    DxClearDrawScreen();
    DxSetBlendMode(1, 255);
    DxDrawImageThroughPattern(old, rule, border);
    border = (border + 13) % 256;  // a new alpha plane every frame
    Finish();
  }
  DxSetBlendMode(0, 255);
  DxCloseHandle(rule);
  DxCloseHandle(old);
}
BENCHMARK(BM_RuleTransitionFrame)->Unit(benchmark::kMillisecond);

void BM_MaskedFullScreenPicture(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int picture = Pattern(640, 480, 2);
  const int spot = Pattern(128, 128, 3);
  DxCreateMaskLayer();
  DxFillMask(1);
  DxDrawMaskImage(256, 176, spot, 0);
  DxSetRenderTarget(-1);
  for (auto _ : state) {
    DxClearDrawScreen();
    DxEnableMask(1);
    DxSetBlendMode(1, 255);
    DxDrawImage(0, 0, picture, 1);
    DxEnableMask(0);
    Finish();
  }
  DxSetBlendMode(0, 255);
  DxDeleteMaskLayer();
  DxCloseHandle(spot);
  DxCloseHandle(picture);
}
BENCHMARK(BM_MaskedFullScreenPicture)->Unit(benchmark::kMillisecond);

// The scaled full screen's present of a 640 x 480 game on a 1920 x 1080 monitor: the bars,
// the stretched game buffer and the kit's present of the monitor-sized screen.
void BM_ScaledPresent1080(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int picture = Pattern(640, 480, 4);
  dxtest::UseFakeDesktop(true, 1920, 1080);
  ScreenWidth = 640;
  ScreenHeight = 480;
  GameDisplay.SetScaledFullScreen(true, false);
  for (auto _ : state) {
    GameDisplay.SelectDrawTarget(true);
    DxSetBlendMode(0, 255);
    DxDrawImage(0, 0, picture, 0);
    GameDisplay.Present();
    Finish();
  }
  GameDisplay.SetScaledFullScreen(false, false);
  dxtest::UseFakeDesktop(false);
  DxCloseHandle(picture);
}
BENCHMARK(BM_ScaledPresent1080)->Unit(benchmark::kMillisecond);

}  // namespace
