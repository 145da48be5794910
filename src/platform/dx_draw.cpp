// Drawing state, shapes, images (textures), off-screen targets and soft images.
//
// Every texture holds premultiplied colour: blending a premultiplied source is exact for
// all the modes the game uses, including drawing into transparent off-screen targets and
// drawing those targets again. docs/platform.md explains each blend mode.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_png_encode.h"
#include "platform/dx_tiled.h"
#include "platform/image_header.h"
#include "platform/image_library.h"
#include "platform/png_image.h"

namespace dxi {

SharedTexture::~SharedTexture() {
  // Textures die with the renderer; only destroy them while it lives.
  if (S().renderer) {
    for (SDL_Texture* t : {texture, inverted, opaque, invertedOpaque}) {
      if (t) SDL_DestroyTexture(t);
    }
  }
}

namespace {

SDL_BlendMode g_pmAlpha, g_pmAdd, g_pmSub, g_pmMul, g_alphaOnly, g_fillFromDstAlpha, g_colourOnly;
int g_sampling = 0;  // 0 nearest, 1 linear

// Counts every change to any target's pixels (and every target made or closed): a read-back
// taken at one count stays good until the next.
uint64_t g_drawEpoch = 1;

// The clip rectangle of the draw state, applied to whichever target is current.
struct ClipState {
  bool on = false;
  SDL_Rect rect{0, 0, 0, 0};
  // What the renderer was last given, and for which target.
  SDL_Texture* appliedTarget = nullptr;
  bool appliedOn = false;
  SDL_Rect appliedRect{0, 0, 0, 0};
  bool appliedValid = false;
};
ClipState g_clip;

// The last full read of a target, for single-pixel reads.
struct PixelCache {
  SDL_Texture* target = nullptr;
  uint64_t epoch = 0;
  int w = 0, h = 0;
  std::vector<uint32_t> argb;  // premultiplied, as stored
};
PixelCache& Cache() {
  static auto* cache = new PixelCache;
  return *cache;
}

// The last clear of a whole target without a draw area: which renderer target (and kit
// target) it was, the colour, and the draw count just after it (unchanged: nothing drawn since).
struct LastClear {
  SDL_Texture* holder = nullptr;
  int renderTarget = -1;
  uint64_t epoch = 0;
  SDL_Color colour{0, 0, 0, 0};
};
LastClear g_lastClear;

SDL_BlendMode Compose(SDL_BlendFactor sc, SDL_BlendFactor dc, SDL_BlendOperation co,
                      SDL_BlendFactor sa, SDL_BlendFactor da, SDL_BlendOperation ao) {
  return SDL_ComposeCustomBlendMode(sc, dc, co, sa, da, ao);
}

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Colour of the current target in premultiplied form with alpha 255.
SDL_Texture* CurrentTargetTexture() {
  auto& s = S();
  if (s.renderTarget > 0) {
    if (Image* img = Images().Find(s.renderTarget)) return img->tex->texture;
  }
  return s.backScreen;
}

SharedTexture* CurrentTargetShared() {
  auto& s = S();
  if (s.renderTarget > 0) {
    if (Image* img = Images().Find(s.renderTarget)) return img->tex.get();
  }
  return nullptr;
}

// Applies the clip rectangle to the current target when the target or the rectangle changed
// since the renderer was last told.
void ApplyClip() {
  auto& s = S();
  SDL_Texture* target = SDL_GetRenderTarget(s.renderer);
  ClipState& c = g_clip;
  if (c.appliedValid && c.appliedTarget == target && c.appliedOn == c.on &&
      (!c.on || SDL_RectEquals(&c.appliedRect, &c.rect))) {
    return;
  }
  SDL_RenderSetClipRect(s.renderer, c.on ? &c.rect : nullptr);
  c.appliedTarget = target;
  c.appliedOn = c.on;
  c.appliedRect = c.rect;
  c.appliedValid = true;
}

// Every draw into a target calls this: the target's derived copies are stale from now on and
// read-backs must read again.
void MarkTargetDrawn() {
  ++g_drawEpoch;
  if (SharedTexture* t = CurrentTargetShared()) {
    t->invertedDirty = t->opaqueDirty = t->invertedOpaqueDirty = true;
    ++t->version;
  }
}

// For the layer's own copies into work textures: no clip until the next draw applies it again.
void SuspendClip() {
  SDL_RenderSetClipRect(S().renderer, nullptr);
  g_clip.appliedValid = false;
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

// Straight-alpha ARGB8888 pixels -> new image handle (premultiplied texture). The pixels are
// premultiplied in place.
int ImageFromStraightPixels(uint32_t* pixels, int w, int h, int pitchBytes) {
  auto& s = S();
  if (!s.renderer || !pixels) return -1;
  if (w <= 0 || h <= 0 || w > MaxTextureSide() || h > MaxTextureSide()) return -1;
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitchBytes, SDL_PIXELFORMAT_ARGB8888);
  if (!argb) return -1;
  PremultiplySurface(argb);
  SDL_Texture* tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) {
    SDL_FreeSurface(argb);
    return -1;
  }
  SDL_UpdateTexture(tex, nullptr, argb->pixels, argb->pitch);
  auto shared = std::make_shared<SharedTexture>();
  shared->texture = tex;
  shared->width = w;
  shared->height = h;
  shared->alpha = std::make_unique<AlphaMap>(argb);
  SDL_FreeSurface(argb);
  int handle = NewHandle(HandleKind::Image);
  if (handle < 0) return -1;
  Images()[handle] = Image{shared, SDL_Rect{0, 0, shared->width, shared->height}};
  return handle;
}

// A straight-alpha surface in any format -> new image handle (premultiplied texture).
int ImageFromSurface(SDL_Surface* src) {
  if (!S().renderer || !src) return -1;
  if (src->w <= 0 || src->h <= 0 || src->w > MaxTextureSide() || src->h > MaxTextureSide()) return -1;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return -1;
  int h = ImageFromStraightPixels(static_cast<uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch);
  SDL_FreeSurface(argb);
  return h;
}

Image* FindImage(int handle) {
  return Images().Find(handle);
}

// Copies of a texture made on the GPU for draws the blend factors cannot express alone:
//   inverted: 1 - colour (premultiplied: alpha - colour), same alpha, for the inverse mode;
//   opaque: the colour with alpha 1, for draws that ignore the image's alpha;
//   inverted opaque: 1 - colour with alpha 1.
enum class Derived { Inverted, Opaque, InvertedOpaque };

SDL_Texture* DerivedTexture(SharedTexture& t, Derived kind) {
  auto& s = S();
  SDL_Texture** slot = &t.inverted;
  bool* dirty = &t.invertedDirty;
  if (kind == Derived::Opaque) {
    slot = &t.opaque;
    dirty = &t.opaqueDirty;
  } else if (kind == Derived::InvertedOpaque) {
    slot = &t.invertedOpaque;
    dirty = &t.invertedOpaqueDirty;
  }
  if (*slot && !*dirty) return *slot;
  FlushGlyphBatch();  // the copy is made in a target of its own: what waits goes first
  if (!*slot) {
    *slot = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.width, t.height);
    if (!*slot) return nullptr;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, *slot);
  SuspendClip();
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(t.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.texture, 255);
  SetTextureSampling(t.texture, SDL_ScaleModeNearest);
  t.sampling = 0;
  switch (kind) {
    case Derived::Inverted:
      SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 0);
      SDL_RenderClear(s.renderer);
      // 1: alpha only. 2: colour = alpha. 3: colour = alpha - premultiplied source.
      SDL_SetTextureBlendMode(t.texture, g_alphaOnly);
      SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
      SDL_SetRenderDrawBlendMode(s.renderer, g_fillFromDstAlpha);
      SDL_SetRenderDrawColor(s.renderer, 255, 255, 255, 255);
      SDL_RenderFillRect(s.renderer, nullptr);
      SDL_SetTextureBlendMode(t.texture, g_pmSub);
      SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
      break;
    case Derived::Opaque:
      // Opaque black, then the colour copied over it with the alpha kept.
      SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
      SDL_RenderClear(s.renderer);
      SDL_SetTextureBlendMode(t.texture, g_colourOnly);
      SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
      break;
    case Derived::InvertedOpaque:
      // Opaque white, less the colour.
      SDL_SetRenderDrawColor(s.renderer, 255, 255, 255, 255);
      SDL_RenderClear(s.renderer);
      SDL_SetTextureBlendMode(t.texture, g_pmSub);
      SDL_RenderCopy(s.renderer, t.texture, nullptr, nullptr);
      break;
  }
  SDL_SetRenderTarget(s.renderer, previous);
  // Static images never change; targets are marked dirty again whenever they are drawn into.
  *dirty = false;
  return *slot;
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
    // Masked, a subtraction gathers in the mask's work target and is subtracted when composed.
    case DX_BLEND_SUB: return {MaskDrawing() ? g_pmAdd : g_pmSub, true};
    case DX_BLEND_MUL:
    case DX_BLEND_MUL_PLAIN: return {g_pmMul, true};
    default: return {g_pmAlpha, true};  // alpha, inverse and unknown modes
  }
}

