// Waiting for the map subsystem: no map is known yet.
#include "display/picture_seams.h"

int32_t PictureCurrentMapId() { return -1; }
