/*
 * Reports whether the live message window shows, and reloads a character's sprite graphic if one
 * exists.
 */
#include "display/screen_seams.h"

#include "map/character_sprite.h"
#include "text/message_window.h"

bool ScreenSeamMessageWindowOpen() { return LiveMessageWindow.Showing != 0; }
void ReloadCharacterSpriteNow(Game_Character& c) {
  if (CharacterSprite* s = MapSprites().ForCharacter(c)) s->LoadGraphic(false);
}
