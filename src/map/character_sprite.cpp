/*
 * Loads and draws each map character's graphic: a base image (one tile of the map's chip image
 * when graphicNumber is 0 or more, otherwise a named file cut into pattern columns and four facing
 * rows), extra numbered layers, and a shadow named by row n of system list 9. LoadGraphic reloads
 * only what changed, using the character's changedLayers flags and a one-frame latch of the global
 * change flag. Bind draws the layers: it binds the sprite, runs PrepareFrame for frame, position
 * and blend, then draws one or two passes. Draw draws the shadow. CharacterSpriteList keeps the
 * sprites under sprite codes: an event index, kPlayerSpriteCode, or -11 - m for party member m.
 */
#include "map/character_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/screen.h"
#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "map/sprite_frames.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"

namespace {

constexpr int kChipRows = 4;  // facings down, left, right, up (the diagonals beside them)
constexpr int kChipColumns = 8;  // a tile set's chip image

// Holds CharacterGraphicsChanged as LatchCharacterGraphicsChanged found it, so that loads during
// the following frame still see a change after the global flag has been cleared; the state reset
// clears it.
bool g_graphicsChangedLatch = false;

// Any setting other than 5, including an unread default, counts as three walk patterns.
int WalkPatterns() { return CharacterSettingByte(kSettingWalkPatterns) == 5 ? 5 : 3; }
bool ShadowsShown() { return CharacterSettingByte(kSettingCharacterShadows) == 1; }
// The chip images are laid out by the game's facing setting; a character made before the
// game data were read (the player and the party) may still carry the default facing.
bool EightWay(const Game_Character& c) {
  return c.eightWayFacing && CharacterSettingByte(kSettingFacingDirections) == 8;
}
bool GraphicsChangedThisFrame() { return g_graphicsChangedLatch || CharacterGraphicsChanged; }

// Null for a negative or past-the-end index, so an image index of -1 can be passed in to mean no
// image.
const ImageCacheEntry* EntryAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= ImageCache.entries.size()) return nullptr;
  return &ImageCache.entries[static_cast<size_t>(index)];
}

// -1 when the key is not cached, or when its recorded index no longer names an entry.
int EntryIndexOf(const std::string& key) {
  const auto found = ImageCache.index.find(key);
  return found != ImageCache.index.end() && EntryAt(found->second) ? found->second : -1;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The product is taken in 64 bits and clamped into int32, and the division truncates toward zero:
// 48 at 150 gives 72, and -5 at 50 gives -2.
int32_t Scale(int64_t v, int64_t percent) {
  return static_cast<int32_t>(std::clamp<int64_t>(v * percent / 100, INT32_MIN, INT32_MAX));
}

// A drawing position: one far outside the screen (a layer's offset of any size) is held
// where the kit's own sums of position and size stay in range.
int OnScreen(int64_t v) {
  // 2^29, far past any screen, yet twice it still fits an int.
  constexpr int64_t kFarOff = int64_t{1} << 29;
  return static_cast<int>(std::clamp<int64_t>(v, -kFarOff, kFarOff));
}

// A coordinate moved away from the zoom centre by the map's zoom.
int32_t Zoomed(int32_t v, int32_t centre, int32_t zoom) {
  // Worked example: v 300, centre 200, zoom 150 gives 300 + 100 * 50 / 100 = 350. At zoom 100 v
  // comes back unchanged.
  return static_cast<int32_t>(int64_t{v} + (int64_t{v} - centre) * (int64_t{zoom} - 100) / 100);
}

// The colour effect's brightness offset of one channel (packed percentages, 100 unchanged).
int ColourOffset(int toneChannel, int flashChannel, int64_t t1, int64_t t2) {
  // t1 and t2 are thousandths. With tone channel 150 and t1 500: 50 * 500 / 1000 = 25, then 25 *
  // 2.55 = 63.75, truncated to 63. The tone part is truncated on its own, but the flash part only
  // when the sum is taken.
  const double tone = std::trunc(static_cast<double>((toneChannel - 100) * t1 / 1000) * 2.55);
  const double flash = static_cast<double>((flashChannel - 100) * t2 / 1000) * 2.55;
  return static_cast<int>(std::trunc(tone + flash));
}

// One byte of a packed colour; Bind reads shifts 16, 8 and 0 into its red, green and blue offsets.
int Channel(int32_t packed, int shift) { return (packed >> shift) & 255; }

}  // namespace

// ---- Creation and binding -------------------------------------------------------------

CharacterSprite::CharacterSprite(Game_Character* c) : character(c) {
  // Three columns for a four-facing game and six otherwise; LoadGraphic sets this again for each
  // graphic it loads.
  columns = CharacterSettingByte(kSettingFacingDirections) == 4 ? 3 : 6;
  if (character) character->sprite = this;
}

CharacterSprite::~CharacterSprite() {
  for (auto& [number, layer] : layers) ReleaseXYImage(layer.xyKey, layer.xyImage);
}

// Rebinds the sprite to event slot index. An out-of-range index leaves eventId at -1 and the old
// character in place. The event's back link is set only while a map is loaded.
void CharacterSprite::Clear(int index) {
  eventId = -1;
  const bool valid = index >= 0 && static_cast<size_t>(index) < GameMap.events.size();
  if (!valid) return;
  Game_Event& e = GameMap.events[static_cast<size_t>(index)];
  character = &e;
  eventIndex = index;
  eventId = e.id;
  if (GameMap.mapId != -1) e.sprite = this;
}

