// The map scene's share of the pictures: the bands it draws between its layers, the
// pictures' per-frame lists and their bindings to characters.
#pragma once

#include <cstdint>

// The draw group of a band: 6 -> -5, 5 -> -2, 4 -> -1, 3 -> -4, 2 -> -3, 0 -> 0, 1 -> 1.
int32_t PictureGroupOfBand(int band);
// Draws the pictures of a band (by the band lists or by ID ranges, as the layout setting
// says); a picture bound to characters is drawn there by their sprites.
void DrawMapPictureBand(int band);
// Empties the lists the frame fills anew: the measure keys and the attached drawings.
void ClearMapPictureFrameLists();
// Unbinds pictures whose character is gone or no longer holds them; each picture's sprite
// binding of this frame becomes its binding as of the last frame.
void UpdateMapPictureBindings();
