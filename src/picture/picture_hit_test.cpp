// Whether a screen point lies on a picture as it was last drawn.
#include <algorithm>
#include <array>
#include <cmath>

#include "picture/picture.h"
#include "gamedata/game_data_version.h"

namespace {

// A point strictly inside a convex polygon sees its edges span a full turn of 2π. From outside,
// the unsigned angles sweep out and back, so their sum stays below 2π. The 0.05 margin absorbs
// rounding.
constexpr double kInside = 6.233185307;  // 2 pi less 0.05
constexpr double kPi = 3.1415926535;

struct Vec {
  double x, y;
};

// The sum of the angles the polygon's edges span around the origin.
double AngleSum(const Vec* v, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const Vec& u = v[i];
    const Vec& w = v[(i + 1) % n];
    // When a vertex sits exactly on the point, its length is zero and the division below gives
    // 0/0.
    const double lengths = std::sqrt(u.x * u.x + u.y * u.y) * std::sqrt(w.x * w.x + w.y * w.y);
    double c = (u.x * w.x + u.y * w.y) / lengths;
    // Taking the cosine as 1 makes acos give 0, so an edge touching the point adds nothing.
    if (std::isnan(c)) c = 1;  // a vertex on the point
    // Rounding can push the cosine just past ±1, where acos would return NaN.
    sum += std::acos(std::clamp(c, -1.0, 1.0));
  }
  return sum;
}

bool Inside(std::initializer_list<Vec> polygon) {
  return AngleSum(polygon.begin(), static_cast<int>(polygon.size())) > kInside;
}

}  // namespace

bool Game_Picture::HitTest(int32_t px, int32_t py) {
  if (erased) return false;
  // Draw(false) runs before the test because HitTestMeasured reads only the drawn* fields.
  Draw(false);
  return HitTestMeasured(px, py);
}

bool Game_Picture::HitTestMeasured(int32_t px, int32_t py) const {
  if (erased) return false;
  // This interpolates the angle shift back from its target as frames run out. For example, a shift
  // of 900 from 0 with 5 of 10 frames left gives 900 - 900*5/10 = 450. max(1, …) keeps a zero
  // total from dividing by zero.
  const int64_t s = angleShift - static_cast<int64_t>(angleShift - angleShiftFrom) * angleShiftFramesLeft /
                                     std::max(1, angleShiftFramesTotal);
  // framesLeft is clamped at 0, so a finished change (framesLeft -1) yields exactly the target
  // angle.
  const int64_t r = angle + static_cast<int64_t>(angleFrom - angle) * std::max(0, framesLeft) /
                                std::max(1, framesTotal);
  // Angles are in tenths of a degree, so 900 becomes π/2.
  const double a = (static_cast<double>(s) + static_cast<double>(r)) * kPi / 1800;
  const double x = px, y = py;
  // In these cases the test is an axis-aligned box. min and max are used because the drawn edges
  // may come in either order.
  if (GameDataVersion < 230 || isSized || (!fourCorner && a == 0)) {
    return std::min(drawnLeft, drawnRight) <= x && x <= std::max(drawnLeft, drawnRight) &&
           std::min(drawnTop, drawnBottom) <= y && y <= std::max(drawnTop, drawnBottom);
  }
  if (fourCorner) {
    // The drawn corners go around the quadrilateral: top-left, top-right, bottom-right,
    // bottom-left.
    std::array<Vec, 4> v{};
    for (int i = 0; i < 4; ++i) v[i] = Vec{drawnCorners[i].x - x, drawnCorners[i].y - y};
    // The quad is split along both diagonals into four triangles, each of them convex as the angle
    // test needs. A hit in any one of them counts.
    return Inside({v[0], v[2], v[3]}) || Inside({v[0], v[1], v[2]}) || Inside({v[1], v[2], v[3]}) ||
           Inside({v[3], v[0], v[1]});
  }
  // The rotation pivots on the box centre, truncated to whole pixels.
  const double cx = std::trunc((drawnLeft + drawnRight) * 0.5);
  const double cy = std::trunc((drawnTop + drawnBottom) * 0.5);
  const double c = std::cos(a), sn = std::sin(a);
  // Each corner is rotated by a about (cx, cy) and then made relative to the tested point.
  auto turned = [&](double qx, double qy) {
    return Vec{cx + (qx - cx) * c - (qy - cy) * sn - x, cy + (qx - cx) * sn + (qy - cy) * c - y};
  };
  return Inside({turned(drawnLeft, drawnTop), turned(drawnRight, drawnTop), turned(drawnRight, drawnBottom),
                 turned(drawnLeft, drawnBottom)});
}
