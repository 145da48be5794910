// Starting stub. Replaced by the real location text.
#include "gamedata/processing_location.h"

std::unordered_map<int, int> ValWatchList;
std::string FormatProcessingLocation(bool) { return {}; }
