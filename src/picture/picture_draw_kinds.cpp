// The drawing of each kind of picture, once per pass (see picture_draw_kinds.h).
#include "picture/picture_draw_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"
#include "platform/dx_tiled.h"

namespace {

// Turns the shown angle, kept in tenths of a degree, into radians: 900 gives pi / 2.
constexpr double kPi = 3.1415926535;

// Game pixels to kit pixels: times ScreenScale (at least 1), truncated toward zero and held to the
// int32 range, with NaN giving the lowest value. At scale 2, 10.7 gives 21 and -1.3 gives -2.
int32_t Kit(double v) {
  const double s = v * std::max(1, ScreenScale);
  if (!(s > -2147483648.0)) return -2147483647 - 1;
  if (!(s < 2147483647.0)) return 2147483647;
  return static_cast<int32_t>(s);
}

// A cut-out's sub-image lives for one pass and is closed on every path.
class PassImage {
 public:
  // Without a cut the handle is the cell itself and is not owned, so the destructor leaves it
  // alone; with a cut, a sub-image of the cut rectangle is made and owned.
  PassImage(const Game_Picture& p, int32_t cell) : handle_(cell) {
    if (!p.hasCut) return;
    int w = 0, h = 0;
    DxGetImageSize(cell, &w, &h);
    handle_ = owned_ = DxCreateSubImage(p.cutX, p.cutY, p.cutWidth, p.cutHeight, cell);
  }
  ~PassImage() {
    if (owned_ > 0) DxCloseHandle(owned_);
  }
  PassImage(const PassImage&) = delete;
  PassImage& operator=(const PassImage&) = delete;
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_;
  int32_t owned_ = 0;
};

// Strips one game pixel (S kit pixels) wide run from `from` toward `to`, starting in colour b and
// moving toward a, then a closing band in a. From 0 to 7 with S = 2: n = 3 strips at 0, 2 and 4,
// then the band 6..7.
void DrawGradient(const Game_Picture& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool horizontal) {
  const int32_t S = std::max(1, ScreenScale);
  const GradientColours g = GradientOfDigits(p.shapeParam);
  const int64_t from = horizontal ? x1 : y1, to = horizontal ? x2 : y2;
  const int64_t dir = to >= from ? 1 : -1;
  const int64_t n = std::llabs(to - from) / S;
  auto band = [&](int64_t a, int64_t b, const std::array<int32_t, 3>& c) {
    const uint32_t colour = DxPackColor(c[0], c[1], c[2]);
    if (horizontal) DxDrawRect(int(a), y1, int(b), y2, colour, 1);
    else DxDrawRect(x1, int(a), x2, int(b), colour, 1);
  };
  // Only the strips on the screen are drawn: a gradient zoomed far wider than the screen
  // costs no more than one that fits.
  int sw = 0, sh = 0;
  DxGetScreenSize(&sw, &sh);
  const int64_t limit = horizontal ? sw : sh;
  int64_t first = 0, last = n;  // strips [first, last)
  // Strip i spans from + iS to from + (i + 1)S, and about one strip past each screen edge is kept.
  // From -100 with S = 2 on a 640 wide screen, strips 49 to 371 are drawn.
  if (dir > 0) {
    first = std::max<int64_t>(0, (-S - from) / S);
    last = std::min<int64_t>(n, (limit + S - from) / S + 1);
  } else {
    first = std::max<int64_t>(0, (from - limit - S) / S);
    last = std::min<int64_t>(n, (from + S) / S + 1);
  }
  for (int64_t i = first; i < last; ++i) {
    std::array<int32_t, 3> c{};
    // n is at least 1 here, since last never exceeds n; a span under one game pixel draws only the
    // closing band.
    for (int k = 0; k < 3; ++k) c[k] = static_cast<int32_t>(g.b[k] - i * (g.b[k] - g.a[k]) / n);
    band(from + dir * i * S, from + dir * (i + 1) * S, c);
  }
  // Covers what is left under S pixels, and has no length when the span is a multiple of S.
  band(from + dir * n * S, to, g.a);
}

// Kind 0 is a rectangle, 1 a line, 2 an ellipse, 3 a triangle, 4 and 5 horizontal and vertical
// gradients; other kinds draw nothing. Sums of two edges are taken in 64 bits.
void DrawShape(const Game_Picture& p, const PicturePlacement& at) {
  const int32_t X1 = Kit(at.rectLeft), X2 = Kit(at.rectRight), Y1 = Kit(at.rectTop), Y2 = Kit(at.rectBottom);
  const uint32_t white = DxPackColor(255, 255, 255);
  switch (p.shapeKind) {
    case 0: DxDrawRect(X1, Y1, X2, Y2, white, p.shapeFilled); break;
    case 1: DxDrawLine(X1, Y1, X2, Y2, white, p.lineWidth); break;
    case 2:
      DxDrawEllipse(static_cast<int>((int64_t{X1} + X2) / 2), static_cast<int>((int64_t{Y1} + Y2) / 2),
                    static_cast<int>(std::llabs(int64_t{X2} - X1) / 2), static_cast<int>(std::llabs(int64_t{Y2} - Y1) / 2),
                    white, p.shapeFilled, 1);
      break;
    case 3: {
      const int32_t mx = static_cast<int32_t>((int64_t{X1} + X2) / 2), my = static_cast<int32_t>((int64_t{Y1} + Y2) / 2);
      switch (p.shapeParam) {
        // shapeParam picks base and tip: 1 the top edge with the tip at the bottom middle, 2 the
        // right edge with the tip left, 3 the left edge with the tip right, 4 the bottom edge with
        // the tip up; other values draw nothing.
        case 1: DxDrawTriangle(X1, Y1, X2, Y1, mx, Y2, white, p.shapeFilled); break;
        case 2: DxDrawTriangle(X2, Y1, X2, Y2, X1, my, white, p.shapeFilled); break;
        case 3: DxDrawTriangle(X1, Y1, X1, Y2, X2, my, white, p.shapeFilled); break;
        case 4: DxDrawTriangle(X1, Y2, X2, Y2, mx, Y1, white, p.shapeFilled); break;
        default: break;
      }
      break;
    }
    case 4: DrawGradient(p, X1, Y1, X2, Y2, true); break;
    case 5: DrawGradient(p, X1, Y1, X2, Y2, false); break;
    default: break;
  }
}

// A frame's edge in whole pixels, held where a cell's size added to it still fits 32 bits.
int32_t FrameEdge(double v) {
  // Paired with the largest cell of 2^30 - 1 in DrawNineSlice, an edge plus a cell stays at most
  // 2^31 - 1.
  constexpr double kFar = 1 << 30;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -kFar, kFar));
}

