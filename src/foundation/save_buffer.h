// The one buffer all save serialisers share. One writer serves both passes: with
// countOnly set nothing is copied, only the position moves (the measuring pass).
// Reads check position + n against the size first; past the end they set the
// overrun flag and answer false without copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SaveBufferState {
  uint8_t* data = nullptr;
  size_t size = 0;          // size of the data, for reads
  size_t position = 0;
  size_t lastChunk = 0;     // size of the last chunk moved
  bool countOnly = false;   // measuring pass: writes only advance the position
  bool overrun = false;     // a read would have passed the size

  // Points the buffer at data to read (or to write into, up to size).
  void Attach(uint8_t* bytes, size_t byteCount);
  void Reset();
  size_t Remaining() const { return position <= size ? size - position : 0; }

  bool Read(void* out, size_t n);
  void Write(const void* in, size_t n);

  bool ReadInt8(int8_t& v) { return Read(&v, 1); }
  bool ReadUInt8(uint8_t& v) { return Read(&v, 1); }
  bool ReadInt16(int16_t& v) { return Read(&v, 2); }
  bool ReadInt32(int32_t& v) { return Read(&v, 4); }
  void WriteInt8(int8_t v) { Write(&v, 1); }
  void WriteUInt8(uint8_t v) { Write(&v, 1); }
  void WriteInt16(int16_t v) { Write(&v, 2); }
  void WriteInt32(int32_t v) { Write(&v, 4); }

  // A stored text: int32 byte count including a terminating zero, then the bytes.
  // A count below 1 or past the bytes left sets the overrun flag and answers false.
  bool ReadString(std::string& out);
  void WriteString(const std::string& text);
  // The same with an int16 byte count: the short texts of the save records.
  bool ReadShortString(std::string& out);

 private:
  bool TakeText(size_t count, std::string& out);
};

extern SaveBufferState SaveBuffer;
extern int SaveFormatVersion;  // of the save being read; 152 while writing
extern int SaveTextIsUtf8;     // 0: stored texts are in the game-data code page

constexpr int kCurrentSaveFormatVersion = 152;

// Rewrites every save file that has queued single-variable writes. The save subsystem
// registers the routine at start-up; nullptr (the default) does nothing: nothing is queued.
using SaveFlushFn = void (*)();
void SetSaveFlushHook(SaveFlushFn fn);
void FlushSaveFileWrites();
