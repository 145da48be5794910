// The image batch: one-to-one copies of whole-pixel parts of one texture, in one blend and one
// vertex colour, into one target, wait here and go to the renderer as one SDL_RenderGeometry
// call. A quad carries the corners and texture coordinates SDL_RenderCopyF would give the
// same copy, so the pixels are the same. Every other renderer operation flushes the batch
// first: FlushGlyphBatch (which every such operation calls) starts with it. While a retained
// region records (dx_retained_region.cpp), a batch that ends is handed to the region instead,
// and a flush from anything else ends the recording.
#include <memory>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_image_batch.h"
#include "platform/dx_internal.h"

namespace dxi {

namespace {

ImageBatch& Pending() {
  static auto* batch = new ImageBatch;
  return *batch;
}

bool g_fastPaths = true;

}  // namespace

bool ImageFastPaths() { return g_fastPaths; }

bool ImageBatchContinues(const SharedTexture& owner, const ImageDrawState& state) {
  const ImageBatch& b = Pending();
  return !b.vertices.empty() && b.owner.get() == &owner && b.state.texture == state.texture &&
         b.state.blend == state.blend && b.state.colour.r == state.colour.r && b.state.colour.g == state.colour.g &&
         b.state.colour.b == state.colour.b && b.state.colour.a == state.colour.a &&
         b.target == SDL_GetRenderTarget(S().renderer);
}

void StartImageBatch(std::shared_ptr<SharedTexture> owner, const ImageDrawState& state) {
  CloseImageBatch();
  ImageBatch& b = Pending();
  b.owner = std::move(owner);
  b.state = state;
  b.sampling = DxGetSampling();
  b.target = SDL_GetRenderTarget(S().renderer);
}

void QueueImageCopy(const SDL_Rect& src, const SDL_FRect& dst) {
  ImageBatch& b = Pending();
  if (!b.owner) return;
  const float w = float(b.owner->width), h = float(b.owner->height);
  const float u0 = float(src.x) / w, v0 = float(src.y) / h;
  const float u1 = float(src.x + src.w) / w, v1 = float(src.y + src.h) / h;
  const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
  const int base = static_cast<int>(b.vertices.size());
  const SDL_Color c = b.state.colour;
  b.vertices.push_back(SDL_Vertex{{x0, y0}, c, {u0, v0}});
  b.vertices.push_back(SDL_Vertex{{x1, y0}, c, {u1, v0}});
  b.vertices.push_back(SDL_Vertex{{x1, y1}, c, {u1, v1}});
  b.vertices.push_back(SDL_Vertex{{x0, y1}, c, {u0, v1}});
  for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
}

void FlushImageBatch() {
  // Anything else reaching the renderer while a region records ends the recording; the
  // waiting batch goes with what was recorded.
  if (RetainedRegionRecording()) InterruptRetainedRegion();
  CloseImageBatch();
}

void CloseImageBatch() {
  ImageBatch& b = Pending();
  if (b.vertices.empty()) {
    b.owner.reset();
    return;
  }
  if (RetainedRegionRecording()) {
    RecordImageBatch(std::move(b));
    b = ImageBatch{};
    return;
  }
  auto& s = S();
  if (s.renderer) {
    // The target the copies were meant for, should it have been changed without a flush.
    SDL_Texture* selected = SDL_GetRenderTarget(s.renderer);
    if (selected != b.target) SDL_SetRenderTarget(s.renderer, b.target);
    ClipOn();
    SDL_SetTextureBlendMode(b.state.texture, b.state.blend);
    SDL_RenderGeometry(s.renderer, b.state.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                       b.indices.data(), static_cast<int>(b.indices.size()));
    if (selected != b.target) {
      SDL_SetRenderTarget(s.renderer, selected);
      ClipOn();
    }
  }
  b.vertices.clear();
  b.indices.clear();
  b.owner.reset();
}

void DrawImageBatch(const ImageBatch& b) {
  if (b.vertices.empty() || !b.owner) return;
  ApplyImageDrawState(*b.owner, b.state, b.sampling);
  SDL_RenderGeometry(S().renderer, b.state.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                     b.indices.data(), static_cast<int>(b.indices.size()));
}

void DropImageBatch() {
  ImageBatch& b = Pending();
  b.vertices.clear();
  b.indices.clear();
  b.owner.reset();
}

}  // namespace dxi

namespace dxtest {
void SetImageFastPaths(bool on) {
  dxi::FlushImageBatch();
  dxi::g_fastPaths = on;
}
}  // namespace dxtest
