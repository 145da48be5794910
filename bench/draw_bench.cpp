// The draw path: images and text drawn with blend modes into the back screen, one frame
// per iteration (the frame is presented so the renderer really draws it).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "platform/dx.h"

namespace {

using benchsupport::StartHeadlessKit;
using benchsupport::Started;

// Builds the 32 x 32 sprite once and keeps its handle in a static; a handle that is not above zero
// is built again on the next call.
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
  if (!Started(state, StartHeadlessKit())) return;
  int image = Sprite();
  const int count = static_cast<int>(state.range(0));
  // Positions wrap with i * 7 % 640 and i * 13 % 480: sprite 100 lands at (60, 340).
  const bool mixed = state.range(1) != 0;  // a different blend mode on every draw
  const int modes[] = {DX_BLEND_NONE, DX_BLEND_ALPHA, DX_BLEND_ADD, DX_BLEND_SUB, DX_BLEND_MUL};
  for (auto _ : state) {
    DxClearDrawScreen();
    for (int i = 0; i < count; ++i) {
      // In mixed runs the mode cycles through the five by i % 5, so sprite 7 draws additive.
      DxSetBlendMode(mixed ? modes[i % 5] : DX_BLEND_ALPHA, 200);
      // Every third sprite is rotated and scaled; with the five-mode cycle, sprite 3 is a rotated
      // subtractive draw.
      if (mixed && i % 3 == 0) {
        DxDrawImageRotated(i * 7 % 640, i * 13 % 480, 1.5, 1.5, i * 0.1, image, 1);
      } else {
        DxDrawImage(i * 7 % 640, i * 13 % 480, image, 1);
      }
    }
    // Each frame ends on blend none at 255, so every iteration starts from the same blend state.
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxPresent();
  }
  // Items are sprites drawn, count per frame.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawSprites)->Args({100, 0})->Args({1000, 0})->Args({100, 1})->Args({1000, 1});

// 32x32 sprites per second through the kit, each kind beside a raw SDL_RenderCopy of the same
// work in the same run: the ratio of the two is the figure. The renderer's work runs on the
// software rasteriser's threads, so these report real time and the process's CPU time.
enum SpriteKind { kAlpha, kAdd, kMul, kRotated };
constexpr int kSpritesPerFrame = 1000;

void KitFrame(int image, int kind) {
  DxClearDrawScreen();
  const int mode = kind == kAdd ? DX_BLEND_ADD : kind == kMul ? DX_BLEND_MUL : DX_BLEND_ALPHA;
  DxSetBlendMode(mode, 200);
  for (int i = 0; i < kSpritesPerFrame; ++i) {
    // 608 and 448 are the screen less the sprite's 32 pixels, so every sprite lies wholly on the
    // 640 x 480 screen.
    const int x = i * 7 % 608, y = i * 13 % 448;
    if (kind == kRotated) {
      // The rotated draw takes a centre, hence the + 16, to cover the same square as the unrotated
      // draw at (x, y).
      DxDrawImageRotatedAt(float(x + 16), float(y + 16), 1.0, i * 0.1, image, 1);
    } else {
      DxDrawImage(x, y, image, 1);
    }
  }
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxPresent();
}

// blend holds only the alpha, additive and multiplicative modes; the rotated kind reuses the alpha
// one.
struct Raw {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sprite = nullptr;
  SDL_BlendMode blend[3];
};

Raw& RawKit() {
  // Built on the first call through a static initialiser, after the kit has made its window and
  // renderer.
  static Raw raw = [] {
    Raw r;
    r.renderer = SDL_GetRenderer(static_cast<SDL_Window*>(DxGetMainWindow()));
    r.sprite = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) px[y * 32 + x] = 0x80402010u + uint32_t(x * 8) * 65536 + uint32_t(y * 8) * 256;
    SDL_UpdateTexture(r.sprite, nullptr, px.data(), 32 * 4);
    using F = SDL_BlendFactor;
    // Alpha: colour is src + dst * (1 - src alpha). Additive: colour is src + dst, destination
    // alpha kept. Multiplicative: colour is src * dst + dst * (1 - src alpha).
    r.blend[kAlpha] = SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                 SDL_BLENDOPERATION_ADD, F::SDL_BLENDFACTOR_ONE,
                                                 F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    r.blend[kAdd] = SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                               F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    r.blend[kMul] = SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_DST_COLOR, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                               SDL_BLENDOPERATION_ADD, F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE,
                                               SDL_BLENDOPERATION_ADD);
    return r;
  }();
  return raw;
}

void RawFrame(int kind) {
  Raw& r = RawKit();
  // Cleared to opaque black with blending off, the raw counterpart of the kit's screen clear.
  SDL_SetRenderDrawBlendMode(r.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 255);
  SDL_RenderClear(r.renderer);
  // kRotated is index 3, past the three stored modes, so it maps to the alpha slot.
  SDL_SetTextureBlendMode(r.sprite, r.blend[kind == kRotated ? kAlpha : kind]);
  // The mods use the same 200 that KitFrame passes to DxSetBlendMode, so both sides draw with the
  // same parameter.
  SDL_SetTextureColorMod(r.sprite, 200, 200, 200);
  SDL_SetTextureAlphaMod(r.sprite, 200);
  for (int i = 0; i < kSpritesPerFrame; ++i) {
    SDL_Rect dst{i * 7 % 608, i * 13 % 448, 32, 32};
    if (kind == kRotated) {
      // SDL takes degrees: i * 0.1 radians times 180 / pi, so sprite 10 turns 1 radian, about 57.3
      // degrees, about the centre of dst.
      SDL_RenderCopyEx(r.renderer, r.sprite, nullptr, &dst, i * 0.1 * 180.0 / M_PI, nullptr, SDL_FLIP_NONE);
    } else {
      SDL_RenderCopy(r.renderer, r.sprite, nullptr, &dst);
    }
  }
  // Presented through the kit, so both benchmarks pay the same present.
  DxPresent();
}

void BM_KitSprites(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int image = Sprite();
  const int kind = static_cast<int>(state.range(0));
  for (int i = 0; i < 5; ++i) KitFrame(image, kind);  // warm-up: shaders and blend states compiled
  for (auto _ : state) KitFrame(image, kind);
  state.SetItemsProcessed(state.iterations() * kSpritesPerFrame);
}

void BM_RawSdlSprites(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
  const int kind = static_cast<int>(state.range(0));
  DxSetRenderTarget(0);
  for (int i = 0; i < 5; ++i) RawFrame(kind);
  for (auto _ : state) RawFrame(kind);
  state.SetItemsProcessed(state.iterations() * kSpritesPerFrame);
}

// Arguments: 0 alpha, 1 additive, 2 multiplicative, 3 rotated (alpha).
BENCHMARK(BM_KitSprites)->DenseRange(0, 3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_RawSdlSprites)->DenseRange(0, 3)->UseRealTime()->MeasureProcessCPUTime();

void BM_DrawText(benchmark::State& state) {
  if (!Started(state, StartHeadlessKit())) return;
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
