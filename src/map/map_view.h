// The map's own view: the tile map, the panorama and fog layers and the characters' draw
// rows, with the drawing of the characters between the tile rows. The map scene (scene/)
// composes these with the pictures, windows and screen effects into a frame.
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
  // The map scene built its layers (Rebuild) since the last reset: from then on writing a
  // layer's number (system variables 61 and 66) reloads its image at once.
  bool layersBuilt = false;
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

void UpdateBackgroundLayers();
// The image of the fog or the panorama by its number again, once the map scene has built
// its layers; nothing before.
void ReloadFogLayer();
void ReloadPanoramaLayer();
// The frame stops where it stands when a command loaded a save, a reset or reload waits
// or the game ends: nothing else is updated or drawn.
bool MapFrameEndedEarly();
// The characters and the group-1 chips between them, in the order of the draw rows.
void DrawCharacterRows(MapView& view);
