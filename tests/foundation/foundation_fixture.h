// A temporary game folder and a clean foundation state for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/modal_screen.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "sound_input/input.h"
#include "support/game_state_fixture.h"

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spine_game_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    RegisterSubsystemHooks();
    ResetGameState();
    FoundationOptions o;
    o.gameFolder = root_;
    ASSERT_TRUE(StartFoundation(o));
    SceneNumber = 1;
  }
  void TearDown() override {
    ResetGameState();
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

#include "platform/dx.h"

// Starts the kit headless once per process.
inline bool StartKitHeadless() {
  if (DxIsInitialized()) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DxInitOptions o;
  o.hidden = true;
  return DxInit(o) == 0;
}


// One decide-key tap for the next key wait: a poll with nothing held, then one with Z.
inline void ScriptDecideTap() {
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_Z});
  dxtest::PushKeyState({});
}

// Writes a PNG of w x h whose pixels come from colour(x, y) (0xRRGGBB).
template <typename F>
bool WritePng(const std::string& path, int w, int h, F colour) {
  int soft = DxCreateSoftImage(w, h);
  if (soft == -1) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y);
      DxSetSoftImagePixel(soft, x, y, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
    }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  bool ok = DxSaveSoftImagePng(path, soft) == 0;
  DxDeleteSoftImage(soft);
  return ok;
}

// Reads one pixel of the game screen through a PNG of it.
inline bool ScreenPixel(const std::string& scratchPng, int x, int y, int* r, int* g, int* b) {
  if (DxSaveScreenPng(scratchPng) != 0) return false;
  std::ifstream f(scratchPng, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  if (soft == -1) return false;
  int a = 0;
  DxGetSoftImagePixel(soft, x, y, r, g, b, &a);
  DxDeleteSoftImage(soft);
  return true;
}

// A game folder with the kit's window up (headless), scripted input and a manual clock.
class WindowGameFolderTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    ASSERT_TRUE(StartKitHeadless());
    if (DxIsWindowClosing()) dxtest::ClearWindowClose();
    dxtest::ClearScriptedInput();
    dxtest::UseManualClock(true, 100000);
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    dxtest::UseManualClock(false);
    GameFolderTest::TearDown();
  }
};

// Tests that draw and check pixels.
using KitGameFolderTest = WindowGameFolderTest;
