// Image filters: the target's pixels are read back, changed on the CPU and drawn back
// in place of the old ones. Colour filters work on straight colour and keep alpha; the
// blur works on premultiplied colour so transparent pixels lend no colour to their
// neighbours.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_image_target.h"

namespace {

struct Rgba {
  double r, g, b, a;
};

// Rounds to the nearest whole number and holds it to a byte, so 255.6 gives 255 and -3 gives 0.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t Pack(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// HSB: hue in degrees shifted (mode 0) or set (mode 1); saturation and brightness scaled by
// (100 + percent) / 100 and held to 0..1.
void FilterHsb(std::vector<uint32_t>& px, int hueMode, int hue, int saturation, int brightness) {
  // A percent of -100 or below gives a scale of 0, which turns every pixel grey (saturation) or
  // black (brightness); +50 gives 1.5.
  const double sScale = std::max(0.0, (100.0 + saturation) / 100.0);
  const double vScale = std::max(0.0, (100.0 + brightness) / 100.0);
  for (uint32_t& p : px) {
    const double r = ((p >> 16) & 255) / 255.0, g = ((p >> 8) & 255) / 255.0, b = (p & 255) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
    double h = 0;
    if (delta > 0) {
      // The fmod can come out negative: r=1, g=0, b=0.5 gives (0-0.5)/1 = -0.5, so h = -30, which
      // is wrapped to 330 further down.
      if (mx == r) h = 60.0 * std::fmod((g - b) / delta, 6.0);
      else if (mx == g) h = 60.0 * ((b - r) / delta + 2.0);
      else h = 60.0 * ((r - g) / delta + 4.0);
    }
    double s = mx > 0 ? delta / mx : 0, v = mx;
    h = hueMode == 0 ? h + hue : hue;
    // In mode 1 the given hue replaces the old one, and it is wrapped just the same, so 400
    // becomes 40 and -30 becomes 330.
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360.0;
    s = std::clamp(s * sScale, 0.0, 1.0);
    v = std::clamp(v * vScale, 0.0, 1.0);
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
    double r1 = 0, g1 = 0, b1 = 0;
    // h is in 0..360 here, so h/60 names one of six 60-degree sectors. The % 6 sends a 6 back to
    // sector 0; this happens when a tiny negative h plus 360 rounds to exactly 360.
    switch (static_cast<int>(h / 60.0) % 6) {
      case 0: r1 = c, g1 = x; break;
      case 1: r1 = x, g1 = c; break;
      case 2: g1 = c, b1 = x; break;
      case 3: g1 = x, b1 = c; break;
      case 4: r1 = x, b1 = c; break;
      default: r1 = c, b1 = x; break;
    }
    // Alpha (the top byte) passes through unchanged. Only the three colour bytes are rebuilt from
    // the new hue, saturation and brightness.
    p = Pack(p >> 24, ToByte((r1 + m) * 255), ToByte((g1 + m) * 255), ToByte((b1 + m) * 255));
  }
}

void FilterInvert(std::vector<uint32_t>& px) {
  // Only the colour bytes are flipped and alpha is kept: 0x80102030 becomes 0x80EFDFCF.
  for (uint32_t& p : px) p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
}

// Levels: t = (v - inMin) / (inMax - inMin) held to 0..1 (a step at inMin when the range is
// empty), raised to 100 / gamma, then spread over outMin..outMax.
void FilterLevel(std::vector<uint32_t>& px, int inMin, int inMax, int gamma, int outMin, int outMax) {
  uint8_t table[256];
  // A gamma of 0 or below counts as 100 (exponent 1). A gamma of 200 gives exponent 0.5, which
  // lifts the mid-tones.
  const double exponent = gamma > 0 ? 100.0 / gamma : 1.0;
  for (int v = 0; v < 256; ++v) {
    // Example with inMin 0, inMax 255, gamma 200 and output 0..255: v=64 gives t=0.251, its square
    // root 0.501, and so 128.
    double t = inMax > inMin ? std::clamp(static_cast<double>(v - inMin) / (inMax - inMin), 0.0, 1.0)
                             : (v >= inMin ? 1.0 : 0.0);
    t = std::pow(t, exponent);
    table[v] = ToByte(outMin + t * (outMax - outMin));
  }
  for (uint32_t& p : px)
    p = Pack(p >> 24, table[(p >> 16) & 255], table[(p >> 8) & 255], table[p & 255]);
}

// Gaussian blur with sigma = strength / 100 pixels over a radius of min(ceil(3 sigma), width),
// horizontally then vertically, edges repeated.
void FilterGauss(std::vector<uint32_t>& px, int w, int h, int width, int strength) {
  // Strength 150 gives sigma 1.5 and a radius of min(width, ceil(4.5)) = min(width, 5).
  const double sigma = strength / 100.0;
  if (sigma <= 0 || width <= 0) return;
  const int radius = std::min(width, static_cast<int>(std::ceil(3 * sigma)));
  if (radius < 1) return;
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  // The weights are normalised to sum to 1, so an area of one flat colour comes out unchanged.
  for (double& k : kernel) k /= sum;
  // Both buffers hold premultiplied colour, with alpha scaled to 0..255. `a` is the source and
  // also receives the final result.
  std::vector<Rgba> a(px.size()), b(px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    const double alpha = (px[i] >> 24) / 255.0;
    a[i] = {((px[i] >> 16) & 255) * alpha, ((px[i] >> 8) & 255) * alpha, (px[i] & 255) * alpha, alpha * 255};
  }
  // Each pass reads only `in` and writes only `out`. Taps past an edge are clamped to the nearest
  // edge pixel, so the edge pixel is repeated.
  auto pass = [&](const std::vector<Rgba>& in, std::vector<Rgba>& out, bool across) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgba acc{0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
          const int sx = across ? std::clamp(x + i, 0, w - 1) : x;
          const int sy = across ? y : std::clamp(y + i, 0, h - 1);
          const Rgba& s = in[static_cast<size_t>(sy) * w + sx];
          const double k = kernel[i + radius];
          acc.r += s.r * k, acc.g += s.g * k, acc.b += s.b * k, acc.a += s.a * k;
        }
        out[static_cast<size_t>(y) * w + x] = acc;
      }
  };
  pass(a, b, true);
  // The horizontal pass writes a into b, and the vertical pass writes b back into a. The blurred
  // picture therefore ends up in `a`.
  pass(b, a, false);
  for (size_t i = 0; i < px.size(); ++i) {
    const Rgba& s = a[i];
    const double alpha = s.a / 255.0;
    // Colour is divided by alpha to return to straight colour. A pixel whose blurred alpha is 0
    // becomes 0 in every byte.
    px[i] = alpha > 0 ? Pack(ToByte(s.a), ToByte(s.r / alpha), ToByte(s.g / alpha), ToByte(s.b / alpha)) : 0;
  }
}

