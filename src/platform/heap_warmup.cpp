#include "platform/heap_warmup.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 and later; older kernels refuse it and nothing changes
#endif

namespace {
constexpr int kKeptBlockBytes = 32 << 20;
constexpr size_t kPage = 4096;
constexpr size_t kLargePage = size_t{2} << 20;
// Under this a block is put in place by the calling thread alone: a thread costs more than
// the faults it would share.
constexpr size_t kSharedFaultInBytes = size_t{8} << 20;
constexpr unsigned kMostFaultInThreads = 4;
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

void FaultInPages(void* data, size_t bytes) {
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~uintptr_t{kPage - 1};
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t{kPage - 1};
  if (end <= start) return;
  const size_t length = end - start;
  // The large-page stretch inside the block is advised to take large pages: a fault then puts
  // 2 MB in place instead of 4 KB.
  const uintptr_t largeStart = (start + kLargePage - 1) & ~uintptr_t{kLargePage - 1};
  const uintptr_t largeEnd = end & ~uintptr_t{kLargePage - 1};
  if (largeEnd > largeStart) madvise(reinterpret_cast<void*>(largeStart), largeEnd - largeStart, MADV_HUGEPAGE);
  unsigned threads = 1;
  if (length >= kSharedFaultInBytes)
    threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostFaultInThreads);
  // Whole pages for each share; the calling thread takes the first.
  const size_t share = (length / threads + kPage - 1) & ~size_t{kPage - 1};
  auto populate = [start, length, share](size_t from) {
    madvise(reinterpret_cast<void*>(start + from), std::min(share, length - from), MADV_POPULATE_WRITE);
  };
  std::vector<std::thread> helpers;
  for (size_t from = share; from < length; from += share) {
    try {
      helpers.emplace_back(populate, from);
    } catch (const std::system_error&) {
      populate(from);  // no thread to be had: this one does the share
    }
  }
  populate(0);
  for (std::thread& t : helpers) t.join();
}

void* MapLargeBlock(size_t bytes, size_t& capacity) {
  capacity = 0;
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
  const size_t length = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  // Mapped one large page longer, then trimmed at both ends to the aligned stretch.
  void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t{kLargePage - 1};
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t tail = aligned + length;
  const uintptr_t mappedEnd = start + length + kLargePage;
  if (mappedEnd > tail) munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, length, MADV_HUGEPAGE);  // advice only: refused or ignored, small pages
  capacity = length;
  return block;
}

void UnmapLargeBlock(void* block, size_t capacity) {
  if (block && capacity) munmap(block, capacity);
}
