// The retained region. On a software renderer every small copy costs set-up work, so a screen
// of tiles costs several times one copy of the whole screen. A map's lower layers are mostly
// the same from frame to frame: the region records their copies, and when a run of copies is
// the same as the last frame's (the same images, unchanged since, the same parts, places,
// blends, tints and sampling) onto the same cleared colour, a texture holding that run's
// result is copied instead.
//
// Why the pixels are the same: a work texture is cleared to the colour the target was
// cleared to, and the same batches are drawn into it in the same order, with the same state,
// as they would be drawn into the target. Its pixels are read back as stored and kept in a
// still texture (the software renderer copies a still texture for less than a target), once
// per new run. Every batch is a one-to-one copy onto whole pixels,
// which lands on the same pixels in a texture and in the window. No blend of an image copy
// reads the destination's alpha for colour, and the clear colour is opaque, so a window
// without an alpha channel ends with the same colours as the texture; a window is only used
// when it stores eight bits per colour, as the texture does. The kept texture is then copied
// one to one without blending, colour and alpha as they are.
//
// The region records only on the whole back screen, cleared since its last draw, without a
// draw area or mask. A run seen for the first time is drawn straight into the target; a run
// seen twice in a row is drawn into the kept texture, which is copied; from then on the copy
// alone. So a view that changes every frame (a walk) costs what it costs without the region.
#include "platform/dx_retained_region.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/dx_internal.h"

namespace dxi {

namespace {

// A batch of the last run, kept without keeping its image alive.
struct KeptBatch {
  std::weak_ptr<SharedTexture> owner;
  uint64_t version = 0;
  ImageDrawState state{};
  int sampling = 0;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

struct Region {
  bool enabled = true;
  bool recording = false;
  SDL_Texture* target = nullptr;  // renderer target of the region (nullptr: the window)
  int w = 0, h = 0;               // its size
  SDL_Color clear{0, 0, 0, 255};
  std::vector<ImageBatch> recorded;
  std::vector<uint64_t> recordedVersions;  // of each recorded batch's image when recorded
  // The last run and the colour it was drawn on; whether the kept texture holds it.
  std::vector<KeptBatch> last;
  SDL_Color lastClear{0, 0, 0, 0};
  int lastW = 0, lastH = 0;
  // The run is drawn into `work` (a target) and its pixels are kept in `kept`, a still
  // texture: the software renderer copies a still texture for less than a target.
  SDL_Texture* work = nullptr;
  SDL_Texture* kept = nullptr;
  bool keptHoldsLast = false;
  // Whether this start of the kit watches for the renderer's resets (ending the kit drops
  // every watch).
  bool watchingResets = false;
  // Whether the window stores eight bits per colour, asked once per renderer.
  SDL_Renderer* windowCheckedFor = nullptr;
  bool windowEightBit = false;
  dxtest::RetainedRegionCounts counts;
};

Region& R() {
  static auto* region = new Region;
  return *region;
}

bool SameColour(const SDL_Color& a, const SDL_Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameState(const ImageDrawState& a, const ImageDrawState& b) {
  return a.texture == b.texture && a.blend == b.blend && SameColour(a.colour, b.colour);
}

bool SameVertices(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const SDL_Vertex &p = a[i], &q = b[i];
    if (p.position.x != q.position.x || p.position.y != q.position.y || !SameColour(p.color, q.color) ||
        p.tex_coord.x != q.tex_coord.x || p.tex_coord.y != q.tex_coord.y)
      return false;
  }
  return true;
}

// The run just recorded is the last one: the same images, not changed since, the same
// copies in the same state, on the same colour and target size.
bool SameAsLast(const Region& r) {
  if (r.recorded.size() != r.last.size() || !SameColour(r.clear, r.lastClear) || r.w != r.lastW ||
      r.h != r.lastH)
    return false;
  for (size_t i = 0; i < r.recorded.size(); ++i) {
    const ImageBatch& now = r.recorded[i];
    const KeptBatch& then = r.last[i];
    if (then.owner.lock() != now.owner || now.owner->version != then.version ||
        r.recordedVersions[i] != then.version || now.sampling != then.sampling || !SameState(now.state, then.state) ||
        now.indices != then.indices || !SameVertices(now.vertices, then.vertices))
      return false;
  }
  return true;
}

void KeepAsLast(Region& r) {
  r.last.clear();
  r.last.reserve(r.recorded.size());
  for (size_t i = 0; i < r.recorded.size(); ++i) {
    ImageBatch& b = r.recorded[i];
    r.last.push_back(KeptBatch{b.owner, r.recordedVersions[i], b.state, b.sampling,
                               std::move(b.vertices), std::move(b.indices)});
  }
  r.lastClear = r.clear;
  r.lastW = r.w;
  r.lastH = r.h;
  r.keptHoldsLast = false;
}

void Forget(Region& r) {
  r.recorded.clear();
  r.recordedVersions.clear();
}

// Draws the recorded batches into the region's target, in order.
void DrawRecorded(Region& r) {
  SDL_Renderer* renderer = S().renderer;
  if (r.recorded.empty() || !renderer) return;
  SDL_Texture* selected = SDL_GetRenderTarget(renderer);
  if (selected != r.target) SDL_SetRenderTarget(renderer, r.target);
  for (const ImageBatch& b : r.recorded) DrawImageBatch(b);
  if (selected != r.target) {
    SDL_SetRenderTarget(renderer, selected);
    ClipOn();
  }
}

// The window stores eight bits per colour, as the kept texture does.
bool WindowStoresEightBitColour() {
  auto& s = S();
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(s.renderer, &info) != 0 || !info.name) return false;
  if (SDL_strncmp(info.name, "opengl", 6) == 0) {
    int r = 0, g = 0, b = 0;
    return SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r) == 0 && SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g) == 0 &&
           SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b) == 0 && r == 8 && g == 8 && b == 8;
  }
  Uint32 rm = 0, gm = 0, bm = 0, am = 0;
  int bpp = 0;
  const Uint32 format = s.window ? SDL_GetWindowPixelFormat(s.window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  return format != SDL_PIXELFORMAT_UNKNOWN && SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) &&
         rm == 0xFF0000u && gm == 0xFF00u && bm == 0xFFu;
}

