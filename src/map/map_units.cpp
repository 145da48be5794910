/*
 * Checks and stores the map's units, and reads the tile-layer limit from the basic settings.
 */
#include "map/map_units.h"

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"

void SetMapUnits(int tileSize, int framesPerSecond, int screenWidth, int screenHeight,
                 int screenScale) {
  // 0 would divide by zero and 1 would make half tiles of 0 pixels.
  if (tileSize < 2) {
    ReportError(true, FormatMessageText("Map chip size %d cannot be used; 32 is used.", tileSize),
                "", "");
    tileSize = 32;
  }
  ChipSize = tileSize;
  SetFrameUnitFromRate(framesPerSecond);
  // A scale below 1 counts as 1: 640 by 480 at scale 2 gives a view of 320 by 240.
  const int scale = screenScale >= 1 ? screenScale : 1;
  ViewWidth = screenWidth / scale;
  ViewHeight = screenHeight / scale;
}

int MapLayerSetting() {
  // An absent setting reads as 0 and so falls back to 3.
  const int v = GameBasicSettings.TileLayerLimit ? *GameBasicSettings.TileLayerLimit : 0;
  return v >= 1 ? v : 3;
}