// An out-of-range index, such as the -1 used for the player and party, keeps the current
// character. The graphic is loaded (unforced) before each draw, and the result is false with no
// character, with no map, or when the base image failed to load.
bool CharacterSprite::BindForDrawing(int index) {
  if (index >= 0 && static_cast<size_t>(index) < GameMap.events.size()) {
    character = &GameMap.events[static_cast<size_t>(index)];
    eventIndex = index;
  }
  if (!character || GameMap.mapId == -1) return false;
  LoadGraphic(false);
  character->sprite = this;
  return !loadFailed;
}

// Splits the options off a file name into the layer's options. Through operator[], this creates
// the layer's record when it is missing.
std::string CharacterSprite::ParseFileOptions(int layer, const std::string& name) {
  return ParseChipFileOptions(name, layers[layer].options, hasFileOptions);
}

// ---- Loading ------------------------------------------------------------------------

void CharacterSprite::DeleteXYImage(int number) {
  // Releases only the layer's built XY image; the layer record stays.
  const auto found = layers.find(number);
  if (found != layers.end()) ReleaseXYImage(found->second.xyKey, found->second.xyImage);
}

// With keepRecord the layer stays as an empty one-cell record with image -1, which DrawLayers
// skips. Its name field is left as it is, so callers clear it themselves where they need to.
void CharacterSprite::DropLayer(int number, bool keepRecord) {
  DeleteXYImage(number);
  if (!keepRecord) {
    layers.erase(number);
    return;
  }
  Layer& l = layers[number];
  l.image = -1;
  l.anchorX = l.anchorY = l.width = l.height = 0;
  l.columns = l.rows = 1;
  l.options = ChipFileOptions{};
}

// Rebuilds only when the character has this layer flagged true in changedLayers; otherwise the
// image already held is returned. The cache key depends on both name and character id, and an
// image under an older key is released before the new one is built.
int CharacterSprite::LoadXYImage(const std::string& name, int cols, int rows, int number) {
  Layer& l = layers[number];
  if (!character) return l.xyImage;
  const auto changed = character->changedLayers.find(number);
  if (changed == character->changedLayers.end() || !changed->second) return l.xyImage;
  const std::string key = XYImageCacheKey(name, character->id);
  if (l.xyKey != key) ReleaseXYImage(l.xyKey, l.xyImage);
  l.xyKey = key;
  const int image = BuildXYImage(name, cols, rows, character->id, l.xyImage);
  if (image > 0) DxGetImageSize(image, &xyWidth, &xyHeight);
  return image;
}

// Names beginning with '<' are built images looked up under their XY key; any other name is loaded
// as a file under its own name, after the layer's old XY image is released. The result is a cache
// entry index, or -1 on failure.
int CharacterSprite::LoadLayerImage(int number, const std::string& name, int cols, int rows) {
  if (!name.empty() && name[0] == '<') {
    if (LoadXYImage(name, cols, rows, number) <= 0) return -1;
    return EntryIndexOf(XYImageCacheKey(name, character->id));
  }
  DeleteXYImage(number);
  if (!::LoadGraphic(cols, rows, name, 0)) return -1;
  return EntryIndexOf(name);
}

