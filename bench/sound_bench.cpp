// One second of the game's mix rendered through the loopback device: a streamed Ogg BGM,
// two streamed BGS, 16 SEs; and the same with MIDI music from FluidSynth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/dx_sound.h"
#include "sound_input/ggs4.h"
#include "../tests/support/sound_samples.h"

namespace {

// Builds a game-like sound mix on a loopback device at kRate and measures how long rendering one
// second of it takes. StartMix loads and starts every sound, and RenderSecond opens the device,
// optionally starts a generated MIDI song, then calls StartMix. The device must be open before any
// sound is loaded, and the MIDI player is unloaded before the device is closed.
constexpr int kRate = 44100;

std::vector<int> StartMix(bool midi) {
  std::vector<int> handles;
  // Four seconds of two interleaved channels: 44100 * 4 * 2 = 352,800 floats for the two-channel
  // Ogg.
  std::vector<float> tone(size_t(kRate) * 4 * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * float(std::sin(i * 0.02));
  DxSetSoundStorageMode(2);
  if (!midi) {
    std::vector<uint8_t> ogg = soundtest::OggVorbisBytes(2, kRate, tone, {"LOOPSTART=44100"});
    handles.push_back(DxLoadSound(ogg.data(), ogg.size()));
  }
  std::vector<uint8_t> wind = soundtest::WavBytes(1, kRate, soundtest::Sine(200, kRate, kRate * 3));
  for (int i = 0; i < 2; ++i) handles.push_back(DxLoadSound(wind.data(), wind.size()));
  // The storage mode chosen before covers the Ogg and both wind loads; the SE loads use this one.
  DxSetSoundStorageMode(0);
  std::vector<uint8_t> se = soundtest::WavBytes(1, 22050, soundtest::Sine(900, 22050, 22050 * 2));
  int first = DxLoadSound(se.data(), se.size());
  handles.push_back(first);
  for (int i = 1; i < 16; ++i) handles.push_back(DxDuplicateSound(first));
  for (size_t i = 0; i < handles.size(); ++i) {
    // Pans are spread 30 apart from -255: handle 0 gets -255, handle 8 gets -15.
    DxSetSoundPan(handles[i], int(i * 30) - 255);
    DxPlaySound(handles[i], 1, 1);
  }
  return handles;
}

void RenderSecond(benchmark::State& state, bool midi) {
  // Overwrites any driver choice so the run needs no real output device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  DxOpenLoopbackSoundDevice(kRate);
  if (midi) {
    Ggs4& g = Ggs4::Instance();
    if (g.Load() != 0 || g.OpenDevice(0) != 0) {
      state.SkipWithError("no soundfont");
      DxCloseSoundDevice();
      return;
    }
    // Eight bars of chords on three channels.
    std::vector<uint8_t> track;
    for (int bar = 0; bar < 32; ++bar) {
      // Each chord note is 48 + ch * 7 + bar % 5, so bar 6 on channel 2 is 48 + 14 + 1 = 63.
      for (int ch = 0; ch < 3; ++ch) track.insert(track.end(), {0x00, uint8_t(0x90 | ch), uint8_t(48 + ch * 7 + bar % 5), 90});
      // The first note-off comes a beat (480 ticks) later, the other two with it.
      for (int ch = 0; ch < 3; ++ch) {
        if (ch == 0) track.insert(track.end(), {0x83, 0x60});
        else track.push_back(0x00);
        track.insert(track.end(), {uint8_t(0x80 | ch), uint8_t(48 + ch * 7 + bar % 5), 0});
      }
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t n = uint32_t(track.size());
    // The track length goes in big-endian, as the chunk header requires.
    smf.insert(smf.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    smf.insert(smf.end(), track.begin(), track.end());
    g.AddListFromMemory(smf.data(), smf.size(), 1);
    g.SetMasterVolume(0);
    g.Play(1, 0, 0);
  }
  StartMix(midi);
  std::vector<float> out(size_t(kRate) * 2);
  for (auto _ : state) {
    // One call renders kRate frames, one second, into the stereo buffer of kRate * 2 floats.
    DxRenderSound(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
  }
  if (midi) Ggs4::Instance().Unload();
  DxCloseSoundDevice();
}

void BM_MixOneSecond(benchmark::State& state) { RenderSecond(state, false); }
void BM_MixOneSecondWithMidi(benchmark::State& state) { RenderSecond(state, true); }
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecondWithMidi)->Unit(benchmark::kMillisecond);

}  // namespace
