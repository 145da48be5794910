// Map cells as chip numbers, chip attributes and tags, the passability tests and the
// passage grid. Positions are half tiles: tile (tx, ty) covers the cells 2tx, 2tx + 1
// across and 2ty, 2ty + 1 down; a character at (x, y) stands on the row y + 1.
//
// Every read is guarded: a chip number outside the tile set's lists is impassable, has no
// flags and tag 0; a layer, column or row the map lacks reads as an empty cell; a map of
// size 0 has no cells.
#include <algorithm>
#include <climits>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/processing_location.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "messages/message_table.h"

namespace {

constexpr int kNoChip = 0;
constexpr int kBuildAll = 2000000000;
constexpr int kSliceCells = 100000;

// The cells a whole-map build may do in one call: every map fits, so such a build always
// finishes at once unless a test lowers it to see a build in progress.
int64_t& WholeMapBudget() {
  static int64_t cells = kBuildAll;
  return cells;
}
const GameStateRegistrar kWholeMapBudgetReset{"passage grid budget", [] { WholeMapBudget() = kBuildAll; }};

// v modulo m into 0 .. m - 1 (m above 0); a v already in range skips the division.
int Wrap(int v, int m) {
  if (v >= 0 && v < m) return v;
  const int r = v % m;
  return r < 0 ? r + m : r;
}

bool Has(int flags, int bits) { return (flags & bits) == bits; }

// The chip number of the cell at a tile column and row of one layer; an empty cell where
// the map lacks the layer, the column or the row.
int ChipOfTile(const Game_Map& map, size_t column, size_t row, int layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= map.mapData.layers.size()) return kNoChip;
  const IntTable& cells = map.mapData.layers[static_cast<size_t>(layer)];
  if (column >= cells.size() || row >= cells[column].size()) return kNoChip;
  return ChipNumberOfCell(cells[column][row]);
}


int MovementUnit() { return GameBasicSettings.StepMode ? *GameBasicSettings.StepMode : 0; }

}  // namespace

int ChipNumberOfCell(int cellValue) {
  return cellValue < kEmptyCell ? cellValue + 32 : cellValue / kEmptyCell - 1;
}

int ConvertChipNumber(int n) {
  if (n >= 8) return n + 24;
  if (n >= 0) return n;
  if (n >= -34 && n <= -11) return -3 - n;
  ReportError(true, GetMessageText(L"チップ番号変換に失敗しました、開発者に連絡してください"),
              FormatMessageText(GetMessageText(L"変換しようとしたチップ番号 [%d]"), n),
              FormatProcessingLocation(false));
  return kNoChip;
}

int Game_Map::LayerCountHeld() const {
  return std::clamp<int>(mapData.layerCount, 0, static_cast<int>(mapData.layers.size()));
}

bool Game_Map::ValidChip(int chip) const {
  return chip >= 0 && static_cast<size_t>(chip) < chipAttributes.size();
}

int Game_Map::AttributesOf(int chip) const {
  return ValidChip(chip) ? chipAttributes[static_cast<size_t>(chip)] : 0;
}

int Game_Map::ChipAt(int x, int y, int layer) const {
  const int w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1 || w > INT_MAX / 2 || h > INT_MAX / 2) return kNoChip;
  return ChipOfTile(*this, static_cast<size_t>(Wrap(x, 2 * w) / 2), static_cast<size_t>(Wrap(y, 2 * h) / 2), layer);
}

bool Game_Map::IsInBounds(int x, int y, bool halfHeight) const {
  const int64_t w = GetWidth(), h = GetHeight();
  const bool xIn = loopHorizontal || (x >= 0 && x <= 2 * w - 2);
  const bool yIn = loopVertical || (y >= (halfHeight ? -1 : 0) && y <= 2 * h - 2);
  return xIn && yIn;
}

