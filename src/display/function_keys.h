// The function keys that act on the running game: once per scene pass (the scene loop)
// and in the key waits of the modal screens. Each key acts when just pressed, in a fixed
// order, so several can act in one call.
//
// Built so far: the drawing quality (F5, when basic-settings byte 23 allows it) steps the
// quality mode 0 -> 1 -> 2 -> 0 and makes the text resources again (glyph cache cleared,
// icons read again), since the fonts' rendering follows the quality.
#pragma once

void ApplyFunctionKeys(bool modal);
