// The map scene's frame: the map view (tile layers, panorama, fog, the character draw
// order), the per-frame update in the game data's order, the drawing bands, the map
// transfer and the reload after a reset or a loaded save.
#pragma once

#include <memory>

#include "map/background.h"
#include "map/draw_rows.h"
#include "map/map_change_flags.h"
#include "map/tilemap.h"

struct MapView {
  std::unique_ptr<Tilemap> tilemap;
  BackgroundLayer panorama{false};
  BackgroundLayer fog{true};
  CharacterDrawRows drawRows;
  // Re-creates the sprites, the tile map with its images, and resets the panorama and
  // fog; the fog's parallax divisor becomes 0 unless kept (the reload after a load keeps
  // what the save holds).
  void Rebuild(bool keepFogParallax = false);
};
// The one map view; created on first use.
MapView& MapSceneView();

// The view position in pixels the background layers read (set every update).
extern int SceneViewX;
extern int SceneViewY;

void UpdateMapScene();
void DrawMapScene();
void TransferMap();
void UpdateBackgroundLayers();
void ReloadSceneGraphics();
// The game's frame counter: one per map-scene frame, wrapping to 0 at 10000000.
int GameFrameCounter();
