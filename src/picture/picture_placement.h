// Where a picture lies on the game screen now: its shown values with the running effects,
// and its rectangle, centre, corners or text origin after the map scroll, the wrap of
// looping maps, the pivot zoom and the slide and shake. Reads the record only; the drawing
// stores what it needs.
#pragma once

#include <array>
#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_effects.h"

enum class PictureShape { kText, kSized, kCorners, kAxisAligned, kRotated };

struct PicturePlacement {
  PictureShape shape = PictureShape::kAxisAligned;
  int32_t left = 0, total = 1;  // frames left (0 or more) and total (1 or more)

  // Shown values, effects included (targets and starts, then the shown value).
  double zoomX = 100, zoomXFrom = 100, zoomY = 100, zoomYFrom = 100;
  double shownZoomX = 100, shownZoomY = 100;
  int32_t angle = 0, angleFrom = 0, shownAngle = 0;
  double theta = 0;  // the shown angle in radians, clockwise
  int32_t opacity = 0, opacityFrom = 0;
  std::array<int32_t, 3> colourOffset{};
  double offsetX = 0, offsetY = 0;  // slide and shake (and the attached position)
  PicturePivot pivot;

  // The placement in game pixels.
  double rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;  // plain, sized, text box
  double centreX = 0, centreY = 0;                                  // rotated image
  std::array<PictureFields::Point, 4> corners{};  // record order: 1 TL, 2 TR, 3 BL, 4 BR
  double textOriginX = 0, textOriginY = 0;        // kit pixels
  int32_t wrapX = 0, wrapY = 0;                    // the looping map's shifts, in pixels

  // The extent the hit test and the properties read.
  double extentLeft = 0, extentTop = 0, extentRight = 0, extentBottom = 0;
};

// The placement of a picture as it would be drawn now.
PicturePlacement PlacePicture(const Game_Picture& p);

// The shifts that bring a reference value r into [low, high] on a map that repeats every
// `period` pixels: the count of periods to add (negative: to subtract). No shift when the
// period is 0 or less. With `twoStepsOnly`, at most the two tests of older game data.
int64_t LoopShifts(int64_t r, int64_t low, int64_t high, int64_t period, bool twoStepsOnly);