// The base image reloads only when the load is forced, the frame latch is set, or the graphic
// number, name or pattern mode differs, and even then only when layer 0 is flagged changed. The
// cell size, shadow and layers are handled afterwards, and the change flags are then cleared, so
// each flag is acted on once. A failed file load returns before any of these steps.
void CharacterSprite::LoadGraphic(bool force) {
  Game_Character* c = character;
  if (!c) return;
  const bool global = GraphicsChangedThisFrame();
  const bool unchanged = !force && !global && graphicNumber == c->graphicNumber && c->graphicName == loadedName &&
                         patternMode == c->spriteOption;
  bool baseRan = false;
  if (!unchanged && c->changedLayers.count(0)) {
    loadFailed = false;
    graphicNumber = c->graphicNumber;
    loadedName = c->graphicName;
    fileName = ParseFileOptions(0, c->graphicName);
    if (graphicNumber >= 0) {
      // A tile of the map's chip image stands for the character.
      DeleteXYImage(0);
      // The chip image is cut into ChipSize squares; the value is held at 1 or more.
      const int C = std::max(1, ChipSize);
      imageIndex = !GameMap.chipImageName.empty() && ::LoadGraphic(C, C, GameMap.chipImageName, 1)
                       ? EntryIndexOf(GameMap.chipImageName)
                       : -1;
      Layer& base = layers[0];
      base.image = imageIndex;
      base.columns = columns = kChipColumns;
      base.rows = 1;
      // A number from a save may be any int32: the largest names no cell and draws nothing.
      frame = static_cast<int32_t>(std::min<int64_t>(int64_t{graphicNumber} + 1, INT32_MAX));
      cellWidth = cellHeight = anchorY = C;
      // The anchor is the bottom centre of the cell, the point that is placed on the character's
      // screen position.
      anchorX = C / 2;
    } else if (fileName.empty()) {
      // With no graphic the sprite draws nothing. From data version 340 every layer is dropped;
      // before that, only the base layer is.
      imageIndex = -1;
      shadowImageIndex = -1;
      columns = CharacterSettingByte(kSettingFacingDirections) == 4 ? 3 : 6;
      if (GameDataVersion >= 340) {
        for (auto& [number, layer] : layers) ReleaseXYImage(layer.xyKey, layer.xyImage);
        layers.clear();
      } else {
        DropLayer(0, false);
      }
      cellWidth = cellHeight = anchorX = anchorY = 0;
      // Marks the base as reloaded, so LoadShadow reads the shadow again.
      baseRan = true;
    } else {
      patternMode = c->spriteOption;
      columns = SpriteColumns(patternMode, WalkPatterns(), EightWay(*c));
      // A negative pattern mode loads the file as a single cell.
      const int cols = patternMode < 0 ? 1 : columns, rows = patternMode < 0 ? 1 : kChipRows;
      const int entry = LoadLayerImage(0, fileName, cols, rows);
      if (entry < 0) {
        loadFailed = true;
        return;
      }
      Layer& base = layers[0];
      imageIndex = base.image = entry;
      int w = 0, h = 0;
      // Handle 0 is the whole image, so the cell size is the image size divided by the grid: a
      // 288x256 file of 6 columns and 4 rows gives 48x64 cells anchored at (24, 64).
      DxGetImageSize(EntryAt(entry)->handles[0], &w, &h);
      cellWidth = w / cols;
      cellHeight = anchorY = h / rows;
      anchorX = cellWidth / 2;
      base.columns = cols;
      base.rows = rows;
      ApplyImageEffects(base.options, fileName, cols, rows);
      baseRan = true;
    }
    // The base layer's drawn size and anchor follow its scale option: a 48-pixel cell at 150
    // percent becomes 72.
    if (const auto found = layers.find(0); found != layers.end()) {
      Layer& base = found->second;
      const int k = base.options.scalePercent;
      base.anchorX = Scale(anchorX, k);
      base.anchorY = Scale(anchorY, k);
      base.width = Scale(cellWidth, k);
      base.height = Scale(cellHeight, k);
    }
  }
  // The cell size is written back on every call, changed or not; the draw rows read
  // spriteCellHeight from here.
  c->spriteCellWidth = cellWidth;
  c->spriteCellHeight = cellHeight;
  LoadShadow(baseRan);
  LoadLayers(force || global);
  c->changedLayers.clear();
}

// A tile graphic casts no shadow and marks spriteState as -1. Otherwise the shadow number is the
// first page flag, or 255 (no shadow) when there are no flags. spriteState holds the last number
// read, so the lookup repeats only after a base reload or when that number changes.
void CharacterSprite::LoadShadow(bool baseRan) {
  Game_Character* c = character;
  if (graphicNumber >= 0) {
    shadowImageIndex = -1;
    c->spriteState = -1;
    return;
  }
  const int n = c->pageFlags.empty() ? 255 : c->pageFlags[0];
  if (!baseRan && (c->spriteState == n || c->graphicName.empty())) return;
  c->spriteState = static_cast<int16_t>(n);
  // Two frames per walk pattern for eight facings, halved for four: three patterns give 6 or 3.
  shadowColumns = 2 * WalkPatterns();
  if (!EightWay(*c)) shadowColumns /= 2;
  shadowImageIndex = -1;
  if (n == 255 || !ShadowsShown()) return;
  // A shadow number without its row in the list casts no shadow.
  if (SystemDatabase.DataCount(9) <= n || SystemDatabase.FieldCount(9) < 1) return;
  const std::string name = SystemDatabase.ReadString(9, n, 0);
  if (name.empty() || !::LoadGraphic(shadowColumns, kChipRows, name, 0)) return;
  shadowImageIndex = EntryIndexOf(name);
  const ImageCacheEntry* entry = EntryAt(shadowImageIndex);
  if (!entry) return;
  int w = 0, h = 0;
  DxGetImageSize(entry->handles[0], &w, &h);
  // Half the cell width and one row's height, used to size the drawn shadow.
  shadowHalfWidth = w / shadowColumns / 2;
  shadowHeight = h / kChipRows;
}

