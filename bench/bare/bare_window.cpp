// The floor the player's start-up and frame are measured against: a bare SDL program that
// opens the player's window with the player's renderer settings and presents frames.
//   bare_window                   one cleared frame, then exit (start-up)
//   bare_window IMAGE.bmp N       N frames of the image drawn straight to the window
//   bare_window IMAGE.bmp N back  N frames drawn into a back-screen texture, then to the window
//   bare_window IMAGE.bmp N paced N frames straight to the window at 60 frames a second
//   bare_window IMAGE.bmp N sound N frames straight to the window, with the default sound
//                                 device and a context open as the player opens them
//   bare_window IMAGE.bmp N full  N frames at 60 frames a second in a frameless window the
//                                 size of the desktop, the image stretched into the largest
//                                 rectangle of its shape, black bars around it
//   bare_window IMAGE.bmp N full-back  the same, the image drawn into a back-screen texture of
//                                 its size first and that texture stretched, as a game that
//                                 draws its frame before the stretch must
// Each shown frame is handed on to the GL driver (glFlush), as a real window's buffer swap
// does: the off-screen video driver's swap does not, and a software renderer then never
// draws a frame whose clear discards the one before.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
  const bool fullBack = argc >= 4 && std::strcmp(argv[3], "full-back") == 0;
  const bool full = fullBack || (argc >= 4 && std::strcmp(argv[3], "full") == 0);
  SDL_DisplayMode desktop{};
  if (full && SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  SDL_Window* window =
      full ? SDL_CreateWindow("bare", 0, 0, desktop.w, desktop.h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS)
           : SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return 1;
  SDL_Texture* image = nullptr;
  int frames = 1;
  bool back = false, paced = false, sound = false;
  if (argc >= 3) {
    SDL_Surface* s = SDL_LoadBMP(argv[1]);
    if (!s) return 1;
    image = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    frames = std::atoi(argv[2]);
    back = fullBack || (argc >= 4 && std::strcmp(argv[3], "back") == 0);
    paced = full || (argc >= 4 && std::strcmp(argv[3], "paced") == 0);
    sound = argc >= 4 && std::strcmp(argv[3], "sound") == 0;
  }
  ALCdevice* device = sound ? alcOpenDevice(nullptr) : nullptr;
  const ALCint noEffectSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};  // as the player's context
  ALCcontext* context = device ? alcCreateContext(device, noEffectSends) : nullptr;
  if (sound && !(context && alcMakeContextCurrent(context))) return 1;
  SDL_Texture* screen =
      back ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 640, 480) : nullptr;
  // The stretch copies the back screen over the window without blending, as the player's does.
  if (screen && fullBack) SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
  // The image's place: the whole window, or in the full screen the largest rectangle of the
  // image's shape, centred.
  SDL_Rect place{0, 0, 640, 480};
  if (full) {
    place.w = desktop.w;
    place.h = desktop.w * 480 / 640;
    if (place.h > desktop.h) {
      place.h = desktop.h;
      place.w = desktop.h * 640 / 480;
    }
    place.x = (desktop.w - place.w) / 2;
    place.y = (desktop.h - place.h) / 2;
  }
  using GlFlush = void (*)();
  const auto flush = reinterpret_cast<GlFlush>(SDL_GL_GetProcAddress("glFlush"));
  const Uint64 start = SDL_GetTicks64();
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (image) SDL_RenderCopy(renderer, image, nullptr, full && !screen ? &place : nullptr);
    if (screen) {
      SDL_SetRenderTarget(renderer, nullptr);
      if (full) SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, screen, nullptr, full ? &place : nullptr);
    }
    SDL_RenderPresent(renderer);
    if (flush) flush();
    if (paced) {
      const Uint64 due = start + Uint64(f + 1) * 1000 / 60;
      const Uint64 now = SDL_GetTicks64();
      if (due > now) SDL_Delay(Uint32(due - now));
    }
  }
  if (context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
  SDL_Quit();
  return 0;
}
