// What the process and the system hold in memory, read from the operating system's
// process files each time they are asked; 0 when a file cannot be read or parsed.
#pragma once

#include <cstdint>
#include <string>

// The bytes of this process that are resident in memory (its resident pages).
int64_t ProcessResidentBytes();
// The memory the system has available for new work, in bytes.
int64_t SystemAvailableMemoryBytes();

// The parsers behind them, over the files' text (tests feed them).
// statm: "size resident shared ..." in pages; the resident count times the page size.
int64_t ResidentBytesOfStatm(const std::string& text, int64_t pageSize);
// meminfo: the "MemAvailable:" line in kB, as bytes.
int64_t AvailableBytesOfMeminfo(const std::string& text);
