// Which video driver SDL's video runs on, and whether that driver shows anything.
#include <SDL.h>
#include <strings.h>

#include "platform/dx.h"

std::string DxVideoDriver() {
  const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

bool DxVideoDriverShowsNothing(const std::string& name) {
  // SDL matches driver names without regard to case; "evdev" is the dummy driver that reads
  // the input devices.
  for (const char* headless : {"offscreen", "dummy", "evdev"})
    if (strcasecmp(name.c_str(), headless) == 0) return true;
  return false;
}