// The size of the region's target, drawn one to one: false when the window is scaled or
// shows a part of itself, or does not store colour as the kept texture does.
bool TargetFitsOneToOne(SDL_Texture* target, int* w, int* h) {
  SDL_Renderer* renderer = S().renderer;
  if (target) return SDL_QueryTexture(target, nullptr, nullptr, w, h) == 0 && *w > 0 && *h > 0;
  Region& r = R();
  if (r.windowCheckedFor != renderer) {
    r.windowEightBit = WindowStoresEightBitColour();
    r.windowCheckedFor = renderer;
  }
  if (!r.windowEightBit || SDL_GetRendererOutputSize(renderer, w, h) != 0 || *w <= 0 || *h <= 0) return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer, &sx, &sy);
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  return sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0 && viewport.w == *w && viewport.h == *h;
}

// A renderer that loses its targets' pixels (a device reset) loses the kept texture's too.
int ForgetKeptOnReset(void*, SDL_Event* event) {
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) R().keptHoldsLast = false;
  return 0;
}

void DropTextures(Region& r) {
  for (SDL_Texture** t : {&r.work, &r.kept}) {
    if (*t && S().renderer) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  r.keptHoldsLast = false;
}

// The work and kept textures at the target's size, made when missing or of another size.
bool MakeKept(Region& r) {
  if (!r.watchingResets) {
    SDL_AddEventWatch(ForgetKeptOnReset, nullptr);
    r.watchingResets = true;
  }
  if (r.kept) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(r.kept, nullptr, nullptr, &w, &h) == 0 && w == r.w && h == r.h) return true;
    DropTextures(r);
  }
  SDL_Renderer* renderer = S().renderer;
  r.work = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, r.w, r.h);
  r.kept = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.w, r.h);
  if (r.work && r.kept) return true;
  DropTextures(r);
  return false;
}

// The recorded run drawn into the work texture, cleared to the region's colour first, and
// its pixels (as stored) handed to the kept texture. False when they could not be read.
bool DrawIntoKept(Region& r) {
  SDL_Renderer* renderer = S().renderer;
  SDL_Texture* selected = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, r.work);
  ClipOff();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, r.clear.r, r.clear.g, r.clear.b, r.clear.a);
  SDL_RenderClear(renderer);
  for (const ImageBatch& b : r.recorded) DrawImageBatch(b);
  std::vector<uint32_t> pixels(static_cast<size_t>(r.w) * r.h);
  const SDL_Rect all{0, 0, r.w, r.h};
  const bool read = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), r.w * 4) == 0 &&
                    SDL_UpdateTexture(r.kept, nullptr, pixels.data(), r.w * 4) == 0;
  SDL_SetRenderTarget(renderer, selected);
  ClipOn();
  return read;
}

