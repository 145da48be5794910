#include "map/character_sprite.h"

#include <algorithm>
#include <string>

#include "foundation/game_files.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/sprite_frames.h"
#include "platform/dx.h"

namespace {

constexpr int kChipRows = 4;  // facings down, left, right, up (the diagonals beside them)

int WalkPatterns() { return CharacterSettingByte(kSettingWalkPatterns) == 5 ? 5 : 3; }

// The cache entry of the character's image cut into `columns` x 4 cells, or null.
const ImageCacheEntry* CellsOf(const std::string& name, int columns) {
  if (name.empty() || name[0] == '<') return nullptr;
  const std::string key = name;
  if (!LoadGraphic(columns, kChipRows, key, 0)) return nullptr;
  const auto found = ImageCache.index.find(key);
  if (found == ImageCache.index.end() || found->second < 0 ||
      static_cast<size_t>(found->second) >= ImageCache.entries.size())
    return nullptr;
  return &ImageCache.entries[static_cast<size_t>(found->second)];
}

DrawRowCharacter RowEntry(int code, const Game_Character& c) {
  DrawRowCharacter r;
  r.code = code;
  r.screenZ = c.ScreenY(true);
  r.through = c.through;
  r.aboveOthers = c.aboveOthers;
  return r;
}

}  // namespace

Game_Character* CharacterForSpriteCode(int code) {
  if (code >= 0) {
    return static_cast<size_t>(code) < GameMap.events.size() ? &GameMap.events[static_cast<size_t>(code)] : nullptr;
  }
  if (code == kPlayerSpriteCode) return &GamePlayer;
  const int member = -11 - code;
  if (member >= 0 && static_cast<size_t>(member) < GamePlayer.party.size())
    return &GamePlayer.party[static_cast<size_t>(member)];
  return nullptr;
}

DrawRowInput CollectSpriteCharacters() {
  DrawRowInput in;
  for (size_t i = 0; i < GameMap.events.size(); ++i) {
    const Game_Event& e = GameMap.events[i];
    if (!e.graphicName.empty()) in.events.push_back(RowEntry(static_cast<int>(i), e));
  }
  for (size_t m = 0; m < GamePlayer.party.size(); ++m) {
    const Game_Character& c = GamePlayer.party[m];
    if (!c.graphicName.empty()) in.party.push_back(RowEntry(-11 - static_cast<int>(m), c));
  }
  in.player = RowEntry(kPlayerSpriteCode, GamePlayer);
  return in;
}

bool DrawCharacterCell(const Game_Character& c) {
  if (c.graphicName.empty() || c.erased) return false;
  SpriteFrameInput f;
  f.direction = c.direction;
  f.pattern = c.pattern;
  f.patternMode = c.spriteOption;
  f.walkPatterns = WalkPatterns();
  // The chip images' layout follows the game's facing setting, the same for every
  // character (one cache entry per file).
  f.eightWay = CharacterSettingByte(kSettingFacingDirections) == 8;
  f.columns = SpriteColumns(f.patternMode, f.walkPatterns, f.eightWay);
  f.shadowColumns = f.columns;
  f.walking = c.moving;
  const int rows = f.patternMode < 0 ? 1 : kChipRows;
  const ImageCacheEntry* cells = rows == kChipRows ? CellsOf(c.graphicName, f.columns) : nullptr;
  if (cells == nullptr) return false;
  const int frame = SelectSpriteFrames(f, false).frame;
  if (frame < 1 || static_cast<size_t>(frame) >= cells->handles.size()) return false;
  const int handle = cells->handles[static_cast<size_t>(frame)];
  int w = 0, h = 0;
  DxGetImageSize(handle, &w, &h);
  const int opacity = std::clamp<int>(c.opacity, 0, 255);
  if (opacity == 0) return false;
  int mode = 0, param = 255;
  DxGetBlendMode(&mode, &param);
  if (opacity < 255) DxSetBlendMode(DX_BLEND_ALPHA, opacity);
  DxDrawImage(c.ScreenX(true) - w / 2, c.ScreenY(true) - h, handle, 1);
  DxSetBlendMode(mode, param);
  return true;
}