// Down-scale by d: each d x d block becomes one pixel (premultiplied mean) at the top left;
// everything outside the reduced picture becomes transparent.
void FilterDownscale(std::vector<uint32_t>& px, int w, int h, int d) {
  if (d < 2) return;
  // With w=10, h=7 and d=3 the result is 3 x 2 pixels, built from the top-left 9 x 6 block of the
  // picture. The leftover column and row add nothing.
  const int rw = w / d, rh = h / d;
  std::vector<uint32_t> out(px.size(), 0);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) {
          const uint32_t p = px[static_cast<size_t>(y * d + j) * w + (x * d + i)];
          const double pa = (p >> 24) / 255.0;
          // Colour is summed weighted by each pixel's alpha, and alpha itself is summed as a
          // fraction, so transparent pixels lend no colour to the block.
          r += ((p >> 16) & 255) * pa, g += ((p >> 8) & 255) * pa, b += (p & 255) * pa, a += pa;
        }
      const double n = static_cast<double>(d) * d;
      // Alpha is the mean over all d*d pixels. Colour is the alpha-weighted mean, which comes back
      // as straight colour.
      out[static_cast<size_t>(y) * w + x] =
          a > 0 ? Pack(ToByte(a * 255 / n), ToByte(r / a), ToByte(g / a), ToByte(b / a)) : 0;
    }
  px.swap(out);
}

}  // namespace

int DxApplySoftImageFilter(int soft, int filter, int p1, int p2, int p3, int p4, int p5) {
  // Soft images are the only ones that accept the down-scale. The filter code is checked before
  // the handle is looked up.
  if (filter != DX_FILTER_GAUSS && filter != DX_FILTER_HSB && filter != DX_FILTER_INVERT &&
      filter != DX_FILTER_LEVEL && filter != DX_FILTER_DOWNSCALE)
    return -1;
  dxi::SoftImage* image = dxi::SoftImages().Find(soft);
  if (!image || !image->surface) return -1;
  SDL_Surface* s = image->surface;
  const int w = s->w, h = s->h;
  if (w <= 0 || h <= 0) return -1;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  // Rows are copied one by one using the surface's pitch, because a row may take more bytes than
  // w*4.
  for (int y = 0; y < h; ++y)
    std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch), w,
                px.data() + static_cast<size_t>(y) * w);
  switch (filter) {
    case DX_FILTER_GAUSS: FilterGauss(px, w, h, p1, p2); break;
    case DX_FILTER_HSB: FilterHsb(px, p1, p2, p3, p4); break;
    case DX_FILTER_INVERT: FilterInvert(px); break;
    case DX_FILTER_DOWNSCALE: FilterDownscale(px, w, h, p1); break;
    // Only DX_FILTER_LEVEL can reach this branch, because the check above has already turned away
    // every other code.
    default: FilterLevel(px, p1, p2, p3, p4, p5); break;
  }
  for (int y = 0; y < h; ++y)
    std::copy_n(px.data() + static_cast<size_t>(y) * w, w,
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch));
  return 0;
}

