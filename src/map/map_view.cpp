/*
 * Holds the single map view (tile map, panorama and fog layers, character draw rows) and draws the
 * characters interleaved with the tile rows. Rebuild recreates these parts and sets layersBuilt,
 * and from then on fog and panorama reloads take effect. A registered game-state reset drops the
 * tile map, resets both layers, clears layersBuilt and puts the scene view position back to 0.
 * DrawCharacterRows checks MapFrameEndedEarly before each entry it draws.
 */
#include "map/map_view.h"

#include <algorithm>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_sound.h"
#include "map/game_map.h"
#include "map/map_draw_seams.h"
#include "map/map_units.h"

int SceneViewX = 0;
int SceneViewY = 0;

namespace {

bool IsSpriteCode(int32_t e) { return e >= -18 && e != kOrderEnd; }


}  // namespace

bool MapFrameEndedEarly() { return LoadedThisFrame || SceneRequests.reloadPending || SceneInEffect() == -1; }

// The characters and the group-1 chips between them, in the order of the draw rows.
void DrawCharacterRows(MapView& view) {
  CharacterDrawRows& rows = view.drawRows;
  Tilemap& tm = *view.tilemap;
  // Both are at least 1, so the modulo below never divides by zero. HC is the map height in
  // pixels.
  const int C = std::max(1, ChipSize), HC = std::max(1, GameMap.GetHeight()) * C;
  rows.Build(CollectDrawRowCharacters(), C, ViewHeight, GameMap.GetHeight(), GameMap.loopVertical);
  ApplyScreenTone(0, 0, 0);
  auto drawSet = [](const RowLists& set, bool tintBetween) {
    for (const auto& [key, codes] : set)
      for (int code : codes) {
        UpdateSpritePictures(code, 0);
        if (!tintBetween) NegativeToneTint();
        DrawCharacterWithFileOptions(code);
        UpdateSpritePictures(code, 1);
        if (tintBetween) NegativeToneTint();
      }
  };
  drawSet(rows.leadingSet, true);
  // This is the top of the view in pixels, wrapped into [0, HC): displayY −40 with HC 640 gives
  // −10 and then 630.
  int top = (GameMap.displayY / 4) % HC;
  if (top < 0) top += HC;
  // The whole order is collected before drawing, behind a leading −20 that is no sprite code, so
  // each row marker can look at the codes on both sides of it.
  std::vector<int32_t> order{-20};
  for (int32_t e = rows.Clear(top);; e = rows.Clear(top)) {
    order.push_back(e);
    if (e == kOrderEnd) break;
  }
  for (size_t i = 1; i < order.size(); ++i) {
    // Checked before every entry: once the frame has ended, nothing more is drawn.
    if (MapFrameEndedEarly()) return;
    const int32_t e = order[i];
    if (e == kOrderEnd) break;
    if (IsSpriteCode(e)) {
      NegativeToneTint();
      DrawCharacterSprite(e);
      continue;
    }
    // A row marker: the set-1 pictures of the codes before it, the tile row, then the
    // shadows and set-0 pictures of the codes after it.
    for (size_t j = i; j-- > 1 && IsSpriteCode(order[j]);) UpdateSpritePictures(order[j], 1);
    // The row-end marker draws no tiles but still handles the pictures and shadows around it.
    if (e != kRowEnd) {
      NegativeToneTint();
      tm.DrawLayers(1, -1000 - e);
    }
    for (size_t j = i + 1; j < order.size() && IsSpriteCode(order[j]); ++j) {
      DrawCharacterShadow(order[j]);
      UpdateSpritePictures(order[j], 0);
    }
  }
  drawSet(rows.trailingSet, false);
}


MapView& MapSceneView() {
  static MapView view;
  return view;
}

void MapView::Rebuild(bool keepFogParallax) {
  RecreateCharacterSprites();
  tilemap = std::make_unique<Tilemap>();
  drawRows = CharacterDrawRows(ChipSize);
  panorama.Reset();
  fog.Reset();
  if (!keepFogParallax) GameMap.motion.FogFollow = 0;
  layersBuilt = true;
}

void ReloadFogLayer() {
  MapView& view = MapSceneView();
  if (view.layersBuilt) view.fog.Reload();
}

void ReloadPanoramaLayer() {
  MapView& view = MapSceneView();
  if (view.layersBuilt) view.panorama.Reload();
}

void UpdateBackgroundLayers() {
  MapView& view = MapSceneView();
  view.panorama.Update();
  view.fog.Update();
}


namespace {
const GameStateRegistrar kMapViewReset{"map view", [] {
  SceneViewX = SceneViewY = 0;
  // The view's cache entries go with the image cache.
  MapView& view = MapSceneView();
  view.tilemap.reset();
  view.panorama.Reset();
  view.fog.Reset();
  view.layersBuilt = false;
}};
}  // namespace
