// Waiting for the character sprites: no sprite draws a bound picture yet.
#include "display/picture_draw_seams.h"

void PictureSetSpriteOrder(int32_t, int32_t, int32_t) {}
