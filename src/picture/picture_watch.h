// The picture IDs whose delayed operations the debug log follows (the debug-text command
// fills the set).
#pragma once

#include <cstdint>
#include <set>

extern std::set<int32_t> PictureWatchIds;
