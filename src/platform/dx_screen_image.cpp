// Screen images: the back screen's top-left rectangle encoded as a PNG, JPEG or BMP file
// image in memory. The caller writes the bytes where it wants them. Without the image
// library, PNG and JPEG fail (BMP is SDL's own).
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/image_library.h"

namespace {

constexpr int kJpegQuality = 90;
constexpr int64_t kMaxEncodedPixels = int64_t{1} << 26;

// An SDL stream that appends everything written to it to a byte vector.
size_t AppendToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  const size_t bytes = size * count;
  auto& pos = rw->hidden.unknown.data2;
  const size_t at = reinterpret_cast<size_t>(pos);
  if (out->size() < at + bytes) out->resize(at + bytes);
  std::copy_n(static_cast<const uint8_t*>(data), bytes, out->begin() + static_cast<std::ptrdiff_t>(at));
  pos = reinterpret_cast<void*>(at + bytes);
  return count;
}

Sint64 SeekInVector(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  const Sint64 at = static_cast<Sint64>(reinterpret_cast<size_t>(rw->hidden.unknown.data2));
  Sint64 next = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? at + offset : static_cast<Sint64>(out->size()) + offset;
  if (next < 0) return -1;
  rw->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<size_t>(next));
  return next;
}

Sint64 VectorSize(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}

size_t ReadNothing(SDL_RWops*, void*, size_t, size_t) { return 0; }
int CloseVectorStream(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

SDL_RWops* VectorStream(std::vector<uint8_t>* out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = VectorSize;
  rw->seek = SeekInVector;
  rw->read = ReadNothing;
  rw->write = AppendToVector;
  rw->close = CloseVectorStream;
  rw->hidden.unknown.data1 = out;
  rw->hidden.unknown.data2 = nullptr;
  return rw;
}

}  // namespace

int DxEncodeScreenImage(int w, int h, DxImageFormat format, std::vector<uint8_t>* out) {
  if (!out || w <= 0 || h <= 0 || int64_t{w} * h > kMaxEncodedPixels) return -1;
  auto& s = dxi::S();
  if (!s.renderer) return -1;
  // The back screen, whatever target the game has selected.
  const int before = s.renderTarget;
  DxSetRenderTarget(0);
  std::vector<uint32_t> pixels;
  int sw = 0, sh = 0;
  const bool read = dxi::ReadTarget(&pixels, &sw, &sh);
  DxSetRenderTarget(before);
  if (!read) return -1;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) return -1;
  SDL_FillRect(surf, nullptr, SDL_MapRGB(surf->format, 0, 0, 0));
  // The part of the rectangle that the back screen covers; the rest stays black.
  const int cw = std::min(w, sw), ch = std::min(h, sh);
  for (int y = 0; y < ch; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch);
    for (int x = 0; x < cw; ++x) row[x] = 0xFF000000u | pixels[static_cast<size_t>(y) * sw + x];
  }
  out->clear();
  // PNG and JPEG are written by the general image library, opened here on first use.
  const bool encoder = format == DxImageFormat::kBmp || ImageLibrary().Load();
  SDL_RWops* rw = encoder ? VectorStream(out) : nullptr;
  int rc = -1;
  if (rw) {
    switch (format) {
      case DxImageFormat::kPng: rc = ImageApi().IMG_SavePNG_RW(surf, rw, 0); break;
      case DxImageFormat::kJpeg: rc = ImageApi().IMG_SaveJPG_RW(surf, rw, 0, kJpegQuality); break;
      case DxImageFormat::kBmp: rc = SDL_SaveBMP_RW(surf, rw, 0); break;
    }
    SDL_RWclose(rw);
  }
  SDL_FreeSurface(surf);
  if (rc != 0) out->clear();
  return rc == 0 && !out->empty() ? 0 : -1;
}
