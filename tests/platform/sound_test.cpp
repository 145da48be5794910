// The kit's sound through OpenAL Soft's loopback device: real samples, rendered on request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/dx.h"
#include "platform/dx_sound.h"
#include "support/loopback_sound.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// Each test starts with no live sounds and with storage mode 0.
class SoundKitTest : public LoopbackSoundTest {
 protected:
  void SetUp() override {
    DxDeleteAllSounds();
    DxSetSoundStorageMode(0);
  }
  // Mode 2 loads a sound to be streamed and mode 0 decodes it whole; the mode is put back to 0 so
  // later plain DxLoadSound calls decode whole.
  static int Load(const std::vector<uint8_t>& bytes, bool streamed) {
    DxSetSoundStorageMode(streamed ? 2 : 0);
    int h = DxLoadSound(bytes.data(), bytes.size());
    DxSetSoundStorageMode(0);
    return h;
  }
};

// A mono ramp: sample i holds 4 i.
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  // Because each sample is four times its frame index, an output sample shows which source frame
  // was playing: frame 400 holds 1600, and 5000 or 8000 frames stay within int16.
  for (int i = 0; i < frames; ++i) s[size_t(i)] = int16_t(4 * i);
  return s;
}

TEST_F(SoundKitTest, DecodersTakeSoundsByContentAndRefuseOtherBytes) {
  std::vector<float> tone(kRate / 10);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(i * 0.05));
  std::vector<uint8_t> wav = WavBytes(2, 22050, Sine(300, 22050, 4000));
  std::vector<uint8_t> ogg = OggVorbisBytes(1, kRate, tone);
  // Truncated copies: 60 bytes of an Ogg stream, and 30 bytes of a WAV, which is shorter than a
  // canonical 44-byte header.
  std::vector<uint8_t> cutOgg(ogg.begin(), ogg.begin() + 60);
  std::vector<uint8_t> cutWav(wav.begin(), wav.begin() + 30);
  // The PNG signature followed by the start of an IHDR chunk: a valid header that is not sound.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  std::vector<uint8_t> badFormat = wav;
  // In a canonical WAV header, offset 20 is the format tag, where PCM is 1.
  badFormat[20] = 2;  // ADPCM is not read
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    bool decodes;
  } cases[] = {
      {"wav", &wav, true},          {"ogg vorbis", &ogg, true},    {"cut ogg", &cutOgg, false},
      {"cut wav header", &cutWav, false}, {"png", &png, false}, {"compressed wav", &badFormat, false},
  };
  for (const Case& c : cases) {
    for (bool streamed : {false, true}) {
      int h = Load(*c.bytes, streamed);
      // Decoding must succeed or fail the same way whether the sound is streamed or decoded whole.
      EXPECT_EQ(h > 0, c.decodes) << c.name << " streamed " << streamed;
    }
  }
  // Null input with zero length is refused with -1.
  EXPECT_EQ(DxLoadSound(nullptr, 0), -1);
}

TEST_F(SoundKitTest, LengthRateAndPosition) {
  // 22050 frames at 22050 Hz last one second, so the length is 1000 ms.
  int h = Load(WavBytes(1, 22050, Sine(200, 22050, 22050)), false);
  ASSERT_GT(h, 0);
  EXPECT_EQ(DxGetSoundLengthMs(h), 1000);
  EXPECT_EQ(DxGetSoundBaseFrequency(h), 22050);
  EXPECT_EQ(DxGetSoundFrequency(h), 22050);
  DxPlaySound(h, 0, 1);
  // Half a second of output at the output rate must advance a 22050 Hz source to about 500 ms,
  // within 2 ms.
  Render(kRate / 2);
  EXPECT_NEAR(double(DxGetSoundPositionMs(h)), 500, 2);
  EXPECT_EQ(DxIsSoundPlaying(h), 1);
  // A further full second runs past the end of this non-looping sound, so it stops.
  Render(kRate);
  EXPECT_EQ(DxIsSoundPlaying(h), 0);
}