// The renderer state of one image draw with the current mode, tint and opacity: the texture
// to draw (the inverted copy for the inverse mode, the alpha-1 copy without useAlpha), its
// blend and its vertex colour. False when nothing would be drawn. `opaquePart`: every texel
// the draw samples has alpha 1, so the image itself stands for its alpha-1 copy, and the
// alpha blend at full strength writes the same pixels as no blending, which costs less.
bool ChooseImageState(SharedTexture& t, int useAlpha, bool opaquePart, ImageDrawState* out) {
  auto& s = S();
  opaquePart = opaquePart || t.alwaysOpaque;
  int p = Clamp255(s.blendParam);
  int mode = s.blendMode;
  SDL_Texture* tex = t.texture;
  const BlendChoice choice = ChooseBlend(mode, useAlpha != 0);
  SDL_BlendMode bm = choice.mode;
  const bool scaleByParam = choice.scaleByParam;
  if (!scaleByParam) p = 255;
  if (scaleByParam && p == 0) return false;  // nothing to draw
  // Without useAlpha the image counts as opaque in every mode: its alpha-1 copy is drawn.
  if (mode == DX_BLEND_INVERSE) {
    tex = DerivedTexture(t, useAlpha ? Derived::Inverted : Derived::InvertedOpaque);
  } else if (!useAlpha && !opaquePart) {
    tex = DerivedTexture(t, Derived::Opaque);
  }
  if (!tex) return false;
  // An opaque source over the target at full strength: source colour and alpha 1 either way.
  if ((opaquePart || !useAlpha) && bm == g_pmAlpha && p == 255 && ImageFastPaths()) bm = SDL_BLENDMODE_NONE;
  int r = Clamp255(s.tintR), g = Clamp255(s.tintG), b = Clamp255(s.tintB);
  if (scaleByParam) {
    r = (r * p + 127) / 255;
    g = (g * p + 127) / 255;
    b = (b * p + 127) / 255;
  }
  out->texture = tex;
  out->blend = bm;
  out->colour = SDL_Color{Uint8(r), Uint8(g), Uint8(b), Uint8(p)};
  return true;
}

