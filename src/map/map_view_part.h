// A map's view part: the map id, its size, the view position and the loop flags (MapViewRecord,
// gamedata/map_view.h), named as the map's own fields. The live map keeps them in
// LiveMapView's record, which the floors below the map read; every other map (a save
// snapshot's, a test's) keeps its own. Copying a map copies the values and never the
// place they are kept in.
#pragma once

#include <cstdint>

#include "gamedata/map_view.h"

class MapViewPart {
  MapViewRecord own_;
  MapViewRecord* view_;

 public:
  int32_t& mapId;
  int32_t& mapWidth;
  int32_t& mapHeight;
  int32_t& displayX;
  int32_t& displayY;
  bool& loopHorizontal;
  bool& loopVertical;

  MapViewPart() : MapViewPart(own_) {}
  explicit MapViewPart(MapViewRecord& keptIn)
      : view_(&keptIn), mapId(keptIn.mapId), mapWidth(keptIn.mapWidth), mapHeight(keptIn.mapHeight),
        displayX(keptIn.displayX), displayY(keptIn.displayY),
        loopHorizontal(keptIn.loopHorizontal), loopVertical(keptIn.loopVertical) {}
  MapViewPart(const MapViewPart& other) : MapViewPart() { *view_ = *other.view_; }
  MapViewPart& operator=(const MapViewPart& other) {
    *view_ = *other.view_;
    return *this;
  }
};