// The kept texture copied one to one over the whole target, colour and alpha as they are.
void CopyKept(Region& r) {
  SDL_Renderer* renderer = S().renderer;
  SDL_Texture* selected = SDL_GetRenderTarget(renderer);
  if (selected != r.target) SDL_SetRenderTarget(renderer, r.target);
  ClipOn();
  SDL_SetTextureBlendMode(r.kept, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(r.kept, 255, 255, 255);
  SDL_SetTextureAlphaMod(r.kept, 255);
  SetTextureSampling(r.kept, SDL_ScaleModeNearest);
  const SDL_Rect all{0, 0, r.w, r.h};
  SDL_RenderCopy(renderer, r.kept, &all, &all);
  TargetDrawn();
  if (selected != r.target) {
    SDL_SetRenderTarget(renderer, selected);
    ClipOn();
  }
}

}  // namespace

bool RetainedRegionRecording() { return R().recording; }

void RecordImageBatch(ImageBatch&& batch) {
  Region& r = R();
  r.recordedVersions.push_back(batch.owner ? batch.owner->version : 0);
  r.recorded.push_back(std::move(batch));
}

void InterruptRetainedRegion() {
  Region& r = R();
  if (!r.recording) return;
  CloseImageBatch();  // the waiting batch is part of the run
  r.recording = false;
  DrawRecorded(r);
  Forget(r);
  r.last.clear();
  r.keptHoldsLast = false;
  ++r.counts.interrupted;
}

void RetainedRegionShutdown() {
  Region& r = R();
  r.recording = false;
  Forget(r);
  r.last.clear();
  DropTextures(r);
  if (r.watchingResets) SDL_DelEventWatch(ForgetKeptOnReset, nullptr);
  r.watchingResets = false;
  r.windowCheckedFor = nullptr;  // a later renderer may come at the same address
}

}  // namespace dxi

using dxi::S;

void DxBeginRetainedRegion() {
  dxi::Region& r = dxi::R();
  auto& s = S();
  if (r.recording || !r.enabled || !s.renderer) return;
  dxi::FlushGlyphBatch();  // nothing waits while the region records
  SDL_Color clear{};
  if (s.renderTarget != 0 || dxi::MaskDrawing() || !dxi::ImageFastPaths() || dxi::DrawAreaSet() ||
      !dxi::TargetFreshlyCleared(&clear) || clear.a != 255)
    return;
  SDL_Texture* target = SDL_GetRenderTarget(s.renderer);
  if (target != dxi::BackScreenTarget() || !dxi::TargetFitsOneToOne(target, &r.w, &r.h)) return;
  r.target = target;
  r.clear = clear;
  dxi::Forget(r);
  r.recording = true;
}

void DxEndRetainedRegion() {
  dxi::Region& r = dxi::R();
  if (!r.recording) return;
  dxi::CloseImageBatch();
  r.recording = false;
  if (r.recorded.empty()) return;  // the cleared target is what the region drew
  const bool same = dxi::SameAsLast(r);
  if (same && r.keptHoldsLast && r.kept) {
    dxi::CopyKept(r);
    ++r.counts.copied;
  } else if (same && dxi::MakeKept(r) && dxi::DrawIntoKept(r)) {
    dxi::CopyKept(r);
    r.keptHoldsLast = true;
    ++r.counts.kept;
  } else {
    dxi::DrawRecorded(r);
    dxi::KeepAsLast(r);
    ++r.counts.direct;
  }
  dxi::Forget(r);
}

namespace dxtest {
void SetRetainedRegions(bool on) {
  dxi::InterruptRetainedRegion();
  dxi::R().enabled = on;
  dxi::R().last.clear();
  dxi::R().keptHoldsLast = false;
}

bool RetainedRegionsOn() { return dxi::R().enabled; }

bool RetainedRegionRecording() { return dxi::R().recording; }

RetainedRegionCounts TakeRetainedRegionCounts() {
  const RetainedRegionCounts counts = dxi::R().counts;
  dxi::R().counts = {};
  return counts;
}
}  // namespace dxtest