// Gives the texture the draw's blend, tint, opacity and sampling, the renderer the clip, and
// marks the target drawn.
void ApplyImageState(SharedTexture& t, const ImageDrawState& d, int sampling) {
  SDL_Texture* tex = d.texture;
  SDL_SetTextureBlendMode(tex, d.blend);
  SDL_SetTextureColorMod(tex, d.colour.r, d.colour.g, d.colour.b);
  SDL_SetTextureAlphaMod(tex, d.colour.a);
  if (tex != t.texture) {
    SetTextureSampling(tex, sampling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  } else if (t.sampling != sampling) {
    SetTextureSampling(tex, sampling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    t.sampling = sampling;
  }
  ApplyClip();
  MarkTargetDrawn();
}
void ApplyImageState(SharedTexture& t, const ImageDrawState& d) { ApplyImageState(t, d, g_sampling); }

// Prepares a texture for one draw with the current mode, tint and sampling.
// Returns the texture to draw (the inverted copy for the inverse mode), or nullptr.
SDL_Texture* PrepareTexture(SharedTexture& t, int useAlpha, bool opaquePart = false) {
  FlushGlyphBatch();
  ImageDrawState d;
  if (!ChooseImageState(t, useAlpha, opaquePart, &d)) return nullptr;
  ApplyImageState(t, d);
  return d.texture;
}

// Sets the renderer's draw colour and blend mode for a shape in colour `color`.
// False when nothing would be drawn.
bool PrepareShape(uint32_t color) {
  FlushGlyphBatch();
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
  ApplyClip();
  MarkTargetDrawn();
  return true;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoPngFlush(png_structp) {}

// The pixels as the bytes of a PNG file; false (out emptied) when libpng fails.
bool EncodePng(const std::vector<uint32_t>& argb, int w, int h, bool withAlpha, std::vector<uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(w) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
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
  return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h,
              bool withAlpha) {
  std::vector<uint8_t> bytes;
  if (!EncodePng(argb, w, h, withAlpha, bytes)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool CreateBackScreen(int w, int h) {
  auto& s = S();
  FlushGlyphBatch();
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return false;
  if (s.backScreen) SDL_DestroyTexture(s.backScreen);
  s.backScreen = t;
  DropWindowBackScreen();  // the new back screen starts cleared, in its texture
  SDL_SetRenderTarget(s.renderer, t);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  s.renderTarget = 0;
  ++g_drawEpoch;
  g_clip.appliedValid = false;
  return true;
}

// An encoded image that is not a PNG (or a PNG of a kind the PNG decoder leaves to it),
// through the general loader; none when that loader's library is missing, when the header
// gives no size, or when the size is past maxSide or maxPixels: the loader allocates the
// whole image before it reads a pixel, so the size is checked first.
SDL_Surface* SurfaceFromBytes(const void* bytes, size_t size, int64_t maxSide, int64_t maxPixels) {
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  ImageHeader header;
  if (!ReadImageHeader(bytes, size, &header)) return nullptr;
  if (header.width > maxSide || header.height > maxSide || header.width * header.height > maxPixels) return nullptr;
  // No game image is a GIF, and the library's GIF decoder frees memory it never allocated
  // on damaged files: a GIF is sized for its report but never decoded (see
  // docs/departures.md).
  if (header.format == ImageFormat::kGif) return nullptr;
  if (!ImageLibrary().Load()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) return nullptr;
  return ImageApi().IMG_Load_RW(rw, 1);
}

// Largest soft image we create: keeps a bad size from asking for gigabytes.
constexpr int64_t kMaxSoftPixels = int64_t{16384} * 16384;
// A side of a PNG read into a soft image: libpng's own default bound.
constexpr int kMaxSoftPngSide = 1000000;

// A PNG decoded for an image into a buffer of its own (not cleared: every pixel is written).
PngCanvas BufferCanvas(void* owner, int w, int h) {
  auto* pixels = static_cast<std::unique_ptr<uint32_t[]>*>(owner);
  pixels->reset(new (std::nothrow) uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
  return PngCanvas{pixels->get(), static_cast<size_t>(w)};
}

// A PNG decoded straight into a new ARGB8888 surface.
PngCanvas SurfaceCanvas(void* owner, int w, int h) {
  auto** surface = static_cast<SDL_Surface**>(owner);
  *surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!*surface) return PngCanvas{};
  return PngCanvas{static_cast<uint32_t*>((*surface)->pixels), static_cast<size_t>((*surface)->pitch / 4)};
}

SDL_Surface* SoftSurface(int soft) {
  SoftImage* soft_ = SoftImages().Find(soft);
  return soft_ ? soft_->surface : nullptr;
}

int AddSoftImage(SDL_Surface* surf) {
  int h = NewHandle(HandleKind::SoftImage);
  if (h < 0) {
    SDL_FreeSurface(surf);
    return -1;
  }
  SoftImages()[h] = SoftImage{surf};
  return h;
}

}  // namespace

bool DrawInit() {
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
  g_colourOnly = Compose(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                         F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_fillFromDstAlpha = Compose(F::SDL_BLENDFACTOR_DST_ALPHA, F::SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                               F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  g_sampling = 0;
  g_clip = ClipState{};
  if (!CreateBackScreen(S().screenW, S().screenH)) return false;
  ProbeWindowBackScreen();
  return true;
}

void DrawShutdown() {
  auto& s = S();
  MovieShutdown();
  TransitionShutdown();
  MaskShutdown();
  DropImageBatch();
  RetainedRegionShutdown();
  if (s.backScreen && s.renderer) SDL_DestroyTexture(s.backScreen);
  s.backScreen = nullptr;
  ForgetKitWindow();
  Cache() = PixelCache{};
  g_clip = ClipState{};
}

bool CloseImage(int handle) {
  if (!Images().Find(handle)) return false;
  FlushGlyphBatch();  // copies waiting for this image's texture or into it go first
  CloseMovie(handle);
  if (S().renderTarget == handle) {
    S().renderTarget = 0;
    if (S().renderer) SDL_SetRenderTarget(S().renderer, BackScreenTarget());
  }
  Images().erase(handle);
  ++g_drawEpoch;  // a texture's address may come back for a new one
  ReleaseHandle(handle);
  return true;
}

bool CloseSoftImage(int handle) {
  SoftImage* soft = SoftImages().Find(handle);
  if (!soft) return false;
  if (soft->surface) SDL_FreeSurface(soft->surface);
  SoftImages().erase(handle);
  ReleaseHandle(handle);
  return true;
}

// The whole current target as stored, read once per change: pixel reads between draws share
// one read-back instead of stalling the renderer each.
const PixelCache* ReadCurrentTarget() {
  FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer) return nullptr;
  SDL_Texture* t = CurrentTargetTexture();
  int tw = 0, th = 0;
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return nullptr;
  PixelCache& c = Cache();
  if (c.target == t && c.epoch == g_drawEpoch && c.w == tw && c.h == th) return &c;
  c.target = nullptr;
  c.argb.assign(static_cast<size_t>(tw) * th, 0);
  SDL_Rect all{0, 0, tw, th};
  if (SDL_RenderReadPixels(s.renderer, &all, SDL_PIXELFORMAT_ARGB8888, c.argb.data(), tw * 4) != 0) {
    return nullptr;
  }
  c.target = t;
  c.epoch = g_drawEpoch;
  c.w = tw;
  c.h = th;
  return &c;
}

bool ReadTarget(std::vector<uint32_t>* argb, int* w, int* h) {
  const PixelCache* c = ReadCurrentTarget();
  if (!c) return false;
  *argb = c->argb;
  if (w) *w = c->w;
  if (h) *h = c->h;
  return true;
}

SDL_Texture* TextureForDraw(SharedTexture& t, int useAlpha) { return PrepareTexture(t, useAlpha); }
SDL_Texture* TargetTexture() { return CurrentTargetTexture(); }
SDL_Texture* TargetAsSource() {
  if (S().renderTarget <= 0) BackScreenToTexture();
  return CurrentTargetTexture();
}
void TargetDrawn() { MarkTargetDrawn(); }
void ImageDrawn(SharedTexture& t) {
  ++g_drawEpoch;
  ++t.version;
  t.invertedDirty = t.opaqueDirty = t.invertedOpaqueDirty = true;
  t.alpha.reset();  // its pixels are no longer the ones it was made from
}
void ClipOff() { SuspendClip(); }
void ClipOn() { ApplyClip(); }
Image* ImageOf(int handle) { return FindImage(handle); }
SDL_BlendMode PremultipliedAlphaBlend() { return g_pmAlpha; }
void ApplyImageDrawState(SharedTexture& t, const ImageDrawState& d, int sampling) { ApplyImageState(t, d, sampling); }
bool DrawAreaSet() { return g_clip.on; }
bool TargetFreshlyCleared(SDL_Color* colour) {
  const LastClear& c = g_lastClear;
  if (!S().renderer || c.epoch != g_drawEpoch || c.renderTarget != S().renderTarget ||
      c.holder != SDL_GetRenderTarget(S().renderer))
    return false;
  *colour = c.colour;
  return true;
}
int ImageFromStraightSurface(SDL_Surface* surface) { return ImageFromSurface(surface); }

void SetTextureSampling(SDL_Texture* texture, SDL_ScaleMode mode) {
  SDL_ScaleMode current = SDL_ScaleModeNearest;
  if (SDL_GetTextureScaleMode(texture, &current) == 0 && current == mode) return;
  SDL_RenderFlush(S().renderer);
  SDL_SetTextureScaleMode(texture, mode);
  // Bound and unbound through the renderer, so that its record and the driver agree again
  // (the next draw binds its own texture).
  SDL_GL_BindTexture(texture, nullptr, nullptr);
  SDL_GL_UnbindTexture(texture);
}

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

void DxSetSampling(int mode) {
  // While a retained region records nothing else waits: the batch ends as a flush would end it.
  if (dxi::RetainedRegionRecording()) dxi::CloseImageBatch();
  else dxi::FlushGlyphBatch();
  dxi::g_sampling = mode != 0 ? 1 : 0;
}
int DxGetSampling() { return dxi::g_sampling; }

uint32_t DxPackColor(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(dxi::Clamp255(r)) << 16) | (uint32_t(dxi::Clamp255(g)) << 8) |
         uint32_t(dxi::Clamp255(b));
}

int DxClearDrawScreen() {
  dxi::FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer) return -1;
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  // The back screen and targets without alpha become opaque black, other targets transparent.
  dxi::SharedTexture* target = dxi::CurrentTargetShared();
  const SDL_Color colour{0, 0, 0, Uint8(target && target->hasAlpha ? 0 : 255)};
  SDL_SetRenderDrawColor(s.renderer, colour.r, colour.g, colour.b, colour.a);
  SDL_RenderClear(s.renderer);
  dxi::MarkTargetDrawn();
  if (!dxi::g_clip.on)
    dxi::g_lastClear = dxi::LastClear{SDL_GetRenderTarget(s.renderer), s.renderTarget, dxi::g_drawEpoch, colour};
  return 0;
}

namespace {

// Coordinates far outside the target are brought in to just beyond its edges, in 64 bits,
// so that sizes and differences of extreme coordinates cannot overflow. What is drawn stays
// the same: the edges moved out lie beyond the target anyway.
constexpr int64_t kShapeMargin = 64;

void TargetSize(int* w, int* h) {
  *w = S().screenW;
  *h = S().screenH;
  if (SDL_Texture* t = dxi::CurrentTargetTexture()) SDL_QueryTexture(t, nullptr, nullptr, w, h);
}

int64_t ClampCoord(int64_t v, int64_t size) { return std::clamp<int64_t>(v, -kShapeMargin, size + kShapeMargin); }

// Cuts the segment to the box [lo, hi] on both axes (Liang-Barsky); false when none is left.
bool ClipSegment(double* x1, double* y1, double* x2, double* y2, double loX, double loY, double hiX,
                 double hiY) {
  double t0 = 0, t1 = 1, dx = *x2 - *x1, dy = *y2 - *y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 - loX, hiX - *x1, *y1 - loY, hiY - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  double ox = *x1, oy = *y1;
  *x1 = ox + t0 * dx;
  *y1 = oy + t0 * dy;
  *x2 = ox + t1 * dx;
  *y2 = oy + t1 * dy;
  return true;
}

SDL_Color DrawColour() {
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(S().renderer, &r, &g, &b, &a);
  return SDL_Color{r, g, b, a};
}

SDL_Vertex Vert(double x, double y, SDL_Color c) { return SDL_Vertex{{float(x), float(y)}, c, {0, 0}}; }

// A band of the given thickness along the segment, as one quad.
void ThickSegment(double x1, double y1, double x2, double y2, double thickness, SDL_Color c) {
  double dx = x2 - x1, dy = y2 - y1;
  double len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) return;
  double nx = -dy / len * thickness / 2.0, ny = dx / len * thickness / 2.0;
  SDL_Vertex v[4] = {Vert(x1 + nx, y1 + ny, c), Vert(x2 + nx, y2 + ny, c), Vert(x2 - nx, y2 - ny, c),
                     Vert(x1 - nx, y1 - ny, c)};
  int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(S().renderer, nullptr, v, 4, idx, 6);
}

}  // namespace

int DxDrawRect(int x1, int y1, int x2, int y2, uint32_t color, int filled) {
  auto& s = S();
  if (!s.renderer) return -1;
  int tw = 0, th = 0;
  TargetSize(&tw, &th);
  int64_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (l == r || t == b) return 0;
  if (r <= 0 || b <= 0 || l >= tw || t >= th) return 0;  // wholly outside
  l = ClampCoord(l, tw);
  r = ClampCoord(r, tw);
  t = ClampCoord(t, th);
  b = ClampCoord(b, th);
  if (!dxi::PrepareShape(color)) return 0;
  const int L = int(l), R = int(r), T = int(t), B = int(b);
  if (filled) {
    SDL_Rect rect{L, T, R - L, B - T};
    SDL_RenderFillRect(s.renderer, &rect);
    return 0;
  }
  // Outline: the border pixels of the same area, each drawn once.
  int w = R - L, h = B - T;
  SDL_Rect parts[4] = {{L, T, w, 1}, {L, B - 1, w, 1}, {L, T + 1, 1, h - 2}, {R - 1, T + 1, 1, h - 2}};
  int count = h <= 1 ? 1 : (h == 2 ? 2 : (w <= 1 ? 3 : 4));
  for (int i = 0; i < count; ++i) SDL_RenderFillRect(s.renderer, &parts[i]);
  return 0;
}

int DxDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness) {
  auto& s = S();
  if (!s.renderer) return -1;
  int tw = 0, th = 0;
  TargetSize(&tw, &th);
  // The segment is cut to the target (with room for the thickness) in floating point.
  double ax = x1, ay = y1, bx = x2, by = y2;
  double pad = kShapeMargin + std::max(1, thickness);
  if (!ClipSegment(&ax, &ay, &bx, &by, -pad, -pad, tw + pad, th + pad)) return 0;
  dxi::BeforeInexactDraw();
  if (!dxi::PrepareShape(color)) return 0;
  if (thickness <= 1) {
    SDL_RenderDrawLineF(s.renderer, float(ax), float(ay), float(bx), float(by));
    return 0;
  }
  ThickSegment(ax, ay, bx, by, thickness, DrawColour());
  return 0;
}

int DxDrawPixel(int x, int y, uint32_t color) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (!dxi::PrepareShape(color)) return 0;
  SDL_RenderDrawPoint(s.renderer, x, y);
  return 0;
}

int DxDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, int filled) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (!filled) {
    DxDrawLine(x1, y1, x2, y2, color, 1);
    DxDrawLine(x2, y2, x3, y3, color, 1);
    DxDrawLine(x3, y3, x1, y1, color, 1);
    return 0;
  }
  dxi::BeforeInexactDraw();
  if (!dxi::PrepareShape(color)) return 0;
  SDL_Color c = DrawColour();
  SDL_Vertex v[3] = {Vert(x1, y1, c), Vert(x2, y2, c), Vert(x3, y3, c)};
  SDL_RenderGeometry(s.renderer, nullptr, v, 3, nullptr, 0);
  return 0;
}

int DxDrawEllipse(int cx, int cy, int rx, int ry, uint32_t color, int filled, int thickness) {
  auto& s = S();
  if (!s.renderer) return -1;
  double a = std::abs(double(rx)), b = std::abs(double(ry));
  if (a == 0 && b == 0) return 0;
  int tw = 0, th = 0;
  TargetSize(&tw, &th);
  if (cx + a < 0 || cy + b < 0 || cx - a > tw || cy - b > th) return 0;  // wholly outside
  dxi::BeforeInexactDraw();
  if (!dxi::PrepareShape(color)) return 0;
  SDL_Color c = DrawColour();
  // Enough segments for a smooth edge, bounded for huge radii (their edge is off the target).
  int n = static_cast<int>(std::clamp(std::ceil((a + b) * 1.5), 16.0, 2048.0));
  std::vector<SDL_FPoint> rim(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    double t = 2 * M_PI * i / n;
    rim[i] = SDL_FPoint{float(cx + a * std::cos(t)), float(cy + b * std::sin(t))};
  }
  if (filled) {
    std::vector<SDL_Vertex> v;
    v.reserve(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      v.push_back(Vert(cx, cy, c));
      v.push_back(Vert(rim[i].x, rim[i].y, c));
      v.push_back(Vert(rim[i + 1].x, rim[i + 1].y, c));
    }
    SDL_RenderGeometry(s.renderer, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
  } else if (thickness <= 1) {
    SDL_RenderDrawLinesF(s.renderer, rim.data(), n + 1);
  } else {
    for (int i = 0; i < n; ++i) ThickSegment(rim[i].x, rim[i].y, rim[i + 1].x, rim[i + 1].y, thickness, c);
  }
  return 0;
}

int DxSetDrawArea(int x1, int y1, int x2, int y2) {
  dxi::FlushGlyphBatch();
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  if (w > INT32_MAX || h > INT32_MAX) return -1;
  // An empty area clips everything away: a 0-sized rectangle would switch clipping off.
  dxi::g_clip.on = true;
  dxi::g_clip.rect = w == 0 || h == 0 ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{x1, y1, int(w), int(h)};
  return 0;
}

void DxResetDrawArea() {
  dxi::FlushGlyphBatch();
  dxi::g_clip.on = false;
}

namespace {
// The window's pixels as each present shows them, kept while tests ask for them
// (dxtest::KeepPresentedFrames): after the swap a window's buffer need not hold them.
struct PresentedFrame {
  bool kept = false;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
};
PresentedFrame& KeptFrame() {
  static auto* f = new PresentedFrame;
  return *f;
}

// The window as it is about to be shown, when tests keep it.
void KeepFrame() {
  PresentedFrame& f = KeptFrame();
  if (!f.kept) return;
  auto& s = S();
  f.w = f.h = 0;
  if (SDL_GetRendererOutputSize(s.renderer, &f.w, &f.h) != 0 || f.w <= 0 || f.h <= 0) {
    f.w = f.h = 0;
    return;
  }
  f.pixels.assign(static_cast<size_t>(f.w) * f.h, 0);
  if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, f.pixels.data(), f.w * 4) != 0) f.w = f.h = 0;
}
}  // namespace

