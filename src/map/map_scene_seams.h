// The operations of other subsystems that the map scene calls, one place for them all so
// that tests can follow the frame's order through SeamSpy. Those whose owners have landed
// (the windows, the screen's tone, flash, transition and captures, the music restore, the
// player's placement, input, party and view, the characters' draw rows and cells) call
// them; the others do nothing (or answer the neutral value) until their owner's code fills
// them; the comment beside each names the owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "map/draw_rows.h"

// Every seam call is reported here by name when a spy is set (tests of the frame order).
using SeamSpy = std::function<void(const char* name)>;
void SetSeamSpy(SeamSpy spy);

// ---- Message and choice windows (the windows subsystem).
void CloseMessageWindow();
void CloseChoiceWindow();
void UpdateMessageWindow();
void UpdateChoiceWindow();
void DrawMessageWindow();
void DrawChoiceWindow();
void LoadMessageWindowSkin();
void LoadChoiceWindowImages();

// ---- The player and the party (the map-events subsystem).
void UpdatePlayerInput(int move, int input);
void GatherParty();
void MovePlayerTo(int x, int y);          // Game_Character::MoveTo (x, y, 1)
void CenterScreenOn(int x, int y);
void ResetPlayerAnimation();              // pattern, directionBeforeEvent, animTimer, spriteState

// ---- Character sprites and draw rows (the map-events subsystem).
void RebuildCharacterSprites();           // every sprite's graphic reloaded
void RecreateCharacterSprites();          // MapView::Rebuild's sprite part
void UpdateCharacterPictures(int set);    // CharacterSprite::Update (set, -1, true) of every sprite
void DrawCharacterSprite(int spriteCode); // CharacterSprite::Bind for the sprite
void DrawCharacterShadow(int spriteCode); // CharacterSprite::Draw for the sprite
void FlagEventGraphicsChanged();          // Game_Character::FlagLayersChanged of the events
void UpdateSpritePictures(int spriteCode, int set);  // CharacterSprite::Update (set, -1, true)
void DrawCharacterWithFileOptions(int spriteCode);   // Bind (-1) when hasFileOptions is set
// The characters of this frame with their feet rows and flags (none until the sprites land).
DrawRowInput CollectDrawRowCharacters();

// ---- Pictures (map_scene_pictures.h).
void DrawPictureBand(int band);           // 0 .. 6
void ClearPictureFrameLists();
void UpdatePictureBindings();

// ---- Screen state (the screen subsystem).
void SelectDrawTargetKeep(int stage);     // Display::SelectDrawTargetKeep
void DrawScreenTransition();              // Screen::DrawTransition
bool TransitionCoversMap();
bool ScreenUpdatesOff();
int FrozenMapImage();
void ApplyScreenTone(int pass, int a, int b);  // Game_ScreenSound::ApplyTone
bool CaptureScreen(int when);             // Game_ScreenSound::CaptureScreen
void UpdateScreenEffects();               // Game_ScreenSound::UpdateEffects
void ClipMouse(int mode);                 // Screen::ClipMouse
void DrawScreenFlash();
void NegativeToneTint();                  // the tint the screen tone's negative offsets give
bool TileSmoothing();                     // the smoothing option (system variable 122) is 1
int TileLayerMaskSetting();               // the effect command's tile-layer mask: 1 on, 0 or -1 off

// ---- The reload after a reset or a loaded save (the screen-and-sound record holds the
// saved music; the saves subsystem the layers flag and the function keys' present).
// The music restore writes only entries the system database has: a BGS channel whose
// number lies past the spare entries is played by name without a new entry.
void RestoreSavedMusic();
void ReloadCommonEventsForReload();
void FinishReloadPresent();

// ---- Function keys, overlay and services (their own subsystems).
void HandleFunctionKeys(bool modal);       // ApplyFunctionKeys (display/function_keys.h)
void ResetInfoOverlayCount();
void DrawInfoOverlay();
void PollDownload();
void DrawTextInputs();
void ClearTextInputState();
