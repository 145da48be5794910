// Drawing state, shapes, images (textures), off-screen targets and soft images.
//
// Every texture holds premultiplied colour: blending a premultiplied source is exact for
// all the modes the game uses, including drawing into transparent off-screen targets and
// drawing those targets again. docs/platform.md explains each blend mode.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace dxi {

SharedTexture::~SharedTexture() {
  // Textures die with the renderer; only destroy them while it lives.
  if (S().renderer) {
    if (texture) SDL_DestroyTexture(texture);
    if (inverted) SDL_DestroyTexture(inverted);
  }
}

namespace {

SDL_BlendMode g_pmAlpha, g_pmAdd, g_pmSub, g_pmMul, g_alphaOnly, g_fillFromDstAlpha;
int g_sampling = 0;  // 0 nearest, 1 linear

SDL_BlendMode Compose(SDL_BlendFactor sc, SDL_BlendFactor dc, SDL_BlendOperation co,
                      SDL_BlendFactor sa, SDL_BlendFactor da, SDL_BlendOperation ao) {
  return SDL_ComposeCustomBlendMode(sc, dc, co, sa, da, ao);
}

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Colour of the current target in premultiplied form with alpha 255.
SDL_Texture* CurrentTargetTexture() {
  auto& s = S();
  if (s.renderTarget > 0) {
    auto it = Images().find(s.renderTarget);
    if (it != Images().end()) return it->second.tex->texture;
  }
  return s.backScreen;
}

SharedTexture* CurrentTargetShared() {
  auto& s = S();
  if (s.renderTarget > 0) {
    auto it = Images().find(s.renderTarget);
    if (it != Images().end()) return it->second.tex.get();
  }
  return nullptr;
}

void MarkTargetDrawn() {
  if (SharedTexture* t = CurrentTargetShared()) t->invertedDirty = true;
}

void PremultiplySurface(SDL_Surface* surf) {
  SDL_LockSurface(surf);
  for (int y = 0; y < surf->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
    for (int x = 0; x < surf->w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (a == 255) continue;
      uint32_t r = ((p >> 16) & 255) * a, g = ((p >> 8) & 255) * a, b = (p & 255) * a;
      row[x] = (a << 24) | (((r + 127) / 255) << 16) | (((g + 127) / 255) << 8) | ((b + 127) / 255);
    }
  }
  SDL_UnlockSurface(surf);
}

uint32_t Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

int MaxTextureSide() {
  SDL_RendererInfo info;
  if (S().renderer && SDL_GetRendererInfo(S().renderer, &info) == 0 && info.max_texture_width > 0) {
    return std::min(info.max_texture_width, info.max_texture_height);
  }
  return 4096;
}

// A straight-alpha surface in any format -> new image handle (premultiplied texture).
int ImageFromSurface(SDL_Surface* src) {
  auto& s = S();
  if (!s.renderer || !src) return -1;
  if (src->w <= 0 || src->h <= 0 || src->w > MaxTextureSide() || src->h > MaxTextureSide()) return -1;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return -1;
  PremultiplySurface(argb);
  SDL_Texture* tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       argb->w, argb->h);
  if (!tex) {
    SDL_FreeSurface(argb);
    return -1;
  }
  SDL_UpdateTexture(tex, nullptr, argb->pixels, argb->pitch);
  auto shared = std::make_shared<SharedTexture>();
  shared->texture = tex;
  shared->width = argb->w;
  shared->height = argb->h;
  SDL_FreeSurface(argb);
  int h = NewHandle(HandleKind::Image);
  Images()[h] = Image{shared, SDL_Rect{0, 0, shared->width, shared->height}};
  return h;
}

Image* FindImage(int handle) {
  auto it = Images().find(handle);
  return it == Images().end() ? nullptr : &it->second;
}

