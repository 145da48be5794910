/*
 * Implements the map scene's seams. Each function first reports its name through Note, then
 * forwards to the window, player, sprite, picture, screen or sound object it names, or returns a
 * fixed value. The spy is held in one function-local static that SetSeamSpy replaces. So a test
 * that sets a spy sees every call in the order the frame makes them, and without a spy the calls
 * only forward.
 */
#include "map/map_scene_seams.h"

#include "display/display_state.h"
#include "display/game_screen_sound.h"
#include "display/function_keys.h"
#include "display/screen.h"
#include "interpreter/speedup.h"
#include "map/character_sprite.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_scene_pictures.h"
#include "map/map_transfer.h"
#include "map/music_restore.h"
#include "sound_input/sound_manager.h"
#include "text/choice_window.h"
#include "text/message_window.h"

// Every call is reported to the spy; those whose owners have not landed do nothing yet.

namespace {
// A function-local static is constructed on first call, so the spy exists whenever any seam runs,
// regardless of static initialization order.
SeamSpy& Spy() {
  static SeamSpy spy;
  return spy;
}
// The smoothing option of tiles and characters (system variable 122).
constexpr size_t kSmoothingSlot = 122;
// An empty std::function tests false, so nothing is reported until a spy is set.
void Note(const char* name) {
  if (Spy()) Spy()(name);
}
}  // namespace

// Passing an empty function turns reporting off again.
void SetSeamSpy(SeamSpy spy) { Spy() = std::move(spy); }

void CloseMessageWindow() {
  Note("CloseMessageWindow");
  LiveMessageWindow.Close();
}

void CloseChoiceWindow() {
  Note("CloseChoiceWindow");
  LiveChoiceWindow.Close();
}

void UpdateMessageWindow() {
  Note("UpdateMessageWindow");
  LiveMessageWindow.Update();
}

void UpdateChoiceWindow() {
  Note("UpdateChoiceWindow");
  LiveChoiceWindow.Update();
}

void DrawMessageWindow() {
  Note("DrawMessageWindow");
  LiveMessageWindow.Draw();
}

void DrawChoiceWindow() {
  Note("DrawChoiceWindow");
  LiveChoiceWindow.Draw();
}

void LoadMessageWindowSkin() {
  Note("LoadMessageWindowSkin");
  LiveMessageWindow.LoadSkin();
}

void LoadChoiceWindowImages() {
  Note("LoadChoiceWindowImages");
  LiveChoiceWindow.LoadImages();
}

void UpdatePlayerInput(int takeInput, int update) {
  Note("UpdatePlayerInput");
  GamePlayer.UpdateInput(takeInput, update);
}

void GatherParty() {
  Note("GatherParty");
  GamePlayer.GatherParty();
}

void MovePlayerTo(int x, int y) {
  Note("MovePlayerTo");
  // The third argument to MoveTo is always 1 here.
  GamePlayer.MoveTo(x, y, 1);
}

void CenterScreenOn(int x, int y) {
  Note("CenterScreenOn");
  CenterViewOn(x, y);
}

void ResetPlayerAnimation() {
  Note("ResetPlayerAnimation");
  // Puts the pattern back to the stop pattern, clears the timer and the pre-event direction, and
  // marks the sprite state with -1.
  GamePlayer.pattern = GamePlayer.stopPattern;
  GamePlayer.directionBeforeEvent = 0;
  GamePlayer.animTimer = 0;
  GamePlayer.spriteState = -1;
}

void RebuildCharacterSprites() {
  Note("RebuildCharacterSprites");
  MapSprites().ReloadAll(true);
}

void RecreateCharacterSprites() {
  Note("RecreateCharacterSprites");
  // Passes true only when no transfer is pending.
  MapSprites().Rebuild(!MapTransfer.pending);
}

void UpdateCharacterPictures(int set) {
  Note("UpdateCharacterPictures");
  // Once per drawn frame, before any character is drawn: the graphics changed during the
  // frame's update are seen by every sprite's load in this drawing.
  LatchCharacterGraphicsChanged();
  CharacterSpriteList& sprites = MapSprites();
  // Order is player, then party codes -11 to -15 (m = 0..4), then event codes by event index;
  // codes without a sprite are skipped.
  if (CharacterSprite* s = sprites.ForCode(kPlayerSpriteCode)) s->Update(set, -1, true);
  for (int m = 0; m < 5; ++m)
    if (CharacterSprite* s = sprites.ForCode(-11 - m)) s->Update(set, -1, true);
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (CharacterSprite* s = sprites.ForCode(static_cast<int>(i))) s->Update(set, -1, true);
}

void DrawCharacterSprite(int code) {
  Note("DrawCharacterSprite");
  // Event codes (0 and up) are passed through; the player's and party codes become -1.
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Bind(code >= 0 ? code : -1);
}

void DrawCharacterShadow(int code) {
  Note("DrawCharacterShadow");
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Draw(code >= 0 ? code : -1);
}

