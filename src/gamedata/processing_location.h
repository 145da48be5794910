// The processing location appended to error reports, and the value watch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

std::string FormatProcessingLocation(bool usePublished);
extern std::unordered_map<int, int> ValWatchList;
