// The ".common" import, from a file the target writes into a scratch game folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/error_report.h"
#include "fuzz_common.h"
#include "gamedata/common_events.h"
#include "gamedata/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process ID in the folder name keeps fuzzers running side by side apart; the static values
  // create the folder once per process.
  static const std::string folder =
      (std::filesystem::temp_directory_path() / ("fuzz_common_" + std::to_string(::getpid()))).string() + "/";
  static bool made = std::filesystem::create_directories(folder);
  (void)made;
  GameFolder = folder;
  // The temporary stream writes the raw bytes and closes at the end of the statement, before the
  // load reads the file.
  std::ofstream(folder + "f.common", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  // The list is emptied so every import starts from nothing.
  GameCommonEvents = CommonEventList();
  LoadCommonFile("f.common", 1, 0);
  return 0;
}
