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

// Whether the start goes on to open its window, on the video driver SDL's video runs on
// (`driver`, empty when the video did not start). There is no display to show it on when the
// video did not start (the driver SDL_VIDEODRIVER forces, such as "x11" or "wayland", reaches
// none), or when it fell back by itself to a driver that shows nothing and the run did not
// ask to be seen by nobody: false then, after the report that names DISPLAY, WAYLAND_DISPLAY
// and --hidden (stderr and the error log).
bool WindowCanBeSeen(const PlayerOptions& options, const char* videoDriver, const std::string& driver);

// Puts the modal screens that wait for a key in step with IsUnattendedRun (the error box
// reports to stderr and goes on).
void ApplyUnattendedRun(const PlayerOptions& options, const char* videoDriver);
