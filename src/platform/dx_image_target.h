// A still image made into an off-screen target of its own pixels (dx_image_filter.cpp).
#pragma once

// The image must show the whole of its texture (a loaded file, not a cell of one, not a
// movie); it becomes a target holding the same pixels, its cells with it, so that the image
// filters (DxApplyImageFilter) can change it. 0 ok (a target already is one), -1 otherwise.
int DxMakeImageTarget(int image);
