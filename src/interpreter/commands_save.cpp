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

bool CommandSaveLoad(Game_EventInterpreter& in) {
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
  // A load of a file still being written waits for the write to end, a frame at a time (a
  // load that is refused is refused at once).
  if (request.operation != kSaveOperation && !request.inParallelEvent && SaveFileBeingWritten(request.slot, request.name))
    return false;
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

bool CommandReadSaveVariables(Game_EventInterpreter& in) {
  SaveFileChoice file;
  if (!ChooseVariableFile(in, file)) return true;
  // A file still being written is read once the write has ended (the read answers whether
  // it was written): the command waits for it a frame at a time, as a wait does.
  if (SaveFileBeingWritten(file.slot, file.name)) return false;
  const int32_t code = CodeInSave(in);
  const int32_t target = in.Arg(1);
  if (IsNumericVariableId(target)) {
    in.SetVariable(target, ReadSaveVariable(file.slot, code, file.name));
  } else {
    in.SetString(target, ReadSaveString(file.slot, code, file.name));
  }
  CommandsThisFrame += kCommandsPerVariableAccess;
  return true;
}

bool CommandWriteSaveVariables(Game_EventInterpreter& in) {
  SaveFileChoice file;
  if (!ChooseVariableFile(in, file)) return true;
  if (SaveFileBeingWritten(file.slot, file.name)) return false;  // as the read waits
  const int32_t code = CodeInSave(in);
  const int32_t source = in.Arg(1);
  if (IsNumericVariableId(source)) {
    WriteSaveVariable(file.slot, code, in.GetVariable(source), file.name);
  } else {
    WriteSaveString(file.slot, code, in.GetString(source), file.name);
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
