// Reading a CSV table of the game whole, with the read-error report a command makes when it
// cannot: a missing file, a folder, FIFO or device (never opened, so nothing blocks), a file
// over the table size limit (reported by the read itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the file at path (relative to the game folder, or through the archives);
// false after the report, which names the file as `shownName`.
bool ReadTableFile(const std::string& shownName, const std::string& path, std::vector<uint8_t>& bytes);
// The report of a file that is not there.
void ReportMissingTableFile(const std::string& shownName);