// The inverted copy (255 - colour, same alpha, premultiplied), built on the GPU.
SDL_Texture* InvertedTexture(SharedTexture& t) {
  auto& s = S();
  if (t.inverted && !t.invertedDirty && !t.isTarget) return t.inverted;
  if (!t.inverted) {
    t.inverted = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   t.width, t.height);
    if (!t.inverted) return nullptr;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, t.inverted);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 0);
  SDL_RenderClear(s.renderer);
  // 1: alpha only.
  SDL_SetTextureBlendMode(t.texture, g_alphaOnly);
  SDL_SetTextureColorMod(t.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.texture, 255);
  SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
  // 2: colour = alpha.
  SDL_SetRenderDrawBlendMode(s.renderer, g_fillFromDstAlpha);
  SDL_SetRenderDrawColor(s.renderer, 255, 255, 255, 255);
  SDL_RenderFillRect(s.renderer, nullptr);
  // 3: colour = alpha - premultiplied source.
  SDL_SetTextureBlendMode(t.texture, g_pmSub);
  SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
  SDL_SetRenderTarget(s.renderer, previous);
  t.invertedDirty = false;
  return t.inverted;
}

// The renderer blend of a kit blend mode for premultiplied colour. Only the plain mode
// draws at full strength; every other mode scales colour and alpha by its parameter.
// The inverse mode draws an inverted source with alpha blending.
struct BlendChoice {
  SDL_BlendMode mode;
  bool scaleByParam;
};
BlendChoice ChooseBlend(int kitMode, bool plainUsesAlpha) {
  switch (kitMode) {
    case DX_BLEND_NONE: return {plainUsesAlpha ? g_pmAlpha : SDL_BLENDMODE_NONE, false};
    case DX_BLEND_ADD:
    case DX_BLEND_ADD_ALT: return {g_pmAdd, true};
    case DX_BLEND_SUB: return {g_pmSub, true};
    case DX_BLEND_MUL:
    case DX_BLEND_MUL_PLAIN: return {g_pmMul, true};
    default: return {g_pmAlpha, true};  // alpha, inverse and unknown modes
  }
}

// Prepares a texture for one draw with the current mode, tint and sampling.
// Returns the texture to draw (the inverted copy for the inverse mode), or nullptr.
SDL_Texture* PrepareTexture(SharedTexture& t, int useAlpha) {
  auto& s = S();
  int p = Clamp255(s.blendParam);
  int mode = s.blendMode;
  SDL_Texture* tex = t.texture;
  const BlendChoice choice = ChooseBlend(mode, useAlpha != 0);
  const SDL_BlendMode bm = choice.mode;
  const bool scaleByParam = choice.scaleByParam;
  if (!scaleByParam) p = 255;
  if (mode == DX_BLEND_INVERSE) {
    tex = InvertedTexture(t);
    if (!tex) return nullptr;
  }
  if (scaleByParam && p == 0) return nullptr;  // nothing to draw
  int r = Clamp255(s.tintR), g = Clamp255(s.tintG), b = Clamp255(s.tintB);
  if (scaleByParam) {
    r = (r * p + 127) / 255;
    g = (g * p + 127) / 255;
    b = (b * p + 127) / 255;
  }
  SDL_SetTextureBlendMode(tex, bm);
  SDL_SetTextureColorMod(tex, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b));
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(p));
  // Changing a texture's sampling flushes the renderer's batch: only when it changes.
  if (tex != t.texture) {
    SDL_SetTextureScaleMode(tex, g_sampling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  } else if (t.sampling != g_sampling) {
    SDL_SetTextureScaleMode(tex, g_sampling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    t.sampling = g_sampling;
  }
  MarkTargetDrawn();
  return tex;
}

// Sets the renderer's draw colour and blend mode for a shape in colour `color`.
// False when nothing would be drawn.
bool PrepareShape(uint32_t color) {
  auto& s = S();
  int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
  int p = Clamp255(s.blendParam);
  const BlendChoice choice = ChooseBlend(s.blendMode, false);
  const SDL_BlendMode bm = choice.mode;
  const bool scaleByParam = choice.scaleByParam;
  if (!scaleByParam) p = 255;
  if (s.blendMode == DX_BLEND_INVERSE) {
    r = 255 - r;
    g = 255 - g;
    b = 255 - b;
  }
  if (scaleByParam && p == 0) return false;
  r = r * Clamp255(s.tintR) / 255;
  g = g * Clamp255(s.tintG) / 255;
  b = b * Clamp255(s.tintB) / 255;
  if (scaleByParam) {
    r = (r * p + 127) / 255;
    g = (g * p + 127) / 255;
    b = (b * p + 127) / 255;
  }
  SDL_SetRenderDrawBlendMode(s.renderer, bm);
  SDL_SetRenderDrawColor(s.renderer, static_cast<Uint8>(r), static_cast<Uint8>(g),
                         static_cast<Uint8>(b), static_cast<Uint8>(p));
  MarkTargetDrawn();
  return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h,
              bool withAlpha) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(w) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = argb[static_cast<size_t>(y) * w + x];
      uint8_t* o = &row[static_cast<size_t>(x) * channels];
      o[0] = (p >> 16) & 255;
      o[1] = (p >> 8) & 255;
      o[2] = p & 255;
      if (withAlpha) o[3] = p >> 24;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fflush(f) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool CreateBackScreen(int w, int h) {
  auto& s = S();
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return false;
  if (s.backScreen) SDL_DestroyTexture(s.backScreen);
  s.backScreen = t;
  SDL_SetRenderTarget(s.renderer, t);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  s.renderTarget = 0;
  return true;
}

SDL_Surface* SurfaceFromBytes(const void* bytes, size_t size) {
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) return nullptr;
  return IMG_Load_RW(rw, 1);
}

