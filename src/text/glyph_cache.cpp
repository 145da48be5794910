/*
 * Caches font handles in GlyphCache, with one row per slot, outline and quality, and the pixel
 * size as the column. Missing handles are created through the kit. ClearGlyphCache resets both the
 * kit's fonts and the rows. GetFont calls it when the creation count passes the limit or a
 * creation fails, so a reference into a row cannot be held across those calls.
 */
#include "text/glyph_cache.h"

#include <algorithm>
#include <string>

#include "foundation/error_report.h"
#include "gamedata/screen_sound.h"
#include "platform/dx.h"
#include "text/font_settings.h"

GlyphCacheStore GlyphCache;

GlyphCacheStore::GlyphCacheStore() {
  // Each row starts with 200 zero entries, so sizes up to 199 need no resize.
  for (auto& row : rows) row.assign(kRowStart, 0);
}

void ClearGlyphCache() {
  DxInitFonts();
  GlyphCache.GlyphCacheCreated = 0;
  for (auto& row : GlyphCache.rows) row.assign(GlyphCacheStore::kRowStart, 0);
}

namespace {

// The face name of a slot: the four text slots, and the keyboard input's font for slot 4.
std::string& SlotName(int slot) {
  // Any slot outside 0..3 resolves to the keyboard input's name, which is filled in with the
  // language font when empty.
  if (slot >= 0 && slot < 4) return TextFonts.SlotFontNames[slot];
  std::string& input = TextFonts.DefaultFontName;
  if (input.empty()) input = TextFonts.LanguageFontName;
  return input;
}

}  // namespace

int GlyphCacheStore::GetFont(int slot, int pixelSize, int thickness, int outline, int mode) {
  // Requests outside the rows are brought inside them.
  slot = std::clamp(slot, 0, kSlots - 1);
  outline = std::clamp(outline, 0, kOutlines - 1);
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  if (TextFonts.SlotFontNames.size() < 4) TextFonts.SlotFontNames.resize(4);
  int quality = TextFonts.FontAntialias != 0 ? 1 : 0;
  int plainType = TextFonts.FontTypePlain, edgedType = TextFonts.FontTypeEdged;
  // Modes 0 and 1 fix the quality and types regardless of the settings. For example, mode 1 with
  // outline 2 uses type 35 in an anti-aliased row.
  if (mode == 0) {
    quality = 0;
    plainType = 0;
    edgedType = 1;
  } else if (mode == 1) {
    quality = 1;
    plainType = 34;
    edgedType = 35;
  }
  const int type = outline == 0 ? plainType : edgedType;
  // Once 101 handles have been created since the last clear, the next request clears everything
  // first.
  if (GlyphCacheCreated > kCreationLimit) ClearGlyphCache();
  // Slot 2, outline 3, quality 1 gives 2*20 + 3*2 + 1 = 47, within the 100 rows.
  const int rowIndex = RowIndex(slot, outline, quality);
  // A clear empties the rows: take the entry afresh after each.
  auto entry = [&]() -> int32_t& {
    std::vector<int32_t>& row = rows[rowIndex];
    if (row.size() < size_t(pixelSize) + 1) row.resize(size_t(pixelSize) + 1, 0);
    return row[pixelSize];
  };
  // A stored handle is returned without counting a creation.
  if (entry() != 0) return entry();
  int handle = DxCreateFont(SlotName(slot), pixelSize, thickness, type, outline);
  if (handle <= 0) {
    ClearGlyphCache();
    handle = DxCreateFont(SlotName(slot), pixelSize, thickness, type, outline);
  }
  if (handle <= 0) {
    ReportError(true, SlotName(slot), "This font was not generable.", "");
    // The slot's name is replaced in TextFonts itself, so later requests for the slot use the
    // language font.
    SlotName(slot) = TextFonts.LanguageFontName;
    handle = DxCreateFont(SlotName(slot), pixelSize, thickness, type, outline);
  }
  // entry() resolves the row again, because the clears above have reassigned its vector.
  entry() = handle;
  ++GlyphCacheCreated;
  return handle;
}
