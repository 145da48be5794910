// The pictures' per-frame update and the lookup by ID.
#include <benchmark/benchmark.h>

#include "display/picture_list.h"
#include "foundation/game_state_reset.h"

namespace {

// 1000 pictures, each with a running move, running effect timers and a queued move.
void FillPictures(int count) {
  GamePictures.Clear(false);
  PictureShowRequest r;
  r.source = "bench.png";
  r.args = {1, 1, 0, 0, kPictureKeep, 255, 0, 0, 100, 100, 0, 0, 100 * 65536 + 100 * 256 + 100};
  GamePictures.Show(1, count, r, false);
  for (Game_Picture& p : GamePictures.pictures) {
    p.framesLeft = p.framesTotal = 1000000;
    p.patternInterval = p.patternCountdown = 3;
    p.patternFirst = 1, p.patternLast = 4, p.patternMode = 1, p.patternCurrent = 1;
    p.pulsePeriod = 10;
    p.shakeSwings = 100000, p.shakeHalfPeriod = 4;
    p.zoomFactorFramesLeft = 1000000;
    PictureMoveArgs a;
    a.x = 10;
    p.Move(a, 1000000, false);
  }
}

void BM_UpdateThousandPictures(benchmark::State& state) {
  FillPictures(1000);
  for (auto _ : state) GamePictures.Update();
  ResetGameState();
}
BENCHMARK(BM_UpdateThousandPictures);

void BM_FindIndexAmongTenThousand(benchmark::State& state) {
  FillPictures(10000);
  int32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GamePictures.FindIndex(id));
    id = (id + 7919) % 10000;
  }
  ResetGameState();
}
BENCHMARK(BM_FindIndexAmongTenThousand);

}  // namespace
