// A small map built in memory: every cell empty, one attribute per chip number.
#pragma once

#include "gamedata/basic_settings.h"
#include "map/game_map.h"
#include "support/game_state_fixture.h"

constexpr int kBaseChip = 32;  // the chip number of base chip 0 (cell value 0)

class MapTest : public GameStateTest {
 protected:
  // A w x h map with the given layers in use, all cells empty; chips 0..63 without flags.
  void MakeMap(int w, int h, int layers = 1) {
    if (GameBasicSettings.TileLayerLimit) *GameBasicSettings.TileLayerLimit = 3;
    if (GameBasicSettings.StepMode) *GameBasicSettings.StepMode = 0;
    GameMap.mapId = 1;
    GameMap.mapWidth = w;
    GameMap.mapHeight = h;
    GameMap.mapData.layerCount = layers;
    GameMap.mapData.layers.assign(static_cast<size_t>(layers),
                                  IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h), kEmptyCell)));
    GameMap.chipAttributes.assign(64, 0);
    GameMap.chipTags.assign(64, 0);
  }
  // Puts base chip `chip` - 32 on tile (tx, ty) of a layer.
  void SetTile(int tx, int ty, int chip, int layer = 0) {
    GameMap.mapData.layers[static_cast<size_t>(layer)][static_cast<size_t>(tx)][static_cast<size_t>(ty)] =
        chip - kBaseChip;
  }
};
