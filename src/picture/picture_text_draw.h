// The text of a text picture, drawn by the picture's own text renderer: from the origin (kit
// pixels), scaled and turned (clockwise radians) about it, as far as its reveal has come.
#pragma once

#include "picture/picture.h"

void DrawPictureText(Game_Picture& p, double originX, double originY, double scaleX, double scaleY,
                     double angle);

// Whether the reveal has reached the end of the text (one update's reveal to spare), by the
// renderer's last pass.
bool PictureTextFullyShown(const Game_Picture& p);
