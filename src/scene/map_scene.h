// The map scene's frame: the per-frame update in the game data's order, the drawing
// bands around the map's own view (map/map_view.h), the map transfer and the reload after
// a reset or a loaded save.
#pragma once

#include "map/map_view.h"

void UpdateMapScene();
void DrawMapScene();
void TransferMap();
