// Sound file decoders: vorbisfile and opusfile over memory, and our own bounded WAV reader.
#include "platform/dx_sound_decoder.h"

#include <opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dxi {
namespace {

// The highest sample rate accepted from a Vorbis or WAV header. Opus needs no such check because
// its rate is fixed at 48000.
constexpr int kMaxRate = 384000;

// ---- Ogg Vorbis ---------------------------------------------------------------------

struct MemoryReader {
  // The shared vector keeps the file's bytes alive while vorbisfile reads them. The seek callback
  // rejects any target outside 0..size, so position stays in that range.
  SoundBytes bytes;
  size_t position = 0;
};

// Works like fread: it answers whole items, not bytes. With size 4, count 10 and 9 bytes left, n =
// min(10, 9/4) = 2, so 8 bytes are copied and the last byte stays unread. It answers 0 at the end
// of the bytes.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t left = r->bytes->size() - r->position;
  size_t n = std::min(count, left / size);
  std::memcpy(ptr, r->bytes->data() + r->position, n * size);
  r->position += n * size;
  return n;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(r->position) : int64_t(r->bytes->size());
  // The offset is bounded by the size before base + offset is computed, so the sum cannot overflow
  // int64 even for extreme offsets.
  if (offset > int64_t(r->bytes->size()) || offset < -int64_t(r->bytes->size())) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > int64_t(r->bytes->size())) return -1;
  r->position = size_t(target);
  return 0;
}

long VorbisTell(void* source) { return long(static_cast<MemoryReader*>(source)->position); }

class VorbisDecoder : public SoundDecoder {
 public:
  ~VorbisDecoder() override {
    if (open_) ov_clear(&file_);
  }
  bool Open(SoundBytes bytes) {
    reader_.bytes = std::move(bytes);
    // The close callback is null because the reader is a member of the decoder, so there is
    // nothing for vorbisfile to close.
    ov_callbacks cb{VorbisRead, VorbisSeek, nullptr, VorbisTell};
    if (ov_open_callbacks(&reader_, &file_, nullptr, 0, cb) != 0) return false;
    // This is set before the channel and rate checks, so a file that opened but is then rejected
    // is still released by ov_clear in the destructor.
    open_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > kMaxRate) return false;
    channels_ = info->channels;
    rate_ = int(info->rate);
    ogg_int64_t total = ov_pcm_total(&file_, -1);
    // A negative total, which is an error answer, becomes a length of 0.
    frames_ = total < 0 ? 0 : total;
    return true;
  }
  int Read(int16_t* out, int count) override {
    int done = 0;
    while (done < count) {
      int section = 0;
      // ov_read works in bytes, so 16-bit output asks for frames x channels x 2. The arguments 0,
      // 2, 1 request little-endian, 2-byte, signed words. For stereo with 100 frames wanted, it
      // asks for 400 bytes, and 400 bytes returned add 100 frames.
      long got = ov_read(&file_, reinterpret_cast<char*>(out + size_t(done) * channels_),
                         int(size_t(count - done) * channels_ * 2), 0, 2, 1, &section);
      // A hole is a gap in the stream. The loop skips it and keeps decoding.
      if (got == OV_HOLE) continue;
      // Frames decoded before an error are still handed back. The answer is -1 only when nothing
      // was read.
      if (got < 0) return done > 0 ? done : -1;
      if (got == 0) break;
      done += int(got / (2 * channels_));
    }
    return done;
  }
  bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }
  std::string Comments() override {
    std::string out;
    vorbis_comment* c = ov_comment(&file_, -1);
    if (!c) return out;
    for (int i = 0; i < c->comments; ++i) {
      out.append(c->user_comments[i], size_t(std::max(0, c->comment_lengths[i])));
      out += '\n';
    }
    return out;
  }

 private:
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
};

// ---- Ogg Opus -----------------------------------------------------------------------

