// The extended command (10001): program-level operations without a command of their own.
// Sub-command 14 starts the program again: the debug window closes, the main window's close
// is blocked from here on (the window is going away under the restart, and a close that
// reached the game now would end it twice), and the app's restart hook shuts the program
// down and starts it again. 19 does nothing.
#include "interpreter/commands_extended.h"

#include "display/display_state.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"

namespace {

ProgramRestartFn& RestartHook() {
  static ProgramRestartFn hook = nullptr;
  return hook;
}

constexpr int32_t kRestart = 14;

bool CommandExtended(Game_EventInterpreter& in) {
  switch (in.Arg(1)) {
    case kRestart:
      if (DebugWindowOpen) DebugWindow::Close();
      WindowCloseBlocked = 1;
      if (RestartHook()) RestartHook()();
      break;
    default: break;
  }
  return true;
}

}  // namespace

void SetProgramRestartHook(ProgramRestartFn fn) { RestartHook() = fn; }

void RegisterExtendedCommands() { RegisterCommandHandler(10001, CommandExtended); }
