#include "platform/heap_warmup.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 and later; older kernels refuse it and nothing changes
#endif

namespace {
constexpr int kKeptBlockBytes = 32 << 20;
constexpr size_t kPage = 4096;
}  // namespace

void KeepLargeFreedBlocks() {
  // Blocks under the threshold come from the heap; the heap's free top is handed back only
  // past twice that.
  mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
  mallopt(M_TRIM_THRESHOLD, 2 * kKeptBlockBytes);
}

void PrepareThreadHeap(size_t bytes) {
  if (bytes == 0 || bytes > static_cast<size_t>(kKeptBlockBytes)) return;
  // One block as large as the work, put in place and freed again: the thread's heap keeps
  // it (KeepLargeFreedBlocks) and hands it to the next allocations.
  void* block = std::malloc(bytes);
  if (!block) return;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~uintptr_t{kPage - 1};
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t{kPage - 1};
  if (end > start) {
    void* first = reinterpret_cast<void*>(start);
    madvise(first, end - start, MADV_HUGEPAGE);  // advice only: refused or ignored, small pages
    madvise(first, end - start, MADV_POPULATE_WRITE);
  }
  std::free(block);
}
