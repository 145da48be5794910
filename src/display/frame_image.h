// The game's frame as an image file: the game screen's size and pixels, whether the frame
// was drawn into the back screen (window) or into the scaled full screen's own buffer,
// where the back screen has the monitor's size and holds the stretched picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dx.h"

// The frame encoded in memory. 0 ok, -1 on failure (out empty).
int EncodeGameFrame(DxImageFormat format, std::vector<uint8_t>* out);
