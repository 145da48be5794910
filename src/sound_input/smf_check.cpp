#include "sound_input/smf_check.h"

#include <cstring>

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// One track chunk's events; false on anything the synthesiser's reader refuses. *ticks is
// the track's length as the synthesiser's player sees it: the time of its last channel
// message or end of track (it keeps no other meta events, so a track whose only later
// events are those ends for it at the earlier time).
bool CheckTrack(const uint8_t* p, const uint8_t* end, uint64_t* ticks) {
  auto readVar = [&](uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p >= end) return false;
      const uint8_t c = *p++;
      *v = (*v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;  // longer than four bytes
  };
  uint8_t status = 0;  // the running status: a channel message's
  *ticks = 0;
  uint64_t tick = 0;
  while (p < end) {
    uint32_t delta;
    if (!readVar(&delta)) return false;
    tick += delta;
    if (p >= end) return false;
    if (*p & 0x80) {
      const uint8_t c = *p++;
      if (c == 0xFF) {
        if (p >= end) return false;
        const uint8_t type = *p++;
        if (type & 0x80) return false;  // meta types are 0 to 127
        uint32_t length;
        if (!readVar(&length) || length > size_t(end - p)) return false;
        // The meta events whose length the reader insists on.
        const int wanted = type == 0x2F ? 0 : type == 0x51 ? 3 : type == 0x54 ? 5 : type == 0x58 ? 4 : type == 0x59 ? 2 : -1;
        if (wanted >= 0 && length != uint32_t(wanted)) return false;
        if (type == 0x51 && p[0] == 0 && p[1] == 0 && p[2] == 0) return false;  // no time would pass
        p += length;
        status = 0;
        if (type == 0x2F) {
          *ticks = tick;
          return true;  // the rest of the chunk is skipped
        }
        continue;
      }
      if (c == 0xF0) {
        uint32_t length;
        if (!readVar(&length) || length > size_t(end - p)) return false;
        p += length;
        status = 0;
        continue;
      }
      // The synthesiser's reader takes an escape (F7) for a channel message it does not
      // know; system common and real-time messages have no place in a file.
      if (c > 0xF0) return false;
      status = c;
    } else if (status == 0) {
      return false;  // data without a status to run on
    }
    const int hi = status & 0xF0;
    const size_t data = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
    if (data > size_t(end - p)) return false;
    for (size_t i = 0; i < data; ++i)
      if (p[i] & 0x80) return false;  // a key, velocity or value above 127
    p += data;
    *ticks = tick;
  }
  return true;
}

}  // namespace

bool IsPlayableSmf(const uint8_t* b, size_t size) {
  if (!b || size < 14 || std::memcmp(b, "MThd", 4) != 0 || Be32(b + 4) != 6) return false;
  if (b[8] != 0 || b[9] > 2) return false;
  if (b[10] != 0 || b[11] == 0) return false;  // 1 to 255 tracks
  if ((b[12] & 0x80) || (b[12] == 0 && b[13] == 0)) return false;  // no SMPTE time, no division 0
  const int tracks = b[11];
  size_t pos = 14;
  uint64_t length = 0;
  for (int t = 0; t < tracks; ++t) {
    // The reader takes the counted tracks one after the other: no chunk of another kind
    // between them.
    if (size - pos < 8 || std::memcmp(b + pos, "MTrk", 4) != 0) return false;
    const uint32_t chunk = Be32(b + pos + 4);
    pos += 8;
    if (chunk > size - pos) return false;
    uint64_t ticks = 0;
    if (!CheckTrack(b + pos, b + pos + chunk, &ticks)) return false;
    if (ticks > length) length = ticks;
    pos += chunk;
  }
  return length > 0;
}
