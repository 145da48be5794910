#include "display/screen_seams.h"

// The message windows: none shown.
bool ScreenSeamMessageWindowOpen() { return false; }
