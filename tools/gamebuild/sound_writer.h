// Writes the demo's own sounds from short JSON descriptions: melodies as Ogg Vorbis with
// LOOPSTART / LOOPLENGTH comments, an ambient noise as Ogg Vorbis, effects as 16-bit WAV
// and tunes as Standard MIDI Files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// "kind": "music" (notes, beatMs, loopStart and loopLength in samples), "ambient"
// (ms, hz of the low-pass), "effect" (ms, hz, toHz, volume), "midi" (notes, beatMs, program).
// Notes are semitones from A4 (440 Hz; null is a rest). Answers the file's bytes, or
// nothing with `error` set.
std::vector<uint8_t> WriteSound(const nlohmann::json& desc, std::string& error);

// Building blocks, for the tests.
std::vector<uint8_t> WavBytes(int channels, int rate, const std::vector<int16_t>& samples);
std::vector<uint8_t> OggVorbisBytes(int channels, int rate, const std::vector<float>& samples,
                                    const std::vector<std::string>& comments = {});
// A format-0 file with one track: each note (MIDI key, or -1 for a rest) lasts one beat.
std::vector<uint8_t> MidiBytes(const std::vector<int>& keys, int beatMs, int program);
