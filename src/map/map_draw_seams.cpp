/*
 * Wraps each sprite, tone and tile-setting operation the map's drawing uses, and reports each call
 * by name before doing its work. That lets a test record a frame's call order. The spy is one
 * function-local std::function that SetSeamSpy replaces and NoteSeam calls. The scene's own seams
 * call it too, through NoteSeam.
 */
#include "map/map_draw_seams.h"

#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/screen_sound_effects.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/character_sprite.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_transfer.h"

// Every call is reported to the spy.

namespace {
// A function-local static exists on first use, so a seam called during static initialisation still
// finds it.
SeamSpy& Spy() {
  static SeamSpy spy;
  return spy;
}
// The smoothing option of tiles and characters (system variable 122).
constexpr size_t kSmoothingSlot = 122;
void Note(const char* name) { NoteSeam(name); }
}  // namespace

void NoteSeam(const char* name) {
  // An empty std::function tests false, so with no spy set the call is only a no-op.
  if (Spy()) Spy()(name);
}

void SetSeamSpy(SeamSpy spy) { Spy() = std::move(spy); }

void RebuildCharacterSprites() {
  Note("RebuildCharacterSprites");
  MapSprites().ReloadAll(true);
}

void RecreateCharacterSprites() {
  Note("RecreateCharacterSprites");
  // The argument is true only when no map transfer is pending.
  MapSprites().Rebuild(!MapTransfer.pending);
}

void UpdateCharacterPictures(int set) {
  Note("UpdateCharacterPictures");
  // Once per drawn frame, before any character is drawn: the graphics changed during the
  // frame's update are seen by every sprite's load in this drawing.
  LatchCharacterGraphicsChanged();
  CharacterSpriteList& sprites = MapSprites();
  // Sprites update in a fixed order: the player, the five party members under codes -11 to -15,
  // then each event by its index.
  if (CharacterSprite* s = sprites.ForCode(kPlayerSpriteCode)) s->Update(set, -1, true);
  for (int m = 0; m < 5; ++m)
    if (CharacterSprite* s = sprites.ForCode(-11 - m)) s->Update(set, -1, true);
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (CharacterSprite* s = sprites.ForCode(static_cast<int>(i))) s->Update(set, -1, true);
}

void DrawCharacterSprite(int code) {
  Note("DrawCharacterSprite");
  // Event sprites (code 0 and up) pass their own code, and every other sprite passes -1.
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Bind(code >= 0 ? code : -1);
}

void DrawCharacterShadow(int code) {
  Note("DrawCharacterShadow");
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Draw(code >= 0 ? code : -1);
}

void FlagEventGraphicsChanged() {
  Note("FlagEventGraphicsChanged");
  // Only events with a graphic number of 0 or more are flagged, yet every event's sprite reloads
  // its graphic.
  for (Game_Event& e : GameMap.events)
    if (e.graphicNumber >= 0) e.FlagLayersChanged();
  for (size_t i = 0; i < GameMap.events.size(); ++i)
    if (CharacterSprite* s = MapSprites().ForCode(static_cast<int>(i))) s->LoadGraphic(false);
  // Done for this request: the flag is raised again by the next graphic change.
  SceneRequests.reloadCharacterGraphics = 0;
}

void ApplyScreenTone(int pass, int reset, int) {
  Note("ApplyScreenTone");
  // Only pass 1 counts as the first pass, any nonzero reset asks for a reset, and the third
  // argument is ignored.
  ApplyScreenSoundTone(Screen.tone, pass == 1, reset != 0);
}

void NegativeToneTint() {
  Note("NegativeToneTint");
  // Same as a non-first pass without a reset.
  ApplyScreenSoundTone(Screen.tone, false, false);
}

bool TileSmoothing() {
  Note("TileSmoothing");
  return LiveSystemSlots.value[kSmoothingSlot] == 1;
}

int TileLayerMaskSetting() {
  Note("TileLayerMaskSetting");
  return Screen.mapEffects.MapEffectSetting;
}

void UpdateSpritePictures(int code, int set) {
  Note("UpdateSpritePictures");
  if (CharacterSprite* s = MapSprites().ForCode(code)) s->Update(set, -1, true);
}

void DrawCharacterWithFileOptions(int code) {
  Note("DrawCharacterWithFileOptions");
  CharacterSprite* s = MapSprites().ForCode(code);
  if (s && s->hasFileOptions) s->Bind(-1);
}

DrawRowInput CollectDrawRowCharacters() {
  Note("CollectDrawRowCharacters");
  return CollectSpriteCharacters();
}
