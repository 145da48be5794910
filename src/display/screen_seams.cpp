#include "display/screen_seams.h"

#include "text/message_window.h"

bool ScreenSeamMessageWindowOpen() { return LiveMessageWindow.Showing != 0; }
void ReloadCharacterSpriteNow(Game_Character&) {}
