// The character's frame: the glide toward its cell, jumps, walking patterns, effects,
// and pixel pushes.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"

namespace {

// Indices of the system variables read below: the catch-up percentages for X and Y, and the camera
// offsets.
constexpr int kCatchUpXValue = 59, kCatchUpYValue = 60;
constexpr int kCameraOffsetXValue = 61, kCameraOffsetYValue = 62;

// Saturates a wide result to the int32 range instead of wrapping.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// Frames (sixtieths) between patterns for animation speed 0 to 6; five-pattern graphics
// have more patterns to show and step faster.
int AnimationInterval(int animSpeed) {
  static constexpr int kThreePatterns[7] = {0, 6, 10, 16, 24, 60, 84};
  const int i = std::clamp(animSpeed, 0, 6);
  const int v = kThreePatterns[i];
  if (CharacterSettingByte(kSettingWalkPatterns) != 5) return v;
  // Five-pattern graphics halve speeds 1 to 4 and scale 5 and 6 by 2/3 and 3/4. Speed 3 goes from
  // 16 to 8, and speed 5 from 60 to 40. Speed 0 stays 0.
  if (i >= 1 && i <= 4) return v / 2;
  if (i == 5) return v * 2 / 3;
  if (i == 6) return v * 3 / 4;
  return v;
}

void Game_Character::Update() {
  const int t = FrameUnit;
  // In a jump, each frame moves the real position by averaging it with the target: real = (real *
  // n + target) / (n + 1). When the count reaches 0 the character lands exactly on the target;
  // with 1 left it goes halfway.
  if (jumpCount >= 1) {
    jumpCount = std::max(0, jumpCount - t);
    const int64_t tx = (int64_t{x} * ChipSize + 2 * int64_t{pendingStepX}) * 2;
    const int64_t ty = (int64_t{y} * ChipSize + 2 * int64_t{pendingStepY}) * 2;
    realX = Clamp32((int64_t{realX} * jumpCount + tx) / (int64_t{jumpCount} + 1));
    realY = Clamp32((int64_t{realY} * jumpCount + ty) / (int64_t{jumpCount} + 1));
  } else {
    UpdateMovingFlag();
    if (moving || pixelMoving) UpdateMove();
    else AdvanceAnimationCounters();
  }
  if (toneFramesLeft > 0) --toneFramesLeft;
  if (flashPeriod > 0) {
    // Mode 0 cycles the phase over twice the period, mode 1 over one period, and any other mode
    // holds it.
    if (flashMode == 0) flashPhase = static_cast<int32_t>((int64_t{flashPhase} + 1) % (2 * int64_t{flashPeriod}));
    else if (flashMode == 1) flashPhase = static_cast<int32_t>((int64_t{flashPhase} + 1) % flashPeriod);
  }
  if (shakeCount < 1) {
    shakeOffsetX = shakeOffsetY = 0;
  } else {
    // The phase counts down from 2 * period. The offset rises from 0 to the amplitude at phase =
    // period, then falls back. With period 4 and amplitude 8, phase 6 gives 8 - 8 * 2 / 4 = 4. The
    // sign flips with each count.
    const int64_t period = std::max(1, shakePeriod), ph = shakePhase;
    const int sign = (shakeCount & 1) != 0 ? 1 : -1;
    auto offset = [&](int64_t a) {
      return ph < period ? ph * a / period : a - a * (ph - period) / period;
    };
    shakeOffsetX = Clamp32(offset(shakeAmplitudeX) * sign);
    shakeOffsetY = Clamp32(offset(shakeAmplitudeY) * sign);
    --shakePhase;
    if (shakePhase < 1) {
      // An even count above 99999 gains 2 before the decrement, so it alternates between N + 1 and
      // N and the shake never runs out.
      if (shakeCount > 99999 && (shakeCount & 1) == 0) shakeCount += 2;
      --shakeCount;
      shakePhase = Clamp32(2 * period);
    }
  }
  if (effectFramesLeft > 0) --effectFramesLeft;

  if (animTimer > AnimationInterval(animSpeed)) {
    const int n = CharacterSettingByte(kSettingWalkPatterns) == 5 ? 5 : 3;
    // The stop pattern is shown only when there is no step animation, stopCount has passed the
    // pixel-move grace plus one frame unit, and animateAlways is 0.
    if (!stepAnimation && int64_t{pixelMoveGrace} + t < stopCount && animateAlways == 0) {
      pattern = stopPattern;
      animStep = 0;
    } else if (CharacterSettingByte(kSettingCyclicPatterns) != 0) {
      animStep = static_cast<int16_t>((animStep + 1) % n);
      pattern = static_cast<int16_t>((patternBase + animStep) % n);
    } else if (n == 3) {
      animStep = static_cast<int16_t>((animStep + 1) % 4);
      pattern = static_cast<int16_t>(animStep < 2 ? patternBase + animStep : patternBase - animStep + 2);
    } else {
      animStep = static_cast<int16_t>((animStep + 1) % 8);
      pattern = static_cast<int16_t>(animStep < 5 ? patternBase + 2 - std::abs(2 - animStep)
                                                  : patternBase - 2 + std::abs(6 - animStep));
    }
    animTimer = 0;
  }

  // A forced move route runs only for non-player-side characters, and only on a frame with no wait
  // left.
  if (waitCount >= 1) waitCount -= t;
  else if (!isPlayerSide && forcedRoute) RunForcedMoveRoute();

  wasMoving2 = wasMoving;
  wasMoving = moving;
  pixelMovedX2 = pixelMovedX1;
  pixelMovedX1 = pixelMovedX;
  pixelMovedY2 = pixelMovedY1;
  pixelMovedY1 = pixelMovedY;
  // From game-data version 331, any pixel move sets a grace of 4 updates. The grace delays the
  // stop pattern chosen above.
  if (GameDataVersion >= 331) {
    pixelMoveGrace = std::max(0, pixelMoveGrace - 1);
    if (pixelMovedX != 0 || pixelMovedY != 0) pixelMoveGrace = 4;
  }
}

void Game_Character::UpdateMove() {
  const int t = FrameUnit;
  // d is this frame's distance in real units, with the speed table chosen by whether the character
  // is player-side or has noCollision.
  const int64_t d = int64_t{CharacterSpeedValue(isPlayerSide || noCollision, moveSpeed)} * t;
  const int64_t tx = int64_t{x} * ChipSize * 2 + 4 * int64_t{pendingStepX};
  const int64_t ty = int64_t{y} * ChipSize * 2 + 4 * int64_t{pendingStepY};
  // While both axes are still off target, each moves at the system variable's percentage of d,
  // never less than 1. With d = 8 and 50, that is 4 per axis per frame.
  auto catchUp = [&](int percentValue) {
    return std::max<int64_t>(1, d * LiveVariables.GetSystemVariable(percentValue) / 100);
  };
  int64_t rx = realX, ry = realY;
  // Down is handled first, then left, right and up. The full speed d is used only when the other
  // axis already sits on target.
  if (ry < ty) ry = std::min(ry + (rx == tx ? d : catchUp(kCatchUpYValue)), ty);
  if (rx > tx) rx = std::max(rx - (ry == ty ? d : catchUp(kCatchUpXValue)), tx);
  if (rx < tx) rx = std::min(rx + (ry == ty ? d : catchUp(kCatchUpXValue)), tx);
  if (ry > ty) ry = std::max(ry - (rx == tx ? d : catchUp(kCatchUpYValue)), ty);
  realX = Clamp32(rx);
  realY = Clamp32(ry);
  // slideOnce ends once the real position, minus the pending offset, lies right of the cell's own
  // position while the vertical position matches it.
  if (rx - 4 * int64_t{pendingStepX} > int64_t{x} * ChipSize * 2 &&
      ry - 4 * int64_t{pendingStepY} == int64_t{y} * ChipSize * 2)
    slideOnce = false;
  // Arriving counts up stopCount. From version 335 a glide that has not arrived resets it.
  if (rx == tx && ry == ty) stopCount = Clamp32(int64_t{stopCount} + t);
  else if (GameDataVersion >= 335) stopCount = 0;
  if (walkAnimation) animTimer += t;
  else if (stepAnimation) animTimer += 0.75 * t;
}

// Runs on frames without movement: animTimer advances by the first case that applies, and
// stopCount grows unless holdStopCount is set.
void Game_Character::AdvanceAnimationCounters() {
  const int t = FrameUnit;
  if (animateAlways == 1 && walkAnimation) animTimer += t;
  else if (stepAnimation) animTimer += 0.75 * t;
  else if (pattern != stopPattern) animTimer += t;
  if (!holdStopCount) stopCount = Clamp32(int64_t{stopCount} + t);
}

void Game_Character::MoveByPixels(int dx, int dy) {
  pixelMoveX = Clamp32(int64_t{pixelMoveX} + dx);
  pixelMoveY = Clamp32(int64_t{pixelMoveY} + dy);
  const int32_t oldX = realX, oldY = realY;
  const int32_t savedStep = stepLength;
  // During a push each CanMove tests a single-unit step. Each half chip h of pixels moves one
  // cell, and a pending offset stays in [0, h).
  stepLength = 1;
  const int h = std::max(1, ChipSize / 2);
  // A push never crosses more than one map length per axis and call: on a looping map a
  // huge push would otherwise walk cell by cell for minutes.
  const int64_t limitX = int64_t{std::max(1, GameMap.GetWidth())} * 2 * h;
  const int64_t limitY = int64_t{std::max(1, GameMap.GetHeight())} * 2 * h;

  auto push = [&](int64_t amount, bool horizontal) {
    int32_t& cell = horizontal ? x : y;
    int32_t& real = horizontal ? realX : realY;
    int32_t& pending = horizontal ? pendingStepX : pendingStepY;
    const int32_t other = horizontal ? pendingStepY : pendingStepX;
    const int forward = horizontal ? 6 : 2, backward = horizontal ? 4 : 8;
    const int cross = horizontal ? 2 : 6;
    auto crossBlocked = [&](int offset) {
      if (other <= 0) return false;
      return horizontal ? !CanMove(x + offset, y, cross) : !CanMove(x, y + offset, cross);
    };
    while (amount > 0) {
      // Blocked ahead, or across when the other axis has a positive offset: the real position
      // drops back by the pending part and the offset clears.
      if (!CanMove(x, y, forward) || crossBlocked(1)) {
        real = Clamp32(int64_t{real} - 4 * int64_t{pending});
        pending = 0;
        return;
      }
      // A push that fits before the next boundary only adds to pending. Otherwise a whole cell is
      // crossed and the remainder carries on. With h = 8, pending 3 and a push of 10, one cell is
      // crossed and pending ends at 5.
      if (pending + amount < h) {
        pending = static_cast<int32_t>(pending + amount);
        real = Clamp32(int64_t{real} + 4 * amount);
        return;
      }
      ++cell;
      pixelCrossedCell = 1;
      real = Clamp32(int64_t{real} + 4 * int64_t{h});
      amount -= h;
    }
    while (amount < 0) {
      if (!CanMove(x, y, backward) || crossBlocked(-1)) {
        // Blocked behind, the character only slides back to the start of its cell and goes no
        // further.
        const int64_t m = std::max<int64_t>(amount, -int64_t{pending});
        real = Clamp32(int64_t{real} + 4 * m);
        pending = static_cast<int32_t>(pending + m);
        return;
      }
      if (pending + amount >= 0) {
        pending = static_cast<int32_t>(pending + amount);
        real = Clamp32(int64_t{real} + 4 * amount);
        return;
      }
      --cell;
      pixelCrossedCell = 1;
      real = Clamp32(int64_t{real} - 4 * int64_t{h});
      amount += h;
    }
  };
  push(std::clamp<int64_t>(dx, -limitX, limitX), true);
  push(std::clamp<int64_t>(dy, -limitY, limitY), false);
  stepLength = savedStep;

  // pixelMoving is set for any nonzero push, even one fully blocked. The real positions move 4
  // units per pixel, so the change divided by 4 adds to the pixels moved.
  if (dx != 0 || dy != 0) pixelMoving = 1;
  pixelMovedX = Clamp32(int64_t{pixelMovedX} + (int64_t{realX} - oldX) / 4);
  pixelMovedY = Clamp32(int64_t{pixelMovedY} + (int64_t{realY} - oldY) / 4);
  if (!isPlayerSide) return;

  // Bit 1 of the scroll lock holds horizontal scrolling and bit 2 vertical scrolling.
  const int lock = ScrollLock();
  if ((lock & 1) == 0 && realX != oldX) {
    int64_t px = int64_t{realX} / 4 - GameMap.displayX / 4;
    const int64_t span = int64_t{GameMap.GetWidth()} * ChipSize;
    if (GameMap.loopHorizontal && span > 0 && px < 0) px += ((-px + span - 1) / span) * span;
    // The comparison 4 * px against 2 * l means px against l / 2. With a 640-wide view, no offset
    // and 32-pixel chips, leftward moves left of x = 304 scroll the map left by the same amount.
    const int64_t l = int64_t{ViewWidth} + 2 * int64_t{LiveVariables.GetSystemVariable(kCameraOffsetXValue)} - ChipSize;
    const int64_t change = int64_t{realX} - oldX;
    if (change < 0 && 4 * px < 2 * l) GameMap.ScrollLeft(Clamp32(-change));
    if (change > 0 && 4 * px > 2 * l) GameMap.ScrollRight(Clamp32(change));
  }
  if ((lock & 2) == 0 && realY != oldY) {
    int64_t py = int64_t{realY} / 4 - GameMap.displayY / 4;
    const int64_t span = int64_t{GameMap.GetHeight()} * ChipSize;
    if (GameMap.loopVertical && span > 0 && py < 0) py += ((-py + span - 1) / span) * span;
    const int64_t l = int64_t{ViewHeight} + 2 * int64_t{LiveVariables.GetSystemVariable(kCameraOffsetYValue)} - ChipSize;
    const int64_t change = int64_t{realY} - oldY;
    if (change < 0 && 4 * py < 2 * l) GameMap.ScrollUp(Clamp32(-change));
    if (change > 0 && 4 * py > 2 * l) GameMap.ScrollDown(Clamp32(change));
  }
}
