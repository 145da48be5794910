// The variable-plus command (124): the frame (target, indirect target, operator, limit)
// and the character and position readings. The map may be missing (width or height 0), the
// zoom may be 0 and chip numbers may lie beyond the tile set: every reading guards its
// divisions and its table lookups and answers -1 where it names an event, 0 otherwise.
#include "interpreter/commands_variable_plus.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/variable_math.h"
#include "map/character_settings.h"
#include "map/character_sprite.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_commands.h"
#include "map/map_units.h"
#include "map/map_view.h"
#include "map/tilemap.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"

namespace variable_plus {
namespace {

using variable_math::Limit;
using variable_math::LimitReal;

// Flag bits of argument 2. Bits 8 to 11 choose Combine's operator, bits 12 to 15 the category, and
// bits 16 to 23 the position item.
constexpr uint32_t kLimitSmall = 0x1;
constexpr uint32_t kIndirectTarget = 0x10;
constexpr uint32_t kHalfTiles = 0x20;
constexpr int32_t kSmallLimit = 999999;
// An indirect target below 1000000 is read as a normal variable number offset by this base.
constexpr int32_t kNormalVariableBase = 2000000;
constexpr int32_t kNoEvent = -1;
// Position items from this number on read a screen point rather than a map cell.
constexpr int kPointItems = 150;

// This starts true and is set again by ArmOutOfMapWarning. The first out-of-map position in test
// play clears it, so the warning shows at most once per arming.
bool warningArmed = true;

int64_t Wrap(int64_t v, int64_t m) { return m > 0 ? v % m : v; }  // sign of v, as C++ does
// Adding m before taking the remainder maps values down to -m into 0..m-1, so WrapUp(-1, 40) is
// 39. Without a positive modulus the value passes through unchanged.
int64_t WrapUp(int64_t v, int64_t m) { return m > 0 ? (v + m) % m : v; }

// A half-tile coordinate wrapped into 0 .. 2 x tiles - 1; as it stands without a map.
int WrapCell(int v, int tiles) {
  // For example, tiles 20 gives m = 40, so v = -1 becomes 39 and v = 41 becomes 1.
  const int64_t m = 2 * int64_t{tiles};
  return m > 0 ? static_cast<int>((v % m + m) % m) : v;
}

// A negative map width or height reads as 0, which the division guards then treat as no map.
int Width() { return std::max(0, GameMap.GetWidth()); }
int Height() { return std::max(0, GameMap.GetHeight()); }
// The layer count is clamped to 0..1000, so loops over layers stay bounded whatever count is
// stored.
int LayerCount() { return std::clamp<int>(GameMap.mapData.layerCount, 0, 1000); }

// Player-side characters and those with noCollision are not treated as map events.
bool IsMapEvent(const Game_Character& c) { return !c.isPlayerSide && !c.noCollision; }

// The active page's contact widths (extra option bytes 1 and 2); 0 without a page or bytes.
int ContactWidth(const Game_Event& e, int which) {
  // A pageIndex below 0 means no active page. That, or fewer than three option bytes, answers 0.
  if (e.pageIndex < 0 || e.page.extraSettings.size() < 3) return 0;
  return e.page.extraSettings[static_cast<size_t>(which)];
}

int Tag(int chip) {
  // Chip numbers outside the tag table read as tag 0.
  const ByteList& tags = GameMap.chipTags;
  return chip >= 0 && static_cast<size_t>(chip) < tags.size() ? int{tags[static_cast<size_t>(chip)]} : 0;
}

// ---- Category 1 ---------------------------------------------------------------------

bool MovesForPattern(const Game_Character& c) {
  return c.wasMoving || c.moving || c.wasMoving2 || c.pixelMoveGrace >= 1;
}

int32_t ShownPattern(const Game_Character& c) {
  switch (c.spriteOption) {
    case 0: return c.pattern;
    // Option 1 shows the pattern shifted by one while moving and 0 when still. Option 2 adds the
    // walk-pattern count from the character settings while moving.
    case 1: return MovesForPattern(c) ? c.pattern + 1 : 0;
    case 2: return MovesForPattern(c) ? c.pattern + CharacterSettingByte(kSettingWalkPatterns) : c.pattern;
    default: return 0;
  }
}

int32_t MovingFlag(Game_Character& c) {
  if (IsMapEvent(c)) {
    // A map event without an active page is never moving.
    if (static_cast<Game_Event&>(c).pageIndex < 0) return 0;
    return c.UpdateMovingFlag() || c.pixelMovedX1 != 0 || c.pixelMovedY1 != 0 ? 1 : 0;
  }
  // Other characters count as moving if they move for the pattern or have moved a pixel on either
  // axis in either record.
  return MovesForPattern(c) || c.pixelMovedX1 != 0 || c.pixelMovedY1 != 0 || c.pixelMovedX2 != 0 ||
                 c.pixelMovedY2 != 0
             ? 1
             : 0;
}

int32_t PassableDirections(const Game_Character& c) {
  const int w = Width(), h = Height();
  // Half-tile coordinates are wrapped into the map before the passability checks.
  const int hx = static_cast<int>(WrapUp(c.x, 2 * int64_t{w})), hy = static_cast<int>(WrapUp(c.y, 2 * int64_t{h}));
  const bool up = c.CanMove(hx, hy, 8), left = c.CanMove(hx, hy, 4);
  const bool right = c.CanMove(hx, hy, 6), down = c.CanMove(hx, hy, 2);
  // Bits 1, 2, 4 and 8 are up, left, right and down. With eight facing directions, a diagonal bit
  // is set when both of its sides are open, so up and left give 1 + 2 + 16 = 19.
  int32_t r = (up ? 1 : 0) + (left ? 2 : 0) + (right ? 4 : 0) + (down ? 8 : 0);
  if (CharacterSettingByte(kSettingFacingDirections) == 8) {
    r += (up && left ? 16 : 0) + (up && right ? 32 : 0) + (down && left ? 64 : 0) + (down && right ? 128 : 0);
  }
  return r;
}

bool NearScreen(const Game_Character& c) {
  const int64_t mapW = int64_t{Width()} * ChipSize, mapH = int64_t{Height()} * ChipSize;
  // Without a map, nothing counts as near the screen.
  if (mapW <= 0 || mapH <= 0) return false;
  const int64_t sx = c.ScreenX(true) % mapW, sy = c.ScreenY(true) % mapH;
  // The position, wrapped by the map size in pixels, must lie within one chip of the view on the
  // left, right and top, and within two chips below it.
  return -ChipSize < sx && sx < ViewWidth + ChipSize && -ChipSize < sy && sy < int64_t{ViewHeight} + 2 * ChipSize;
}

int32_t Zoomed(int64_t s, int64_t centre) {
  // This scales the distance from the zoom centre by the zoom percentage. For example, s 300,
  // centre 200 and zoom 150 give 300 + 100 * 50 / 100 = 350.
  return Limit(s + (s - centre) * (int64_t{GameMap.zoomPercent} - 100) / 100);
}

CharacterSprite* LoadedSprite(Game_Character& c) {
  // The graphic is loaded before its size or frame is read.
  if (c.sprite != nullptr) c.sprite->LoadGraphic(false);
  return c.sprite;
}

// A sprite with a graphic number counts as a single cell. Otherwise it has its own columns and
// four rows.
int32_t SpriteColumns(CharacterSprite* s) { return s == nullptr ? 0 : s->graphicNumber >= 0 ? 1 : s->columns; }
int32_t SpriteRows(CharacterSprite* s) { return s == nullptr ? 0 : s->graphicNumber >= 0 ? 1 : 4; }

int32_t DrawnCell(Game_Character& c) {
  CharacterSprite* s = LoadedSprite(c);
  if (s == nullptr) return 0;
  s->UpdatePatternFrame();
  const int64_t cells = int64_t{SpriteRows(s)} * SpriteColumns(s);
  // From data version 340, an effect value within 1..cells names the drawn cell. Otherwise the
  // sprite's current frame is used.
  if (GameDataVersion >= 340 && c.effectValue >= 1 && c.effectValue <= cells) return c.effectValue;
  return s->frame;
}

// ---- Category 2 ---------------------------------------------------------------------

void WarnOutOfMap(int32_t x, int32_t y, bool half) {
  const int64_t u = half ? 2 : 1;
  const int64_t maxX = int64_t{Width()} * u - 1, maxY = int64_t{Height()} * u - 1;
  // Only test play warns, and only while the warning is armed.
  if (TestPlayFlag == 0 || !warningArmed) return;
  if (x >= 0 && x <= maxX && y >= 0 && y <= maxY) return;
  // The warning is disarmed before the version check, so older data versions use it up without
  // showing it.
  warningArmed = false;
  if (GameDataVersion < 230) return;
  ReportError(true,
              GetMessageText(L"【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です (動作は可、このｴﾗｰは1度だけ表示されます)"),
              FormatMessageText(GetMessageText(L"指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）"), x, y,
                                static_cast<int>(Limit(maxX)), static_cast<int>(Limit(maxY))),
              FormatProcessingLocation(false));
}

int TopChip(int cx, int cy) {
  // This searches from the top layer down to layer 1 for a nonzero chip. Layer 0's chip is the
  // answer when every layer above it is empty.
  for (int layer = LayerCount() - 1; layer > 0; --layer) {
    const int chip = GameMap.ChipAt(cx, cy, layer);
    if (chip != 0) return chip;
  }
  return GameMap.ChipAt(cx, cy, 0);
}

// Layers 3 and 4 exist only on maps with more layers.
bool LayerInUse(int layer) { return layer < 3 || LayerCount() > layer; }

int32_t LayerTag(int32_t x, int32_t y, int layer, bool half) {
  if (!LayerInUse(layer)) return 0;
  if (half) return Tag(GameMap.ChipAt(x, y, layer));
  // A whole tile maps to half cells 2x and 2x + 1 on row 2y + 1. For example, tile (3, 4) reads
  // cells (6, 9) and (7, 9) and gives the larger of their tags.
  const int cx = static_cast<int>(Limit(2 * int64_t{x})), cy = static_cast<int>(Limit(2 * int64_t{y} + 1));
  return std::max(Tag(GameMap.ChipAt(cx, cy, layer)), Tag(GameMap.ChipAt(cx + 1, cy, layer)));
}

int32_t TileTag(int32_t x, int32_t y, int cx, int cy, bool half) {
  // Whole tiles use the map's tile tag directly, while half cells depend on the data version.
  if (!half) return GameMap.TileTagAt(cx, cy);
  if (GameDataVersion >= 318) {
    // From version 318, the highest layer with a nonzero tag decides.
    for (int layer = LayerCount() - 1; layer >= 0; --layer) {
      const int t = Tag(GameMap.ChipAt(x, y, layer));
      if (t != 0) return t;
    }
    return 0;
  }
  if (GameDataVersion >= 203) return GameMap.TileTagAt(x, y);
  // Before version 203, layer 2 is read first, then the layers from LayerCount() - 2 downward
  // until a tag is found.
  int t = Tag(GameMap.ChipAt(x, y, 2));
  for (int layer = LayerCount() - 2; t == 0 && layer >= 0; --layer) t = Tag(GameMap.ChipAt(x, y, layer));
  return t;
}

int32_t EventOnPosition(int32_t x, int32_t y, bool half) {
  for (const Game_Event& e : GameMap.events) {
    // Events whose eraseFadeTotal is not -1 are skipped, and the first matching event in list
    // order answers.
    if (e.eraseFadeTotal != -1) continue;
    // For whole-tile positions, the event's half coordinates are divided by 2 before comparing.
    const bool on = half ? (e.x == x && e.y == y) : (e.x / 2 == x && e.y / 2 == y);
    if (on) return e.id;
  }
  return kNoEvent;
}

int32_t Blocked(int cx, int cy, bool half, bool countEvents) {
  if (half) {
    const bool free = GameMap.IsCellPassable(cx, cy) && (!countEvents || IsCellFreeOfEvents(cx, cy, true));
    return free ? 0 : 1;
  }
  // With tall collision 1, both the cell and the one above it must be passable. Any setting other
  // than 0 or 1 leaves free false, so the cell reads as blocked.
  const int tall = CharacterSettingByte(kSettingTallCollision);
  bool free = false;
  if (tall == 1) {
    free = GameMap.IsPassable(cx, cy, 0, 0, true) && GameMap.IsPassable(cx, cy - 1, 0, 0, true);
  } else if (tall == 0) {
    free = GameMap.IsPassable(cx, cy, 0, 0, false);
  }
  // Item 3 also requires the cell to be free of events.
  if (free && countEvents) free = IsCellFreeOfEvents(cx, cy, false);
  return free ? 0 : 1;
}

int32_t LayerChip(int cx, int cy, int layer) {
  if (!LayerInUse(layer)) return 0;
  return ConvertChipIndexLayout(GameMap.ChipAt(cx, cy, layer), -1);
}

int32_t AttributeFlags(int cx, int cy, int layer) {
  if (!LayerInUse(layer)) return 0;
  const int chip = GameMap.ChipAt(cx, cy, layer);
  const IntList& attributes = GameMap.chipAttributes;
  // Chips outside the attribute table answer -1 rather than 0.
  if (chip < 0 || static_cast<size_t>(chip) >= attributes.size()) return -1;
  const int32_t a = attributes[static_cast<size_t>(chip)];
  // Five attribute bits are packed into bits 1, 2, 4, 8 and 16 of the result.
  return ((a & 0x10) ? 1 : 0) | ((a & 0x100) ? 2 : 0) | ((a & 0x200) ? 4 : 0) | ((a & 0x40) ? 8 : 0) |
         ((a & 0x80) ? 16 : 0);
}

bool IsAutotile(int chip) { return chip >= 1 && chip <= 31; }

int32_t AutotileQuery(int k, int cx, int cy, bool half) {
  // The cell as the chip reads wrap it: the piece is asked of the same cell.
  cx = WrapCell(cx, Width());
  cy = WrapCell(cy, Height());
  int layer = 0;
  int chip = GameMap.ChipAt(cx, cy, 0);
  // The highest layer above 0 that holds an autotile chip is the one asked. Layer 0's chip is the
  // fallback.
  for (int l = LayerCount() - 1; l >= 1; --l) {
    const int c = GameMap.ChipAt(cx, cy, l);
    if (IsAutotile(c)) {
      layer = l;
      chip = c;
      break;
    }
  }
  // Without a tilemap view, or without an autotile chip, the answer is -1.
  if (!MapSceneView().tilemap || !IsAutotile(chip)) return -1;
  // Items 11..16 ask for pieces 0..5. Item 16's result is converted to the chip index layout.
  const int r = GetAutotilePiece(k - 11, chip, cx, cy, layer, half);
  return k == 16 ? ConvertChipIndexLayout(r, -1) : r;
}

int32_t PassableFromNeighbours(int32_t x, int32_t y, int cx, int cy, bool half) {
  const Game_Map& m = GameMap;
  bool up, left, right, down;
  if (!half) {
    // Each whole-tile direction requires leaving this cell that way and entering the cell two half
    // cells over from the opposite side.
    up = m.IsPassable(cx, cy, 8, 2, true) && m.IsPassable(cx, cy - 2, 2, 2, true);
    left = m.IsPassable(cx, cy, 4, 2, true) && m.IsPassable(cx - 2, cy, 6, 2, true);
    right = m.IsPassable(cx, cy, 6, 2, true) && m.IsPassable(cx + 2, cy, 4, 2, true);
    down = m.IsPassable(cx, cy, 2, 2, true) && m.IsPassable(cx, cy + 2, 8, 2, true);
  } else {
    const bool tall = CharacterSettingByte(kSettingTallCollision) == 1;
    // With tall collision, upward movement is checked from the cell above the given one.
    up = tall ? m.IsPassable(x, y - 1, 8, 1, true) && m.IsPassable(x, y - 2, 2, 1, true)
              : m.IsPassable(x, y, 8, 1, false) && m.IsPassable(x, y - 1, 2, 1, false);
    left = m.IsPassable(x, y, 4, 1, tall) && m.IsPassable(x - 1, y, 6, 1, tall);
    right = m.IsPassable(x, y, 6, 1, tall) && m.IsPassable(x + 1, y, 4, 1, tall);
    down = m.IsPassable(x, y, 2, 1, tall) && m.IsPassable(x, y + 1, 8, 1, tall);
  }
  return (up ? 1 : 0) + (left ? 2 : 0) + (right ? 4 : 0) + (down ? 8 : 0);
}

int32_t PassableFromAttributes(int32_t x, int32_t y, int cx, int cy, bool half) {
  int kept[8];
  int count = 0;
  const int top = LayerCount() - 1;
  // This collects up to eight distinct chips from the top layer down. It keeps going only while
  // the last chip read is 0 or carries attribute 0x200. An empty stack falls back to layer 0's
  // chip.
  int last = top >= 0 ? GameMap.ChipAt(cx, cy, top) : 0;
  if (top >= 0 && last != 0) kept[count++] = last;
  auto attributes = [](int chip) {
    const IntList& a = GameMap.chipAttributes;
    return chip >= 0 && static_cast<size_t>(chip) < a.size() ? a[static_cast<size_t>(chip)] : 0;
  };
  for (int layer = top - 1; layer >= 0 && (last == 0 || (attributes(last) & 0x200)); --layer) {
    const int chip = GameMap.ChipAt(cx, cy, layer);
    last = chip;
    if (chip != 0 && (count == 0 || kept[count - 1] != chip) && count < 8) kept[count++] = chip;
  }
  if (count == 0) kept[count++] = GameMap.ChipAt(cx, cy, 0);
  // All four direction bits start open, and each attribute bit of each kept chip clears one of
  // them.
  int32_t r = 15;
  for (int i = 0; i < count; ++i) {
    const int a = attributes(ConvertChipIndexLayout(kept[i], -1));
    if (a & 0x20) {
      // A chip with attribute 0x20 blocks a whole tile outright. For a half cell it blocks only
      // when the bit for the cell's quadrant, chosen by the parity of x and y, is set.
      if (!half) return 0;
      const bool xEven = (x & 1) == 0, yEven = (y & 1) == 0;
      const bool closed = (xEven && !yEven && (a & 0x2)) || (xEven && yEven && (a & 0x8)) ||
                          (!xEven && yEven && (a & 0x4)) || (!xEven && !yEven && (a & 0x1));
      if (closed) return 0;
      continue;
    }
    if (a & 0x1) r &= ~8;
    if (a & 0x2) r &= ~2;
    if (a & 0x4) r &= ~4;
    if (a & 0x8) r &= ~1;
  }
  return r;
}

int32_t CellScreen(int32_t v, bool half, int32_t display, int32_t centre) {
  const int64_t unit = half ? ChipSize : 2 * int64_t{ChipSize};
  // Example with ChipSize 16, whole tiles, v 3, display 0, centre 0 and zoom 100: unit is 32 and p
  // = 48 + 8 = 56, so the screen value is 56.
  const int64_t p = unit * v / 2 - display / 4 - centre + unit / 4;
  return LimitReal(static_cast<double>(p) * (GameMap.zoomPercent / 100.0) + centre);
}

// A screen point as a map point in map pixels; false without a map or with a zoom of 0
// or less.
bool MapPointOfScreen(int32_t x, int32_t y, int64_t& mx, int64_t& my) {
  const int64_t mapW = int64_t{Width()} * ChipSize, mapH = int64_t{Height()} * ChipSize;
  if (mapW <= 0 || mapH <= 0 || GameMap.zoomPercent <= 0) return false;
  const double z = GameMap.zoomPercent / 100.0;
  // This undoes the zoom about the zoom centre, then adds the scroll and wraps into the map.
  // Adding mapW first keeps sums down to -mapW non-negative before Wrap.
  const int64_t px = LimitReal((static_cast<double>(x) - GameMap.zoomCenterX) / z + GameMap.zoomCenterX);
  const int64_t py = LimitReal((static_cast<double>(y) - GameMap.zoomCenterY) / z + GameMap.zoomCenterY);
  mx = Wrap(px + mapW + GameMap.displayX / 4, mapW);
  my = Wrap(py + mapH + GameMap.displayY / 4, mapH);
  return true;
}

int32_t PointItem(int32_t x, int32_t y, int32_t k) {
  int64_t mx = 0, my = 0;
  // The map point is computed once. Items that need it answer kNoEvent or 0 when it cannot be
  // formed.
  const bool mapped = MapPointOfScreen(x, y, mx, my);
  const int half = ChipSize / 2;
  switch (k) {
    // Items 150 and 151 give the event at the point, 151 counting contact widths. Items 152..155
    // convert map pixels to tiles and half tiles, and 158..160 read a pixel channel.
    case 150:
    case 151: return mapped ? EventAtMapPoint(mx, my, k == 151) : kNoEvent;
    case 152: return mapped && ChipSize > 0 ? Limit(mx / ChipSize) : 0;
    case 153: return mapped && ChipSize > 0 ? Limit(my / ChipSize) : 0;
    case 154: return mapped && half > 0 ? Limit(mx / half) : 0;
    case 155: return mapped && half > 0 ? Limit(my / half) : 0;
    case 156: return GamePictures.FindIdAt(x, y, 1);
    case 157: return GamePictures.FindIdAt(x, y, 0);
    case 158:
    case 159:
    case 160: return ScreenPixelChannel(x, y, k - 158);
    case 161: return mapped ? Limit(mx) : 0;
    case 162: return mapped ? Limit(my) : 0;
    default: return 0;
  }
}

// ---- The command --------------------------------------------------------------------

bool CommandVariablePlus(Game_EventInterpreter& in) {
  const uint32_t flags = static_cast<uint32_t>(in.Arg(2));
  int32_t target = in.Arg(1);
  int32_t t = in.GetVariable(target);
  if (flags & kIndirectTarget) {
    // Here an indirect code below 1000000 is not an error but a normal variable number, so 5
    // becomes 2000005.
    target = t < 1000000 ? t + kNormalVariableBase : t;
    t = in.GetVariable(target);
  }
  int32_t r = 0;
  // An unknown category ends the command without writing.
  switch ((flags >> 12) & 0xF) {
    case 1: r = CharacterInfo(in, in.Arg(3), in.Arg(4)); break;
    case 2:
      // Position items take their coordinates from the variables named by arguments 3 and 4.
      r = PositionInfo(in.GetVariable(in.Arg(3)), in.GetVariable(in.Arg(4)), static_cast<int32_t>((flags >> 16) & 0xFF),
                       (flags & kHalfTiles) != 0);
      break;
    case 3: r = OtherInfo(in, in.Arg(3)); break;
    case 4: r = PictureInfo(in.GetVariable(in.Arg(3)), in.Arg(4)); break;
    default: return true;
  }
  // A map refresh is requested after every category read, even when the operator then stores
  // nothing.
  GameMap.refreshRequested = true;
  int32_t value = 0;
  if (!Combine(static_cast<int>((flags >> 8) & 0xF), t, r, value)) return true;
  // With kLimitSmall, the value is clamped to ±999999.
  if (flags & kLimitSmall) value = std::clamp(value, -kSmallLimit, kSmallLimit);
  in.SetVariable(target, value);
  return true;
}

}  // namespace

bool Combine(int op, int32_t t, int32_t r, int32_t& out) {
  // Both operands widen to 64 bits, so each arithmetic case is exact before Limit.
  const int64_t a = t, b = r;
  switch (op) {
    case 0: out = r; return true;
    case 1: out = Limit(a + b); return true;
    case 2: out = Limit(a - b); return true;
    case 3: out = Limit(a * b); return true;
    // A divisor of 0 counts as 1 for both division and the remainder. The remainder keeps the sign
    // of t, as C++ does.
    case 4: out = Limit(a / (b == 0 ? 1 : b)); return true;
    case 5: out = Limit(a % (b == 0 ? 1 : b)); return true;
    case 6: out = std::max(t, r); return true;
    case 7: out = std::min(t, r); return true;
    // The absolute value is taken in 64 bits, so INT32_MIN is limited rather than overflowing.
    case 8: out = Limit(b < 0 ? -b : b); return true;
    // Operators above 8 store nothing.
    default: return false;
  }
}

int32_t CharacterInfo(Game_EventInterpreter& in, int32_t code, int32_t item) {
  Game_Character* found = in.CharacterByCode(code);
  // The answer is -1 when the code names no character.
  if (found == nullptr) return -1;
  Game_Character& c = *found;
  const bool mapEvent = IsMapEvent(c);
  // From data version 321, the page, trigger, pattern and drawn-cell items of an erased map event
  // answer -1.
  if (GameDataVersion >= 321 && c.erased && mapEvent && (item == 12 || item == 13 || item == 16 || item == 20))
    return -1;
  const int64_t w = Width(), h = Height();
  switch (item) {
    // Tile coordinates are the half coordinates divided by 2 and wrapped into the map. Items 2 and
    // 3 wrap the half coordinates into twice the map size.
    case 0: return static_cast<int32_t>(WrapUp(c.x / 2, w));
    case 1: return static_cast<int32_t>(WrapUp(c.y / 2, h));
    case 2: return Limit(WrapUp(c.x, 2 * w));
    case 3: return Limit(WrapUp(c.y, 2 * h));
    case 4: return c.altitude;
    case 5: return c.direction;
    case 6: return c.ScreenX(GameMap.loopHorizontal);
    case 7: return c.ScreenY(GameMap.loopVertical);
    // The answer is -1 when the character has no page flags.
    case 8: return c.pageFlags.empty() ? -1 : int32_t{c.pageFlags[0]};
    case 9: return GameMap.TileTagAt(c.x, c.y);
    case 10: return c.id;
    case 11: return NearScreen(c) ? 1 : 0;
    case 12:
      if (!mapEvent) return 0;
      // The page is refreshed first so that the applied page is current, and the answer is
      // 1-based.
      c.RefreshPage(1);
      return static_cast<Game_Event&>(c).appliedPageIndex + 1;
    case 13: {
      if (!mapEvent) return 0;
      const Game_Event& e = static_cast<Game_Event&>(c);
      // From version 230, an event with no active page answers -1 instead of its trigger.
      return e.pageIndex == -1 && GameDataVersion >= 230 ? -1 : e.trigger;
    }
    case 14:
    // Items 14 and 15 read contact widths 1 and 2.
    case 15: return mapEvent ? ContactWidth(static_cast<Game_Event&>(c), item - 13) : 0;
    case 16:
      if (mapEvent && static_cast<Game_Event&>(c).pageIndex < 0) return 0;
      return ShownPattern(c);
    case 17: return MovingFlag(c);
    case 18: return SpriteColumns(LoadedSprite(c));
    case 19: return SpriteRows(LoadedSprite(c));
    case 20: return DrawnCell(c);
    case 21: return c.sprite ? c.spriteCellWidth : 0;
    case 22: return c.sprite ? c.spriteCellHeight : 0;
    case 23: return c.moveSpeed;
    case 24: return c.moveFrequency;
    case 25: return c.animSpeed;
    case 26: return c.opacity;
    case 27: return c.through ? 1 : 0;
    // This is the screen position with the shake added, then scaled about the zoom centre.
    case 28: return Zoomed(int64_t{c.ScreenX(GameMap.loopHorizontal)} + GameMap.shakeOffsetX, GameMap.zoomCenterX);
    case 29: return Zoomed(int64_t{c.ScreenY(GameMap.loopVertical)} + GameMap.shakeOffsetY, GameMap.zoomCenterY);
    case 30: return PassableDirections(c);
    default: return 0;
  }
}

int32_t PositionInfo(int32_t x, int32_t y, int32_t k, bool half) {
  // Point items skip the out-of-map warning, because their coordinates are on the screen.
  if (k >= kPointItems) return PointItem(x, y, k);
  WarnOutOfMap(x, y, half);
  // Items from 31 up to 149 answer 0, after any warning.
  if (k >= 31) return 0;
  // Whole-tile coordinates are doubled into half cells, so tile (3, 4) becomes cell (6, 8).
  const int cx = half ? x : static_cast<int>(Limit(2 * int64_t{x}));
  const int cy = half ? y : static_cast<int>(Limit(2 * int64_t{y}));
  switch (k) {
    case 0: return TileTag(x, y, cx, cy, half);
    case 1: return EventOnPosition(x, y, half);
    case 2:
    case 3: return Blocked(cx, cy, half, k == 3);
    case 4: return ConvertChipIndexLayout(TopChip(cx, cy), -1);
    case 5:
    case 6:
    case 7: return LayerChip(cx, cy, k - 5);
    case 24:
    case 25: return LayerChip(cx, cy, k - 21);
    case 8:
    case 9:
    case 10: return LayerTag(x, y, k - 8, half);
    case 26:
    case 27: return LayerTag(x, y, k - 23, half);
    case 11: case 12: case 13: case 14: case 15: case 16: return AutotileQuery(k, cx, cy, half);
    case 17:
    case 18:
    case 19: return AttributeFlags(cx, cy, k - 17);
    case 28:
    case 29: return AttributeFlags(cx, cy, k - 25);
    case 20: return PassableFromNeighbours(x, y, cx, cy, half);
    case 21: return GameMap.IsSpecialCell(cx, cy) ? 1 : 0;
    case 22: return CellScreen(x, half, GameMap.displayX, GameMap.zoomCenterX);
    case 23: return CellScreen(y, half, GameMap.displayY, GameMap.zoomCenterY);
    case 30: return PassableFromAttributes(x, y, cx, cy, half);
    default: return 0;
  }
}

int32_t EventAtMapPoint(int64_t mx, int64_t my, bool widened) {
  // Each event's box is one chip wide, starting from realX / 4. Events without tall collision
  // start half a chip lower. Widened boxes grow by their contact widths in half chips on each
  // side. The lowest id among all matching events wins.
  int32_t best = kNoEvent;
  const int64_t size = ChipSize;
  for (const Game_Event& e : GameMap.events) {
    const int64_t dx = mx - e.realX / 4, dy = my - e.realY / 4;
    const int64_t t = e.tallCollision ? 0 : size / 2;
    const int64_t w = widened ? ContactWidth(e, 1) * size / 2 : 0;
    const int64_t h = widened ? ContactWidth(e, 2) * size / 2 : 0;
    if (-w <= dx && dx < size + w && t - h <= dy && dy < size + h && (best == kNoEvent || e.id < best)) best = e.id;
  }
  return best;
}

// These read and re-arm the one-shot out-of-map warning.
bool OutOfMapWarningArmed() { return warningArmed; }
void ArmOutOfMapWarning() { warningArmed = true; }

}  // namespace variable_plus

// Command code 124 is dispatched to CommandVariablePlus.
void RegisterVariablePlusCommands() { RegisterCommandHandler(124, variable_plus::CommandVariablePlus); }