// A looping sound wraps from its loop end to its loop start, sample for sample, streamed or
// decoded whole (an effect with a loop start).
TEST_F(SoundKitTest, LoopingWrapsAtTheLoopEndToTheLoopStart) {
  struct Case {
    // A loopEnd of 0 means the end of the 5000-frame ramp. A loop start of 6000 lies past that end
    // and is expected to restart at frame 0.
    int64_t loopStart, loopEnd, wrapAt;
    bool streamed;
  } cases[] = {{1000, 0, 5000, true},   {1000, 3000, 3000, true},  {0, 0, 5000, true},   {6000, 0, 5000, true},
               {1000, 0, 5000, false},  {1000, 3000, 3000, false}, {0, 0, 5000, false}};
  for (const Case& c : cases) {
    DxDeleteAllSounds();
    int h = Load(WavBytes(1, kRate, Ramp(5000)), c.streamed);
    ASSERT_GT(h, 0);
    DxSetSoundLoopStartSamples(h, c.loopStart);
    DxSetSoundLoopEndSamples(h, c.loopEnd);
    ASSERT_EQ(DxPlaySound(h, 1, 1), 0);
    // The render covers 3000 frames past the wrap, so wrapAt + 1500 falls inside it.
    std::vector<float> left = Channel(Render(int(c.wrapAt) + 3000), 0);
    // The ramp at frame 400 is 4*400/32768 in float, so this ratio is the overall playback gain
    // and lets later samples be turned back into source frame indices.
    double gain = left[400] / (4.0 * 400 / 32768);
    ASSERT_GT(gain, 0.1);
    // A loop start at or beyond the wrap point is expected to fall back to 0.
    int64_t start = c.loopStart < c.wrapAt ? c.loopStart : 0;
    for (int k : {-2, -1}) EXPECT_NEAR(left[size_t(c.wrapAt + k)] / gain * 32768 / 4, double(c.wrapAt + k), 0.05);
    // After the wrap, output frame wrapAt+k must hold source frame start+k. For the case {1000,
    // 3000}, output frame 3001 holds frame 1001.
    for (int k : {0, 1, 2, 1500}) {
      EXPECT_NEAR(left[size_t(c.wrapAt + k)] / gain * 32768 / 4, double(start + k), 0.05)
          << "loop " << c.loopStart << ".." << c.loopEnd << " frame " << c.wrapAt + k << " streamed " << c.streamed;
    }
  }
}

TEST_F(SoundKitTest, OggLoopStartResumesAtItsSample) {
  std::vector<float> tone(size_t(kRate) * 2);
  // The pitch rises with i, so two stretches of output match only if they come from the same
  // source position.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * float(std::sin(2 * M_PI * (220 + double(i) / 400) * i / kRate));
  std::vector<uint8_t> ogg = OggVorbisBytes(1, kRate, tone, {"LOOPSTART=44100", "TITLE=x"});
  EXPECT_NE(DxSoundComments(ogg.data(), ogg.size()).find("LOOPSTART=44100\n"), std::string::npos);
  int h = Load(ogg, true);
  ASSERT_GT(h, 0);
  ASSERT_EQ(DxGetSoundLengthSamples(h), 2 * kRate);
  DxSetSoundLoopStartSamples(h, 44100);
  DxPlaySound(h, 1, 1);
  std::vector<float> left = Channel(Render(2 * kRate + 2000), 0);
  // After 2*kRate frames the sound wraps to 44100 and plays 2000 more frames, so the position is
  // 46100.
  EXPECT_EQ(DxGetSoundPositionSamples(h), 44100 + 2000);
  // Every 97th frame after the wrap must match the output one loop start (kRate frames) in.
  for (int k = 0; k < 2000; k += 97) EXPECT_NEAR(left[size_t(2 * kRate + k)], left[size_t(kRate + k)], 2e-3) << k;
}

