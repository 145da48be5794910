// The process-memory readers: the parsers over the process files' text, bounded and 0 on
// anything they cannot read.
#include <gtest/gtest.h>

#include "platform/process_memory.h"

namespace {

TEST(ProcessMemory, StatmResidentPages) {
  struct Case {
    const char* text;
    int64_t pageSize, want;
  };
  const Case cases[] = {
      {"1000 250 30 1 0 400 0\n", 4096, 250 * 4096},
      {"  7   3", 4096, 3 * 4096},
      {"1000", 4096, 0},           // no resident field
      {"", 4096, 0},
      {"x 5", 4096, 0},
      {"1 5", 0, 0},               // no page size
      {"1 99999999999999999999", 4096, 0},  // overflows
      {"1 4503599627370496", 4096, 0},      // the bytes overflow
  };
  for (const Case& c : cases) EXPECT_EQ(ResidentBytesOfStatm(c.text, c.pageSize), c.want) << c.text;
}

TEST(ProcessMemory, MeminfoAvailable) {
  struct Case {
    const char* text;
    int64_t want;
  };
  const Case cases[] = {
      {"MemTotal:  16000 kB\nMemFree:  100 kB\nMemAvailable:    2048 kB\n", 2048 * 1024},
      {"MemAvailable: 1 kB", 1024},
      {"MemTotal: 5 kB\n", 0},
      {"XMemAvailable: 5 kB\n", 0},
      {"MemAvailable: kB\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AvailableBytesOfMeminfo(c.text), c.want) << c.text;
}

TEST(ProcessMemory, ThisProcessAndSystemAnswer) {
  EXPECT_GT(ProcessResidentBytes(), 0);
  EXPECT_GT(SystemAvailableMemoryBytes(), 0);
}

}  // namespace
