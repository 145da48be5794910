// The reload after a load plays the saved music again, on the loopback sound device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/foundation_startup.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/music_restore.h"
#include "platform/dx_sound.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "support/game_state_fixture.h"
#include "support/sound_game_fixture.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// Lists of 2 BGM and 2 BGS, each with the 10 spare entries after them.
class MusicRestoreTest : public SoundGameTest {
 protected:
  // The two lists each hold 2 real rows (0 and 1) and 10 spare rows after them, numbered 2 to 11,
  // which RestoreMusic fills for sounds restored by name.
  MusicRestoreTest() : SoundGameTest("music_restore", 231) {}
  // Both files are written identically and named in row 0 of list 1 (BGM) and list 2 (BGS), so
  // list number 0 resolves to music.wav for BGM and to wind.wav for BGS.
  void AddSounds() override {
    Write("Data/music.wav", WavBytes(1, kRate, Sine(300, kRate, kRate)));
    Write("Data/wind.wav", WavBytes(1, kRate, Sine(300, kRate, kRate)));
    SystemDatabase.WriteString(1, 0, 0, "music.wav");
    SystemDatabase.WriteString(2, 0, 0, "wind.wav");
  }
  // The three values are volume, frequency and a third field, as the last test traces: a BGS
  // channel's volume 60 and frequency 120 come back as {60, 120, 0}. Here 70 lands in column 1 and
  // 90 in column 2 of a spare row, and 90 becomes the channel's frequency.
  static SavedSound Saved(int32_t number, std::string name = "") {
    SavedSound s;
    s.number = number;
    s.name = std::move(name);
    s.values = {70, 90, 0};
    return s;
  }

};

// Non-negative numbers inside the list play straight from the list. Each restored entry is
// overwritten with -100, so a later reload finds nothing left to start, and no spare row is
// written.
TEST_F(MusicRestoreTest, ListNumbersPlayAgainAndAreTaken) {
  SavedMusic saved;
  saved.bgm = Saved(0);
  saved.bgs[0] = Saved(0);
  RestoreMusic(saved, sm);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  EXPECT_EQ(LiveSystemSlots.bgsNumbers[0], 0);
  EXPECT_GT(sm.currentBgmHandle, 0);
  EXPECT_EQ(saved.bgm.number, -100);
  EXPECT_EQ(saved.bgs[0].number, -100);
  EXPECT_EQ(SystemDatabase.ReadString(1, 2, 0), "") << "no spare entry used";
}

// BGM -3 with a name takes spare row 2 of list 1, so BgmNumber is 2 and one BGM extra is counted.
// BGS channel 0 takes row 2 and channel 5 takes row 3, so two BGS extras are counted. Channel 3's
// list number 0 stays as is, and channel 6 has neither a number nor a name.
TEST_F(MusicRestoreTest, SoundsPlayedByNameTakeTheSpareEntries) {
  SavedMusic saved;
  saved.bgm = Saved(-3, "wind.wav");
  saved.bgs[0] = Saved(-3, "music.wav");
  saved.bgs[3] = Saved(0);
  saved.bgs[5] = Saved(7, "wind.wav");  // beyond the list: by name as well
  saved.bgs[6] = Saved(-3);             // no name: silent
  RestoreMusic(saved, sm);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 2);
  EXPECT_EQ(SystemDatabase.ReadString(1, 2, 0), "wind.wav");
  EXPECT_EQ(SystemDatabase.ReadInt(1, 2, 1), 70);
  EXPECT_EQ(SystemDatabase.ReadInt(1, 2, 2), 90);
  EXPECT_GT(sm.handleByNumber[kSoundBgm][2], 0);
  EXPECT_EQ(GameRuntimeSettings.soundListExtras[0], 1);
  auto& numbers = LiveSystemSlots.bgsNumbers;
  EXPECT_EQ(numbers[0], 2);
  EXPECT_EQ(numbers[3], 0);
  EXPECT_EQ(numbers[5], 3) << "the second renumbered channel takes the next spare entry";
  EXPECT_FALSE(sm.bgsHandle.count(6) && sm.bgsHandle[6] != 0) << "silent";
  EXPECT_EQ(SystemDatabase.ReadString(2, 3, 0), "wind.wav");
  EXPECT_GT(sm.handleByNumber[kSoundBgs][3], 0);
  EXPECT_EQ(GameRuntimeSettings.soundListExtras[1], 2);
}