// Runs only when the character reports changed layer graphics or the load is forced, and only when
// layer 0 is among layerGraphics. Layers are all reloaded when forced, when the pattern mode
// differs, or when the count of named layers differs from the sprite's records.
void CharacterSprite::LoadLayers(bool forceAll) {
  Game_Character* c = character;
  if (c->graphicsChanged == 0 && !forceAll) return;
  if (!c->layerGraphics.count(0)) return;
  size_t named = 0;
  for (const auto& [number, layer] : layers) named += number != 0 ? 1 : 0;
  // Layer 0 was checked present above, so size() - 1 cannot wrap.
  const bool allChanged = forceAll || patternMode != c->spriteOption || c->layerGraphics.size() - 1 != named;
  c->graphicsChanged = 0;
  // Records for layers the character no longer lists are removed, with their XY images released.
  for (auto it = layers.begin(); it != layers.end();) {
    if (it->first != 0 && !c->layerGraphics.count(it->first)) {
      ReleaseXYImage(it->second.xyKey, it->second.xyImage);
      it = layers.erase(it);
    } else {
      ++it;
    }
  }
  // The numbers are copied first because the loop below erases entries from layerGraphics.
  std::vector<int> numbers;
  for (const auto& [number, name] : c->layerGraphics)
    if (number != 0) numbers.push_back(number);
  for (int L : numbers) {
    if (!c->changedLayers.count(L)) continue;
    const bool known = layers.count(L) != 0;
    const std::string plain = ParseFileOptions(L, c->layerGraphics[L]);
    Layer& layer = layers[L];
    // An unchanged name keeps the image it already has.
    if (!allChanged && known && plain == layer.name) continue;
    // A tile graphic cannot carry layers: the error is reported and the layer is removed from both
    // the character and the sprite.
    if (graphicNumber >= 0) {
      ReportError(true, GetMessageText(L"タイル画像には重ねキャラチップは使えません！"), "", FormatProcessingLocation(true));
      c->layerGraphics.erase(L);
      DropLayer(L, false);
      continue;
    }
    layer.name = plain;
    // An empty name keeps an empty record, and the character's entry is cleared.
    if (plain.empty()) {
      DropLayer(L, true);
      c->layerGraphics[L].clear();
      continue;
    }
    // A name containing "$.png" (in either case) is one cell rather than a facing grid.
    const bool oneCell = Contains(plain, "$.png") || Contains(plain, "$.PNG");
    const int cols = oneCell ? 1 : std::max(1, columns), rows = oneCell ? 1 : kChipRows;
    const int entry = LoadLayerImage(L, plain, cols, rows);
    // On a failed load the name is cleared on both sides, so the record draws nothing.
    if (entry < 0) {
      c->layerGraphics[L].clear();
      DropLayer(L, true);
      layers[L].name.clear();
      continue;
    }
    layer.image = entry;
    ApplyImageEffects(layer.options, plain, cols, rows);
    int W = 0, H = 0;
    DxGetImageSize(EntryAt(entry)->handles[0], &W, &H);
    // Each layer's anchor is the bottom centre of its own cell, scaled by its own scale option.
    const int w = W / cols, h = H / rows, k = layer.options.scalePercent;
    layer.anchorX = Scale(w / 2, k);
    layer.anchorY = Scale(h, k);
    layer.width = Scale(w, k);
    layer.height = Scale(h, k);
    layer.columns = cols;
    layer.rows = rows;
  }
}

// ---- Frame and blend ----------------------------------------------------------------

int CharacterSprite::UpdatePatternFrame() {
  // A character counts as walking while it moves, for the two steps after it moved, during its
  // pixel-move grace, or when it animates always.
  const Game_Character& c = *character;
  SpriteFrameInput in;
  in.direction = c.direction;
  in.pattern = c.pattern;
  in.patternMode = patternMode;
  in.columns = columns;
  in.shadowColumns = shadowColumns;
  in.walkPatterns = WalkPatterns();
  in.eightWay = EightWay(c);
  in.walking = c.moving || c.wasMoving || c.wasMoving2 || c.pixelMoveGrace > 0 || c.animateAlways == 1;
  in.currentFrame = frame;
  const bool tileChip = graphicNumber != -1;
  const SpriteFrames f = SelectSpriteFrames(in, tileChip);
  frame = f.frame;
  // The shadow frame is kept only for file graphics with a pattern mode of 0 or more.
  if (!tileChip && patternMode >= 0) shadowFrame = f.shadowFrame;
  const ImageCacheEntry* entry = EntryAt(imageIndex);
  // A positive effect value that names an existing cell of the base image replaces the chosen
  // frame.
  if (entry && c.effectValue > 0 && static_cast<size_t>(c.effectValue) < entry->handles.size()) frame = c.effectValue;
  return frame;
}

// Pass 1 is the additive colour overlay. Pass 0 combines the sprite's blend and opacity with the
// layer's own options, falling back to the defaults when there is no record. A negative mode
// leaves the current blend as it is.
void CharacterSprite::ApplyBlend(int number, int pass, bool lowerPart) {
  if (pass == 1) {
    DxSetBlendMode(DX_BLEND_ADD, 255);
    return;
  }
  if (pass != 0) return;
  const auto found = layers.find(number);
  const ChipFileOptions defaults;
  const ChipFileOptions& o = found != layers.end() ? found->second.options : defaults;
  const SpriteBlend b = SelectLayerBlend(blendType, o.blendMode, opacity, o.opacity, lowerPart);
  if (b.mode >= 0) DxSetBlendMode(b.mode, b.value);
}

// ---- Drawing ------------------------------------------------------------------------