// Largest soft image we create: keeps a bad size from asking for gigabytes.
constexpr int64_t kMaxSoftPixels = int64_t{16384} * 16384;

SDL_Surface* SoftSurface(int soft) {
  auto it = SoftImages().find(soft);
  return it == SoftImages().end() ? nullptr : it->second.surface;
}

int AddSoftImage(SDL_Surface* surf) {
  int h = NewHandle(HandleKind::SoftImage);
  SoftImages()[h] = SoftImage{surf};
  return h;
}

}  // namespace

bool DrawInit() {
  static bool once = false;
  if (!once) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF);
    once = true;
  }
  using F = SDL_BlendFactor;
  g_pmAlpha = Compose(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                      F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  g_pmAdd = Compose(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                    F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_pmSub = Compose(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT,
                    F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_pmMul = Compose(F::SDL_BLENDFACTOR_DST_COLOR, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                    F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_alphaOnly = Compose(F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                        F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
  g_fillFromDstAlpha = Compose(F::SDL_BLENDFACTOR_DST_ALPHA, F::SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                               F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_sampling = 0;
  return CreateBackScreen(S().screenW, S().screenH);
}

void DrawShutdown() {
  auto& s = S();
  if (s.backScreen && s.renderer) SDL_DestroyTexture(s.backScreen);
  s.backScreen = nullptr;
}

bool CloseImage(int handle) {
  auto it = Images().find(handle);
  if (it == Images().end()) return false;
  if (S().renderTarget == handle) {
    S().renderTarget = 0;
    if (S().renderer) SDL_SetRenderTarget(S().renderer, S().backScreen);
  }
  Images().erase(it);
  ReleaseHandle(handle);
  return true;
}

bool CloseSoftImage(int handle) {
  auto it = SoftImages().find(handle);
  if (it == SoftImages().end()) return false;
  if (it->second.surface) SDL_FreeSurface(it->second.surface);
  SoftImages().erase(it);
  ReleaseHandle(handle);
  return true;
}

bool ReadTarget(std::vector<uint32_t>* argb, int* w, int* h) {
  auto& s = S();
  if (!s.renderer) return false;
  int tw = 0, th = 0;
  SDL_Texture* t = CurrentTargetTexture();
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
  argb->assign(static_cast<size_t>(tw) * th, 0);
  SDL_Rect all{0, 0, tw, th};
  if (SDL_RenderReadPixels(s.renderer, &all, SDL_PIXELFORMAT_ARGB8888, argb->data(), tw * 4) != 0) {
    return false;
  }
  if (w) *w = tw;
  if (h) *h = th;
  return true;
}

SDL_Texture* TextureForDraw(SharedTexture& t, int useAlpha) { return PrepareTexture(t, useAlpha); }
int ImageFromStraightSurface(SDL_Surface* surface) { return ImageFromSurface(surface); }

}  // namespace dxi

using dxi::S;

// ---- Drawing state ------------------------------------------------------------------

void DxSetBlendMode(int mode, int param) {
  S().blendMode = mode;
  S().blendParam = param < 0 ? 0 : (param > 255 ? 255 : param);
}

void DxGetBlendMode(int* mode, int* param) {
  if (mode) *mode = S().blendMode;
  if (param) *param = S().blendParam;
}

void DxSetDrawTint(int r, int g, int b) {
  S().tintR = dxi::Clamp255(r);
  S().tintG = dxi::Clamp255(g);
  S().tintB = dxi::Clamp255(b);
}

void DxResetDrawTint() { DxSetDrawTint(255, 255, 255); }
void DxEnableMask(int on) { S().mask = on != 0; }
int DxGetMaskEnabled() { return S().mask ? 1 : 0; }

void DxSetSampling(int mode) { dxi::g_sampling = mode != 0 ? 1 : 0; }
int DxGetSampling() { return dxi::g_sampling; }

uint32_t DxPackColor(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(dxi::Clamp255(r)) << 16) | (uint32_t(dxi::Clamp255(g)) << 8) |
         uint32_t(dxi::Clamp255(b));
}

int DxClearDrawScreen() {
  auto& s = S();
  if (!s.renderer) return -1;
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  // The back screen and targets without alpha become opaque black, other targets transparent.
  dxi::SharedTexture* target = dxi::CurrentTargetShared();
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, target && target->hasAlpha ? 0 : 255);
  SDL_RenderClear(s.renderer);
  dxi::MarkTargetDrawn();
  return 0;
}

int DxDrawRect(int x1, int y1, int x2, int y2, uint32_t color, int filled) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return 0;
  if (!dxi::PrepareShape(color)) return 0;
  if (filled) {
    SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderFillRect(s.renderer, &r);
    return 0;
  }
  // Outline: the border pixels of the same area, each drawn once.
  int w = x2 - x1, h = y2 - y1;
  SDL_Rect parts[4] = {{x1, y1, w, 1}, {x1, y2 - 1, w, 1}, {x1, y1 + 1, 1, h - 2}, {x2 - 1, y1 + 1, 1, h - 2}};
  int count = h <= 1 ? 1 : (h == 2 ? 2 : (w <= 1 ? 3 : 4));
  for (int i = 0; i < count; ++i) SDL_RenderFillRect(s.renderer, &parts[i]);
  return 0;
}

int DxDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (!dxi::PrepareShape(color)) return 0;
  if (thickness <= 1) {
    SDL_RenderDrawLine(s.renderer, x1, y1, x2, y2);
    return 0;
  }
  // A thick line is a quad around the segment.
  double dx = x2 - x1, dy = y2 - y1;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return 0;
  double nx = -dy / len * thickness / 2.0, ny = dx / len * thickness / 2.0;
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(s.renderer, &r, &g, &b, &a);
  SDL_Color c{r, g, b, a};
  SDL_Vertex v[4] = {
      {{float(x1 + nx), float(y1 + ny)}, c, {0, 0}}, {{float(x2 + nx), float(y2 + ny)}, c, {0, 0}},
      {{float(x2 - nx), float(y2 - ny)}, c, {0, 0}}, {{float(x1 - nx), float(y1 - ny)}, c, {0, 0}}};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(s.renderer, nullptr, v, 4, idx, 6);
  return 0;
}

