// Whether a run of the player has nobody at the keys: such a run must never wait for a key.
#pragma once

#include <string>

#include "app/startup.h"

// True when the command line asks for a frame limit, a screenshot, a sound capture, a key
// script or a hidden window, or when the video driver (SDL_VIDEODRIVER's value, null when
// unset; one driver or a comma-separated list) names a driver that shows no window
// ("offscreen", "dummy").
bool IsUnattendedRun(const PlayerOptions& options, const char* videoDriver);

// True when the run asked to be seen by nobody: a hidden window, or SDL_VIDEODRIVER naming
// a driver that shows no window. Any other start that gets no visible window fails.
bool HeadlessRunAsked(const PlayerOptions& options, const char* videoDriver);

// Puts the modal screens that wait for a key in step with IsUnattendedRun (the error box
// reports to stderr and goes on).
void ApplyUnattendedRun(const PlayerOptions& options, const char* videoDriver);