// Volume follows (v / 255)^2: 40 log10(v / 255) dB, frame by frame through a fade.
TEST_F(SoundKitTest, FadeFollowsTheVolumeCurve) {
  // A two-second constant level played in a loop, so the only thing that changes the output is the
  // volume.
  int h = Load(WavBytes(1, kRate, std::vector<int16_t>(size_t(kRate) * 2, 16000)), false);
  ASSERT_GT(h, 0);
  DxPlaySound(h, 1, 1);
  std::vector<float> left = Channel(Render(1000), 0);
  double full = left.back();
  ASSERT_GT(full, 0.05);
  // One 60 Hz frame of output, so each volume step is checked within the frame where it is set.
  const int perFrame = kRate / 60;
  for (int f = 1; f < 30; ++f) {
    // Integer steps from 246 down to 8. For f = 15, v = 127, and the expected level is 40
    // log10(127/255), about -12.1 dB.
    int v = 255 * (30 - f) / 30;
    DxSetSoundVolume(h, v);
    left = Channel(Render(perFrame), 0);
    // Measured on amplitude, so 20 log10, compared with the 40 log10 that a squared volume gives.
    double db = 20 * std::log10(left.back() / full);
    EXPECT_NEAR(db, 40 * std::log10(v / 255.0), 0.5) << "frame " << f;
  }
  DxSetSoundVolume(h, 0);
  EXPECT_LT(Peak(Channel(Render(2 * perFrame), 0), perFrame), full * 1e-3);  // below -60 dB
}

TEST_F(SoundKitTest, FrequencyIsPitch) {
  int h = Load(WavBytes(1, kRate, Sine(440, kRate, kRate)), false);
  ASSERT_GT(h, 0);
  struct Case {
    int hz;
    double expected;
  } cases[] = {{-1, 440}, {2 * kRate, 880}, {kRate / 2, 220}, {0, 440}};
  for (const Case& c : cases) {
    DxSetSoundFrequency(h, c.hz);
    DxPlaySound(h, 1, 1);
    EXPECT_NEAR(Frequency(Channel(Render(4410), 0), kRate), c.expected, 2) << c.hz;
    // Stopping between cases makes each DxPlaySound(h, 1, 1) start again under the new frequency.
    DxStopSound(h);
  }
}

TEST_F(SoundKitTest, PanSilencesTheFarChannel) {
  int mono = Load(WavBytes(1, kRate, Sine(300, kRate, kRate)), false);
  int stereo = Load(WavBytes(2, kRate, Sine(300, kRate, kRate * 2)), true);
  ASSERT_GT(mono, 0);
  ASSERT_GT(stereo, 0);
  struct Case {
    // Pan 255 is expected to silence channel 0 and -255 channel 1, for mono and stereo sources
    // alike.
    int handle, pan, silent;
  } cases[] = {{mono, 255, 0}, {mono, -255, 1}, {stereo, 255, 0}, {stereo, -255, 1}};
  for (const Case& c : cases) {
    DxSetSoundPan(c.handle, c.pan);
    DxPlaySound(c.handle, 1, 1);
    std::vector<float> out = Render(4000);
    EXPECT_LT(Peak(Channel(out, c.silent), 1000), 1e-3) << c.handle << " pan " << c.pan;
    EXPECT_GT(Peak(Channel(out, 1 - c.silent), 1000), 0.05);
    DxStopSound(c.handle);
    Render(256);
  }
}

TEST_F(SoundKitTest, NextPanAppliesAtTheNextPlay) {
  int h = Load(WavBytes(1, kRate, Sine(300, kRate, kRate)), false);
  // The pan is set before playing and is expected to take effect from the first sample, so channel
  // 0 is silent just as with pan 255.
  DxSetNextSoundPan(h, 255);
  DxPlaySound(h, 1, 1);
  EXPECT_LT(Peak(Channel(Render(3000), 0), 1000), 1e-3);
}