int DxDrawPixel(int x, int y, uint32_t color) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (!dxi::PrepareShape(color)) return 0;
  SDL_RenderDrawPoint(s.renderer, x, y);
  return 0;
}

int DxPresent() {
  auto& s = S();
  if (!s.renderer || !s.backScreen) return -1;
  SDL_Texture* current = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  int outW = s.screenW, outH = s.screenH;
  SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
  SDL_Rect dst = dxi::FitScreen(std::max(1, outW), std::max(1, outH));
  bool whole = dst.w % s.screenW == 0 && dst.h % s.screenH == 0;
  SDL_SetTextureScaleMode(s.backScreen, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(s.backScreen, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(s.backScreen, 255, 255, 255);
  SDL_SetTextureAlphaMod(s.backScreen, 255);
  SDL_RenderCopy(s.renderer, s.backScreen, nullptr, &dst);
  SDL_RenderPresent(s.renderer);
  SDL_SetRenderTarget(s.renderer, current);
  return 0;
}

int DxSetScreenSize(int w, int h) {
  auto& s = S();
  if (w <= 0 || h <= 0) return -1;
  if (!s.renderer) {
    s.screenW = w;
    s.screenH = h;
    return 0;
  }
  if (w > dxi::MaxTextureSide() || h > dxi::MaxTextureSide()) return -1;
  if (!dxi::CreateBackScreen(w, h)) return -1;
  s.screenW = w;
  s.screenH = h;
  DxSetWindowScale(s.scaleX);
  return 0;
}

// ---- Images ----------------------------------------------------------------------------

int DxLoadImage(const void* bytes, size_t size) {
  if (!S().renderer) return -1;
  SDL_Surface* surf = dxi::SurfaceFromBytes(bytes, size);
  if (!surf) return -1;
  int h = dxi::ImageFromSurface(surf);
  SDL_FreeSurface(surf);
  return h;
}

int DxLoadImageFile(const std::string& utf8Path) {
  if (!S().renderer) return -1;
  SDL_Surface* surf = IMG_Load(utf8Path.c_str());
  if (!surf) return -1;
  int h = dxi::ImageFromSurface(surf);
  SDL_FreeSurface(surf);
  return h;
}

int DxCreateSubImage(int x, int y, int w, int h, int image) {
  dxi::Image* parent = dxi::FindImage(image);
  if (!parent || w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
  if (int64_t{x} + w > parent->cell.w || int64_t{y} + h > parent->cell.h) return -1;
  dxi::Image sub{parent->tex, SDL_Rect{parent->cell.x + x, parent->cell.y + y, w, h}};
  int handle = dxi::NewHandle(dxi::HandleKind::Image);
  dxi::Images()[handle] = sub;
  return handle;
}

int DxGetImageSize(int image, int* w, int* h) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (w) *w = img->cell.w;
  if (h) *h = img->cell.h;
  return 0;
}

int DxGetImageCount() { return static_cast<int>(dxi::Images().size()); }

// Linear sampling of a cell inside a larger texture would blend in the neighbouring cells at
// its border; such draws go through textured triangles whose coordinates stay half a texel
// inside the cell.
static void DrawInsetCell(SDL_Texture* tex, const dxi::SharedTexture& t, const SDL_Rect& src,
                          const SDL_FRect& dst, double angleDeg, int flip) {
  Uint8 r, g, b, a;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_Color c{r, g, b, a};
  float u0 = (src.x + 0.5f) / t.width, u1 = (src.x + src.w - 0.5f) / t.width;
  float v0 = (src.y + 0.5f) / t.height, v1 = (src.y + src.h - 0.5f) / t.height;
  if (src.w == 1) u0 = u1 = (src.x + 0.5f) / t.width;
  if (src.h == 1) v0 = v1 = (src.y + 0.5f) / t.height;
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
  if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
  double cx = dst.x + dst.w / 2.0, cy = dst.y + dst.h / 2.0;
  double rad = angleDeg * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
  auto corner = [&](double dx, double dy, float u, float v) {
    SDL_Vertex vert;
    vert.position.x = float(cx + dx * cs - dy * sn);
    vert.position.y = float(cy + dx * sn + dy * cs);
    vert.color = c;
    vert.tex_coord.x = u;
    vert.tex_coord.y = v;
    return vert;
  };
  double hw = dst.w / 2.0, hh = dst.h / 2.0;
  SDL_Vertex v[4] = {corner(-hw, -hh, u0, v0), corner(hw, -hh, u1, v0), corner(hw, hh, u1, v1),
                     corner(-hw, hh, u0, v1)};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(S().renderer, tex, v, 4, idx, 6);
}

static int DrawCell(dxi::Image& img, const SDL_Rect& src, const SDL_FRect& dst, double angleDeg,
                    SDL_RendererFlip flip, int useAlpha) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (img.tex->texture == dxi::CurrentTargetTexture()) return -1;  // cannot draw a target into itself
  SDL_Texture* tex = dxi::PrepareTexture(*img.tex, useAlpha);
  if (!tex) return 0;
  bool wholeTexture = src.x == 0 && src.y == 0 && src.w == img.tex->width && src.h == img.tex->height;
  if (dxi::g_sampling && !wholeTexture) {
    DrawInsetCell(tex, *img.tex, src, dst, angleDeg, flip);
  } else if (angleDeg == 0.0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(s.renderer, tex, &src, &dst);
  } else {
    SDL_RenderCopyExF(s.renderer, tex, &src, &dst, angleDeg, nullptr, flip);
  }
  return 0;
}

int DxDrawImage(int x, int y, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  SDL_FRect dst{float(x), float(y), float(img->cell.w), float(img->cell.h)};
  return DrawCell(*img, img->cell, dst, 0.0, SDL_FLIP_NONE, useAlpha);
}

int DxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  int flip = SDL_FLIP_NONE;
  if (x2 < x1) { std::swap(x1, x2); flip |= SDL_FLIP_HORIZONTAL; }
  if (y2 < y1) { std::swap(y1, y2); flip |= SDL_FLIP_VERTICAL; }
  if (x1 == x2 || y1 == y2) return 0;
  SDL_FRect dst{float(x1), float(y1), float(x2 - x1), float(y2 - y1)};
  return DrawCell(*img, img->cell, dst, 0.0, static_cast<SDL_RendererFlip>(flip), useAlpha);
}

