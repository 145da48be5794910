// The order in which the map scene draws its characters in one frame: by the screen row
// of their feet, in three draw groups, with the markers at which the group-1 chips of one
// map row are drawn (pass 1 of the tile layers) between them. Characters far above or
// below the screen are set apart in the leading and trailing sets.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Sprite codes: 0 and above a map event's index, -10 the player, -11 - m party member m.
constexpr int kPlayerSpriteCode = -10;
constexpr int kRowEnd = -19;
constexpr int kOrderEnd = -1;

// What the order needs of one character.
struct DrawRowCharacter {
  int32_t code = 0;
  int32_t screenZ = 0;       // the screen Y of its feet
  bool through = false;
  bool aboveOthers = false;
  int32_t cellHeight = 0;    // its sprite's cell height (0 before the first load)
};

// The characters of this frame: the map events in order, the party members (first to
// fifth) and the player.
struct DrawRowInput {
  std::vector<DrawRowCharacter> events;
  std::vector<DrawRowCharacter> party;
  DrawRowCharacter player{kPlayerSpriteCode};
};

using RowLists = std::map<int32_t, std::vector<int32_t>>;

class CharacterDrawRows {
 public:
  // rowUnit from the chip-size setting: 16, 32, 40 -> B / 8; 48 -> 8; any other
  // max(1, B / 8).
  explicit CharacterDrawRows(int chipSizeSetting = 32);
  // Enters every character; chipSize, viewHeight, mapHeight as the map has them.
  void Build(const DrawRowInput& input, int chipSize, int viewHeight, int mapHeight, bool loopVertical);
  // The next entry of the order for a view whose top edge is `top` map pixels down.
  int32_t Clear(int32_t top);

  RowLists groupRows[3];
  RowLists leadingSet;
  RowLists trailingSet;
  int32_t cursorRow = 0, cursorItem = 0, cursorGroup = 0;
  int32_t rowUnit = 4;
  int32_t chipSetting = 32;

 private:
  int RowKey(int z, bool neverNegative) const;
  int TrailingBound(const DrawRowCharacter& c) const;
  int C_ = 32, V_ = 480, H_ = 1, M_ = 1, R_ = 1, P_ = 8;
  bool loop_ = false;
};
