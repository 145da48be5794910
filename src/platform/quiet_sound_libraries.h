// The sound libraries write their own complaints to stderr when no sound card answers (the
// ALSA library several lines, OpenAL Soft one more). The player says it once in its own
// words instead, so these are turned off before the device is opened.
#pragma once

// Idempotent. A log level the user set for OpenAL Soft is kept.
void QuietSoundLibraries();
