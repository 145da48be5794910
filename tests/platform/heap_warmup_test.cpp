// Memory prepared ahead for a thread is in place for that thread's next allocations.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/address_sanitizer.h"
#include "platform/heap_warmup.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

long ThreadMinorFaults() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  return r.ru_minflt;
}

// The whole pages of [p, p + n) that are in memory.
size_t ResidentPages(void* p, size_t n) {
  const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t{4095};
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~uintptr_t{4095};
  std::vector<unsigned char> in((end - start) / 4096);
  if (mincore(reinterpret_cast<void*>(start), end - start, in.data()) != 0) return 0;
  size_t count = 0;
  for (unsigned char c : in) count += c & 1;
  return count;
}

bool SystemPutsMemoryInPlace() {
  void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  const bool ok = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(probe, 4096);
  return ok;
}

TEST(HeapWarmup, ThePreparedBlockServesTheThreadsNextLargeAllocationWithoutFaults) {
#if PLAYER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator keeps a heap of its own";
#endif
  if (!SystemPutsMemoryInPlace()) GTEST_SKIP() << "this kernel cannot put memory in place ahead";
  KeepLargeFreedBlocks();
  constexpr size_t kBytes = size_t{8} << 20;
  long faults = -1;
  size_t resident = 0;
  std::thread worker([&] {
    PrepareThreadHeap(kBytes + (size_t{1} << 20));
    const long before = ThreadMinorFaults();
    void* block = std::malloc(kBytes);
    ASSERT_NE(block, nullptr);
    resident = ResidentPages(block, kBytes);
    std::memset(block, 0x5A, kBytes);
    faults = ThreadMinorFaults() - before;
    std::free(block);
  });
  worker.join();
  // Cold, the block's 2,048 pages would be out of memory and clearing them would take one
  // fault each.
  EXPECT_GE(resident, kBytes / 4096 - 2);
  EXPECT_GE(faults, 0);
  EXPECT_LT(faults, 64);
}

// Past the 32 MB the heap keeps, a prepared block would be handed back at once: nothing is
// put in place, and a size no heap could give is never asked for.
TEST(HeapWarmup, SizesOutsideTheKeptRangePutNothingInPlace) {
  if (!SystemPutsMemoryInPlace()) GTEST_SKIP() << "this kernel cannot put memory in place ahead";
  // Small pages only, so that a block put in place would cost one fault a page (8,193 here).
  const int largePagesOff = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  const long before = ThreadMinorFaults();
  PrepareThreadHeap(0);
  PrepareThreadHeap((size_t{32} << 20) + 4096);
  PrepareThreadHeap(size_t{1} << 40);
  const long faults = ThreadMinorFaults() - before;
  prctl(PR_SET_THP_DISABLE, largePagesOff == 1 ? 1 : 0, 0, 0, 0);
  EXPECT_LT(faults, 64);
}

// Pages put in place ahead of a copy: every whole page of the range is in memory afterwards,
// shared over threads for a large range or not, and what the pages held stays; the bytes
// around the range and ranges of no whole page are left alone.
TEST(HeapWarmup, FaultInPagesPutsEveryWholePageOfTheRangeInPlaceAndKeepsItsBytes) {
  if (!SystemPutsMemoryInPlace()) GTEST_SKIP() << "this kernel cannot put memory in place ahead";
  // Small pages only: a large page would bring in the bytes past the range with it.
  const int largePagesOff = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  for (const size_t bytes : {size_t{4096} * 3, (size_t{16} << 20) + 12345}) {
    SCOPED_TRACE(bytes);
    const size_t mapped = bytes + 3 * 4096;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    char* base = static_cast<char*>(region);
    std::memset(base, 0x33, 100);  // the first page is in memory and holds something
    char* data = base + 100;
    FaultInPages(data, bytes);
    FaultInPages(data, 0);
    FaultInPages(data + 1, 4000);  // no whole page
    const size_t wholePages = (bytes - (4096 - 100)) / 4096;
    EXPECT_EQ(ResidentPages(data, bytes), wholePages);
    EXPECT_EQ(ResidentPages(base + 4096 + wholePages * 4096, 2 * 4096), 0u) << "nothing past the range";
    for (int i = 0; i < 100; ++i) EXPECT_EQ(base[i], 0x33);
    munmap(region, mapped);
  }
  prctl(PR_SET_THP_DISABLE, largePagesOff == 1 ? 1 : 0, 0, 0, 0);
}

}  // namespace
