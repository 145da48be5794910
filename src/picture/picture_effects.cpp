// Picture effects: queued or applied at once, and what the running ones add when drawn.
#include "picture/picture_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/game_files.h"
#include "gamedata/frame_state.h"
#include "gamedata/map_view.h"
#include "gamedata/system_slots.h"
#include "picture/picture_list.h"
#include "picture/picture_movie.h"
#include "picture/picture_owned_images.h"
#include "platform/dx.h"

namespace {

// 100 in each channel is the value at which an effect adds nothing, since offsets are taken as
// channel - 100.
constexpr int32_t kNeutralColour = 100 * 65536 + 100 * 256 + 100;

// Argument -200 gives 0, 0 gives 100 and 200 gives 200; division truncates toward zero, so -1
// gives 100 and 3 gives 101.
int32_t ChannelOfArgument(int32_t a) { return std::clamp(a / 2 + 100, 0, 200); }

// The record's defaults of every effect group (fields of the timed effects only).
void ResetEffectGroups(Game_Picture& p) {
  p.flashColour = p.flashFramesTotal = p.flashFramesLeft = 0;
  p.pulseFlashColour = p.pulseFlashFramesTotal = p.pulseFlashFramesLeft = 0;
  p.shiftColour = p.shiftColourFrom = kNeutralColour;
  p.shiftFramesTotal = p.shiftFramesLeft = 0;
  p.slideX = p.slideXFrom = p.slideY = p.slideYFrom = p.slideFramesTotal = p.slideFramesLeft = 0;
  p.shakeX = p.shakeY = p.shakeSwings = p.shakeHalfPeriod = p.shakeCounter = 0;
  p.pivotX = p.pivotXFrom = p.pivotY = p.pivotYFrom = 0;
  // Zoom 100 is the rest value: PictureEffectPivot is off while target and start are both 100.
  p.pivotZoom = p.pivotZoomFrom = 100;
  p.pivotFramesTotal = p.pivotFramesLeft = 0;
  p.pulseColour = p.pulsePeriod = p.pulsePhase = p.pulseShape = 0;
  p.zoomPulseX = p.zoomPulseY = p.zoomPulseCounter = p.zoomPulseHalfPeriod = p.zoomPulsePause = 0;
  p.patternFirst = p.patternLast = p.patternCountdown = p.patternInterval = p.patternMode = p.patternCurrent = 0;
  p.localOffsetX = p.localOffsetXFrom = p.localOffsetY = p.localOffsetYFrom = 0;
  p.localOffsetFramesTotal = p.localOffsetFramesLeft = 0;
  p.zoomFactorX = p.zoomFactorXFrom = p.zoomFactorY = p.zoomFactorYFrom = 100;
  p.zoomFactorFramesTotal = p.zoomFactorFramesLeft = 0;
  p.angleShift = p.angleShiftFrom = p.angleShiftFramesTotal = p.angleShiftFramesLeft = 0;
  p.opacityShift = p.opacityShiftFrom = p.opacityShiftFramesTotal = p.opacityShiftFramesLeft = 0;
  p.zoomFactorActive = p.angleOpacityShiftActive = p.localOffsetActive = false;
}

// A pair group that starts from what it shows now toward (x, y).
void StartPair(int32_t& x, int32_t& xFrom, int32_t& y, int32_t& yFrom, int32_t& total, int32_t& left, int32_t toX,
               int32_t toY, int32_t frames) {
  // The new start is what shows now, so an effect restarted mid-way goes on from there: target
  // 100, start 0, with 5 of 10 frames left, gives a start of 50.
  xFrom = EffectShown(x, xFrom, left, total);
  yFrom = EffectShown(y, yFrom, left, total);
  x = toX;
  y = toY;
  // With 0 frames nothing is left, so EffectShown gives the target at once.
  total = left = frames;
}

void StartSingle(int32_t& v, int32_t& from, int32_t& total, int32_t& left, int32_t to, int32_t frames) {
  from = EffectShown(v, from, left, total);
  v = to;
  total = left = frames;
}

void StartColourShift(Game_Picture& p, int32_t r, int32_t g, int32_t b, int32_t frames) {
  int32_t from = 0;
  for (int c = 0; c < 3; ++c) {
    const int32_t shown = EffectShown(EffectColourChannel(p.shiftColour, c), EffectColourChannel(p.shiftColourFrom, c),
                                      p.shiftFramesLeft, p.shiftFramesTotal);
    // Each shown channel is held to 0..200 so that it fits its byte when packed, red first.
    from = from * 256 + std::clamp(shown, 0, 200);
  }
  p.shiftColourFrom = from;
  p.shiftColour = PackEffectColour(r, g, b);
  p.shiftFramesTotal = p.shiftFramesLeft = frames;
}

void StartPivotZoom(Game_Picture& p, int32_t x, int32_t y, int32_t zoom, int32_t frames) {
  p.pivotZoomFrom = EffectShown(p.pivotZoom, p.pivotZoomFrom, p.pivotFramesLeft, p.pivotFramesTotal);
  if (p.pivotZoomFrom == 100) {
    // From rest the pivot jumps: only the zoom travels.
    p.pivotXFrom = x;
    p.pivotYFrom = y;
  } else {
    p.pivotXFrom = EffectShown(p.pivotX, p.pivotXFrom, p.pivotFramesLeft, p.pivotFramesTotal);
    p.pivotYFrom = EffectShown(p.pivotY, p.pivotYFrom, p.pivotFramesLeft, p.pivotFramesTotal);
  }
  p.pivotX = x;
  p.pivotY = y;
  p.pivotZoom = zoom;
  p.pivotFramesTotal = p.pivotFramesLeft = frames;
}

// Kind 18 plays at a1 percent speed when a1 is at least 1 and pauses otherwise, 19 seeks to a1,
// and any other kind sets the volume; the record keeps a1 as given.
void ApplyMovieEffect(Game_Picture& p, int32_t kind, int32_t a1) {
  if (kind == 18) {
    if (a1 >= 1) {
      PictureMovieSetSpeed(p.imageHandle, a1 * 0.01);
      PictureMoviePlay(p.imageHandle);
      p.movieSpeed = a1;
      p.moviePlaying = 1;
    } else {
      PictureMoviePause(p.imageHandle);
      p.movieSpeed = 0;
      p.moviePlaying = 0;
    }
  } else if (kind == 19) {
    PictureMovieSeek(p.imageHandle, a1);
    p.moviePosition = a1;
  } else {
    // The kit volume stays within 0..10000 whatever percent the game gives.
    PictureMovieSetVolume(p.imageHandle, MovieKitVolume(a1, LiveSystemSlots.value[SystemSlots::kBgmVolumeBase]));
    p.movieVolume = a1;
  }
}

void RemoveFilters(Game_Picture& p) {
  if (p.filteredImage == -1) return;
  p.RestoreUnfilteredImage();
  // Cells are cut here only when the restore left none and an image exists: a divisionsX by
  // divisionsY grid of width by height cells, row by row.
  if (!p.cellHandles.empty() || p.imageHandle <= 0) return;
  for (int32_t r = 0; r < p.divisionsY; ++r)
    for (int32_t c = 0; c < p.divisionsX; ++c) {
      const int32_t cell = DxCreateSubImage(c * p.width, r * p.height, p.width, p.height, p.imageHandle);
      // Cells made here belong to the picture's own images, so that a clear releases them.
      AdoptOwnedImage(cell);
      p.cellHandles.push_back(cell);
    }
}

}  // namespace

