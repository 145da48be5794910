// The operations of the sprites, the screen's tone and the tile settings that the map's
// drawing calls, one place for them so that tests can follow a frame's order through
// SeamSpy. The map scene's own seams (scene/map_scene_seams.h) report to the same spy.
#pragma once

#include <functional>

#include "map/draw_rows.h"

// Every seam call is reported here by name when a spy is set (tests of the frame order).
using SeamSpy = std::function<void(const char* name)>;
void SetSeamSpy(SeamSpy spy);
// Reports a seam call to the spy, if one is set.
void NoteSeam(const char* name);

// ---- Character sprites and draw rows.
void RebuildCharacterSprites();           // every sprite's graphic reloaded
void RecreateCharacterSprites();          // MapView::Rebuild's sprite part
void UpdateCharacterPictures(int set);    // CharacterSprite::Update (set, -1, true) of every sprite
void DrawCharacterSprite(int spriteCode); // CharacterSprite::Bind for the sprite
void DrawCharacterShadow(int spriteCode); // CharacterSprite::Draw for the sprite
void FlagEventGraphicsChanged();          // Game_Character::FlagLayersChanged of the events
void UpdateSpritePictures(int spriteCode, int set);  // CharacterSprite::Update (set, -1, true)
void DrawCharacterWithFileOptions(int spriteCode);   // Bind (-1) when hasFileOptions is set
// The characters of this frame with their feet rows and flags.
DrawRowInput CollectDrawRowCharacters();

// ---- The screen's tone and the tile settings.
void ApplyScreenTone(int pass, int a, int b);  // ApplyScreenSoundTone
void NegativeToneTint();                  // the tint the screen tone's negative offsets give
bool TileSmoothing();                     // the smoothing option (system variable 122) is 1
int TileLayerMaskSetting();               // the effect command's tile-layer mask: 1 on, 0 or -1 off
