// Font handles of the text renderer by slot, outline width, quality and pixel size: each
// combination is created once; past 100 creations every font is dropped and the cache starts
// again. A font that cannot be created is retried after a full clear, then replaced for good
// by the language's font with a report.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct GlyphCacheStore {
  static constexpr int kSlots = 5;      // text slots 0..3 and the keyboard input's slot 4
  static constexpr int kOutlines = 10;  // outline widths 0..9
  static constexpr int kQualities = 2;  // plain, anti-aliased
  static constexpr int kRows = kSlots * kOutlines * kQualities;
  static constexpr int kRowStart = 200;     // entries of a row after a clear
  static constexpr int kMaxPixelSize = 1024;
  static constexpr int kCreationLimit = 100;

  std::array<std::vector<int32_t>, kRows> rows;  // font handles, 0 = not created; column = pixel size
  int32_t GlyphCacheCreated = 0;                 // handles created since the last clear

  GlyphCacheStore();
  // Makes sure the handle for the request exists and answers it (<= 0 when no font could be
  // made). mode 0 plain, 1 anti-aliased, anything else the quality setting. Slots, outlines
  // and sizes outside the rows are brought inside.
  int GetFont(int slot, int pixelSize, int thickness, int outline, int mode);
  static int RowIndex(int slot, int outline, int quality) { return slot * 20 + outline * 2 + quality; }
};
extern GlyphCacheStore GlyphCache;

// Drops every font handle (of the kit too) and empties the rows.
void ClearGlyphCache();
