// Bytes read where they are asked for, as a reader needs them instead of whole: a file of the
// game folder, or an entry of an archive.
//
// A source is used by one thread at a time (a movie reads it on the loading thread, then on
// its decoding thread alone).
#pragma once

#include <cstdint>
#include <memory>

class DxByteSource {
 public:
  virtual ~DxByteSource() = default;
  // The bytes it holds.
  virtual int64_t Size() const = 0;
  // Up to `size` bytes at `at` into `out`: the count read, 0 at or past the end, -1 when they
  // cannot be read (a read error, or damage found in them).
  virtual int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) = 0;
  // Whether a read far from the one before costs only what it reads. A source that answers
  // false (a compressed archive entry) reads every byte between its place and a later one,
  // so a reader should not jump ahead to its end for what it could learn by reading on.
  virtual bool CheapJumps() const { return true; }
  // Whether a read answered -1 because the bytes themselves are damaged (an archived entry
  // whose data or check value does not fit), not because of a read error: a reader reports
  // damage as damage, once, instead of taking it for the end.
  virtual bool Damaged() const { return false; }
};

// A source over the regular file open on `fd`, `size` bytes long, with positioned reads;
// it closes the file when it goes. Null (the file closed) for fd < 0.
std::unique_ptr<DxByteSource> MakeFileByteSource(int fd, int64_t size);
