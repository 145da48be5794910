#include "foundation/save_buffer.h"
#include "foundation/game_state_reset.h"

#include <cstring>

SaveBufferState SaveBuffer;
int SaveFormatVersion = kCurrentSaveFormatVersion;
int SaveTextIsUtf8 = 1;

void SaveBufferState::Attach(uint8_t* bytes, size_t byteCount) {
  data = bytes;
  size = byteCount;
  position = 0;
  lastChunk = 0;
  overrun = false;
}

void SaveBufferState::Reset() { *this = SaveBufferState{}; }

bool SaveBufferState::Read(void* out, size_t n) {
  if (position > size || n > size - position) {
    overrun = true;
    return false;
  }
  if (n) std::memcpy(out, data + position, n);
  lastChunk = n;
  position += n;
  return true;
}

void SaveBufferState::Write(const void* in, size_t n) {
  if (!countOnly && n) {
    // Writing past the attached area would corrupt memory: refuse and flag it.
    if (data == nullptr || position > size || n > size - position) {
      overrun = true;
      return;
    }
    std::memcpy(data + position, in, n);
  }
  lastChunk = n;
  position += n;
}

// `count` bytes (a text, its terminating zero, maybe more) from the position on. A count
// below 1 or past the bytes left sets the overrun flag and answers false. The text ends at
// the first zero, as the C string it was written from.
bool SaveBufferState::TakeText(size_t count, std::string& out) {
  if (count < 1 || count > Remaining()) {
    overrun = true;
    return false;
  }
  const char* p = reinterpret_cast<const char*>(data + position);
  size_t z = 0;
  while (z + 1 < count && p[z] != '\0') ++z;
  out.assign(p, z);
  lastChunk = count;
  position += count;
  return true;
}

bool SaveBufferState::ReadString(std::string& out) {
  int32_t count = 0;
  if (!ReadInt32(count)) return false;
  return TakeText(count < 1 ? 0 : static_cast<size_t>(count), out);
}

bool SaveBufferState::ReadShortString(std::string& out) {
  int16_t count = 0;
  if (!ReadInt16(count)) return false;
  return TakeText(count < 1 ? 0 : static_cast<size_t>(count), out);
}

void SaveBufferState::WriteString(const std::string& text) {
  const int32_t count = static_cast<int32_t>(text.size() + 1);
  WriteInt32(count);
  Write(text.c_str(), text.size() + 1);
}

namespace {
SaveFlushFn saveFlush = nullptr;
}

void SetSaveFlushHook(SaveFlushFn fn) { saveFlush = fn; }

void FlushSaveFileWrites() {
  if (saveFlush) saveFlush();
}

namespace {
const GameStateRegistrar kSaveBufferReset{"save buffer", [] {
  SaveBuffer.Reset();
  SaveFormatVersion = kCurrentSaveFormatVersion;
  SaveTextIsUtf8 = 1;
}};
}  // namespace
