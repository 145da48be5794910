// Decoders of the kit's sound files, chosen by the bytes' content: Ogg Vorbis, Ogg Opus
// and RIFF WAV (PCM 8/16/24/32 bit, float 32 bit). Not for use outside src/platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dxi {

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Decodes to interleaved 16-bit samples. Positions are frames (one sample per channel).
class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  int64_t frames() const { return frames_; }  // length in frames
  // Up to `count` frames into `out` (count x channels values); 0 at the end, -1 on damage.
  virtual int Read(int16_t* out, int count) = 0;
  virtual bool Seek(int64_t frame) = 0;
  // "KEY=value" comments, one per line (Ogg only).
  virtual std::string Comments() { return {}; }

 protected:
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
};

// A decoder over `bytes` (kept alive by the decoder), or nullptr when they are not a
// sound this kit decodes (at most two channels, a rate of 1 to 384000 Hz).
std::unique_ptr<SoundDecoder> OpenSoundDecoder(SoundBytes bytes);

}  // namespace dxi