TEST_F(SoundKitTest, StopKeepsThePositionAndPlayResumes) {
  int h = Load(WavBytes(1, kRate, Ramp(8000)), true);
  DxPlaySound(h, 0, 1);
  Render(3000);
  DxStopSound(h);
  EXPECT_EQ(DxIsSoundPlaying(h), 0);
  int64_t at = DxGetSoundPositionSamples(h);
  // Stopping keeps the position at 3000, and rendering more output does not move it.
  EXPECT_EQ(at, 3000);
  Render(1000);
  EXPECT_EQ(DxGetSoundPositionSamples(h), at);
  // A third argument of 0 resumes from 3000, giving 4000 after 1000 frames; a third argument of 1
  // restarts from 0, giving 500.
  DxPlaySound(h, 0, 0);
  Render(1000);
  EXPECT_EQ(DxGetSoundPositionSamples(h), 4000);
  DxPlaySound(h, 0, 1);
  Render(500);
  EXPECT_EQ(DxGetSoundPositionSamples(h), 500);
  DxSetSoundPositionMs(h, 100);
  // 100 ms maps to 4410 samples, which is 44.1 samples per millisecond at this rate.
  EXPECT_EQ(DxGetSoundPositionSamples(h), 4410);
}

TEST_F(SoundKitTest, DuplicatesShareDataAndStaleHandlesAreInert) {
  int h = Load(WavBytes(1, kRate, Sine(300, kRate, 4000)), false);
  // The duplicate has its own handle but shares the sound data, so it still plays after the
  // original handle is closed.
  int copy = DxDuplicateSound(h);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, h);
  EXPECT_EQ(DxCloseHandle(h), 0);
  EXPECT_EQ(DxPlaySound(copy, 0, 1), 0);
  EXPECT_GT(Peak(Channel(Render(1000), 0)), 0.01);
  // The new load must not reuse the closed handle's number; otherwise the calls on h below would
  // act on this sound.
  int fresh = Load(WavBytes(1, kRate, Sine(300, kRate, 4000)), false);
  EXPECT_NE(fresh, h);
  EXPECT_EQ(DxPlaySound(h, 0, 1), -1);
  EXPECT_EQ(DxStopSound(h), -1);
  EXPECT_EQ(DxSetSoundVolume(h, 10), -1);
  EXPECT_EQ(DxIsSoundPlaying(h), -1);
  EXPECT_EQ(DxGetSoundPositionMs(h), -1);
  EXPECT_EQ(DxDuplicateSound(h), -1);
  EXPECT_EQ(DxDeleteSound(h), -1);
  // Two sounds are live: the duplicate and the fresh load.
  EXPECT_EQ(DxLiveSoundCount(), 2);
  DxDeleteAllSounds();
  EXPECT_EQ(DxLiveSoundCount(), 0);
  // Deleting all sounds also makes the duplicate's handle answer -1.
  EXPECT_EQ(DxIsSoundPlaying(copy), -1);
}

// Fills frames*2 interleaved stereo floats with 0.25 and reports every frame as filled.
int FillConstant(void*, float* out, int frames) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0.25f;
  return frames;
}

TEST_F(SoundKitTest, CallbackStreamPlaysWhatItIsGiven) {
  int h = DxCreateCallbackSound(kRate, FillConstant, nullptr);
  ASSERT_GT(h, 0);
  DxPlaySound(h, 1, 1);
  std::vector<float> out = Render(20000);
  // Index 2*19000 is the left sample of frame 19000, so the callback is still being called well
  // into the stream.
  EXPECT_GT(out[2 * 19000], 0.05f);
  EXPECT_EQ(DxIsSoundPlaying(h), 1);
}

TEST(SoundDevice, NullDeviceOpensAndCounts) {
  // OpenAL Soft's null backend opens without real sound hardware.
  setenv("ALSOFT_DRIVERS", "null", 1);
  ASSERT_EQ(DxOpenSoundDevice(), 0);
  EXPECT_TRUE(DxSoundDeviceOpen());
  EXPECT_GT(DxSoundSourceCount(), 0);
  std::vector<uint8_t> wav = WavBytes(1, kRate, Sine(300, kRate, 4000));
  int h = DxLoadSound(wav.data(), wav.size());
  EXPECT_GT(h, 0);
  float buf[4];
  EXPECT_EQ(DxRenderSound(buf, 2), -1);  // only the loopback device renders on request
  DxCloseSoundDevice();
  // A second close is allowed, and the checks after it see a closed device.
  DxCloseSoundDevice();
  EXPECT_FALSE(DxSoundDeviceOpen());
  EXPECT_EQ(DxSoundSourceCount(), 0);
  EXPECT_EQ(DxIsSoundPlaying(h), -1);
  // With no device open, loading is refused.
  EXPECT_EQ(DxLoadSound(wav.data(), wav.size()), -1);
}

