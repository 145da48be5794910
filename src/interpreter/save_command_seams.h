// Calls of the save and load command into subsystems that are still being built.
#pragma once

// Closes the message window and the choice window before a load.
void CloseWindowsBeforeLoad();
