// One drawing pass of a placed picture by its kind: image cells (plain, turned, four
// corners), nine-slice frames and shapes. The draw state is already set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_placement.h"

void DrawPictureImage(const Game_Picture& p, const PicturePlacement& at, int32_t cell);
void DrawPictureSized(const Game_Picture& p, const PicturePlacement& at);

// The two colours of a gradient's six digits: a the last three, b the first three, each
// digit d giving min(255, 29 d).
struct GradientColours {
  std::array<int32_t, 3> a{}, b{};
};
GradientColours GradientOfDigits(int32_t digits);

// One area of a nine-slice frame: the cell (0..8, row by row), the area in game pixels and
// the tile shift in source pixels (tiled areas only).
struct NineSliceArea {
  int32_t cell;
  int32_t x1, y1, x2, y2;
  int32_t tx, ty;
  bool tiled;
};
// The areas of a frame over (left, top)-(right, bottom) with cells cw x ch, corners first;
// areas 0 wide or high, and those of a cell 0 wide or high, are left out.
std::vector<NineSliceArea> NineSliceLayout(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cw,
                                           int32_t ch, bool tileEdges);
