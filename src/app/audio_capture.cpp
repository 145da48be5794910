/*
 * Records the mixed sound into memory and writes it out as a WAV file. StartAudioCapture clears
 * the buffer and opens a loopback device. Each later CaptureFrameAudio call appends a sixtieth of
 * a second of interleaved stereo floats. WriteAudioCapture converts the buffer to 16-bit PCM
 * behind a RIFF header.
 */
#include "app/audio_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/dx_sound.h"

namespace {
bool capturing = false;
std::vector<float> captured;  // interleaved stereo

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

bool StartAudioCapture() {
  captured.clear();
  capturing = DxOpenLoopbackSoundDevice(kAudioCaptureRate) == 0;
  return capturing;
}

void CaptureFrameAudio() {
  if (!capturing) return;
  // One frame of a 60-per-second loop takes rate / 60 stereo frames, which is twice that many
  // floats.
  constexpr int kFrames = kAudioCaptureRate / 60;
  size_t at = captured.size();
  captured.resize(at + size_t(kFrames) * 2);
  // A failed render is stored as silence, so the recording keeps its length.
  if (DxRenderSound(captured.data() + at, kFrames) != 0) std::fill(captured.begin() + long(at), captured.end(), 0.0f);
}

bool WriteAudioCapture(const std::string& path) {
  std::vector<uint8_t> out;
  uint32_t dataBytes = uint32_t(captured.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, kAudioCaptureRate, 4);
  PutLe(out, kAudioCaptureRate * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (float f : captured) {
    // Non-finite samples become silence, and the rest are clamped to [-1, 1] so that the int16
    // conversion stays in range.
    float c = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    PutLe(out, uint16_t(int16_t(std::lround(c * 32767.0f))), 2);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}