bool CharacterSprite::PrepareFrame(bool& lowerPart) {
  // Sets the frame, the shaken screen position (Z takes the vertical shake) and the blend. It
  // returns false at opacity 0, so nothing is drawn. lowerPart holds when the cell's flag 40 is
  // set, the character is not jumping, and its altitude is below 1.
  const Game_Character& c = *character;
  if (ScreenMask.MaskLayerCreated == 1) DxEnableMask(c.spriteReady ? 1 : 0);
  UpdatePatternFrame();
  screenX = c.ScreenX(true) + GameMap.shakeOffsetX;
  screenY = c.ScreenY(true) + GameMap.shakeOffsetY;
  screenZ = c.ScreenZ() + GameMap.shakeOffsetY;
  priority = c.aboveOthers ? 999 : 0;
  blendType = c.blendType;
  opacity = SpriteOpacity(c.opacity, GameIni.SoftModeFlag == 1 ? 1 : 0, c.effectTarget, c.effectStart,
                          c.effectFramesLeft, c.effectFrames);
  if (opacity == 0) return false;
  lowerPart = GameMap.HasFlag40Below(c.x, c.y) && c.jumpCount == 0 && c.altitude < 1;
  // In the lower-part case the whole sprite blends at a third of its opacity: 255 becomes 85.
  const int q = lowerPart ? 3 : 1;
  switch (blendType) {
    case 0:
      if (opacity == 255 && !lowerPart) DxSetBlendMode(DX_BLEND_NONE, opacity);
      else DxSetBlendMode(DX_BLEND_ALPHA, opacity / q);
      break;
    case 1: DxSetBlendMode(DX_BLEND_ADD, opacity / q); break;
    case 2: DxSetBlendMode(DX_BLEND_SUB, opacity / q); break;
    case 3: DxSetBlendMode(DX_BLEND_MUL, opacity / q); break;
    default: break;
  }
  return true;
}

// Stretching is used whenever screen scale or zoom is not 1 and 100. Only layers with an image and
// at least two cells are drawn, since cell 0 is the sheet. Stretched corners run from the left at
// the anchor to twice the anchor's width, with the bottom at the anchored position.
void CharacterSprite::DrawLayers(int pass, int sx, int sy, int Z, int S, bool lowerPart) {
  const bool stretch = !(S == 1 && Z == 100);
  const int C = ChipSize;
  struct Placed {
    int number;
    const Layer* layer;
    const std::vector<int>* cells;
  };
  std::vector<Placed> drawn;
  for (const auto& [number, layer] : layers) {
    if (layer.image == -1) continue;
    const std::vector<int>* cells = nullptr;
    // An effect image's cells take the place of the layer's own cells.
    if (layer.options.effectImage != -1) cells = &layer.options.effectCells;
    else if (const ImageCacheEntry* e = EntryAt(layer.image)) cells = &e->handles;
    // A frame past the layer's cells shows its last cell; the whole sheet is never a cell.
    if (cells && cells->size() >= 2) drawn.push_back({number, &layer, cells});
  }
  for (const Placed& p : drawn) {
    const Layer& l = *p.layer;
    const int64_t ox = Scale(l.options.offsetX, Z), oy = Scale(l.options.offsetY, Z);
    const int64_t ax = Scale(l.anchorX, Z), ay = Scale(l.anchorY, Z);
    // The frame is held to 1 through size - 1: frame 0 draws cell 1, and frame 30 with 25 cells
    // draws cell 24.
    const int cell = (*p.cells)[static_cast<size_t>(std::clamp<int64_t>(frame, 1, static_cast<int64_t>(p.cells->size()) - 1))];
    // In the lower-part case nothing is drawn here; the strip passes below draw the layers
    // instead.
    if (lowerPart) continue;
    ApplyBlend(p.number, pass, false);
    const int64_t x = sx + ox - ax, y = sy + oy - ay;
    if (!stretch) DxDrawImage(OnScreen(x), OnScreen(y), cell, 1);
    else DxDrawImageStretched(OnScreen(S * x), OnScreen(S * y), OnScreen(S * (sx + ox + ax)), OnScreen(S * (sy + oy)), cell, 1);
  }
  if (!lowerPart) return;
  // The see-through strip: the cell's bottom half chip, drawn from its rectangle of the
  // whole image; then the rest of the cell above it.
  for (int strip = 1; strip >= 0; --strip) {
    for (const Placed& p : drawn) {
      const Layer& l = *p.layer;
      const int64_t ox = Scale(l.options.offsetX, Z), oy = Scale(l.options.offsetY, Z);
      const int64_t ax = Scale(l.anchorX, Z), ay = Scale(l.anchorY, Z);
      const int64_t lw = Scale(l.width, Z), lh = Scale(l.height, Z);
      const int c = std::max(1, l.columns);
      // Cells are counted row-major from 1. With 6 columns, frame 8 reads the source rectangle at
      // column 1, row 1, i.e. (7 % 6, 7 / 6). A one-column layer always uses its first cell.
      const int n = c == 1 ? 1 : std::max(1, frame);
      const int srcX = (n - 1) % c * l.width, srcY = (n - 1) / c * l.height;
      const int half = std::min(C / 2, l.height);
      const int whole = (*p.cells)[0];
      ApplyBlend(p.number, pass, strip == 1);
      const int64_t left = sx + ox - ax;
      if (!stretch) {
        if (strip)
          DxDrawImageRegionStretched(OnScreen(left), OnScreen(sy + oy + lh - ay - half), srcX, srcY + l.height - half,
                                     l.width, half, whole, 1);
        else DxDrawImageRegionStretched(OnScreen(left), OnScreen(sy + oy - ay), srcX, srcY, l.width, l.height - half, whole, 1);
        continue;
      }
      // The cut line is the zoomed cell bottom raised by half a chip: Z 100 and ChipSize 32 give
      // 16 pixels.
      const int64_t cut = sy + oy + lh - ay - int64_t{Z} * C / 200;
      if (strip)
        DxDrawImageRegionScaled(OnScreen(S * left), OnScreen(S * cut), OnScreen(S * (left + lw)),
                                OnScreen(S * (sy + oy + lh - ay)), srcX, srcY + l.height - half, l.width, half, whole, 1);
      else
        DxDrawImageRegionScaled(OnScreen(S * left), OnScreen(S * (sy + oy - ay)), OnScreen(S * (left + lw)),
                                OnScreen(S * cut), srcX, srcY, l.width, l.height - half, whole, 1);
    }
  }
}

