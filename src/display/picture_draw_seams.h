// What the picture drawing asks of the character sprites, which are not built yet.
#pragma once

#include <cstdint>

// Hands a picture to the sprite of a character (flag 1 draws, 0 measures). Does nothing
// until the character sprites land (picture_draw_seams.cpp).
void PictureSetSpriteOrder(int32_t characterCode, int32_t pictureId, int32_t flag);
