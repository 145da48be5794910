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
#include "support/midi_fixtures.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

class VariablePlusSoundTest : public MidiSoundGameTest {
 protected:
  VariablePlusSoundTest() : MidiSoundGameTest("variable_plus_sound", 350) {}
  void AddSounds() override {
    std::vector<float> tone(size_t(kRate) * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(double(i) * 0.03));
    Write("Data/loop.ogg", OggVorbisBytes(1, kRate, tone, {"LOOPSTART=44100"}));
    Write("Data/song.mid", OneNoteSmf(69, 8));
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
