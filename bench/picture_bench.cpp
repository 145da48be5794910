// The pictures' per-frame update, the lookup by ID and the drawing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "foundation/game_state_reset.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "scene/map_scene_pictures.h"

namespace {

// 1000 pictures, each with a running move, running effect timers and a queued move.
void FillPictures(int count) {
  // Clearing first makes every fill start from the same empty list before `count` pictures are
  // shown from one request.
  GamePictures.Clear(false);
  PictureShowRequest r;
  r.source = "bench.png";
  // The colour packs 100 into each of three bytes: 100 * 65536 + 100 * 256 + 100 = 6579300.
  r.show = {.divisionsX = 1, .divisionsY = 1, .pattern = kPictureKeep, .opacity = 255, .zoomX = 100,
            .zoomY = 100, .colour = 100 * 65536 + 100 * 256 + 100};
  GamePictures.Show(1, count, r, false);
  for (Game_Picture& p : GamePictures.pictures) {
    // Counts of 1,000,000 frames keep the move, the pattern cycle, the pulse, the shake and the
    // zoom timer running through the timed updates.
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
  // State carries over from iteration to iteration, so each pass advances all 1000 pictures one
  // frame further along their timers.
  for (auto _ : state) GamePictures.Update();
  ResetGameState();
}
BENCHMARK(BM_UpdateThousandPictures);

void BM_FindIndexAmongTenThousand(benchmark::State& state) {
  FillPictures(10000);
  int32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GamePictures.FindIndex(id));
    // 7919 shares no factor with 10000, so the IDs run through all of 0 to 9999 in a scattered
    // order before repeating: 0, 7919, 5838, 3757 and so on.
    id = (id + 7919) % 10000;
  }
  ResetGameState();
}
BENCHMARK(BM_FindIndexAmongTenThousand);

// ---- Drawing ---------------------------------------------------------------------------
// 1000 pictures of 64 x 64 cells spread over a 640 x 480 screen: a third turned, every fifth
// colour-shifted upward (a second, additive pass), each with a running move. Reported apart:
// the update, the engine's draw submission (main thread, no present), the whole frame with
// the rasteriser (present included), and raw SDL drawing the same quads with the same blend
// changes. The rasteriser runs on its own threads: real time and process CPU time.

namespace drawing {

constexpr int kPictures = 1000;
constexpr int kCell = 64;

// Returns at once when the kit is already up, so the drawing benchmarks share one kit; setenv with
// 0 keeps any driver the environment already names, and DxInit reports success as 0.
bool StartKit() {
  if (DxIsInitialized()) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DxInitOptions o;
  o.hidden = true;
  return DxInit(o) == 0;
}

// One image of four 64 x 64 cells side by side, and the sub-image handle of each cell.
struct Sheet {
  int image = -1;
  std::vector<int> cells;
};

// Built once on the first call and shared by every drawing benchmark; it needs the kit started
// first. Pixels where (x + y) % 3 is 0 get alpha 160, the rest 255.
Sheet& PictureSheet() {
  static Sheet sheet = [] {
    Sheet s;
    const int soft = DxCreateSoftImage(4 * kCell, kCell);
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < 4 * kCell; ++x) DxSetSoftImagePixel(soft, x, y, x % 256, y * 4, 128, (x + y) % 3 ? 255 : 160);
    s.image = DxCreateImageFromSoftImage(soft);
    DxDeleteSoftImage(soft);
    // The cells start at x = 0, 64, 128 and 192.
    for (int c = 0; c < 4; ++c) s.cells.push_back(DxCreateSubImage(c * kCell, 0, kCell, kCell, s.image));
    return s;
  }();
  return sheet;
}

// Every third picture is turned (334 of the 1000) and every fifth is shifted (200 of them).
bool Turned(int i) { return i % 3 == 0; }
bool Shifted(int i) { return i % 5 == 0; }
// The places wrap with a modulo; for example, i = 20 gives x = 740 % 600 = 140 and y = 1060 % 440
// = 180.
int PlaceX(int i) { return i * 37 % 600; }
int PlaceY(int i) { return i * 53 % 440; }

