// Tile changes the map commands make, and the chip-number forms they convert between.
#pragma once

// A chip index between the layouts of older and current game data: direction 1 old to
// new, -1 new to old (-1 for an index that has no old form).
int ConvertChipIndexLayout(int index, int direction);
// One quarter's shape from its vertical neighbour (side A), horizontal neighbour (side B)
// and the corner between them being the same autotile.
int AutotileQuarterShape(bool sideA, bool sideB, bool corner);
// The four-digit shape of an autotile cell from its 3 x 3 neighbourhood (row 0 above).
int AutotileShapeCode(const bool same[3][3]);
// Fills w x h tiles of a layer (0 = first) from (x, y) with a chip number, cut at the map's
// edges, mends the autotile shapes in and around the rectangle and rebuilds its passages.
// Nothing for a layer, chip or corner outside the map.
void FillMapChips(int layer, int x, int y, int w, int h, int chip);
