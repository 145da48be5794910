// The path codes of the string command ("<<FIND_PATH_DIR", "<<XY_FIND_PATH_DIR",
// "<<XY_MAKE_COSTMAP_DIR") and the report lines they add to their results.
#pragma once

#include <cstdint>
#include <string>

// With the step flag the step count and "(=STEP)" on a line in front; with the time flag
// a line "TIME=<ms>ms/EXE=<expanded>/STEP=<steps>" after.
void FormatPathStepReport(std::string& text, bool timeFlag, bool stepFlag, int64_t elapsedMs,
                          int32_t expanded, int32_t steps);
// With the time flag a line "TIME=<ms>ms/EXE=<expanded>" after.
void FormatElapsedTime(std::string& text, bool timeFlag, int64_t elapsedMs, int32_t expanded);

void RegisterPathHiddenCodes();