// Closing on a thread of its own: the kit has no device and no sound the moment the call
// returns (a playing stream included), closing again has nothing to do, and the next
// opening of either device waits for the old one to be let go of.
TEST(SoundDevice, ClosingOnAThreadLeavesNoDeviceAndTheNextOpeningWaitsForIt) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::vector<uint8_t> wav = WavBytes(1, kRate, Sine(300, kRate, 4000));
  auto playStreamed = [&wav] {
    DxSetSoundStorageMode(2);
    int h = DxLoadSound(wav.data(), wav.size());
    DxSetSoundStorageMode(0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(DxPlaySound(h, 1, 1), 0);
    return h;
  };
  // Three rounds check that the device can be opened again each time after closing on a thread.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(DxOpenSoundDevice(), 0) << round;
    const int h = playStreamed();
    DxBeginClosingSoundDevice();
    EXPECT_FALSE(DxSoundDeviceOpen());
    EXPECT_EQ(DxLiveSoundCount(), 0);
    EXPECT_EQ(DxIsSoundPlaying(h), -1);
    EXPECT_EQ(DxLoadSound(wav.data(), wav.size()), -1);
    DxCloseSoundDevice();
    DxBeginClosingSoundDevice();  // nothing left to close
  }
  // The loopback device after a closing on its thread.
  ASSERT_EQ(DxOpenSoundDevice(), 0);
  playStreamed();
  DxBeginClosingSoundDevice();
  // Opening the loopback device while the old device is still closing on its thread must wait for
  // that close.
  ASSERT_EQ(DxOpenLoopbackSoundDevice(kRate), 0);
  float out[2 * 64] = {};
  EXPECT_EQ(DxRenderSound(out, 64), 0);
  DxCloseSoundDevice();
  // Finishing the close twice: the second call has nothing left to do.
  DxFinishClosingSoundDevice();
  DxFinishClosingSoundDevice();
  EXPECT_FALSE(DxSoundDeviceOpen());
}

// Every way of opening a device makes voices without effect sends (each send would add to
// the memory the library clears for all its voices ahead), and the first sound still plays.
TEST(SoundDevice, VoicesHaveNoEffectSendsAndTheFirstSoundPlays) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  struct Case {
    const char* name;
    int (*open)();
  };
  const Case cases[] = {
      {"default", [] { return DxOpenSoundDevice(); }},
      {"default opened ahead",
       [] {
         // Opening is started ahead of time and DxOpenSoundDevice then completes it.
         DxBeginOpeningSoundDevice();
         return DxOpenSoundDevice();
       }},
      {"loopback", [] { return DxOpenLoopbackSoundDevice(kRate); }},
  };
  const std::vector<uint8_t> wav = WavBytes(1, kRate, Sine(300, kRate, 4000));
  for (const Case& c : cases) {
    ASSERT_EQ(c.open(), 0) << c.name;
    EXPECT_EQ(DxSoundEffectSendCount(), 0) << c.name;
    const int h = DxLoadSound(wav.data(), wav.size());
    ASSERT_GT(h, 0) << c.name;
    EXPECT_EQ(DxPlaySound(h, 1, 1), 0) << c.name;
    EXPECT_EQ(DxIsSoundPlaying(h), 1) << c.name;
    std::vector<float> out(2 * 2048);
    // Only the loopback device renders on request; the others return -1, so loudness is checked
    // only there.
    if (DxRenderSound(out.data(), 2048) == 0) {
      float loudest = 0;
      for (float v : out) loudest = std::max(loudest, std::fabs(v));
      EXPECT_GT(loudest, 0.05f) << c.name;
    }
    DxCloseSoundDevice();
  }
}

}  // namespace