int DxPresent() {
  dxi::FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer || !s.backScreen) return -1;
  SDL_Texture* current = SDL_GetRenderTarget(s.renderer);
  if (s.backScreenInWindow) {
    // The window holds the frame already.
    if (current) SDL_SetRenderTarget(s.renderer, nullptr);
    KeepFrame();
    SDL_RenderPresent(s.renderer);
    dxi::FlushWindowFrame();
    if (current) SDL_SetRenderTarget(s.renderer, current);
    return 0;
  }
  SDL_SetRenderTarget(s.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  int outW = s.screenW, outH = s.screenH;
  SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
  SDL_Rect dst = dxi::FitScreen(std::max(1, outW), std::max(1, outH));
  bool whole = dst.w % s.screenW == 0 && dst.h % s.screenH == 0;
  dxi::SetTextureSampling(s.backScreen, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(s.backScreen, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(s.backScreen, 255, 255, 255);
  SDL_SetTextureAlphaMod(s.backScreen, 255);
  SDL_RenderCopy(s.renderer, s.backScreen, nullptr, &dst);
  KeepFrame();
  SDL_RenderPresent(s.renderer);
  SDL_SetRenderTarget(s.renderer, current);
  dxi::AfterPresent();
  return 0;
}

int DxPresentImage(int image, int x1, int y1, int x2, int y2, int sampling) {
  dxi::FlushGlyphBatch();
  auto& s = S();
  dxi::Image* img = dxi::FindImage(image);
  if (!s.renderer || !s.backScreen || !img || x2 <= x1 || y2 <= y1) return -1;
  SDL_Texture* tex = img->tex->texture;
  if (tex == s.backScreen) return -1;
  // The window is drawn over: a back screen it held goes into its texture first.
  dxi::BackScreenToTexture();
  SDL_Texture* current = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, nullptr);
  // The rectangle on the kit's screen, placed where DxPresent puts that screen in the window.
  int outW = s.screenW, outH = s.screenH;
  SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
  const SDL_Rect fit = dxi::FitScreen(std::max(1, outW), std::max(1, outH));
  const auto toWindowX = [&](int x) { return fit.x + static_cast<int>(int64_t{x} * fit.w / s.screenW); };
  const auto toWindowY = [&](int y) { return fit.y + static_cast<int>(int64_t{y} * fit.h / s.screenH); };
  const SDL_Rect dst{toWindowX(x1), toWindowY(y1), toWindowX(x2) - toWindowX(x1), toWindowY(y2) - toWindowY(y1)};
  // Black around the image only: every pixel of the window is written once.
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  const SDL_Rect bars[4] = {{0, 0, outW, dst.y},
                            {0, dst.y + dst.h, outW, outH - dst.y - dst.h},
                            {0, dst.y, dst.x, dst.h},
                            {dst.x + dst.w, dst.y, outW - dst.x - dst.w, dst.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(s.renderer, &bar);
  dxi::SetTextureSampling(tex, sampling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  img->tex->sampling = sampling ? 1 : 0;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderCopy(s.renderer, tex, &img->cell, &dst);
  KeepFrame();
  SDL_RenderPresent(s.renderer);
  SDL_SetRenderTarget(s.renderer, current);
  dxi::ClipOff();
  return 0;
}

namespace dxtest {
void KeepPresentedFrames(bool on) {
  PresentedFrame& f = KeptFrame();
  f = PresentedFrame{};
  f.kept = on;
}

uint32_t PresentedPixel(int x, int y) {
  const PresentedFrame& f = KeptFrame();
  if (x < 0 || y < 0 || x >= f.w || y >= f.h) return 0;
  return f.pixels[static_cast<size_t>(y) * f.w + x] & 0xFFFFFFu;
}
}  // namespace dxtest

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
  if (dxi::LooksLikePng(bytes, size)) {
    // Decoded into one buffer, premultiplied there and uploaded from it.
    const int side = dxi::MaxTextureSide();
    std::unique_ptr<uint32_t[]> pixels;
    int w = 0, h = 0;
    const dxi::PngOutcome outcome =
        dxi::DecodePng(bytes, size, dxi::PngLimits{side, int64_t{side} * side}, dxi::BufferCanvas, &pixels, &w, &h);
    if (outcome == dxi::PngOutcome::kDecoded) return dxi::ImageFromStraightPixels(pixels.get(), w, h, w * 4);
    if (outcome != dxi::PngOutcome::kOtherLoader) return -1;
  }
  const int side = dxi::MaxTextureSide();
  SDL_Surface* surf = dxi::SurfaceFromBytes(bytes, size, side, int64_t{side} * side);
  if (!surf) return -1;
  int h = dxi::ImageFromSurface(surf);
  SDL_FreeSurface(surf);
  return h;
}

int DxLoadImageFile(const std::string& utf8Path) {
  if (!S().renderer) return -1;
  // The file's bytes, decoded as DxLoadImage decodes them (the format is told by the bytes,
  // never by the name, so that the size is known before decoding).
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) return -1;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  return DxLoadImage(bytes.data(), bytes.size());
}

int DxCreateSubImage(int x, int y, int w, int h, int image) {
  dxi::Image* parent = dxi::FindImage(image);
  if (!parent || w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
  if (int64_t{x} + w > parent->cell.w || int64_t{y} + h > parent->cell.h) return -1;
  dxi::Image sub{parent->tex, SDL_Rect{parent->cell.x + x, parent->cell.y + y, w, h}};
  int handle = dxi::NewHandle(dxi::HandleKind::Image);
  if (handle < 0) return -1;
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

// ---- The image draw pipeline ----------------------------------------------------------
//
// Every image draw ends in one of two calls: an axis-aligned rectangle goes through
// SDL_RenderCopyF / SDL_RenderCopyExF (mirroring only), anything else through DrawQuad, a
// textured quad of two triangles. Both first set the blend, tint, opacity, sampling and clip
// through PrepareTexture. Source rectangles are in texture pixels (the image's cell already
// added); destinations are in target pixels with pixel centres at .5.

namespace {

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The part `src` of the image on four corners: top-left, top-right, bottom-right and
// bottom-left of the part, drawn as the triangles (0, 1, 2) and (0, 2, 3). Mirroring swaps
// the texture coordinates. Linear sampling of a part of a larger texture would blend in the
// neighbouring cells at its border, so there the coordinates stay half a texel inside.
int DrawQuad(dxi::Image& img, const SDL_FRect& src, const SDL_FPoint corner[4], int flip, int useAlpha) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (img.tex->texture == dxi::CurrentTargetTexture()) return -1;  // a target cannot draw into itself
  dxi::BeforeInexactDraw();
  SDL_Texture* tex = dxi::PrepareTexture(*img.tex, useAlpha);
  if (!tex) return 0;
  const dxi::SharedTexture& t = *img.tex;
  Uint8 r, g, b, a;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_Color c{r, g, b, a};
  const bool whole = src.x == 0 && src.y == 0 && src.w == t.width && src.h == t.height;
  const float inset = dxi::g_sampling && !whole ? 0.5f : 0.0f;
  float u0 = (src.x + inset) / t.width, u1 = (src.x + src.w - inset) / t.width;
  float v0 = (src.y + inset) / t.height, v1 = (src.y + src.h - inset) / t.height;
  if (inset > 0 && src.w <= 1) u0 = u1 = (src.x + src.w / 2) / t.width;
  if (inset > 0 && src.h <= 1) v0 = v1 = (src.y + src.h / 2) / t.height;
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
  if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{corner[i], c, uv[i]};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(s.renderer, tex, v, 4, kIndices, 6);
  return 0;
}

SDL_FRect ToF(const SDL_Rect& r) { return SDL_FRect{float(r.x), float(r.y), float(r.w), float(r.h)}; }

// The corners of a w x h part whose point (cx, cy) lands on (x, y), scaled by (sx, sy) and
// turned by `angle` radians about that point.
void TransformCorners(double x, double y, double cx, double cy, double w, double h, double sx, double sy,
                      double angle, SDL_FPoint out[4]) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    double dx = (px[i] - cx) * sx, dy = (py[i] - cy) * sy;
    out[i] = SDL_FPoint{float(x + dx * cs - dy * sn), float(y + dx * sn + dy * cs)};
  }
}

// The cover of the part `src` (texture pixels) of a still image; mixed when not known.
dxi::AlphaCover CoverOf(dxi::Image& img, const SDL_Rect& src) {
  const dxi::AlphaMap* map = img.tex->alpha.get();
  if (!map || !dxi::ImageFastPaths()) return dxi::AlphaCover::Mixed;
  if (!SDL_RectEquals(&src, &img.cell)) return map->Cover(src);
  if (img.cellCover == dxi::AlphaCover::Unknown) img.cellCover = map->Cover(src);
  return img.cellCover;
}

// An axis-aligned draw of the part `src` into `dst`, mirrored by `flip`. A copy one to one
// onto whole pixels samples exactly the texels of `src`: one of a transparent part with
// useAlpha leaves the target as it is in every mode (no colour, no alpha to add, subtract,
// multiply or lay over), one of an opaque part may skip blending, and one of a still image
// goes into the image batch.
int DrawCell(dxi::Image& img, const SDL_Rect& src, const SDL_FRect& dst, int flip, int useAlpha) {
  auto& s = S();
  if (!s.renderer) return -1;
  const bool whole = src.x == 0 && src.y == 0 && src.w == img.tex->width && src.h == img.tex->height;
  if (dxi::g_sampling && !whole) {
    const SDL_FPoint corner[4] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    return DrawQuad(img, ToF(src), corner, flip, useAlpha);
  }
  if (img.tex->texture == dxi::CurrentTargetTexture()) return -1;  // a target cannot draw into itself
  const bool oneToOne = dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y) &&
                        dst.w == static_cast<float>(src.w) && dst.h == static_cast<float>(src.h);
  const dxi::AlphaCover cover = oneToOne ? CoverOf(img, src) : dxi::AlphaCover::Mixed;
  if (cover == dxi::AlphaCover::Transparent && useAlpha) return 0;
  // Rows land one to one on whole pixel rows: the same in the window and in the texture.
  if (dst.y != std::floor(dst.y) || dst.h != static_cast<float>(src.h)) dxi::BeforeInexactDraw();
  const bool opaquePart = cover == dxi::AlphaCover::Opaque;
  if (oneToOne && flip == SDL_FLIP_NONE && img.tex->alpha && dxi::ImageFastPaths()) {
    dxi::ImageDrawState d;
    if (!dxi::ChooseImageState(*img.tex, useAlpha, opaquePart, &d)) return 0;
    if (!dxi::ImageBatchContinues(*img.tex, d)) {
      // A retained region records the batch with its state; the state is given when drawn.
      if (!dxi::RetainedRegionRecording()) {
        dxi::FlushGlyphBatch();
        dxi::ApplyImageState(*img.tex, d);
      }
      dxi::StartImageBatch(img.tex, d);
    }
    dxi::QueueImageCopy(src, dst);
    return 0;
  }
  SDL_Texture* tex = dxi::PrepareTexture(*img.tex, useAlpha, opaquePart);
  if (!tex) return 0;
  if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(s.renderer, tex, &src, &dst);
  } else {
    SDL_RenderCopyExF(s.renderer, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  return 0;
}

// The part (sx, sy, sw, sh) of the image's cell stretched so that its left edge lands on x1
// and its right edge on x2 (likewise y1, y2): x2 < x1 or y2 < y1 mirror it. The part is first
// cut to the cell, and the destination by the same proportion, in floating point.
int DrawRegion(int image, double x1, double y1, double x2, double y2, double sx, double sy, double sw, double sh,
               int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({x1, y1, x2, y2, sx, sy, sw, sh})) return -1;
  if (sw <= 0 || sh <= 0 || x1 == x2 || y1 == y2) return 0;
  const double cx0 = std::max(0.0, sx), cy0 = std::max(0.0, sy);
  const double cx1 = std::min<double>(img->cell.w, sx + sw), cy1 = std::min<double>(img->cell.h, sy + sh);
  if (cx1 <= cx0 || cy1 <= cy0) return 0;
  const double kx = (x2 - x1) / sw, ky = (y2 - y1) / sh;
  double a = x1 + (cx0 - sx) * kx, b = x1 + (cx1 - sx) * kx;
  double c = y1 + (cy0 - sy) * ky, d = y1 + (cy1 - sy) * ky;
  int flip = SDL_FLIP_NONE;
  if (b < a) {
    std::swap(a, b);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (d < c) {
    std::swap(c, d);
    flip |= SDL_FLIP_VERTICAL;
  }
  // A destination reaching far beyond the target is cut to the target first (the rasteriser
  // works in single precision): the source follows in fractions of a pixel.
  int tw = 0, th = 0;
  TargetSize(&tw, &th);
  constexpr double kGuard = 4096;
  if (a < -kGuard || c < -kGuard || b > tw + kGuard || d > th + kGuard) {
    const double na = std::max(a, -kShapeMargin * 1.0), nb = std::min(b, tw + kShapeMargin * 1.0);
    const double nc = std::max(c, -kShapeMargin * 1.0), nd = std::min(d, th + kShapeMargin * 1.0);
    if (nb <= na || nd <= nc) return 0;
    // Source position of a destination x (or y), with mirroring.
    auto su = [&](double x) {
      double f = (x - a) / (b - a);
      return (flip & SDL_FLIP_HORIZONTAL) ? cx1 - f * (cx1 - cx0) : cx0 + f * (cx1 - cx0);
    };
    auto sv = [&](double y) {
      double f = (y - c) / (d - c);
      return (flip & SDL_FLIP_VERTICAL) ? cy1 - f * (cy1 - cy0) : cy0 + f * (cy1 - cy0);
    };
    double u0 = su(na), u1 = su(nb), v0 = sv(nc), v1 = sv(nd);
    int qflip = SDL_FLIP_NONE;
    if (u1 < u0) {
      std::swap(u0, u1);
      qflip |= SDL_FLIP_HORIZONTAL;
    }
    if (v1 < v0) {
      std::swap(v0, v1);
      qflip |= SDL_FLIP_VERTICAL;
    }
    SDL_FRect fsrc{float(img->cell.x + u0), float(img->cell.y + v0), float(u1 - u0), float(v1 - v0)};
    const SDL_FPoint corner[4] = {{float(na), float(nc)}, {float(nb), float(nc)}, {float(nb), float(nd)},
                                  {float(na), float(nd)}};
    return DrawQuad(*img, fsrc, corner, qflip, useAlpha);
  }
  // Whole source pixels: a fractional source edge is cut to the pixel it lies in.
  const int ix0 = int(std::floor(cx0)), iy0 = int(std::floor(cy0));
  const int ix1 = int(std::ceil(cx1)), iy1 = int(std::ceil(cy1));
  SDL_Rect src{img->cell.x + ix0, img->cell.y + iy0, ix1 - ix0, iy1 - iy0};
  SDL_FRect dst{float(a), float(c), float(b - a), float(d - c)};
  return DrawCell(*img, src, dst, flip, useAlpha);
}

}  // namespace

int DxDrawImage(int x, int y, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  SDL_FRect dst{float(x), float(y), float(img->cell.w), float(img->cell.h)};
  return DrawCell(*img, img->cell, dst, SDL_FLIP_NONE, useAlpha);
}

int DxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  return DrawRegion(image, x1, y1, x2, y2, 0, 0, img->cell.w, img->cell.h, useAlpha);
}

