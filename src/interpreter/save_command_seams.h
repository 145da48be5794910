// Calls of the save and load command into subsystems that are still being built.
#pragma once

struct Game_EventInterpreter;

// Closes the message window and the choice window before a load.
void CloseWindowsBeforeLoad();
// Starts the screen transition the transition command starts, after a load (the screen
// fills it).
void StartTransitionAfterLoad(Game_EventInterpreter& in);
