/*
 * Holds the single view record, read through a const alias and written through
 * LiveMapViewOfTheMap.
 */
#include "gamedata/map_view.h"

namespace {
MapViewRecord liveMapView;
}  // namespace

const MapViewRecord& LiveMapView = liveMapView;

MapViewRecord& LiveMapViewOfTheMap() { return liveMapView; }

int ChipSize = 32;
int ViewWidth = 640;
int ViewHeight = 480;
