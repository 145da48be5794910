// Calls from the screen commands into subsystems being built beside them. Each answers
// the neutral value until its owner replaces it.
#pragma once

struct Game_Character;

// True while a message or choice window is shown (the windows fill it).
bool ScreenSeamMessageWindowOpen();
// The character's sprite reloads its graphic at once (CharacterSprite::LoadGraphic (0)),
// when it has one.
void ReloadCharacterSpriteNow(Game_Character& c);
