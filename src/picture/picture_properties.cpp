// The numbered properties games ask of a picture.
#include "picture/picture_properties.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "picture/picture.h"
#include "gamedata/map_view.h"
#include "picture/picture_effects.h"
#include "picture/picture_movie.h"
#include "picture/picture_text_draw.h"
#include "gamedata/game_data_version.h"
#include "platform/dx.h"
#include "sound_input/input.h"

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The kit's movie timing: the frame time in microseconds and the frame count (-1 without a movie).
int32_t MovieFrameTimeUs(int32_t image) {
  // The frame time in milliseconds becomes microseconds, capped at the 32-bit maximum; a negative
  // time yields -1.
  const double ms = DxGetMovieFrameTime(image);
  return ms < 0 ? -1 : static_cast<int32_t>(std::min(ms * 1000.0, 2147483647.0));
}

int32_t MovieFrameCount(int32_t image) {
  return static_cast<int32_t>(std::clamp<int64_t>(DxGetMovieFrameCount(image), -1, INT32_MAX));
}

// Saturates at half the 64-bit range, so a sum or difference of two results stays in range; NaN
// gives the low bound.
int64_t Trunc64(double v) {
  if (!(v > -9.0e18)) return INT64_MIN / 2;
  if (!(v < 9.0e18)) return INT64_MAX / 2;
  return static_cast<int64_t>(v);
}

}  // namespace

int32_t AnchorCode(int32_t anchor) {
  static const int32_t kCodes[7] = {0, 11, 2, 20, 22, 10, 12};
  return anchor >= 0 && anchor <= 6 ? kCodes[anchor] : 0;
}

// Length is the frame count times the frame time in microseconds, over 1000: 300 frames of 33333
// microseconds give 9999 ms. A frame time below 1 counts as 1.
MovieTiming MovieTimingOf(int32_t frameTimeUs, int32_t frameCount, int32_t positionMs) {
  MovieTiming t;
  const int64_t frame = std::max(1, frameTimeUs);
  t.lengthMs = int64_t{frameCount} * frame / 1000;
  t.positionMs = positionMs;
  return t;
}

int32_t MoviePositionProperty(const MovieTiming& t, bool playing) {
  // When the movie is not playing and is within 25 ms of a known end, the position reads as the
  // full length: length 10000 at position 9980 reports 10000.
  if (!playing && t.lengthMs > 0 && t.lengthMs - t.positionMs < 25) return Clamp32(t.lengthMs);
  return Clamp32(t.positionMs);
}