bool Game_Map::IsPassable(int x, int y, int direction, int type, bool halfHeight) const {
  if (!IsInBounds(x, y, halfHeight)) return false;
  const int w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1 || w > INT_MAX / 2 || h > INT_MAX / 2) return false;
  // Negative coordinates on a looping axis would pass every parity test below.
  if (loopHorizontal) x = Wrap(x, 2 * w);
  if (loopVertical) y = Wrap(y, 2 * h);
  const int64_t row = int64_t{y} + 1;
  const int shift = direction / 2 - 1;
  const int dirBit = shift >= 0 && shift < 4 ? (1 << shift) : 0;
  const bool xOdd = (x & 1) != 0;
  const int top = std::min(LayerCountHeld(), MapLayerSetting()) - 1;
  // The cells read are those of ChipAt(c, row, layer), wrapped once for all layers.
  const size_t tileRow = static_cast<size_t>(Wrap(static_cast<int>(row), 2 * h) / 2);

  for (int i = 0; i < 2; ++i) {
    const int64_t c = int64_t{x} + i;
    const size_t tileColumn = static_cast<size_t>(Wrap(static_cast<int>(c), 2 * w) / 2);
    for (int layer = top; layer >= 0; --layer) {
      const int chip = ChipOfTile(*this, tileColumn, tileRow, layer);
      if (chip == kNoChip && layer > 0) continue;
      if (!ValidChip(chip)) return false;
      const int flags = chipAttributes[static_cast<size_t>(chip)];
      if (flags & kChipQuarters) {
        if (type == 2 && (flags & kChipWall)) return false;
        const bool rowOdd = (row & 1) != 0;
        if ((c & 1) == 0) {
          if ((rowOdd && (flags & kChipLeftClosed)) || (!rowOdd && (flags & kChipUpClosed))) return false;
        } else {
          if ((!rowOdd && (flags & kChipRightClosed)) || (rowOdd && (flags & kChipDownClosed))) return false;
        }
      } else {
        if (direction == 6 && i == 0 && (flags & kChipRightClosed) && xOdd) return false;
        if (direction == 4 && i == 1 && (flags & kChipLeftClosed) && xOdd) return false;
        if (type == 1 && (flags & dirBit)) {
          if (direction == 6 && i == 0 && (flags & kChipRightClosed) && !xOdd) return false;
          if (direction == 4 && i == 0 && (flags & kChipLeftClosed) && !xOdd) return false;
          if (direction == 2 && (y & 1) == 0 && (flags & kChipDownClosed)) return false;
          if (direction == 8 && (y & 1) != 0 && (flags & kChipUpClosed)) return false;
        } else if (type == 2) {
          if ((direction == 2 && (flags & kChipDownClosed)) || (direction == 8 && (flags & kChipUpClosed)) ||
              (direction == 4 && (flags & kChipLeftClosed)) || (direction == 6 && (flags & kChipRightClosed)))
            return false;
        }
        if (Has(flags, kChipWall)) return false;
      }
      if (!(flags & kChipSeeThrough)) break;
    }
  }
  return true;
}

bool Game_Map::IsCellPassable(int x, int y) const {
  const int64_t w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1 || w > INT_MAX / 2 || h > INT_MAX / 2) return false;
  if (!loopHorizontal && (x < 0 || x > 2 * w - 1)) return false;
  if (!loopVertical && (y < 0 || y > 2 * h - 1)) return false;
  if (loopHorizontal) x = Wrap(x, static_cast<int>(2 * w));
  if (loopVertical) y = Wrap(y, static_cast<int>(2 * h));
  for (int layer = LayerCountHeld() - 1; layer >= 0; --layer) {
    const int chip = ChipAt(x, y, layer);
    if (chip == kNoChip && layer > 0) continue;
    if (!ValidChip(chip)) return false;
    const int flags = chipAttributes[static_cast<size_t>(chip)];
    if (Has(flags, kChipWall)) return false;
    if (flags & kChipSeeThrough) continue;
    if (flags & kChipQuarters) {
      if ((x & 1) == 0) return !(((y & 1) && (flags & kChipLeftClosed)) || (!(y & 1) && (flags & kChipUpClosed)));
      return !((!(y & 1) && (flags & kChipRightClosed)) || ((y & 1) && (flags & kChipDownClosed)));
    }
    if (flags & kChipBelowDecidesCell) continue;
    return true;
  }
  return true;
}

bool Game_Map::HasFlag40Below(int x, int y) const {
  if (mapId == -1) return false;
  for (int layer = LayerCountHeld() - 1; layer >= 0; --layer) {
    if ((AttributesOf(ChipAt(x, y + 1, layer)) & kChipLowerHalf) &&
        (AttributesOf(ChipAt(x + 1, y + 1, layer)) & kChipLowerHalf))
      return true;
  }
  return false;
}

bool Game_Map::IsSpecialCell(int x, int y) const {
  if (mapId == -1) return false;
  for (int layer = LayerCountHeld() - 1; layer >= 0; --layer)
    if (AttributesOf(ChipAt(x, y, layer)) & kChipSpecial) return true;
  return false;
}

