// A game with sound lists, played on the loopback device: a scratch game folder with the
// foundation started on it, the map scene, and a system database whose types 1 to 3 are
// sound lists of 12 entries (type 0 has one) at sound level 3. The fixture's AddSounds
// writes the sound files and list entries; the sound manager then sizes its lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/foundation_startup.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/sound_manager.h"
#include "support/game_state_fixture.h"
#include "support/loopback_sound.h"
#include "support/sound_samples.h"

class SoundGameTest : public soundtest::LoopbackSoundTest {
 protected:
  SoundGameTest(std::string tag, int16_t version) : tag_(std::move(tag)), version_(version) {}

  void SetUp() override {
    testsupport::ResetWorld();
    folder_ = testsupport::MakeScratchFolder(tag_);
    FoundationOptions o;
    o.gameFolder = folder_.string();
    ASSERT_TRUE(StartFoundation(o));
    SceneNumber = 1;
    GameBasicSettings.GameDataVersion = &version_;
    SystemDatabase = Database();
    soundtest::AddSoundType(SystemDatabase, 1);
    for (int t = 1; t <= 3; ++t) soundtest::AddSoundType(SystemDatabase, 12);
    GameRuntimeSettings.InitSoundListCounts();
    GameIni.SEandBGM = 3;
    AddSounds();
    sm.ResizeLists();
    ASSERT_GT(ProbeDirectSound(), 0);
  }
  void TearDown() override {
    sm.ResetAll();
    GameBasicSettings.GameDataVersion = nullptr;
    testsupport::ResetWorld();
    testsupport::RemoveScratchFolder(folder_);
  }
  virtual void AddSounds() = 0;

  // Writes a file of the game folder; `rel` is relative to it.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = folder_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }

  std::string tag_;
  std::filesystem::path folder_;
  int16_t version_;
  SoundManager& sm = LiveSoundManager;
};