int DxDrawImageRotated(double cx, double cy, double zoomX, double zoomY, double angleRad, int image,
                       int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(zoomX) || !std::isfinite(zoomY) ||
      !std::isfinite(angleRad)) {
    return -1;
  }
  int flip = SDL_FLIP_NONE;
  if (zoomX < 0) { zoomX = -zoomX; flip |= SDL_FLIP_HORIZONTAL; }
  if (zoomY < 0) { zoomY = -zoomY; flip |= SDL_FLIP_VERTICAL; }
  double w = img->cell.w * zoomX, h = img->cell.h * zoomY;
  if (w <= 0 || h <= 0) return 0;
  SDL_FRect dst{float(cx - w / 2), float(cy - h / 2), float(w), float(h)};
  return DrawCell(*img, img->cell, dst, angleRad * 180.0 / M_PI, static_cast<SDL_RendererFlip>(flip),
                  useAlpha);
}

int DxDrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  // Clip the source to the image's own cell.
  int x0 = std::max(0, sx), y0 = std::max(0, sy);
  int x1 = static_cast<int>(std::min<int64_t>(img->cell.w, int64_t{sx} + w));
  int y1 = static_cast<int>(std::min<int64_t>(img->cell.h, int64_t{sy} + h));
  if (x1 <= x0 || y1 <= y0) return 0;
  SDL_Rect src{img->cell.x + x0, img->cell.y + y0, x1 - x0, y1 - y0};
  SDL_FRect dst{float(dx + (x0 - sx)), float(dy + (y0 - sy)), float(x1 - x0), float(y1 - y0)};
  return DrawCell(*img, src, dst, 0.0, SDL_FLIP_NONE, useAlpha);
}

