// What every suite's fixtures share: each test starts from ResetGameState(), and the files
// a test writes live in a folder of its own process, so that the suites may run in any
// order and side by side.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/subsystem_hooks.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"

namespace testsupport {

// A fresh folder for this process and test: <temp>/<tag>.<pid>.<test name>, emptied first.
inline std::filesystem::path MakeScratchFolder(const std::string& tag) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag + "." + std::to_string(::getpid());
  if (info) name += std::string(".") + info->test_suite_name() + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised test names
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  return folder;
}

inline void RemoveScratchFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

// Every subsystem's hooks registered, as start-up does, and every global at its start.
// Nobody is at the keys in a test: an error box never waits (a test of the box sets its own
// wait).
inline void ResetWorld() {
  RegisterSubsystemHooks();
  ReportHooks.waitForKey = [] {};
  ResetGameState();
}

}  // namespace testsupport

// A test that starts and ends with every global back at its start-of-program state.
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetWorld(); }
  void TearDown() override { ResetGameState(); }
};

// Resets every global on construction and again when it goes (for plain TESTs).
struct GameStateGuard {
  GameStateGuard() { testsupport::ResetWorld(); }
  ~GameStateGuard() { ResetGameState(); }
  GameStateGuard(const GameStateGuard&) = delete;
  GameStateGuard& operator=(const GameStateGuard&) = delete;
};