bool Game_Map::IsSpecialAround(int x, int y) const {
  if (mapId == -1) return false;
  if (MovementUnit() == 1) return IsSpecialCell(x, y);
  static constexpr int kAround[6][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  for (int layer = LayerCountHeld() - 1; layer >= 0; --layer) {
    bool allValid = true, special = false;
    for (const auto& d : kAround) {
      const int chip = ChipAt(x + d[0], y + d[1], layer);
      allValid = allValid && ValidChip(chip);
      special = special || (AttributesOf(chip) & kChipSpecial);
    }
    if (allValid && special) return true;
  }
  return false;
}

int Game_Map::TileTagAt(int x, int y) const {
  if (mapId == -1) return 0;
  auto tag = [&](int chip) {
    return chip >= 0 && static_cast<size_t>(chip) < chipTags.size() ? int{chipTags[static_cast<size_t>(chip)]} : 0;
  };
  for (int layer = LayerCountHeld() - 1; layer >= 0; --layer) {
    const int a = tag(ChipAt(x, y + 1, layer)), b = tag(ChipAt(x + 1, y + 1, layer));
    if (a != 0 || b != 0) return std::max(a, b);
  }
  return 0;
}

bool Game_Map::BuildPassageGrid(bool keep, int x0, int y0, int x1, int y1) {
  const int w = std::max(0, GetWidth()), h = std::max(0, GetHeight());
  bool whole = x0 == 0 && y0 == 0 && x1 == kWholeMap && y1 == kWholeMap;
  const bool sized = passageGrid.size() == static_cast<size_t>(w) &&
                     std::all_of(passageGrid.begin(), passageGrid.end(),
                                 [h](const auto& column) { return column.size() == static_cast<size_t>(h); });
  // A kept grid of another size than the map's is rebuilt whole.
  if (keep && !sized) whole = true;
  if (!keep || !sized) {
    passageGridComplete = 0;
    passageGridNextColumn = 0;
    passageGrid.assign(static_cast<size_t>(w), std::vector<uint8_t>(static_cast<size_t>(h), 0));
  }

  int firstColumn, endColumn, firstRow, endRow;
  int64_t budget = kBuildAll;
  if (whole) {
    budget = WholeMapBudget();
    firstColumn = std::clamp(passageGridNextColumn, 0, w);
    endColumn = w;
    firstRow = 0;
    endRow = h;
  } else {
    passageGridComplete = 0;
    firstColumn = std::clamp(x0, 0, w);
    endColumn = std::clamp(x1, 0, w);
    firstRow = std::clamp(y0, 0, h);
    endRow = std::clamp(y1, 0, h);
    const int64_t cells = int64_t{std::max(0, endColumn - firstColumn)} * std::max(0, endRow - firstRow);
    if (cells >= kSliceCells) budget = kSliceCells;
    // The same rectangle asked again goes on where the last slice stopped.
    const PassageSlice asked{x0, y0, x1, y1};
    if (passageSliceResume > firstColumn && passageSlice == asked)
      firstColumn = std::min(passageSliceResume, endColumn);
    passageSlice = asked;
    passageSliceResume = 0;
  }
  if (passageGridComplete != 0 || firstColumn >= endColumn || firstRow >= endRow) {
    if (whole) {
      passageGridNextColumn = w;
      passageGridComplete = 1;
    }
    return true;
  }

  // The four straight steps of every tile, one column at a time, with the columns beside
  // it: a diagonal step asks the straight steps of the tiles around (rows firstRow - 1 to
  // endRow, index ty - firstRow + 1).
  const size_t span = static_cast<size_t>(endRow - firstRow) + 2;
  auto straight = [&](int tx, std::vector<uint8_t>& out) {
    out.resize(span);
    for (size_t r = 0; r < span; ++r) {
      const int hx = 2 * tx, hy = 2 * (firstRow + static_cast<int>(r) - 1);
      out[r] = static_cast<uint8_t>((IsPassable(hx, hy, 8, 2, true) ? kPassUp : 0) |
                                    (IsPassable(hx, hy, 6, 2, true) ? kPassRight : 0) |
                                    (IsPassable(hx, hy, 2, 2, true) ? kPassDown : 0) |
                                    (IsPassable(hx, hy, 4, 2, true) ? kPassLeft : 0));
    }
  };
  std::vector<uint8_t> left, here, right;
  straight(firstColumn - 1, left);
  straight(firstColumn, here);
  for (int tx = firstColumn; tx < endColumn; ++tx) {
    budget -= endRow - firstRow;
    straight(tx + 1, right);
    std::vector<uint8_t>& column = passageGrid[static_cast<size_t>(tx)];
    for (int ty = firstRow; ty < endRow; ++ty) {
      const size_t r = static_cast<size_t>(ty - firstRow) + 1;
      int bits = here[r];
      if (Has(bits, kPassUp | kPassLeft) && (left[r] & kPassUp) && (here[r - 1] & kPassLeft)) bits |= kPassUpLeft;
      if (Has(bits, kPassUp | kPassRight) && (right[r] & kPassUp) && (here[r - 1] & kPassRight)) bits |= kPassUpRight;
      if (Has(bits, kPassDown | kPassLeft) && (left[r] & kPassDown) && (here[r + 1] & kPassLeft)) bits |= kPassDownLeft;
      if (Has(bits, kPassDown | kPassRight) && (right[r] & kPassDown) && (here[r + 1] & kPassRight)) bits |= kPassDownRight;
      column[static_cast<size_t>(ty)] = static_cast<uint8_t>(bits);
    }
    left.swap(here);
    here.swap(right);
    const bool last = tx == endColumn - 1;
    if (last) {
      if (whole) {
        passageGridNextColumn = w;
        passageGridComplete = 1;
      } else if (passageGridNextColumn == w) {
        passageGridComplete = 1;
      }
      return true;
    }
    if (budget <= 0) {
      if (whole) {
        passageGridNextColumn = tx + 1;
      } else {
        passageGridNextColumn = std::min(passageGridNextColumn, tx + 1);
        passageSliceResume = tx + 1;
      }
      return false;
    }
  }
  return true;
}

void SetWholeMapPassageBudgetForTest(int64_t cells) { WholeMapBudget() = cells; }
