// The operations of other subsystems that the map scene's frame calls, one place for them
// all so that tests can follow the frame's order through SeamSpy (map/map_draw_seams.h,
// which also holds the seams of the map's own drawing). The comment beside each names the
// owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "map/map_draw_seams.h"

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
bool CaptureScreen(int when);             // CaptureScreenSoundImage
void UpdateScreenEffects();               // UpdateScreenSoundEffects
void ClipMouse(int mode);                 // Screen::ClipMouse
void DrawScreenFlash();

// ---- The reload after a reset or a loaded save (the screen-and-sound record holds the
// saved music; the saves subsystem the layers flag and the function keys' present).
// The music restore writes only entries the system database has: a BGM or BGS channel whose
// spare entry lies past the database's rows is played by name without a new entry.
void RestoreSavedMusic();
void ReloadCommonEventsForReload();
void FinishReloadPresent();

// ---- Function keys, overlay and services (their own subsystems).
void HandleFunctionKeys(bool modal);       // ApplyFunctionKeys (function_keys.h)
void ResetInfoOverlayCount();
void DrawInfoOverlay();
void PollDownload();
void DrawTextInputs();
void ClearTextInputState();
