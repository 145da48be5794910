// The MIDI player over FluidSynth and the system's General MIDI soundfont, heard through
// the loopback device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dx_sound.h"
#include "sound_input/fluidsynth_library.h"
#include "sound_input/ggs4.h"
#include "support/byte_append.h"
#include "support/midi_fixtures.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// The period in samples with the strongest autocorrelation between 20 and 400.
int Period(const std::vector<float>& v) {
  int best = 0;
  double bestScore = -1;
  for (int lag = 20; lag < 400; ++lag) {
    double score = 0;
    for (size_t i = 0; i + size_t(lag) < v.size(); ++i) score += double(v[i]) * v[i + size_t(lag)];
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

using Ggs4Test = Ggs4LoopbackTest;

TEST_F(Ggs4Test, KeyShiftRaisesByOctaves) {
  Ggs4& g = Ggs4::Instance();
  ASSERT_EQ(g.AddListFromMemory(OneNoteSmf(57, 8).data(), OneNoteSmf(57, 8).size(), 1), 0);  // A3, 220 Hz
  int periods[2];
  int shifts[2] = {0, 12};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(g.Play(1, 0, shifts[i]), 0);
    Render(kRate / 2);
    std::vector<float> left = Channel(Render(8192), 0);
    EXPECT_GT(Peak(left), 0.01);
    periods[i] = Period(left);
    g.Stop();
  }
  EXPECT_NEAR(periods[0], kRate / 220.0, 2);
  EXPECT_NEAR(periods[1], kRate / 440.0, 2) << "key shift 12 is an octave up";
}

TEST_F(Ggs4Test, PositionAdvancesAndLengthMatches) {
  Ggs4& g = Ggs4::Instance();
  std::vector<uint8_t> smf = OneNoteSmf(69, 4);  // two seconds at 120 bpm
  ASSERT_EQ(g.AddListFromMemory(smf.data(), smf.size(), 3), 0);
  int32_t info[9] = {};
  ASSERT_EQ(g.GetSmfInformation(info, 3), 0);
  EXPECT_EQ(info[1], 2000);
  ASSERT_EQ(g.Play(3, 0, 0), 0);
  Render(kRate);
  int first = g.PositionMs();
  EXPECT_GT(first, 500);
  g.SetMasterTempo(2.0f);
  Render(kRate / 4);
  EXPECT_NEAR(g.PositionMs() - first, 500, 100) << "tempo 2 runs twice as fast";
  g.Pause();
  int paused = g.PositionMs();
  Render(kRate / 4);
  EXPECT_EQ(g.PositionMs(), paused);
  g.Restart();
  Render(kRate / 4);
  EXPECT_GT(g.PositionMs(), paused);
  g.SetMasterVolume(-127);
  Render(kRate / 2);  // what was decoded ahead plays out first
  EXPECT_LT(Peak(Channel(Render(4096), 0)), 1e-4) << "level -127 is silence";
  g.Stop();
}

// Start-up reads only the soundfont's header; the synthesiser comes with the first song,
// at the level set before it.
TEST_F(Ggs4Test, TheSynthesiserIsMadeWhenASongFirstPlays) {
  Ggs4& g = Ggs4::Instance();
  g.Unload();
  ASSERT_EQ(g.Load(), 0);
  EXPECT_TRUE(g.Available());
  EXPECT_FALSE(g.SynthMade());
  ASSERT_EQ(g.OpenDevice(0), 0);
  g.SetMasterVolume(0);
  std::vector<uint8_t> smf = OneNoteSmf(69, 4);
  ASSERT_EQ(g.AddListFromMemory(smf.data(), smf.size(), 5), 0);
  int32_t info[9] = {};
  ASSERT_EQ(g.GetSmfInformation(info, 5), 0);
  EXPECT_EQ(info[1], 2000);
  EXPECT_FALSE(g.SynthMade()) << "the list and its lengths need no synthesiser";
  ASSERT_EQ(g.Play(5, 0, 0), 0);
  EXPECT_TRUE(g.SynthMade());
  Render(kRate / 2);
  EXPECT_GT(Peak(Channel(Render(4096), 0)), 0.01) << "the level set before the synthesiser holds";
  g.Stop();
}

// A file that passes the header check but does not load: the first song answers 15 and
// MIDI stays off.
TEST(Ggs4WithoutSoundfont, AHeaderWithoutASoundfontTurnsMidiOff) {
  const std::string path = testing::TempDir() + "ggs4_header_only.sf2";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char header[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b', 'k'};
    std::fwrite(header, 1, sizeof header, f);
    std::fclose(f);
  }
  Ggs4& g = Ggs4::Instance();
  g.Unload();
  if (g.Load({path}) != 0) GTEST_SKIP() << "the header check already refuses the file";
  EXPECT_EQ(g.Play(1, 0, 0), 15);
  EXPECT_FALSE(g.Available());
  EXPECT_FALSE(g.SynthMade());
  g.Unload();
  std::remove(path.c_str());
}

// Without the synthesiser's library MIDI is silent as without a soundfont: the library is
// asked for with the first song, not before, said once, and the songs answer 15.
TEST(Ggs4WithoutSoundfont, WithoutItsLibraryMidiIsSilent) {
  Ggs4& g = Ggs4::Instance();
  g.Unload();
  SharedLibrary& library = FluidSynthLibrary();
  const std::string name = library.Soname();
  library.ReopenForTest("libfluidsynth-missing.so.0");
  testing::internal::CaptureStderr();
  ASSERT_EQ(g.Load(), 0) << "the soundfonts are found by their headers, without the library";
  EXPECT_EQ(g.AddListFromMemory(OneNoteSmf(60, 1).data(), OneNoteSmf(60, 1).size(), 1), 0);
  EXPECT_EQ(g.Play(1, 0, 0), 15);
  EXPECT_FALSE(g.SynthMade());
  EXPECT_FALSE(g.Available());
  EXPECT_EQ(g.Play(1, 0, 0), 15);
  EXPECT_FALSE(g.Playing());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("libfluidsynth-missing.so.0 cannot be opened, MIDI music off"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  library.ReopenForTest(name);
  g.Unload();
  ASSERT_EQ(g.Load(), 0);
  EXPECT_EQ(g.AddListFromMemory(OneNoteSmf(60, 1).data(), OneNoteSmf(60, 1).size(), 1), 0);
  EXPECT_EQ(g.Play(1, 0, 0), 0);
  EXPECT_TRUE(g.SynthMade());
  g.Unload();
}

TEST(Ggs4WithoutSoundfont, AnswersFifteen) {
  Ggs4& g = Ggs4::Instance();
  g.Unload();
  EXPECT_EQ(g.Load({"/nonexistent/none.sf2"}), 1);
  EXPECT_FALSE(g.Available());
  EXPECT_EQ(g.Play(1, 0, 0), 15);
  EXPECT_EQ(g.OpenDevice(0), 15);
  uint8_t smf[20] = {};
  EXPECT_EQ(g.AddListFromMemory(smf, sizeof smf, 1), 15);
  g.Stop();
  g.Pause();
}

}  // namespace
