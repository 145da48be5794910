// Jumps, turns, the graphic layers and the pictures bound to a character.
#include <cmath>
#include <cstdlib>

#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "picture/picture_list.h"

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool NamesXYArray(const std::string& s) { return Contains(s, "<XY"); }

// An erased map event keeps its graphics.
bool IgnoresGraphics(const Game_Character& c) {
  return c.erased && !c.isPlayerSide && !c.noCollision;
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// Directions are numpad-style: 8 up, 2 down, 4 left, 6 right. Without eight-way facing, a diagonal
// keeps its horizontal part only when the character faces the opposite way; otherwise it keeps its
// vertical part. So 1 while facing 6 gives 4, and 1 while facing 8 gives 2.
int Game_Character::DiagonalFallback(int d) const {
  if (eightWayFacing) return d;
  switch (d) {
    case 1: return direction == 6 ? 4 : 2;
    case 3: return direction == 4 ? 6 : 2;
    case 7: return direction == 6 ? 4 : 8;
    case 9: return direction == 4 ? 6 : 8;
    default: return d;
  }
}

void Game_Character::FaceIfFree(int d) {
  if (directionFix) return;
  direction = static_cast<int16_t>(d);
  stopCount = 0;
}

void Game_Character::Jump(int dx, int dy) {
  JumpBy(static_cast<int>(std::clamp<int64_t>(int64_t{dx} * stepLength, INT32_MIN, INT32_MAX)),
         static_cast<int>(std::clamp<int64_t>(int64_t{dy} * stepLength, INT32_MIN, INT32_MAX)));
}

void Game_Character::JumpBy(int dx, int dy) {
  // A jump in place skips both the turn and the move check. The longer axis sets the facing, and
  // the vertical axis wins a tie, so (3, -3) faces 8.
  if (dx != 0 || dy != 0) {
    if (Abs64(dx) <= Abs64(dy)) FaceIfFree(dy < 0 ? 8 : 2);
    else FaceIfFree(dx < 0 ? 4 : 6);
    const int64_t lx = int64_t{x} + dx, ly = int64_t{y} + dy;
    // A target outside the int range, or one refused by CanMove, leaves the character turned but
    // not moved.
    if (lx < INT32_MIN || lx > INT32_MAX || ly < INT32_MIN || ly > INT32_MAX) return;
    if (!CanMove(static_cast<int>(lx), static_cast<int>(ly), 0)) return;
  }
  if (walkAnimation || stepAnimation) pattern = stopPattern;
  animTimer = 0;
  directionBeforeEvent = 0;
  x += dx;
  y += dy;
  stopCount = 0;
  // A long jump squares values past 32 bits.
  const int64_t d = static_cast<int64_t>(
      std::sqrt(static_cast<double>(int64_t{dx} * dx) + static_cast<double>(int64_t{dy} * dy)));
  // The arc grows with distance and shrinks with speed. For (3, 4) the distance is 5, so at
  // moveSpeed 4 the peak is (5 - 4 + 15) / 2 = 8 and jumpCount is 16.
  const int64_t peak = std::clamp<int64_t>((d - moveSpeed + 15) / 2, INT32_MIN / 2, INT32_MAX / 2);
  jumpPeak = static_cast<int32_t>(peak);
  jumpCount = static_cast<int32_t>(2 * peak);
}

void Game_Character::TurnLeft() {
  // With eight-way facing the turn runs 8, 9, 6, 3, 2, 1, 4, 7 and back to 8. With four-way facing
  // it runs 2, 4, 8, 6, and a diagonal maps to itself, so it does not turn.
  static constexpr int kEight[10] = {0, 4, 1, 2, 7, 5, 3, 8, 9, 6};
  static constexpr int kFour[10] = {0, 1, 4, 3, 8, 5, 2, 7, 6, 9};
  if (direction < 1 || direction > 9) return;
  const int d = (eightWayFacing ? kEight : kFour)[direction];
  if (d != direction) FaceIfFree(d);
}

void Game_Character::TurnRight() {
  // This is the reverse cycle of TurnLeft: 8, 7, 4, 1, 2, 3, 6, 9 with eight-way facing, and 2, 6,
  // 8, 4 with four-way facing.
  static constexpr int kEight[10] = {0, 2, 3, 6, 1, 5, 9, 4, 7, 8};
  static constexpr int kFour[10] = {0, 1, 6, 3, 2, 5, 8, 7, 4, 9};
  if (direction < 1 || direction > 9) return;
  const int d = (eightWayFacing ? kEight : kFour)[direction];
  if (d != direction) FaceIfFree(d);
}

void Game_Character::TurnRandom() {
  static constexpr int kFacings[8] = {8, 6, 4, 2, 1, 3, 7, 9};
  // Setting 8 picks any of the eight facings, and setting 4 picks only 8, 6, 4 or 2. Any other
  // setting never turns. A chosen diagonal still passes through DiagonalFallback.
  const int setting = CharacterSettingByte(kSettingMoveDirections);
  int r;
  if (setting == 8) r = Random(0) & 7;
  else if (setting == 4) r = Random(0) & 3;
  else return;
  FaceIfFree(DiagonalFallback(kFacings[r]));
}

namespace {

// The player's offset from c on each axis, the shorter way round on a looping map.
struct Offset { int64_t dx, dy; bool zeroBeforeWrap; };

Offset OffsetFromPlayer(const Game_Character& c) {
  const Game_Character& p = GamePlayer;
  // The player counts as one further along an axis once its pending step there reaches a quarter
  // of a chip.
  const int64_t px = p.x + (p.pendingStepX >= ChipSize / 4 ? 1 : 0);
  const int64_t py = p.y + (p.pendingStepY >= ChipSize / 4 ? 1 : 0);
  Offset o{c.x - px, c.y - py, false};
  o.zeroBeforeWrap = o.dx == 0 && o.dy == 0;
  // On a looping axis, the copies one doubled map size away are also tried and the smallest
  // distance is kept. zeroBeforeWrap records an exact overlap before this step.
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  if (GameMap.loopHorizontal) {
    const int64_t a = c.x - w2 - p.x, b = c.x + w2 - p.x;
    if (Abs64(a) < Abs64(o.dx)) o.dx = a;
    if (Abs64(b) < Abs64(o.dx)) o.dx = b;
  }
  if (GameMap.loopVertical) {
    const int64_t a = c.y - h2 - p.y, b = c.y + h2 - p.y;
    if (Abs64(a) < Abs64(o.dy)) o.dy = a;
    if (Abs64(b) < Abs64(o.dy)) o.dy = b;
  }
  return o;
}

bool NearDiagonal(int64_t a, int64_t b) {
  // True when neither offset is more than three times the other: (2, 5) is near-diagonal, (1, 4)
  // is not, and an offset with a zero axis never is.
  return a != 0 && b != 0 && Abs64(a) <= 3 * Abs64(b) && Abs64(b) <= 3 * Abs64(a);
}

}  // namespace

void Game_Character::TurnTowardPlayer() {
  const Offset o = OffsetFromPlayer(*this);
  if (o.dx == 0 && o.dy == 0) return;
  if (NearDiagonal(o.dx, o.dy)) {
    // For offset (-2, 5) the player is to the right of and above the character, so it faces 9.
    const int d = o.dx <= 0 ? (o.dy > 0 ? 9 : 3) : (o.dy > 0 ? 7 : 1);
    FaceIfFree(DiagonalFallback(d));
  } else if (Abs64(o.dy) < Abs64(o.dx)) {
    FaceIfFree(o.dx > 0 ? 4 : 6);
  } else {
    FaceIfFree(o.dy > 0 ? 8 : 2);
  }
}

void Game_Character::TurnAwayFromPlayer() {
  const Offset o = OffsetFromPlayer(*this);
  // Only an overlap before wrapping skips the turn. A zero offset reached by wrapping, outside the
  // diagonal branch, ends up facing 8.
  if (o.zeroBeforeWrap) return;
  if (CharacterSettingByte(kSettingMoveDirections) == 8 && GameDataVersion >= 220) {
    if (o.dx == 0 && o.dy == 0) return;
    if (NearDiagonal(o.dx, o.dy)) {
      const int d = o.dx <= 0 ? (o.dy <= 0 ? 7 : 1) : (o.dy <= 0 ? 9 : 3);
      FaceIfFree(DiagonalFallback(d));
      return;
    }
  }
  if (Abs64(o.dy) >= Abs64(o.dx)) FaceIfFree(o.dy <= 0 ? 8 : 2);
  else FaceIfFree(o.dx <= 0 ? 4 : 6);
}

void Game_Character::TurnTowardAngle(int dx, int dy) {
  // atan2(dx, -dy) measures clockwise from up. It is turned into tenths of a degree folded into 0
  // .. 3599, and (u + 225) / 450 picks a 45-degree sector, with sector 8 meaning up again. For (1,
  // 1) this gives 1350, sector 3, facing 3.
  const double a = std::atan2(static_cast<double>(dx), -static_cast<double>(dy));
  const int64_t tenths = static_cast<int64_t>(a / 3.1415926535 * 1800);
  const int u = static_cast<int>(((tenths + 3600) % 3600 + 3600) % 3600);
  const int sector = (u + 225) / 450;
  static constexpr int kEight[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
  static constexpr int kFour[9] = {8, 8, 6, 2, 2, 2, 4, 8, 8};
  if (eightWayFacing) FaceIfFree(kEight[sector]);
  else if (GameDataVersion >= 331) FaceIfFree(kFour[sector]);
}

void Game_Character::SetGraphic(const std::string& name) {
  if (IgnoresGraphics(*this)) return;
  const auto old = layerGraphics.find(0);
  const std::string before = old != layerGraphics.end() ? old->second : std::string();
  graphicName = name;
  layerGraphics[0] = name;
  if (GameDataVersion >= 340 && name.empty()) {
    layerGraphics.clear();
    layerGraphics[0] = std::string();
  }
  spriteOption = 0;
  // Later matches win, so a name with "$.png" gets -1 whatever else it holds. Only all-lower or
  // all-upper extensions count.
  if (Contains(name, "T.png") || Contains(name, "T.PNG")) spriteOption = 1;
  if (Contains(name, "TX.png") || Contains(name, "TX.PNG")) spriteOption = 2;
  if (Contains(name, "$.png") || Contains(name, "$.PNG")) spriteOption = -1;
  CharacterGraphicsChanged = true;
  // Layer 0 is marked changed when its name changes, and always when the old name named an XY
  // array.
  if (layerGraphics[0] != before || NamesXYArray(before)) changedLayers[0] = true;
}

void Game_Character::SetGraphicByName(int layer, const std::string& name) {
  if (IgnoresGraphics(*this)) return;
  // "<CLEAR>" drops every layer except a non-empty layer 0, and marks no layer as changed.
  if (name == "<CLEAR>") {
    for (auto it = layerGraphics.begin(); it != layerGraphics.end();) {
      if (it->first == 0 && !it->second.empty()) ++it;
      else it = layerGraphics.erase(it);
    }
    graphicsChanged = 1;
    return;
  }
  if (layer == 0) {
    SetGraphic(name);
    return;
  }
  const auto old = layerGraphics.find(layer);
  const std::string before = old != layerGraphics.end() ? old->second : std::string();
  layerGraphics[layer] = name;
  graphicsChanged = 1;
  if (name != before || NamesXYArray(name)) changedLayers[layer] = true;
}

void Game_Character::FlagLayersChanged() {
  for (const auto& [layer, name] : layerGraphics) changedLayers[layer] = true;
  graphicsChanged = 1;
}

void Game_Character::BindPicture(int pictureId, int layerSet, int value) {
  // -100 empties every set, and -99 removes the picture from all sets. A value of -1 .. 2 moves
  // the picture into set layerSet + 1, so a picture is in one set at most. Other values change
  // nothing.
  if (layerSet == -100) {
    for (auto& set : pictureLinks) set.clear();
    return;
  }
  if (layerSet != -99 && (layerSet < -1 || layerSet > 2)) return;
  for (auto& set : pictureLinks) set.erase(pictureId);
  if (layerSet != -99) pictureLinks[static_cast<size_t>(layerSet + 1)][pictureId] = value;
}

void Game_Character::RefreshPictureBindings() {
  hasPictureLinks = false;
  for (size_t i = 0; i < pictureLinks.size(); ++i) {
    for (const auto& [pictureId, value] : pictureLinks[i]) {
      const int32_t index = GamePictures.FindIndex(pictureId);
      // Links whose picture is missing, or whose slot holds another id, are skipped but kept.
      if (index < 0 || static_cast<size_t>(index) >= GamePictures.pictures.size()) continue;
      Game_Picture& picture = GamePictures.pictures[static_cast<size_t>(index)];
      if (picture.id != pictureId) continue;
      picture.boundCharacter = id;
      picture.boundLayer = static_cast<int32_t>(i);
      // The mouse-over query measures the picture where this character draws it.
      picture.attachMeasureKeys[id] = value;
      if (i == 3) {
        picture.spriteBoundNext = true;
        picture.spriteCharactersNext.push_back(id);
      }
    }
    // hasPictureLinks is true for any non-empty set, even when none of its pictures was found.
    if (!pictureLinks[i].empty()) hasPictureLinks = true;
  }
}