void DrawNineSlice(const Game_Picture& p, const PicturePlacement& at) {
  // All nine cells are needed, which also keeps every a.cell (0..8) a valid index.
  if (p.cellHandles.size() < 9) return;
  const int32_t S = std::max(1, ScreenScale);
  constexpr int32_t kLargestCell = (1 << 30) - 1;
  const auto areas = NineSliceLayout(FrameEdge(at.rectLeft), FrameEdge(at.rectTop), FrameEdge(at.rectRight),
                                     FrameEdge(at.rectBottom), std::min(p.width, kLargestCell),
                                     std::min(p.height, kLargestCell), p.tileEdges);
  for (const NineSliceArea& a : areas) {
    const int32_t cell = p.cellHandles[static_cast<size_t>(a.cell)];
    if (a.tiled) DxDrawImageTiled(Kit(a.x1), Kit(a.y1), Kit(a.x2), Kit(a.y2), a.tx, a.ty, cell, 1, S, 0.0);
    else DxDrawImageStretched(Kit(a.x1), Kit(a.y1), Kit(a.x2), Kit(a.y2), cell, 1);
  }
}

}  // namespace

// Digits are read from the absolute value in 64 bits, so the lowest int32 works, and digits past
// the sixth are ignored. 900009 gives a = (0, 0, 255), since 9 x 29 = 261 is held to 255, and b =
// (255, 0, 0).
GradientColours GradientOfDigits(int32_t digits) {
  GradientColours g;
  int64_t v = std::llabs(int64_t{digits});
  std::array<int32_t, 6> d{};  // units first
  for (int i = 0; i < 6; ++i, v /= 10) d[i] = static_cast<int32_t>(v % 10);
  for (int k = 0; k < 3; ++k) {
    g.a[k] = std::min(255, d[2 - k] * 29);
    g.b[k] = std::min(255, d[5 - k] * 29);
  }
  return g;
}

