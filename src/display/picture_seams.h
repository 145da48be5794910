// What the pictures ask of subsystems that are not built yet.
#pragma once

#include <cstdint>

// The ID of the map the player is on; -1 until the map subsystem answers it
// (picture_seams.cpp holds the waiting body).
int32_t PictureCurrentMapId();
