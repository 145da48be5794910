// FluidSynth, opened when the MIDI player first makes its synthesiser. Only ggs4.cpp calls
// it, through Fluid().
#pragma once

#include <fluidsynth.h>

#include "platform/shared_library.h"

#define FLUIDSYNTH_FUNCTIONS(X)                                                                                     \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)                \
  X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_set_gain)  \
  X(fluid_synth_all_sounds_off) X(fluid_synth_system_reset) X(fluid_synth_write_float)                             \
  X(fluid_synth_handle_midi_event) X(new_fluid_player) X(delete_fluid_player) X(fluid_player_set_playback_callback) \
  X(fluid_player_add_mem) X(fluid_player_set_loop) X(fluid_player_set_tempo) X(fluid_player_play)                  \
  X(fluid_player_stop) X(fluid_player_seek) X(fluid_player_get_status) X(fluid_player_get_current_tick)            \
  X(fluid_player_get_total_ticks) X(fluid_midi_event_get_type) X(fluid_midi_event_get_channel)                      \
  X(fluid_midi_event_get_key) X(fluid_midi_event_set_key)

struct FluidSynthFunctions {
  FLUIDSYNTH_FUNCTIONS(SHARED_FUNCTION)
};

// The library; its name is the one found at configure time.
SharedLibrary& FluidSynthLibrary();
// The table; its pointers are set once FluidSynthLibrary().Load() answered true.
const FluidSynthFunctions& Fluid();
