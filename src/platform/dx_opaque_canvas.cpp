// The opaque canvas: one-to-one copies of opaque parts of still images into the back screen,
// at full strength and untinted, wait here. Many of them are made on the CPU into a
// screen-sized canvas, and the part of it they cover goes to the renderer as one copy,
// alpha-blended: where a part was copied the canvas is opaque and the target takes its pixels
// as the texture would have given them, elsewhere it is transparent and the target stays as it
// is (copied throughout, the box needs no blending). A software rasteriser pays for every quad
// it sets up and every tile it touches: a map of a few hundred tiles becomes one quad. A few
// copies go to the renderer as they are. The image batch draws the canvas first when it is
// drawn (dx_image_batch.cpp); a copy that would cover a quad waiting there goes after it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dx_internal.h"

namespace dxi {

namespace {

constexpr int kCanvasTextures = 2;
constexpr size_t kFewCopies = 16;  // up to this many, the copies go to the renderer as they are

struct Copy {
  std::shared_ptr<SharedTexture> owner;
  SDL_Rect src;  // cut with `to`
  SDL_Rect to;   // cut to the target and the clip
};

struct Canvas {
  int w = 0, h = 0;
  std::vector<Copy> copies;
  SDL_Rect covered{0, 0, 0, 0};   // bounding box of the copies
  int64_t copiedArea = 0;         // the copies' areas added up (overlaps counted twice)
  SDL_Texture* target = nullptr;  // the renderer target the copies are for
  std::vector<uint32_t> pixels;   // premultiplied; 0 where nothing is copied
  // Textures taken in turn: the renderer may still read the last one while the next is filled.
  SDL_Texture* textures[kCanvasTextures] = {};
  int next = 0;
  int textureW = 0, textureH = 0;
};

Canvas& C() {
  static auto* canvas = new Canvas;
  return *canvas;
}

// Whether every pixel of `box` was copied (a copied pixel is opaque, the rest is 0).
bool Covered(const Canvas& c, const SDL_Rect& box) {
  if (c.copiedArea < int64_t{box.w} * box.h) return false;
  for (int y = box.y; y < box.y + box.h; ++y) {
    const uint32_t* row = &c.pixels[static_cast<size_t>(y) * c.w + box.x];
    uint32_t alphas = 0xFFu;  // a whole row at a time: the compiler makes it wide
    for (int x = 0; x < box.w; ++x) alphas &= row[x] >> 24;
    if (alphas != 0xFFu) return false;
  }
  return true;
}

void DrawCopiesAsTheyAre(Canvas& c) {
  SDL_Renderer* r = S().renderer;
  for (Copy& k : c.copies) {
    SharedTexture& t = *k.owner;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    if (t.sampling != 0) {
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
      t.sampling = 0;
    }
    SDL_RenderCopy(r, t.texture, &k.src, &k.to);
  }
}

void DrawCanvas(Canvas& c) {
  SDL_Renderer* r = S().renderer;
  const SDL_Rect box = c.covered;
  for (const Copy& k : c.copies) {
    const AlphaMap& image = *k.owner->alpha;
    for (int y = 0; y < k.to.h; ++y)
      std::memcpy(&c.pixels[static_cast<size_t>(k.to.y + y) * c.w + k.to.x], image.Row(k.src.y + y) + k.src.x,
                  static_cast<size_t>(k.to.w) * 4);
  }
  if (c.textureW != c.w || c.textureH != c.h) {
    for (SDL_Texture*& t : c.textures) {
      if (t) SDL_DestroyTexture(t);
      t = nullptr;
    }
    c.textureW = c.w;
    c.textureH = c.h;
  }
  SDL_Texture*& texture = c.textures[c.next];
  c.next = (c.next + 1) % kCanvasTextures;
  if (!texture) {
    texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.w, c.h);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  if (texture) {
    SDL_UpdateTexture(texture, &box, &c.pixels[static_cast<size_t>(box.y) * c.w + box.x], c.w * 4);
    SDL_SetTextureBlendMode(texture, Covered(c, box) ? SDL_BLENDMODE_NONE : PremultipliedAlphaBlend());
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(r, texture, &box, &box);
  } else {
    DrawCopiesAsTheyAre(c);
  }
  for (int y = box.y; y < box.y + box.h; ++y)
    std::fill_n(&c.pixels[static_cast<size_t>(y) * c.w + box.x], box.w, 0u);
}

}  // namespace

bool CanvasPending() { return !C().copies.empty(); }

bool AddCanvasCopy(const std::shared_ptr<SharedTexture>& owner, const SDL_Rect& src, const SDL_Rect& to,
                   const SDL_Rect* clip, int targetW, int targetH) {
  Canvas& c = C();
  if (targetW <= 0 || targetH <= 0 || !owner || !owner->alpha) return false;
  SDL_Texture* target = SDL_GetRenderTarget(S().renderer);
  if (CanvasPending() && (c.w != targetW || c.h != targetH || c.target != target)) FlushCanvas();
  if (c.w != targetW || c.h != targetH) {
    c.w = targetW;
    c.h = targetH;
    c.pixels.assign(static_cast<size_t>(targetW) * targetH, 0);
  }
  c.target = target;
  SDL_Rect r = to;
  const SDL_Rect whole{0, 0, targetW, targetH};
  if (!SDL_IntersectRect(&r, &whole, &r)) return true;  // wholly outside: nothing changes
  if (clip && !SDL_IntersectRect(&r, clip, &r)) return true;
  const SDL_Rect part{src.x + (r.x - to.x), src.y + (r.y - to.y), r.w, r.h};
  if (CanvasPending()) {
    SDL_UnionRect(&c.covered, &r, &c.covered);
  } else {
    c.covered = r;
    c.copiedArea = 0;
  }
  c.copiedArea += int64_t{r.w} * r.h;
  c.copies.push_back(Copy{owner, part, r});
  return true;
}

void FlushCanvas() {
  Canvas& c = C();
  if (!CanvasPending()) return;
  auto& s = S();
  if (s.renderer) {
    SDL_Texture* selected = SDL_GetRenderTarget(s.renderer);
    if (selected != c.target) SDL_SetRenderTarget(s.renderer, c.target);
    ClipOff();  // the copies are cut already
    // A copy's image whose pixels changed since (it is no longer still) is drawn as it is.
    const bool still =
        std::all_of(c.copies.begin(), c.copies.end(), [](const Copy& k) { return k.owner->alpha != nullptr; });
    if (c.copies.size() <= kFewCopies || !still) {
      DrawCopiesAsTheyAre(c);
    } else {
      DrawCanvas(c);
    }
    if (selected != c.target) SDL_SetRenderTarget(s.renderer, selected);
  }
  c.copies.clear();
  c.covered = SDL_Rect{0, 0, 0, 0};
}

void DropCanvas() {
  Canvas& c = C();
  for (SDL_Texture* t : c.textures)
    if (t && S().renderer) SDL_DestroyTexture(t);
  c = Canvas{};
}

}  // namespace dxi