int DxDrawImageStretchedF(float x1, float y1, float x2, float y2, int image, int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  return DrawRegion(image, x1, y1, x2, y2, 0, 0, img->cell.w, img->cell.h, useAlpha);
}

int DxDrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int image, int useAlpha) {
  return DrawRegion(image, dx, dy, double(dx) + w, double(dy) + h, sx, sy, w, h, useAlpha);
}

int DxDrawImageRegionStretched(int x, int y, int sx, int sy, int w, int h, int image, int useAlpha) {
  return DrawRegion(image, x, y, double(x) + w, double(y) + h, sx, sy, w, h, useAlpha);
}

int DxDrawImageRegionScaled(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int image,
                            int useAlpha) {
  return DrawRegion(image, x1, y1, x2, y2, sx, sy, sw, sh, useAlpha);
}

int DxDrawImageRotated(double cx, double cy, double zoomX, double zoomY, double angleRad, int image,
                       int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({cx, cy, zoomX, zoomY, angleRad})) return -1;
  if (zoomX == 0 || zoomY == 0) return 0;
  const double w = img->cell.w, h = img->cell.h;
  if (angleRad == 0) {
    return DrawRegion(image, cx - w * zoomX / 2, cy - h * zoomY / 2, cx + w * zoomX / 2, cy + h * zoomY / 2, 0, 0,
                      w, h, useAlpha);
  }
  SDL_FPoint corner[4];
  TransformCorners(cx, cy, w / 2, h / 2, w, h, zoomX, zoomY, angleRad, corner);
  return DrawQuad(*img, ToF(img->cell), corner, SDL_FLIP_NONE, useAlpha);
}