int32_t EffectShown(int32_t to, int32_t from, int32_t left, int32_t total) {
  // No frames left shows the target. The product is taken in 64 bits and total is at least 1: to
  // 100, from 0, with 3 of 10 left, gives 70.
  if (left <= 0) return to;
  return static_cast<int32_t>(to - (static_cast<int64_t>(to) - from) * left / std::max(1, total));
}

int32_t TwiceFrames(int32_t frames) {
  return static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{frames}, INT32_MIN, INT32_MAX));
}

// Each channel is 0..200 and fits one byte, with red the highest.
int32_t PackEffectColour(int32_t r, int32_t g, int32_t b) {
  return ChannelOfArgument(r) * 65536 + ChannelOfArgument(g) * 256 + ChannelOfArgument(b);
}

int32_t EffectColourChannel(int32_t packed, int channel) {
  switch (channel) {
    // Red is the top byte of a packed value, so it needs no remainder.
    case 0: return packed / 65536;
    case 1: return (packed / 256) % 256;
    default: return packed % 256;
  }
}

std::array<int32_t, 3> PictureEffectColourOffset(const Game_Picture& p) {
  // A component c adds (c - 100) x 2.55 x 2 = (c - 100) x 510 / 100: whole numbers first, so
  // that -100 takes exactly 510 away.
  std::array<int32_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    int64_t flashes = 0;
    // The flash fades linearly with the frames left: a packed channel of 200 adds 510 on its first
    // frame and 255 half-way.
    if (p.flashFramesLeft > 0) {
      const int64_t v = EffectColourChannel(p.flashColour, c) - 100;
      flashes += v * 510 * p.flashFramesLeft / (100 * int64_t{std::max(1, p.flashFramesTotal)});
    }
    // A pulse flash of one frame has no half period: it adds nothing.
    const int64_t h = p.pulseFlashFramesTotal / 2;
    // The pulse flash rises and falls in a triangle that peaks at half the frames, at half a
    // flash's strength: with total 10 (h = 5), left 5 gives v x 2.55, and left 0 or 10 gives 0.
    if (p.pulseFlashFramesLeft > 0 && h > 0) {
      const int64_t v = EffectColourChannel(p.pulseFlashColour, c) - 100;
      flashes += v * 255 * (h - std::llabs(p.pulseFlashFramesLeft - h)) / (100 * h);
    }
    const int64_t to = EffectColourChannel(p.shiftColour, c);
    const int64_t from = EffectColourChannel(p.shiftColourFrom, c);
    // The shift's shown distance from neutral: to 200, from 100, with 5 of 10 frames left, gives
    // 50, which adds 255.
    int64_t shown = to - 100;
    if (p.shiftFramesLeft >= 1) shown -= (to - from) * p.shiftFramesLeft / std::max(1, p.shiftFramesTotal);
    // Each part is truncated toward zero before the next is added.
    double sum = std::trunc(static_cast<double>(flashes) + shown * 510 / 100.0);
    if (p.pulsePeriod > 0) {
      const int64_t v = EffectColourChannel(p.pulseColour, c) - 100;
      // Kind 5 (shape 0) weighs by |phase - period| and kind 6 (shape 1) by period - phase; both
      // are full at phase 0 and give nothing at phase = period. With v = 100, period 20, phase 5
      // and shape 0: 100 x 510 x 15 / 2000 = 382.5, taken as 382.
      const int64_t part = p.pulseShape == 0 ? std::llabs(int64_t{p.pulsePhase} - p.pulsePeriod)
                                             : int64_t{p.pulsePeriod} - p.pulsePhase;
      sum = std::trunc(sum + static_cast<double>(v * 510 * part) / (100.0 * p.pulsePeriod));
    }
    out[c] = static_cast<int32_t>(std::clamp(sum, -2147483647.0, 2147483647.0));
  }
  return out;
}

