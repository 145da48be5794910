// Moving a picture by its four corners. A picture that is not in four-corner mode yet
// first takes its corners from the rectangle it is shown in now.
#include <algorithm>
#include <cmath>

#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "picture/picture.h"

void ApplyPictureLook(Game_Picture& p, const PictureMoveArgs& a);
bool PicturePatternFits(Game_Picture& p);
void CornerStartsForMove(Game_Picture& p, bool carryOpacity);

namespace {

// Horizontal share of a width w that lies left of the anchor point: half for anchor 1 (computed in
// float, so 101 gives 50.5), the full width for anchor 3 and above, none otherwise.
double AnchorOffsetX(double w, int anchor) {
  if (anchor == 1) return static_cast<float>(w * 0.5f);
  return anchor >= 3 ? w : 0;
}

// Vertical counterpart: half the height for anchor 1, the full height for anchors 2 and 4, none
// for the others, so anchor 3 keeps its top edge at the position.
double AnchorOffsetY(double h, int anchor) {
  if (anchor == 1) return static_cast<float>(h * 0.5f);
  return (anchor == 2 || anchor == 4) ? h : 0;
}

// The rectangle the picture is shown in now, as the four corners' targets and starts.
void TakeCornersFromRectangle(Game_Picture& p) {
  // At screen scale 1, half a pixel is added to the right and bottom edges before truncation, so
  // an edge at 99.5 is stored as 100.
  const double r = ScreenScale == 1 ? 0.5 : 0.0;
  const double targetW = p.width * p.zoomX / 100, targetH = p.height * p.zoomY / 100;
  const double targetLeft = std::trunc(p.x) - AnchorOffsetX(targetW, p.anchor);
  const double targetTop = std::trunc(p.y) - AnchorOffsetY(targetH, p.anchor);
  double left, top, right, bottom;
  if (p.framesLeft == -1) {
    left = targetLeft;
    top = targetTop;
    right = targetLeft + targetW + r;
    bottom = targetTop + targetH + r;
  } else {
    // t is the share of the move still to run: 5 of 20 frames left gives 0.25, which places each
    // edge a quarter of the way from the target back to the start; the max keeps a zero total from
    // dividing by zero.
    const double t = static_cast<double>(p.framesLeft) / std::max(1, p.framesTotal);
    const double startLeft =
        std::trunc(p.xFrom) - AnchorOffsetX(p.widthFrom * p.zoomXFrom / 100, p.anchorFrom);
    const double startTop =
        std::trunc(p.yFrom) - AnchorOffsetY(p.heightFrom * p.zoomYFrom / 100, p.anchorFrom);
    left = targetLeft + (startLeft - targetLeft) * t;
    top = targetTop + (startTop - targetTop) * t;
    const double zx = p.zoomX + (p.zoomXFrom - p.zoomX) * t;
    const double zy = p.zoomY + (p.zoomYFrom - p.zoomY) * t;
    right = left + zx * p.width / 100 + r;
    bottom = top + zy * p.height / 100 + r;
  }
  p.drawnLeft = std::trunc(left);
  p.drawnTop = std::trunc(top);
  p.drawnRight = std::trunc(right);
  p.drawnBottom = std::trunc(bottom);
  // Corners go in the order top-left, top-right, bottom-left, bottom-right; the starts copy the
  // targets, so a relative move adds to the rectangle as drawn.
  p.cornerX = {p.drawnLeft, p.drawnRight, p.drawnLeft, p.drawnRight};
  p.cornerY = {p.drawnTop, p.drawnTop, p.drawnBottom, p.drawnBottom};
  p.cornerXFrom = p.cornerX;
  p.cornerYFrom = p.cornerY;
}

}  // namespace

void Game_Picture::MoveCorners(const std::array<double, 4>& xs, const std::array<double, 4>& ys,
                               const PictureMoveArgs& look, int32_t delay, bool relative) {
  if (delay >= 1) {
    QueueMoveCorners(delay, xs, ys, look, relative);
    return;
  }
  // Text and sized pictures have no corners: they take an ordinary instant move to the first
  // corner.
  if (isText || isSized) {
    PictureMoveArgs moved = look;
    moved.x = xs[0];
    moved.y = ys[0];
    Move(moved, 0, relative);
    return;
  }
  if (!fourCorner) TakeCornersFromRectangle(*this);
  framesLeft = std::max(framesLeft - FrameStep, -1);
  CornerStartsForMove(*this, false);
  for (int i = 0; i < 4; ++i) {
    cornerX[i] = xs[i] + (relative ? cornerXFrom[i] : 0);
    cornerY[i] = ys[i] + (relative ? cornerYFrom[i] : 0);
  }
  ApplyPictureLook(*this, look);
  if (!PicturePatternFits(*this)) return;
  framesLeft = framesTotal = look.frames;
  fourCorner = true;
}
