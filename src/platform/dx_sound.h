// The kit's sound: one OpenAL Soft device, sounds made from a file's bytes, and the
// operations the sound manager plays them with. Sound handles share the kit's handle
// table (generation-checked; a closed handle is inert and DxCloseHandle closes it).
//
// Two kinds of sound come out of DxLoadSound:
//  - whole sounds: the file is decoded once into an OpenAL buffer that duplicates share;
//  - streamed sounds (DxSetSoundStorageMode(2) before loading): the file's bytes are kept
//    and decoded ahead into a queue of small buffers. The streamer wraps from the loop end
//    (DxSetSoundLoopEndSamples, else the end of the sound) to the loop start in samples.
// With a real device a thread keeps the streams fed; on the loopback device
// DxRenderSound feeds them before each render, so tests see every sample in order.
// Volumes are 0..255 through one curve: gain = (volume / 255)^2, i.e. 40 log10(v / 255) dB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The device. Opening answers 0, or -1 when no device opens (the kit then has no sound and
// every sound operation answers -1). The loopback device renders only on request, as
// interleaved stereo float at `rate` Hz.
int DxOpenSoundDevice();
// Starts opening the default device on a thread of its own; DxOpenSoundDevice (or any call
// that asks about the device) then waits for it and answers as its own opening would.
void DxBeginOpeningSoundDevice();
int DxOpenLoopbackSoundDevice(int rate);
void DxCloseSoundDevice();                  // deletes every sound first; safe to call twice
// Closes the device as DxCloseSoundDevice does, except that OpenAL lets go of it (its context
// and its mixer thread, several milliseconds) on a thread of its own: every sound is gone
// and the kit has no device when this returns. Opening a device again waits for that
// thread, and so does DxFinishClosingSoundDevice, which the program calls before it ends.
void DxBeginClosingSoundDevice();
void DxFinishClosingSoundDevice();
bool DxSoundDeviceOpen();
int DxSoundSourceCount();                   // sources the open device mixes; 0 without one
int DxSoundEffectSendCount();               // effect sends of each voice of the open device
// Loopback only: renders `frames` stereo frames (2 floats each) into `out`. -1 otherwise.
int DxRenderSound(float* out, int frames);

// Creation options for the next DxLoadSound: storage mode 2 streams, anything else
// decodes whole. The creation option is kept for the callers' sake and changes nothing.
void DxSetSoundStorageMode(int mode);
void DxSetSoundCreationOption(int option);

// A sound from a file's bytes (Ogg Vorbis, Ogg Opus or WAV, told apart by content);
// -1 when the bytes are not a sound this kit decodes or no device is open.
int DxLoadSound(const void* bytes, size_t size);
int DxDuplicateSound(int handle);           // shares the data; -1 on a stale handle
int DxDeleteSound(int handle);              // 0, or -1 for a stale handle
int DxDeleteAllSounds();
bool DxIsSoundHandle(int handle);
int DxLiveSoundCount();

// Plays once (loop 0) or looping, from the top (fromTop 1) or where it stopped.
int DxPlaySound(int handle, int loop, int fromTop);
int DxStopSound(int handle);                // stops and keeps the position
int DxIsSoundPlaying(int handle);           // 1, 0, -1 for a stale handle

int DxSetSoundVolume(int handle, int volume);   // 0..255 (clamped)
int DxGetSoundVolume(int handle);
int DxSetSoundPan(int handle, int pan);         // -255 (left) .. 255 (right), now
int DxSetNextSoundPan(int handle, int pan);     // the pan the next play starts with
int DxSetSoundFrequency(int handle, int hz);    // played rate in Hz; -1 or 0 the file's own
int DxGetSoundFrequency(int handle);            // the rate it plays at now
int DxGetSoundBaseFrequency(int handle);        // the file's own rate

int64_t DxGetSoundPositionMs(int handle);
int DxSetSoundPositionMs(int handle, int64_t ms);
int64_t DxGetSoundPositionSamples(int handle);
int64_t DxGetSoundLengthMs(int handle);
int64_t DxGetSoundLengthSamples(int handle);
int DxSetSoundLoopStartMs(int handle, int64_t ms);
int DxSetSoundLoopStartSamples(int handle, int64_t sample);
int DxSetSoundLoopEndSamples(int handle, int64_t sample);  // 0: the end of the sound

// The "KEY=value" comments of an Ogg file's bytes, one per line; empty for other files.
std::string DxSoundComments(const void* bytes, size_t size);

// A stream the caller fills: interleaved stereo float at `rate`, pulled from `fill` on the
// streaming side (used for MIDI). fill answers the frames it wrote (0 = silence for now).
using DxSoundFill = int (*)(void* user, float* out, int frames);
int DxCreateCallbackSound(int rate, DxSoundFill fill, void* user);
