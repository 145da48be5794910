#include "scene/map_scene_seams.h"

#include "display/display_state.h"
#include "display/present.h"
#include "display/screen.h"
#include "display/screen_sound_effects.h"
#include "gamedata/screen_sound.h"
#include "interpreter/download_service.h"
#include "interpreter/event_runner.h"
#include "interpreter/parallel_common_event.h"
#include "interpreter/speedup.h"
#include "interpreter/text_input_draw.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/music_restore.h"
#include "picture/picture_list.h"
#include "scene/function_keys.h"
#include "scene/info_overlay.h"
#include "scene/map_scene_pictures.h"
#include "scene/reset_reload.h"
#include "sound_input/download_state.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "sound_input/text_input_seams.h"
#include "text/choice_window.h"
#include "text/message_window.h"

// Every call is reported to the spy (map/map_draw_seams.h).

namespace {
void Note(const char* name) { NoteSeam(name); }
}  // namespace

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
  LiveMessageWindow.Update(GetPictureFileName);
}

void UpdateChoiceWindow() {
  Note("UpdateChoiceWindow");
  LiveChoiceWindow.Update(GetPictureFileName);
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
  GamePlayer.MoveTo(x, y, 1);
}

void CenterScreenOn(int x, int y) {
  Note("CenterScreenOn");
  CenterViewOn(x, y);
}

void ResetPlayerAnimation() {
  Note("ResetPlayerAnimation");
  GamePlayer.pattern = GamePlayer.stopPattern;
  GamePlayer.directionBeforeEvent = 0;
  GamePlayer.animTimer = 0;
  GamePlayer.spriteState = -1;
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
  return Screen.FrozenScreenImage > 0 ? Screen.FrozenScreenImage : -1;
}

bool CaptureScreen(int kind) {
  Note("CaptureScreen");
  // The frame's map capture is taken only when a picture has asked for it. A capture that
  // nothing asked for is never shown: a picture of the map capture asks when it is shown
  // (and captures at once when none exists), and takes the capture of its own frame. So the
  // first frame does not read the screen back just to have a capture ready.
  if (kind == 1 && Screen.captures.MapCaptureRequested == 0) return false;
  return CaptureScreenSoundImage(Screen.captures, kind) == 1;
}

void UpdateScreenEffects() {
  Note("UpdateScreenEffects");
  UpdateScreenSoundEffects(Screen.tone, Screen.mapEffects, Screen.captures);
  Screen.UpdateTransition();
}

void ClipMouse(int option) {
  Note("ClipMouse");
  Screen.ClipMouse(option);
}

void DrawScreenFlash() {
  Note("DrawScreenFlash");
  DrawScreenSoundFlash(Screen.tone);
}

void HandleFunctionKeys(bool modal) {
  Note("HandleFunctionKeys");
  ApplyFunctionKeys(modal);
}

void ResetInfoOverlayCount() {
  Note("ResetInfoOverlayCount");
  info_overlay::ResetCount();
}

void DrawInfoOverlay() {
  Note("DrawInfoOverlay");
  info_overlay::Draw();
}

void PollDownload() {
  Note("PollDownload");
  PollDownload(Download);
}

void DrawTextInputs() {
  Note("DrawTextInputs");
  // The root, the first parallel interpreter of each map event, the parallel common events.
  DrawTextInput(RootInterpreter());
  const EventRunner& runner = LiveEventRunner();
  for (const Game_Event& e : GameMap.events) {
    const auto found = runner.eventInterpreters.find(e.id);
    if (found != runner.eventInterpreters.end() && !found->second.empty()) DrawTextInput(found->second.front());
  }
  for (const ParallelCommonEvent& p : runner.parallelCommonEvents)
    if (p.interpreter) DrawTextInput(*p.interpreter);
}

void ClearTextInputState() {
  Note("ClearTextInputState");
  TextInputActive = 0;
  SetTextInputResult(-1);
}

void RestoreSavedMusic() {
  Note("RestoreSavedMusic");
  RestoreMusic(LiveSoundManager.music.savedMusic, LiveSoundManager);
}

void ReloadCommonEventsForReload() {
  Note("ReloadCommonEventsForReload");
  ReloadCommonEvents();
}

// After the test-play reload: the screen is cleared and shown once, so that the reload's
// notice does not stay under the next frame.
void FinishReloadPresent() {
  Note("FinishReloadPresent");
  if (!TakeAfterReloadPresent()) return;
  DxClearDrawScreen();
  PresentFrame();
}
