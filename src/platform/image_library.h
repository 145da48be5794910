// SDL2_image, opened on the first image that is not a PNG (JPEG, TIFF, BMP, ...) and on the
// first screen image saved as PNG or JPEG. PNG files are decoded without it
// (platform/png_image.h). Only the image loading and saving code calls it, through ImageApi().
#pragma once

#include <SDL_image.h>

#include "platform/shared_library.h"

#define IMAGE_FUNCTIONS(X) X(IMG_Load_RW) X(IMG_SavePNG_RW) X(IMG_SaveJPG_RW)

struct ImageFunctions {
  IMAGE_FUNCTIONS(SHARED_FUNCTION)
};

// The library; its name is the one found at configure time.
SharedLibrary& ImageLibrary();
// The table; its pointers are set once ImageLibrary().Load() answered true.
const ImageFunctions& ImageApi();
