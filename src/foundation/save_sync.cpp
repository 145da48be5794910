/*
 * Moves each field through the shared SaveBuffer in the direction the sync runs: writing stores
 * the value, and reading overwrites it only while no overrun is flagged. The narrowed forms
 * convert on the way out and widen back on reading. Count bounds a stored count by the bytes left.
 */
#include "foundation/save_sync.h"

#include <cmath>
#include <limits>

bool SaveSync::Refuse() {
  SaveBuffer.overrun = true;
  return false;
}

void SaveSync::Raw(void* data, size_t n) {
  if (Writing()) {
    SaveBuffer.Write(data, n);
  } else if (Ok()) {
    SaveBuffer.Read(data, n);
  }
}

void SaveSync::Field(bool& v) {
  uint8_t b = v ? 1 : 0;
  Field(b);
  if (Reading() && Ok()) v = b != 0;
}

void SaveSync::AsInt16(int32_t& v) {
  int16_t x = static_cast<int16_t>(v);
  Field(x);
  if (Reading() && Ok()) v = x;
}

void SaveSync::AsByte(int32_t& v) {
  uint8_t x = static_cast<uint8_t>(v);
  Field(x);
  if (Reading() && Ok()) v = x;
}

void SaveSync::AsInt32(double& v) {
  int32_t x = 0;
  // NaN (v != v) stores 0. Other values are truncated and clamped: 3.9 stores 3, and 1e10 stores
  // 2147483647.
  if (Writing() && v == v) {
    const double t = std::trunc(v);
    x = t >= 2147483647.0    ? std::numeric_limits<int32_t>::max()
        : t <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                             : static_cast<int32_t>(t);
  }
  Field(x);
  if (Reading() && Ok()) v = x;
}

void SaveSync::Text(std::string& text) {
  if (Writing()) {
    SaveBuffer.WriteString(text);
    return;
  }
  std::string read;
  if (Ok() && SaveBuffer.ReadString(read)) text = std::move(read);
}

void SaveSync::ShortText(std::string& text) {
  if (Writing()) {
    SaveBuffer.WriteInt16(static_cast<int16_t>(text.size() + 1));
    SaveBuffer.Write(text.data(), text.size());
    SaveBuffer.WriteUInt8(0);
    return;
  }
  std::string read;
  if (Ok() && SaveBuffer.ReadShortString(read)) text = std::move(read);
}

bool SaveSync::Count(int32_t& n, size_t entryBytes) {
  Field(n);
  if (Writing()) return true;
  if (!Ok()) return false;
  // Each entry needs at least entryBytes bytes, so a count of 1000 with 4-byte entries and 100
  // bytes left is refused.
  if (n < 0 || (entryBytes && static_cast<uint64_t>(n) > SaveBuffer.Remaining() / entryBytes)) return Refuse();
  return true;
}
