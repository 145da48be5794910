// The sound decoders on any bytes: WAV, Ogg Vorbis and Ogg Opus are told apart by content,
// and anything else is refused without a crash, a hang or an unbounded allocation.
#include <memory>

#include "fuzz_common.h"
#include "platform/dx_sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(FuzzBytes(data, size));
  std::unique_ptr<dxi::SoundDecoder> decoder = dxi::OpenSoundDecoder(bytes);
  if (!decoder) return 0;
  decoder->Comments();
  std::vector<int16_t> pcm(size_t(1024) * size_t(decoder->channels()));
  for (int i = 0; i < 64 && decoder->Read(pcm.data(), 1024) > 0; ++i) {
  }
  if (decoder->Seek(decoder->frames() / 2)) decoder->Read(pcm.data(), 1024);
  return 0;
}
