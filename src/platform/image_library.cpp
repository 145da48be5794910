/*
 * One record, made on the first call to either accessor, holds the image library handle and the
 * function table whose fields its symbols are bound to.
 */
#include "platform/image_library.h"

namespace {

#define IMAGE_SYMBOL(function) SharedSymbol(#function, &t.function),

struct Opened {
  ImageFunctions t;
  SharedLibrary library{PLAYER_SDL2_IMAGE_SONAME, "images other than PNG and saved screen images", {IMAGE_FUNCTIONS(IMAGE_SYMBOL)}};
};

Opened& Loaded() {
  // Made once and never deleted, so the handle and table stay usable through static destruction.
  static auto* image = new Opened;
  return *image;
}

}  // namespace

SharedLibrary& ImageLibrary() { return Loaded().library; }

const ImageFunctions& ImageApi() { return Loaded().t; }
