// The save and load command (220) and the commands that read (221) and write (222) one
// variable of a save file without loading it. The files, snapshots and queued writes are
// the save subsystem's; these handlers choose the file and decode their operands.
#include <string>

#include "display/screen.h"
#include "foundation/save_buffer.h"
#include "gamedata/frame_state.h"
#include "gamedata/string_variables.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/save_file_wait.h"
#include "save/save_commands.h"
#include "save/save_manager.h"
#include "save/save_variables.h"
#include "text/choice_window.h"
#include "text/message_window.h"

namespace {

constexpr int kCommandsPerVariableAccess = 100;

// A load replaces the game under the windows: both close first.
void CloseWindowsBeforeLoad() {
  LiveChoiceWindow.Close();
  LiveMessageWindow.Close();
}

struct SaveFileChoice {
  int slot = 0;
  std::string name = kSaveSlotPrefix;
};

// A name from a string variable, cleaned; false (with the report) when it would leave the
// game folder.
bool TakeFileName(const std::string& text, SaveFileChoice& choice) {
  choice.slot = 0;
  choice.name = CleanSaveFileName(text);
  return CheckSaveCommandFileName(choice.name);
}

bool InParallelChain(const Game_EventInterpreter& in) {
  for (const Game_EventInterpreter* at = &in; at != nullptr; at = at->parent)
    if (at->isParallel >= 1) return true;
  return false;
}

// Runs a load (or the replay's load) once nothing keeps it waiting.
bool RunLoad(const SaveLoadRequest& request) {
  if (!StartSaveLoadCommand(request)) return true;
  CloseWindowsBeforeLoad();
  if (!FinishLoadCommand(request)) return true;
  // The old game is gone (a load or a replay's fresh game): the root goes idle, so that
  // its chain is retired (it lives until this command returns) and no list of the old
  // game is looked at again; the reload that completes the load resets the root.
  RootInterpreter().ClearState();
  if (request.operation == kLoadOperation) {
    Screen.ExecuteTransition();  // the loaded game comes in as the start command brings it
    // The root goes idle: the loaded game's events start afresh after the reload.
    RootInterpreter().ClearState();
  }
  LoadedThisFrame = true;
  return true;
}

bool CommandSaveLoad(Game_EventInterpreter& in) {
  SaveFileOperands kept;
  switch (ContinueSaveFileWait(in, kept)) {
    case SaveFileWaitProgress::kWaiting: return false;
    case SaveFileWaitProgress::kGaveUp: return true;
    case SaveFileWaitProgress::kLanded: {
      SaveLoadRequest request;
      request.operation = kept.operation;
      request.slot = kept.slot;
      request.name = kept.name;
      const SaveLookAfterMark look(kept.mark);
      return RunLoad(request);  // a load in a parallel event never waits: it is refused at once
    }
    case SaveFileWaitProgress::kNone: break;
  }
  FlushSaveFileWrites();
  SaveLoadRequest request;
  request.operation = in.Arg(1);
  if (request.operation < kSaveOperation || request.operation > kLoadReplayOperation) return true;
  const std::string text = in.GetString(in.Arg(2));
  if (text == kStringVariableError) {
    request.slot = in.GetVariable(in.Arg(2));
  } else {
    SaveFileChoice choice;
    if (!TakeFileName(text, choice)) return true;
    request.slot = 0;
    request.name = choice.name;
  }
  request.inParallelEvent = InParallelChain(in);
  if (request.operation == kSaveOperation || request.inParallelEvent) {
    StartSaveLoadCommand(request);  // saves, or refuses the load with its report
    return true;
  }
  // A load of a file whose saves are still being written waits for the saves issued so far,
  // a frame at a time, and then loads the file it was issued for.
  SaveFileOperands operands;
  operands.operation = request.operation;
  operands.slot = request.slot;
  operands.name = request.name;
  if (WaitForSaveWrites(in, operands)) return false;
  return RunLoad(request);
}

// The file of commands 221 and 222; false when the name is refused.
bool ChooseVariableFile(Game_EventInterpreter& in, SaveFileChoice& choice) {
  const int32_t code = in.Arg(2);
  if (IsNumericVariableId(code)) {
    choice.slot = in.GetVariable(code);
    return true;
  }
  return TakeFileName(in.GetString(code), choice);
}

int32_t CodeInSave(Game_EventInterpreter& in) {
  const bool codeFromOperand = in.currentCommand->args.size() > 4 && (in.Arg(4) & 1) != 0;
  return codeFromOperand ? in.GetVariable(in.Arg(3)) : in.Arg(3);
}

// The file and the code of 221 and 222, as the command is issued; false when the name is
// refused.
bool TakeVariableOperands(Game_EventInterpreter& in, SaveFileOperands& operands) {
  SaveFileChoice file;
  if (!ChooseVariableFile(in, file)) return false;
  operands.slot = file.slot;
  operands.name = std::move(file.name);
  operands.code = CodeInSave(in);
  return true;
}

void StoreReadValue(Game_EventInterpreter& in, const SaveFileOperands& operands) {
  const int32_t target = in.Arg(1);
  if (IsNumericVariableId(target)) {
    in.SetVariable(target, ReadSaveVariable(operands.slot, operands.code, operands.name));
  } else {
    in.SetString(target, ReadSaveString(operands.slot, operands.code, operands.name));
  }
}

// What a read that could not be made stores: the answers of a file that cannot be read.
void StoreFailedRead(Game_EventInterpreter& in) {
  const int32_t target = in.Arg(1);
  if (IsNumericVariableId(target)) {
    in.SetVariable(target, 0);
  } else {
    in.SetString(target, std::string());
  }
}

bool CommandReadSaveVariables(Game_EventInterpreter& in) {
  SaveFileOperands operands;
  switch (ContinueSaveFileWait(in, operands)) {
    case SaveFileWaitProgress::kWaiting: return false;
    case SaveFileWaitProgress::kGaveUp: StoreFailedRead(in); break;
    case SaveFileWaitProgress::kLanded: {
      const SaveLookAfterMark look(operands.mark);
      StoreReadValue(in, operands);
      break;
    }
    case SaveFileWaitProgress::kNone:
      if (!TakeVariableOperands(in, operands)) return true;
      // A file whose saves are still being written is read once the saves issued so far have
      // reached it (the read answers what they wrote): the command waits a frame at a time.
      // A negative slot names no file to read.
      if (operands.slot >= 0 && WaitForSaveWrites(in, operands)) return false;
      StoreReadValue(in, operands);
      break;
  }
  CommandsThisFrame += kCommandsPerVariableAccess;
  return true;
}

void WriteValue(const SaveFileOperands& operands, bool numeric) {
  if (numeric) {
    WriteSaveVariable(operands.slot, operands.code, operands.value, operands.name);
  } else {
    WriteSaveString(operands.slot, operands.code, operands.text, operands.name);
  }
}

bool CommandWriteSaveVariables(Game_EventInterpreter& in) {
  SaveFileOperands operands;
  const int32_t source = in.Arg(1);
  const bool numeric = IsNumericVariableId(source);
  switch (ContinueSaveFileWait(in, operands)) {
    case SaveFileWaitProgress::kWaiting: return false;
    case SaveFileWaitProgress::kGaveUp: break;
    case SaveFileWaitProgress::kLanded: {
      // A whole save of the file issued after this command replaces the whole file: done in
      // the order they were issued, this value would be written and then replaced, so the
      // file ends as that save leaves it, and the value is not written at all.
      if (SaveIssuedAfter(operands.mark)) break;
      // The saves the mark covers have landed: the write neither waits for those issued
      // after it nor is written before them.
      const SaveLookAfterMark look(operands.mark);
      WriteValue(operands, numeric);
      break;
    }
    case SaveFileWaitProgress::kNone:
      if (!TakeVariableOperands(in, operands)) return true;
      if (numeric) {
        operands.value = in.GetVariable(source);
      } else {
        operands.text = in.GetString(source);
      }
      if (WaitForSaveWrites(in, operands)) return false;  // as the read waits
      WriteValue(operands, numeric);
      break;
  }
  CommandsThisFrame += kCommandsPerVariableAccess;
  return true;
}

}  // namespace

void RegisterSaveCommands() {
  RegisterCommandHandler(220, CommandSaveLoad);
  RegisterCommandHandler(221, CommandReadSaveVariables);
  RegisterCommandHandler(222, CommandWriteSaveVariables);
}