int DxDrawImageRotatedAt(float x, float y, double scale, double angleRad, int image, int useAlpha, int flipX) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({x, y, scale, angleRad})) return -1;
  if (scale == 0) return 0;
  const double w = img->cell.w, h = img->cell.h;
  SDL_FPoint corner[4];
  TransformCorners(x, y, w / 2, h / 2, w, h, scale, scale, angleRad, corner);
  return DrawQuad(*img, ToF(img->cell), corner, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, useAlpha);
}

int DxDrawImageTransformedF(float x, float y, float cx, float cy, float sx, float sy, float angleRad, int image,
                            int useAlpha, int flipX, int flipY) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({x, y, cx, cy, sx, sy, angleRad})) return -1;
  if (sx == 0 || sy == 0) return 0;
  SDL_FPoint corner[4];
  TransformCorners(x, y, cx, cy, img->cell.w, img->cell.h, sx, sy, angleRad, corner);
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  return DrawQuad(*img, ToF(img->cell), corner, flip, useAlpha);
}

int DxDrawImageFloat(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int image,
                     int useAlpha) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({x1, y1, x2, y2, x3, y3, x4, y4})) return -1;
  const SDL_FPoint corner[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  return DrawQuad(*img, ToF(img->cell), corner, SDL_FLIP_NONE, useAlpha);
}

// Tiles: the cell repeated at `scale` over the rectangle, the grid shifted by (tx, ty) source
// pixels, each tile (or the part of it inside the rectangle) one region draw. The rectangle
// is first cut to the target, so the tile count is bounded by the target's size.
int DxDrawImageTiled(int x1, int y1, int x2, int y2, int tx, int ty, int image, int useAlpha, double scale,
                     double angleRad) {
  dxi::Image* img = dxi::FindImage(image);
  if (!img) return -1;
  if (!Finite({scale, angleRad}) || angleRad != 0) return -1;
  const double cw = img->cell.w, ch = img->cell.h;
  if (scale <= 0 || cw <= 0 || ch <= 0) return 0;
  int tw = 0, th = 0;
  TargetSize(&tw, &th);
  double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const double tileW = cw * scale, tileH = ch * scale;
  // A tile starts (tx, ty) source pixels right of and below the corner (folded into one tile).
  const double shiftX = std::fmod(std::fmod(double(tx), cw) + cw, cw) * scale;
  const double shiftY = std::fmod(std::fmod(double(ty), ch) + ch, ch) * scale;
  const double gx = l + shiftX, gy = t + shiftY;
  const double vl = std::max(l, 0.0), vr = std::min(r, double(tw));
  const double vt = std::max(t, 0.0), vb = std::min(b, double(th));
  if (vr <= vl || vb <= vt) return 0;
  const int64_t i0 = int64_t(std::floor((vl - gx) / tileW)), i1 = int64_t(std::ceil((vr - gx) / tileW));
  const int64_t j0 = int64_t(std::floor((vt - gy) / tileH)), j1 = int64_t(std::ceil((vb - gy) / tileH));
  for (int64_t j = j0; j < j1; ++j) {
    const double ty0 = gy + j * tileH;
    const double a = std::max(ty0, t), c = std::min(ty0 + tileH, b);
    if (c <= a) continue;
    for (int64_t i = i0; i < i1; ++i) {
      const double tx0 = gx + i * tileW;
      const double d = std::max(tx0, l), e = std::min(tx0 + tileW, r);
      if (e <= d) continue;
      DrawRegion(image, d, a, e, c, (d - tx0) / scale, (a - ty0) / scale, (e - d) / scale, (c - a) / scale, useAlpha);
    }
  }
  return 0;
}

int DxMakeScreen(int w, int h, int useAlpha) {
  auto& s = S();
  if (!s.renderer || w <= 0 || h <= 0 || w > dxi::MaxTextureSide() || h > dxi::MaxTextureSide()) return -1;
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return -1;
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, t);
  dxi::SuspendClip();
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
  if (handle < 0) return -1;
  dxi::Images()[handle] = dxi::Image{shared, SDL_Rect{0, 0, w, h}};
  ++dxi::g_drawEpoch;
  return handle;
}

