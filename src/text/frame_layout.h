// A window's text laid out a share of a frame at a time: a text too long to lay out within
// one frame is carried on in the frames after, and the window shows it once it is whole. A
// text of a few thousand characters is laid out in the frame that takes it.
#pragma once

#include "text/text_renderer.h"

// Goes on with the renderer's layout for a share of the frame; true once it is done. A
// window shows its text only when it is whole (see docs/departures.md).
bool LayOutForAFrame(TextRenderer& r);
