// The map: its display position (live store only), the fog and panorama numbers whose
// layers reload on a write, and whether the player is moving.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "gamedata/system_slots.h"
#include "map/game_map.h"
#include "map/map_view.h"
#include "scene/system_variable_families.h"

namespace {

using system_variables::Clamp;
using system_variables::IsLive;

// Asks the player to refresh its moving flag on every read of 35.
bool SystemPlayerMoving() { return GamePlayer.UpdateMovingFlag(); }

// The map display position answered by 104 and 105: the scroll in pixels, folded into
// the map; with no map (size 0) there is nothing to fold into and the answer is 0.
int32_t ReadDisplayX() {
  // displayX is kept in quarter pixels. With a width of 20 tiles of 16 (320 pixels), displayX 1000
  // gives 250, which is past (20 - 10) × 16 = 160, so 104 reads -70. The C++ remainder keeps the
  // sign of a negative scroll.
  int64_t tile = SystemTileSize();
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetWidth()) * tile;
  if (mapPixels <= 0) return 0;
  int64_t x = (GameMap.displayX / 4) % mapPixels;
  while (x > (static_cast<int64_t>(GameMap.GetWidth()) - 10) * tile) x -= mapPixels;
  return static_cast<int32_t>(x);
}

int32_t ReadDisplayY() {
  int64_t tile = SystemTileSize();
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetHeight()) * tile;
  if (mapPixels <= 0) return 0;
  // Same folding as X, but with a margin of 7.5 tiles. For 15 tiles of 16 (240 pixels) the
  // threshold is 120, so a y of 200 reads as -40.
  int64_t y = (GameMap.displayY / 4) % mapPixels;
  while (static_cast<double>(y) > (GameMap.GetHeight() - 7.5) * static_cast<double>(tile)) {
    y -= mapPixels;
  }
  return static_cast<int32_t>(y);
}

void WriteDisplayX(int32_t v) {
  // On a looping map the scroll may run half a screen past either edge. Otherwise it stays between
  // 0 and map width minus screen width. With a 320-pixel screen on a 640-pixel map that is 0 to
  // 320, and a map narrower than the screen pins it at 0.
  int64_t scale = std::max(ScreenScale, 1);
  int64_t w = ScreenWidth / scale;
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetWidth()) * SystemTileSize();
  int64_t x = GameMap.loopHorizontal != 0 ? Clamp(v, 1 - w / 2, mapPixels - w / 2)
                                          : Clamp(v, 0, std::max<int64_t>(0, mapPixels - w));
  // Stored back in quarter pixels: 100 becomes 400.
  GameMap.displayX = Clamp(x * 4, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
}

void WriteDisplayY(int32_t v) {
  int64_t scale = std::max(ScreenScale, 1);
  int64_t h = ScreenHeight / scale;
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetHeight()) * SystemTileSize();
  int64_t y = GameMap.loopVertical != 0 ? Clamp(v, -h / 2 - 1, mapPixels - h / 2 + 1)
                                        : Clamp(v, 0, mapPixels - h + 1);
  GameMap.displayY = Clamp(y * 4, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
}

// Fog and panorama store into the target's slots but reload the layers on every write, snapshot
// targets included.
void Write(const SystemValueTarget& t, int n, int32_t v) {
  SystemSlots& s = t.slots;
  switch (n) {
    case 61:
      s.value[61] = v;
      ReloadFogLayer();
      return;
    case 66:
      s.value[66] = v;
      ReloadPanoramaLayer();
      return;
    case 104:
      // Snapshots carry no scroll, so 104 and 105 written to them are dropped.
      if (IsLive(t)) WriteDisplayX(v);
      return;
    case 105:
      if (IsLive(t)) WriteDisplayY(v);
      return;
    default:
      return;  // read-only: 35
  }
}

int32_t Read(const SystemValueTarget& t, int n) {
  switch (n) {
    case 35: return SystemPlayerMoving() ? 1 : 0;
    case 104: return ReadDisplayX();
    case 105: return ReadDisplayY();
    default: return t.slots.value[static_cast<size_t>(n)];  // 61, 66
  }
}

}  // namespace

const SystemVariableFamily kMapVariables{Read, Write};
