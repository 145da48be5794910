// Screen copies and the rule transition.
//
// DxCopyScreenToImage copies the current target into an off-screen target image.
//
// DxDrawImageThroughPattern draws an image (the old screen) over the current target only
// where a rule image is brighter than a border; the rule is stretched to the image's size.
// Brightness is (299 R + 587 G + 114 B) / 1000 of the rule's pixels as drawn on black. The
// rule is read back once per rule image; each frame the brightness is thresholded on the
// CPU into an alpha plane (255 where brightness > border, else 0). The image is copied into
// a work target, its colour and alpha are multiplied by the plane in one custom blend
// (colour: 0 x src + plane alpha x dst; alpha: plane alpha), and the work target is drawn
// over the current target with the premultiplied alpha blend at the current blend
// parameter. The edge is hard: a pixel is either the old screen's or left as it is.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace {

struct TransitionWork {
  SDL_Texture* scratch = nullptr;  // work target, image size
  SDL_Texture* plane = nullptr;    // alpha plane, streaming
  int w = 0, h = 0;
  std::vector<uint32_t> alpha;
  // The rule image last read back, its texture and the brightness at the work size.
  int rule = 0;
  SDL_Texture* ruleTexture = nullptr;
  std::vector<uint8_t> brightness;
  int planeBorder = -1;  // the border the plane was last built for
};

TransitionWork& W() {
  static auto* work = new TransitionWork;
  return *work;
}

bool EnsureWork(SDL_Renderer* r, int w, int h) {
  TransitionWork& t = W();
  if (t.scratch && t.w == w && t.h == h) return true;
  if (t.scratch) SDL_DestroyTexture(t.scratch);
  if (t.plane) SDL_DestroyTexture(t.plane);
  t = TransitionWork{};
  t.scratch = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  t.plane = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!t.scratch || !t.plane) return false;
  t.w = w;
  t.h = h;
  t.alpha.assign(static_cast<size_t>(w) * h, 0);
  SDL_SetTextureBlendMode(t.plane,
                          SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                     SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD));
  return true;
}

// The rule's brightness at the work size, read back through the work target.
bool ReadRule(SDL_Renderer* r, int rule, dxi::Image& img) {
  TransitionWork& t = W();
  if (t.rule == rule && t.ruleTexture == img.tex->texture && !t.brightness.empty()) return true;
  SDL_SetRenderTarget(r, t.scratch);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_Texture* tex = img.tex->texture;
  SDL_SetTextureBlendMode(tex, dxi::PremultipliedAlphaBlend());
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  dxi::SetTextureSampling(tex, SDL_ScaleModeNearest);
  img.tex->sampling = -1;
  SDL_RenderCopy(r, tex, &img.cell, nullptr);
  std::vector<uint32_t> argb(static_cast<size_t>(t.w) * t.h);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), t.w * 4) != 0) return false;
  t.brightness.resize(argb.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t p = argb[i];
    t.brightness[i] =
        static_cast<uint8_t>((((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000);
  }
  t.rule = rule;
  t.ruleTexture = img.tex->texture;
  t.planeBorder = -1;
  return true;
}

}  // namespace

namespace dxi {
void TransitionShutdown() {
  // The renderer destroys the textures with itself.
  W() = TransitionWork{};
}
}  // namespace dxi

int DxCopyScreenToImage(int image) {
  dxi::FlushGlyphBatch();
  auto& s = dxi::S();
  dxi::Image* img = dxi::ImageOf(image);
  if (!s.renderer || !img || !img->tex->isTarget) return -1;
  SDL_Texture* source = dxi::TargetAsSource();
  if (!source || source == img->tex->texture) return -1;
  int sw = 0, sh = 0;
  SDL_QueryTexture(source, nullptr, nullptr, &sw, &sh);
  const int w = std::min(sw, img->cell.w), h = std::min(sh, img->cell.h);
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, img->tex->texture);
  dxi::ClipOff();
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  const SDL_Rect from{0, 0, w, h};
  const SDL_Rect to{img->cell.x, img->cell.y, w, h};
  SDL_RenderCopy(s.renderer, source, &from, &to);
  SDL_SetRenderTarget(s.renderer, previous);
  dxi::ImageDrawn(*img->tex);
  return 0;
}

int DxDrawImageThroughPattern(int image, int rule, int border) {
  dxi::FlushGlyphBatch();
  auto& s = dxi::S();
  dxi::Image* img = dxi::ImageOf(image);
  dxi::Image* ruleImg = dxi::ImageOf(rule);
  if (!s.renderer || !img || !ruleImg) return -1;
  SDL_Texture* target = dxi::TargetTexture();
  if (target == img->tex->texture) return -1;
  const int p = std::clamp(s.blendParam, 0, 255);
  if (p == 0) return 0;
  const int w = img->cell.w, h = img->cell.h;
  SDL_Renderer* r = s.renderer;
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  if (!EnsureWork(r, w, h) || !ReadRule(r, rule, *ruleImg)) {
    SDL_SetRenderTarget(r, previous);
    return -1;
  }
  TransitionWork& t = W();
  if (t.planeBorder != border) {
    for (size_t i = 0; i < t.alpha.size(); ++i) t.alpha[i] = t.brightness[i] > border ? 0xFFFFFFFFu : 0u;
    SDL_UpdateTexture(t.plane, nullptr, t.alpha.data(), w * 4);
    t.planeBorder = border;
  }
  // The old screen, cut by the plane.
  SDL_SetRenderTarget(r, t.scratch);
  dxi::ClipOff();
  SDL_Texture* tex = img->tex->texture;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderCopy(r, tex, &img->cell, nullptr);
  SDL_RenderCopy(r, t.plane, nullptr, nullptr);
  // Over the target, at the blend parameter.
  SDL_SetRenderTarget(r, previous);
  dxi::ClipOn();
  SDL_SetTextureBlendMode(t.scratch, dxi::PremultipliedAlphaBlend());
  SDL_SetTextureColorMod(t.scratch, static_cast<Uint8>(p), static_cast<Uint8>(p), static_cast<Uint8>(p));
  SDL_SetTextureAlphaMod(t.scratch, static_cast<Uint8>(p));
  const SDL_Rect to{0, 0, w, h};
  SDL_RenderCopy(r, t.scratch, nullptr, &to);
  dxi::TargetDrawn();
  return 0;
}