// Writes the records directly instead of going through Show, with each "From" field equal to its
// current value; the index is rebuilt afterwards because the list was resized without Show.
void FillDrawnPictures() {
  GamePictures.Clear(false);
  const Sheet& sheet = PictureSheet();
  GamePictures.pictures.resize(kPictures);
  for (int i = 0; i < kPictures; ++i) {
    Game_Picture& p = GamePictures.pictures[size_t(i)];
    p.id = i + 1;
    p.imageHandle = sheet.image;
    p.cellHandles = sheet.cells;
    p.width = p.widthFrom = p.height = p.heightFrom = kCell;
    p.divisionsX = 4;
    p.x = PlaceX(i);
    p.y = PlaceY(i);
    p.xFrom = p.x, p.yFrom = p.y;
    // The patterns cycle 1 to 4, one for each cell of the sheet.
    p.pattern = p.patternFrom = 1 + i % 4;
    p.opacity = p.opacityFrom = 200;
    // A turned picture gets 300 + i as its angle, e.g. 300 for i = 0.
    p.angle = p.angleFrom = Turned(i) ? 300 + i : 0;
    if (Shifted(i)) p.colourR = p.colourRFrom = 60;
    p.sourceKind = -1;
    p.notReady = false;
    p.framesLeft = p.framesTotal = 1000000;
  }
  GamePictures.RebuildIndex();
  GamePictures.Update();
}

void BM_PictureUpdate(benchmark::State& state) {
  if (!StartKit()) return state.SkipWithError("kit did not start");
  FillDrawnPictures();
  for (auto _ : state) GamePictures.Update();
  GamePictures.Clear(false);
}
BENCHMARK(BM_PictureUpdate)->Unit(benchmark::kMillisecond);

// Only the draw submission is timed; the present and the clear are paused so that queued draws do
// not pile up from frame to frame.
void BM_PictureDrawSubmission(benchmark::State& state) {
  if (!StartKit()) return state.SkipWithError("kit did not start");
  FillDrawnPictures();
  DxSetRenderTarget(0);
  for (auto _ : state) {
    DrawMapPictureBand(0);
    state.PauseTiming();
    DxPresent();
    DxClearDrawScreen();
    state.ResumeTiming();
  }
  GamePictures.Clear(false);
}
BENCHMARK(BM_PictureDrawSubmission)->Unit(benchmark::kMillisecond);

void BM_PictureFrame(benchmark::State& state) {
  if (!StartKit()) return state.SkipWithError("kit did not start");
  FillDrawnPictures();
  DxSetRenderTarget(0);
  // Three frames are drawn and presented before timing starts.
  for (int i = 0; i < 3; ++i) DrawMapPictureBand(0), DxPresent();
  for (auto _ : state) {
    DxClearDrawScreen();
    GamePictures.Update();
    DrawMapPictureBand(0);
    DxPresent();
  }
  GamePictures.Clear(false);
}
BENCHMARK(BM_PictureFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same quads through the kit's calls directly, without the picture records: what the
// kit itself costs beside raw SDL.
void KitQuadsFrame() {
  // Draws the same quads in the same order as the picture frame: the alpha pass at 200, then for a
  // shifted picture an additive pass tinted 60, 0, 0.
  const Sheet& sheet = PictureSheet();
  DxClearDrawScreen();
  for (int i = 0; i < kPictures; ++i) {
    const int cell = sheet.cells[size_t(i % 4)];
    const int passes = Shifted(i) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      DxSetBlendMode(pass == 0 ? DX_BLEND_ALPHA : DX_BLEND_ADD, 200);
      if (pass == 0) DxSetDrawTint(255, 255, 255);
      else DxSetDrawTint(60, 0, 0);
      if (Turned(i))
        DxDrawImageTransformedF(float(PlaceX(i) + 32), float(PlaceY(i) + 32), 32, 32, 1, 1, float((300 + i) * 3.1415926535 / 1800),
                                cell, 1, 0, 0);
      else
        DxDrawImageStretched(PlaceX(i), PlaceY(i), PlaceX(i) + kCell, PlaceY(i) + kCell, cell, 1);
    }
    // Blend and tint are reset after every picture, so each picture pays the same state changes.
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
  }
  DxPresent();
}

