/*
 * Reads process files whole into strings and parses them with a small decimal reader that refuses
 * overflow, so any failure becomes 0. The parsers are kept apart from the file reads so that tests
 * can feed them text.
 */
#include "platform/process_memory.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <limits>

namespace {

// Reading stops once this size is reached, so a file may give up to 4095 bytes more.
constexpr size_t kMaxFileBytes = 64 * 1024;

// The whole of a small process file; empty when it cannot be read.
std::string ReadSmallFile(const char* path) {
  std::string text;
  FILE* f = std::fopen(path, "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while (text.size() < kMaxFileBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// The decimal number at `at` (blanks skipped); false when there is none or it overflows.
bool ReadNumber(const std::string& text, size_t& at, int64_t& out) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
  int64_t v = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    const int d = text[at] - '0';
    // Checked before multiplying, so that v * 10 + d never passes the int64_t maximum.
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

}  // namespace

int64_t ResidentBytesOfStatm(const std::string& text, int64_t pageSize) {
  size_t at = 0;
  int64_t size = 0, resident = 0;
  // The size field is read only to step past it. A page size of zero or less, such as sysconf's -1
  // on failure, gives 0.
  if (pageSize <= 0 || !ReadNumber(text, at, size) || !ReadNumber(text, at, resident)) return 0;
  // With 1000 resident pages of 4096 bytes, the result is 4096000.
  if (resident > std::numeric_limits<int64_t>::max() / pageSize) return 0;
  return resident * pageSize;
}

int64_t AvailableBytesOfMeminfo(const std::string& text) {
  const std::string key = "MemAvailable:";
  for (size_t line = 0; line < text.size();) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    // Matches only at the start of a line, so "MemAvailable: 2048 kB" gives 2097152.
    if (text.compare(line, key.size(), key) == 0) {
      size_t at = line + key.size();
      int64_t kb = 0;
      if (!ReadNumber(text, at, kb) || kb > std::numeric_limits<int64_t>::max() / 1024) return 0;
      return kb * 1024;
    }
    // After the last line this is text.size() + 1, which ends the loop.
    line = end + 1;
  }
  return 0;
}

int64_t ProcessResidentBytes() {
  return ResidentBytesOfStatm(ReadSmallFile("/proc/self/statm"), sysconf(_SC_PAGESIZE));
}

int64_t SystemAvailableMemoryBytes() { return AvailableBytesOfMeminfo(ReadSmallFile("/proc/meminfo")); }
