// The input commands: key input (123, with its wait), simulated input (125) and the input
// switches (126). The values come from the input subsystem (sound_input/key_input.h,
// forced_input.h); these handlers decode the arguments and store the answers.
#include "gamedata/frame_state.h"
#include "gamedata/records.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "sound_input/forced_input.h"
#include "sound_input/key_input.h"
#include "sound_input/text_input_seams.h"

namespace {

int32_t ArgOf(const EventCommand& c, size_t i) { return i < c.args.size() ? c.args[i] : 0; }

// Without flag 0x80 no wait starts: the key is read once in this frame through UpdateKeyInputWait,
// which, with waitInput false, reads the command on the current line.
bool CommandKeyInput(Game_EventInterpreter& in) {
  const int32_t flags = in.Arg(2);
  in.keyInputState3 = 0;
  // The key code comes from the variable named by argument 3 only when flag 0x1000 is set and the
  // command has at least four arguments; otherwise it is 0.
  if ((flags & 0x1000) != 0 && in.currentCommand->args.size() >= 4) in.keyInputState3 = in.GetVariable(in.Arg(3));
  in.keyInputStep = 0;
  if ((flags & 0x80) != 0) {
    in.waitInput = true;
    // The two remembered states go in and are written back, so the next UpdateKeyInputWait sees
    // what StartKeyInputWait left.
    KeyInputMemory memory{in.keyInputState1, in.keyInputState2};
    StartKeyInputWait(flags, memory);
    in.keyInputState1 = memory.keyboardLast;
    in.keyInputState2 = memory.padLast;
    return true;
  }
  UpdateKeyInputWait(in);
  return true;
}

// The top four bits, shifted unsigned so that a negative word gives 8 to 15: 0x20000000 gives mode
// 2.
int Mode(int32_t word) { return static_cast<int>(static_cast<uint32_t>(word) >> 28); }

bool CommandSimulateInput(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  int32_t first = 0, second = 0;
  // Operands are read only where the mode uses them.
  if (Mode(word) == 1 || (Mode(word) == 2 && (word & 0x18) != 0)) first = in.GetVariable(in.Arg(2));
  // Bit 0x8 reads both operands; bit 0x10 alone reads only the first.
  if (Mode(word) == 2 && (word & 0x8) != 0) second = in.GetVariable(in.Arg(3));
  ForceInput(word, first, second);
  return true;
}

bool CommandInputEnable(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int32_t raw = in.Arg(2);
  int32_t keyCode = 0;
  // Only mode 1 with the low four bits clear reads a key code, and a raw -1 leaves it 0.
  if (Mode(word) == 1 && (word & 15) == 0 && raw != -1) keyCode = in.GetVariable(raw);
  SwitchInput(word, raw, keyCode);
  return true;
}

}  // namespace

void UpdateKeyInputWait(Game_EventInterpreter& in) {
  // While waiting, the run loop has stepped past the command.
  const EventCommand* c = in.CommandAt(in.waitInput ? in.line - 1 : in.line);
  // A line with no command ends the wait and stores nothing.
  if (!c) {
    in.waitInput = false;
    return;
  }
  KeyInputRequest request;
  request.flags = ArgOf(*c, 2);
  request.keyCode = in.keyInputState3;
  request.waiting = in.waitInput;
  // A frame with a load or a text input result of 1 is blocked, and the wait count starts again
  // from 0.
  request.blocked = LoadedThisFrame || TextInputResult() == 1;
  // Flag bits 8 to 11 equal to 6, as in 0x600, also read a touch number from argument 3's
  // variable.
  if (((request.flags >> 8) & 0xF) == 6) request.touchNumber = in.GetVariable(ArgOf(*c, 3));
  if (request.blocked) in.inputWaitCount = 0;
  KeyInputMemory memory{in.keyInputState1, in.keyInputState2};
  const KeyInputOutcome out = UpdateInputWait(request, memory);
  in.keyInputState1 = memory.keyboardLast;
  in.keyInputState2 = memory.padLast;
  if (out.store) in.SetVariable(ArgOf(*c, 1), out.value);
  if (out.waitEnds) in.waitInput = false;
}

void RegisterInputCommands() {
  RegisterCommandHandler(123, CommandKeyInput);
  RegisterCommandHandler(125, CommandSimulateInput);
  RegisterCommandHandler(126, CommandInputEnable);
}
