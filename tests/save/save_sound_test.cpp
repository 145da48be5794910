// Loading a save while music and sound effects play, on the loopback sound device: what the
// previous game leaves is released, and the loaded game's music plays again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gamedata/basic_settings.h"
#include "gamedata/system_slots.h"
#include "platform/dx_sound.h"
#include "display/scene_requests.h"
#include "gamedata/frame_state.h"
#include "scene/map_scene.h"
#include "scene/map_scene_seams.h"
#include "save_fixture.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "support/loopback_sound.h"
#include "support/numbered_name.h"
#include "support/sound_samples.h"

using namespace savetest;
using namespace soundtest;

namespace {

// The save game with sound lists of `soundRows` entries (BGM, BGS and SE), written to the
// data folder the load reads again.
class SaveSoundTest : public SaveTest {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_EQ(DxOpenLoopbackSoundDevice(kRate), 0);
  }
  static void TearDownTestSuite() { DxCloseSoundDevice(); }

  void SetUp() override {
    SaveTest::SetUp();
    GameBasicSettings.GameDataVersion = &version_;
    GameIni.SEandBGM = 3;
    WriteBytes("Data/music.wav", WavBytes(1, kRate, Sine(300, kRate, kRate)));
    WriteBytes("Data/other.wav", WavBytes(1, kRate, Sine(400, kRate, kRate)));
    WriteBytes("Data/wind.wav", WavBytes(1, kRate, Sine(500, kRate, kRate)));
    WriteBytes("Data/step.wav", WavBytes(1, kRate, Sine(700, kRate, kRate)));
    WriteBytes("Data/beep.wav", WavBytes(1, kRate, Sine(900, kRate, kRate)));
    UseSoundRows(12);
    ASSERT_GT(ProbeDirectSound(), 0);
  }
  void TearDown() override {
    LiveSoundManager.ResetAll();
    GameBasicSettings.GameDataVersion = nullptr;
    SaveTest::TearDown();
  }

  // Types 1 to 3 become sound lists of `rows` entries (the last 10 the spare entries); the
  // game data is read again as start-up reads it.
  void UseSoundRows(int rows) {
    Database system;
    system.kind = kSystemDatabaseKind;
    AddMapSettingsType(system);
    for (int t = 1; t <= 3; ++t) AddSoundType(system, rows);
    for (int t = 4; t < 16; ++t) AddIntType(system, testsupport::NumberedName("T", size_t(t)), t == 14 ? 100 : 1);
    if (rows > 2) {
      Entry(system, 1, 0, "music.wav");
      Entry(system, 1, 1, "other.wav");
      Entry(system, 2, 0, "wind.wav");
      Entry(system, 2, 1, "music.wav");
      Entry(system, 3, 0, "step.wav");
    }
    WriteDatabase("SysDataBase", system);
    LoadDatabases(false);
    BuildDatabaseNameIndex();
    GameRuntimeSettings.InitSoundListCounts();
    LiveSoundManager.ResetAll();
    LiveSoundManager.ResizeLists();
  }
  static void Entry(Database& db, int type, int number, const std::string& file) {
    db.WriteString(type, number, 0, file);
  }

  // The applying load as the load command carries it out, and the music part of the map
  // scene's reload that follows it.
  void Load(int slot) {
    ASSERT_TRUE(LoadGame(slot, true, false, "Save/SaveData"));
    RestoreSavedMusic();
    SceneRequests.reloadPending = false;
    LoadedThisFrame = false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      sm.Update();
      Render(kRate / 60);
    }
  }
  // Effects that play: one of the list on its loaded sound and in a copy, and one whose
  // ring entry has been taken by another file while it played.
  void PlayEffects() {
    sm.Play(kSoundSe, 0, 0, 0, 0, 0);
    sm.Play(kSoundSe, 0, 0, 0, 1, 0);
    GameRuntimeSettings.soundListExtras[2] = 0;
    sm.Play(kSoundSe, sm.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "beep.wav"), 0, 0, 0, 0);
    Frames(1);
    GameRuntimeSettings.soundListExtras[2] = 0;
    sm.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "step.wav");
  }

  int16_t version_ = 231;
  SoundManager& sm = LiveSoundManager;
};

