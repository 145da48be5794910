// Waiting for the character sprites: no sprite draws a bound picture yet.
#include "display/picture_draw_seams.h"

void PictureSetSpriteOrder(int32_t, int32_t, int32_t) {}

int PictureMovieFrameTime(int32_t) { return -1; }
int PictureMovieFrameCount(int32_t) { return -1; }
