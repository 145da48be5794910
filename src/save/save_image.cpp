/*
 * Allocates the bytes of a save image: an image under 1 MiB gets an ordinary shared array, and a
 * larger one gets a mapped block whose pages are faulted in at once and unmapped by its deleter.
 */
#include "save/save_image.h"

#include <new>

#include "platform/heap_warmup.h"

namespace {

// Below this an image is an ordinary allocation.
constexpr size_t kMappedImageBytes = size_t{1} << 20;

}  // namespace

std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size) {
  if (size < kMappedImageBytes) return std::make_shared_for_overwrite<uint8_t[]>(size);
  size_t capacity = 0;
  auto* bytes = static_cast<uint8_t*>(MapLargeBlock(size, capacity));
  if (!bytes) throw std::bad_alloc();
  FaultInPages(bytes, capacity);
  // The deleter unmaps the block using the capacity that MapLargeBlock reported, not the requested
  // size.
  return std::shared_ptr<uint8_t[]>(bytes, [capacity](uint8_t* block) { UnmapLargeBlock(block, capacity); });
}
