#include "platform/file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// A few recently read blocks of the file: a reader that comes back to the bytes it just read
// (a face loading one glyph for each of its sizes) reads the file again only for new ones.
constexpr Sint64 kBlockBytes = 4096;
constexpr int kBlocks = 16;

struct Block {
  Sint64 start = -1;  // the file offset of the block; -1 while it holds nothing
  Sint64 length = 0;
  uint64_t used = 0;  // when it was last read from
  char bytes[kBlockBytes];
};

struct FileStream {
  int fd = -1;
  Sint64 size = 0;
  Sint64 place = 0;
  uint64_t clock = 0;
  Block blocks[kBlocks];
};

// Reads `length` bytes at `at` straight from the file; the count read.
size_t ReadAt(int fd, char* out, size_t length, Sint64 at) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, out + done, length - done, at + static_cast<Sint64>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// The block that holds the byte at `at` (read from the file into the least recently used
// block when none does); null when the file cannot be read there.
const Block* BlockAt(FileStream& f, Sint64 at) {
  const Sint64 start = at - at % kBlockBytes;
  Block* oldest = &f.blocks[0];
  for (Block& b : f.blocks) {
    if (b.start == start) {
      b.used = ++f.clock;
      return &b;
    }
    if (b.used < oldest->used) oldest = &b;
  }
  const Sint64 wanted = f.size - start < kBlockBytes ? f.size - start : kBlockBytes;
  const size_t got = ReadAt(f.fd, oldest->bytes, static_cast<size_t>(wanted), start);
  if (got == 0) return nullptr;
  oldest->start = start;
  oldest->length = static_cast<Sint64>(got);
  oldest->used = ++f.clock;
  return oldest;
}

FileStream& Of(SDL_RWops* rw) { return *static_cast<FileStream*>(rw->hidden.unknown.data1); }

Sint64 StreamSize(SDL_RWops* rw) { return Of(rw).size; }

Sint64 StreamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  FileStream& f = Of(rw);
  Sint64 from = 0;
  if (whence == RW_SEEK_CUR) from = f.place;
  else if (whence == RW_SEEK_END) from = f.size;
  else if (whence != RW_SEEK_SET) return SDL_SetError("file stream: unknown seek origin");
  if ((offset < 0 && from + offset < 0) || (offset > 0 && from > INT64_MAX - offset))
    return SDL_SetError("file stream: seek out of range");
  f.place = from + offset;
  return f.place;
}

size_t StreamRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
  FileStream& f = Of(rw);
  if (size == 0 || count == 0 || f.place >= f.size) return 0;
  const Sint64 left = f.size - f.place;
  size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
  if (static_cast<uint64_t>(wanted) > static_cast<uint64_t>(left)) wanted = static_cast<size_t>(left);
  wanted -= wanted % size;  // whole items only
  size_t done = 0;
  if (static_cast<Sint64>(wanted) > kBlockBytes) {
    done = ReadAt(f.fd, static_cast<char*>(out), wanted, f.place);
  } else {
    while (done < wanted) {
      const Sint64 at = f.place + static_cast<Sint64>(done);
      const Block* b = BlockAt(f, at);
      if (!b || at - b->start >= b->length) break;
      const Sint64 inBlock = b->length - (at - b->start);
      const size_t piece = static_cast<size_t>(std::min<Sint64>(inBlock, static_cast<Sint64>(wanted - done)));
      std::memcpy(static_cast<char*>(out) + done, b->bytes + (at - b->start), piece);
      done += piece;
    }
  }
  done -= done % size;
  f.place += static_cast<Sint64>(done);
  return done / size;
}

size_t StreamWrite(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("file stream: read only");
  return 0;
}

int StreamClose(SDL_RWops* rw) {
  FileStream* f = static_cast<FileStream*>(rw->hidden.unknown.data1);
  const int closed = ::close(f->fd);
  delete f;
  SDL_FreeRW(rw);
  return closed == 0 ? 0 : -1;
}

}  // namespace

SDL_RWops* OpenFileStream(int fd, Sint64 size) {
  SDL_RWops* rw = fd >= 0 && size >= 0 ? SDL_AllocRW() : nullptr;
  if (!rw) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = StreamSize;
  rw->seek = StreamSeek;
  rw->read = StreamRead;
  rw->write = StreamWrite;
  rw->close = StreamClose;
  auto* stream = new FileStream;
  stream->fd = fd;
  stream->size = size;
  rw->hidden.unknown.data1 = stream;
  return rw;
}
