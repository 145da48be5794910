/*
 * Builds a character from the basic settings and converts its quarter-pixel position into screen
 * pixels, folding it across looping map edges. UpdateMovingFlag compares the fine position with
 * the rest position of the map cell, and ClearTarget drops any path target.
 */
#include "map/game_character.h"

#include <algorithm>
#include <cstdlib>

#include "gamedata/basic_settings.h"
#include "map/character_settings.h"
#include "map/game_map.h"
#include "map/map_units.h"

bool CharacterGraphicsChanged = false;

namespace {

// ceil(v / 4) for a quarter-pixel distance.
int32_t QuarterToPixelsUp(int64_t v) {
  // Integer division truncates toward zero, which already rounds negatives up: 5 gives 2 and -5
  // gives -1.
  return static_cast<int32_t>(v >= 0 ? (v + 3) / 4 : v / 4);
}

}  // namespace

Game_Character::Game_Character() {
  const bool fivePatterns = CharacterSettingByte(kSettingWalkPatterns) == 5;
  pattern = fivePatterns ? 2 : 1;
  eightWayFacing = CharacterSettingByte(kSettingFacingDirections) == 8;
  SetGraphic("");
  CharacterGraphicsChanged = false;
  ApplyMovementSettings();
  ClearTarget();
}

void Game_Character::ApplyMovementSettings() {
  tallCollision = CharacterSettingByte(kSettingTallCollision) == 1;
  stepLength = CharacterSettingByte(kSettingWholeTileSteps) == 1 ? 2 : 1;
  const int patterns = CharacterSettingByte(kSettingWalkPatterns);
  // Pattern counts other than 3 or 5 leave patternBase and stopPattern as they are.
  if (patterns == 3) patternBase = stopPattern = 1;
  if (patterns == 5) patternBase = stopPattern = 2;
}

bool Game_Character::UpdateMovingFlag() {
  // A half tile is ChipSize * 2 quarter pixels. With 16-pixel chips, x 3 and pendingStepX 2, the
  // rest position is realX 104.
  const int64_t restX = int64_t{x} * ChipSize * 2, restY = int64_t{y} * ChipSize * 2;
  moving = !(int64_t{realX} - 4 * int64_t{pendingStepX} == restX &&
             int64_t{realY} - 4 * int64_t{pendingStepY} == restY);
  return moving;
}

int32_t Game_Character::ScreenX(bool wrap) const {
  int64_t p = QuarterToPixelsUp(int64_t{realX} - GameMap.displayX) + ChipSize / 2;
  if (GameMap.loopHorizontal) {
    const int64_t span = int64_t{GameMap.GetWidth()} * ChipSize;
    // A negative position is raised by whole spans. Past the margin beyond the view, it moves back
    // one span: with span 640 and view 320 the margin is 160, so 500 becomes -140.
    if (wrap && span > 0 && p < 0) p += ((-p + span - 1) / span) * span;
    const int64_t m = std::max<int64_t>(0, (span - ViewWidth) / 2);
    if (p > m + ViewWidth) p -= span;
  }
  return static_cast<int32_t>(p + shakeOffsetX);
}

int32_t Game_Character::ScreenY(bool wrap) const {
  const int64_t d = std::llabs(int64_t{jumpCount} - jumpPeak);
  const int64_t divisor = std::max(1, 160 / std::max(1, ChipSize));
  // The arc is zero when jumpCount is 0 or twice jumpPeak, and most negative at the peak. A peak
  // of 10 with 16-pixel chips lifts the character by 30 pixels.
  const int64_t arc = (d * d - int64_t{jumpPeak} * jumpPeak) * 3 / divisor;
  int64_t p = arc + QuarterToPixelsUp(int64_t{realY} - GameMap.displayY) - altitude + ChipSize;
  if (GameMap.loopVertical) {
    const int64_t span = int64_t{GameMap.GetHeight()} * ChipSize;
    if (wrap && span > 0 && p < 0) p += ((-p + span - 1) / span) * span;
    // Folds the position into the range above 0 and up to span.
    int64_t q = p > span ? p - span : p;
    if (q <= 0) q += span;
    p = q;
  }
  return static_cast<int32_t>(p + shakeOffsetY);
}

int32_t Game_Character::ScreenZ() const {
  // Leaves out the jump arc and altitude, so a jump or lift does not change the draw order.
  int64_t p = QuarterToPixelsUp(int64_t{realY} - GameMap.displayY) + ChipSize;
  if (GameMap.loopVertical) {
    const int64_t span = int64_t{GameMap.GetHeight()} * ChipSize;
    if (span > 0 && p < 0) p += ((-p + span - 1) / span) * span;
    const int64_t q = p > span - GameMap.displayY / 4 ? p - span : p;
    p = q > 0 ? q : q + span;
    if (p > span) p -= span;
  }
  return static_cast<int32_t>(p + shakeOffsetY);
}

bool Game_Character::ClearTarget() {
  // -1 on both axes is the no-target state that HasTarget checks.
  targetX = targetY = -1;
  plannedPath.clear();
  localPath.clear();
  targetFlags = 0;
  replanCountdown = 0;
  return true;
}