int DxApplyImageFilter(int image, int filter, int p1, int p2, int p3, int p4, int p5) {
  if (filter != DX_FILTER_GAUSS && filter != DX_FILTER_HSB && filter != DX_FILTER_INVERT &&
      filter != DX_FILTER_LEVEL)
    return -1;
  if (image <= 0) return -1;
  const int previous = DxGetRenderTarget();
  // A handle that is not a target fails to become the current target. The earlier target is put
  // back on this path and on every later exit.
  if (DxSetRenderTarget(image) != 0 || DxGetRenderTarget() != image) {
    DxSetRenderTarget(previous);
    return -1;
  }
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // The target's pixels are read into px, row by row and w wide.
  if (DxReadDrawScreen(&px, &w, &h) != 0 || w <= 0 || h <= 0) {
    DxSetRenderTarget(previous);
    return -1;
  }
  switch (filter) {
    case DX_FILTER_GAUSS: FilterGauss(px, w, h, p1, p2); break;
    case DX_FILTER_HSB: FilterHsb(px, p1, p2, p3, p4); break;
    case DX_FILTER_INVERT: FilterInvert(px); break;
    default: FilterLevel(px, p1, p2, p3, p4, p5); break;
  }
  // The filtered pixels are made into a new image, which is then drawn over the cleared target.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  int result = -1;
  if (surface) {
    for (int y = 0; y < h; ++y)
      std::copy_n(px.data() + static_cast<size_t>(y) * w, w,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch));
    const int changed = dxi::ImageFromStraightSurface(surface);
    SDL_FreeSurface(surface);
    if (changed > 0) {
      DxClearDrawScreen();
      // The tint is set to white so that the copy's colours reach the target unchanged.
      DxSetBlendMode(0, 255);
      DxSetDrawTint(255, 255, 255);
      DxDrawImage(0, 0, changed, 1);
      // The temporary image is needed only for this one draw.
      DxCloseHandle(changed);
      result = 0;
    }
  }
  // The earlier target is restored, but blend mode and tint stay as set above.
  DxSetRenderTarget(previous);
  return result;
}

// The still texture is swapped for a target's onto which it was drawn, so every handle of it
// (its cells too) shows the target from now on.
int DxMakeImageTarget(int image) {
  dxi::Image* img = dxi::Images().Find(image);
  if (!img || !img->tex) return -1;
  if (img->tex->isTarget) return 0;
  if (DxIsMovie(image)) return -1;
  const SDL_Rect whole{0, 0, img->tex->width, img->tex->height};
  if (!SDL_RectEquals(&img->cell, &whole)) return -1;
  const int copy = DxMakeScreen(whole.w, whole.h, 1);
  if (copy <= 0) return -1;
  auto& s = dxi::S();
  // The caller's blend mode and tint are saved, because the copy below is drawn with blending off
  // and a white tint. Both are put back once the copy is done.
  const int mode = s.blendMode, param = s.blendParam, r = s.tintR, g = s.tintG, b = s.tintB;
  const int previous = DxGetRenderTarget();
  DxSetRenderTarget(copy);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxSetDrawTint(255, 255, 255);
  const bool drawn = DxDrawImage(0, 0, image, 1) == 0;
  DxSetRenderTarget(previous);
  DxSetBlendMode(mode, param);
  DxSetDrawTint(r, g, b);
  // Both entries are looked up again: making the new screen may have grown the store's array, so
  // `img` taken before it may no longer point into it.
  dxi::Image* made = dxi::Images().Find(copy);
  img = dxi::Images().Find(image);
  if (!drawn || !made || !img) {
    DxCloseHandle(copy);
    return -1;
  }
  dxi::FlushGlyphBatch();  // no batched copy may still name the swapped textures
  dxi::SharedTexture& still = *img->tex;
  dxi::SharedTexture& target = *made->tex;
  // Both handles share these SharedTexture objects. Swapping their contents gives every cell of
  // `image` the target texture, and leaves the copy handle holding the still one.
  std::swap(still.texture, target.texture);
  std::swap(still.isTarget, target.isTarget);
  std::swap(still.hasAlpha, target.hasAlpha);
  std::swap(still.alpha, target.alpha);
  std::swap(still.sampling, target.sampling);
  // The inverted and opaque copies were made from the old textures, so they are marked to be made
  // again. Each version bump shows that the pixels changed.
  for (dxi::SharedTexture* t : {&still, &target}) {
    t->invertedDirty = t->opaqueDirty = t->invertedOpaqueDirty = true;
    ++t->version;
  }
  // The image's texture is now a target whose alpha is not mapped, so the part it shows has to be
  // measured again on the next draw that asks.
  img->cellCover = dxi::AlphaCover::Unknown;
  DxCloseHandle(copy);  // with the still texture
  return 0;
}