class OpusDecoder : public SoundDecoder {
 public:
  ~OpusDecoder() override {
    if (file_) op_free(file_);
  }
  bool Open(SoundBytes bytes) {
    bytes_ = std::move(bytes);
    int err = 0;
    file_ = op_open_memory(bytes_->data(), bytes_->size(), &err);
    if (!file_) return false;
    channels_ = op_channel_count(file_, -1);
    if (channels_ < 1 || channels_ > 2) return false;
    rate_ = 48000;  // opusfile always decodes at 48 kHz
    ogg_int64_t total = op_pcm_total(file_, -1);
    frames_ = total < 0 ? 0 : total;
    return true;
  }
  int Read(int16_t* out, int count) override {
    int done = 0;
    while (done < count) {
      // op_read takes its buffer size in values (frames x channels) but answers frames per
      // channel, so got adds directly to done.
      int got = op_read(file_, out + size_t(done) * channels_, (count - done) * channels_, nullptr);
      if (got == OP_HOLE) continue;
      if (got < 0) return done > 0 ? done : -1;
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  bool Seek(int64_t frame) override { return op_pcm_seek(file_, frame) == 0; }
  std::string Comments() override {
    std::string out;
    const OpusTags* tags = op_tags(file_, -1);
    if (!tags) return out;
    for (int i = 0; i < tags->comments; ++i) {
      out.append(tags->user_comments[i], size_t(std::max(0, tags->comment_lengths[i])));
      out += '\n';
    }
    return out;
  }

 private:
  SoundBytes bytes_;
  OggOpusFile* file_ = nullptr;
};

// ---- WAV ----------------------------------------------------------------------------

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
// Both helpers read little-endian fields, as RIFF stores them.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

class WavDecoder : public SoundDecoder {
 public:
  bool Open(SoundBytes bytes) {
    bytes_ = std::move(bytes);
    const std::vector<uint8_t>& b = *bytes_;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
      return false;
    bool haveFormat = false;
    size_t pos = 12;
    // The check at the loop's end keeps pos within the size, so this subtraction cannot wrap. The
    // loop needs a full 8-byte chunk header.
    while (b.size() - pos >= 8) {
      const uint8_t* chunk = b.data() + pos;
      uint32_t size = Le32(chunk + 4);
      size_t body = pos + 8;
      size_t left = b.size() - body;
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        // Sixteen body bytes cover every field read below: format, channels, rate and bits, up to
        // body offset 16.
        if (size < 16 || size > left) return false;
        int format = Le16(chunk + 8);
        channels_ = Le16(chunk + 10);
        uint32_t rate = Le32(chunk + 12);
        bits_ = Le16(chunk + 22);
        // For the extensible format, the first two bytes of the sub-format GUID sit at body offset
        // 24. That is why the chunk must be at least 40 bytes long.
        if (format == 0xFFFE && size >= 40) format = Le16(chunk + 32);  // extensible: sub-format
        if (channels_ < 1 || channels_ > 2 || rate < 1 || rate > uint32_t(kMaxRate)) return false;
        rate_ = int(rate);
        if (format == 1 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32)) {
          isFloat_ = false;
        } else if (format == 3 && bits_ == 32) {
          isFloat_ = true;
        } else {
          return false;
        }
        haveFormat = true;
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (!haveFormat) return false;
        // Stereo 24-bit audio gives 2 x 3 = 6 bytes per frame.
        size_t frameBytes = size_t(channels_) * (bits_ / 8);
        // A data chunk claiming 1000 bytes with only 600 left, in stereo 16-bit, yields 600 / 4 =
        // 150 frames.
        size_t usable = std::min<size_t>(size, left);  // a cut file plays what is there
        // data_ points into bytes_, which this decoder holds, so the pointer stays valid for the
        // decoder's lifetime.
        data_ = b.data() + body;
        frames_ = int64_t(usable / frameBytes);
        frameBytes_ = frameBytes;
        return true;
      }
      if (size > left) return false;
      // Chunk bodies are padded to an even length, so a 7-byte chunk is followed by the next chunk
      // at body + 8.
      pos = body + size + (size & 1);
      if (pos > b.size()) return false;
    }
    // A file without a data chunk after its format is rejected.
    return false;
  }
  int Read(int16_t* out, int count) override {
    int64_t n = std::min<int64_t>(count, frames_ - cursor_);
    if (n <= 0) return 0;
    int bytesPerSample = bits_ / 8;
    const uint8_t* p = data_ + size_t(cursor_) * frameBytes_;
    for (int64_t i = 0; i < n * channels_; ++i, p += bytesPerSample) {
      int16_t v;
      if (isFloat_) {
        float f;
        std::memcpy(&f, p, 4);
        // NaN is the only value not equal to itself, and it becomes silence.
        if (!(f == f)) f = 0;
        f = std::clamp(f, -1.0f, 1.0f);
        // A value of 0.5 becomes lround(16383.5) = 16384.
        v = int16_t(std::lround(f * 32767.0f));
      } else if (bits_ == 8) {
        // 8-bit PCM is unsigned and centred on 128, so 0 becomes -32768 and 255 becomes 32512.
        v = int16_t((int(p[0]) - 128) << 8);
      } else {
        // In a little-endian sample the last two bytes are the most significant. For 24-bit audio
        // that means p[1] and p[2], and the low byte is dropped.
        v = int16_t(Le16(p + bytesPerSample - 2));  // the top 16 bits
      }
      out[i] = v;
    }
    cursor_ += n;
    return int(n);
  }
  bool Seek(int64_t frame) override {
    // Seeking to frames_ itself is allowed, after which Read answers 0.
    if (frame < 0 || frame > frames_) return false;
    cursor_ = frame;
    return true;
  }

 private:
  SoundBytes bytes_;
  const uint8_t* data_ = nullptr;
  size_t frameBytes_ = 1;
  int bits_ = 16;
  bool isFloat_ = false;
  int64_t cursor_ = 0;
};

}  // namespace

std::unique_ptr<SoundDecoder> OpenSoundDecoder(SoundBytes bytes) {
  // Twelve bytes is the RIFF header length, and the magic checks below read only the first four.
  if (!bytes || bytes->size() < 12) return nullptr;
  const uint8_t* b = bytes->data();
  if (std::memcmp(b, "RIFF", 4) == 0) {
    auto d = std::make_unique<WavDecoder>();
    // A RIFF file that the WAV reader rejects is not tried as Ogg.
    if (d->Open(bytes)) return d;
    return nullptr;
  }
  if (std::memcmp(b, "OggS", 4) == 0) {
    // Vorbis and Opus both live in Ogg; the first packet tells them apart.
    {
      // Leaving this block destroys a failed Vorbis decoder before Opus is tried on the same
      // shared bytes.
      auto d = std::make_unique<VorbisDecoder>();
      if (d->Open(bytes)) return d;
    }
    auto d = std::make_unique<OpusDecoder>();
    if (d->Open(bytes)) return d;
  }
  return nullptr;
}

}  // namespace dxi