// Twelve named channels meet only ten spare rows. Channels 0 to 9 take rows 2 to 11, so channel 9
// gets 11, and channels 10 and 11 get 12 and 13 without a row. They are still played by name, and
// their name and frequency are kept in the live slots.
TEST_F(MusicRestoreTest, ChannelsPastTheSpareEntriesPlayByNameAndWriteNothing) {
  SavedMusic saved;
  for (int c = 0; c < 12; ++c) saved.bgs[c] = Saved(-3, "wind.wav");
  RestoreMusic(saved, sm);
  EXPECT_EQ(SystemDatabase.DataCount(2), 12) << "no entry added";
  auto& numbers = LiveSystemSlots.bgsNumbers;
  EXPECT_EQ(numbers[9], 11);
  for (int c : {10, 11}) {
    EXPECT_EQ(numbers[c], c + 2) << "the spare number past the rows";
    ASSERT_GT(sm.bgsHandle[c], 0) << c;
    EXPECT_EQ(DxIsSoundPlaying(sm.bgsHandle[c]), 1) << c;
    EXPECT_EQ(LiveSystemSlots.bgsFileNames[c], "wind.wav") << c;
    EXPECT_EQ(LiveSoundManager.music.BgsFrequencies[c], 90) << "the saved tempo, " << c;
  }
  for (auto& [c, s] : saved.bgs) EXPECT_EQ(s.number, -100) << c;

  // Another sound on such a channel releases the one that played there.
  const int32_t replaced = sm.bgsHandle[11];
  sm.Play(kSoundBgs, 0, 0, 0, 11, 0);
  // A few updates let the new sound on channel 11 take over before the old handle is checked.
  for (int i = 0; i < 3; ++i) sm.Update();
  EXPECT_FALSE(DxIsSoundHandle(replaced));
}

// TakeSavedMusic moves the live music into savedMusic and clears the live state, so BgmNumber
// becomes -1 and no BGS channel remains. The BGM's three values come from slots.value[95],
// BgmFrequency and BgmField3.
TEST_F(MusicRestoreTest, ALoadedRecordHandsItsMusicToTheReload) {
  // As a save leaves the record: list BGM 0 with its values, BGS channel 0 by name and
  // channel 2 from the list.
  LiveSoundManager.music.BgmNumber = 0;
  auto& slots = LiveSystemSlots;
  slots.bgmFileName = "music.wav";
  slots.value[95] = 80;
  LiveSoundManager.music.BgmFrequency = 110;
  LiveSoundManager.music.BgmField3 = 5;
  slots.bgsNumbers = {{0, -3}, {2, 0}};
  slots.bgsFileNames = {{0, "music.wav"}, {2, "wind.wav"}};
  slots.bgsVolumes = {{0, 60}};
  // Channel 2 has no volume or frequency entry, so only channel 0's values are checked.
  LiveSoundManager.music.BgsFrequencies = {{0, 120}};
  TakeSavedMusic(LiveSystemSlots, LiveSoundManager.music);

  const SavedMusic& saved = LiveSoundManager.music.savedMusic;
  EXPECT_EQ(saved.bgm.number, 0);
  EXPECT_EQ(saved.bgm.name, "music.wav");
  EXPECT_EQ(saved.bgm.values, (std::array<int32_t, 3>{80, 110, 5}));
  ASSERT_EQ(saved.bgs.size(), 2u);
  EXPECT_EQ(saved.bgs.at(0).number, -3);
  EXPECT_EQ(saved.bgs.at(0).values, (std::array<int32_t, 3>{60, 120, 0}));
  EXPECT_EQ(saved.bgs.at(2).name, "wind.wav");
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, -1) << "nothing plays until the reload";
  EXPECT_TRUE(slots.bgsNumbers.empty());

  // The reload starts them: the BGM from the list, channel 0 by name in the spare entry.
  RestoreMusic(LiveSoundManager.music.savedMusic, sm);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  EXPECT_GT(sm.currentBgmHandle, 0);
  EXPECT_EQ(DxIsSoundPlaying(sm.currentBgmHandle), 1);
  // Channel 0 was saved as -3 by name, so the reload puts it in spare row 2. Channel 2 keeps list
  // number 0.
  EXPECT_EQ(slots.bgsNumbers[0], 2);
  EXPECT_EQ(slots.bgsNumbers[2], 0);

  // A second reload with nothing new saved leaves the music playing.
  const int32_t handle = sm.currentBgmHandle;
  // The first reload marked every saved entry -100, so this call starts nothing and the same BGM
  // handle keeps playing.
  RestoreMusic(LiveSoundManager.music.savedMusic, sm);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  EXPECT_EQ(sm.currentBgmHandle, handle);
  EXPECT_EQ(slots.bgsNumbers[2], 0);
}

}  // namespace
