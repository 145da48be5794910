// The message and choice windows' texts at a point of the game screen, for the text copy
// of F2 (scene/clipboard_copy.h). RegisterTextHooks registers it.
#pragma once

#include "scene/clipboard_copy.h"

WindowTextsAt ShownWindowTextsAt(int x, int y);
