// The processing location appended to error reports, and the value watch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// "処理地点:【" with the map event, common event and line of the running interpreter (or, with
// usePublished, of the published location), and the chain of callers.
std::string FormatProcessingLocation(bool usePublished);
extern std::unordered_map<int, int> ValWatchList;

// The tail of a watch line: "\r\n    " " -->[" then the published map event, common event
// and line.
std::string ValWatchLocationTail();
// The numeric watch: one line for every watched id from first to last, with the given value
// or, without one, the value that readValue answers. Only in test play with the debug window
// open. Game_Variables calls it from SetVariable and the database commands.
void LogValWatchAssign(int first, int last, std::optional<int32_t> value,
                       const std::function<int32_t(int)>& readValue);
// The text watch of SetStringVariable: a line for the id when it is watched.
void LogValWatchText(int id, const std::string& text);
