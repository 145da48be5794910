// The view onto the map: scrolling (by the player and by the scroll command), the two
// shake channels, the zoom effect, and the map's share of a frame that drives them (the
// event runner calls it with the events between).
// Positions are quarter pixels of the map; products are formed in 64 bits.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "map/game_map.h"
#include "map/map_units.h"

namespace {

// Saturates instead of wrapping: a 64-bit value past the int32 range becomes INT_MIN or INT_MAX.
int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The map's size along an axis in quarter pixels.
int64_t MapQuarterPixels(int tiles) { return int64_t{tiles} * ChipSize * 4; }

// target - r × (target - start) / t, the point a transition of t frames has reached with r left.
int32_t Between(int32_t target, int32_t start, int32_t r, int32_t t) {
  // Example: target 200, start 100, r 5, t 10 gives 200 − 5 × 100 / 10 = 150. An r of 0 gives the
  // target itself, and a t of 0 or less divides by 1.
  return ToInt32(target - int64_t{r} * (int64_t{target} - start) / std::max(1, t));
}

int ChipSizeSetting() { return GameBasicSettings.TileSize ? *GameBasicSettings.TileSize : 32; }

}  // namespace

void Game_Map::ScrollRight(int d) {
  int64_t x = int64_t{displayX} + d;
  if (!loopHorizontal) {
    // The upper limit is the map width in pixels less the view width, back in quarter pixels. On a
    // map narrower than the view this limit is negative, and the next line raises it to 0.
    x = std::min<int64_t>(x, (MapQuarterPixels(GetWidth()) / 4 - ViewWidth) * 4);
    x = std::max<int64_t>(x, 0);
  }
  displayX = ToInt32(x);
}

void Game_Map::ScrollLeft(int d) {
  const int64_t m = MapQuarterPixels(GetWidth());
  if (loopHorizontal && m > 0) {
    // Wraps into [0, m): displayX 8, d 20, m 1024 gives (−12 % 1024 + 1024) % 1024 = 1012. The
    // added m turns a negative C++ remainder positive.
    displayX = ToInt32(((int64_t{displayX} - d) % m + m) % m);
  } else {
    displayX = ToInt32(std::max<int64_t>(int64_t{displayX} - d, 0));
  }
}

void Game_Map::ScrollDown(int d) {
  int64_t y = int64_t{displayY} + d;
  if (!loopVertical) {
    y = std::min<int64_t>(y, (MapQuarterPixels(GetHeight()) / 4 - ViewHeight) * 4);
    y = std::max<int64_t>(y, 0);
  }
  displayY = ToInt32(y);
}

void Game_Map::ScrollUp(int d) {
  const int64_t m = MapQuarterPixels(GetHeight());
  if (loopVertical && m > 0) {
    displayY = ToInt32(((int64_t{displayY} - d) % m + m) % m);
  } else {
    displayY = ToInt32(std::max<int64_t>(int64_t{displayY} - d, 0));
  }
}

void Game_Map::StartScroll(int dx, int dy, int speed) {
  // The codes follow a number pad (4 left, 6 right, 8 up, 2 down), and a zero distance counts as
  // left or up.
  scrollDirectionX = dx <= 0 ? 4 : 6;
  scrollDirectionY = dy <= 0 ? 8 : 2;
  const int64_t restX = std::llabs(int64_t{dx}), restY = std::llabs(int64_t{dy});
  scrollRestX = ToInt32(restX);
  scrollRestY = ToInt32(restY);
  // Each axis gets its share rest / dist of a base speed. For example, dx 3, dy 4 and speed 3 give
  // a base of 2^4 = 16, so X moves 3/5 × 16 = 9.6 → 9 and Y moves 12.8 → 12 per frame.
  const double dist = std::sqrt(static_cast<double>(restX) * restX + static_cast<double>(restY) * restY);
  auto base = [&](int64_t rest) -> double {
    if (speed == 8) {
      // At speed 8 the base is the axis distance × ChipSize × 2, with the distance capped so the
      // product stays under 2 000 000 000. Other speeds give 2^(speed+1) below 8 and 2^speed above
      // it, with the exponent held to 0–30.
      const int64_t cap = 2000000000LL / (2LL * std::max(1, ChipSize));
      return static_cast<double>(std::min(cap, rest)) * ChipSize * 2;
    }
    const int power = speed < 8 ? speed + 1 : speed;
    return std::ldexp(1.0, std::clamp(power, 0, 30));
  };
  // No distance (0, 0): speed 1 on both axes, without dividing by it.
  auto perFrame = [&](int64_t rest) -> int32_t {
    if (dist <= 0) return 1;
    const double v = static_cast<double>(rest) / dist * base(rest);
    // A share below 1 (or NaN) becomes 1, so an axis with distance left always moves.
    if (!(v >= 1)) return 1;
    return v >= INT_MAX ? INT_MAX : static_cast<int32_t>(v);
  };
  scrollSpeedX = perFrame(restX);
  scrollSpeedY = perFrame(restY);
}

