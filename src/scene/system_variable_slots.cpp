// The plain slots: stored as written (cut to their width, clamped or given a
// default where the number asks for it) and read back as stored. Numbers 21, 22, 23 and
// 146 always use the live game's slot.
#include <cstdint>

#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "gamedata/system_slots.h"
#include "scene/system_variable_families.h"
#include "text/glyph_cache.h"

namespace {

using system_variables::Clamp;

// Keeps the low 16 bits as signed: 70000 becomes 4464 and 40000 becomes -25536. Signed8 turns 200
// into -56.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Signed8(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

// Numbers 1 to 4 written with -1: the message window's place and size that follow the
// screen (layout by screen size) or the map cell.
int32_t LayoutDefault(int n) {
  // With layout by screen on a 640×480 screen at scale 1, 1 to 4 become 16, 304, 320 and 96. By a
  // 16-pixel tile they become 8, 152, 160 and 170.
  int scale = std::max(ScreenScale, 1);
  bool byScreen = SystemLayoutByScreen();
  int tile = SystemTileSize();
  switch (n) {
    case 1: return byScreen ? ScreenWidth / 40 / scale : tile / 2;
    case 2:
      return byScreen ? static_cast<int32_t>(ScreenHeight * 9.5 / 15.0 / scale)
                      : static_cast<int32_t>(tile * 9.5);
    case 3: return byScreen ? ScreenWidth / 2 / scale : tile * 10;
    default: return byScreen ? ScreenHeight / 5 / scale : 170 / scale;
  }
}

// Most numbers store into the target's slots; 21, 22, 23 and 146 always go to the live slots; 8,
// 36 and 87 to 91 go to the target's record.
void Write(const SystemValueTarget& t, int n, int32_t v) {
  SystemSlots& s = t.slots;
  SystemSlots& live = LiveSystemSlots;
  switch (n) {
    case 0: case 7: case 9: case 10: case 11: case 17: case 18: case 19: case 25: case 28:
    case 59: case 60: case 62: case 63: case 64: case 65: case 67: case 68: case 73:
      s.value[static_cast<size_t>(n)] = v;
      return;
    case 1: case 2: case 3: case 4:
      // Only -1 asks for the default. Any other value, 0 included, is stored as written.
      s.value[static_cast<size_t>(n)] = v != -1 ? v : LayoutDefault(n);
      return;
    case 5: case 6: case 37: case 40: case 41:
      s.value[static_cast<size_t>(n)] = Signed16(v);
      return;
    case 8:
      t.record.messageFontSize = v;
      return;
    case 14:
      s.value[14] = Signed8(v);
      return;
    case 15: case 16:
      // 15 and 16 never fall below 1, so 0 or -5 stores 1.
      s.value[static_cast<size_t>(n)] = std::max(v, 1);
      return;
    case 21:
      live.value[21] = v;
      return;
    case 22:
      live.value[22] = Clamp(v, 0, 3);
      return;
    case 23:
      live.value[23] = std::max(v, 0);
      return;
    case 26: case 27:
      // Below data version 230 the write is dropped and the slot keeps its old value.
      if (GameDataVersion >= 230) s.value[static_cast<size_t>(n)] = v;
      return;
    case 36:
      t.record.playerImageNumber = static_cast<int16_t>(Signed16(v));
      return;
    case 42:
      s.value[42] = Clamp(v, 0, 3);
      return;
    case 87: case 88: case 89: case 90: case 91:
      // A number past the record's party list is dropped; Read answers 0 for it.
      if (static_cast<size_t>(n - 87) < t.record.partyImageNumbers.size()) {
        t.record.partyImageNumbers[static_cast<size_t>(n - 87)] = v;
      }
      return;
    case 102:
      s.value[102] = std::max(v, 0);
      return;
    case 122: case 123: case 127:
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 1);
      return;
    case 125: {
      // The cache is cleared whenever the written value, taken before clamping, differs from the
      // one stored.
      int32_t previous = s.value[125];
      s.value[125] = Clamp(v, 1, 10);
      if (previous != v) ClearGlyphCache();
      return;
    }
    case 129: case 130:
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 10000);
      return;
    case 131: case 132:
      s.value[static_cast<size_t>(n)] = Clamp(v, -99999, 99999);
      return;
    case 134: case 135:
      // Any positive value stores 1; zero or negative stores 0.
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 1) == 1 ? 1 : 0;
      return;
    case 146:
      live.value[146] = Clamp(v, 0, 1);
      return;
    default:
      return;  // read-only: 24, 39, 49, 50, 121
  }
}

int32_t Read(const SystemValueTarget& t, int n) {
  switch (n) {
    case 8: return t.record.messageFontSize;
    case 21: case 22: case 23: case 146:
      return LiveSystemSlots.value[static_cast<size_t>(n)];
    case 36: return t.record.playerImageNumber;
    case 87: case 88: case 89: case 90: case 91: {
      size_t i = static_cast<size_t>(n - 87);
      return i < t.record.partyImageNumbers.size() ? t.record.partyImageNumbers[i] : 0;
    }
    // Numbers with no special case here, the read-only ones included, read the target's slot as
    // stored.
    default: return t.slots.value[static_cast<size_t>(n)];
  }
}

}  // namespace

const SystemVariableFamily kSlotVariables{Read, Write};
