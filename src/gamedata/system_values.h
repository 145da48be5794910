// System variables (9000000 + n) and system strings (9900000 + n): the engine's own
// settings and measurements that games read and write like variables. The numeric
// pair runs on a store (Game_Variables::SetSystemVariable / GetSystemVariable, declared
// in gamedata/variables.h); the strings are global.
#pragma once

#include <string>

#include "gamedata/variables.h"

struct Game_ScreenSound;
struct SystemSlots;

// What a store's system variables act on: the screen-and-sound record and the system-value
// slots it is bound to, the live game's or a snapshot's.
struct SystemValueTarget {
  Game_ScreenSound& record;
  SystemSlots& slots;
};

// What reading and writing the system variables and strings does. The scene registers
// it (RegisterSceneHooks): the values live in the system-value slots
// (gamedata/system_slots.h) and the screen-and-sound record (gamedata/screen_sound.h), and
// the effects reach sound, input, the map and the window from there. Until then there is
// no record: a new store gets none, system variables read 0 and ignore writes, system
// strings read empty and ignore writes.
struct SystemValueHooks {
  Game_ScreenSound* (*liveRecord)() = nullptr;  // the record a new store works on
  int32_t (*readVariable)(Game_Variables& store, int n) = nullptr;
  void (*writeVariable)(Game_Variables& store, int n, int32_t v) = nullptr;
  StringRead (*readString)(int n) = nullptr;
  void (*writeString)(int n, const std::string& text) = nullptr;
  // Writes system variable n straight to a record and its slots, as a save read into the
  // live game does with the values it holds.
  void (*writeRecordValue)(const SystemValueTarget& target, int n, int32_t v) = nullptr;
};
// Installs the hooks; a null member keeps (or restores) its default.
void SetSystemValueHooks(const SystemValueHooks& hooks);
extern SystemValueHooks SystemValues;  // the installed table, never with a null member

// The text of system string n, where the system keeps it (gamedata/string_read.h); an
// empty text for numbers that name none.
StringRead GetSystemString(int n);
// Writes the writable system strings; always answers an empty text.
std::string SetSystemString(int n, const std::string& text);

// System variable 150: while 1, string writes of the interpreter store texts unexpanded.
constexpr int kStringPostponeModeVariable = 150;
extern int StringPostponeMode;
// System variable 148: a setting of the main routine (-1 to 5000).
extern int MainRoutineSetting;
// System strings 75 and 76, filled by the main routine: the parameters a restart passes
// to the new process, and a text of its own.
extern std::string RestartParameterText;
extern std::string MainRoutineText;
