// The map view: which map is shown, its size, where the view stands on it, whether it loops,
// and the units it is measured in. The map writes all of it (the live map's view part is
// LiveMapView's record, map/game_map.h); the pictures, the screen and the windows only read it.
#pragma once

#include <cstdint>

struct MapViewRecord {
  int32_t mapId = -1;    // -1: no map loaded
  int32_t mapWidth = 20;   // the map's size in tiles, as its map file or the save gives it
  int32_t mapHeight = 15;
  int32_t displayX = 0;  // top-left corner of the view, quarter pixels of the map
  int32_t displayY = 0;
  bool loopHorizontal = false;
  bool loopVertical = false;
};

// The live map's view (the view part of the map's GameMap).
extern const MapViewRecord& LiveMapView;
// The same record to write: the live map's alone, which keeps its view in it.
MapViewRecord& LiveMapViewOfTheMap();

// The units, set by the start-up step "map" (SetMapUnits, map/map_units.h).
extern int ChipSize;    // a map chip's width in pixels; a half tile is ChipSize / 2
extern int ViewWidth;   // the map view's size in map pixels
extern int ViewHeight;
