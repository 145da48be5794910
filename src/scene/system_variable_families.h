// The families of system variables (9000000 + n). Each family reads and writes the
// numbers that the table in system_variable_table.cpp gives it; a number the family
// does not write ignores the write. Shared small helpers of the families live here too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_values.h"

// Each acts on the record and the slots of the target: the live game's or a snapshot's.
struct SystemVariableFamily {
  int32_t (*read)(const SystemValueTarget& t, int n);
  void (*write)(const SystemValueTarget& t, int n, int32_t v);
};

// One file each.
extern const SystemVariableFamily kSlotVariables;    // the plain slots
extern const SystemVariableFamily kWindowVariables;  // window, screen size and display mode
extern const SystemVariableFamily kSoundVariables;   // volumes, speeds, pans, the BGS channel
extern const SystemVariableFamily kInputVariables;   // key configuration, mouse, cursor lock
extern const SystemVariableFamily kClockVariables;   // play clock, frame counters, calendar time
extern const SystemVariableFamily kMapVariables;     // map scroll, fog and panorama, the player
extern const SystemVariableFamily kGameVariables;    // engine state: download, random, settings

namespace system_variables {

inline int32_t Clamp(int64_t v, int64_t lo, int64_t hi) {
  if (hi < lo) hi = lo;
  return static_cast<int32_t>(std::max(lo, std::min(v, hi)));
}

// a × b / 100 in 64 bits, brought back into the 32-bit range.
inline int32_t Percent(int64_t a, int64_t b) {
  return Clamp(a * b / 100, std::numeric_limits<int32_t>::min(),
               std::numeric_limits<int32_t>::max());
}

inline bool IsLive(const SystemValueTarget& t) { return &t.record == &LiveScreenSound; }

inline int32_t MapValue(const std::map<int32_t, int32_t>& m, int32_t key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// The BGS channel that numbers 94, 97 and 98 act on (number 99).
inline int SelectedChannel() { return LiveSystemSlots.value[SystemSlots::kSelectedBgsChannel]; }

}  // namespace system_variables
