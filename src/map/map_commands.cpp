/*
 * Converts chip numbers between the older and current data layouts, and fills a rectangle of one
 * map layer with a chip. A fill rewrites autotile cells along and just outside the rectangle from
 * the 3 x 3 neighbourhood of each cell. It ends by rebuilding the map's passage grid over that
 * area.
 */
#include "map/map_commands.h"

#include <algorithm>
#include <cstdint>

#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "map/game_map.h"

namespace {
constexpr int32_t kCellAutotile = 100000;
}  // namespace

int ConvertChipIndexLayout(int index, int direction) {
  // Current data (version at least 230 with UTF-8 text) already uses the new layout, so either
  // direction returns the index unchanged.
  if (GameDataVersion >= 230 && DataTextIsUtf8) return index;
  // Indexes from 16 move up by 16 (20 becomes 36), held at INT32_MAX instead of overflowing.
  if (direction == 1) return index < 16 ? index : static_cast<int>(std::min<int64_t>(int64_t{index} + 16, INT32_MAX));
  if (direction == -1) {
    if (index >= 16 && index <= 31) return -1;
    return index >= 32 ? index - 16 : index;
  }
  return index;
}

int AutotileQuarterShape(bool sideA, bool sideB, bool corner) {
  if (sideA && sideB) return corner ? 4 : 3;
  if (sideA) return 1;
  if (sideB) return 2;
  return 0;
}

// Each digit is one quarter, top-left first: with only the cell above the same, the top quarters
// give 1 and the bottom ones 0, so 1100; all eight the same gives 4444.
int AutotileShapeCode(const bool same[3][3]) {
  // same[row][column]: row 0 above, 2 below; column 0 left, 2 right.
  return AutotileQuarterShape(same[0][1], same[1][0], same[0][0]) * 1000 +
         AutotileQuarterShape(same[0][1], same[1][2], same[0][2]) * 100 +
         AutotileQuarterShape(same[2][1], same[1][0], same[2][0]) * 10 +
         AutotileQuarterShape(same[2][1], same[1][2], same[2][2]);
}

void FillMapChips(int layer, int x, int y, int w, int h, int chip) {
  Game_Map& map = GameMap;
  const int width = map.GetWidth(), height = map.GetHeight();
  // Only layers both declared and present in the table can be filled.
  const int layersHeld = std::min<int>(map.mapData.layerCount, static_cast<int>(map.mapData.layers.size()));
  if (layer < 0 || layer > layersHeld - 1 || chip < 0 || static_cast<size_t>(chip) >= map.chipAttributes.size() ||
      x < 0 || x >= width || y < 0 || y >= height)
    return;
  // The rectangle is cut at the right and bottom edges: width 20, x 18, w 5 gives w 2; a zero or
  // negative size leaves nothing.
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  if (w <= 0 || h <= 0) return;
  IntTable& cells = map.mapData.layers[static_cast<size_t>(layer)];
  auto cellAt = [&](int cx, int cy) -> int32_t& {
    return cells[static_cast<size_t>(cx)][static_cast<size_t>(cy)];
  };
  // Cells the map file did not fill: nothing to do outside what the layer holds.
  if (cells.size() < static_cast<size_t>(width)) return;
  for (const IntList& column : cells)
    if (column.size() < static_cast<size_t>(height)) return;
  // Chips above 31 are stored as plain tiles (32 becomes 0). Lower chips become autotile values
  // whose quotient by kCellAutotile is chip + 1, e.g. chip 3 gives 404444 and quotient 4.
  const int32_t value = chip > 31 ? chip - 32 : chip * kCellAutotile + 104444;
  for (int cx = x; cx < x + w; ++cx)
    for (int cy = y; cy < y + h; ++cy) cellAt(cx, cy) = value;

  // The mended area reaches one cell beyond the rectangle, since those neighbours' shapes depend
  // on the new cells.
  const int gx0 = std::max(x - 1, 0), gy0 = std::max(y - 1, 0);
  const int gx1 = std::min(x + w, width - 1), gy1 = std::min(y + h, height - 1);
  for (int cx = gx0; cx <= gx1; ++cx)
    for (int cy = gy0; cy <= gy1; ++cy) {
      // Cells strictly inside the rectangle keep the value just written, as all eight of their
      // neighbours hold the same fill.
      if (cx > x && cx < x + w - 1 && cy > y && cy < y + h - 1) continue;
      const int32_t k = cellAt(cx, cy) / kCellAutotile;
      // Quotients 0 and 1, which include chip 0 and plain tiles, are not autotiles and keep their
      // value.
      if (k <= 1) continue;
      bool same[3][3];
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = cx + dx, ny = cy + dy;
          // Off-map neighbours count as the same, so autotiles run on up to the map's edge.
          const bool outside = nx < 0 || nx >= width || ny < 0 || ny >= height;
          same[dy + 1][dx + 1] = outside || cellAt(nx, ny) / kCellAutotile == k;
        }
      cellAt(cx, cy) = k * kCellAutotile + AutotileShapeCode(same);
    }
  // The end corner is exclusive, hence the + 1 on the inclusive gx1 and gy1.
  map.BuildPassageGrid(true, gx0, gy0, gx1 + 1, gy1 + 1);
}