void FlagEventGraphicsChanged() {
  Note("FlagEventGraphicsChanged");
  // Only events with a graphic number of 0 or more get flagged, but every event's sprite reloads
  // its graphic.
  for (Game_Event& e : GameMap.events)
    if (e.graphicNumber >= 0) e.FlagLayersChanged();
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (CharacterSprite* s = MapSprites().ForCode(static_cast<int>(i))) s->LoadGraphic(false);
  // Done for this request: the flag is raised again by the next graphic change.
  SceneRequests.reloadCharacterGraphics = 0;
}

void DrawPictureBand(int band) {
  Note("DrawPictureBand");
  DrawMapPictureBand(band);
}

void ClearPictureFrameLists() {
  Note("ClearPictureFrameLists");
  ClearMapPictureFrameLists();
}

void UpdatePictureBindings() {
  Note("UpdatePictureBindings");
  UpdateMapPictureBindings();
}

void SelectDrawTargetKeep(int stage) {
  Note("SelectDrawTargetKeep");
  // Only stage 0 acts; any other stage only reports.
  if (stage == 0) GameDisplay.SelectDrawTargetKeep();
}

void DrawScreenTransition() {
  Note("DrawScreenTransition");
  Screen.DrawTransition();
}

bool TransitionCoversMap() {
  Note("TransitionCoversMap");
  return Screen.CoversMap();
}

// No command switches the whole screen's drawing off: the freeze command keeps the map's
// image instead (MapDrawingFrozen), and everything else is still drawn over it.
bool ScreenUpdatesOff() {
  Note("ScreenUpdatesOff");
  return false;
}

int FrozenMapImage() {
  Note("FrozenMapImage");
  // An image number of 0 or below means none and answers -1.
  return Screen.FrozenScreenImage > 0 ? Screen.FrozenScreenImage : -1;
}

void ApplyScreenTone(int pass, int reset, int) {
  Note("ApplyScreenTone");
  // Only pass 1 selects the first mode, and any nonzero reset asks for a reset; the third argument
  // is ignored.
  LiveScreenSound.ApplyTone(pass == 1, reset != 0);
}

bool CaptureScreen(int kind) {
  Note("CaptureScreen");
  // True only when the capture answers exactly 1.
  return LiveScreenSound.CaptureScreen(kind) == 1;
}

void UpdateScreenEffects() {
  Note("UpdateScreenEffects");
  // Effects are updated before the transition, so the transition sees this frame's effects.
  LiveScreenSound.UpdateEffects();
  Screen.UpdateTransition();
}

void ClipMouse(int option) {
  Note("ClipMouse");
  Screen.ClipMouse(option);
}

void DrawScreenFlash() {
  Note("DrawScreenFlash");
  LiveScreenSound.DrawFlash();
}

void NegativeToneTint() {
  // Same call as a tone pass other than 1 without reset.
  Note("NegativeToneTint");
  LiveScreenSound.ApplyTone(false, false);
}

void HandleFunctionKeys(bool modal) {
  Note("HandleFunctionKeys");
  ApplyFunctionKeys(modal);
}

void ResetInfoOverlayCount() {
  Note("ResetInfoOverlayCount");
}

void DrawInfoOverlay() {
  Note("DrawInfoOverlay");
}

void PollDownload() {
  Note("PollDownload");
}

void DrawTextInputs() {
  Note("DrawTextInputs");
}

void ClearTextInputState() {
  Note("ClearTextInputState");
}

bool TileSmoothing() {
  Note("TileSmoothing");
  // Only the value 1 turns smoothing on; any other value, including 2, answers false.
  return LiveScreenSound.systemSlots.value[kSmoothingSlot] == 1;
}

int TileLayerMaskSetting() {
  Note("TileLayerMaskSetting");
  // The setting is returned raw; callers read 1 as on and 0 or -1 as off.
  return LiveScreenSound.MapEffectSetting;
}

void UpdateSpritePictures(int code, int set) {
  Note("UpdateSpritePictures");
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Update(set, -1, true);
}

void DrawCharacterWithFileOptions(int code) {
  Note("DrawCharacterWithFileOptions");
  CharacterSprite* s = MapSprites().ForCode(code);
  // Sprites without file options are not drawn here, and the bind is always made with -1.
  if (s && s->hasFileOptions) s->Bind(-1);
}

DrawRowInput CollectDrawRowCharacters() {
  Note("CollectDrawRowCharacters");
  return CollectSpriteCharacters();
}

void RestoreSavedMusic() {
  Note("RestoreSavedMusic");
  // Restores from the music the screen-sound record saved, through the live sound manager.
  RestoreMusic(LiveScreenSound.savedMusic, LiveSoundManager);
}

void ReloadCommonEventsForReload() {
  Note("ReloadCommonEventsForReload");
  ReloadCommonEvents();
}

void FinishReloadPresent() { Note("FinishReloadPresent"); }
