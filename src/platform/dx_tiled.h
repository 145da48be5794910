// Tiled image drawing: a rectangle filled with an image repeated as tiles (dx_draw.cpp).
#pragma once

// The rectangle (x1, y1)-(x2, y2) filled with the image repeated at `scale`, a tile starting
// (tx, ty) source pixels right of and below its corner. The rectangle is cut to the target
// first, so the tile count is bounded by the target's size. Only angle 0 is drawn (others
// answer -1); -1 also for a bad handle or a non-finite value.
int DxDrawImageTiled(int x1, int y1, int x2, int y2, int tx, int ty, int image, int useAlpha, double scale,
                     double angleRad);
