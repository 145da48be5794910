#include "interpreter/save_command_seams.h"

// The windows subsystem replaces this: no window is open yet to close.
void CloseWindowsBeforeLoad() {}

// The screen subsystem replaces this with the transition command's start.
void StartTransitionAfterLoad(Game_EventInterpreter&) {}
