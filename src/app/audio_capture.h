// `player --audio-out FILE.wav`: the mix rendered through the loopback device, 1/60 s of
// sound per frame, written as 16-bit stereo WAV at 44100 Hz when the player ends.
#pragma once

#include <string>

constexpr int kAudioCaptureRate = 44100;

bool StartAudioCapture();   // opens the loopback device; false when it cannot
void CaptureFrameAudio();   // renders one frame's share of the mix (nothing when not capturing)
bool WriteAudioCapture(const std::string& path);  // false when the file cannot be written