// Draws the character's layers. It does nothing when binding fails, the character is invisible, or
// the frame is past the base image's cells.
void CharacterSprite::Bind(int index) {
  if (!BindForDrawing(index)) return;
  bool lowerPart = false;
  if (!PrepareFrame(lowerPart)) return;
  const ImageCacheEntry* base = EntryAt(imageIndex);
  if (!base || frame < 0 || static_cast<size_t>(frame) >= base->handles.size()) return;
  const Game_Character& c = *character;
  const int Z = GameMap.zoomPercent, S = std::max(1, ScreenScale);
  const int sx = Zoomed(screenX, GameMap.zoomCenterX, Z), sy = Zoomed(screenY, GameMap.zoomCenterY, Z);
  const int sz = Zoomed(screenZ, GameMap.zoomCenterY, Z);
  if (!hasFileOptions) {
    const int64_t w = Scale(cellWidth, Z), h = Scale(cellHeight, Z), C = ChipSize;
    // Without file options, a sprite more than a chip outside the view (or more than four chips
    // above it by Z) is skipped. Pictures linked to it in sets 0 and 1 still get their positions.
    const bool off = sx + w < -C || sx - w > ViewWidth + C || sz < -4 * C || sy - h > ViewHeight + C;
    if (off) {
      if (c.hasPictureLinks) {
        Update(0, -1, true);
        Update(1, -1, true);
      }
      return;
    }
  }
  // A colour effect is active while the tone has frames left or a flash period is set.
  const bool colourEffect = c.toneFramesLeft > 0 || c.flashPeriod > 0;
  int e[3] = {0, 0, 0};
  if (colourEffect) {
    // Thousandths of the tone time left: 30 of 60 frames gives 500.
    const int64_t t1 = int64_t{c.toneFramesLeft} * 1000 / std::max(1, c.toneFrames);
    const int64_t period = std::max(1, c.flashPeriod);
    // Flash mode 0 rises and falls over the period, mode 1 falls from 1000, and any other mode
    // follows the tone. Period 20 at phase 5 gives 750 in both modes 0 and 1; phase 30 in mode 0
    // gives 500.
    const int64_t t2 = c.flashMode == 0   ? std::llabs(int64_t{c.flashPhase} - c.flashPeriod) * 1000 / period
                       : c.flashMode == 1 ? (int64_t{c.flashPeriod} - c.flashPhase) * 1000 / period
                                          : t1;
    for (int i = 0; i < 3; ++i) {
      const int shift = 16 - 8 * i;
      e[i] = ColourOffset(Channel(c.toneColor, shift), Channel(c.flashColor, shift), t1, t2);
    }
  }
  auto tint = [](int r, int g, int b) {
    DxSetDrawTint(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
  };
  // Pass 0 tints by 255 plus each offset, which darkens negative channels. Pass 1 draws the layers
  // again additively, tinted by the offset alone, which brightens positive channels; negative
  // offsets clamp to 0 there.
  for (int pass = 0; pass < (colourEffect ? 2 : 1); ++pass) {
    if (pass == 0 && colourEffect) tint(e[0] + 255, e[1] + 255, e[2] + 255);
    if (pass == 1) {
      DxSetBlendMode(DX_BLEND_ADD, 255);
      tint(e[0], e[1], e[2]);
    }
    DrawLayers(pass, sx, sy, Z, S, lowerPart);
  }
  // The tint is restored from the screen tone: a negative channel darkens by its amount, and any
  // other channel stays 255.
  if (colourEffect) {
    const ToneRgb& tone = Screen.tone.ToneCurrent;
    tint(tone[0] <= 0 ? 255 + tone[0] : 255, tone[1] <= 0 ? 255 + tone[1] : 255, tone[2] <= 0 ? 255 + tone[2] : 255);
  }
}

// Draws only the shadow. That takes at least one layer image, a shadow image with two or more
// cells, and the shadow setting on.
void CharacterSprite::Draw(int index) {
  if (!BindForDrawing(index)) return;
  bool lowerPart = false;
  if (!PrepareFrame(lowerPart)) return;
  const ImageCacheEntry* base = EntryAt(imageIndex);
  if (!base || frame < 0 || static_cast<size_t>(frame) >= base->handles.size()) return;
  bool anyLayer = false;
  for (const auto& [number, layer] : layers) anyLayer = anyLayer || layer.image != -1;
  const ImageCacheEntry* shadow = EntryAt(shadowImageIndex);
  if (!anyLayer || !shadow || shadow->handles.size() < 2 || !ShadowsShown()) return;
  shadowFrame = std::clamp<int32_t>(shadowFrame, 1, static_cast<int32_t>(shadow->handles.size()) - 1);
  const int Z = GameMap.zoomPercent, S = std::max(1, ScreenScale);
  const int64_t sx = Zoomed(screenX, GameMap.zoomCenterX, Z), sz = Zoomed(screenZ, GameMap.zoomCenterY, Z);
  const int64_t hw = Scale(shadowHalfWidth, Z), hh = Scale(shadowHeight, Z);
  const int64_t a = std::max(0, character->altitude);
  // The shadow shrinks as the character rises.
  const int64_t s = std::min(4 * hw / 5, a / 4), v = std::min(hw / 2, a / 8);
  DxDrawImageStretched(static_cast<int>(S * (sx - hw + s)), static_cast<int>(S * (sz + v - hh)),
                       static_cast<int>(S * (sx + hw - s)), static_cast<int>(S * (sz - v)),
                       shadow->handles[static_cast<size_t>(shadowFrame)], 1);
}

// Sets -1 to 2 use link slots 0 to 3. For one picture, the first slot holding it is used, except
// that set 2 keeps slot 3. A whole set with no links is skipped. Set -1 places its pictures by Z
// and the other sets by Y.
void CharacterSprite::Update(int set, int pictureId, bool wholeSet) {
  if (!character || set < -1 || set > 2) return;
  const Game_Character& c = *character;
  size_t slot = static_cast<size_t>(set + 1);
  if (wholeSet && (!c.hasPictureLinks || c.pictureLinks[slot].empty())) return;
  std::map<int32_t, int32_t> carried;
  if (pictureId != -1) {
    // One picture: the set that holds it.
    bool found = false;
    for (size_t i = 0; i < c.pictureLinks.size() && !found; ++i) {
      const auto at = c.pictureLinks[i].find(pictureId);
      if (at == c.pictureLinks[i].end()) continue;
      found = true;
      if (set != 2) slot = i;
      carried[pictureId] = at->second;
    }
    if (!found) return;
  } else {
    for (const auto& [id, value] : c.pictureLinks[slot]) carried[id] = value;
  }
  screenX = c.ScreenX(true) + GameMap.shakeOffsetX;
  screenY = c.ScreenY(true) + GameMap.shakeOffsetY;
  screenZ = c.ScreenZ() + GameMap.shakeOffsetY;
  const int usedSet = static_cast<int>(slot) - 1;
  const int Z = GameMap.zoomPercent;
  const double x = Zoomed(screenX, GameMap.zoomCenterX, Z);
  const double y = Zoomed(usedSet == -1 ? screenZ : screenY, GameMap.zoomCenterY, Z);
  GamePictures.DrawAttached(carried, c.id, x, y, Z, usedSet, wholeSet);
}

// ---- The sprite list ----------------------------------------------------------------

CharacterSpriteList& MapSprites() {
  // Never destroyed at exit: its sprites' images belong to the kit and the image cache,
  // which the resets release while both still live.
  static CharacterSpriteList* list = new CharacterSpriteList;
  return *list;
}

// Party slots stay in their fixed array as empty pointers; event sprites are removed.
void CharacterSpriteList::Clear() {
  player.reset();
  for (auto& p : party) p.reset();
  events.clear();
}

// Every character is flagged as changed, so the next load reloads all layers. Party slots past the
// current party get sprites with no character. With bindOnce, each sprite is bound and drawn once.
void CharacterSpriteList::Rebuild(bool bindOnce) {
  Clear();
  GamePlayer.FlagLayersChanged();
  player = std::make_unique<CharacterSprite>(&GamePlayer);
  for (size_t m = 0; m < party.size(); ++m) {
    Game_Character* member = m < GamePlayer.party.size() ? &GamePlayer.party[m] : nullptr;
    if (member) member->FlagLayersChanged();
    party[m] = std::make_unique<CharacterSprite>(member);
  }
  for (size_t i = 0; i < GameMap.events.size(); ++i) {
    GameMap.events[i].FlagLayersChanged();
    events.push_back(std::make_unique<CharacterSprite>());
    events.back()->Clear(static_cast<int>(i));
  }
  if (!bindOnce) return;
  player->Bind(-1);
  for (auto& p : party) p->Bind(-1);
  for (size_t i = 0; i < events.size(); ++i) events[i]->Bind(static_cast<int>(i));
}

// After the forced load, every event sprite is cleared to its position again, so indices and back
// links stay in step with the list.
void CharacterSpriteList::Add(int eventIndex) {
  events.push_back(std::make_unique<CharacterSprite>());
  events.back()->Clear(eventIndex);
  events.back()->LoadGraphic(true);
  for (size_t i = 0; i < events.size(); ++i) events[i]->Clear(static_cast<int>(i));
}

// Later sprites move down one place, and each is rebound to its new index.
void CharacterSpriteList::Delete(int index) {
  if (index < 0 || static_cast<size_t>(index) >= events.size()) return;
  events.erase(events.begin() + index);
  for (size_t i = 0; i < events.size(); ++i) events[i]->Clear(static_cast<int>(i));
}

// Null when the code names no character. Event sprites are added until the code's index exists.
// Party code -11 is slot 0 and -15 is slot 4. The sprite and the character are linked both ways on
// each call.
CharacterSprite* CharacterSpriteList::ForCode(int code) {
  Game_Character* c = CharacterForSpriteCode(code);
  if (!c) return nullptr;
  CharacterSprite* s = nullptr;
  if (code >= 0) {
    while (events.size() <= static_cast<size_t>(code)) Add(static_cast<int>(events.size()));
    s = events[static_cast<size_t>(code)].get();
    s->eventIndex = code;
    s->eventId = c->id;
  } else if (code == kPlayerSpriteCode) {
    if (!player) player = std::make_unique<CharacterSprite>(c);
    s = player.get();
  } else {
    auto& slot = party[static_cast<size_t>(-11 - code)];
    if (!slot) slot = std::make_unique<CharacterSprite>(c);
    s = slot.get();
  }
  s->character = c;
  c->sprite = s;
  return s;
}

// Found by identity: the player first, then the party, then the map events.
CharacterSprite* CharacterSpriteList::ForCharacter(const Game_Character& c) {
  if (&c == &GamePlayer) return ForCode(kPlayerSpriteCode);
  for (size_t m = 0; m < GamePlayer.party.size() && m < party.size(); ++m)
    if (&c == &GamePlayer.party[m]) return ForCode(-11 - static_cast<int>(m));
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (&c == &GameMap.events[i]) return ForCode(static_cast<int>(i));
  return nullptr;
}

// A party slot with no member yields no sprite and is skipped.
void CharacterSpriteList::ReloadAll(bool force) {
  if (CharacterSprite* s = ForCode(kPlayerSpriteCode)) s->LoadGraphic(force);
  for (size_t m = 0; m < party.size(); ++m)
    if (CharacterSprite* s = ForCode(-11 - static_cast<int>(m))) s->LoadGraphic(force);
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (CharacterSprite* s = ForCode(static_cast<int>(i))) s->LoadGraphic(force);
}

// Moves the global flag into the latch, so each load in the following frame sees the change once.
void LatchCharacterGraphicsChanged() {
  g_graphicsChangedLatch = CharacterGraphicsChanged;
  CharacterGraphicsChanged = false;
}

// Event ids are turned into event indices, -2 means the player, and -3 to -7 mean party members 0
// to 4 (sprite codes -11 to -15). Other codes, and ids that name no event, do nothing.
void SetCharacterSpriteValue(int code, int pictureId, int flag) {
  int spriteCode = 0;
  if (code >= 0) {
    spriteCode = GameMap.EventIndexById(code);
    if (spriteCode < 0) return;
  } else if (code == -2) {
    spriteCode = kPlayerSpriteCode;
  } else if (code >= -7 && code <= -3) {
    spriteCode = -11 - (-3 - code);
  } else {
    return;
  }
  if (CharacterSprite* s = MapSprites().ForCode(spriteCode)) s->Update(2, pictureId, flag != 0);
}

void SetSpriteOrder(int code, int pictureId, int flag) { SetCharacterSpriteValue(code, pictureId, flag); }

// Flag 0: only the one picture, not its whole set.
void MeasureSpritePicture(int32_t characterKey, int32_t pictureId) { SetSpriteOrder(characterKey, pictureId, 0); }

// ---- Characters of the draw rows ------------------------------------------------------

namespace {

// The row entry's screenZ is taken from the character's ScreenY, and its cell height from the
// value LoadGraphic wrote back.
DrawRowCharacter RowEntry(int code, const Game_Character& c) {
  DrawRowCharacter r;
  r.code = code;
  r.screenZ = c.ScreenY(true);
  r.through = c.through;
  r.aboveOthers = c.aboveOthers;
  r.cellHeight = c.spriteCellHeight;
  return r;
}

}  // namespace

// Event indices past the list, and party members beyond the fifth or beyond the current party,
// give null.
Game_Character* CharacterForSpriteCode(int code) {
  if (code >= 0) {
    return static_cast<size_t>(code) < GameMap.events.size() ? &GameMap.events[static_cast<size_t>(code)] : nullptr;
  }
  if (code == kPlayerSpriteCode) return &GamePlayer;
  const int member = -11 - code;
  if (member >= 0 && member < 5 && static_cast<size_t>(member) < GamePlayer.party.size())
    return &GamePlayer.party[static_cast<size_t>(member)];
  return nullptr;
}

// Events and party members are listed only when they have a graphic; the player is always listed.
DrawRowInput CollectSpriteCharacters() {
  DrawRowInput in;
  for (size_t i = 0; i < GameMap.events.size(); ++i) {
    const Game_Event& e = GameMap.events[i];
    if (e.HasGraphic()) in.events.push_back(RowEntry(static_cast<int>(i), e));
  }
  for (size_t m = 0; m < GamePlayer.party.size(); ++m) {
    const Game_Character& c = GamePlayer.party[m];
    if (c.HasGraphic()) in.party.push_back(RowEntry(-11 - static_cast<int>(m), c));
  }
  in.player = RowEntry(kPlayerSpriteCode, GamePlayer);
  return in;
}

namespace {
// On a game state reset, every sprite is dropped and the frame latch is cleared.
const GameStateRegistrar kSpriteReset{"character sprites", [] {
  MapSprites().Clear();
  g_graphicsChangedLatch = false;
}};
}  // namespace
