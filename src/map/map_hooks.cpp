/*
 * Supplies the variable store with hooks into the current map and its characters. RegisterMapHooks
 * hands six functions to SetMapVariableHooks. Each resolves a CharacterRef through Target to a map
 * event, the player or a party member, then reads or writes one field chosen by an information id.
 * Image writes also update the screen-sound record, and graphic changes raise the scene's reload
 * flag.
 */
#include "map/map_hooks.h"

#include <algorithm>
#include <climits>
#include <string>

#include "display/scene_requests.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "gamedata/variable_store_links.h"
#include "map/game_map.h"

namespace {

// Multiplies in unsigned arithmetic so that overflow wraps instead of being undefined: 5 gives 10,
// and 0x40000000 wraps to INT_MIN.
int32_t WrapTimesTwo(int32_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) * 2u);
}

// Holds a 64-bit difference within the int32 range before it is passed on as a step.
int32_t ClampToInt(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Map event e, or the player (0) / party member m; null when there is none.
Game_Character* Target(CharacterRef who) {
  if (!who.party) return GameMap.FindEvent(who.number);
  if (who.number == 0) return &GamePlayer;
  // Party numbers run from 1 to the party's size and member m sits at index m-1: with three
  // members, 2 gives party[1], and 4 or -1 gives null.
  if (who.number < 0 || static_cast<size_t>(who.number) > GamePlayer.party.size()) return nullptr;
  return &GamePlayer.party[static_cast<size_t>(who.number) - 1];
}

int32_t ReadCharacterInfo(const Game_Character& c, int k) {
  switch (k) {
    // Ids 0 and 1 give the stored coordinate halved (truncating toward zero, so -3 gives -1); ids
    // 2 and 3 give it unhalved.
    case 0: return c.x / 2;
    case 1: return c.y / 2;
    case 2: return c.x;
    case 3: return c.y;
    case 4: return c.altitude;
    // A character without page flags answers 255.
    case 5: return c.pageFlags.empty() ? 255 : c.pageFlags[0];
    case 6: return c.direction;
    case 7: return c.pendingStepX;
    case 8: return c.pendingStepY;
    default: return 0;
  }
}

// partyIndex: -1 for a map event, 0 for the player, m for party member m.
void WriteCharacterInfo(Game_Character& c, int k, int32_t value, int partyIndex) {
  const bool isEvent = partyIndex < 0;
  switch (k) {
    case 0: c.x = WrapTimesTwo(value); break;
    case 1: c.y = WrapTimesTwo(value); break;
    case 2: c.x = value; break;
    case 3: c.y = value; break;
    case 4: c.altitude = value; break;
    case 5:
      // Only map events refresh their page first, and only from game-data version 317 on.
      if (isEvent && GameDataVersion >= 317) c.RefreshPage(1);
      if (c.pageFlags.empty()) c.pageFlags.resize(1);
      // Only the low byte is kept here while the screen-sound record gets the full value: 300
      // stores 44 in the flags.
      c.pageFlags[0] = static_cast<uint8_t>(value & 0xFF);
      if (partyIndex == 0) {
        LiveScreenSound.playerImageNumber = static_cast<int16_t>(value);
      } else if (partyIndex > 0) {
        auto& list = LiveScreenSound.partyImageNumbers;
        // The party list grows with zeros so that index m-1 exists.
        if (list.size() < static_cast<size_t>(partyIndex)) list.resize(static_cast<size_t>(partyIndex), 0);
        list[static_cast<size_t>(partyIndex) - 1] = value;
      }
      break;
    case 6: {
      if (isEvent && GameDataVersion >= 317) c.RefreshPage(1);
      // Values are clamped to 1..9. Without eight-way facing, odd values become 2 for events; for
      // the player and the party, 1, 3 and 5 become 2, and 7 and 9 become 8. With eight-way
      // facing, only 5 becomes 2.
      int facing = std::clamp<int32_t>(value, 1, 9);
      if (!c.eightWayFacing) {
        if (facing % 2 == 1) facing = isEvent ? 2 : (facing < 7 ? 2 : 8);
      } else if (facing == 5) {
        facing = 2;
      }
      c.direction = static_cast<int16_t>(facing);
      break;
    }
    // Moves by the difference from the current pending step, computed in 64 bits: pending 3 and
    // value 10 move 7.
    case 7: c.MoveByPixels(ClampToInt(int64_t{value} - c.pendingStepX), 0); break;
    case 8: c.MoveByPixels(0, ClampToInt(int64_t{value} - c.pendingStepY)); break;
    default: break;
  }
}

int CurrentMapNumber() { return GameMap.mapId; }

bool CharacterExists(CharacterRef who) { return Target(who) != nullptr; }

int32_t ReadInfo(CharacterRef who, int k) {
  const Game_Character* c = Target(who);
  return c != nullptr ? ReadCharacterInfo(*c, k) : 0;
}

void WriteInfo(CharacterRef who, int k, int32_t value) {
  // Party references pass their number as the party index; map events pass -1.
  if (Game_Character* c = Target(who)) WriteCharacterInfo(*c, k, value, who.party ? who.number : -1);
}

std::string Graphic(CharacterRef who) {
  const Game_Character* c = Target(who);
  return c != nullptr ? c->graphicName : std::string();
}

void SetGraphic(CharacterRef who, const std::string& name) {
  Game_Character* c = Target(who);
  if (c == nullptr) return;
  // Only map events refresh their page; every change raises the reload flag, which
  // FlagEventGraphicsChanged lowers.
  if (!who.party) c->RefreshPage(1);
  c->SetGraphic(name);
  SceneRequests.reloadCharacterGraphics = 1;
}

}  // namespace

void RegisterMapHooks() {
  SetMapVariableHooks({CurrentMapNumber, CharacterExists, ReadInfo, WriteInfo, Graphic, SetGraphic});
}
