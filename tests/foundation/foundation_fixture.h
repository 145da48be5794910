// A temporary game folder and a clean foundation state for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "foundation/game_files.h"
#include "interpreter/interpreter_state.h"

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spine_game_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ResetFoundationState();
    FoundationOptions o;
    o.gameFolder = root_;
    ASSERT_TRUE(StartFoundation(o));
    SceneNumber = 1;
    FrameCommandCount = 0;
    LocationMapEventId = LocationCommonEventId = LocationLine = -1;
    RunningInterpreter = nullptr;
  }
  void TearDown() override {
    ResetFoundationState();
    SceneNumber = 0;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  void WriteFile(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = Path(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& rel) const {
    std::ifstream f(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

  std::string root_;
};