void Game_Map::StartShake(int strength, int speed, int channel, int duration) {
  if (channel != 0 && channel != 1) return;
  ShakeChannel& s = shake[static_cast<size_t>(channel)];
  // Strength and speed are stored squared. The offset a running shake has reached is left as it
  // stands.
  s.strength = ToInt32(int64_t{strength} * strength);
  s.speed = ToInt32(int64_t{speed} * speed);
  // One more than asked: the offset moves freely only while the count is above 1, so with duration
  // + 1 it does so for exactly `duration` updates.
  s.duration = ToInt32(int64_t{duration} + 1);
  s.direction = 1;
}

void Game_Map::UpdateShake() {
  for (ShakeChannel& s : shake) {
    if (s.duration <= 0 && s.offset == 0) continue;
    // Example: strength 3 and speed 2 (stored as 9 and 4) with FrameUnit 1 give 9 × 4 × 64 / 1 /
    // 10 = 230 per update, turning back beyond ±9 × 128 = ±1152.
    const int64_t step = int64_t{s.strength} * s.speed * s.direction * 64 / std::max(1, FrameUnit) / 10;
    if (s.duration > 1) {
      s.offset = ToInt32(s.offset + step);
    } else if ((step + s.offset) * s.offset > 0) {
      s.offset = ToInt32(s.offset + step);
    } else {
      s.offset = 0;
    }
    const int64_t bound = int64_t{s.strength} * 128;
    if (s.offset > bound) s.direction = -1;
    if (s.offset < -bound) s.direction = 1;
    // Counts at or above kEndlessShake never run down.
    if (s.duration >= 1 && s.duration < kEndlessShake) --s.duration;
  }
}

void Game_Map::SetZoomEffect(int centreX, int centreY, int percent, int frames) {
  // Re-bases on the point the running transition has reached, so a new zoom starts from what is
  // shown. With no frames left, Between returns the old targets.
  const int32_t t = std::max(1, zoomFrames), r = zoomFramesLeft;
  zoomStartPercent = Between(zoomTargetPercent, zoomStartPercent, r, t);
  // From an unzoomed view the start centre jumps to the new centre, so only the percent moves.
  if (zoomStartPercent == 100) {
    zoomStartX = centreX;
    zoomStartY = centreY;
  } else {
    zoomStartX = Between(zoomTargetX, zoomStartX, r, t);
    zoomStartY = Between(zoomTargetY, zoomStartY, r, t);
  }
  zoomTargetX = centreX;
  zoomTargetY = centreY;
  zoomTargetPercent = percent;
  zoomFrames = zoomFramesLeft = frames;
}

void Game_Map::UpdateScrollShakeZoom() {
  if (scrollRestX > 0) {
    // The step is held to the distance still left, so the last frame lands exactly: a rest of 10
    // with speed 16 scrolls 10.
    const int32_t amount = std::clamp(scrollSpeedX, -scrollRestX, scrollRestX);
    if (scrollDirectionX == 4) ScrollLeft(amount);
    else if (scrollDirectionX == 6) ScrollRight(amount);
    scrollRestX = ToInt32(std::max<int64_t>(0, int64_t{scrollRestX} - scrollSpeedX));
  }
  if (scrollRestY > 0) {
    const int32_t amount = std::clamp(scrollSpeedY, -scrollRestY, scrollRestY);
    if (scrollDirectionY == 2) ScrollDown(amount);
    else if (scrollDirectionY == 8) ScrollUp(amount);
    scrollRestY = ToInt32(std::max<int64_t>(0, int64_t{scrollRestY} - scrollSpeedY));
  }

  UpdateShake();
  // Channel 1 shakes horizontally and channel 0 vertically. Example: ChipSize 32 and offset 1152
  // give 32 × 1152 / 2048 = 18.
  shakeOffsetX = ToInt32(int64_t{ChipSizeSetting()} * shake[1].offset / 2048);
  shakeOffsetY = ToInt32(int64_t{ChipSizeSetting()} * shake[0].offset / 2048);

  if (zoomFramesLeft < 1) {
    zoomCenterX = zoomTargetX;
    zoomCenterY = zoomTargetY;
    zoomPercent = zoomTargetPercent;
  } else {
    --zoomFramesLeft;
    if (zoomFramesLeft == 0) zoomStartPercent = zoomTargetPercent;
    // A saved state may hold 0 frames with frames left: taken as 1.
    zoomCenterX = Between(zoomTargetX, zoomStartX, zoomFramesLeft, zoomFrames);
    zoomCenterY = Between(zoomTargetY, zoomStartY, zoomFramesLeft, zoomFrames);
    // Example: start 100, target 200, 4 frames. The first update leaves 3 frames and shows 200 − 3
    // × 100 / 4 = 125, then 150, 175 and 200.
    zoomPercent = Between(zoomTargetPercent, zoomStartPercent, zoomFramesLeft, zoomFrames);
  }

}

void Game_Map::AdvanceAnimationClock() { animationClock = (animationClock + 1) % kAnimationClockWrap; }

void Game_Map::UpdateLinkedObjects() {
  // Player first, then each party member, then each map event.
  GamePlayer.RefreshPictureBindings();
  for (Game_Character& member : GamePlayer.party) member.RefreshPictureBindings();
  for (Game_Event& e : events) e.RefreshPictureBindings();
}
