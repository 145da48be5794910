// The screen's share of each frame, drawn with the kit: the tone and the flash
// (display/screen_tone.h), the map effects' timers (display/map_effects.h) and the two
// screen captures (display/screen_captures.h).
#pragma once

#include "display/map_effects.h"
#include "display/screen_captures.h"
#include "display/screen_tone.h"

// Advances the tone change by FrameStep, lowers the flash, runs the effect timers and
// clears the captured-this-frame flags.
void UpdateScreenSoundEffects(ScreenTone& tone, MapEffects& effects, ScreenCaptures& captures);
// The tone's drawing: reset sets the tint back to white; additive draws the lightening
// rectangle (the blend is left additive); otherwise sets the darkening tint before the
// map is drawn and stores it in tintOut when given.
void ApplyScreenSoundTone(const ScreenTone& r, bool additive, bool reset, int* tintOut = nullptr);
// The flash's rectangle over the screen, while a flash runs.
void DrawScreenSoundFlash(const ScreenTone& r);
// Kind 1 the map capture, 2 the screen capture: 1 when one was taken now. Kind 99
// makes both images again from their soft images (after the kit lost its images).
int CaptureScreenSoundImage(ScreenCaptures& captures, int kind);
