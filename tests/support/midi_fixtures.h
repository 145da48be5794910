// Suites that play MIDI through the loopback device: the synthesiser with the General MIDI
// soundfont that scripts/setup.sh installs, loaded once a case and unloaded after the suite,
// and a one-note song to play on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound_input/ggs4.h"
#include "support/byte_append.h"
#include "support/loopback_sound.h"
#include "support/sound_game_fixture.h"

namespace soundtest {

// A one-track SMF at 120 bpm, 480 ticks a quarter: program `program` on channel 0, then
// key `key` held for `quarters` quarter notes.
inline std::vector<uint8_t> OneNoteSmf(int key, int quarters, int program = 73) {
  std::vector<uint8_t> track = {0x00, 0xC0, uint8_t(program), 0x00, 0x90, uint8_t(key), 100};
  const int ticks = quarters * 480;
  for (int shift = 21; shift > 0; shift -= 7)
    if (ticks >> shift) track.push_back(uint8_t(0x80 | ((ticks >> shift) & 0x7F)));
  track.push_back(uint8_t(ticks & 0x7F));
  testsupport::AppendBytes(track, {0x80, uint8_t(key), 0, 0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(track.size());
  testsupport::AppendBytes(smf, {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  smf.insert(smf.end(), track.begin(), track.end());
  return smf;
}

// Loads the soundfont and opens the synthesiser on the sound device.
inline void OpenMidi() {
  Ggs4& midi = Ggs4::Instance();
  ASSERT_EQ(midi.Load(), 0) << "the General MIDI soundfont is installed by scripts/setup.sh";
  ASSERT_EQ(midi.OpenDevice(0), 0);
}

// The synthesiser alone on the loopback device, at its full master volume and tempo.
class Ggs4LoopbackTest : public LoopbackSoundTest {
 protected:
  static void TearDownTestSuite() {
    Ggs4::Instance().Unload();
    LoopbackSoundTest::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenMidi());
    Ggs4::Instance().SetMasterVolume(0);
    Ggs4::Instance().SetMasterTempo(1.0f);
  }
};

}  // namespace soundtest

// A sound game whose MIDI songs play: the synthesiser opens with each case and its songs are
// stopped and forgotten after it.
class MidiSoundGameTest : public SoundGameTest {
 protected:
  using SoundGameTest::SoundGameTest;
  static void TearDownTestSuite() {
    Ggs4::Instance().Unload();
    SoundGameTest::TearDownTestSuite();
  }
  void SetUp() override {
    SoundGameTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(soundtest::OpenMidi());
    MidiAvailable = true;
  }
  void TearDown() override {
    Ggs4::Instance().Stop();
    Ggs4::Instance().ClearList();
    MidiAvailable = false;
    SoundGameTest::TearDown();
  }
};