PictureOffset PictureEffectPositionOffset(const Game_Picture& p) {
  int64_t x = EffectShown(p.slideX, p.slideXFrom, p.slideFramesLeft, p.slideFramesTotal);
  int64_t y = EffectShown(p.slideY, p.slideYFrom, p.slideFramesLeft, p.slideFramesTotal);
  if (p.shakeSwings > 0) {
    // The swing rises from 0 to the amplitude over the first half period and falls back to 0 at
    // twice it; odd swing counts go one way, even ones the other. Half 4, amplitude 8 and counter
    // 6 give 8 - 2 x 8 / 4 = 4.
    const int64_t half = std::max(1, p.shakeHalfPeriod);
    const int64_t sign = p.shakeSwings % 2 == 1 ? 1 : -1;
    auto swing = [&](int64_t amplitude) {
      const int64_t counter = p.shakeCounter;
      if (counter < half) return counter * amplitude / half;
      return amplitude - (counter - half) * amplitude / half;
    };
    x += sign * swing(p.shakeX);
    y += sign * swing(p.shakeY);
  }
  // A slide and a shake near the ends of the range add up beyond it.
  PictureOffset o;
  o.x = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
  o.y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
  return o;
}

PicturePivot PictureEffectPivot(const Game_Picture& p) {
  PicturePivot v;
  // At rest the returned pivot is off, at 0, 0 with zoom 100.
  if (p.pivotZoom == 100 && p.pivotZoomFrom == 100) return v;
  v.on = true;
  v.x = EffectShown(p.pivotX, p.pivotXFrom, p.pivotFramesLeft, p.pivotFramesTotal);
  v.y = EffectShown(p.pivotY, p.pivotYFrom, p.pivotFramesLeft, p.pivotFramesTotal);
  v.zoom = EffectShown(p.pivotZoom, p.pivotZoomFrom, p.pivotFramesLeft, p.pivotFramesTotal);
  return v;
}

