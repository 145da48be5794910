// Image files put together byte by byte: the header readers and the loaders' size checks are
// tested on headers that declare any size, with little or no pixel data behind them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline void Le16(Bytes& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
inline void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
inline void Be16(Bytes& b, uint32_t v) {
  b.push_back((v >> 8) & 255);
  b.push_back(v & 255);
}
inline void Be32(Bytes& b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}

// The 70 bytes of a 24-bit BMP's file and info headers; the pixels are missing.
inline Bytes BmpHeader(int32_t w, int32_t h) {
  Bytes b = Of("BM");
  Le32(b, 70);
  Le32(b, 0);
  Le32(b, 54);
  Le32(b, 40);
  Le32(b, static_cast<uint32_t>(w));
  Le32(b, static_cast<uint32_t>(h));
  Le16(b, 1);
  Le16(b, 24);
  while (b.size() < 70) b.push_back(0);
  return b;
}

}  // namespace testsupport
