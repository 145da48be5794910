// The variable-plus command's music readings on the loopback device: an Ogg BGM's place
// follows the rendered samples and goes back to its loop start after the loop jump; a MIDI
// BGM answers in ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interpreter/commands_variable_plus.h"
#include "interpreter/event_interpreter.h"
#include "sound_input/ggs4.h"
#include "sound_input/sound_manager.h"
#include "support/sound_game_fixture.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// A one-track SMF at 120 bpm, 480 ticks a quarter: one note held for eight quarters.
std::vector<uint8_t> NoteSmf() {
  std::vector<uint8_t> track = {0x00, 0xC0, 73, 0x00, 0x90, 69, 100, 0x9E, 0x00, 0x80, 69, 0, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                              0, 0, 0, uint8_t(track.size())};
  smf.insert(smf.end(), track.begin(), track.end());
  return smf;
}

class VariablePlusSoundTest : public SoundGameTest {
 protected:
  VariablePlusSoundTest() : SoundGameTest("variable_plus_sound", 350) {}
  static void TearDownTestSuite() {
    Ggs4::Instance().Unload();
    SoundGameTest::TearDownTestSuite();
  }
  void SetUp() override {
    SoundGameTest::SetUp();
    Ggs4& midi = Ggs4::Instance();
    ASSERT_EQ(midi.Load(), 0) << "the General MIDI soundfont is installed by scripts/setup.sh";
    ASSERT_EQ(midi.OpenDevice(0), 0);
    MidiAvailable = true;
  }
  void TearDown() override {
    Ggs4::Instance().Stop();
    Ggs4::Instance().ClearList();
    MidiAvailable = false;
    SoundGameTest::TearDown();
  }
  void AddSounds() override {
    std::vector<float> tone(size_t(kRate) * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(double(i) * 0.03));
    Write("Data/loop.ogg", OggVorbisBytes(1, kRate, tone, {"LOOPSTART=44100"}));
    Write("Data/song.mid", NoteSmf());
    SystemDatabase.WriteString(1, 0, 0, "loop.ogg");
    SystemDatabase.WriteString(1, 1, 0, "song.mid");
  }
  int32_t Kind(int kind) { return variable_plus::OtherInfo(in_, kind); }
  Game_EventInterpreter in_;
};

TEST_F(VariablePlusSoundTest, OggPositionFollowsTheSamplesAndTheLoop) {
  EXPECT_EQ(Kind(1), -1);
  EXPECT_EQ(Kind(3), 0);
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  EXPECT_EQ(Kind(1), 0);
  EXPECT_EQ(Kind(5), 2000);
  Render(kRate / 2);
  EXPECT_EQ(Kind(3), 500);
  Render(kRate);
  EXPECT_EQ(Kind(3), 1500);
  Render(kRate);  // past the end: back at the loop start, one second in
  EXPECT_EQ(Kind(3), 1500);
  EXPECT_EQ(Kind(5), 2000);
}

TEST_F(VariablePlusSoundTest, MidiAnswersInTicks) {
  sm.Play(kSoundBgm, 1, 0, 0, 0, 0);
  ASSERT_TRUE(sm.currentBgmIsMidi);
  EXPECT_EQ(Kind(5), 8 * 480);
  for (int i = 0; i < 30; ++i) {
    sm.Update();
    Render(kRate / 60);
  }
  const int32_t tick = Kind(3);
  EXPECT_GT(tick, 0);
  EXPECT_LT(tick, 8 * 480);
}

}  // namespace
