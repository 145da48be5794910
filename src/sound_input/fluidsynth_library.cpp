/*
 * Builds, on first use, one record that is never destroyed, holding the FluidSynth function table
 * and the shared library whose symbol list points each function name at its slot in that table.
 */
#include "sound_input/fluidsynth_library.h"

namespace {

#define FLUIDSYNTH_SYMBOL(function) SharedSymbol(#function, &t.function),

struct Opened {
  FluidSynthFunctions t;
  SharedLibrary library{PLAYER_FLUIDSYNTH_SONAME, "MIDI music", {FLUIDSYNTH_FUNCTIONS(FLUIDSYNTH_SYMBOL)}};
};

Opened& Loaded() {
  static auto* fluid = new Opened;
  return *fluid;
}

}  // namespace

SharedLibrary& FluidSynthLibrary() { return Loaded().library; }

const FluidSynthFunctions& Fluid() { return Loaded().t; }
