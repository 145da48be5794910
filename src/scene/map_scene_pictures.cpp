// The map scene's share of the pictures (see map_scene_pictures.h).
#include "scene/map_scene_pictures.h"

#include <utility>

#include "map/character_sprite.h"
#include "map/event_seams.h"
#include "map/game_player.h"
#include "picture/picture_list.h"

namespace {

// Codes 0 and up are map events; -2 is the player; -3 to -7 are party members 0 to 4, so -4 is
// member 1. A code of -1, any other negative, or a member past the party's size gives null.
Game_Character* CharacterOfCode(int32_t code) {
  if (code >= 0) return MapEventCharacter(MapEventIndex(code));
  if (code == -2) return &GamePlayer;
  if (code <= -3 && code >= -7) {
    const size_t member = static_cast<size_t>(-code - 3);
    return member < GamePlayer.party.size() ? &GamePlayer.party[member] : nullptr;
  }
  return nullptr;
}

// A negative or too-large layer counts as unbound, as does a missing character or a link set at
// that layer that no longer holds the picture's ID.
bool StillBound(const Game_Picture& p) {
  const Game_Character* c = CharacterOfCode(p.boundCharacter);
  if (!c || p.boundLayer < 0 || static_cast<size_t>(p.boundLayer) >= c->pictureLinks.size()) return false;
  return c->pictureLinks[static_cast<size_t>(p.boundLayer)].count(p.id) != 0;
}

}  // namespace

int32_t PictureGroupOfBand(int band) {
  switch (band) {
    case 6: return -5;
    case 5: return -2;
    case 4: return -1;
    case 3: return -4;
    case 2: return -3;
    case 1: return 1;
    default: return 0;
  }
}

void DrawMapPictureBand(int band) {
  for (int32_t id : PictureIdsOfGroup(GamePictures, PictureGroupOfBand(band))) {
    Game_Picture* p = GamePictures.Find(id);
    // A picture bound to characters is drawn in its place in the band by their sprites.
    if (p && p->Draw(true))
      for (int32_t code : p->spriteCharacters) SetSpriteOrder(code, id, 1);
  }
  EndPictureGroupDraw();
}

void ClearMapPictureFrameLists() {
  for (Game_Picture& p : GamePictures.pictures) {
    p.attachMeasureKeys.clear();
    p.attachedDraws.clear();
  }
}

void UpdateMapPictureBindings() {
  for (Game_Picture& p : GamePictures.pictures) {
    // A boundLayer of -1 marks an unbound picture, so only bound ones are checked.
    if (p.boundLayer != -1 && !StillBound(p)) {
      p.boundCharacter = -1;
      p.boundLayer = -1;
      p.spriteBoundNext = false;
      p.spriteCharactersNext.clear();
    }
    // The Next fields gathered this frame become current and are emptied for the next frame. An
    // unbound picture had them cleared above, so it ends with no sprite binding.
    p.spriteBound = std::exchange(p.spriteBoundNext, false);
    p.spriteCharacters = std::move(p.spriteCharactersNext);
    p.spriteCharactersNext.clear();
  }
}
