// One routine per saved part, read and written alike: the part's routine takes a SaveSync
// and names each of its fields once, in the order the save holds them; the SaveSync reads
// the field from the SaveBuffer or writes it there. A field that joined the layout with a
// later format is named inside `if (s.Since(format))`: a writer always writes the newest
// layout, a reader follows the format of the save being read (SaveFormatVersion).
//
// Once a read runs past the end (or a count is refused), the buffer's overrun flag is set
// and every later field is left as it is; the routine answers Ok() at its end. A routine
// that sizes anything by a stored count takes the count through Count(), which checks it
// against the bytes left before anything is sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/save_buffer.h"

class SaveSync {
 public:
  static SaveSync Reader() { return SaveSync(true, SaveFormatVersion); }
  static SaveSync Writer() { return SaveSync(false, kCurrentSaveFormatVersion); }

  bool Reading() const { return reading_; }
  bool Writing() const { return !reading_; }
  int Version() const { return version_; }
  // Whether the fields that joined with `format` are in the save.
  bool Since(int format) const { return version_ >= format; }
  // Whether the save predates `format` (only ever true while reading).
  bool Before(int format) const { return version_ < format; }
  // No read has run past the end nor been refused.
  bool Ok() const { return !SaveBuffer.overrun; }
  // Marks the part damaged: nothing more is read. Answers false.
  bool Refuse();

  void Field(int32_t& v) { Raw(&v, 4); }
  void Field(int16_t& v) { Raw(&v, 2); }
  void Field(uint8_t& v) { Raw(&v, 1); }
  void Field(uint16_t& v) { Raw(&v, 2); }
  void Field(float& v) { Raw(&v, 4); }
  void Field(bool& v);  // one byte, any non-zero reads as true
  template <typename... T>
  void Fields(T&... v) {
    (Field(v), ...);
  }
  // A field written as `written` (the value as the save keeps it) and read into v.
  template <typename T>
  void Field(T& v, T written) {
    if (Writing()) {
      Field(written);
    } else {
      T read{};
      Field(read);
      if (Ok()) v = read;
    }
  }
  // A field the save keeps but a reader drops: `value` is written, a read is thrown away.
  template <typename T>
  void Dropped(T value) {
    Field(value);
  }

  // An int32 value kept in a narrower field: two bytes (signed) or one (unsigned).
  void AsInt16(int32_t& v);
  void AsByte(int32_t& v);
  // A double kept as an int32, truncated toward zero (and held to the int32 range).
  void AsInt32(double& v);

  // Raw bytes, as they lie in memory.
  void Bytes(void* data, size_t n) { Raw(data, n); }

  // A text with an int32 byte count that includes its zero (SaveBufferState::ReadString).
  void Text(std::string& text);
  // The same with an int16 count. The writer cuts nothing: callers give a text that fits.
  void ShortText(std::string& text);

  // A count of entries that take at least `entryBytes` each: written as it is; read, it
  // must not be negative and must fit in the bytes left, or the part is refused.
  bool Count(int32_t& n, size_t entryBytes);

 private:
  SaveSync(bool reading, int version) : reading_(reading), version_(version) {}
  void Raw(void* data, size_t n);

  bool reading_;
  int version_;
};
