// Memory made ready ahead for work that clears megabytes at once.
//
// Fresh memory reaches a process one page at a time, each page on its first touch; under a
// virtual machine each of those faults costs far more than clearing the page, so a library
// that clears a few megabytes pays mostly for the faults. Memory prepared here is put in
// place in one call, in large pages where the system offers them, and the heap keeps it for
// the allocations that follow on the same thread.
#pragma once

#include <cstddef>

// The heap keeps freed blocks of up to 32 MB for reuse instead of handing each back to the
// system (and taking it again, page by page, on the next large allocation). Process-wide:
// call once at start, before other threads run.
void KeepLargeFreedBlocks();

// The calling thread's next allocations, up to about `bytes`, come from memory already in
// place. Does nothing where the system cannot put memory in place ahead.
void PrepareThreadHeap(size_t bytes);

// Puts the pages of [data, data + bytes) in place before they are written, in large pages
// where the system offers them, a block of many megabytes split over up to four threads, and
// returns when all are in. Where the system
// cannot, nothing changes and the writes fault the pages in as before.
void FaultInPages(void* data, size_t bytes);

// A block of its own of at least `bytes`, its start aligned for large pages, which it is
// advised to take where the system offers them: a few faults put megabytes in place instead
// of one fault per small page. Its pages are not in place yet (FaultInPages puts them).
// Null when the system maps no more memory. `capacity` is set to the block's usable size,
// which UnmapLargeBlock takes back.
void* MapLargeBlock(size_t bytes, size_t& capacity);
void UnmapLargeBlock(void* block, size_t capacity);