int DxMakeScreen(int w, int h, int useAlpha) {
  auto& s = S();
  if (!s.renderer || w <= 0 || h <= 0 || w > dxi::MaxTextureSide() || h > dxi::MaxTextureSide()) return -1;
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return -1;
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, t);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, useAlpha ? 0 : 255);
  SDL_RenderClear(s.renderer);
  SDL_SetRenderTarget(s.renderer, previous);
  auto shared = std::make_shared<dxi::SharedTexture>();
  shared->texture = t;
  shared->width = w;
  shared->height = h;
  shared->isTarget = true;
  shared->hasAlpha = useAlpha != 0;
  int handle = dxi::NewHandle(dxi::HandleKind::Image);
  dxi::Images()[handle] = dxi::Image{shared, SDL_Rect{0, 0, w, h}};
  return handle;
}

int DxSetRenderTarget(int image) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (image <= 0) {
    s.renderTarget = 0;
    SDL_SetRenderTarget(s.renderer, s.backScreen);
    return 0;
  }
  dxi::Image* img = dxi::FindImage(image);
  if (!img || !img->tex->isTarget) return -1;
  if (SDL_SetRenderTarget(s.renderer, img->tex->texture) != 0) return -1;
  s.renderTarget = image;
  return 0;
}

int DxGetRenderTarget() { return S().renderTarget; }