void BM_KitPictureQuadsFrame(benchmark::State& state) {
  if (!StartKit()) return state.SkipWithError("kit did not start");
  DxSetRenderTarget(0);
  for (int i = 0; i < 3; ++i) KitQuadsFrame();
  for (auto _ : state) KitQuadsFrame();
}
BENCHMARK(BM_KitPictureQuadsFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

struct RawSheet {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_BlendMode alpha, add;
};

// Draws on the kit's own window renderer with a texture of the same 256 x 64 size, built once;
// every pixel has alpha 0xA0.
RawSheet& Raw() {
  static RawSheet raw = [] {
    RawSheet r;
    r.renderer = SDL_GetRenderer(static_cast<SDL_Window*>(DxGetMainWindow()));
    r.texture = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4 * kCell, kCell);
    std::vector<uint32_t> px(size_t(4 * kCell * kCell));
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < 4 * kCell; ++x) px[size_t(y * 4 * kCell + x)] = 0xA0000000u + uint32_t(x % 256) * 65536 + uint32_t(y * 4) * 256 + 128;
    // The pitch is 256 pixels times 4 bytes, 1024 bytes per row.
    SDL_UpdateTexture(r.texture, nullptr, px.data(), 4 * kCell * 4);
    using F = SDL_BlendFactor;
    // Both modes take the source colour with factor ONE; the additive mode adds colours and leaves
    // the destination alpha as it is (source alpha ZERO, destination ONE).
    r.alpha = SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                         F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    r.add = SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                       F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    return r;
  }();
  return raw;
}

void RawPictureFrame() {
  RawSheet& r = Raw();
  SDL_SetRenderDrawBlendMode(r.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 255);
  SDL_RenderClear(r.renderer);
  // The alpha mod of 200 matches the pictures' opacity of 200.
  SDL_SetTextureAlphaMod(r.texture, 200);
  for (int i = 0; i < kPictures; ++i) {
    const SDL_Rect src{(i % 4) * kCell, 0, kCell, kCell};
    const SDL_FRect dst{float(PlaceX(i)), float(PlaceY(i)), float(kCell), float(kCell)};
    const int passes = Shifted(i) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      SDL_SetTextureBlendMode(r.texture, pass == 0 ? r.alpha : r.add);
      // Since the ONE source factor does not scale colour by alpha, the colour mod scales it by
      // 200 instead; the second pass uses 60 * 200 / 255, which is 47 in integer arithmetic.
      if (pass == 0) SDL_SetTextureColorMod(r.texture, 200, 200, 200);
      else SDL_SetTextureColorMod(r.texture, 60 * 200 / 255, 0, 0);
      if (Turned(i))
        SDL_RenderCopyExF(r.renderer, r.texture, &src, &dst, (300 + i) * 0.1, nullptr, SDL_FLIP_NONE);
      else
        SDL_RenderCopyF(r.renderer, r.texture, &src, &dst);
    }
  }
  // The frame ends through the kit's present, the same as in the kit paths.
  DxPresent();
}

void BM_RawSdlPictureFrame(benchmark::State& state) {
  if (!StartKit()) return state.SkipWithError("kit did not start");
  DxSetRenderTarget(0);
  // Three warm-up frames run before timing, as in the kit benchmarks.
  for (int i = 0; i < 3; ++i) RawPictureFrame();
  for (auto _ : state) RawPictureFrame();
}
BENCHMARK(BM_RawSdlPictureFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace drawing

}  // namespace