std::vector<NineSliceArea> NineSliceLayout(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch,
                                           bool tileEdges) {
  std::vector<NineSliceArea> out;
  if (cw <= 0 || ch <= 0) return out;  // a cell of no size has nothing to draw or tile
  const int64_t W = int64_t{r} - l, H = int64_t{b} - t;
  // The tile shift is half of (W - cw) modulo 2cw, kept non-negative by adding 2cw before a second
  // modulo. W = 100 with cw = 16 gives 84 mod 32 = 20, a shift of 10; W = 10 gives 26, a shift of
  // 13.
  const int32_t shiftX = static_cast<int32_t>(((W - cw) % (2 * int64_t{cw}) + 2 * int64_t{cw}) % (2 * int64_t{cw}) / 2);
  const int32_t shiftY = static_cast<int32_t>(((H - ch) % (2 * int64_t{ch}) + 2 * int64_t{ch}) % (2 * int64_t{ch}) / 2);
  auto add = [&](int32_t cell, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool edge) {
    // Corners are always added, and overlap when the frame is under two cells across; only empty
    // edges are dropped. Only cells 1, 4 and 7 shift in x, and only 3, 4 and 5 in y.
    if (edge && (x2 <= x1 || y2 <= y1)) return;
    const bool shiftsX = cell == 1 || cell == 4 || cell == 7, shiftsY = cell == 3 || cell == 4 || cell == 5;
    out.push_back({cell, x1, y1, x2, y2, edge && shiftsX ? shiftX : 0, edge && shiftsY ? shiftY : 0, edge && tileEdges});
  };
  add(0, l, t, l + cw, t + ch, false);
  add(2, r - cw, t, r, t + ch, false);
  add(6, l, b - ch, l + cw, b, false);
  add(8, r - cw, b - ch, r, b, false);
  add(3, l, t + ch, l + cw, b - ch, true);
  add(5, r - cw, t + ch, r, b - ch, true);
  add(1, l + cw, t, r - cw, t + ch, true);
  add(4, l + cw, t + ch, r - cw, b - ch, true);
  add(7, l + cw, b - ch, r - cw, b, true);
  return out;
}

void DrawPictureImage(const Game_Picture& p, const PicturePlacement& at, int32_t cell) {
  const PassImage image(p, cell);
  if (image.handle() <= 0) return;
  const double S = std::max(1, ScreenScale);
  if (at.shape == PictureShape::kCorners) {
    const auto& c = at.corners;
    auto f = [&](double v) { return static_cast<float>(Kit(v)); };
    DxDrawImageFloat(f(c[0].x), f(c[0].y), f(c[1].x), f(c[1].y), f(c[3].x), f(c[3].y), f(c[2].x), f(c[2].y),
                     image.handle(), 1);
    return;
  }
  // A rectangle under one game pixel in either direction draws nothing; four-corner pictures are
  // not checked.
  if (std::abs(at.rectRight - at.rectLeft) < 1 || std::abs(at.rectBottom - at.rectTop) < 1) return;
  if (at.shape == PictureShape::kAxisAligned) {
    DxDrawImageStretched(Kit(at.rectLeft), Kit(at.rectTop), Kit(at.rectRight), Kit(at.rectBottom), image.handle(), 1);
    return;
  }
  const double pivot = at.pivot.zoom / 100;
  const double angle = at.shownAngle * kPi / 1800;
  if (GameDataVersion >= 230) {
    // Newer game data turns about the picture's middle with separate scales of zoom percent x 0.01
    // x S x pivot, so zoom 200 at S = 2 with pivot zoom 100 gives 4.
    DxDrawImageTransformedF(static_cast<float>(Kit(at.centreX)), static_cast<float>(Kit(at.centreY)),
                            static_cast<float>(p.width / 2), static_cast<float>(p.height / 2),
                            static_cast<float>(at.shownZoomX * 0.01 * S * pivot),
                            static_cast<float>(at.shownZoomY * 0.01 * S * pivot), static_cast<float>(angle),
                            image.handle(), 1, 0, 0);
    return;
  }
  // Older game data turns with one scale: the X zoom, or the Y zoom while X is 100.
  const double to = pivot * (at.zoomX == 100 ? at.zoomY : at.zoomX);
  const double from = pivot * (at.zoomXFrom == 100 ? at.zoomYFrom : at.zoomXFrom);
  // The scale moves from `from` toward `to` as at.left falls: to 200, from 100, with 5 of 10 left,
  // gives 150 percent.
  const double scale = (to + (from - to) * at.left / at.total) * 0.01 * S;
  DxDrawImageRotatedAt(static_cast<float>(at.centreX * S), static_cast<float>(at.centreY * S), scale, angle,
                       image.handle(), 1);
}

void DrawPictureSized(const Game_Picture& p, const PicturePlacement& at) {
  const bool small = std::abs(at.rectRight - at.rectLeft) < 1 || std::abs(at.rectBottom - at.rectTop) < 1;
  // Lines are drawn even when thin, since a horizontal or vertical line has no height or width;
  // negative kinds are nine-slice frames.
  if (small && p.shapeKind != 1) return;
  if (p.shapeKind >= 0) DrawShape(p, at);
  else DrawNineSlice(p, at);
}