void Game_Picture::ApplyEffect(int32_t kind, int32_t a1, int32_t a2, int32_t a3, int32_t frames, int32_t delay) {
  // A delayed effect is queued with its arguments and frames, and touches no state now.
  if (delay >= 1) {
    QueueOperation(delay, kOpEffectBase + kind, {a1, a2, a3, frames}, "", 1000);
    return;
  }
  const int32_t rawFrames = frames;
  // Frames over 1 are divided by FrameStep: 60 with a step of 2 gives 30, while 1 stays 1 rather
  // than becoming 0. The filters use the frames as given.
  if (frames > 1) frames /= std::max(1, FrameStep);
  // In test play the place of the running command is recorded.
  if (TestPlayFlag) effectLocation = {LiveMapView.mapId, ProcessingMapEventId, ProcessingCommonEventId, ProcessingLine};
  switch (kind) {
    case 0:
      flashColour = PackEffectColour(a1, a2, a3);
      flashFramesTotal = flashFramesLeft = frames;
      break;
    case 1: StartColourShift(*this, a1, a2, a3, frames); break;
    case 2: StartPair(slideX, slideXFrom, slideY, slideYFrom, slideFramesTotal, slideFramesLeft, a1, a2, frames); break;
    case 3:
      shakeX = a1;
      shakeY = a2;
      shakeSwings = a3;
      // The half period is at least 1, and the counter starts at twice it, where the swing is 0.
      shakeHalfPeriod = std::max(1, frames);
      shakeCounter = TwiceFrames(shakeHalfPeriod);
      break;
    case 4: StartPivotZoom(*this, a1, a2, a3, frames); break;
    case 5:
    case 6:
      pulseColour = PackEffectColour(a1, a2, a3);
      pulsePeriod = frames;
      pulsePhase = 0;
      // Kind 5 gives shape 0 and kind 6 gives shape 1, the two weightings used in
      // PictureEffectColourOffset.
      pulseShape = kind - 5;
      break;
    case 7:
      zoomPulseX = a1;
      zoomPulseY = a2;
      zoomPulsePause = a3;
      zoomPulseHalfPeriod = frames;
      zoomPulseCounter = TwiceFrames(frames);
      break;
    case 8:
    case 9:
    case 10:
      patternFirst = a1;
      patternLast = a2;
      patternInterval = patternCountdown = frames;
      patternCurrent = a1;
      // Kinds 8, 9 and 10 give modes 0, 1 and 2; the pattern starts at a1 with a full countdown.
      patternMode = kind - 8;
      break;
    case 11:
      StartPair(localOffsetX, localOffsetXFrom, localOffsetY, localOffsetYFrom, localOffsetFramesTotal,
                localOffsetFramesLeft, a1, a2, frames);
      // The active flag is cleared by ResetEffectGroups (kind 25).
      localOffsetActive = true;
      break;
    case 12:
      StartPair(zoomFactorX, zoomFactorXFrom, zoomFactorY, zoomFactorYFrom, zoomFactorFramesTotal,
                zoomFactorFramesLeft, a1, a2, frames);
      zoomFactorActive = true;
      break;
    case 13:
      StartSingle(angleShift, angleShiftFrom, angleShiftFramesTotal, angleShiftFramesLeft, a1, frames);
      angleOpacityShiftActive = true;
      break;
    case 14:
      StartSingle(opacityShift, opacityShiftFrom, opacityShiftFramesTotal, opacityShiftFramesLeft, a1, frames);
      angleOpacityShiftActive = true;
      break;
    case 17:
      pulseFlashColour = PackEffectColour(a1, a2, a3);
      pulseFlashFramesTotal = pulseFlashFramesLeft = frames;
      break;
    case 18:
    case 19:
    case 20: ApplyMovieEffect(*this, kind, a1); break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 26: {
      // Text, shapes and movies take no filter. Kinds 21, 22, 23, 24 and 26 become filter kinds 0,
      // 1, 2, 3 and 5 of KitFilterOfEntry.
      if (isText || (isSized && shapeKind >= 0) || isMovie) break;
      // The fourth value is the command's frames as given: a filter parameter, not a time.
      const std::vector<int32_t> entry{kind - 21, a1, a2, a3, rawFrames};
      // Stored before it is applied, so that RemakeFilteredCopy can apply the list again to a
      // fresh working copy.
      appliedFilters.push_back(entry);
      ApplyFilter(entry);
      break;
    }
    case 25: ResetEffectGroups(*this); break;
    case 27: RemoveFilters(*this); break;
    case 28:
      drawPriority = a1;
      // Setting 0 leaves PicturePriorityUsed as it was.
      if (a1 != 0) PicturePriorityUsed = true;
      PictureDrawOrderDirty = true;
      break;
    default: break;
  }
}
