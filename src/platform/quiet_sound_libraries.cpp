#include "platform/quiet_sound_libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

// The ALSA library's error handler type (its header is not needed for one pointer).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  // OpenAL Soft loads the ALSA library by the same name; loaded here first, the handler set
  // here is the one it uses. The library stays loaded for the handler's sake.
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
      set(&SilentAlsaError);
  }
}
