// Calls from the screen commands into subsystems being built beside them. Each answers
// the neutral value until its owner replaces it.
#pragma once

// True while a message or choice window is shown (the windows fill it).
bool ScreenSeamMessageWindowOpen();
