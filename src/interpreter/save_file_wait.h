// A load, a single-value read or a single-value write of a save file whose earlier saves are
// still on their way waits for those saves, a frame at a time, and for none issued after it.
// Its operands are taken when it is issued and kept here: what the game changes while it
// waits (the variable holding the slot, the code in the save, the value to write) does not
// reach it. A wait that outlasts kSaveFileWaitMs reports once that the file could not be
// written and ends the command undone.
#pragma once

#include <cstdint>
#include <string>

#include "save/save_commands.h"
#include "save/save_manager.h"

struct EventCommand;
struct Game_EventInterpreter;

// How long a command waits for the saves of its file, on the layer's clock.
constexpr int64_t kSaveFileWaitMs = 10000;

// The operands a save-file command was issued with.
struct SaveFileOperands {
  int operation = kLoadOperation;  // 220's operation (1 or 2)
  int slot = 0;
  std::string name = kSaveSlotPrefix;
  int32_t code = 0;        // 221, 222: the variable's code inside the save
  int32_t value = 0;       // 222 from a numeric variable
  std::string text;        // 222 from a string variable
  SaveWritesMark mark;     // the saves of the file issued before the command
};

// The interpreter's wait (Game_EventInterpreter::saveFileWait).
struct SaveFileWait {
  const EventCommand* command = nullptr;  // the command that waits
  SaveFileOperands operands;
  int64_t issuedMs = 0;  // the layer's clock when the command was issued
};

enum class SaveFileWaitProgress {
  kNone,     // no wait of this command is kept: the command takes its operands now
  kWaiting,  // the saves have not landed: the interpreter stops for the frame
  kLanded,   // they have: the command runs with the operands it was issued with, its look
             // at the file under SaveLookAfterMark(operands.mark), so that saves issued after
             // it are not waited for
  kGaveUp,   // the bound has passed: reported, the command is over undone
};

// At the start of a save-file command's run. A wait of another command is dropped.
SaveFileWaitProgress ContinueSaveFileWait(Game_EventInterpreter& in, SaveFileOperands& operands);
// True when saves of the operands' file issued so far are still on their way: the
// interpreter keeps the operands and waits for them (the command answers false). False when
// none is: the command runs at once.
bool WaitForSaveWrites(Game_EventInterpreter& in, const SaveFileOperands& operands);