int DxCaptureScreen(int x1, int y1, int x2, int y2) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  if (w <= 0 || h <= 0 || w > dxi::MaxTextureSide() || h > dxi::MaxTextureSide()) return -1;
  SDL_Texture* source = dxi::CurrentTargetTexture();
  int targetBefore = s.renderTarget;
  int handle = DxMakeScreen(static_cast<int>(w), static_cast<int>(h), 1);
  if (handle < 0) return -1;
  dxi::Image* img = dxi::FindImage(handle);
  SDL_SetRenderTarget(s.renderer, img->tex->texture);
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
  if (dxi::SharedTexture* shared = dxi::CurrentTargetShared()) shared->sampling = 0;
  SDL_Rect src{x1, y1, static_cast<int>(w), static_cast<int>(h)};
  SDL_Rect dst{0, 0, static_cast<int>(w), static_cast<int>(h)};
  SDL_RenderCopy(s.renderer, source, &src, &dst);
  DxSetRenderTarget(targetBefore);
  return handle;
}

uint32_t DxGetPixel(int x, int y) {
  auto& s = S();
  if (!s.renderer) return 0;
  SDL_Texture* t = dxi::CurrentTargetTexture();
  int tw = 0, th = 0;
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return 0;
  if (x < 0 || y < 0 || x >= tw || y >= th) return 0;
  uint32_t p = 0;
  SDL_Rect r{x, y, 1, 1};
  if (SDL_RenderReadPixels(s.renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return 0;
  return dxi::Unpremultiply(p);
}

int DxReadDrawScreen(std::vector<uint32_t>* argb, int* w, int* h) {
  if (!argb || !dxi::ReadTarget(argb, w, h)) return -1;
  for (auto& p : *argb) p = dxi::Unpremultiply(p);
  return 0;
}

int DxSaveScreenPng(const std::string& utf8Path) {
  auto& s = S();
  if (!s.renderer) return -1;
  int before = s.renderTarget;
  DxSetRenderTarget(0);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  bool ok = dxi::ReadTarget(&pixels, &w, &h);
  DxSetRenderTarget(before);
  if (!ok) return -1;
  return dxi::WritePng(utf8Path, pixels, w, h, false) ? 0 : -1;
}

// ---- Soft images ---------------------------------------------------------------------

int DxLoadSoftImage(const void* bytes, size_t size) {
  SDL_Surface* surf = dxi::SurfaceFromBytes(bytes, size);
  if (!surf) return -1;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surf);
  if (!argb) return -1;
  return dxi::AddSoftImage(argb);
}

int DxCreateSoftImage(int w, int h) {
  if (w <= 0 || h <= 0 || int64_t{w} * h > dxi::kMaxSoftPixels) return -1;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) return -1;
  SDL_FillRect(surf, nullptr, 0);
  return dxi::AddSoftImage(surf);
}

int DxGetSoftImageSize(int soft, int* w, int* h) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf) return -1;
  if (w) *w = surf->w;
  if (h) *h = surf->h;
  return 0;
}

void DxGetSoftImagePixel(int soft, int x, int y, int* r, int* g, int* b, int* a) {
  uint32_t p = 0;
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (surf && x >= 0 && y >= 0 && x < surf->w && y < surf->h) {
    p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) + y * surf->pitch)[x];
  }
  if (r) *r = (p >> 16) & 255;
  if (g) *g = (p >> 8) & 255;
  if (b) *b = p & 255;
  if (a) *a = p >> 24;
}

void DxSetSoftImagePixel(int soft, int x, int y, int r, int g, int b, int a) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf || x < 0 || y < 0 || x >= surf->w || y >= surf->h) return;
  uint32_t p = (uint32_t(dxi::Clamp255(a)) << 24) | (uint32_t(dxi::Clamp255(r)) << 16) |
               (uint32_t(dxi::Clamp255(g)) << 8) | uint32_t(dxi::Clamp255(b));
  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch)[x] = p;
}

int DxCreateImageFromSoftImage(int soft) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf || !S().renderer) return -1;
  return dxi::ImageFromSurface(surf);
}

int DxSaveSoftImagePng(const std::string& utf8Path, int soft) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf) return -1;
  std::vector<uint32_t> pixels(static_cast<size_t>(surf->w) * surf->h);
  for (int y = 0; y < surf->h; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * surf->w], static_cast<const uint8_t*>(surf->pixels) + y * surf->pitch,
                static_cast<size_t>(surf->w) * 4);
  }
  return dxi::WritePng(utf8Path, pixels, surf->w, surf->h, true) ? 0 : -1;
}

int DxDeleteSoftImage(int soft) { return dxi::CloseSoftImage(soft) ? 0 : -1; }

int DxGetMaxImageSize() { return dxi::MaxTextureSide(); }
