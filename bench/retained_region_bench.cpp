// A map frame's lower tile layer (20 x 15 cells of 32 x 32 over the 640 x 480 back screen,
// a few sprites above it, presented) with the retained region off and on, the view held
// still and scrolled by a pixel every frame. The software rasteriser's threads do most of
// the work, so these report real time and the process's CPU time.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/dx.h"
#include "platform/dx_retained_region.h"

namespace {

using benchsupport::StartHeadlessKit;
using benchsupport::Started;

// A 256 x 256 tile sheet of 64 opaque cells.
int TileSheet() {
  static int sheet = -1;
  if (sheet > 0) return sheet;
  const int soft = DxCreateSoftImage(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) DxSetSoftImagePixel(soft, x, y, x, y, (x ^ y) & 255, 255);
  sheet = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return sheet;
}

void MapFrame(int sheet, int scroll) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxClearDrawScreen();
  {
    const DxRetainedRegionScope below;
    for (int y = -1; y < 16; ++y)
      for (int x = -1; x < 21; ++x) {
        const int tx = x + scroll / 32, cell = (tx * 7 + y * 3) & 63;
        DxDrawImagePart(x * 32 - scroll % 32, y * 32, cell % 8 * 32, cell / 8 * 32, 32, 32, sheet, 1);
      }
  }
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  for (int i = 0; i < 8; ++i) DxDrawImagePart(100 + i * 50, 200, 0, 0, 32, 32, sheet, 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxPresent();
}

// Arguments: region on (1) or off (0); the view scrolled every frame (1) or still (0).
void BM_MapTileLayerFrame(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int sheet = TileSheet();
  const bool wasOn = dxtest::RetainedRegionsOn();
  dxtest::SetRetainedRegions(state.range(0) != 0);
  const bool scrolling = state.range(1) != 0;
  int frame = 0;
  for (auto _ : state) MapFrame(sheet, scrolling ? frame++ : 0);
  dxtest::SetRetainedRegions(wasOn);
}
BENCHMARK(BM_MapTileLayerFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
