// The mask layer. The mask is a render target of the game screen's size holding opaque
// white (1: blocks masked drawing) or transparent black (0: lets it through), so that its
// colour and its alpha both carry the value. Stamps threshold the image's
// brightness ((299 R + 587 G + 114 B) / 1000 of its pixels drawn on black, 128 or more is
// 1) once per image into a black-and-white copy, and draw that copy into the mask with a
// custom blend: mode 0 multiplies (the image's 0 pixels clear the mask), mode 1 adds (its
// 1 pixels set it).
//
// Enabling the mask moves drawing into a work target cleared to transparent black; the
// draws land there with their own blends. Disabling it multiplies the work target's colour
// and alpha by the inverted mask and composes it into the real target with the blend mode
// current at that moment (alpha: premultiplied over; additive; subtractive), so a masked
// picture shows only where the mask is 0. Only draws belong between enabling and disabling.
#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace {

struct MaskState {
  SDL_Texture* mask = nullptr;
  SDL_Texture* work = nullptr;
  SDL_Texture* realTarget = nullptr;
  bool active = false;
  bool enabled = false;
  struct Stamp {
    SDL_Texture* source = nullptr;
    SDL_Texture* bw = nullptr;
  };
  std::unordered_map<int, Stamp> stamps;  // image handle -> thresholded copy
};

MaskState& M() {
  static auto* m = new MaskState;
  return *m;
}

SDL_BlendMode Blend(SDL_BlendFactor sc, SDL_BlendFactor dc, SDL_BlendOperation op, SDL_BlendFactor sa,
                    SDL_BlendFactor da, SDL_BlendOperation aop) {
  return SDL_ComposeCustomBlendMode(sc, dc, op, sa, da, aop);
}

SDL_Texture* Thresholded(SDL_Renderer* r, int image, dxi::Image& img) {
  MaskState& m = M();
  auto it = m.stamps.find(image);
  if (it != m.stamps.end() && it->second.source == img.tex->texture) return it->second.bw;
  if (it != m.stamps.end() && it->second.bw) SDL_DestroyTexture(it->second.bw);
  const int w = img.cell.w, h = img.cell.h;
  SDL_Texture* read = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_Texture* bw = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!read || !bw) {
    if (read) SDL_DestroyTexture(read);
    if (bw) SDL_DestroyTexture(bw);
    return nullptr;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, read);
  dxi::ClipOff();
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_SetTextureBlendMode(img.tex->texture, dxi::PremultipliedAlphaBlend());
  SDL_SetTextureColorMod(img.tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(img.tex->texture, 255);
  SDL_RenderCopy(r, img.tex->texture, &img.cell, nullptr);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
  SDL_SetRenderTarget(r, previous);
  SDL_DestroyTexture(read);
  for (uint32_t& p : px) {
    const uint32_t y = (((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000;
    p = y >= 128 ? 0xFFFFFFFFu : 0u;
  }
  SDL_UpdateTexture(bw, nullptr, px.data(), w * 4);
  m.stamps[image] = MaskState::Stamp{img.tex->texture, bw};
  return bw;
}

void DropTextures() {
  MaskState& m = M();
  for (auto& entry : m.stamps)
    if (entry.second.bw) SDL_DestroyTexture(entry.second.bw);
  if (m.mask) SDL_DestroyTexture(m.mask);
  if (m.work) SDL_DestroyTexture(m.work);
  m = MaskState{};
}

}  // namespace

int DxCreateMaskLayer() {
  auto& s = dxi::S();
  MaskState& m = M();
  if (!s.renderer) return -1;
  if (m.mask) return 0;
  m.mask = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, s.screenW, s.screenH);
  m.work = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, s.screenW, s.screenH);
  if (!m.mask || !m.work) {
    DropTextures();
    return -1;
  }
  return DxFillMask(0);
}

void DxDeleteMaskLayer() {
  if (!dxi::S().renderer) {
    M() = MaskState{};
    return;
  }
  DxEnableMask(0);
  DropTextures();
}

int DxFillMask(int value) {
  auto& s = dxi::S();
  MaskState& m = M();
  if (!m.mask) return -1;
  dxi::FlushGlyphBatch();
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, m.mask);
  dxi::ClipOff();
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  const Uint8 v = value != 0 ? 255 : 0;
  SDL_SetRenderDrawColor(s.renderer, v, v, v, v);
  SDL_RenderClear(s.renderer);
  SDL_SetRenderTarget(s.renderer, previous);
  return 0;
}

int DxDrawMaskImage(int x, int y, int image, int mode) {
  auto& s = dxi::S();
  MaskState& m = M();
  dxi::Image* img = dxi::ImageOf(image);
  if (!m.mask || !img || (mode != 0 && mode != 1)) return -1;
  dxi::FlushGlyphBatch();
  SDL_Texture* bw = Thresholded(s.renderer, image, *img);
  if (!bw) return -1;
  SDL_SetTextureBlendMode(bw, mode == 0 ? Blend(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDOPERATION_ADD,
                                                SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD)
                                          : Blend(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD));
  SDL_Texture* previous = SDL_GetRenderTarget(s.renderer);
  SDL_SetRenderTarget(s.renderer, m.mask);
  dxi::ClipOff();
  const SDL_Rect to{x, y, img->cell.w, img->cell.h};
  SDL_RenderCopy(s.renderer, bw, nullptr, &to);
  SDL_SetRenderTarget(s.renderer, previous);
  return 0;
}

void DxEnableMask(int on) {
  auto& s = dxi::S();
  MaskState& m = M();
  m.enabled = on != 0;
  s.mask = m.enabled;
  if (!s.renderer || !m.mask) return;
  dxi::FlushGlyphBatch();
  if (m.enabled && !m.active) {
    m.realTarget = SDL_GetRenderTarget(s.renderer);
    SDL_SetRenderTarget(s.renderer, m.work);
    dxi::ClipOff();
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 0);
    SDL_RenderClear(s.renderer);
    dxi::ClipOn();
    m.active = true;
  } else if (!m.enabled && m.active) {
    // The work target times the inverted mask, colour and alpha alike.
    SDL_SetTextureBlendMode(m.mask, Blend(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
    dxi::ClipOff();
    SDL_RenderCopy(s.renderer, m.mask, nullptr, nullptr);
    SDL_SetRenderTarget(s.renderer, m.realTarget ? m.realTarget : dxi::BackScreenTarget());
    dxi::ClipOn();
    SDL_BlendMode compose = dxi::PremultipliedAlphaBlend();
    if (s.blendMode == DX_BLEND_ADD || s.blendMode == DX_BLEND_ADD_ALT)
      compose = Blend(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                      SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    else if (s.blendMode == DX_BLEND_SUB)
      compose = Blend(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT,
                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_SetTextureBlendMode(m.work, compose);
    SDL_SetTextureColorMod(m.work, 255, 255, 255);
    SDL_SetTextureAlphaMod(m.work, 255);
    SDL_RenderCopy(s.renderer, m.work, nullptr, nullptr);
    dxi::TargetDrawn();
    m.active = false;
  }
}

int DxGetMaskEnabled() { return M().enabled ? 1 : 0; }

namespace dxi {
void MaskShutdown() { M() = MaskState{}; }
bool MaskDrawing() { return M().active; }  // the renderer destroys the textures with itself
}  // namespace dxi