int32_t Game_Picture::GetProperty(int32_t kind, PictureSpriteMeasure measureAt) const {
  // On game data 340 and later, an erased picture answers -1 to every kind except 9.
  if (erased && kind != 9 && GameDataVersion >= 340) return -1;
  if (kind < 0 || kind > 35) return -1;
  const int64_t left = std::max(0, framesLeft), total = std::max(1, framesTotal);
  // Whole-pixel values are 32-bit: far positions are held there, so that the change in
  // progress cannot overflow.
  auto interp = [&](double to, double from) {
    const int64_t t = Clamp32(Trunc64(to)), f = Clamp32(Trunc64(from));
    return t + (f - t) * left / total;
  };
  auto interpDouble = [&](double to, double from) { return to + (from - to) * left / total; };
  const int64_t scrollX = scrollLinked ? LiveMapView.displayX / 4 : 0;
  const int64_t scrollY = scrollLinked ? LiveMapView.displayY / 4 : 0;
  // Corner properties answer -1 for pictures not in four-corner mode; otherwise they give the
  // interpolated corner less the scroll.
  auto corner = [&](int i, bool horizontal) -> int32_t {
    if (!fourCorner) return -1;
    return horizontal ? Clamp32(interp(cornerX[i], cornerXFrom[i]) - scrollX)
                      : Clamp32(interp(cornerY[i], cornerYFrom[i]) - scrollY);
  };
  auto movie = [&] {
    return MovieTimingOf(MovieFrameTimeUs(imageHandle), MovieFrameCount(imageHandle),
                         PictureMovieTime(imageHandle));
  };
  switch (kind) {
    case 0:
    case 1: {
      // For kinds 0 and 1, a four-corner picture reports the average of its four interpolated
      // corners and others the interpolated position; both add the looping map's wrap and subtract
      // the scroll.
      const bool h = kind == 0;
      int64_t v;
      if (fourCorner) {
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += h ? interp(cornerX[i], cornerXFrom[i]) : interp(cornerY[i], cornerYFrom[i]);
        v = sum / 4;
      } else {
        v = h ? interp(x, xFrom) : interp(y, yFrom);
      }
      return Clamp32(v + (h ? wrapOffsetX : wrapOffsetY) - (h ? scrollX : scrollY));
    }
    // Sized pictures report divisions times zoom; others report the unzoomed image size.
    case 2: return isSized ? Clamp32(Trunc64(divisionsX * zoomX / 100.0)) : width;
    case 3: return isSized ? Clamp32(Trunc64(divisionsY * zoomY / 100.0)) : height;
    case 4: return pattern;
    case 5: return Clamp32(interp(opacity, opacityFrom));
    case 6: return Clamp32(interp(angle, angleFrom));
    case 7: {
      // Kind 7 reports the shown horizontal zoom unless it is exactly 100, and then the vertical
      // one: zooms 100 and 150 give 150.
      const double zx = interpDouble(zoomX, zoomXFrom);
      return Clamp32(Trunc64(zx == 100.0 ? interpDouble(zoomY, zoomYFrom) : zx));
    }
    case 8: {
      // Measuring rewrites the drawn extent: the record is the list's, never a constant.
      Game_Picture& self = const_cast<Game_Picture&>(*this);
      const int32_t mx = InputState.MouseX, my = InputState.MouseY;
      if (attachMeasureKeys.empty()) return self.HitTest(mx, my) ? 1 : 0;
      for (const auto& [key, mode] : attachMeasureKeys) {
        // A key of -999 takes the plain hit test. Any other key is first passed to measureAt with
        // this picture's id and then tested against the measured extent. The first hit answers 1.
        if (key == -999) {
          if (self.HitTest(mx, my)) return 1;
          continue;
        }
        if (measureAt) measureAt(key, id);
        if (self.HitTestMeasured(mx, my)) return 1;
      }
      return 0;
    }
    case 9:
      if (erased) return 0;
      // An erasing picture still counts as shown while frames remain; an erased one never does.
      return !erasing || framesLeft > 0 ? 1 : 0;
    case 10: return isText ? (PictureTextFullyShown(*this) ? 1 : 0) : -1;
    case 11: return Clamp32(Trunc64(interpDouble(zoomX, zoomXFrom)));
    case 12: return Clamp32(Trunc64(interpDouble(zoomY, zoomYFrom)));
    case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
      // Kinds 13 to 20 pair up per corner, x first: 16 gives corner 1, y.
      return corner((kind - 13) / 2, (kind - 13) % 2 == 0);
    case 21: return MoviePositionProperty(movie(), moviePlaying != 0);
    case 22: return Clamp32(movie().lengthMs);
    case 23: return drawPriority;
    case 24: return AnchorCode(anchor);
    case 25: return divisionsX;
    case 26: return divisionsY;
    case 27:
    case 28:
    case 29: {
      const int32_t to = kind == 27 ? colourR : kind == 28 ? colourG : colourB;
      const int32_t from = kind == 27 ? colourRFrom : kind == 28 ? colourGFrom : colourBFrom;
      const int64_t c = interp(to, from);
      // The colour value is divided by 2.55, then 0.5 and 100 are added before truncation: 0 gives
      // 100 and 255 gives 200.
      return Clamp32(Trunc64(static_cast<float>(c) / 2.55 + 0.5 + 100.0));
    }
    case 30: return blendType;
    case 31: return scrollLinked ? 1 : 0;
    case 32: return framesTotal;
    case 33: return framesLeft;
    case 34:
    case 35: {
      int32_t best = -1;
      // Kinds 34 and 35 give the smallest and the largest positive first value among the delayed
      // operations, or -1 when there is none.
      for (const auto& op : delayedOps) {
        if (op.empty() || op[0] <= 0) continue;
        if (best == -1 || (kind == 34 ? op[0] < best : op[0] > best)) best = op[0];
      }
      return best;
    }
    default: return -1;
  }
}