int DxCreateRenderTarget(int w, int h, int useAlpha) { return DxMakeScreen(w, h, useAlpha); }

int DxDeleteImage(int image) { return dxi::CloseImage(image) ? 0 : -1; }

int DxSetRenderTarget(int image) {
  dxi::FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer) return -1;
  if (image <= 0) {
    s.renderTarget = 0;
    SDL_SetRenderTarget(s.renderer, dxi::BackScreenTarget());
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
  dxi::FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer) return -1;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  if (w <= 0 || h <= 0 || w > dxi::MaxTextureSide() || h > dxi::MaxTextureSide()) return -1;
  SDL_Texture* source = dxi::TargetAsSource();
  int targetBefore = s.renderTarget;
  int handle = DxMakeScreen(static_cast<int>(w), static_cast<int>(h), 1);
  if (handle < 0) return -1;
  dxi::Image* img = dxi::FindImage(handle);
  SDL_SetRenderTarget(s.renderer, img->tex->texture);
  dxi::SuspendClip();
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  dxi::SetTextureSampling(source, SDL_ScaleModeNearest);
  if (dxi::SharedTexture* shared = dxi::CurrentTargetShared()) shared->sampling = 0;
  SDL_Rect src{x1, y1, static_cast<int>(w), static_cast<int>(h)};
  SDL_Rect dst{0, 0, static_cast<int>(w), static_cast<int>(h)};
  SDL_RenderCopy(s.renderer, source, &src, &dst);
  DxSetRenderTarget(targetBefore);
  return handle;
}

uint32_t DxGetPixel(int x, int y) {
  const dxi::PixelCache* c = dxi::ReadCurrentTarget();
  if (!c || x < 0 || y < 0 || x >= c->w || y >= c->h) return 0;
  return dxi::Unpremultiply(c->argb[static_cast<size_t>(y) * c->w + x]);
}

uint32_t DxGetScreenPixel(int screen, int x, int y) {
  dxi::FlushGlyphBatch();
  auto& s = S();
  if (!s.renderer) return 0;
  SDL_Texture* t = s.backScreen;
  SDL_Texture* holder = dxi::BackScreenTarget();  // the renderer target to read it from
  if (screen > 0) {
    dxi::Image* img = dxi::FindImage(screen);
    if (!img || !img->tex->isTarget) return 0;
    holder = t = img->tex->texture;
  }
  int tw = 0, th = 0;
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return 0;
  if (x < 0 || y < 0 || x >= tw || y >= th) return 0;
  // A read of the whole target that is still good answers without asking the renderer.
  const dxi::PixelCache& c = dxi::Cache();
  if (c.target == t && c.epoch == dxi::g_drawEpoch && c.w == tw && c.h == th)
    return dxi::Unpremultiply(c.argb[static_cast<size_t>(y) * tw + x]);
  SDL_Texture* selected = SDL_GetRenderTarget(s.renderer);
  if (selected != holder && SDL_SetRenderTarget(s.renderer, holder) != 0) return 0;
  uint32_t pixel = 0;
  SDL_Rect one{x, y, 1, 1};
  const bool read = SDL_RenderReadPixels(s.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) == 0;
  if (selected != holder) {
    SDL_SetRenderTarget(s.renderer, selected);
    dxi::g_clip.appliedValid = false;  // switching targets resets the renderer's clip
  }
  return read ? dxi::Unpremultiply(pixel) : 0;
}

void DxUnpackColor(uint32_t color, int* r, int* g, int* b) {
  if (r) *r = static_cast<int>((color >> 16) & 0xFF);
  if (g) *g = static_cast<int>((color >> 8) & 0xFF);
  if (b) *b = static_cast<int>(color & 0xFF);
}

int DxReadDrawScreenRect(int x, int y, int w, int h, std::vector<uint32_t>* argb) {
  if (!argb || w <= 0 || h <= 0 || int64_t{w} * h > int64_t{1} << 28) return -1;
  const dxi::PixelCache* c = dxi::ReadCurrentTarget();
  if (!c) return -1;
  argb->assign(static_cast<size_t>(w) * h, 0);
  // The part inside the target, in 64 bits (x + w may pass the int range).
  int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  int64_t x1 = std::min<int64_t>(c->w, int64_t{x} + w), y1 = std::min<int64_t>(c->h, int64_t{y} + h);
  for (int64_t row = y0; row < y1; ++row) {
    for (int64_t col = x0; col < x1; ++col) {
      (*argb)[static_cast<size_t>((row - y) * w + (col - x))] =
          dxi::Unpremultiply(c->argb[static_cast<size_t>(row * c->w + col)]);
    }
  }
  return 0;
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
  if (dxi::LooksLikePng(bytes, size)) {
    SDL_Surface* argb = nullptr;
    const dxi::PngOutcome outcome = dxi::DecodePng(
        bytes, size, dxi::PngLimits{dxi::kMaxSoftPngSide, dxi::kMaxSoftPixels}, dxi::SurfaceCanvas, &argb, nullptr, nullptr);
    if (outcome == dxi::PngOutcome::kDecoded) return dxi::AddSoftImage(argb);
    if (argb) SDL_FreeSurface(argb);
    if (outcome != dxi::PngOutcome::kOtherLoader) return -1;
  }
  SDL_Surface* surf = dxi::SurfaceFromBytes(bytes, size, dxi::kMaxSoftPngSide, dxi::kMaxSoftPixels);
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

namespace {

// The soft image's pixels, row after row; false for no soft image.
bool SoftImagePixels(int soft, std::vector<uint32_t>& pixels, int& w, int& h) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf) return false;
  w = surf->w;
  h = surf->h;
  pixels.resize(static_cast<size_t>(surf->w) * surf->h);
  for (int y = 0; y < surf->h; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * surf->w], static_cast<const uint8_t*>(surf->pixels) + y * surf->pitch,
                static_cast<size_t>(surf->w) * 4);
  }
  return true;
}

}  // namespace

int DxSaveSoftImagePng(const std::string& utf8Path, int soft) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!SoftImagePixels(soft, pixels, w, h)) return -1;
  return dxi::WritePng(utf8Path, pixels, w, h, true) ? 0 : -1;
}

int DxEncodeSoftImagePng(int soft, std::vector<uint8_t>* out) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!out || !SoftImagePixels(soft, pixels, w, h)) return -1;
  return dxi::EncodePng(pixels, w, h, true, *out) ? 0 : -1;
}

int DxCreateScreenSoftImage() { return DxCreateSoftImage(S().screenW, S().screenH); }

int DxCaptureScreenToSoftImage(int soft) {
  SDL_Surface* surf = dxi::SoftSurface(soft);
  if (!surf) return -1;
  const dxi::PixelCache* c = dxi::ReadCurrentTarget();
  if (!c) return -1;
  const int w = std::min(surf->w, c->w), h = std::min(surf->h, c->h);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch);
    const uint32_t* from = &c->argb[static_cast<size_t>(y) * c->w];
    for (int x = 0; x < w; ++x) row[x] = dxi::Unpremultiply(from[x]);
  }
  return 0;
}

int DxDeleteSoftImage(int soft) { return dxi::CloseSoftImage(soft) ? 0 : -1; }

int DxGetMaxImageSize() { return dxi::MaxTextureSide(); }
