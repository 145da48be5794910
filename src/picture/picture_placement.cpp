// The placement of one picture (see picture_placement.h).
#include "picture/picture_placement.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/screen_size.h"

namespace {

constexpr double kPi = 3.1415926535;

// Share of the size that lies left of (horizontal) or above the anchor point, by anchor: 1 is the
// centre (0.5, 0.5) and 4 the bottom-right (1, 1); anchors past 6 count as top-left.
double Fraction(uint16_t anchor, bool horizontal) {
  static const double kX[7] = {0, 0.5, 0, 1, 1, 0.5, 0.5};
  static const double kY[7] = {0, 0.5, 1, 0, 1, 0, 1};
  if (anchor > 6) return 0;
  return horizontal ? kX[anchor] : kY[anchor];
}

// Value with `left` of `total` frames to go, stepping from the target back toward the start; the
// difference is taken in 64 bits, so to 100, from 0, with 5 of 20 left gives 75.
int32_t Interp(int32_t to, int32_t from, int32_t left, int32_t total) {
  return static_cast<int32_t>(to + (static_cast<int64_t>(from) - to) * left / total);
}

// Saturates instead of overflowing; NaN fails both tests and gives the minimum.
int32_t Trunc(double v) {
  if (!(v > -2147483648.0)) return -2147483647 - 1;
  if (!(v < 2147483647.0)) return 2147483647;
  return static_cast<int32_t>(v);
}

// A sum of two 32-bit values held to 32 bits (targets and effect shifts from variables).
int32_t Add32(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// A far placement value as a whole number the wrap can count with.
int64_t Floor64(double v) {
  if (!(v > -4.0e18)) return -4000000000000000000;
  if (!(v < 4.0e18)) return 4000000000000000000;
  return static_cast<int64_t>(std::floor(v));
}

// One state's edge: position less the anchor's share of the zoomed size.
int32_t Edge(int32_t pos, double fraction, int32_t size, double zoom) {
  return Trunc(pos - std::trunc(fraction * size * zoom / 100));
}

struct State {
  int32_t x, y;
  int32_t w, h;
  double zx, zy;
  uint16_t anchor;
};

}  // namespace

// With twoStepsOnly, each of two rounds can raise once and lower once, so a reference more than
// two periods below the range stays outside it; otherwise the count comes from ceiling division.
int64_t LoopShifts(int64_t r, int64_t low, int64_t high, int64_t period, bool twoStepsOnly) {
  if (period <= 0) return 0;
  if (twoStepsOnly) {
    int64_t n = 0;
    for (int round = 0; round < 2; ++round) {
      if (r + n * period < low) ++n;
      if (r + n * period > high) --n;
    }
    return n;
  }
  // The count by division: a far position costs no more than a near one.
  if (r < low) return (low - r + period - 1) / period;
  // Example: r -50, low 0, period 320 gives (50 + 319) / 320 = 1, moving r to 270; above the range
  // the count is the same ceiling, negated.
  if (r > high) return -((r - high + period - 1) / period);
  return 0;
}

PicturePlacement PlacePicture(const Game_Picture& p) {
  PicturePlacement out;
  // Frames left are held to 0 or more and the total to 1 or more, so every division by total below
  // is defined.
  out.left = std::max(0, p.framesLeft);
  out.total = std::max(1, p.framesTotal);
  const int32_t fl = out.left, total = out.total;
  // While an erase runs the geometry stands still at its targets.
  const bool still = p.erasing && !p.erased;

  State to{Trunc(p.x), Trunc(p.y), p.width, p.height, p.zoomX, p.zoomY, p.anchor};
  // While an erase runs, the starts take the targets for position, zoom, corners and angle, which
  // freezes the geometry; size, anchor and opacity keep their own starts.
  State from{Trunc(still ? p.x : p.xFrom), Trunc(still ? p.y : p.yFrom), p.widthFrom, p.heightFrom,
             still ? p.zoomX : p.zoomXFrom, still ? p.zoomY : p.zoomYFrom, p.anchorFrom};
  if (p.isSized) {
    // Sized pictures measure in divisions instead of image pixels, for both target and start.
    to.w = from.w = p.divisionsX;
    to.h = from.h = p.divisionsY;
  }
  std::array<int32_t, 4> cx{}, cy{};
  for (int i = 0; i < 4; ++i) {
    cx[i] = Interp(Trunc(p.cornerX[i]), Trunc(still ? p.cornerX[i] : p.cornerXFrom[i]), fl, total);
    cy[i] = Interp(Trunc(p.cornerY[i]), Trunc(still ? p.cornerY[i] : p.cornerYFrom[i]), fl, total);
  }
  out.angle = p.angle;
  out.angleFrom = still ? p.angle : p.angleFrom;
  out.opacity = p.opacity;
  out.opacityFrom = p.opacityFrom;

  // Effects: colour, offsets, zoom factor and pulse, angle and opacity shift.
  out.colourOffset = PictureEffectColourOffset(p);
  const PictureOffset o = PictureEffectPositionOffset(p);
  out.offsetX = o.x;
  out.offsetY = o.y;
  if (p.zoomFactorActive) {
    const double fx = EffectShown(p.zoomFactorX, p.zoomFactorXFrom, p.zoomFactorFramesLeft, p.zoomFactorFramesTotal);
    const double fy = EffectShown(p.zoomFactorY, p.zoomFactorYFrom, p.zoomFactorFramesLeft, p.zoomFactorFramesTotal);
    // The zoom factor scales target and start alike, so a move in progress keeps its course.
    to.zx *= fx / 100, from.zx *= fx / 100;
    to.zy *= fy / 100, from.zy *= fy / 100;
  }
  if (p.zoomPulseHalfPeriod != 0 && p.zoomPulseCounter >= 0) {
    const int64_t half = p.zoomPulseHalfPeriod;
    // rise is a triangle wave over the counter: 0 at counter 0, half at counter half, 0 again at
    // twice half. With half 10, counter 5 and pulse 20, the zoom gains 5 * 20 / 10 = 10, and the
    // division is integral before the conversion.
    const int64_t rise = half - std::abs(p.zoomPulseCounter - half);
    const double ax = static_cast<double>(rise * p.zoomPulseX / half);
    const double ay = static_cast<double>(rise * p.zoomPulseY / half);
    to.zx += ax, from.zx += ax;
    to.zy += ay, from.zy += ay;
  }
  if (p.angleOpacityShiftActive) {
    const int32_t a = EffectShown(p.angleShift, p.angleShiftFrom, p.angleShiftFramesLeft, p.angleShiftFramesTotal);
    const int32_t op =
        EffectShown(p.opacityShift, p.opacityShiftFrom, p.opacityShiftFramesLeft, p.opacityShiftFramesTotal);
    out.angle = Add32(out.angle, a), out.angleFrom = Add32(out.angleFrom, a);
    out.opacity = Add32(out.opacity, op), out.opacityFrom = Add32(out.opacityFrom, op);
  }
  // Four-corner pictures take the attachment later, per corner, where mode 0 also scales and
  // shifts each corner.
  if (p.drawingAttached && !p.fourCorner) {
    out.offsetX += p.attachX;
    out.offsetY += p.attachY;
    if (p.attachMode == 0) {
      to.zx *= p.attachZoom / 100, from.zx *= p.attachZoom / 100;
      to.zy *= p.attachZoom / 100, from.zy *= p.attachZoom / 100;
    }
  }
  out.zoomX = to.zx, out.zoomXFrom = from.zx, out.zoomY = to.zy, out.zoomYFrom = from.zy;
  out.shownZoomX = to.zx + (from.zx - to.zx) * fl / total;
  out.shownZoomY = to.zy + (from.zy - to.zy) * fl / total;
  out.shownAngle = Interp(out.angle, out.angleFrom, fl, total);
  // Angles are in tenths of a degree: 1800 is pi radians, so 900 gives a quarter turn and 3600 a
  // full one.
  out.theta = out.shownAngle * kPi / 1800;
  if (p.localOffsetActive) {
    const double a = EffectShown(p.localOffsetX, p.localOffsetXFrom, p.localOffsetFramesLeft, p.localOffsetFramesTotal);
    const double b = EffectShown(p.localOffsetY, p.localOffsetYFrom, p.localOffsetFramesLeft, p.localOffsetFramesTotal);
    const double c = std::cos(out.theta), s = std::sin(out.theta);
    // The local offset (a, b) is taken in the picture's own axes, zoomed by the shown zoom and
    // turned by the shown angle; it then moves targets, starts and corners alike.
    const int32_t dx = Trunc((a * out.shownZoomX * c - b * out.shownZoomY * s) / 100);
    const int32_t dy = Trunc((a * out.shownZoomX * s + b * out.shownZoomY * c) / 100);
    to.x = Add32(to.x, dx), from.x = Add32(from.x, dx), to.y = Add32(to.y, dy), from.y = Add32(from.y, dy);
    for (int i = 0; i < 4; ++i) cx[i] = Add32(cx[i], dx), cy[i] = Add32(cy[i], dy);
  }
  out.pivot = PictureEffectPivot(p);

  // The shape is chosen in this order; a plain picture is axis-aligned only when its target and
  // start angles match and are a whole multiple of 3600, negatives included.
  if (p.isText) out.shape = PictureShape::kText;
  else if (p.isSized) out.shape = PictureShape::kSized;
  else if (p.fourCorner) out.shape = PictureShape::kCorners;
  else if (out.angle == out.angleFrom && out.angle % 3600 == 0) out.shape = PictureShape::kAxisAligned;
  else out.shape = PictureShape::kRotated;

  // The unrotated box (plain, sized and text pictures).
  {
    const int32_t lt = Edge(to.x, Fraction(to.anchor, true), to.w, to.zx);
    const int32_t lf = Edge(from.x, Fraction(from.anchor, true), from.w, from.zx);
    const int32_t tt = Edge(to.y, Fraction(to.anchor, false), to.h, to.zy);
    const int32_t tf = Edge(from.y, Fraction(from.anchor, false), from.h, from.zy);
    out.rectLeft = Interp(lt, lf, fl, total);
    out.rectTop = Interp(tt, tf, fl, total);
    // Right and bottom come from the target size at the shown zoom, rounded through float; left
    // and top interpolate both states' edges.
    out.rectRight = out.rectLeft + static_cast<float>(to.w * out.shownZoomX / 100);
    out.rectBottom = out.rectTop + static_cast<float>(to.h * out.shownZoomY / 100);
  }
  // Sized pictures with a negative shapeKind get left at most right and top at most bottom,
  // whatever sign the zoom gives their extent.
  if (out.shape == PictureShape::kSized && p.shapeKind < 0) {
    if (out.rectRight < out.rectLeft) std::swap(out.rectLeft, out.rectRight);
    if (out.rectBottom < out.rectTop) std::swap(out.rectTop, out.rectBottom);
  }
  // A state's centre is its position plus (0.5 - anchor share) of the zoomed size; anchor 0 at x
  // 100 with width 64 at zoom 100 gives 132.
  auto centreOf = [](const State& s, bool horizontal) {
    return horizontal ? s.x + (0.5 - Fraction(s.anchor, true)) * s.w * s.zx / 100
                      : s.y + (0.5 - Fraction(s.anchor, false)) * s.h * s.zy / 100;
  };
  out.centreX = centreOf(to, true) + (centreOf(from, true) - centreOf(to, true)) * fl / total;
  out.centreY = centreOf(to, false) + (centreOf(from, false) - centreOf(to, false)) * fl / total;

  // Four corners: turned about their centroid, then zoomed about it.
  if (out.shape == PictureShape::kCorners) {
    const int64_t mx = (int64_t{cx[0]} + cx[1] + cx[2] + cx[3]) / 4;
    const int64_t my = (int64_t{cy[0]} + cy[1] + cy[2] + cy[3]) / 4;
    const double c = std::cos(out.theta), s = std::sin(out.theta);
    for (int i = 0; i < 4; ++i) {
      // Each corner is turned about the centroid and truncated; then its distance from the
      // centroid is scaled by the shown zoom and truncated again.
      const double tx = std::trunc(mx + c * (cx[i] - mx) - s * (cy[i] - my));
      const double ty = std::trunc(my + s * (cx[i] - mx) + c * (cy[i] - my));
      double zx = std::trunc(mx + (tx - mx) * out.shownZoomX / 100);
      double zy = std::trunc(my + (ty - my) * out.shownZoomY / 100);
      if (p.drawingAttached && p.attachMode == 0) {
        zx = std::trunc(zx * p.attachZoom / 100 + p.attachX);
        zy = std::trunc(zy * p.attachZoom / 100 + p.attachY);
      }
      out.corners[i] = {zx, zy};
    }
  }

  // Text: the origin is the top-left corner after turning, in kit pixels.
  const double S = std::max(1, ScreenScale);
  // Anchors 3 and 4 put the position at the top-right and bottom-right, so the origin is the
  // position less the turned (w, 0) or (w, h); other anchors start from the centre less the turned
  // half size.
  if (out.shape == PictureShape::kText) {
    const double w = to.w * out.shownZoomX / 100, h = to.h * out.shownZoomY / 100;
    double px, py, ux, uy;
    if (p.anchor == 3 || p.anchor == 4) {
      px = Interp(to.x, from.x, fl, total);
      py = Interp(to.y, from.y, fl, total);
      ux = w;
      uy = p.anchor == 4 ? h : 0;
    } else {
      px = out.centreX;
      py = out.centreY;
      ux = w / 2;
      uy = h / 2;
    }
    const double c = std::cos(out.theta), s = std::sin(out.theta);
    // The turned vector is subtracted in game pixels, and the result is scaled by S, which is at
    // least 1.
    out.textOriginX = (px - (c * ux - s * uy)) * S;
    out.textOriginY = (py - (s * ux + c * uy)) * S;
  }

  // The extent before the scroll: the unrotated box with the offsets.
  out.extentLeft = out.rectLeft + out.offsetX;
  out.extentRight = out.rectRight + out.offsetX;
  out.extentTop = out.rectTop + out.offsetY;
  out.extentBottom = out.rectBottom + out.offsetY;

  // Scroll and wrap of scroll-linked pictures.
  double shiftX = 0, shiftY = 0;
  if (p.scrollLinked) {
    shiftX = -(LiveMapView.displayX / 4);
    shiftY = -(LiveMapView.displayY / 4);
    // The value the wrap tests, per shape: the corners' centroid, the text origin back in game
    // pixels, the rotated centre, or else the box's left or top.
    auto reference = [&](bool horizontal) -> double {
      switch (out.shape) {
        case PictureShape::kCorners: {
          const auto& c = out.corners;
          return horizontal ? Trunc((c[0].x + c[1].x + c[2].x + c[3].x) / 4) : Trunc((c[0].y + c[1].y + c[2].y + c[3].y) / 4);
        }
        case PictureShape::kText: return (horizontal ? out.textOriginX : out.textOriginY) / S;
        case PictureShape::kRotated: return horizontal ? out.centreX : out.centreY;
        default: return horizontal ? out.rectLeft : out.rectTop;
      }
    };
    // Game data below 340 uses the two-step search of LoopShifts.
    const bool older = GameDataVersion < 340;
    const int64_t chip = ChipSize;
    if (LiveMapView.loopHorizontal) {
      const int64_t m = int64_t{LiveMapView.mapWidth} * chip;
      // When the map is narrower than the screen, positions down to minus half the spare width
      // still count as inside: a 640 screen and a 320 map give low -160.
      const int64_t low = -std::max<int64_t>(0, (ScreenWidth - m) / 2);
      const int64_t n = LoopShifts(Floor64(reference(true) + shiftX), low, ScreenWidth, m, older);
      out.wrapX = static_cast<int32_t>(std::clamp<int64_t>(n * m, -2147483647, 2147483647));
      shiftX += static_cast<double>(n * m);
    }
    if (LiveMapView.loopVertical) {
      const int64_t m = int64_t{LiveMapView.mapHeight} * chip;
      const int64_t low = -std::max<int64_t>(0, (ScreenHeight - m) / 2);
      const int64_t n = LoopShifts(Floor64(reference(false) + shiftY), low, ScreenHeight, m, older);
      out.wrapY = static_cast<int32_t>(std::clamp<int64_t>(n * m, -2147483647, 2147483647));
      shiftY += static_cast<double>(n * m);
    }
  }
  out.extentLeft += shiftX, out.extentRight += shiftX, out.extentTop += shiftY, out.extentBottom += shiftY;

  // Pivot zoom and offsets.
  const double px = out.pivot.x, py = out.pivot.y, z = out.pivot.zoom;
  // Pivot zoom moves a value away from the pivot by (z - 100) percent of its distance, then adds
  // the slide and shake: pivot 320 at zoom 200 takes 400 to 480, plus the offset.
  auto alongX = [&](double v) { return v + (v - px) * (z - 100) / 100 + out.offsetX; };
  auto alongY = [&](double v) { return v + (v - py) * (z - 100) / 100 + out.offsetY; };
  out.rectLeft = alongX(out.rectLeft + shiftX);
  out.rectRight = alongX(out.rectRight + shiftX);
  out.rectTop = alongY(out.rectTop + shiftY);
  out.rectBottom = alongY(out.rectBottom + shiftY);
  out.centreX = alongX(out.centreX + shiftX);
  out.centreY = alongY(out.centreY + shiftY);
  if (out.shape == PictureShape::kCorners) {
    // Corners take the same pivot zoom in whole pixels, with truncation after the scroll shift,
    // after the zoom and after the offset.
    const int64_t ipx = Trunc(px), ipy = Trunc(py), iz = Trunc(z);
    for (auto& c : out.corners) {
      const int64_t x = Trunc(c.x + shiftX), y = Trunc(c.y + shiftY);
      // The quotient in floating point: exact for any reachable size, no overflow beyond it.
      c.x = std::trunc(x + std::trunc(static_cast<double>(x - ipx) * (iz - 100) / 100) + out.offsetX);
      c.y = std::trunc(y + std::trunc(static_cast<double>(y - ipy) * (iz - 100) / 100) + out.offsetY);
    }
  }
  if (out.shape == PictureShape::kText) {
    // The text origin is in kit pixels, so the shift, the pivot and the offsets are scaled by S
    // before use.
    const double vx = out.textOriginX + shiftX * S, vy = out.textOriginY + shiftY * S;
    out.textOriginX = vx + (vx - px * S) * (z - 100) / 100 + out.offsetX * S;
    out.textOriginY = vy + (vy - py * S) * (z - 100) / 100 + out.offsetY * S;
  }

  // What the hit test reads: the final rectangle of plain and sized pictures; the box of
  // turned and text pictures stays unturned (the hit test turns it).
  if (out.shape == PictureShape::kAxisAligned || out.shape == PictureShape::kSized) {
    out.extentLeft = out.rectLeft, out.extentRight = out.rectRight;
    out.extentTop = out.rectTop, out.extentBottom = out.rectBottom;
  } else if (out.shape == PictureShape::kCorners) {
    out.extentLeft = out.extentRight = out.corners[0].x;
    out.extentTop = out.extentBottom = out.corners[0].y;
    for (const auto& c : out.corners) {
      out.extentLeft = std::min(out.extentLeft, c.x), out.extentRight = std::max(out.extentRight, c.x);
      out.extentTop = std::min(out.extentTop, c.y), out.extentBottom = std::max(out.extentBottom, c.y);
    }
  }
  return out;
}
