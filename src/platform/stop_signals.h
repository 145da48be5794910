// SIGTERM and SIGINT as a request to close the window: the game then ends in order (the
// settings written, a save in progress finished whole) instead of being cut off.
#pragma once

// Replaces the handlers of both signals (those of the window library included). Once a
// signal came, the window counts as closing (DxPumpMessages, DxIsWindowClosing).
void InstallStopSignals();
bool StopSignalled();