TEST_F(SaveSoundTest, ALoadReleasesWhatPlayedAndPlaysTheLoadedMusic) {
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  Frames(2);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

  // Another BGM, two BGS channels and effects play when the save is loaded.
  sm.Play(kSoundBgm, 1, 0, 0, 0, 0);
  sm.Play(kSoundBgs, 0, 0, 0, 0, 0);
  sm.Play(kSoundBgs, 1, 0, 0, 1, 0);
  PlayEffects();
  ASSERT_EQ(sm.seQueue.size(), 3u);
  ASSERT_EQ(sm.orphanedSe.size(), 1u);
  std::vector<int> old = {sm.currentBgmHandle, sm.bgsHandle[0], sm.bgsHandle[1], sm.orphanedSe[0]};
  for (const SeQueueEntry& e : sm.seQueue) old.push_back(e.handle);
  for (int h : old) ASSERT_TRUE(DxIsSoundHandle(h)) << h;

  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  for (int h : old) EXPECT_FALSE(DxIsSoundHandle(h)) << "released: " << h;
  EXPECT_TRUE(sm.seQueue.empty());
  EXPECT_TRUE(sm.orphanedSe.empty());
  for (const auto& [key, h] : sm.nameCache[1]) EXPECT_TRUE(DxIsSoundHandle(h)) << "no name keeps a released effect: " << key;
  for (const auto& [number, h] : sm.handleByNumber[kSoundSe])
    EXPECT_TRUE(h == 0 || DxIsSoundHandle(h)) << "no number keeps a released effect: " << number;

  UpdateMapScene();  // the map scene's reload plays the loaded game's music again
  EXPECT_FALSE(SceneRequests.reloadPending);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  ASSERT_GT(sm.currentBgmHandle, 0);
  EXPECT_EQ(DxIsSoundPlaying(sm.currentBgmHandle), 1);
  Frames(25);
  EXPECT_GT(Peak(Render(kRate / 10)), 0.05f) << "the loaded game's music is heard";
}

TEST_F(SaveSoundTest, FiftyLoadsWithEffectsPlayingKeepTheSoundCountFlat) {
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  sm.Play(kSoundBgs, 0, 0, 0, 0, 0);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  std::vector<int> counts;
  for (int i = 0; i < 50; ++i) {
    PlayEffects();
    Load(1);
    Frames(3);
    counts.push_back(DxLiveSoundCount());
  }
  EXPECT_EQ(counts.front(), counts.back());
  EXPECT_LE(counts.front(), 4) << "the loaded BGM and BGS, and the effects just played";
}

// A BGM and a BGS channel played by file name, saved and loaded again: with the spare entries
// of the lists they are written there; a database without spare entries is left as it is and
// the sounds play by name all the same.
TEST_F(SaveSoundTest, MusicPlayedByNamePlaysAgainAfterTheLoad) {
  struct Case {
    int rows;
    bool written;
  } cases[] = {{12, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    UseSoundRows(c.rows);
    const int bgmCount = SystemDatabase.DataCount(1), bgsCount = SystemDatabase.DataCount(2);
    const int spare = GameRuntimeSettings.bgmListCount;
    sm.Play(kSoundBgm, sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "music.wav\n80\n100\n0"), 0, 0, 0, 0);
    sm.Play(kSoundBgs, sm.PlayByName(kSoundBgs, 0, 0, 100, 100, 0, 0, 1, "wind.wav\n60"), 0, 0, 1, 0);
    ASSERT_GT(sm.currentBgmHandle, 0);
    ASSERT_GT(sm.bgsHandle[1], 0);
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

    Load(1);
    EXPECT_EQ(LiveSoundManager.music.BgmNumber, spare);
    EXPECT_EQ(LiveSystemSlots.bgsNumbers[1], GameRuntimeSettings.bgsListCount);
    ASSERT_GT(sm.currentBgmHandle, 0);
    ASSERT_GT(sm.bgsHandle[1], 0);
    EXPECT_EQ(DxIsSoundPlaying(sm.currentBgmHandle), 1);
    EXPECT_EQ(DxIsSoundPlaying(sm.bgsHandle[1]), 1);
    Frames(25);
    EXPECT_EQ(DxGetSoundVolume(sm.currentBgmHandle), int(80 * 2.5)) << "the saved volume";
    EXPECT_EQ(DxGetSoundVolume(sm.bgsHandle[1]), int(60 * 2.5));
    EXPECT_GT(Peak(Render(kRate / 10)), 0.05f);
    EXPECT_EQ(LiveSystemSlots.bgmFileName, "music.wav") << "a second save keeps the name";
    EXPECT_EQ(LiveSystemSlots.bgsFileNames[1], "wind.wav");

    EXPECT_EQ(SystemDatabase.DataCount(1), bgmCount);
    EXPECT_EQ(SystemDatabase.DataCount(2), bgsCount);
    if (c.written) {
      EXPECT_EQ(SystemDatabase.ReadString(1, spare, 0), "music.wav");
      EXPECT_EQ(SystemDatabase.ReadInt(1, spare, 1), 80);
      EXPECT_EQ(SystemDatabase.ReadString(2, GameRuntimeSettings.bgsListCount, 0), "wind.wav");
      EXPECT_EQ(SystemDatabase.ReadInt(2, GameRuntimeSettings.bgsListCount, 1), 60);
    }

    // Saved and loaded once more, the music is still there.
    ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
    Load(2);
    ASSERT_GT(sm.currentBgmHandle, 0);
    EXPECT_EQ(DxIsSoundPlaying(sm.currentBgmHandle), 1);
    EXPECT_EQ(DxIsSoundPlaying(sm.bgsHandle[1]), 1);
    EXPECT_EQ(SystemDatabase.DataCount(1), bgmCount);
  }
}

}  // namespace
