#include "map/map_scene_seams.h"

#include "display/game_screen_sound.h"
#include "map/music_restore.h"
#include "sound_input/sound_manager.h"

// Until their owners land, most of these do nothing; every call is reported to the spy.

namespace {
SeamSpy& Spy() {
  static SeamSpy spy;
  return spy;
}
void Note(const char* name) {
  if (Spy()) Spy()(name);
}
}  // namespace

void SetSeamSpy(SeamSpy spy) { Spy() = std::move(spy); }

void CloseMessageWindow() {
  Note("CloseMessageWindow");
}

void CloseChoiceWindow() {
  Note("CloseChoiceWindow");
}

void UpdateMessageWindow() {
  Note("UpdateMessageWindow");
}

void UpdateChoiceWindow() {
  Note("UpdateChoiceWindow");
}

void DrawMessageWindow() {
  Note("DrawMessageWindow");
}

void DrawChoiceWindow() {
  Note("DrawChoiceWindow");
}

void LoadMessageWindowSkin() {
  Note("LoadMessageWindowSkin");
}

void LoadChoiceWindowImages() {
  Note("LoadChoiceWindowImages");
}

void UpdatePlayerInput(int, int) {
  Note("UpdatePlayerInput");
}

void GatherParty() {
  Note("GatherParty");
}

void MovePlayerTo(int, int) {
  Note("MovePlayerTo");
}

void CenterScreenOn(int, int) {
  Note("CenterScreenOn");
}

void ResetPlayerAnimation() {
  Note("ResetPlayerAnimation");
}

void RebuildCharacterSprites() {
  Note("RebuildCharacterSprites");
}

void RecreateCharacterSprites() {
  Note("RecreateCharacterSprites");
}

void UpdateCharacterPictures(int) {
  Note("UpdateCharacterPictures");
}

void DrawCharacterSprite(int) {
  Note("DrawCharacterSprite");
}

void DrawCharacterShadow(int) {
  Note("DrawCharacterShadow");
}

void FlagEventGraphicsChanged() {
  Note("FlagEventGraphicsChanged");
}

void DrawPictureBand(int) {
  Note("DrawPictureBand");
}

void ClearPictureFrameLists() {
  Note("ClearPictureFrameLists");
}

void UpdatePictureBindings() {
  Note("UpdatePictureBindings");
}

void SelectDrawTargetKeep(int) {
  Note("SelectDrawTargetKeep");
}

void DrawScreenTransition() {
  Note("DrawScreenTransition");
}

bool TransitionCoversMap() {
  Note("TransitionCoversMap");
  return false;
}

bool ScreenUpdatesOff() {
  Note("ScreenUpdatesOff");
  return false;
}

int FrozenMapImage() {
  Note("FrozenMapImage");
  return -1;
}

void ApplyScreenTone(int, int, int) {
  Note("ApplyScreenTone");
}

bool CaptureScreen(int) {
  Note("CaptureScreen");
  return false;
}

void UpdateScreenEffects() {
  Note("UpdateScreenEffects");
}

void ClipMouse(int) {
  Note("ClipMouse");
}

void DrawScreenFlash() {
  Note("DrawScreenFlash");
}

void NegativeToneTint() {
  Note("NegativeToneTint");
}

void HandleFunctionKeys(bool) {
  Note("HandleFunctionKeys");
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
  return false;
}

int TileLayerMaskSetting() {
  Note("TileLayerMaskSetting");
  return -1;
}

void UpdateSpritePictures(int, int) { Note("UpdateSpritePictures"); }

void DrawCharacterWithFileOptions(int) { Note("DrawCharacterWithFileOptions"); }

DrawRowInput CollectDrawRowCharacters() {
  Note("CollectDrawRowCharacters");
  return {};
}

void RestoreSavedMusic() {
  Note("RestoreSavedMusic");
  RestoreMusic(LiveScreenSound.savedMusic, LiveSoundManager);
}

void ReloadCommonEventsForReload() { Note("ReloadCommonEventsForReload"); }

void FinishReloadPresent() { Note("FinishReloadPresent"); }
