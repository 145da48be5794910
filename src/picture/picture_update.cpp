// One picture's step per frame: the queue, the text reveal, the effect timers, the movie
// and the current change. Shown values are not computed here; readers interpolate them.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gamedata/frame_state.h"
#include "gamedata/system_slots.h"
#include "picture/picture.h"
#include "picture/picture_effects.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_movie.h"

namespace {

// Keeps last frame's count in PreviousShown, then advances the reveal by FrameStep·Speed/30
// characters unless a key wait or pause holds it. For example, Speed 60 at FrameStep 1 reveals two
// characters a frame. The count is capped at 50,000,000, and a pause runs down by FrameStep.
void UpdateTextReveal(TextRenderer& t) {
  t.PreviousShown = t.ShownCount;
  if (!t.KeyWaitPending && t.PauseFrames < 1)
    t.ShownCount = std::min(50000000.0, t.ShownCount + FrameStep * t.Speed / 30);
  if (t.PauseFrames > 0) t.PauseFrames -= FrameStep;
}

void UpdatePatternAnimation(Game_Picture& p) {
  // An interval below 1 means no animation; mode 0 switches itself off this way once it reaches
  // the last pattern.
  if (p.patternInterval < 1) return;
  --p.patternCountdown;
  if (p.patternCountdown != 0) return;
  // One cell toward the last pattern (patterns from variables may span more than 32 bits hold).
  const int32_t step = p.patternLast > p.patternFirst ? 1 : (p.patternLast < p.patternFirst ? -1 : 0);
  // Mode 0 steps once to the last pattern, 1 wraps back to the first, and 2 and -2 bounce between
  // the ends. For example, with first 0 and last 3, mode 2 gives 0,1,2,3,2,1,0,1.
  switch (p.patternMode) {
    case 0:
      if (p.patternCurrent == p.patternLast) {
        p.patternInterval = 0;
      } else {
        p.patternCurrent += step;
        p.patternCountdown = p.patternInterval;
        p.pattern = p.patternCurrent;
      }
      break;
    case 1:
      p.patternCurrent = p.patternCurrent == p.patternLast ? p.patternFirst : p.patternCurrent + step;
      p.patternCountdown = p.patternInterval;
      break;
    case 2:
      if (p.patternCurrent == p.patternLast) {
        p.patternMode = -2;
        p.patternCurrent -= step;
      } else {
        p.patternCurrent += step;
      }
      p.patternCountdown = p.patternInterval;
      break;
    case -2:
      if (p.patternCurrent == p.patternFirst) {
        p.patternMode = 2;
        p.patternCurrent += step;
      } else {
        p.patternCurrent -= step;
      }
      p.patternCountdown = p.patternInterval;
      break;
    default:
      break;
  }
}

// A pair of offsets that runs down to its targets; active while moving or off neutral.
void UpdateTimedPair(bool& active, int32_t& framesLeft, int32_t x, int32_t& xFrom, int32_t y,
                     int32_t& yFrom, int32_t neutral) {
  // The pair stays active on the frame its countdown ends and turns inactive only from the next
  // frame, if both values are neutral. At the end of the countdown, the From values take the
  // targets, so interpolation settles on them.
  active = true;
  if (framesLeft < 1 && x == neutral && y == neutral) active = false;
  if (framesLeft >= 1) {
    --framesLeft;
    if (framesLeft <= 0) {
      xFrom = x;
      yFrom = y;
    }
  }
}

void UpdateEffectTimers(Game_Picture& p) {
  for (int32_t* left : {&p.flashFramesLeft, &p.pulseFlashFramesLeft, &p.shiftFramesLeft, &p.slideFramesLeft})
    if (*left > 0) --*left;
  if (p.shakeSwings > 0) {
    if (p.shakeCounter > INT32_MIN) --p.shakeCounter;
    if (p.shakeCounter < 1) {
      // A swing count of 100000 or more alternates between two values instead of running down, so
      // the shake never ends.
      if (p.shakeSwings >= 100000)
        p.shakeSwings += (p.shakeSwings % 2 == 0) ? 1 : -1;
      else
        --p.shakeSwings;
      p.shakeCounter = TwiceFrames(p.shakeHalfPeriod);
    }
  }
  if (p.pivotFramesLeft > 0) {
    --p.pivotFramesLeft;
    if (p.pivotFramesLeft <= 0) p.pivotZoomFrom = p.pivotZoom;
  }
  // The sums are done in 64 bits so a large period cannot overflow. Shape 0 cycles over twice the
  // period, so with period 30 the phase runs 0..59. Shape 1 cycles over the period alone.
  if (p.pulsePeriod > 0) {
    const int64_t next = int64_t{p.pulsePhase} + 1;
    if (p.pulseShape == 0) p.pulsePhase = static_cast<int32_t>(std::min<int64_t>(next % (2 * int64_t{p.pulsePeriod}), INT32_MAX));
    else if (p.pulseShape == 1) p.pulsePhase = static_cast<int32_t>(next % p.pulsePeriod);
  }
  if (p.zoomPulseHalfPeriod > 0) {
    // The counter runs past zero through the pause frames before it reloads. With a pause of 10,
    // it reloads after reaching -10.
    if (p.zoomPulseCounter > INT32_MIN) --p.zoomPulseCounter;
    if (p.zoomPulseCounter <= -int64_t{p.zoomPulsePause}) p.zoomPulseCounter = TwiceFrames(p.zoomPulseHalfPeriod);
  }
  UpdatePatternAnimation(p);
  UpdateTimedPair(p.localOffsetActive, p.localOffsetFramesLeft, p.localOffsetX, p.localOffsetXFrom,
                  p.localOffsetY, p.localOffsetYFrom, 0);
  UpdateTimedPair(p.zoomFactorActive, p.zoomFactorFramesLeft, p.zoomFactorX, p.zoomFactorXFrom,
                  p.zoomFactorY, p.zoomFactorYFrom, 100);
  // This follows the same rule as UpdateTimedPair: active until both countdowns are over and both
  // shifts are zero.
  p.angleOpacityShiftActive = true;
  if (p.angleShiftFramesLeft > 0 && --p.angleShiftFramesLeft <= 0) p.angleShiftFrom = p.angleShift;
  if (p.opacityShiftFramesLeft > 0 && --p.opacityShiftFramesLeft <= 0) p.opacityShiftFrom = p.opacityShift;
  if (p.angleShiftFramesLeft <= 0 && p.opacityShiftFramesLeft <= 0 && p.angleShift == 0 &&
      p.opacityShift == 0)
    p.angleOpacityShiftActive = false;
}

void UpdateMovie(Game_Picture& p) {
  // Settings queued for the movie are pushed to it once, and then the flag clears.
  if (p.movieApplyPending == 1) {
    p.movieApplyPending = 0;
    PictureMovieSeek(p.imageHandle, p.moviePosition);
    PictureMovieSetSpeed(p.imageHandle, p.movieSpeed * 0.01);
    PictureMovieSetVolume(p.imageHandle, MovieKitVolume(p.movieVolume, LiveSystemSlots.value[SystemSlots::kBgmVolumeBase]));
    if (p.moviePlaying == 1) PictureMoviePlay(p.imageHandle);
    else PictureMoviePause(p.imageHandle);
  }
  if (!p.isMovie) return;
  const int32_t wasPlaying = p.moviePlaying;
  p.moviePosition = PictureMovieTime(p.imageHandle);
  p.moviePlaying = PictureMovieState(p.imageHandle);
  PictureMovieReportDamage(p.imageHandle, p.sourceName);
  // A looping movie that stopped since the last frame is restarted from zero, and its mirrored
  // state is reset to match.
  if (p.movieLoop == 1 && wasPlaying == 1 && p.moviePlaying == 0) {
    PictureMovieSeek(p.imageHandle, 0);
    p.moviePosition = 0;
    PictureMoviePlay(p.imageHandle);
    p.moviePlaying = 1;
  }
}

}  // namespace

void Game_Picture::Update() {
  RunDelayedOperations();
  if (isText) UpdateTextReveal(text);
  UpdateEffectTimers(*this);
  UpdateMovie(*this);
  // The change countdown falls by FrameStep each frame; outside erasing it stops at -1.
  const int32_t f = framesLeft - FrameStep;
  if (!erasing) {
    framesLeft = std::max(f, -1);
    return;
  }
  framesLeft = f;
  // Once erasing counts below 1, the picture's images are released only once, because the erased
  // flag guards a second release.
  if (f < 1 && !erased) {
    MarkPictureImageUse(sourceName, 0, id);
    RestoreUnfilteredImage();
    ReleaseOwnImages();
    erased = notReady = true;
    imageHandle = previousImageHandle = 0;
  }
}
