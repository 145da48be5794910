// The text of a text picture drawn through a text renderer: from the origin (kit pixels),
// scaled and turned (clockwise radians) about it, as far as its reveal has come.
#pragma once

#include "display/picture.h"

void DrawPictureText(const Game_Picture& p, double originX, double originY, double scaleX, double scaleY,
                     double angle);

// Whether the reveal has reached the end of the text (one update's reveal to spare).
bool PictureTextFullyShown(const Game_Picture& p);
